#pragma once
// The text console the programs were written for: 80 x 25 cells of (code page 437 character,
// attribute), a current text window, a cursor and the current text attribute, with the CRT-like
// calls the programs use. A presenter shows the model: a real terminal, plain lines for scripts
// and pipes, or nothing (tests read the cells).
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talix {

constexpr int screen_cols = 80;
constexpr int screen_rows = 25;

// Key codes as the programs test for them. read_key returns 0 first for an extended key, then
// its code on the next call.
namespace key {
constexpr int enter = 13;
constexpr int esc = 27;
constexpr int backspace = 8;
constexpr int extended = 0;
constexpr int up = 72;
constexpr int down = 80;
constexpr int left = 75;
constexpr int right = 77;
constexpr int pgup = 73;
constexpr int pgdn = 81;
constexpr int ins = 82;
constexpr int del = 83;
constexpr int home = 71;
constexpr int end = 79;
} // namespace key

// PC colours 0..15 and attribute = foreground | background << 4.
namespace colour {
constexpr int black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6,
              light_grey = 7, dark_grey = 8, light_blue = 9, light_green = 10, light_cyan = 11,
              light_red = 12, light_magenta = 13, yellow = 14, white = 15;
}

struct cell {
  unsigned char ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const cell&) const = default;
};

struct screen_model {
  std::array<std::array<cell, screen_cols>, screen_rows> cells{};
  // Current text window, 1-based screen coordinates, inclusive.
  int win_x1 = 1, win_y1 = 1, win_x2 = screen_cols, win_y2 = screen_rows;
  // Cursor in screen coordinates (1-based).
  int cursor_x = 1, cursor_y = 1;
  bool cursor_visible = true;
  std::uint8_t text_attr = 0x07;
  cell& at(int x, int y) { return cells[y - 1][x - 1]; }
  const cell& at(int x, int y) const { return cells[y - 1][x - 1]; }
  // Row y (1-based) as code page 437 text, trailing blanks removed.
  std::string row_text(int y) const;
};

// Shows the screen model and supplies keys. The console tells it about every change; stream
// text (write/writeln) is also handed over as text, so a line presenter can print it as lines.
class presenter {
public:
  virtual ~presenter() = default;
  // The screen this presenter shows; it lives as long as the console that owns the presenter.
  virtual void attach(const screen_model& /*screen*/) {}
  virtual void text_written(std::string_view /*cp437*/) {}
  virtual void line_ended() {}
  // A change of cells that was not stream text (clearing, cursor).
  virtual void screen_drawn() {}
  // Cells set directly, as in video memory (put_cell, set_attr: frames, shadows, bars). A program
  // that does this draws a full screen rather than streaming lines.
  virtual void cells_drawn() { screen_drawn(); }
  // Blocks until a key is there; returns the next byte of the key queue, or nullopt at end of
  // input.
  virtual std::optional<int> read_key(const screen_model& screen) = 0;
  virtual bool key_pressed() = 0;
  // One line of input without its line end, or nullopt at end of input.
  virtual std::optional<std::string> read_line(const screen_model& screen) = 0;
  virtual void bell() {}
  virtual void delay(int /*ms*/) {}
  // Brings the display up to date (the terminal draws lazily).
  virtual void refresh(const screen_model& /*screen*/) {}
  // Gives the display back (terminal modes restored); called once at program end.
  virtual void shutdown(const screen_model& /*screen*/) {}
  // From now on (on = true) until called with false, the stream text is a failure text.
  virtual void failure_text(bool /*on*/) {}
};

class console {
public:
  explicit console(std::unique_ptr<presenter> p);

  // Tells consoles apart: every console made in this process has its own number.
  std::uint64_t id() const { return id_; }
  screen_model& screen() { return screen_; }
  const screen_model& screen() const { return screen_; }
  presenter& view() { return *presenter_; }

  // CRT-like calls. Coordinates of gotoxy/wherex/wherey are relative to the text window.
  void window(int x1, int y1, int x2, int y2);
  void clrscr();
  void clreol();
  void gotoxy(int x, int y);
  int wherex() const;
  int wherey() const;
  void textcolor(int c);
  void textbackground(int c);
  void textattr(std::uint8_t a) { screen_.text_attr = a; }
  std::uint8_t textattr() const { return screen_.text_attr; }
  // Writes code page 437 text at the cursor, wrapping at the window's right edge and scrolling
  // the window at its bottom. CR, LF, BS and BEL act as on the DOS console.
  void write(std::string_view cp437);
  void writeln(std::string_view cp437 = {});
  // Waits for a key; 0 then the code for an extended key. At end of input returns Esc, so a
  // wait continues and a menu loop ends; input_ended() then reports true.
  int read_key();
  // True when a key is waiting. At end of input it is true until read_key has handed out the
  // final Esc, then false: both "wait until pressed" and "empty the buffer" loops end.
  bool key_pressed();
  // Reads a line; at end of input returns the empty text.
  std::string read_line();
  bool input_ended() const { return input_ended_; }
  void delay(int ms);
  void bell();
  void set_cursor_visible(bool visible);

  // Direct access to cells (video memory).
  cell get_cell(int x, int y) const { return screen_.at(x, y); }
  void put_cell(int x, int y, cell c);
  void set_attr(int x, int y, std::uint8_t attr);
  void refresh();
  void shutdown();

private:
  void scroll_window_up();
  void new_line();
  screen_model screen_;
  std::unique_ptr<presenter> presenter_;
  bool input_ended_ = false;
  bool shut_down_ = false;
  std::uint64_t id_;
};

// The console of this process. program_main installs the terminal or line console; tests install
// a virtual one with install_console.
console& con();
void install_console(std::unique_ptr<presenter> p);

// While a failure_output lives, what is written to the console is a failure text: the line
// presenter prints it on standard error, so `prog > file` still shows it; a terminal shows it on
// the screen like any other text.
class failure_output {
public:
  failure_output();
  ~failure_output();
  failure_output(const failure_output&) = delete;
  failure_output& operator=(const failure_output&) = delete;

private:
  std::uint64_t console_id_; // the console it was opened on; another one is left alone
};

// A presenter for tests: keys come from a script, nothing is shown; the transcript holds the
// stream text as the line presenter would print it.
class virtual_presenter : public presenter {
public:
  std::deque<int> keys;          // bytes read_key hands out
  std::deque<std::string> lines; // lines read_line hands out
  std::string transcript;
  std::string failures; // the part of the transcript written as failure text
  int bells = 0;
  int waits = 0; // read_key calls
  void push_keys(std::string_view bytes);
  void push_extended(int code) { keys.push_back(0), keys.push_back(code); }

  void text_written(std::string_view text) override {
    transcript += text;
    if (failing_) failures += text;
  }
  void line_ended() override {
    transcript += '\n';
    if (failing_) failures += '\n';
  }
  void failure_text(bool on) override { failing_ = on; }
  std::optional<int> read_key(const screen_model& screen) override;
  bool key_pressed() override { return !keys.empty(); }
  std::optional<std::string> read_line(const screen_model& screen) override;
  void bell() override { ++bells; }
  // Pauses are counted, never slept.
  int delayed_ms = 0;
  void delay(int ms) override { delayed_ms += ms; }

private:
  bool failing_ = false;
};

// Installs a virtual console and returns its presenter (owned by the console).
virtual_presenter& install_virtual_console();

// The presenter that fits this process: terminal when standard input and output are terminals,
// line otherwise; TALIX_CONSOLE=terminal|line overrides.
std::unique_ptr<presenter> make_default_presenter();

// The line presenter prints UTF-8 on standard output and reads keys and lines from standard
// input (a line end is Enter; escape sequences of arrow and page keys are decoded). Its rule:
// - A program streams until it sets a cell directly (put_cell or set_attr, which is what opening
//   a window, frames, shadows and highlight bars do). While it streams, every written line is
//   one output line, and nothing else is printed.
// - From then on it is a full-screen program: written text goes only to the screen, and each
//   time the program waits for a key or a line, and once more when it ends, the whole screen is
//   printed (rows as UTF-8, trailing blanks and trailing empty rows cut) if anything on it
//   changed since it was last printed.
// Pauses (delay) do not sleep and the bell is silent.
std::unique_ptr<presenter> make_line_presenter();
// The terminal presenter, or nullptr when no terminal can be set up (unknown TERM, no tty).
std::unique_ptr<presenter> make_terminal_presenter();

// Which presenter fits: the value of TALIX_CONSOLE (or nullptr) and whether standard input and
// output are terminals.
enum class presenter_kind { terminal, line };
presenter_kind choose_presenter(const char* talix_console, bool stdin_tty, bool stdout_tty);

// The screen as UTF-8 text, one line per row with its line end: trailing blanks and trailing
// empty rows are cut, cells show their screen glyphs.
std::string screen_text_utf8(const screen_model& screen);

// Turns the bytes a terminal or a pipe sends for one key into PC key codes (Enter 13,
// Backspace 8, Esc 27, 0 + code for extended keys, code page 437 for UTF-8 characters).
// `used` is how many bytes the key took; 0 means the bytes are an incomplete key and more must
// be read (at end of input, call again with complete = true).
struct decoded_key {
  std::vector<int> codes;
  std::size_t used = 0;
};
decoded_key decode_key_bytes(std::string_view bytes, bool complete);

} // namespace talix
