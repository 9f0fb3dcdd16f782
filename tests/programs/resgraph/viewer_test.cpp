// The interactive RESGRAPH on the virtual screen with scripted keys: the title screen and menu
// bar, loading files through the dialog and the file list, the period dialog, the value menus,
// the options, the chart on the (recording) graphics screen, the OS shell and every message box.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "chart.h"
#include "console.h"
#include "cp437.h"
#include "graphics_record.h"
#include "graphics_screen.h"
#include "gtools.h"
#include "printfile.h"
#include "printfile_samples.h"
#include "process.h"
#include "test_support.h"
#include "viewer.h"

namespace talix::resgraph {
namespace {

using test::scratch_dir;
using test::write_file;

// Keys as the console hands them over: extended keys are 0 and their code.
const std::string enter = "\r", esc = "\x1b", right("\0M", 2), left("\0K", 2), down("\0P", 2),
                  up("\0H", 2), ctrl_d = "\x04", ctrl_s = "\x13";
// Ctrl-Y clears the line editor's text ("*.MXT") before a name is typed.
const std::string ctrl_y = "\x19";

// Keeps the screen at every wait for a key, so the tests can look at the dialogs.
class snapshot_presenter : public virtual_presenter {
public:
  std::vector<screen_model> screens;
  void awaiting_key(const screen_model& screen) override { screens.push_back(screen); }
  void awaiting_line(const screen_model& screen) override { screens.push_back(screen); }
  // The first screen kept that shows `text` (UTF-8), or nullptr.
  const screen_model* find(const std::string& text) const {
    for (const screen_model& s : screens)
      if (screen_text_utf8(s).find(text) != std::string::npos) return &s;
    return nullptr;
  }
};

std::string row_of(const screen_model& s, int y) {
  return to_utf8(s.row_text(y));
}
// Columns x1..x2 of row y as UTF-8.
std::string span_of(const screen_model& s, int y, int x1, int x2) {
  std::string cells;
  for (int x = x1; x <= x2; ++x)
    cells += static_cast<char>(s.at(x, y).ch);
  return to_utf8(cells);
}

// Runs the viewer in `dir` on a fresh virtual console with the keys typed ahead and the lines
// the OS shell reads; the graphics screen records.
struct session {
  int code = -1;
  snapshot_presenter* screen = nullptr;
  gfx::recording_screen* graphics = nullptr;
  screen_model last;
};

session run_session(const std::string& dir, const std::string& keys,
                    const std::vector<std::string>& lines = {},
                    gfx::adapter_kind adapter = gfx::adapter_kind::vga,
                    const std::string& refuse_graphics = {}) {
  const std::string before = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
  auto p = std::make_unique<snapshot_presenter>();
  session s;
  s.screen = p.get();
  p->push_keys(keys);
  for (const std::string& l : lines)
    p->lines.push_back(l);
  install_console(std::move(p));
  gtools() = gtools_state{};
  s.graphics = &gfx::install_recording_graphics();
  s.graphics->refuse = refuse_graphics;
  try {
    s.code = run_viewer(adapter);
  } catch (const process_end& end) {
    s.code = end.code();
  }
  s.last = con().screen();
  std::filesystem::current_path(before);
  return s;
}

// The worked file in a folder of its own, as DEMO.MXT.
struct demo_folder {
  scratch_dir dir;
  demo_folder() { write_file(dir / "DEMO.MXT", sample::worked_file()); }
  std::string path() const { return dir.path().string(); }
};

// Loads DEMO through the file name dialog: file menu, Laden, the name, Enter.
const std::string load_demo = enter + enter + ctrl_y + "DEMO" + enter;

TEST(viewer, title_screen_menu_bar_and_beenden) {
  demo_folder f;
  const session s = run_session(f.path(), enter + down + down + down + enter);
  EXPECT_EQ(s.code, 0);
  const screen_model& first = s.screen->screens.at(0);
  EXPECT_EQ(row_of(first, 1), "                         T A L I X - G R A P H");
  EXPECT_EQ(first.at(1, 1).attr, 0x31) << "blue on cyan";
  EXPECT_EQ(row_of(first, 4),
            "║    DATEI          ZEITRAUM         MERKMAL        OPTIONEN         AUSGABE   ║");
  EXPECT_EQ(first.at(4, 4).attr, 0x74) << "highlight of the first title";
  EXPECT_EQ(first.at(13, 4).attr, 0x74);
  EXPECT_EQ(first.at(14, 4).attr, 0x4F);
  EXPECT_EQ(first.at(1, 3).ch, 201) << "the framed backdrop";
  // The file menu with its four items, the bar on "Beenden" before Enter.
  const screen_model* menu = s.screen->find("Beenden");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(span_of(*menu, 6, 1, 16), "║  ║ Laden     ║");
  // Beenden leaves an empty screen in light grey on black.
  for (int y = 1; y <= screen_rows; ++y)
    EXPECT_EQ(s.last.row_text(y), "") << y;
  EXPECT_EQ(s.last.at(40, 12).attr, 0x07);
  EXPECT_TRUE(s.last.cursor_visible);
  EXPECT_EQ(s.graphics->starts, 1) << "graphics is tried once at the start";
  EXPECT_EQ(s.graphics->stops, 1);
}

TEST(viewer, arrows_move_along_the_bar_and_open_the_neighbouring_menu) {
  demo_folder f;
  // Right on the bar moves without opening; Enter opens OPTIONEN... no: ZEITRAUM without data
  // shows its box, Right there goes on to MERKMAL, Ctrl-D to OPTIONEN, Left back to MERKMAL,
  // ESC to the bar, Left, Left to DATEI (wrapping from 1 to 5 and back is tested below).
  const session s = run_session(f.path(), right + enter + right + ctrl_d + left + esc + left +
                                              left + left + enter + down + down + down + enter);
  EXPECT_EQ(s.code, 0);
  const screen_model* box = s.screen->find("Keine Datei geladen !");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(span_of(*box, 6, 20, 44), "║Keine Datei geladen !  ║");
  EXPECT_NE(s.screen->find("kumulative Werte"), nullptr);
  EXPECT_NE(s.screen->find("Ausgabemodus   1"), nullptr);
  // The bar wrapped from DATEI to AUSGABE on the third Left: highlight at column 68.
  bool wrapped = false;
  for (const screen_model& m : s.screen->screens)
    wrapped = wrapped || m.at(68, 4).attr == 0x74;
  EXPECT_TRUE(wrapped);
}

TEST(viewer, loads_a_file_marks_fields_chooses_a_value_and_shows_the_chart) {
  demo_folder f;
  // Load DEMO; ZEITRAUM: mark field 1 (Enter), leave with Right to MERKMAL; Enter opens the
  // cumulative values, row 1 is "kumulativ wirksame ...", Enter keeps it; ESC back to the group
  // menu... Right moves on to OPTIONEN, Right to AUSGABE: Bildschirm, ESC after the chart keeps
  // the output menu, ESC to the bar, then Beenden.
  const std::string keys = load_demo + right + enter + right + enter + enter + right + right +
                           enter + esc + esc + esc + left + left + left + left + enter + up + enter;
  const session s = run_session(f.path(), keys);
  EXPECT_EQ(s.code, 0);
  ASSERT_EQ(s.graphics->shown.size(), 1u);
  // The chart on the screen is the one draw_chart draws for these choices.
  print_data d;
  ASSERT_TRUE(read_print_file(sample::worked_file(), d));
  d.select({1});
  gfx::recording_canvas want(gfx::adapter_kind::vga);
  draw_chart(want, d, chart_options{});
  EXPECT_EQ(s.graphics->shown[0]->listing(), want.listing());
  EXPECT_EQ(s.graphics->starts, 2);
  EXPECT_EQ(s.graphics->stops, 2);
  EXPECT_EQ(s.screen->delayed_ms, 10 * 6 + 100 + 200)
      << "six keys in the line editor, then 100 and 200 ms";

  // The period dialog with both fields, their first and last dates, and the mark.
  const screen_model* period = s.screen->find("___20");
  ASSERT_NE(period, nullptr);
  EXPECT_EQ(span_of(*period, 6, 20, 57), "║  ___10    01.01.84  bis  18.07.86  ║");
  const screen_model* marked = nullptr;
  for (const screen_model& m : s.screen->screens)
    if (m.at(23, 6).ch == 16) marked = &m;
  ASSERT_NE(marked, nullptr) << "► in front of the first field";
  EXPECT_EQ(marked->at(23, 7).ch, '_') << "an unmarked field keeps its name";
  // While the chart is shown, the text screen is a blue full-screen window.
  const screen_model* chart_wait = nullptr;
  for (const screen_model& m : s.screen->screens)
    if (m.at(1, 1).attr == 0x11 && m.at(80, 25).attr == 0x11) chart_wait = &m;
  EXPECT_NE(chart_wait, nullptr);
}

TEST(viewer, marking_fields_three_and_one_numbers_them_in_field_order) {
  scratch_dir dir;
  std::string file;
  for (const char* name : {"F1", "F2", "F3"}) {
    file += sample::header(1990, name) + (file.empty() ? "x\ny\n" : "");
    file += sample::data_line("01.01.", {1, 3}) + sample::data_line("02.01.", {2, 4});
  }
  write_file(dir / "THREE.MXT", file);
  // Mark field 3 first, then field 1; show the chart with marks.
  const std::string keys = enter + enter + ctrl_y + "three" + enter + right + down + down + enter +
                           up + up + enter + right + right + enter + down + down + down + enter +
                           right + enter + esc + esc + esc;
  const session s = run_session(dir.path().string(), keys);
  EXPECT_EQ(s.code, 0);
  ASSERT_EQ(s.graphics->shown.size(), 1u);
  // Field 1 is drawn first (mark and colour 1), field 3 second.
  std::vector<std::string> legend;
  for (const gfx::text_item& t : s.graphics->shown[0]->texts())
    if (t.x == 624) legend.push_back(std::to_string(t.y) + ":" + t.text);
  EXPECT_EQ(legend, (std::vector<std::string>{"57:90", "81:90"}));
  EXPECT_NE(s.graphics->shown[0]->listing().find("line 608 59 612 55 c15\n"), std::string::npos)
      << "mark 1 in the first legend entry";
  EXPECT_NE(s.graphics->shown[0]->listing().find("line 604 81 612 81 c15\n"), std::string::npos)
      << "mark 2 in the second";
}

TEST(viewer, value_menus_options_and_the_chart_they_choose) {
  demo_folder f;
  // MERKMAL: current values, row 3 (Nitrat-N, characteristic 11); ESC in the value menu keeps
  // the group menu; then OPTIONEN: mode 2, frame, grid, marks, colour.
  const std::string keys = load_demo + right + enter + right + down + enter + down + down + esc +
                           esc + right + enter + enter + down + enter + down + enter + down +
                           enter + down + enter + right + enter + esc + esc;
  const session s = run_session(f.path(), keys);
  EXPECT_EQ(s.code, 0);
  const screen_model* current = s.screen->find("Nitrat-N ( 0-30 cm )");
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(span_of(*current, 9, 15, 40), "║ aktuelle Bodentemperatur");
  EXPECT_NE(s.screen->find("Farbgrafik   ein"), nullptr);
  ASSERT_EQ(s.graphics->shown.size(), 1u);
  print_data d;
  ASSERT_TRUE(read_print_file(sample::worked_file(), d));
  d.select({1});
  chart_options o;
  o.characteristic = 11;
  o.mode = 2;
  o.frame = o.grid = o.marks = o.colour = true;
  gfx::recording_canvas want(gfx::adapter_kind::vga);
  draw_chart(want, d, o);
  EXPECT_EQ(s.graphics->shown[0]->listing(), want.listing());
}

TEST(viewer, message_boxes_without_data_without_selection_and_for_bad_files) {
  demo_folder f;
  write_file(f.dir / "BAD.MXT", "kein Kopf\n");
  // AUSGABE without data; then load BAD (no VELDA file); AUSGABE with data but no selection.
  const std::string keys = left + enter + esc + esc + right + enter + enter + ctrl_y + "bad" +
                           enter + esc + esc + esc + esc + esc + enter + enter + ctrl_y + "demo" +
                           enter + esc + esc + left + enter + enter + esc + esc + esc;
  const session s = run_session(f.path(), keys);
  EXPECT_EQ(s.code, 0);
  const screen_model* no_data = s.screen->find("Keine Datei geladen !");
  ASSERT_NE(no_data, nullptr);
  EXPECT_EQ(span_of(*no_data, 8, 53, 77), "║   Weiter mit ESC      ║");
  const screen_model* velda = s.screen->find("Keine VELDA-Datei");
  ASSERT_NE(velda, nullptr);
  EXPECT_EQ(span_of(*velda, 9, 6, 38), "║ Keine VELDA-Datei  !    <ESC> ║");
  EXPECT_EQ(velda->at(10, 9).attr, 0x4E) << "yellow on red";
  const screen_model* none = s.screen->find("Kein Zeitraum ausgewählt !");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(span_of(*none, 9, 46, 76), "║      Weiter mit ESC         ║");
  EXPECT_TRUE(s.graphics->shown.empty());
}

TEST(viewer, file_list_directories_first_dot_dot_and_at_most_64_entries) {
  scratch_dir dir;
  std::filesystem::create_directories(dir.path() / "sub" / "deeper");
  std::filesystem::create_directories(dir.path() / "a_dir");
  for (int i = 0; i < 70; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "F%02d.MXT", i);
    write_file(dir / name, "x\n");
  }
  write_file(dir / "OTHER.TXT", "x\n");
  write_file(dir.path().string() + "/sub/INNER.MXT", sample::worked_file());
  // Laden with the mask *.MXT, which names no file: the file list. Enter on "sub\" lists sub;
  // INNER.MXT is the third entry there, after "..\" and "deeper\". Then a look at ZEITRAUM.
  const std::string keys =
      enter + enter + enter + right + right + enter + right + right + enter + right + esc;
  const session s = run_session(dir.path().string(), keys);
  EXPECT_EQ(s.code, 0);
  const screen_model* list = s.screen->find("F00.MXT");
  ASSERT_NE(list, nullptr);
  // Row 1: "..\", "a_dir\", "sub\", then the files; entries end in column 13 of their cells.
  EXPECT_EQ(span_of(*list, 8, 5, 65),
            "║          ..\\         a_dir\\           sub\\        F00.MXT ║");
  EXPECT_EQ(screen_text_utf8(*list).find("OTHER.TXT"), std::string::npos);
  // 3 directories and 61 files make 64 entries: F60.MXT is the last one shown.
  EXPECT_NE(screen_text_utf8(*list).find("F60.MXT"), std::string::npos);
  EXPECT_EQ(screen_text_utf8(*list).find("F61.MXT"), std::string::npos);
  const screen_model* sub = s.screen->find("INNER.MXT");
  ASSERT_NE(sub, nullptr);
  EXPECT_NE(screen_text_utf8(*sub).find("deeper\\"), std::string::npos);
  // The file was read: ZEITRAUM shows its fields.
  EXPECT_NE(s.screen->find("___10    01.01.84  bis  18.07.86"), nullptr);
}

TEST(viewer, nothing_to_list_and_the_name_rules) {
  scratch_dir dir;
  write_file(dir / "TEST.MXT", sample::worked_file());
  write_file(dir / "DATA.TXT", sample::worked_file());
  // "TEST" opens TEST.mxt; "DATA.TXT" (with a full stop) is used unchanged; "MISSING" lists the
  // folder: only "..\" is there. Then a directory that does not exist: nothing to list at all,
  // the box, ESC, the dialog again, ESC.
  const std::string keys = enter + enter + ctrl_y + "test" + enter + enter + ctrl_y + "data.txt" +
                           enter + enter + ctrl_y + "missing" + enter + esc + esc + down + enter +
                           ctrl_y + "/no/such/dir" + enter + up + enter + enter + esc + esc + down +
                           down + down + enter;
  const session s = run_session(dir.path().string(), keys);
  EXPECT_EQ(s.code, 0);
  EXPECT_EQ(s.screen->find("Keine VELDA-Datei"), nullptr) << "both files were read";
  const screen_model* typed = s.screen->find(" Dateiname : DATA.TXT");
  EXPECT_NE(typed, nullptr) << "the name as typed, in capitals";
  const screen_model* up_only = s.screen->find("..\\");
  ASSERT_NE(up_only, nullptr);
  EXPECT_EQ(span_of(*up_only, 8, 5, 30), "║          ..\\            ");
  const screen_model* none = s.screen->find("Keine Datei gefunden !");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(span_of(*none, 11, 6, 38), "║ Keine Datei gefunden !  <ESC> ║");
  // The dialog's title is the directory typed, in capitals, with its separator.
  const screen_model* title = s.screen->find("/NO/SUCH/DIR/");
  EXPECT_NE(title, nullptr);
}

TEST(viewer, os_shell_runs_commands_in_the_directory_and_leaves_its_extension) {
  demo_folder f;
  write_file(f.dir / "TEST.MXT", sample::worked_file());
  // OS-shell: two commands and EXIT; then Laden "TEST" looks for TEST.* and lists TEST.MXT.
  const std::string keys =
      enter + down + down + enter + up + up + enter + ctrl_y + "test" + enter + enter + esc;
  const session s = run_session(f.path(), keys,
                                {"echo hallo > made.txt; cat made.txt", "nosuchcommand_x", "exit"});
  EXPECT_EQ(s.code, 0);
  const screen_model* shell = s.screen->find("hallo");
  ASSERT_NE(shell, nullptr);
  const std::string text = screen_text_utf8(*shell);
  EXPECT_NE(text.find("Type EXIT to return"), std::string::npos);
  EXPECT_NE(text.find(f.path() + "/>"), std::string::npos) << text;
  EXPECT_TRUE(std::filesystem::exists(f.dir.path() / "made.txt")) << "ran in the directory";
  const screen_model* bad = s.screen->find("falscher Befehl oder Dateiname");
  EXPECT_NE(bad, nullptr);
  // After the shell the extension is ".*": TEST opens nothing and the list shows TEST.MXT.
  const screen_model* list = s.screen->find("TEST.MXT");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(screen_text_utf8(*list).find("DEMO.MXT"), std::string::npos);
}

// Sets TALIX_PRINTER for one test.
struct printer_setting {
  explicit printer_setting(const std::string& command) {
    if (const char* old = std::getenv("TALIX_PRINTER")) before = old;
    ::setenv("TALIX_PRINTER", command.c_str(), 1);
  }
  ~printer_setting() {
    if (before)
      ::setenv("TALIX_PRINTER", before->c_str(), 1);
    else
      ::unsetenv("TALIX_PRINTER");
  }
  std::optional<std::string> before;
};

// Loads DEMO, marks field 1 with colour on, and chooses Drucker; then the options menu.
const std::string print_demo = load_demo + right + enter + right + right + down + down + down +
                               down + enter + right + down + enter + left + esc;

TEST(viewer, drucker_prints_the_chart_as_pdf_and_switches_colour_off_for_good) {
  demo_folder f;
  const printer_setting printer("dd of=" + (f.dir / "printed.pdf") + " status=none");
  const session s = run_session(f.path(), print_demo);
  EXPECT_EQ(s.code, 0);
  const std::string pdf = test::read_file(f.dir / "printed.pdf");
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("/Count 1"), std::string::npos) << "one page";
  // The PDF handed over is removed after printing.
  for (const auto& e : std::filesystem::directory_iterator(f.dir.path()))
    EXPECT_FALSE(e.path().filename().string().starts_with("RESGRAPH-")) << e.path();
  // The chart was on the screen too, without colours.
  ASSERT_EQ(s.graphics->shown.size(), 1u);
  print_data d;
  ASSERT_TRUE(read_print_file(sample::worked_file(), d));
  d.select({1});
  gfx::recording_canvas want(gfx::adapter_kind::vga);
  draw_chart(want, d, chart_options{});
  EXPECT_EQ(s.graphics->shown[0]->listing(), want.listing());
  // The options menu, opened after printing, shows the colour off.
  const screen_model& last_options = *[&] {
    const screen_model* found = nullptr;
    for (const screen_model& m : s.screen->screens)
      if (screen_text_utf8(m).find("Farbgrafik") != std::string::npos) found = &m;
    return found;
  }();
  EXPECT_NE(screen_text_utf8(last_options).find("Farbgrafik   aus"), std::string::npos);
  EXPECT_NE(s.screen->find("Farbgrafik   ein"), nullptr) << "it was on before printing";
}

TEST(viewer, a_printer_that_is_missing_or_fails) {
  demo_folder f;
  {
    const printer_setting printer("/no/such/printer -x");
    const session s = run_session(f.path(), print_demo);
    EXPECT_EQ(s.code, 0);
    const screen_model* box = s.screen->find("Drucker nicht bereit");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(span_of(*box, 9, 46, 76), "║   Drucker nicht bereit  !   ║");
    EXPECT_TRUE(s.graphics->shown.empty());
    EXPECT_NE(s.screen->find("Farbgrafik   ein"), nullptr) << "nothing printed, colour stays";
  }
  {
    const printer_setting printer("false");
    const session s = run_session(f.path(), print_demo);
    EXPECT_EQ(s.code, 0);
    const screen_model* box = s.screen->find("Drucken fehlgeschlagen");
    ASSERT_NE(box, nullptr);
    const std::string text = screen_text_utf8(*box);
    EXPECT_NE(text.find(" Drucken fehlgeschlagen: Druckbefehl false endete mit Code 1"),
              std::string::npos)
        << text;
    // The PDF is kept and named.
    std::string kept;
    for (const auto& e : std::filesystem::directory_iterator(f.dir.path()))
      if (e.path().filename().string().starts_with("RESGRAPH-")) kept = e.path().string();
    ASSERT_FALSE(kept.empty());
    EXPECT_NE(text.find(" Die Grafik liegt in " + kept), std::string::npos) << text;
    EXPECT_EQ(test::read_file(kept).substr(0, 5), "%PDF-");
  }
}

TEST(viewer, graphics_that_cannot_start_stop_with_tec_1) {
  demo_folder f;
  const session s = run_session(f.path(), enter, {}, gfx::adapter_kind::vga, "no screen");
  EXPECT_EQ(s.code, 1);
  EXPECT_NE(s.screen->transcript.find("Graphics init error: no screen"), std::string::npos);
  EXPECT_NE(s.screen->transcript.find("TEC  1:  Fehler beim \x99"
                                      "ffnen einer Datei / Datei nicht gefunden"),
            std::string::npos);
}

TEST(viewer, hercules_menus_in_black_and_white) {
  demo_folder f;
  const session s =
      run_session(f.path(), enter + down + down + down + enter, {}, gfx::adapter_kind::hercules);
  EXPECT_EQ(s.code, 0);
  EXPECT_EQ(s.screen->screens.at(0).at(4, 4).attr, 0x70);
  const screen_model* menu = s.screen->find("Beenden");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->at(5, 6).attr, 0x70) << "the menu bar on Laden";
}

TEST(viewer, end_of_input_ends_the_program_like_beenden) {
  demo_folder f;
  const session s = run_session(f.path(), load_demo + right);
  EXPECT_EQ(s.code, 0);
  EXPECT_EQ(s.last.row_text(1), "");
}

} // namespace
} // namespace talix::resgraph
