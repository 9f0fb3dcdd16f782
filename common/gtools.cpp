#include "gtools.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "console.h"
#include "cp437.h"
#include "process.h"
#include "run_state.h"

namespace talix {

namespace {

halt_edition current_edition = halt_edition::current;

// The error table; texts are written exactly as they stand, blanks included.
struct tec_text {
  int code;
  const char* text;
};
constexpr tec_text error_table[] = {
    {1, " TEC  1:  Fehler beim Öffnen einer Datei / Datei nicht gefunden "},
    {2, " TEC  2:  zu wenig Hauptspeicher verfügbar - entfernen Sie residente Programme"},
    {3, " TEC  3:  keine gültige geographische Breitenangabe gefunden  "},
    {4, " TEC  4:  Fehler beim Lesen von Maßnahme-Daten  "},
    {5, " TEC  5:  Fehler beim Lesen der Pflanzenparameter  "},
    {6, " TEC  6:  OPS-Parameter nicht gefunden  "},
    {7, " TEC  7:  zu viele OPS-Fraktionen im System  "},
    {8, " TEC  8:  zu wenig Wetterdaten  "},
    {9, " TEC  9:  Anz. der Jahre ist Vielfaches der Fruchtfolgefelder  "},
    {10, " TEC 10:  Ort nicht gefunden "},
    {11, " TEC 11:  mehr als 20 Schichten angefordert  "},
    {12, " TEC 12:  Fehler beim Lesen der Wetterdaten  "},
    {13, " TEC 13:  falsch strukturierte Wetterdatei (zu viele Sätze)  "},
    {14, " TEC 14:  unerwartetes Ende der Wetterdaten  "},
    {15, " TEC 15:  Fehler beim Zugriff auf einen Status im Katalog  "},
    {16, " TEC 16:  TALIX-Fehler  "},
    {17, " TEC 17:  Nan<0 beobachtet  "},
    {18, " TEC 18:  Lese- bzw. Konvertierungsfehler  "},
    {19, " TEC 19:  unbekannter bzw. unbelegter Parameter wurde abgefragt  "},
    {20, " TEC 20:  Fehler beim Einstellen der ums. OS"},
    {22, " TEC 22:  Fehler in der Jobsteuerung "},
    {23, " TEC 23:  kein geeigneter Startstatus zu finden  "},
    {24, " TEC 24:  Dateninkonsistenz aufgetreten"},
    {100, " TEC 100: Fehler bei der Auswertung der FDA-Datei "},
};

const char* table_text(int code) {
  for (const auto& [c, text] : error_table)
    if (c == code) return text;
  return "";
}

// Frame characters of code page 437.
constexpr unsigned char LinksOben = 201, RechtsOben = 187, LinksUnten = 200, RechtsUnten = 188,
                        Waagrecht = 205, Senkrecht = 186;
// Attribute of a window shadow: dark grey on black.
constexpr std::uint8_t shadow_attr = 0x08;
// The attribute the console had at program start; _halt returns to it.
constexpr std::uint8_t start_attr = 0x07;

struct saved_rect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::vector<cell> cells;
};

// One open window; position 0 of the stack is the whole screen.
struct windowinh {
  int x1 = 1, y1 = 1, x2 = screen_cols, y2 = screen_rows;
  int cx = 1, cy = 1;
  saved_rect ScrPtr;
  bool Kind = false;
  bool Randz = false;
  int Tcol = colour::light_grey, bcol = colour::black;
  std::string title;
};

// The window stack belongs to the console it was built on: a newly installed console (a new
// program run in a test) starts with only the whole screen.
std::vector<windowinh>& window_stack() {
  static std::vector<windowinh> stack;
  static std::uint64_t owner = 0;
  if (stack.empty() || owner != con().id()) {
    stack.assign(1, windowinh{});
    owner = con().id();
  }
  return stack;
}

saved_rect save_rect(int x1, int y1, int x2, int y2) {
  saved_rect r{x1, y1, x2, y2, {}};
  r.cells.reserve(static_cast<std::size_t>((x2 - x1 + 1) * (y2 - y1 + 1)));
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      r.cells.push_back(con().get_cell(x, y));
  return r;
}

void restore_rect(const saved_rect& r) {
  auto it = r.cells.begin();
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x)
      con().put_cell(x, y, *it++);
}

// Draws the double frame and the title of a window in the current text attribute.
void draw_frame(const windowinh& w) {
  auto& c = con();
  const std::uint8_t a = c.textattr();
  c.put_cell(w.x1, w.y1, {LinksOben, a});
  c.put_cell(w.x2, w.y1, {RechtsOben, a});
  c.put_cell(w.x1, w.y2, {LinksUnten, a});
  c.put_cell(w.x2, w.y2, {RechtsUnten, a});
  for (int x = w.x1 + 1; x < w.x2; ++x) {
    c.put_cell(x, w.y1, {Waagrecht, a});
    c.put_cell(x, w.y2, {Waagrecht, a});
  }
  for (int y = w.y1 + 1; y < w.y2; ++y) {
    c.put_cell(w.x1, y, {Senkrecht, a});
    c.put_cell(w.x2, y, {Senkrecht, a});
  }
  if (w.Kind) {
    // The title starts at column (width - length) div 2 of the window; a column left of the
    // window is not reachable, so the title then starts at the window's first column.
    c.window(w.x1, w.y1, w.x2, w.y2);
    const int len = static_cast<int>(w.title.size());
    c.gotoxy(1, 1);
    c.gotoxy((w.x2 - w.x1 - len) / 2, 1);
    c.write(" " + w.title + " ");
  }
}

void set_inner_window(const windowinh& w) {
  if (w.Randz)
    con().window(w.x1 + 1, w.y1 + 1, w.x2 - 1, w.y2 - 1);
  else
    con().window(w.x1, w.y1, w.x2, w.y2);
}

// Reads one key; an extended key comes back as its second code with `extended` set.
int read_one_key(bool& extended) {
  int k = con().read_key();
  extended = false;
  if (k == key::extended && !con().input_ended()) {
    extended = true;
    k = con().read_key();
  }
  return k;
}

} // namespace

std::uint8_t attr_of(int tcol, int bcol) {
  return static_cast<std::uint8_t>((tcol & 0x0F) | (tcol > 15 ? 0x80 : 0) | ((bcol & 0x07) << 4));
}

void set_halt_edition(halt_edition edition) {
  current_edition = edition;
}

std::string halt_text(int code) {
  if (current_edition == halt_edition::resgraph) {
    if (code == 15) return cp(" TEC 15:  Fehler beim Zugriff auf einen Status im Catalog  ");
    if (code == 24 || code == 100) return {};
  }
  if (current_edition == halt_edition::packcat && code == 100) return {};
  return cp(table_text(code));
}

gtools_state& gtools() {
  static gtools_state state;
  return state;
}

namespace {
// The edition of the error table and the window tools' colours and last key hold for one run.
[[maybe_unused]] const bool per_run = register_run_state([] {
  const halt_edition edition = std::exchange(current_edition, halt_edition::current);
  const gtools_state state = std::exchange(gtools(), gtools_state{});
  return std::function<void()>([=] {
    current_edition = edition;
    gtools() = state;
  });
});
} // namespace

void _halt(int c) {
  const int code = c & 0xFF;
  const failure_output failing;
  auto& con_ = con();
  con_.window(1, 1, screen_cols, screen_rows);
  cursor_on();
  con_.textattr(start_attr);
  con_.window(1, 3, screen_cols, 7);
  con_.clrscr();
  const std::string text = halt_text(code);
  if (!text.empty())
    con_.writeln(text);
  else {
    std::string line = "\a";
    line += cp("Abbruch mit Fehlercode ");
    line += std::to_string(code);
    con_.writeln(line);
  }
  con_.writeln();
  con_.writeln(cp(" ..... weiter mit jeder Taste"));
  if (!gtools().no_wait_after_error) con_.read_key();
  end_process(code);
}

void cursor_on() {
  con().set_cursor_visible(true);
}
void cursor_off() {
  con().set_cursor_visible(false);
}

void open_window(int x1, int y1, int x2, int y2, int tcol, int bcol, std::string_view title,
                 int framed) {
  if (x2 - x1 < 3 || y2 - y1 < 2 || x1 < 1 || y1 < 1 || x2 > screen_cols || y2 > screen_rows)
    return;
  auto& c = con();
  auto& stack = window_stack();
  c.textcolor(tcol);
  c.textbackground(bcol);
  stack.back().cx = c.wherex();
  stack.back().cy = c.wherey();

  windowinh w;
  w.x1 = x1, w.y1 = y1, w.x2 = x2, w.y2 = y2;
  w.Kind = !title.empty();
  w.title = std::string(title);
  w.Randz = framed == 1;
  w.Tcol = tcol, w.bcol = bcol;
  // The saved area covers the shadow when there is room for one. A window ending in column 79
  // has a shadow of one column only, so the area stops at the screen's right edge.
  const bool shadow = x2 < screen_cols && y2 < screen_rows;
  if (shadow)
    w.ScrPtr = save_rect(x1, y1, std::min(x2 + 2, screen_cols), y2 + 1);
  else
    w.ScrPtr = save_rect(x1, y1, x2, y2);

  c.window(x1, y1, x2, y2);
  // The window is cleared cell by cell, as in video memory: opening a window makes a program a
  // full-screen one for the line presenter, framed or not.
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      c.put_cell(x, y, {' ', c.textattr()});
  if (w.Randz) {
    if (shadow) {
      const int last_col = std::min(x2 + 2, screen_cols);
      for (int y = y1 + 1; y <= y2 + 1; ++y)
        for (int x = x2 + 1; x <= last_col; ++x)
          c.set_attr(x, y, shadow_attr);
      for (int x = x1 + 2; x <= x2 + 1; ++x)
        c.set_attr(x, y2 + 1, shadow_attr);
    }
    draw_frame(w);
  }
  stack.push_back(std::move(w));
  set_inner_window(stack.back());
  c.gotoxy(1, 1);
}

void close_window() {
  auto& stack = window_stack();
  if (stack.size() <= 1) return;
  restore_rect(stack.back().ScrPtr);
  stack.pop_back();
  const windowinh& top = stack.back();
  set_inner_window(top);
  con().gotoxy(top.cx, top.cy);
}

void fill_window(int tcol, int bcol) {
  auto& c = con();
  const windowinh& w = window_stack().back();
  c.window(w.x1, w.y1, w.x2, w.y2);
  c.textattr(attr_of(tcol, bcol));
  c.clrscr();
  if (w.Randz) draw_frame(w);
  c.textattr(attr_of(w.Tcol, w.bcol));
  set_inner_window(w);
  c.gotoxy(1, 1);
}

void paint_bar(int x, int y, int width, std::uint8_t attr) {
  for (int i = 0; i < width && x + i <= screen_cols; ++i)
    con().set_attr(x + i, y, attr);
}

void menu_cursor(int x, int y1, int width, int n, int& p) {
  auto& g = gtools();
  if (n < 1) return;
  p = std::clamp(p, 1, n);
  paint_bar(x, y1 + p - 1, width, g.invers);
  for (;;) {
    bool extended = false;
    const int k = read_one_key(extended);
    const bool up = (extended && k == key::up) || (!extended && k == 5);
    const bool down = (extended && k == key::down) || (!extended && k == 24);
    if (!up && !down) {
      g.last_key = k;
      g.last_extended = extended;
      return;
    }
    paint_bar(x, y1 + p - 1, width, g.normal);
    if (up)
      p = p == 1 ? n : p - 1;
    else
      p = p == n ? 1 : p + 1;
    paint_bar(x, y1 + p - 1, width, g.invers);
  }
}

void edit_line(std::string& text, int width, int x, int y) {
  auto& c = con();
  auto& g = gtools();
  std::string s = text.substr(0, static_cast<std::size_t>(std::max(width, 0)));
  std::size_t pos = s.size();
  bool insert = true;
  const auto show = [&] {
    c.gotoxy(x, y);
    std::string field = s;
    field.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    // The last column of the window must not scroll it.
    for (std::size_t i = 0; i < field.size(); ++i) {
      const int sx = c.screen().win_x1 + x - 1 + static_cast<int>(i);
      const int sy = c.screen().win_y1 + y - 1;
      if (sx > screen_cols || sy > screen_rows) break;
      c.put_cell(sx, sy, {static_cast<unsigned char>(field[i]), c.textattr()});
    }
    c.gotoxy(x + static_cast<int>(pos), y);
  };
  show();
  for (;;) {
    bool extended = false;
    const int k = read_one_key(extended);
    c.delay(10);
    if (extended) {
      if (k == key::right && pos < s.size()) ++pos;
      if (k == key::left && pos > 0) --pos;
      if (k == key::del && pos < s.size()) s.erase(pos, 1);
      if (k == key::ins) insert = !insert;
    } else if (k == key::enter) {
      text = s;
      g.last_key = k, g.last_extended = false;
      return;
    } else if (k == key::esc) {
      g.last_key = k, g.last_extended = false;
      s = text.substr(0, static_cast<std::size_t>(std::max(width, 0)));
      pos = s.size();
      show();
      return;
    } else if (k == 4) { // Ctrl-D
      if (pos < s.size()) ++pos;
    } else if (k == 19) { // Ctrl-S
      if (pos > 0) --pos;
    } else if (k == 7) { // Ctrl-G
      if (pos < s.size()) s.erase(pos, 1);
    } else if (k == key::backspace) {
      if (pos > 0) s.erase(--pos, 1);
    } else if (k == 22) { // Ctrl-V
      insert = !insert;
    } else if (k == 25) { // Ctrl-Y
      s.clear(), pos = 0;
    } else if (k >= 32 && k <= 126) {
      const char ch = static_cast<char>(std::toupper(k));
      if (insert || pos >= s.size()) {
        if (static_cast<int>(s.size()) < width) s.insert(pos++, 1, ch);
      } else {
        s[pos++] = ch;
      }
    }
    show();
  }
}

int open_window_count() {
  return static_cast<int>(window_stack().size()) - 1;
}

} // namespace talix
