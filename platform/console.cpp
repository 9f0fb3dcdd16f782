/*
 * Keeps its own screen_model of cells, with a window and cursor in 1-based screen coordinates, and
 * applies each DOS-style text call to it before telling the presenter what changed. Keys and lines
 * come from a key source; for a test console the presenter is that source too. One console lives
 * in a function-local unique_ptr: con() makes a line console on first use, and install_console
 * replaces it, destroying the previous one. Once the key source reports end of input, input_ended_
 * makes key reads return Esc, line reads return empty, and key_pressed false.
 */
#include "console.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "cp437.h"

namespace talix {

// y is 1-based; trailing blanks are dropped, so an all-blank row gives "".
std::string screen_model::row_text(int y) const {
  std::string s;
  for (const cell& c : cells[y - 1])
    s += static_cast<char>(c.ch);
  const auto end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

namespace {
// One counter serves every console, so ids start at 1 and never repeat within a run.
std::uint64_t next_console_id() {
  static std::uint64_t next_id = 0;
  return ++next_id;
}
} // namespace

console::console(console_parts parts)
    : presenter_(std::move(parts.display)), owned_keys_(std::move(parts.keys)),
      keys_(owned_keys_.get()), id_(next_console_id()) {
  presenter_->attach(screen_);
}

// keys_ is taken from the pointer before it is moved into presenter_, because after the move
// test_console is empty; owned_keys_ stays empty.
console::console(std::unique_ptr<virtual_presenter> test_console)
    : keys_(test_console.get()), id_(next_console_id()) {
  presenter_ = std::move(test_console);
  presenter_->attach(screen_);
}

// An invalid window is ignored whole, keeping the old window and cursor; a valid one puts the
// cursor at its top-left corner.
void console::window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > screen_cols || y2 > screen_rows || x1 > x2 || y1 > y2) return;
  screen_.win_x1 = x1, screen_.win_y1 = y1, screen_.win_x2 = x2, screen_.win_y2 = y2;
  screen_.cursor_x = x1, screen_.cursor_y = y1;
}

namespace {
// Blanks columns x1..x2 of row y in the current text colour.
void blank_row(screen_model& s, int y, int x1, int x2) {
  if (x1 > x2) return;
  // Filling through a pointer range relies on the cells of one row lying next to each other.
  std::fill(&s.at(x1, y), &s.at(x2, y) + 1, cell{' ', s.text_attr});
}
} // namespace

void console::clrscr() {
  for (int y = screen_.win_y1; y <= screen_.win_y2; ++y)
    blank_row(screen_, y, screen_.win_x1, screen_.win_x2);
  screen_.cursor_x = screen_.win_x1, screen_.cursor_y = screen_.win_y1;
  presenter_->screen_drawn();
}

void console::clreol() {
  blank_row(screen_, screen_.cursor_y, screen_.cursor_x, screen_.win_x2);
  presenter_->screen_drawn();
}

// x and y are relative to the window: with the window at column 10, gotoxy(1,1) puts the cursor at
// screen column 10. A place outside the window leaves the cursor where it was.
void console::gotoxy(int x, int y) {
  const int sx = screen_.win_x1 + x - 1, sy = screen_.win_y1 + y - 1;
  if (x < 1 || y < 1 || sx > screen_.win_x2 || sy > screen_.win_y2) return;
  screen_.cursor_x = sx, screen_.cursor_y = sy;
}

int console::wherex() const {
  return screen_.cursor_x - screen_.win_x1 + 1;
}
int console::wherey() const {
  return screen_.cursor_y - screen_.win_y1 + 1;
}

// With attr 0x1F, textcolor(14) keeps background 0x10 and gives 0x1E; textcolor(30) keeps its low
// nibble 14 and adds 0x80.
void console::textcolor(int c) {
  // Colours above 15 set the blink bit, as the DOS console did.
  screen_.text_attr =
      static_cast<std::uint8_t>((screen_.text_attr & 0x70) | (c & 0x0F) | (c > 15 ? 0x80 : 0));
}

// Only three bits of background are kept, so textbackground(9) sets background 1; foreground and
// the blink bit stay.
void console::textbackground(int c) {
  screen_.text_attr = static_cast<std::uint8_t>((screen_.text_attr & 0x8F) | ((c & 0x07) << 4));
}

void console::scroll_window_up() {
  // Row by row, so a full window (the usual case when text runs off the bottom) moves as a few
  // block copies rather than cell by cell.
  for (int y = screen_.win_y1; y < screen_.win_y2; ++y)
    std::copy(&screen_.at(screen_.win_x1, y + 1), &screen_.at(screen_.win_x2, y + 1) + 1,
              &screen_.at(screen_.win_x1, y));
  blank_row(screen_, screen_.win_y2, screen_.win_x1, screen_.win_x2);
}

void console::new_line() {
  screen_.cursor_x = screen_.win_x1;
  if (screen_.cursor_y < screen_.win_y2)
    ++screen_.cursor_y;
  else
    scroll_window_up();
}

// Line feed moves down without returning to the window's left column, and backspace stops at that
// column. A character in the last column wraps after it is written. The model is updated before
// the presenter gets the text.
void console::write(std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
    case 7:
      bell();
      break;
    case 8:
      if (screen_.cursor_x > screen_.win_x1) --screen_.cursor_x;
      break;
    case 10:
      if (screen_.cursor_y < screen_.win_y2)
        ++screen_.cursor_y;
      else
        scroll_window_up();
      break;
    case 13:
      screen_.cursor_x = screen_.win_x1;
      break;
    default:
      screen_.at(screen_.cursor_x, screen_.cursor_y) = {c, screen_.text_attr};
      if (screen_.cursor_x < screen_.win_x2)
        ++screen_.cursor_x;
      else
        new_line();
    }
  }
  // The bell is shown by bell(), not as text.
  std::string shown;
  for (const char ch : text)
    if (ch != 7) shown += ch;
  if (!shown.empty()) presenter_->text_written(shown);
}

void console::writeln(std::string_view text) {
  write(text);
  new_line();
  presenter_->line_ended();
}

// The presenter is given the screen before blocking, so it can draw what the model holds.
int console::read_key() {
  presenter_->awaiting_key(screen_);
  if (auto k = keys_->read_key()) return *k;
  input_ended_ = true;
  return key::esc;
}

// An extended key arrives as the extended byte followed by its code; if input ends between the
// two, a plain Esc is returned rather than half a pair.
key_press console::read_key_press() {
  const int k = read_key();
  if (k != key::extended || input_ended_) return {k, false};
  const int code = read_key();
  if (input_ended_) return {key::esc, false};
  return {code, true};
}

// Once the end of input has been read nothing is pressed any more, so a loop that empties the
// keyboard buffer ends.
bool console::key_pressed() {
  if (input_ended_) return false;
  presenter_->keys_polled();
  return keys_->key_pressed();
}

void console::wait_any_key(std::string_view hint_cp437) {
  if (!presenter_->is_terminal()) {
    // A script answers a wait with a line; the line is taken whole, and not shown.
    presenter_->awaiting_line(screen_);
    if (!keys_->read_line([](std::string_view) {})) input_ended_ = true;
    return;
  }
  // The hint lives only while the key is awaited.
  const key_wait_hint hint(hint_cp437);
  read_key_press();
}

std::string console::read_line() {
  presenter_->awaiting_line(screen_);
  const line_echo echo = [this](std::string_view typed) {
    presenter_->show_typed_line(screen_, typed);
  };
  // The typed line is then written into the model and ended as writeln would, so the screen model
  // holds it as well as the presenter's echo.
  if (auto line = keys_->read_line(echo)) {
    write(*line);
    new_line();
    presenter_->line_ended();
    return *line;
  }
  input_ended_ = true;
  new_line();
  presenter_->line_ended();
  return {};
}

void console::delay(int ms) {
  presenter_->delay(ms);
}
void console::bell() {
  presenter_->bell();
}

void console::set_cursor_visible(bool visible) {
  screen_.cursor_visible = visible;
  presenter_->screen_drawn();
}

// Unlike write, this uses whole-screen coordinates and ignores the window and cursor; places off
// the screen are ignored.
void console::put_cell(int x, int y, cell c) {
  if (x < 1 || y < 1 || x > screen_cols || y > screen_rows) return;
  screen_.at(x, y) = c;
  presenter_->cells_drawn();
}

void console::set_attr(int x, int y, std::uint8_t attr) {
  if (x < 1 || y < 1 || x > screen_cols || y > screen_rows) return;
  screen_.at(x, y).attr = attr;
  presenter_->cells_drawn();
}

void console::refresh() {
  presenter_->refresh(screen_);
}

void console::begin_failure() {
  // Only the outermost begin and end of nested pairs switch the presenter, and an end at depth 0
  // does nothing.
  if (failure_depth_++ == 0) presenter_->failure_text(true);
}

void console::end_failure() {
  if (failure_depth_ > 0 && --failure_depth_ == 0) presenter_->failure_text(false);
}

void console::shutdown() {
  // A second shutdown does nothing.
  if (shut_down_) return;
  shut_down_ = true;
  presenter_->shutdown(screen_);
}

namespace {
std::unique_ptr<console>& current_console() {
  static std::unique_ptr<console> instance;
  return instance;
}
} // namespace

console& con() {
  auto& c = current_console();
  if (!c) c = std::make_unique<console>(make_line_console());
  return *c;
}

void install_console(console_parts parts) {
  current_console() = std::make_unique<console>(std::move(parts));
}

void install_console(std::unique_ptr<virtual_presenter> test_console) {
  current_console() = std::make_unique<console>(std::move(test_console));
}

virtual_presenter& install_virtual_console() {
  auto p = std::make_unique<virtual_presenter>();
  auto& ref = *p;
  install_console(std::move(p));
  return ref;
}

// TALIX_CONSOLE set to "line" or "terminal" forces that kind; anything else, including unset,
// gives the terminal kind only when standard input and output are both terminals.
presenter_kind choose_presenter(const char* talix_console, bool stdin_tty, bool stdout_tty) {
  const std::string_view wanted = talix_console ? talix_console : "";
  if (wanted == "line") return presenter_kind::line;
  if (wanted == "terminal") return presenter_kind::terminal;
  return stdin_tty && stdout_tty ? presenter_kind::terminal : presenter_kind::line;
}

console_parts make_line_console() {
  return {make_line_presenter(), make_line_keys()};
}

console_parts make_default_console() {
  if (choose_presenter(std::getenv("TALIX_CONSOLE"), ::isatty(0), ::isatty(1)) ==
      presenter_kind::terminal) {
    // Without a usable terminal description the lines still work.
    if (auto parts = make_terminal_console(); parts.display) return parts;
  }
  return make_line_console();
}

// Cells holding a space, 0 or 255 count as blank. Each row is cut after its last other cell,
// trailing empty rows are dropped, and each kept row ends in a newline, so a blank screen gives
// "".
std::string screen_text_utf8(const screen_model& screen) {
  std::vector<std::string> rows;
  for (int y = 1; y <= screen_rows; ++y) {
    std::string row;
    int shown = 0; // cells up to the last non-blank one
    for (int x = 1; x <= screen_cols; ++x) {
      const unsigned char ch = screen.at(x, y).ch;
      if (ch != ' ' && ch != 0 && ch != 255) shown = x;
    }
    for (int x = 1; x <= shown; ++x)
      row += glyph_utf8(screen.at(x, y).ch);
    rows.push_back(std::move(row));
  }
  while (!rows.empty() && rows.back().empty())
    rows.pop_back();
  std::string text;
  for (const auto& r : rows)
    text += r + '\n';
  return text;
}

} // namespace talix
