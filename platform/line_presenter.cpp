// The line presenter: for scripts, pipes and CI. Output is UTF-8 on standard output; keys and
// lines come from standard input through the line key source (keys.h). See make_line_presenter
// in console.h for the rule that tells streamed lines from printed screens.
#include <cstdio>

#include "console.h"
#include "cp437.h"

namespace talix {

namespace {

class line_presenter : public presenter {
public:
  void text_written(std::string_view text) override {
    // Failure text is printed even from a full-screen program: standard error gets every line.
    if (full_screen_ && !failing_) {
      dirty_ = true;
      return;
    }
    // A line feed ends the output line; carriage return and backspace only move the cursor on
    // the screen. Every other control byte (a NUL or an escape sequence in a field) is printed
    // as its placeholder, so it neither cuts the line nor acts on the terminal.
    std::string out;
    for (const char ch : text) {
      const auto b = static_cast<unsigned char>(ch);
      if (ch == '\n') {
        out += '\n';
        open_line_ = false;
      } else if (ch != '\r' && ch != '\b') {
        out += is_control_byte(b) ? control_placeholder(b) : to_utf8(std::string_view(&ch, 1));
        open_line_ = true;
      }
    }
    std::fwrite(out.data(), 1, out.size(), stream());
  }
  void line_ended() override {
    if (full_screen_ && !failing_) {
      dirty_ = true;
      return;
    }
    std::fputc('\n', stream());
    open_line_ = false;
  }
  void failure_text(bool on) override {
    if (on == failing_) return;
    // A line begun on one stream is ended there, and standard output is flushed, so that the two
    // streams stay in order when they go to the same place.
    if (open_line_) std::fputc('\n', stream());
    open_line_ = false;
    std::fflush(stdout);
    failing_ = on;
  }
  void report_line(std::string_view text) override {
    if (open_line_) std::fputc('\n', stdout);
    open_line_ = false;
    std::fputs((to_utf8(text) + '\n').c_str(), stdout);
  }
  void screen_drawn() override {
    if (full_screen_) dirty_ = true;
  }
  void cells_drawn() override {
    if (!full_screen_ && open_line_) std::fputc('\n', stream());
    open_line_ = false;
    full_screen_ = true;
    dirty_ = true;
  }

  void awaiting_key(const screen_model& screen) override { show_screen_if_drawn(screen); }
  void awaiting_line(const screen_model& screen) override { show_screen_if_drawn(screen); }

  void shutdown(const screen_model& screen) override {
    show_screen_if_drawn(screen);
    if (open_line_) std::fputc('\n', stream());
    open_line_ = false;
    std::fflush(stdout);
  }

private:
  std::FILE* stream() const { return failing_ ? stderr : stdout; }

  void show_screen_if_drawn(const screen_model& screen) {
    if (full_screen_ && dirty_) {
      const std::string text = screen_text_utf8(screen);
      std::fwrite(text.data(), 1, text.size(), stdout);
      dirty_ = false;
    }
    std::fflush(stdout);
  }

  bool open_line_ = false; // on stream()
  bool failing_ = false;
  bool full_screen_ = false;
  bool dirty_ = false;
};

} // namespace

std::unique_ptr<presenter> make_line_presenter() {
  return std::make_unique<line_presenter>();
}

} // namespace talix
