#include "console.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "cp437.h"

namespace talix {

std::string screen_model::row_text(int y) const {
  std::string s;
  for (const cell& c : cells[y - 1])
    s += static_cast<char>(c.ch);
  const auto end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

console::console(std::unique_ptr<presenter> p) : presenter_(std::move(p)) {
  static std::uint64_t next_id = 0;
  id_ = ++next_id;
  presenter_->attach(screen_);
}

void console::window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > screen_cols || y2 > screen_rows || x1 > x2 || y1 > y2) return;
  screen_.win_x1 = x1, screen_.win_y1 = y1, screen_.win_x2 = x2, screen_.win_y2 = y2;
  screen_.cursor_x = x1, screen_.cursor_y = y1;
}

void console::clrscr() {
  for (int y = screen_.win_y1; y <= screen_.win_y2; ++y)
    for (int x = screen_.win_x1; x <= screen_.win_x2; ++x)
      screen_.at(x, y) = {' ', screen_.text_attr};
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

int console::wherex() const {
  return screen_.cursor_x - screen_.win_x1 + 1;
}
int console::wherey() const {
  return screen_.cursor_y - screen_.win_y1 + 1;
}

void console::textcolor(int c) {
  // Colours above 15 set the blink bit, as the DOS console did.
  screen_.text_attr =
      static_cast<std::uint8_t>((screen_.text_attr & 0x70) | (c & 0x0F) | (c > 15 ? 0x80 : 0));
}

void console::textbackground(int c) {
  screen_.text_attr = static_cast<std::uint8_t>((screen_.text_attr & 0x8F) | ((c & 0x07) << 4));
}

void console::scroll_window_up() {
  for (int y = screen_.win_y1; y < screen_.win_y2; ++y)
    for (int x = screen_.win_x1; x <= screen_.win_x2; ++x)
      screen_.at(x, y) = screen_.at(x, y + 1);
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

int console::read_key() {
  if (auto k = presenter_->read_key(screen_)) return *k;
  input_ended_ = true;
  return key::esc;
}

// Once the end of input has been read nothing is pressed any more, so a loop that empties the
// keyboard buffer ends.
bool console::key_pressed() {
  return !input_ended_ && presenter_->key_pressed();
}

std::string console::read_line() {
  if (auto line = presenter_->read_line(screen_)) {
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

failure_output::failure_output() : console_id_(con().id()) {
  con().view().failure_text(true);
}

failure_output::~failure_output() {
  if (con().id() == console_id_) con().view().failure_text(false);
}

virtual_presenter& install_virtual_console() {
  auto p = std::make_unique<virtual_presenter>();
  auto& ref = *p;
  install_console(std::move(p));
  return ref;
}

void virtual_presenter::push_keys(std::string_view bytes) {
  for (const char c : bytes)
    keys.push_back(static_cast<unsigned char>(c));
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

presenter_kind choose_presenter(const char* talix_console, bool stdin_tty, bool stdout_tty) {
  const std::string_view wanted = talix_console ? talix_console : "";
  if (wanted == "line") return presenter_kind::line;
  if (wanted == "terminal") return presenter_kind::terminal;
  return stdin_tty && stdout_tty ? presenter_kind::terminal : presenter_kind::line;
}

std::unique_ptr<presenter> make_default_presenter() {
  if (choose_presenter(std::getenv("TALIX_CONSOLE"), ::isatty(0), ::isatty(1)) ==
      presenter_kind::terminal) {
    // Without a usable terminal description the lines still work.
    if (auto p = make_terminal_presenter()) return p;
  }
  return make_line_presenter();
}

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

namespace {

// PC codes of the extended keys behind the escape sequences of terminals.
int csi_final_code(char final) {
  switch (final) {
  case 'A':
    return key::up;
  case 'B':
    return key::down;
  case 'C':
    return key::right;
  case 'D':
    return key::left;
  case 'H':
    return key::home;
  case 'F':
    return key::end;
  case 'P':
    return 59; // F1..F4 as the PC numbers them
  case 'Q':
    return 60;
  case 'R':
    return 61;
  case 'S':
    return 62;
  default:
    return -1;
  }
}

int csi_tilde_code(int n) {
  switch (n) {
  case 1:
  case 7:
    return key::home;
  case 4:
  case 8:
    return key::end;
  case 2:
    return key::ins;
  case 3:
    return key::del;
  case 5:
    return key::pgup;
  case 6:
    return key::pgdn;
  case 11:
    return 59;
  case 12:
    return 60;
  case 13:
    return 61;
  case 14:
    return 62;
  case 15:
    return 63;
  case 17:
    return 64;
  case 18:
    return 65;
  case 19:
    return 66;
  case 20:
    return 67;
  case 21:
    return 68;
  default:
    return -1;
  }
}

} // namespace

decoded_key decode_key_bytes(std::string_view bytes, bool complete) {
  decoded_key k;
  if (bytes.empty()) return k;
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b == '\r') {
    if (bytes.size() == 1 && !complete) return k;
    k.codes = {key::enter};
    k.used = bytes.size() >= 2 && bytes[1] == '\n' ? 2 : 1;
    return k;
  }
  if (b == '\n') return {{key::enter}, 1};
  if (b == 0x7F) return {{key::backspace}, 1};
  if (b == 0x1B) {
    if (bytes.size() == 1) return complete ? decoded_key{{key::esc}, 1} : k;
    if (bytes[1] != '[' && bytes[1] != 'O') return {{key::esc}, 1};
    // A control sequence: parameters, then one final byte.
    std::size_t i = 2;
    int param = 0;
    bool modifier = false; // what follows ';' (Shift, Ctrl) does not change the key
    while (i < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';')) {
      if (bytes[i] == ';')
        modifier = true;
      else if (!modifier && param < 1000)
        param = param * 10 + (bytes[i] - '0');
      ++i;
    }
    if (i >= bytes.size()) {
      if (!complete) return k;
      return {{key::esc}, 1};
    }
    const char final = bytes[i];
    k.used = i + 1;
    const int code = final == '~' ? csi_tilde_code(param) : csi_final_code(final);
    if (code >= 0) k.codes = {key::extended, code};
    return k; // unknown sequences are swallowed whole
  }
  if (b >= 0xC0) {
    const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (bytes.size() < len && !complete) return k;
    const std::size_t n = std::min(len, bytes.size());
    const std::string cp437 = from_utf8(bytes.substr(0, n));
    k.used = n;
    if (!cp437.empty()) k.codes = {static_cast<unsigned char>(cp437[0])};
    return k;
  }
  return {{b}, 1};
}

} // namespace talix
