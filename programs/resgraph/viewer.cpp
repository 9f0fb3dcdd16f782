/*
 * Interactive graph viewer on a text console: a title screen, a menu bar of five titles and pop-up
 * windows drawn with the window tools, which keep the highlight attributes and the last key. The
 * viewer object holds the loaded print_data, the chart options, each menu's cursor row and the
 * directory and name mask of the file dialogs. Every menu leaves the key that ended it in last_.
 * Enter keeps the calling loop going, ESC closes back towards the bar, and left or right makes
 * menu_bar_loop move to the neighbouring title and open its menu at once. Graphics runs only while
 * a chart is shown, and printing also writes the chart as a PDF page for the print command.
 */
#include "viewer.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "binfile.h"
#include "characteristics.h"
#include "chart.h"
#include "command.h"
#include "console.h"
#include "cp437.h"
#include "directory.h"
#include "dospath.h"
#include "graphics_cairo.h"
#include "graphics_screen.h"
#include "gtools.h"
#include "printer.h"
#include "printfile.h"
#include "process.h"
#include "run_state.h"
#include "safe_file.h"
#include "text_util.h"

namespace talix::resgraph {

namespace {

// Control-key alternatives of the arrow keys.
constexpr int ctrl_d = 4, ctrl_s = 19;

// A key as the console reports it: an extended key arrives as the prefix key::extended followed by
// its own code, which is kept in `code` with `extended` set.
struct key_event {
  int code = 0;
  bool extended = false;
  // Right and left also accept Ctrl-D and Ctrl-S, but only as plain keys; up and down come only as
  // extended keys.
  bool right() const { return extended ? code == key::right : code == ctrl_d; }
  bool left() const { return extended ? code == key::left : code == ctrl_s; }
  bool esc() const { return !extended && code == key::esc; }
  bool enter() const { return !extended && code == key::enter; }
  bool down() const { return extended && code == key::down; }
  bool up() const { return extended && code == key::up; }
};

key_event read_key_event() {
  key_event k;
  k.code = con().read_key();
  // The second code is read only while input lasts, so an ended input leaves the prefix code as a
  // plain key.
  if (k.code == key::extended && !con().input_ended()) {
    k.extended = true;
    k.code = con().read_key();
  }
  return k;
}

// The windows' place of a menu bar title, and its highlight.
constexpr int bar_row = 4;
constexpr std::array<const char*, 5> bar_titles = {" DATEI  ", "ZEITRAUM", " MERKMAL", "OPTIONEN",
                                                   " AUSGABE"};
// Screen column where the highlight of title `position` (1..5) starts. Position 1 gives 4 and
// position 2 gives 20, one column before each title written at 5 + 16 * (position - 1), so the
// 10-column highlight covers the 8-character title and one blank on each side.
int bar_column(int position) {
  return 16 * position - 12;
}

// Menu and dialog attributes (highlight, normal): the bar, the small menus, the value menus and
// file list; Hercules shows all in black and white.
struct attributes {
  std::uint8_t invers, normal;
};

// A path with a name mask split into its directory (ending in a separator), the name and the
// extension (with its full stop), as the file dialogs keep them.
struct split_path {
  std::string directory, name, extension;
};
// Splits at the last '/' or '\' and then at the last full stop of the name. "/data/RUN.MXT" gives
// "/data/", "RUN" and ".MXT"; "*.mxt" gives "", "*" and ".mxt"; a name without a full stop has an
// empty extension.
split_path split(const std::string& path) {
  split_path s;
  const std::size_t sep = path.find_last_of("/\\");
  s.directory = sep == std::string::npos ? "" : path.substr(0, sep + 1);
  const std::string file = sep == std::string::npos ? path : path.substr(sep + 1);
  const std::size_t dot = file.rfind('.');
  s.name = dot == std::string::npos ? file : file.substr(0, dot);
  s.extension = dot == std::string::npos ? "" : file.substr(dot);
  return s;
}

// A relative path taken from the current directory.
std::string full_path(const std::string& path) {
  // A path counts as absolute when it starts with a separator or has a drive colon as its second
  // character.
  if (!path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':')))
    return path;
  return current_directory() + path;
}

// A title that fits a window of the given width: the end of a long path, marked with "...".
std::string fitting_title(const std::string& text, int window_width) {
  // Keeps at least 4 characters of room. For a width of 40 and a 50-character path, room is 36:
  // "..." followed by the last 33 characters.
  const std::size_t room = static_cast<std::size_t>(std::max(window_width - 4, 4));
  if (text.size() <= room) return text;
  return "..." + text.substr(text.size() - (room - 3));
}

// What a command wrote, for the console: code page 437, tabs as blanks, every line ended by CR LF
// (the console moves down on LF alone, as DOS did).
std::string screen_text(const std::string& utf8) {
  // Tabs fill up to the next multiple of 8 columns, and at least one blank is always written. At
  // column 3 a tab adds 5 blanks; at column 8 it adds 8.
  std::string out;
  int column = 0;
  for (const char ch : from_utf8(utf8)) {
    if (ch == '\r') continue;
    if (ch == '\n') {
      out += "\r\n", column = 0;
    } else if (ch == '\t') {
      do
        out += ' ';
      while (++column % 8 != 0);
    } else {
      out += ch, ++column;
    }
  }
  // A last line without its newline is still ended, so the prompt that follows starts on a new
  // line.
  if (column != 0) out += "\r\n";
  return out;
}

class viewer {
public:
  // Whether the adapter is Hercules is fixed once here; all attribute choices below depend on it.
  explicit viewer(gfx::adapter_kind adapter)
      : adapter_(adapter), hercules_(adapter == gfx::adapter_kind::hercules) {}
  int run();

private:
  // Attributes of the places that use them.
  attributes bar_attr() const {
    // The pairs are text attributes, background in the high four bits; on Hercules all three
    // places use the same black-and-white pair.
    return hercules_ ? attributes{0x70, 0x0F} : attributes{0x74, 0x4F};
  }
  attributes menu_attr() const {
    return hercules_ ? attributes{0x70, 0x0F} : attributes{0x3F, 0x1F};
  }
  attributes list_attr() const {
    return hercules_ ? attributes{0x70, 0x0F} : attributes{0x3E, 0x1E};
  }
  // menu_cursor and paint_bar draw with the window tools' current pair, so each menu sets its own
  // again after any submenu has changed it.
  void use(attributes a) { gtools().invers = a.invers, gtools().normal = a.normal; }

  void set_last(key_event k) { last_ = k; }
  // menu_cursor and edit_line leave the key that ended them in the window tools; this copies it
  // into last_.
  void set_last_from_gtools() { last_ = {gtools().last_key, gtools().last_extended}; }
  void set_last(int code) { last_ = {code, false}; }

  [[noreturn]] void quit();
  void title_screen();
  void draw_bar();
  void move_bar(int step);
  void menu_bar_loop();
  void run_menu();

  void file_menu();
  void load_dialog();
  void file_list(std::string& path, const std::string& typed);
  void directory_dialog();
  void os_shell();
  void period_dialog();
  void value_menu();
  void options_menu();
  void output_menu();
  void show_chart();
  void print_chart();

  // A framed yellow-on-red box with its lines (row, text); waits for one of the keys `ends`
  // accepts and leaves it as the last key.
  template <typename Ends>
  void message_box(int x1, int y1, int x2, int y2,
                   const std::vector<std::pair<int, std::string>>& lines, Ends ends);
  void esc_box(int x1, int y1, int x2, int y2,
               const std::vector<std::pair<int, std::string>>& lines) {
    message_box(x1, y1, x2, y2, lines, [](key_event k) { return k.esc(); });
  }
  // The box for menus without data: ESC or an arrow along the bar ends it.
  void no_data_box(int x1, int y1, int x2, int y2, const std::string& second);
  bool read_file(const std::string& path);
  bool start_graphics();

  gfx::adapter_kind adapter_;
  bool hercules_;
  print_data data_;
  chart_options options_;
  int bar_ = 1;
  int file_row_ = 1, period_row_ = 1, group_row_ = 1, cumulative_row_ = 1, current_row_ = 1,
      options_row_ = 1, output_row_ = 1;
  std::string directory_, mask_, extension_;
  key_event last_;
};

template <typename Ends>
void viewer::message_box(int x1, int y1, int x2, int y2,
                         const std::vector<std::pair<int, std::string>>& lines, Ends ends) {
  console& c = con();
  open_window(x1, y1, x2, y2, colour::yellow, colour::red, "", 1);
  for (const auto& [row, text] : lines) {
    // A box of two inner rows puts its "row 3" on its last row.
    c.gotoxy(1, std::min(row, y2 - y1 - 1));
    c.write(text);
  }
  for (;;) {
    const key_event k = read_key_event();
    // End of input ends the box as if ESC were pressed, so every caller unwinds towards quit.
    if (ends(k) || c.input_ended()) {
      set_last(c.input_ended() ? key_event{key::esc, false} : k);
      break;
    }
  }
  close_window();
}

// Arrow keys end the box too, so the bar loop can move on from a menu that has no data.
void viewer::no_data_box(int x1, int y1, int x2, int y2, const std::string& second) {
  message_box(x1, y1, x2, y2, {{1, "Keine Datei geladen !"}, {3, second}},
              [](key_event k) { return k.esc() || k.left() || k.right(); });
}

// Closes every open window and gives the whole screen back grey on black with the cursor on, then
// ends the process with code 0.
void viewer::quit() {
  console& c = con();
  while (open_window_count() > 0)
    close_window();
  cursor_on();
  c.window(1, 1, screen_cols, screen_rows);
  c.textcolor(colour::light_grey);
  c.textbackground(colour::black);
  c.clrscr();
  end_process(0);
}

bool viewer::start_graphics() {
  return gfx::graphics().start(adapter_);
}

// run returns only if menu_bar_loop does, and that loop leaves only through quit, which ends the
// process.
int viewer::run() {
  // The window tools' colours and last key and the error table edition are this run's own.
  const run_scope scope;
  set_halt_edition(halt_edition::resgraph);
  // Graphics is tried once at the start; a screen that cannot show it stops the program.
  if (!start_graphics()) {
    con().writeln("Graphics init error: " + gfx::graphics().error_text());
    _halt(1);
  }
  // The graphics start above is only a check; each chart starts it again and stops it afterwards.
  gfx::graphics().stop();

  // The file dialogs start in the current directory with the mask "*" and the extension ".mxt".
  const split_path start = split(full_path("*.mxt"));
  directory_ = start.directory, mask_ = start.name, extension_ = start.extension;
  cursor_off();
  use(list_attr());
  title_screen();
  menu_bar_loop();
  return 0;
}

void viewer::title_screen() {
  console& c = con();
  c.window(1, 1, screen_cols, screen_rows);
  c.textbackground(colour::cyan);
  c.textcolor(colour::blue);
  c.clrscr();
  c.writeln("                         T A L I X - G R A P H    ");
  c.writeln("                  Zeitreihen einer Druckdatei (*.MXT) als Grafik");
  open_window(1, 3, screen_cols, screen_rows, colour::blue, colour::cyan, "", 1);
  fill_window(colour::yellow, colour::white);
}

void viewer::draw_bar() {
  console& c = con();
  use(bar_attr());
  for (int x = 2; x < screen_cols; ++x)
    c.put_cell(x, bar_row, {' ', gtools().normal});
  for (int i = 0; i < 5; ++i) {
    const std::string title = bar_titles[static_cast<std::size_t>(i)];
    for (std::size_t j = 0; j < title.size(); ++j)
      c.put_cell(5 + 16 * i + static_cast<int>(j), bar_row,
                 {static_cast<unsigned char>(title[j]), gtools().normal});
  }
  paint_bar(bar_column(bar_), bar_row, 10, gtools().invers);
}

void viewer::move_bar(int step) {
  use(bar_attr());
  paint_bar(bar_column(bar_), bar_row, 10, gtools().normal);
  // Wraps around the five titles: from 5, a step of 1 gives (4 + 1 + 5) % 5 + 1 = 1; from 1, a
  // step of -1 gives (0 - 1 + 5) % 5 + 1 = 5.
  bar_ = (bar_ - 1 + step + 5) % 5 + 1;
  paint_bar(bar_column(bar_), bar_row, 10, gtools().invers);
}

// Two phases: moving along the bar until Enter or Down opens a menu, then running menus one after
// another. An arrow that ends a menu opens the neighbouring one. Any other key except ESC,
// including the 0 some dialogs leave, opens the same menu again; only ESC goes back to the bar.
void viewer::menu_bar_loop() {
  console& c = con();
  for (;;) {
    draw_bar();
    for (;;) {
      const key_event k = read_key_event();
      if (c.input_ended()) quit();
      if (k.right())
        move_bar(1);
      else if (k.left())
        move_bar(-1);
      else if (k.enter() || k.down())
        break;
    }
    do {
      run_menu();
      use(bar_attr());
      if (c.input_ended()) quit();
      if (last_.right()) move_bar(1);
      if (last_.left()) move_bar(-1);
    } while (!last_.esc());
  }
}

void viewer::run_menu() {
  switch (bar_) {
  case 1:
    file_menu();
    break;
  case 2:
    period_dialog();
    break;
  case 3:
    value_menu();
    break;
  case 4:
    options_menu();
    break;
  default:
    output_menu();
    break;
  }
}

// --- DATEI ---------------------------------------------------------------------------------

void viewer::file_menu() {
  // Row 4, "Beenden", quits. Any key other than Enter ends the menu and leaves that key in last_
  // for the bar loop.
  console& c = con();
  open_window(4, 5, 16, 10, colour::white, colour::blue, "", 1);
  const char* items[] = {"Laden", "Directory", "OS-shell", "Beenden"};
  for (int i = 0; i < 4; ++i) {
    c.gotoxy(2, i + 1);
    c.write(items[i]);
  }
  use(menu_attr());
  do {
    menu_cursor(5, 6, 11, 4, file_row_);
    set_last_from_gtools();
    if (!last_.enter()) break;
    switch (file_row_) {
    case 1:
      load_dialog();
      break;
    case 2:
      directory_dialog();
      break;
    case 3:
      os_shell();
      break;
    default:
      quit();
    }
    use(menu_attr());
  } while (last_.enter());
  close_window();
}

// Returns false only when the file cannot be opened. A file that opens but is no print file shows
// the box, keeps data_ as it was and still returns true. All characteristics are read, because the
// value menu may change the charted one later.
bool viewer::read_file(const std::string& path) {
  const auto f = bin_file::open(resolve_path(path), bin_file::mode::read);
  if (!f) return false;
  std::string bytes(f->size(), '\0');
  f->read_at(0, bytes.data(), bytes.size());
  if (read_print_file(bytes, data_)) {
    // A newly loaded file may have fewer fields, so the period cursor goes back to the first one.
    period_row_ = 1;
  } else {
    esc_box(6, 8, 38, 10, {{1, " Keine VELDA-Datei  !    <ESC>"}});
  }
  return true;
}

// The dialog opens again while last_ holds a key. ESC and a finished read set it to 0 and end the
// dialog, while ESC in the file list leaves key::esc, so the name prompt comes back.
void viewer::load_dialog() {
  console& c = con();
  do {
    std::string typed = "*.MXT";
    // The window grows with the directory's length but ends at column 78 at most.
    const int x2 = std::min(static_cast<int>(directory_.size()) + 35, 78);
    open_window(5, 7, x2, 9, colour::yellow, colour::blue, fitting_title(directory_, x2 - 5 + 1),
                1);
    c.write(" Dateiname : *.MXT");
    cursor_on();
    edit_line(typed, 12, 14, 1);
    cursor_off();
    set_last_from_gtools();
    if (last_.esc()) {
      set_last(0);
    } else {
      // Text with a full stop, or longer than 8 characters, is used as typed; otherwise the
      // extension is added, so "RUN1" becomes "RUN1.mxt".
      const bool whole = typed.find('.') != std::string::npos || typed.size() > 8;
      std::string path = full_path(directory_ + typed + (whole ? "" : extension_));
      // A name that opens is read straight away; anything else, wildcard masks included, goes to
      // the file list.
      const bool readable = bin_file::open(resolve_path(path), bin_file::mode::read).has_value();
      if (!readable) file_list(path, typed);
      if (last_.enter()) {
        c.clrscr();
        c.write("    lese Datei ...");
        read_file(path);
        set_last(0);
      }
    }
    close_window();
  } while (last_.code != 0 || last_.extended);
}

// Lists the subdirectories and the names matching the mask, at most 64 entries in 4 columns of 16
// rows. Enter on a directory changes directory_ and lists again with the typed mask. Enter on a
// file puts its path into `path` and leaves Enter as the last key. ESC or end of input leaves ESC.
void viewer::file_list(std::string& path, const std::string& typed) {
  console& c = con();
  constexpr int max_entries = 64, per_row = 4, cell_width = 15, rows = 16;
  for (;;) {
    const split_path where = split(path);
    const std::string mask = where.name + where.extension;
    std::vector<dir_entry> entries;
    for (const dir_entry& e : list_directory(resolve_path(where.directory)))
      if (e.directory || matches_mask(e.name, mask)) entries.push_back(e);
    // ".." counts as a directory, so below the root the list always opens and leads up.
    if (entries.empty()) {
      esc_box(6, 10, 38, 12, {{1, " Keine Datei gefunden !  <ESC>"}});
      set_last(key::esc);
      return;
    }
    if (entries.size() > max_entries) entries.resize(max_entries);

    open_window(5, 7, 65, 24, colour::yellow, colour::blue, "", 1);
    use(list_attr());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      std::string shown = entries[i].name;
      // Long names are cut to 11 characters plus "~", and directories get a trailing backslash.
      if (shown.size() > 12) shown = shown.substr(0, 11) + "~";
      if (entries[i].directory) shown += '\\';
      // Names are right-aligned in 13 columns of each 15-column cell: entry 1 shown as "RUN.MXT"
      // (7 characters) starts at 15 + 13 - 7 + 1 = 22 and ends at column 28.
      const int col =
          static_cast<int>(i % per_row) * cell_width + 13 - static_cast<int>(shown.size()) + 1;
      c.gotoxy(std::max(col, 1), static_cast<int>(i / per_row) + 1);
      c.write(shown);
    }
    // The highlight covers 14 columns of the current cell.
    int row = 1, cell = 1;
    const auto index = [&] { return static_cast<std::size_t>((row - 1) * per_row + cell - 1); };
    const auto bar = [&](std::uint8_t attr) {
      // Screen coordinates: inside the window at (5, 7) and its frame, cell 1 of row 1 starts at
      // column 6 of screen row 8.
      paint_bar(6 + (cell - 1) * cell_width, 7 + row, 14, attr);
    };
    key_event k;
    for (;;) {
      bar(gtools().invers);
      k = read_key_event();
      if (k.enter() || k.esc() || c.input_ended()) break;
      bar(gtools().normal);
      // The control codes 24 and 5 also move down and up.
      const bool down = k.down() || (!k.extended && k.code == 24);
      const bool up = k.up() || (!k.extended && k.code == 5);
      // The cursor moves only onto existing entries: with 6 entries, down from index 1 reaches
      // index 5, but from index 2 it stays because 2 + 4 is not below 6.
      if (down && row < rows && index() + per_row < entries.size()) ++row;
      if (up && row > 1) --row;
      if (k.right() && cell < per_row && index() + 1 < entries.size()) ++cell;
      if (k.left() && cell > 1) --cell;
    }
    if (!k.enter()) {
      set_last(key::esc);
      close_window();
      return;
    }
    const dir_entry chosen = entries[index()];
    if (chosen.directory) {
      directory_ = chosen.name == ".." ? parent_directory(where.directory)
                                       : where.directory + chosen.name + "/";
      path = directory_ + typed;
      close_window();
      continue;
    }
    set_last(key::enter);
    // directory_ follows the listing, so the next load dialog starts where the file was found.
    directory_ = where.directory;
    path = where.directory + chosen.name;
    close_window();
    return;
  }
}

// Enter and ESC both take the edited text, since last_ is set to 0 either way.
void viewer::directory_dialog() {
  open_window(5, 8, 78, 10, colour::yellow, colour::blue, "Neues Directory", 1);
  cursor_on();
  std::string dir = directory_;
  edit_line(dir, 65, 3, 1);
  set_last(0);
  cursor_off();
  // A missing separator is added: a backslash only when the text holds backslashes and no slash,
  // otherwise a slash, so "C:\DATA" becomes "C:\DATA\" and an empty text becomes "/".
  if (dir.empty() || (dir.back() != '/' && dir.back() != '\\'))
    dir += dir.find('\\') != std::string::npos && dir.find('/') == std::string::npos ? '\\' : '/';
  const split_path s = split(full_path(dir + "*.mxt"));
  directory_ = s.directory, mask_ = s.name, extension_ = s.extension;
  close_window();
}

// Runs typed commands in a full-screen window from directory_ until EXIT, in any case and with
// blanks trimmed, or the end of input. Commands are cut to 127 characters. On leaving, the process
// returns to directory_ again.
void viewer::os_shell() {
  console& c = con();
  open_window(1, 1, screen_cols, screen_rows, colour::light_grey, colour::black, "", 0);
  const std::string here = resolve_path(directory_);
  if (!change_directory(here))
    c.writeln(cp("Das Directory ") + directory_ + cp(" gibt es nicht; die Shell bleibt in ") +
              current_directory());
  cursor_on();
  c.writeln("Type EXIT to return ");
  utsname u{};
  if (::uname(&u) == 0) c.writeln(std::string(u.sysname) + " " + u.release + " " + u.machine);
  c.writeln();
  c.writeln();
  for (;;) {
    c.write(current_directory() + ">");
    std::string command = c.read_line();
    if (command.size() > 127) command.resize(127);
    if (CAPITAL(trim(command)) == "EXIT" || c.input_ended()) break;
    if (!trim(command).empty()) {
      const command_result r = run_command(to_utf8(command));
      c.write(screen_text(r.output));
      // A command that did not start reports ENOMEM or E2BIG as too little memory and every other
      // reason as a wrong command; a started one counts as a wrong command only when its status is
      // command_not_found.
      if (!r.started && r.error != ENOMEM && r.error != E2BIG)
        c.writeln("falscher Befehl oder Dateiname");
      else if (!r.started)
        c.writeln(cp("Programm paßt nicht in den Speicher"));
      else if (r.status == command_not_found)
        c.writeln("falscher Befehl oder Dateiname");
    }
    c.writeln();
    // After every command the dialogs take their directory from the process's current directory
    // again, with the mask "*.*".
    const split_path s = split(full_path("*.*"));
    directory_ = s.directory, mask_ = s.name, extension_ = s.extension;
  }
  change_directory(resolve_path(directory_));
  close_window();
  cursor_off();
}

// --- ZEITRAUM ------------------------------------------------------------------------------

void viewer::period_dialog() {
  // Enter toggles the mark of the highlighted field; any other key ends the dialog, and the marks,
  // ESC included, become the selection. Since select gives every field it is not given the number
  // 0, fields beyond the 19th lose any selection here.
  console& c = con();
  use(menu_attr());
  if (data_.empty()) {
    no_data_box(20, 5, 44, 9, "  Weiter mit ESC");
    return;
  }
  // The window has room for 19 fields; the fields after them are not offered.
  const int n = std::min(data_.field_count(), 19);
  open_window(20, 5, 57, n + 6, colour::white, colour::blue, "", 1);
  std::vector<bool> marked(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    c.gotoxy(3, i);
    c.write(data_.field_name(i) + " " + std::string(data_.first_day(i).date_text()) + "  bis  ");
    c.gotoxy(27, i);
    c.write(std::string(data_.last_day(i).date_text()));
    marked[static_cast<std::size_t>(i)] = data_.is_selected(i);
  }
  const auto show_mark = [&](int i) {
    // The mark (character 16 or a blank) goes into screen column 23 with the cell's old attribute,
    // so a highlight there stays.
    const cell old = c.get_cell(23, 5 + i);
    const unsigned char mark = marked[static_cast<std::size_t>(i)] ? 16 : ' ';
    c.put_cell(23, 5 + i, {mark, old.attr});
  };
  for (int i = 1; i <= n; ++i)
    if (marked[static_cast<std::size_t>(i)]) show_mark(i);
  // Keeps the remembered row inside the 1..n fields shown.
  period_row_ = std::clamp(period_row_, 1, n);
  for (;;) {
    menu_cursor(22, 6, 34, n, period_row_);
    set_last_from_gtools();
    if (!last_.enter()) break;
    marked[static_cast<std::size_t>(period_row_)] = !marked[static_cast<std::size_t>(period_row_)];
    show_mark(period_row_);
  }
  std::vector<int> chosen;
  for (int i = 1; i <= n; ++i)
    if (marked[static_cast<std::size_t>(i)]) chosen.push_back(i);
  data_.select(chosen);
  close_window();
}

// --- MERKMAL -------------------------------------------------------------------------------

void viewer::value_menu() {
  // Two levels: the group menu chooses cumulative or current values, and its list sets the
  // characteristic. Each group remembers its own row.
  console& c = con();
  open_window(36, 5, 55, 8, colour::white, colour::blue, "", 1);
  c.gotoxy(1, 1);
  c.write(" kumulative Werte");
  c.gotoxy(1, 2);
  c.write(" aktuelle Werte");
  for (;;) {
    use(menu_attr());
    menu_cursor(37, 6, 18, 2, group_row_);
    set_last_from_gtools();
    if (!last_.enter()) break;
    if (!hercules_) use(list_attr());
    const bool cumulative = group_row_ == 1;
    // Cumulative characteristics are numbered 1..cumulative_count, current ones from
    // cumulative_count + 1 to characteristic_count.
    const int first = cumulative ? 1 : cumulative_count + 1;
    const int count = cumulative ? cumulative_count : characteristic_count - cumulative_count;
    if (cumulative)
      open_window(8, 7, 54, 16, colour::yellow, colour::blue, "", 1);
    else
      open_window(15, 8, 54, 20, colour::yellow, colour::blue, "", 1);
    for (int i = 0; i < count; ++i) {
      c.gotoxy(2, i + 1);
      c.write(menu_label(first + i));
    }
    int& row = cumulative ? cumulative_row_ : current_row_;
    if (cumulative)
      menu_cursor(9, 8, 45, count, row);
    else
      menu_cursor(16, 9, 38, count, row);
    set_last_from_gtools();
    // The characteristic is set from the row whatever key ended the list, ESC included; an arrow
    // then leaves both levels with that arrow in last_.
    options_.characteristic = first + row - 1;
    close_window();
    // ESC in a value menu goes back to the value groups, like Enter.
    if (last_.esc()) set_last(key::enter);
    if (!last_.enter()) break;
  }
  close_window();
}

// --- OPTIONEN ------------------------------------------------------------------------------

void viewer::options_menu() {
  console& c = con();
  open_window(52, 5, 71, 11, colour::white, colour::blue, "", 1);
  const auto row_text = [this](int row) -> std::string {
    switch (row) {
    case 1:
      return options_.mode == 2 ? "Ausgabemodus   2" : "Ausgabemodus   1";
    case 2:
      return options_.frame ? "Grafrand     ein" : "Grafrand     aus";
    case 3:
      return options_.grid ? "Gitter       ein" : "Gitter       aus";
    case 4:
      return options_.marks ? "Punktmarken  ein" : "Punktmarken  aus";
    default:
      return options_.colour ? "Farbgrafik   ein" : "Farbgrafik   aus";
    }
  };
  const auto write_row = [&](int row) {
    // Written cell by cell, so the highlight on the row stays.
    const std::string text = row_text(row);
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Screen coordinates: the window at (52, 5) puts the row's text from column 54 on screen row
      // 5 + row.
      const cell old = c.get_cell(54 + static_cast<int>(i), 5 + row);
      c.put_cell(54 + static_cast<int>(i), 5 + row,
                 {static_cast<unsigned char>(text[i]), old.attr});
    }
  };
  for (int row = 1; row <= 5; ++row)
    write_row(row);
  use(menu_attr());
  for (;;) {
    menu_cursor(53, 6, 18, 5, options_row_);
    set_last_from_gtools();
    if (!last_.enter()) break;
    switch (options_row_) {
    case 1:
      // Any mode other than 1 becomes 1, and 1 becomes 2.
      options_.mode = options_.mode == 1 ? 2 : 1;
      break;
    case 2:
      options_.frame = !options_.frame;
      break;
    case 3:
      options_.grid = !options_.grid;
      break;
    case 4:
      options_.marks = !options_.marks;
      break;
    default:
      options_.colour = !options_.colour;
      break;
    }
    write_row(options_row_);
  }
  close_window();
}

// --- AUSGABE -------------------------------------------------------------------------------

void viewer::output_menu() {
  // The chart routines end with Enter to keep this menu open, or with an arrow or ESC to leave it.
  console& c = con();
  use(menu_attr());
  if (data_.empty()) {
    no_data_box(53, 5, 77, 9, "   Weiter mit ESC");
    return;
  }
  open_window(64, 5, 77, 8, colour::white, colour::blue, "", 1);
  c.gotoxy(2, 1);
  c.write("Bildschirm");
  c.gotoxy(2, 2);
  c.write("Drucker");
  for (;;) {
    use(menu_attr());
    menu_cursor(65, 6, 12, 2, output_row_);
    set_last_from_gtools();
    if (!last_.enter()) break;
    if (output_row_ == 1)
      show_chart();
    else
      print_chart();
    if (!last_.enter()) break;
  }
  close_window();
}

// Needs at least one selected field. Graphics starts for each chart and stops afterwards, and the
// chart stays until ESC, an arrow or the end of input.
void viewer::show_chart() {
  console& c = con();
  if (data_.highest_selection() == 0) {
    esc_box(46, 7, 76, 10, {{1, cp("Kein Zeitraum ausgewählt !")}, {3, "      Weiter mit ESC"}});
    set_last(key::enter);
    return;
  }
  open_window(1, 1, screen_cols, screen_rows, colour::blue, colour::blue, "", 0);
  c.refresh();
  if (!start_graphics()) {
    c.writeln("Graphics init error: " + gfx::graphics().error_text());
    _halt(1);
  }
  c.delay(100);
  draw_chart(gfx::graphics().page(), data_, options_);
  gfx::graphics().show();
  key_event k;
  do
    k = read_key_event();
  while (!k.esc() && !k.right() && !k.left() && !c.input_ended());
  // ESC keeps the output menu open; an arrow moves along the bar.
  set_last(k.esc() ? key_event{key::enter, false} : k);
  // The end of input leaves ESC, which ends the output menu; the bar loop then quits.
  if (c.input_ended()) set_last(key::esc);
  gfx::graphics().stop();
  cursor_off();
  c.delay(200);
  close_window();
}

void viewer::print_chart() {
  console& c = con();
  if (data_.highest_selection() == 0) {
    esc_box(46, 8, 76, 11, {{1, cp("Kein Zeitraum ausgewählt !")}, {3, "      Weiter mit ESC"}});
    set_last(key::enter);
    return;
  }
  // The printer is ready when its print command can be started.
  const std::vector<std::string> command = printer_command(std::getenv("TALIX_PRINTER"));
  if (!program_exists(command.front())) {
    esc_box(46, 8, 76, 11, {{1, "   Drucker nicht bereit  !"}, {3, "      Weiter mit ESC"}});
    set_last(key::enter);
    return;
  }
  // A print has no colours, and the option stays off afterwards.
  options_.colour = false;
  open_window(1, 1, screen_cols, screen_rows, colour::blue, colour::blue, "", 0);
  c.refresh();
  if (!start_graphics()) {
    c.writeln("Graphics init error: " + gfx::graphics().error_text());
    _halt(1);
  }
  c.delay(100);
  // The chart on the screen, and the same chart as a PDF page for the print command.
  gfx::recording_canvas chart(adapter_);
  draw_chart(chart, data_, options_);
  gfx::replay(chart.items(), gfx::graphics().page());
  gfx::graphics().show();
  // The process id keeps the file name of concurrent runs apart in the same directory.
  const std::string pdf = current_directory() + "RESGRAPH-" + std::to_string(::getpid()) + ".PDF";
  std::optional<print_failure> failure;
  int code = 0;
  auto file = safe_file::open(pdf, &code);
  if (!file || !file->write(gfx::pdf_document(chart.items(), adapter_, gfx::palette::paper)) ||
      !file->commit()) {
    // The error code comes from the opened file when there is one, and otherwise from the failed
    // open.
    failure = print_failure{file ? file->error_code() : code,
                            io_error_text(file ? file->error_code() : code)};
  } else {
    failure = print_file(pdf);
    // The PDF is removed only after a successful print; on failure it stays and the box below
    // tells where.
    if (!failure) std::filesystem::remove(pdf);
  }
  gfx::graphics().stop();
  cursor_off();
  c.delay(200);
  close_window();
  // What the print command wrote went to the terminal: the screen is drawn again.
  c.view().screen_lost();
  if (failure) {
    const bool kept = std::filesystem::exists(pdf);
    // The failure text is cut to 44 characters and the path fitted to 52, to stay inside the box.
    esc_box(6, 8, 77, 12,
            {{1, cp(" Drucken fehlgeschlagen: ") + cp(failure->what).substr(0, 44)},
             {2, kept ? cp(" Die Grafik liegt in ") + fitting_title(pdf, 52) : std::string()},
             {3, "      Weiter mit ESC"}});
  }
  // Enter keeps the output menu open after printing, whether it worked or not.
  set_last(key::enter);
}

} // namespace

int run_viewer(gfx::adapter_kind adapter) {
  viewer v(adapter);
  return v.run();
}

} // namespace talix::resgraph
