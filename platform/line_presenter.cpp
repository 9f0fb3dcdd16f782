// The line presenter: for scripts, pipes and CI. Output is UTF-8 on standard output; keys and
// lines come from standard input. See make_line_presenter in console.h for the rule that tells
// streamed lines from printed screens.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <utility>

#include "console.h"
#include "cp437.h"

namespace talix {

namespace {

// How long the rest of an escape sequence may take to arrive before Esc counts as a key.
constexpr int escape_wait_ms = 50;

class line_presenter : public presenter {
public:
  void text_written(std::string_view text) override {
    if (full_screen_) {
      dirty_ = true;
      return;
    }
    std::string out;
    for (const char ch : text) {
      if (ch == '\n') {
        out += '\n';
        open_line_ = false;
      } else if (ch != '\r' && ch != '\b') {
        out += to_utf8(std::string_view(&ch, 1));
        open_line_ = true;
      }
    }
    std::fputs(out.c_str(), out_);
  }
  void line_ended() override {
    if (full_screen_) {
      dirty_ = true;
      return;
    }
    std::fputc('\n', out_);
    open_line_ = false;
  }
  // Failure texts go to standard error; what was written before is flushed first, so the two
  // streams keep their order on a shared terminal or log.
  void failure_text(bool on) override {
    std::fflush(out_);
    out_ = on ? stderr : stdout;
  }
  void screen_drawn() override {
    if (full_screen_) dirty_ = true;
  }
  void cells_drawn() override {
    if (!full_screen_ && open_line_) std::fputc('\n', stdout);
    open_line_ = false;
    full_screen_ = true;
    dirty_ = true;
  }

  std::optional<int> read_key(const screen_model& screen) override {
    show_screen_if_drawn(screen);
    while (pending_.empty()) {
      decoded_key k = decode_key_bytes(in_, at_eof_);
      if (k.used == 0) {
        if (at_eof_) return std::nullopt;
        // A key that has begun gets a moment to complete; a fresh wait blocks.
        if (fill(in_.empty() ? -1 : escape_wait_ms) == 0) {
          k = decode_key_bytes(in_, true);
          if (k.used == 0) continue;
        } else {
          continue;
        }
      }
      in_.erase(0, k.used);
      pending_.insert(pending_.end(), k.codes.begin(), k.codes.end());
    }
    const int k = pending_.front();
    pending_.pop_front();
    return k;
  }

  bool key_pressed() override {
    if (!pending_.empty() || !in_.empty() || at_eof_) return true;
    fill(0);
    return !in_.empty() || at_eof_;
  }

  std::optional<std::string> read_line(const screen_model& screen) override {
    show_screen_if_drawn(screen);
    for (;;) {
      const auto nl = in_.find('\n');
      if (nl != std::string::npos) {
        std::string line = in_.substr(0, nl);
        in_.erase(0, nl + 1);
        return finish_line(std::move(line));
      }
      if (at_eof_) {
        if (in_.empty()) return std::nullopt;
        return finish_line(std::exchange(in_, {}));
      }
      fill(-1);
    }
  }

  void shutdown(const screen_model& screen) override {
    show_screen_if_drawn(screen);
    if (open_line_) std::fputc('\n', stdout);
    open_line_ = false;
    std::fflush(stdout);
  }

private:
  void show_screen_if_drawn(const screen_model& screen) {
    if (full_screen_ && dirty_) {
      const std::string text = screen_text_utf8(screen);
      std::fwrite(text.data(), 1, text.size(), stdout);
      dirty_ = false;
    }
    std::fflush(stdout);
  }

  static std::string finish_line(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Typed text arrives in UTF-8; inside the programs it is code page 437.
    return from_utf8(line);
  }

  // Reads what standard input has, waiting up to timeout_ms (-1: until something comes).
  // Returns the number of bytes read; 0 on timeout or end of input (at_eof_ tells which).
  std::size_t fill(int timeout_ms) {
    pollfd p{0, POLLIN, 0};
    int r;
    do {
      r = ::poll(&p, 1, timeout_ms);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return 0;
    char buf[4096];
    ssize_t n;
    do {
      n = ::read(0, buf, sizeof buf);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      at_eof_ = true;
      return 0;
    }
    in_.append(buf, static_cast<std::size_t>(n));
    return static_cast<std::size_t>(n);
  }

  std::FILE* out_ = stdout; // where stream text goes
  bool open_line_ = false;
  bool full_screen_ = false;
  bool dirty_ = false;
  bool at_eof_ = false;
  std::string in_;
  std::deque<int> pending_;
};

} // namespace

std::unique_ptr<presenter> make_line_presenter() {
  return std::make_unique<line_presenter>();
}

} // namespace talix
