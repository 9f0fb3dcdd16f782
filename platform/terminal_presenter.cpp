// The terminal console: the 80 x 25 screen drawn with ncursesw in the PC colours, and the
// terminal's keys decoded into the PC key codes. Presenter and key source share one curses
// session; the key source tells the presenter when the terminal was resized.
//
// Choices made here:
// - The program runs on the terminal's alternate screen, and when it ends the final 80 x 25
//   screen is printed as plain UTF-8 text on the normal screen, so what a program showed stays
//   readable in the shell afterwards (and scrollback is not overwritten while it runs).
// - Box characters need a UTF-8 character set: when the locale's character type is not UTF-8
//   (LANG=C), C.UTF-8 is taken for the character type only; numbers keep the C rules.
// - A terminal larger than 80 x 25 shows the screen at its top-left corner; a smaller one shows
//   what fits.
// - Ctrl-S, Ctrl-V and friends are keys of the programs, so flow control and the literal-next
//   character of the tty are switched off; Ctrl-C still interrupts.
// - SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGABRT restore the terminal (keypad, attributes, cursor,
// normal
//   screen, tty modes) with async-signal-safe calls and then end the process by the same signal.
// - While curses owns the terminal, standard error goes to a temporary file; its content is
//   written to the terminal after the screen is given back, so messages are not lost on the
//   alternate screen.
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "clock.h"
#include "console.h"
#include "cp437.h"
#include "keys.h"

namespace talix {

namespace {

// What the signal handler needs, prepared beforehand so the handler only writes bytes and
// restores saved modes.
struct restore_state {
  char sequence[512] = {};
  std::size_t length = 0;
  termios tty{};
  bool have_tty = false;
  int saved_stderr = -1; // the terminal's standard error while fd 2 points to the capture file
  int capture_fd = -1;
  volatile sig_atomic_t active = 0;
};
restore_state restore;

constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

void append_capability(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  const std::size_t n = std::strlen(s);
  if (restore.length + n >= sizeof restore.sequence) return;
  std::memcpy(restore.sequence + restore.length, s, n);
  restore.length += n;
}

void write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w, n -= static_cast<std::size_t>(w);
  }
}

// Gives standard error back to the terminal and copies what was captured meanwhile.
void release_stderr() {
  if (restore.saved_stderr < 0) return;
  ::dup2(restore.saved_stderr, 2);
  ::close(restore.saved_stderr);
  restore.saved_stderr = -1;
  if (restore.capture_fd >= 0) {
    char buf[1024];
    ::lseek(restore.capture_fd, 0, SEEK_SET);
    for (;;) {
      const ssize_t r = ::read(restore.capture_fd, buf, sizeof buf);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      write_all(2, buf, static_cast<std::size_t>(r));
    }
    ::close(restore.capture_fd);
    restore.capture_fd = -1;
  }
}

extern "C" void restore_on_signal(int sig) {
  if (restore.active) {
    restore.active = 0;
    write_all(1, restore.sequence, restore.length);
    if (restore.have_tty) ::tcsetattr(0, TCSANOW, &restore.tty);
    release_stderr();
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Gives the signals we took back to their default action.
void release_signals() {
  for (const int sig : handled_signals) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == restore_on_signal)
      std::signal(sig, SIG_DFL);
  }
}

bool codeset_is_utf8(const char* codeset) {
  if (codeset == nullptr) return false;
  std::string s;
  for (const char* p = codeset; *p; ++p)
    if (*p != '-' && *p != '_')
      s += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return s == "utf8";
}

// Curses colour numbers of the PC colours 0..7.
constexpr short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Stand-ins for screen glyphs when the terminal has no UTF-8.
char ascii_glyph(unsigned char ch) {
  if (ch >= 32 && ch < 127) return static_cast<char>(ch);
  if (ch == 186 || ch == 179 || (ch >= 180 && ch <= 182) || ch == 185 || ch == 199 || ch == 204)
    return ch == 185 || ch == 204 || ch == 199 || (ch >= 180 && ch <= 182) ? '+' : '|';
  if (ch == 205 || ch == 196) return '-';
  if (ch >= 176 && ch <= 223) return '+';
  if (ch == 0 || ch == 255) return ' ';
  return '?';
}

// Curses key codes of the extended keys; the PC codes beside them.
struct curses_key {
  int curses;
  int pc;
};
const curses_key curses_keys[] = {
    {KEY_UP, key::up},      {KEY_DOWN, key::down},  {KEY_LEFT, key::left}, {KEY_RIGHT, key::right},
    {KEY_PPAGE, key::pgup}, {KEY_NPAGE, key::pgdn}, {KEY_IC, key::ins},    {KEY_DC, key::del},
    {KEY_HOME, key::home},  {KEY_END, key::end},    {KEY_F(1), key::f1},   {KEY_F(2), key::f2},
    {KEY_F(3), key::f3},    {KEY_F(4), key::f4},    {KEY_F(5), key::f5},   {KEY_F(6), key::f6},
    {KEY_F(7), key::f7},    {KEY_F(8), key::f8},    {KEY_F(9), key::f9},   {KEY_F(10), key::f10},
};

// Whether the terminal has fewer rows or columns than the 80 x 25 screen.
bool terminal_too_small() {
  return LINES < screen_rows || COLS < screen_cols;
}

// The curses session that the presenter and the key source share. The presenter starts and ends
// it; the key source reads keys while it runs.
struct terminal_session {
  SCREEN* handle = nullptr;
  // Tells the presenter that the terminal changed its size; `wait` is true when a key wait is
  // going on, so the screen is drawn again at once.
  std::function<void(bool wait)> resized;
};

class terminal_presenter : public presenter {
public:
  bool is_terminal() const override { return true; }
  explicit terminal_presenter(std::shared_ptr<terminal_session> session)
      : session_(std::move(session)) {
    session_->resized = [this](bool wait) {
      resized_ = true;
      if (wait && screen_) draw(*screen_);
    };
  }
  ~terminal_presenter() override {
    stop(nullptr);
    session_->resized = nullptr;
  }

  bool start() {
    // The character type decides whether curses writes UTF-8; numbers keep the C rules.
    std::setlocale(LC_CTYPE, "");
    if (!codeset_is_utf8(nl_langinfo(CODESET))) std::setlocale(LC_CTYPE, "C.UTF-8");
    utf8_ = codeset_is_utf8(nl_langinfo(CODESET));

    if (!::isatty(0) || !::isatty(1)) return false;
    restore.have_tty = ::tcgetattr(0, &restore.tty) == 0;
    // Our handlers go in first, so curses keeps its own off these signals. A signal the
    // process was started to ignore stays ignored.
    for (const int sig : handled_signals) {
      struct sigaction old {};
      if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
      std::signal(sig, restore_on_signal);
    }

    session_->handle = ::newterm(nullptr, stdout, stdin);
    if (session_->handle == nullptr) {
      release_signals();
      return false;
    }
    ::set_term(session_->handle);
    ::cbreak();
    ::noecho();
    ::nonl();
    ::keypad(stdscr, TRUE);
    ::intrflush(stdscr, FALSE);
    ::set_escdelay(25);
    // The escape sequences of the key table, which many terminals (and tmux) send whatever their
    // terminal description says.
    for (const escape_key& k : escape_keys())
      for (const std::string& seq : escape_sequences(k))
        ::define_key(seq.c_str(), curses_code(k.code));
    termios t{};
    if (::tcgetattr(0, &t) == 0) {
      t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
      t.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
      ::tcsetattr(0, TCSANOW, &t);
      ::def_prog_mode();
    }
    setup_colours();

    restore.length = 0;
    append_capability("rmkx");
    append_capability("sgr0");
    append_capability("cnorm");
    append_capability("rmcup");

    if (::isatty(2)) {
      std::fflush(stderr);
      FILE* capture = std::tmpfile();
      if (capture != nullptr) {
        restore.capture_fd = ::dup(::fileno(capture));
        std::fclose(capture);
        restore.saved_stderr = ::dup(2);
        ::dup2(restore.capture_fd, 2);
      }
    }
    restore.active = 1;
    ::werase(stdscr);
    ::wrefresh(stdscr);
    return true;
  }

  void attach(const screen_model& screen) override { screen_ = &screen; }
  void text_written(std::string_view) override { changed(); }
  void line_ended() override { changed(); }
  void screen_drawn() override { changed(); }

  void awaiting_key(const screen_model& screen) override { draw(screen); }
  void awaiting_line(const screen_model& screen) override { draw(screen); }
  // The whole terminal is cleared and drawn again, as after a change of size.
  void screen_lost() override { resized_ = true; }
  void keys_polled() override {
    if (screen_) draw_if_due();
  }

  void show_typed_line(const screen_model& screen, std::string_view line) override {
    if (session_->handle == nullptr) return;
    // The typed text is shown at the cursor; the console writes it into the screen after.
    const int y = screen.cursor_y - 1;
    const int x0 = screen.cursor_x - 1;
    for (int i = 0; x0 + i < screen_cols; ++i) {
      const unsigned char ch =
          i < static_cast<int>(line.size()) ? static_cast<unsigned char>(line[i]) : ' ';
      put(y, x0 + i, {ch, screen.text_attr});
    }
    const int cx = std::min(x0 + static_cast<int>(line.size()), screen_cols - 1);
    if (y < LINES && cx < COLS) ::wmove(stdscr, y, cx);
    ::wrefresh(stdscr);
  }

  void wait_hint(std::string_view cp437) override {
    hint_ = std::string(cp437);
    dirty_ = true;
  }

  void bell() override { ::beep(); }
  void delay(int ms) override {
    if (screen_) draw(*screen_);
    delay_ms(ms);
  }
  void refresh(const screen_model& screen) override { draw(screen); }
  void shutdown(const screen_model& screen) override { stop(&screen); }

private:
  static int curses_code(int pc) {
    for (const auto& k : curses_keys)
      if (k.pc == pc) return k.curses;
    return -1;
  }

  void stop(const screen_model* final_screen) {
    if (session_->handle == nullptr) return;
    if (final_screen) draw(*final_screen);
    restore.active = 0;
    ::endwin();
    ::delscreen(session_->handle);
    session_->handle = nullptr;
    release_signals();
    if (final_screen) {
      const std::string text = screen_text_utf8(*final_screen);
      std::fwrite(text.data(), 1, text.size(), stdout);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    release_stderr();
  }

  void setup_colours() {
    if (!::has_colors() || ::start_color() != OK) return;
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
      colour_mode_ = 16;
      for (int fg = 0; fg < 16; ++fg)
        for (int bg = 0; bg < 8; ++bg)
          ::init_pair(static_cast<short>(1 + fg * 8 + bg),
                      static_cast<short>(curses_colour[fg & 7] + (fg & 8)), curses_colour[bg]);
    } else if (COLOR_PAIRS >= 65) {
      colour_mode_ = 8;
      for (int fg = 0; fg < 8; ++fg)
        for (int bg = 0; bg < 8; ++bg)
          ::init_pair(static_cast<short>(1 + fg * 8 + bg), curses_colour[fg], curses_colour[bg]);
    }
  }

  void put(int y, int x, cell c) {
    if (y < 0 || x < 0 || y >= LINES || x >= COLS) return;
    const int fg = c.attr & 0x0F, bg = (c.attr >> 4) & 0x07;
    attr_t a = A_NORMAL;
    short pair = 0;
    if (colour_mode_ == 16) {
      pair = static_cast<short>(1 + fg * 8 + bg);
    } else if (colour_mode_ == 8) {
      pair = static_cast<short>(1 + (fg & 7) * 8 + bg);
      if (fg & 8) a |= A_BOLD;
    } else {
      if (bg != 0) a |= A_REVERSE;
      if (fg & 8) a |= A_BOLD;
    }
    if (c.attr & 0x80) a |= A_BLINK;
    wchar_t text[2] = {utf8_ ? static_cast<wchar_t>(cp437_glyph(c.ch))
                             : static_cast<wchar_t>(ascii_glyph(c.ch)),
                       0};
    cchar_t cc;
    ::setcchar(&cc, text, a, pair, nullptr);
    ::mvwadd_wch(stdscr, y, x, &cc);
  }

  void draw(const screen_model& screen) {
    if (session_->handle == nullptr) return;
    if (resized_) {
      ::werase(stdscr);
      ::clearok(stdscr, TRUE);
      resized_ = false;
    }
    if (terminal_too_small()) {
      draw_size_notice();
      return;
    }
    for (int y = 0; y < screen_rows; ++y)
      for (int x = 0; x < screen_cols; ++x)
        put(y, x, screen.cells[y][x]);
    draw_hint(screen);
    const int cy = screen.cursor_y - 1, cx = screen.cursor_x - 1;
    if (screen.cursor_visible && cy < LINES && cx < COLS) {
      ::curs_set(1);
      ::wmove(stdscr, cy, cx);
    } else {
      ::curs_set(0);
    }
    ::wrefresh(stdscr);
    dirty_ = false;
    last_draw_ = std::chrono::steady_clock::now();
  }

  // The screen is 80 x 25 cells; a smaller terminal would cut rows and line ends off without a
  // word, so it shows a notice instead until it is made larger (the keys wait meanwhile).
  void draw_size_notice() {
    ::werase(stdscr);
    const std::string lines[] = {
        cp("Das Terminal ist zu klein: ") + std::to_string(COLS) + " x " + std::to_string(LINES),
        cp("TALIX braucht 80 x 25 Zeichen."),
        cp("Bitte das Fenster vergrößern."),
    };
    const int top = std::max(0, LINES / 2 - 1);
    for (int i = 0; i < 3; ++i) {
      const int width = static_cast<int>(lines[i].size());
      const int left = std::max(0, (COLS - width) / 2);
      for (int x = 0; x < width; ++x)
        put(top + i, left + x, {static_cast<unsigned char>(lines[i][x]), 0x07});
    }
    ::curs_set(0);
    ::wrefresh(stdscr);
    dirty_ = false;
    last_draw_ = std::chrono::steady_clock::now();
  }

  // The hint of a silent key wait: in the row below the screen when the terminal has one,
  // otherwise in the bottom row when that row is empty, so no cell of the screen is covered.
  void draw_hint(const screen_model& screen) {
    if (LINES > screen_rows) {
      ::wmove(stdscr, screen_rows, 0);
      ::wclrtoeol(stdscr);
      for (int x = 0; x < static_cast<int>(hint_.size()) && x < screen_cols; ++x)
        put(screen_rows, x, {static_cast<unsigned char>(hint_[x]), 0x07});
      return;
    }
    if (hint_.empty() || !screen.row_text(screen_rows).empty()) return;
    const std::uint8_t attr = screen.cells[screen_rows - 1][0].attr;
    for (int x = 0; x < static_cast<int>(hint_.size()) && x < screen_cols; ++x)
      put(screen_rows - 1, x, {static_cast<unsigned char>(hint_[x]), attr});
  }

  // Stream output of a busy program is shown now and then, not after every line.
  void changed() {
    dirty_ = true;
    if (screen_) draw_if_due();
  }
  void draw_if_due() {
    if (dirty_ && std::chrono::steady_clock::now() - last_draw_ > std::chrono::milliseconds(100))
      draw(*screen_);
  }

  std::shared_ptr<terminal_session> session_;
  const screen_model* screen_ = nullptr;
  int colour_mode_ = 0; // 16, 8 (bright via bold) or 0 (no colours)
  bool utf8_ = true;
  bool dirty_ = false;
  bool resized_ = false;
  std::string hint_; // the hint of the key wait going on, code page 437
  std::chrono::steady_clock::time_point last_draw_{};
};

// The keys of the terminal, read through curses: the terminal description's keys and the
// sequences of the key table come as curses key codes and are turned into PC codes.
class terminal_keys : public key_source {
public:
  explicit terminal_keys(std::shared_ptr<terminal_session> session)
      : session_(std::move(session)) {}

  std::optional<int> read_key() override {
    while (pending_.empty())
      if (!fetch(true)) return std::nullopt;
    const int k = pending_.front();
    pending_.pop_front();
    return k;
  }

  bool key_pressed() override {
    if (pending_.empty()) fetch(false);
    return !pending_.empty() || input_ended_;
  }

  std::optional<std::string> read_line(const line_echo& echo) override {
    return read_line_by_keys(*this, echo);
  }

private:
  // Reads one key into the queue; false at end of input (the terminal is gone).
  bool fetch(bool wait) {
    if (input_ended_) return false;
    if (session_->handle == nullptr) {
      input_ended_ = true;
      return false;
    }
    ::nodelay(stdscr, wait ? FALSE : TRUE);
    for (;;) {
      wint_t wc = 0;
      errno = 0;
      const int r = ::wget_wch(stdscr, &wc);
      if (r == ERR) {
        if (!wait) return true;
        if (errno == EINTR) continue;
        input_ended_ = true;
        return false;
      }
      if (r == KEY_CODE_YES && wc == KEY_RESIZE) {
        if (session_->resized) session_->resized(wait);
        if (!wait) return true;
        continue;
      }
      // Keys pressed while the terminal shows its size notice are not for the program: the
      // user cannot see the screen they would act on.
      if (terminal_too_small()) {
        if (!wait) return true;
        continue;
      }
      if (r == KEY_CODE_YES) {
        const int code = extended_code(static_cast<int>(wc));
        if (code == key::backspace || code == key::enter) {
          pending_.push_back(code);
          return true;
        }
        if (code < 0) continue; // a key the programs know nothing of
        pending_.push_back(key::extended);
        pending_.push_back(code);
        return true;
      }
      if (wc == L'\r' || wc == L'\n') {
        pending_.push_back(key::enter);
      } else if (wc == 127) {
        pending_.push_back(key::backspace);
      } else if (wc < 128) {
        pending_.push_back(static_cast<int>(wc));
      } else {
        pending_.push_back(cp437_byte(static_cast<char32_t>(wc)));
      }
      return true;
    }
  }

  static int extended_code(int k) {
    if (k == KEY_BACKSPACE) return key::backspace;
    if (k == KEY_ENTER) return key::enter;
    for (const auto& c : curses_keys)
      if (c.curses == k) return c.pc;
    return -1;
  }

  std::shared_ptr<terminal_session> session_;
  std::deque<int> pending_;
  bool input_ended_ = false;
};

} // namespace

console_parts make_terminal_console() {
  auto session = std::make_shared<terminal_session>();
  auto display = std::make_unique<terminal_presenter>(session);
  if (!display->start()) return {};
  return {std::move(display), std::make_unique<terminal_keys>(session)};
}

} // namespace talix
