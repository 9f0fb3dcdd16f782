#pragma once
// The text console the programs were written for: 80 x 25 cells of (code page 437 character,
// attribute), a current text window, a cursor and the current text attribute, with the CRT-like
// calls the programs use. A presenter shows the model: a real terminal, plain lines for scripts
// and pipes, or nothing (tests read the cells). Keys come from a key source of their own
// (keys.h); the console asks the presenter to show the screen before it waits for one.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keys.h"

namespace talix {

constexpr int screen_cols = 80;
constexpr int screen_rows = 25;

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

// Shows the screen model. The console tells it about every change; stream text (write/writeln)
// is also handed over as text, so a line presenter can print it as lines.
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
  // The program is about to wait for a key, or for a line: what it drew must be seen now.
  virtual void awaiting_key(const screen_model& /*screen*/) {}
  virtual void awaiting_line(const screen_model& /*screen*/) {}
  // The program asks whether a key is waiting, often in a loop while it works.
  virtual void keys_polled() {}
  // The line typed so far (code page 437), at the cursor, while keys come one at a time.
  virtual void show_typed_line(const screen_model& /*screen*/, std::string_view /*cp437*/) {}
  virtual void bell() {}
  // Text streamed from now on is failure text (on) or normal output again (off). The line
  // presenter prints failure text on standard error; a screen shows it like any other text.
  virtual void failure_text(bool /*on*/) {}
  // A pause the program makes (a screen program's pacing); presenters decide whether it is slept.
  virtual void delay(int /*ms*/) {}
  // Brings the display up to date (the terminal draws lazily).
  virtual void refresh(const screen_model& /*screen*/) {}
  // Something outside the screen model drew on the display (a picture of the graphics screen):
  // the next draw shows every cell again.
  virtual void screen_lost() {}
  // Gives the display back (terminal modes restored); called once at program end.
  virtual void shutdown(const screen_model& /*screen*/) {}
  // A line for a script that ran the program (what a batch program did); it is no part of the
  // screen, so a terminal does not show it.
  virtual void report_line(std::string_view /*cp437*/) {}
  // Whether a person looks at the screen and presses keys (a terminal), rather than a script.
  virtual bool is_terminal() const { return false; }
  // A hint the terminal shows while the program waits for a key that nothing on its screen
  // announces ("weiter mit jeder Taste"); the empty text ends it. It is no part of the screen:
  // the terminal shows it below the 80 x 25 area, or in an empty bottom row.
  virtual void wait_hint(std::string_view /*cp437*/) {}
};

class virtual_presenter;

// A display with the keys that go with it.
struct console_parts {
  std::unique_ptr<presenter> display;
  std::unique_ptr<key_source> keys;
};

class console {
public:
  explicit console(console_parts parts);
  // A test console: the virtual presenter shows, and its script gives the keys.
  explicit console(std::unique_ptr<virtual_presenter> test_console);

  // Tells consoles apart: every console made in this process has its own number.
  std::uint64_t id() const { return id_; }
  screen_model& screen() { return screen_; }
  const screen_model& screen() const { return screen_; }
  presenter& view() { return *presenter_; }
  key_source& keyboard() { return *keys_; }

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
  // Reads a whole key: an extended key comes back with its code and `extended` set. A key cut off
  // by the end of input comes back as Esc.
  key_press read_key_press();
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
  // Failure text: see failure_output below. Calls nest; the outermost pair switches.
  void begin_failure();
  void end_failure();
  // One line on what the program did, for scripts: printed in line mode, not shown in a terminal
  // (the screen stays as the program drew it).
  void report(std::string_view cp437) { presenter_->report_line(cp437); }
  bool is_terminal() const { return presenter_->is_terminal(); }
  // A wait for any key that the screen does not announce: a terminal shows the hint while it
  // lasts and takes one key (an extended key whole); a script continues with any line, or at the
  // end of its input.
  void wait_any_key(std::string_view hint_cp437);
  void set_wait_hint(std::string_view cp437) { presenter_->wait_hint(cp437); }

private:
  void scroll_window_up();
  void new_line();
  screen_model screen_;
  std::unique_ptr<presenter> presenter_;
  std::unique_ptr<key_source> owned_keys_;
  key_source* keys_ = nullptr;
  bool input_ended_ = false;
  bool shut_down_ = false;
  int failure_depth_ = 0;
  std::uint64_t id_;
};

// The console of this process. program_main installs the terminal or line console; tests install
// a virtual one with install_console.
console& con();
void install_console(console_parts parts);
void install_console(std::unique_ptr<virtual_presenter> test_console);

// While an object of this class lives, what the program writes on the console is failure text
// (an error message, a refusal, a usage text after a wrong command line): in line mode it goes
// to standard error, so that `program > file` still shows it; on a terminal it stays on the
// screen like any other text.
class failure_output {
public:
  failure_output() { con().begin_failure(); }
  ~failure_output() { con().end_failure(); }
  failure_output(const failure_output&) = delete;
  failure_output& operator=(const failure_output&) = delete;
};

// While an object of this class lives, a terminal shows the hint below the screen: for waits
// that the screen does not announce, such as the wait for Enter after a table error.
class key_wait_hint {
public:
  explicit key_wait_hint(std::string_view cp437) { con().set_wait_hint(cp437); }
  ~key_wait_hint() { con().set_wait_hint({}); }
  key_wait_hint(const key_wait_hint&) = delete;
  key_wait_hint& operator=(const key_wait_hint&) = delete;
};

// A presenter for tests, with its keys: they come from the script (scripted_keys: keys, lines,
// push_keys, ...), nothing is shown; the transcript holds the stream text as the line presenter
// would print it.
class virtual_presenter : public presenter, public scripted_keys {
public:
  std::string transcript;
  std::string failures; // the part of the transcript written as failure text
  int bells = 0;

  void text_written(std::string_view text) override {
    transcript += text;
    if (failing_) failures += text;
  }
  void line_ended() override {
    transcript += '\n';
    if (failing_) failures += '\n';
  }
  void failure_text(bool on) override { failing_ = on; }
  void report_line(std::string_view text) override { (reports += text) += '\n'; }
  std::string reports;   // the lines handed to report_line
  bool terminal = false; // what is_terminal answers
  bool is_terminal() const override { return terminal; }
  void bell() override { ++bells; }
  // Pauses are counted, never slept.
  int delayed_ms = 0;
  void delay(int ms) override { delayed_ms += ms; }

private:
  bool failing_ = false;
};

// Installs a virtual console and returns its presenter (owned by the console).
virtual_presenter& install_virtual_console();

// The console that fits this process: terminal when standard input and output are terminals,
// line otherwise; TALIX_CONSOLE=terminal|line overrides.
console_parts make_default_console();
// The line presenter with the keys of standard input (make_line_keys).
console_parts make_line_console();
// The terminal presenter with the terminal's keys, or empty parts when no terminal can be set up
// (unknown TERM, no tty). Keys are decoded into the PC key codes; the escape sequences of
// keys.h are taught to the terminal library besides what the terminal description knows.
console_parts make_terminal_console();

// The line presenter prints UTF-8 on standard output. Its rule:
// - A program streams until it sets a cell directly (put_cell or set_attr, which is what opening
//   a window, frames, shadows and highlight bars do). While it streams, every written line is
//   one output line, and nothing else is printed.
// - From then on it is a full-screen program: written text goes only to the screen, and each
//   time the program waits for a key or a line, and once more when it ends, the whole screen is
//   printed (rows as UTF-8, trailing blanks and trailing empty rows cut) if anything on it
//   changed since it was last printed.
// Pauses (delay) do not sleep and the bell is silent.
std::unique_ptr<presenter> make_line_presenter();

// Which presenter fits: the value of TALIX_CONSOLE (or nullptr) and whether standard input and
// output are terminals.
enum class presenter_kind { terminal, line };
presenter_kind choose_presenter(const char* talix_console, bool stdin_tty, bool stdout_tty);

// The screen as UTF-8 text, one line per row with its line end: trailing blanks and trailing
// empty rows are cut, cells show their screen glyphs.
std::string screen_text_utf8(const screen_model& screen);

} // namespace talix
