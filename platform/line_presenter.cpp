// The line presenter: for scripts, pipes and CI. Stream text goes to standard output as UTF-8,
// one output line per written line; keys and lines come from standard input.
#include <cstdio>
#include <iostream>

#include "console.h"
#include "cp437.h"

namespace talix {

namespace {

class line_presenter : public presenter {
public:
  void text_written(std::string_view text) override {
    std::fputs(to_utf8(text).c_str(), stdout);
    open_line_ = true;
  }
  void line_ended() override {
    std::fputc('\n', stdout);
    open_line_ = false;
  }
  std::optional<int> read_key(const screen_model&) override {
    std::fflush(stdout);
    if (!pending_.empty()) {
      const int k = pending_.front();
      pending_.erase(pending_.begin());
      return k;
    }
    const int c = std::fgetc(stdin);
    if (c == EOF) return std::nullopt;
    // A line end typed in a pipe stands for Enter.
    if (c == '\n') return key::enter;
    if (c == '\r') {
      const int next = std::fgetc(stdin);
      if (next != '\n' && next != EOF) std::ungetc(next, stdin);
      return key::enter;
    }
    return c;
  }
  bool key_pressed() override { return false; }
  std::optional<std::string> read_line(const screen_model&) override {
    std::fflush(stdout);
    std::string line;
    int c;
    bool any = false;
    while ((c = std::fgetc(stdin)) != EOF) {
      any = true;
      if (c == '\n') break;
      line += static_cast<char>(c);
    }
    if (!any) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Typed text arrives in UTF-8; inside the programs it is code page 437.
    return from_utf8(line);
  }
  void bell() override {}
  void shutdown(const screen_model&) override {
    if (open_line_) std::fputc('\n', stdout);
    open_line_ = false;
    std::fflush(stdout);
  }

private:
  bool open_line_ = false;
  std::string pending_;
};

} // namespace

std::unique_ptr<presenter> make_line_presenter() { return std::make_unique<line_presenter>(); }

} // namespace talix
