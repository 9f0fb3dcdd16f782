#include "console.h"

#include <unistd.h>

#include <cstdlib>

namespace talix {

std::string screen_model::row_text(int y) const {
  std::string s;
  for (const cell& c : cells[y - 1]) s += static_cast<char>(c.ch);
  const auto end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

console::console(std::unique_ptr<presenter> p) : presenter_(std::move(p)) {
  static std::uint64_t next_id = 0;
  id_ = ++next_id;
}

void console::window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > screen_cols || y2 > screen_rows || x1 > x2 || y1 > y2) return;
  screen_.win_x1 = x1, screen_.win_y1 = y1, screen_.win_x2 = x2, screen_.win_y2 = y2;
  screen_.cursor_x = x1, screen_.cursor_y = y1;
}

void console::clrscr() {
  for (int y = screen_.win_y1; y <= screen_.win_y2; ++y)
    for (int x = screen_.win_x1; x <= screen_.win_x2; ++x) screen_.at(x, y) = {' ', screen_.text_attr};
  screen_.cursor_x = screen_.win_x1, screen_.cursor_y = screen_.win_y1;
  presenter_->screen_drawn();
}

void console::clreol() {
  for (int x = screen_.cursor_x; x <= screen_.win_x2; ++x)
    screen_.at(x, screen_.cursor_y) = {' ', screen_.text_attr};
  presenter_->screen_drawn();
}

void console::gotoxy(int x, int y) {
  const int sx = screen_.win_x1 + x - 1, sy = screen_.win_y1 + y - 1;
  if (x < 1 || y < 1 || sx > screen_.win_x2 || sy > screen_.win_y2) return;
  screen_.cursor_x = sx, screen_.cursor_y = sy;
}

int console::wherex() const { return screen_.cursor_x - screen_.win_x1 + 1; }
int console::wherey() const { return screen_.cursor_y - screen_.win_y1 + 1; }

void console::textcolor(int c) {
  // Colours above 15 set the blink bit, as the DOS console did.
  screen_.text_attr = static_cast<std::uint8_t>((screen_.text_attr & 0x70) | (c & 0x0F) |
                                                ((c & 0x10) ? 0x80 : 0));
}

void console::textbackground(int c) {
  screen_.text_attr = static_cast<std::uint8_t>((screen_.text_attr & 0x8F) | ((c & 0x07) << 4));
}

void console::scroll_window_up() {
  for (int y = screen_.win_y1; y < screen_.win_y2; ++y)
    for (int x = screen_.win_x1; x <= screen_.win_x2; ++x) screen_.at(x, y) = screen_.at(x, y + 1);
  for (int x = screen_.win_x1; x <= screen_.win_x2; ++x)
    screen_.at(x, screen_.win_y2) = {' ', screen_.text_attr};
}

void console::new_line() {
  screen_.cursor_x = screen_.win_x1;
  if (screen_.cursor_y < screen_.win_y2)
    ++screen_.cursor_y;
  else
    scroll_window_up();
}

void console::write(std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
    case 7: bell(); break;
    case 8:
      if (screen_.cursor_x > screen_.win_x1) --screen_.cursor_x;
      break;
    case 10:
      if (screen_.cursor_y < screen_.win_y2)
        ++screen_.cursor_y;
      else
        scroll_window_up();
      break;
    case 13: screen_.cursor_x = screen_.win_x1; break;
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

int console::read_key() {
  if (auto k = presenter_->read_key(screen_)) return *k;
  input_ended_ = true;
  return key::esc;
}

bool console::key_pressed() { return presenter_->key_pressed(); }

std::string console::read_line() {
  if (auto line = presenter_->read_line(screen_)) {
    write(*line);
    new_line();
    return *line;
  }
  input_ended_ = true;
  new_line();
  return {};
}

void console::delay(int ms) { presenter_->delay(ms); }
void console::bell() { presenter_->bell(); }

void console::set_cursor_visible(bool visible) {
  screen_.cursor_visible = visible;
  presenter_->screen_drawn();
}

void console::put_cell(int x, int y, cell c) {
  if (x < 1 || y < 1 || x > screen_cols || y > screen_rows) return;
  screen_.at(x, y) = c;
  presenter_->screen_drawn();
}

void console::set_attr(int x, int y, std::uint8_t attr) {
  if (x < 1 || y < 1 || x > screen_cols || y > screen_rows) return;
  screen_.at(x, y).attr = attr;
  presenter_->screen_drawn();
}

void console::refresh() { presenter_->refresh(screen_); }

void console::shutdown() {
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
  if (!c) c = std::make_unique<console>(make_line_presenter());
  return *c;
}

void install_console(std::unique_ptr<presenter> p) {
  current_console() = std::make_unique<console>(std::move(p));
}

virtual_presenter& install_virtual_console() {
  auto p = std::make_unique<virtual_presenter>();
  auto& ref = *p;
  install_console(std::move(p));
  return ref;
}

void virtual_presenter::push_keys(std::string_view bytes) {
  for (const char c : bytes) keys.push_back(static_cast<unsigned char>(c));
}

std::optional<int> virtual_presenter::read_key(const screen_model&) {
  ++waits;
  if (keys.empty()) return std::nullopt;
  const int k = keys.front();
  keys.pop_front();
  return k;
}

std::optional<std::string> virtual_presenter::read_line(const screen_model&) {
  if (lines.empty()) return std::nullopt;
  std::string l = lines.front();
  lines.pop_front();
  return l;
}

std::unique_ptr<presenter> make_default_presenter() {
  const char* choice = std::getenv("TALIX_CONSOLE");
  const std::string wanted = choice ? choice : "";
  if (wanted == "line") return make_line_presenter();
  if (wanted == "terminal") return make_terminal_presenter();
  if (::isatty(0) && ::isatty(1)) return make_terminal_presenter();
  return make_line_presenter();
}

} // namespace talix
