// CATLOOK in-process on the virtual screen: a small catalog of two fields, scripted keys, and the
// cells of each screen at the moment the program waits for a key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "catlook.h"
#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "numtext.h"
#include "process.h"
#include "test_support.h"
#include "tlxstat.h"

using namespace talix;
using talix::test::scratch_dir;
using talix::test::write_file;

namespace {

// Keeps a copy of the screen each time the program waits for a key.
class recording_presenter : public virtual_presenter {
public:
  std::vector<screen_model> screens;
  void awaiting_key(const screen_model& screen) override { screens.push_back(screen); }
};

recording_presenter& install_recording_console() {
  auto p = std::make_unique<recording_presenter>();
  auto& ref = *p;
  install_console(std::move(p));
  return ref;
}

int run_catlook(const std::vector<std::string>& args) {
  try {
    return catlook::run(args);
  } catch (const process_end& end) {
    return end.code();
  }
}

// Sets or clears VDATEN for one test.
class vdaten_guard {
public:
  explicit vdaten_guard(const std::string& value) {
    if (value.empty())
      ::unsetenv("VDATEN");
    else
      ::setenv("VDATEN", value.c_str(), 1);
  }
  ~vdaten_guard() { ::unsetenv("VDATEN"); }
};

statrec status_of(const std::string& schlag, int tag, int jahr) {
  statrec s;
  s.schlag = schlag;
  s.tag = static_cast<std::int16_t>(tag);
  s.jahr = static_cast<std::int16_t>(jahr);
  for (int i = 1; i <= layer_count; ++i) {
    s.botem[i] = 8.0;
    s.bofeu[i] = 20.0;
    s.nin[i] = 1.5;
    s.amn[i] = 0.5;
  }
  for (int i = 1; i <= 6; ++i) {
    s.aos[i] = 1000;
    s.sos[i] = 2000;
  }
  return s;
}

// Catalog S__TEST.stc: field ___10 in the chain 1 -> 3 -> 4, field ___20 alone in element 2.
// Element 1 is the start status for 1 January 1990 and carries the odd numbers of layer 1.
struct fixture_catalog {
  scratch_dir dir;
  std::string name = dir / "S__TEST.stc";
  fixture_catalog() {
    create(name);
    statrec first = status_of("___10", 0, 1990);
    first.botem[1] = -2.5;
    first.bofeu[1] = 31.25;
    first.nin[1] = 12.34;
    first.amn[1] = 1234567.8;
    first.aos[1] = 1234.4;
    first.sos[1] = 2469.2;
    first.ops[1].c = {0, 160, 160, 160, 160, 160, 160};
    first.ops[1].nr = 1;
    first.ops[2].nr = 1;
    first.ops[3].c[1] = 50;
    first.ops[3].nr = 2;
    first.nobfl = 2.2;
    int n = 0;
    status_schreiben(name, first, n);
    int single = 0;
    status_schreiben(name, status_of("___20", 120, 1990), single);
    status_schreiben(name, status_of("___10", 30, 1990), n);
    status_schreiben(name, status_of("___10", 31, 1990), n);
  }
};

// sysdat with the four parameter tables; the general table holds set NORM unless told otherwise.
void write_sysdat(const std::string& data_dir, const std::string& general_set = "NORM") {
  const std::string sysdat = data_dir + "/SYSDAT";
  std::filesystem::create_directory(sysdat);
  db_file::create(sysdat + "/TLXAPARM.DBF", {{"NAME", 'C', 10, 0}, {"CNR_OBS", 'N', 8, 2}},
                  {{"TEST", "99.00"}, {general_set, "10.00"}});
  db_file::create(sysdat + "/TLXOPSPA.DBF", {{"NAME", 'C', 10, 0}, {"CNR", 'N', 8, 2}},
                  {{"STROH", "80.00"}, {"GUELLE", "10.00"}});
  db_file::create(sysdat + "/TLXPFLAN.DBF", {{"NAME", 'C', 10, 0}, {"TS", 'N', 8, 2}},
                  {{"WEIZEN", "1.00"}});
  db_file::create(sysdat + "/TLXAGCHM.DBF", {{"NAME", 'C', 10, 0}, {"DT50", 'N', 8, 2}},
                  {{"MITTEL", "1.00"}});
}

// The element number in the header line of a status screen.
int shown_element(const screen_model& s) {
  const std::string header = s.row_text(1);
  return std::stoi(header.substr(header.rfind(':') + 1));
}

const std::string key_line =
    cp("    [ESC] - Ende             [PGDN] - Nachfolger           [PGUP] - Vorgänger");

} // namespace

TEST(CatlookScreen, ShowsHeaderLabelsLayersAndKeyLineInTheirColours) {
  fixture_catalog cat;
  vdaten_guard no_vdaten("");
  auto& keys = install_recording_console();
  keys.push_keys("\x1b");
  ASSERT_EQ(run_catlook({cat.name, "1"}), 0);
  ASSERT_EQ(keys.screens.size(), 1u);
  const screen_model& s = keys.screens[0];

  // A start status for 1 January is dated the last day of the year before.
  EXPECT_EQ(s.row_text(1), " Schlag:___10  am 31.12.89       Satz:     1");
  EXPECT_EQ(s.row_text(2), "Startstatus:");
  EXPECT_EQ(s.row_text(3), " S    BTem   BFeu     NIN     AMN    uOS     aOS");
  // Fixed point with one decimal, halves away from zero, a value too wide widens its column;
  // organic matter without decimals, uOS = aOS + sOS.
  EXPECT_EQ(s.row_text(4), " 1    -2.5   31.3    12.31234567.8    3704    1234");
  EXPECT_EQ(s.row_text(5), " 2     8.0   20.0     1.5     0.5    3000    1000");
  EXPECT_EQ(s.row_text(9), " 6     8.0   20.0     1.5     0.5    3000    1000");
  EXPECT_EQ(s.row_text(10), " 7     8.0   20.0     1.5     0.5       0       0");
  EXPECT_EQ(s.row_text(23), "20     8.0   20.0     1.5     0.5       0       0");
  // Without VDATEN there is no nitrogen sum: the key line follows the layers directly.
  EXPECT_EQ(s.row_text(24), key_line);
  EXPECT_EQ(s.row_text(25), "");

  for (int x = 1; x <= screen_cols; ++x) {
    EXPECT_EQ(s.at(x, 1).attr, 0x2F) << "header column " << x;
    EXPECT_EQ(s.at(x, 2).attr, 0x1E) << "label column " << x;
    EXPECT_EQ(s.at(x, 25).attr, 0x1E) << "row 25 column " << x;
  }
  for (int x = 1; x <= static_cast<int>(key_line.size()); ++x)
    EXPECT_EQ(s.at(x, 24).attr, 0x2F) << "key line column " << x;
  EXPECT_EQ(s.at(static_cast<int>(key_line.size()) + 1, 24).attr, 0x1E);
}

TEST(CatlookScreen, LabelsTellTheStatusPlaceInItsChain) {
  fixture_catalog cat;
  vdaten_guard no_vdaten("");
  const struct {
    const char* element;
    const char* label;
  } cases[] = {{"1", "Startstatus:"},
               {"2", "Startstatus:"}, // the only status of its chain
               {"3", "Profilstatus:"},
               {"4", "Endstatus:"}};
  for (const auto& c : cases) {
    auto& keys = install_recording_console();
    ASSERT_EQ(run_catlook({cat.name, c.element}), 0);
    ASSERT_FALSE(keys.screens.empty());
    EXPECT_EQ(keys.screens[0].row_text(2), c.label) << "element " << c.element;
  }
}

TEST(CatlookKeys, PagesAlongTheChainAndStaysAtItsEnds) {
  fixture_catalog cat;
  vdaten_guard no_vdaten("");
  auto& keys = install_recording_console();
  keys.push_extended(key::pgdn); // 3 -> 4
  keys.push_extended(key::pgdn); // chain end: stays on 4
  keys.push_extended(key::pgup); // 4 -> 3
  keys.push_extended(key::pgup); // 3 -> 1 (element 2 belongs to another field)
  keys.push_extended(key::pgup); // chain start: stays on 1
  keys.push_keys("x");           // any other key redraws
  keys.push_extended(key::up);   // so does another extended key
  keys.push_keys("\x1b");
  ASSERT_EQ(run_catlook({cat.name, "3"}), 0);

  std::vector<int> shown;
  for (const auto& s : keys.screens)
    shown.push_back(shown_element(s));
  // One wait per key byte: the second byte of an extended key is read from the same screen.
  const std::vector<int> expected = {3, 3, 4, 4, 4, 4, 3, 3, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(keys.keys.empty());
  EXPECT_FALSE(con().input_ended());
}

TEST(CatlookKeys, EndOfInputEndsTheProgramLikeEsc) {
  fixture_catalog cat;
  vdaten_guard no_vdaten("");
  for (const bool cut_extended : {false, true}) {
    auto& keys = install_recording_console();
    keys.push_extended(key::pgdn);
    if (cut_extended) keys.push_keys(std::string(1, '\0'));
    EXPECT_EQ(run_catlook({cat.name, "1"}), 0);
    EXPECT_TRUE(con().input_ended());
    // The successor stays on the screen: the program does not clear it at the end.
    EXPECT_EQ(con().screen().row_text(1), " Schlag:___10  am 30.01.90       Satz:     3");
    EXPECT_EQ(keys.waits, cut_extended ? 4 : 3);
  }
}

TEST(CatlookArguments, ThreeArgumentsStartAtTheFirstStatusOfTheChain) {
  fixture_catalog cat;
  vdaten_guard no_vdaten("");
  auto& keys = install_recording_console();
  ASSERT_EQ(run_catlook({cat.name, "4", "x"}), 0);
  ASSERT_FALSE(keys.screens.empty());
  EXPECT_EQ(keys.screens[0].row_text(1), " Schlag:___10  am 31.12.89       Satz:     1");
  EXPECT_EQ(keys.screens[0].row_text(2), "Startstatus:");

  // With two arguments the named element itself is shown.
  auto& two = install_recording_console();
  ASSERT_EQ(run_catlook({cat.name, "4"}), 0);
  EXPECT_EQ(two.screens.at(0).row_text(1), " Schlag:___10  am 31.01.90       Satz:     4");

  // A damaged catalog whose element 3 names element 4 as its predecessor: the walk back stops at
  // element 3 instead of going round between 3 and 4.
  {
    std::fstream f(cat.name, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(3 * status_element_size);
    f.write("\x04\x00", 2);
  }
  auto& damaged = install_recording_console();
  ASSERT_EQ(run_catlook({cat.name, "4", "x"}), 0);
  EXPECT_EQ(damaged.screens.at(0).row_text(1), " Schlag:___10  am 30.01.90       Satz:     3");
}

TEST(CatlookNitrogen, SumWithVdatenCountsOrganicNitrogenAndFractions) {
  fixture_catalog cat;
  write_sysdat(cat.dir.path().string());
  vdaten_guard vdaten(cat.dir.path().string() + "/");
  auto& keys = install_recording_console();
  ASSERT_EQ(run_catlook({cat.name, "1"}), 0);
  ASSERT_EQ(keys.screens.size(), 1u);
  const screen_model& s = keys.screens[0];
  // Mineral N 12.34 + 1234567.8 + 19 * (1.5 + 0.5); organic matter (1234.4 + 2469.2 + 5 * 3000)
  // / CNR_OBS 10; fractions 1 and 3: 6 * 160 / 80 + 50 / 10 (fraction 2 is empty but lies below
  // the last used one, so three count); outside the layers 2.2.
  EXPECT_EQ(s.row_text(24), " N-Summe im System :1236507.7 kg/ha;  3 OPS-Fraktionen");
  EXPECT_EQ(s.row_text(25), key_line);

  // A status without fractions counts none.
  auto& plain = install_recording_console();
  ASSERT_EQ(run_catlook({cat.name, "3"}), 0);
  EXPECT_EQ(plain.screens.at(0).row_text(24),
            " N-Summe im System : 1840.0 kg/ha;  0 OPS-Fraktionen");
}

TEST(CatlookNitrogen, VdatenWithoutTheGeneralSetEndsWithCodeOne) {
  fixture_catalog cat;
  write_sysdat(cat.dir.path().string(), "ANDERS");
  vdaten_guard vdaten(cat.dir.path().string());
  install_recording_console();
  EXPECT_EQ(run_catlook({cat.name, "1"}), 1);
  EXPECT_NE(con().screen().row_text(1).find("Fehler beim Zugriff auf die allgemeinen Parameter !"),
            std::string::npos);
}

TEST(CatlookNitrogen, VdatenWithAMissingParameterTableEndsWithTheTableMessage) {
  fixture_catalog cat;
  write_sysdat(cat.dir.path().string());
  std::filesystem::remove(cat.dir / "SYSDAT/TLXOPSPA.DBF");
  vdaten_guard vdaten(cat.dir.path().string());
  auto& keys = install_recording_console();
  EXPECT_EQ(run_catlook({cat.name, "1"}), table_missing);
  EXPECT_NE(keys.transcript.find("TLXOPSPA.DBF nicht gefunden"), std::string::npos)
      << keys.transcript;
  // It ends there: no status screen was drawn.
  EXPECT_EQ(keys.transcript.find("Schlag:"), std::string::npos) << keys.transcript;
}

// Runs one after another in one process, one of them stopped by a numbered error, show the same
// screens: the parameter tables and the window tools' settings of a run end with it.
TEST(CatlookRuns, ASecondRunInTheProcessShowsWhatTheFirstShowed) {
  fixture_catalog cat;
  write_sysdat(cat.dir.path().string());
  vdaten_guard vdaten(cat.dir.path().string() + "/");
  using cells = decltype(screen_model::cells);
  const auto browse = [&] {
    auto& keys = install_recording_console();
    keys.push_extended(key::pgdn);
    keys.push_extended(key::pgdn);
    keys.push_extended(key::pgup);
    keys.push_keys("\x1b");
    const int code = run_catlook({cat.name, "4", "x"});
    std::vector<cells> shown;
    for (const screen_model& s : keys.screens)
      shown.push_back(s.cells);
    return std::tuple{code, keys.transcript, shown};
  };
  const auto first = browse();
  EXPECT_EQ(std::get<0>(first), 0);
  ASSERT_FALSE(std::get<2>(first).empty());
  install_recording_console();
  EXPECT_EQ(run_catlook({cat.name, "9"}), 15);
  EXPECT_EQ(browse(), first);
}

TEST(CatlookErrors, MissingCatalogAndElementsOutsideItStopWithNumberedErrors) {
  fixture_catalog cat;
  vdaten_guard no_vdaten("");
  const struct {
    std::vector<std::string> args;
    int code;
    const char* shown;
  } cases[] = {
      {{cat.dir / "S__NONE.stc", "1"}, 1, "nicht gefunden"},
      {{cat.name, "5"}, 15, " Zugriff auf Satz    5 nicht m"},
      {{cat.name, "zwei"}, 15, "Satznummer zwei ist keine ganze Zahl"},
      {{cat.name, "70000"}, 15, "Satznummer 70000 ist keine ganze Zahl"},
      // Files that are no catalog: no garbage numbers, no "-1 Sätze".
      {{cat.dir / "EMPTY.stc", "1"}, 15, "EMPTY.stc ist kein Statuskatalog (k"},
      {{cat.dir / "DEMO.PXT", "1"}, 15, "DEMO.PXT ist kein Statuskatalog ("},
  };
  write_file(cat.dir / "EMPTY.stc", "");
  std::string report;
  while (report.size() < 4 * status_element_size)
    report += "___10  LS1  Weizenfeld      N-Angebot   42.0 kg/ha\r\n";
  write_file(cat.dir / "DEMO.PXT", report);
  for (const auto& c : cases) {
    auto& keys = install_recording_console();
    EXPECT_EQ(run_catlook(c.args), c.code) << c.args[1];
    EXPECT_NE(keys.transcript.find(c.shown), std::string::npos) << keys.transcript;
  }
}

TEST(CatlookSelection, ListsTheCatalogAndItsChainsThenShowsTheChosenElement) {
  fixture_catalog cat;
  vdaten_guard no_vdaten("");
  auto& keys = install_recording_console();
  keys.lines = {cat.name, "  3 und Rest"};
  keys.push_keys("a\r\x1b"); // the listing waits for Enter, the screen for Esc
  ASSERT_EQ(run_catlook({}), 0);

  const std::string& out = keys.transcript;
  EXPECT_TRUE(out.starts_with("Name des Statuskataloges:")) << out;
  const std::string listing = cp("Satz:  1->___10    0  1990; Vorgänger: -1; Nachfolger:  3\n"
                                 "Satz:  2->___20  120  1990; Vorgänger: -1; Nachfolger: -1\n"
                                 "Satz:  3->___10   30  1990; Vorgänger:  1; Nachfolger:  4\n"
                                 "Satz:  4->___10   31  1990; Vorgänger:  3; Nachfolger: -1\n") +
                              cat.name + cp(" enthält   4 Sätze.\n") +
                              "          ___10   3\n"
                              "          ___20   1\n"
                              "Satznummer              :";
  EXPECT_NE(out.find(listing), std::string::npos) << out;
  EXPECT_NE(out.find("Satz:   3\n"), std::string::npos) << out;
  EXPECT_EQ(con().screen().row_text(1), " Schlag:___10  am 30.01.90       Satz:     3");
}

TEST(CatlookSelection, ALoneCatalogArgumentIsListedWithoutBeingAskedFor) {
  fixture_catalog cat;
  vdaten_guard no_vdaten("");
  auto& keys = install_recording_console();
  keys.lines = {"2"};
  keys.push_keys("\r\x1b");
  ASSERT_EQ(run_catlook({cat.name}), 0);
  EXPECT_EQ(keys.transcript.find("Name des Statuskataloges:"), std::string::npos);
  EXPECT_TRUE(keys.transcript.starts_with(cp("Satz:  1->___10    0  1990; Vorgänger: -1")))
      << keys.transcript;
  EXPECT_EQ(con().screen().row_text(1), " Schlag:___20  am 30.04.90       Satz:     2");
}

// 30 statuses of one field: more lines than a screen holds.
std::string long_catalog(const scratch_dir& dir) {
  const std::string name = dir / "S__LANG.stc";
  create(name);
  int n = 0;
  for (int day = 1; day <= 30; ++day)
    status_schreiben(name, status_of("___10", day, 1990), n);
  return name;
}

TEST(CatlookSelection, ALongListPagesInATerminalAndStreamsElsewhere) {
  scratch_dir dir;
  const std::string name = long_catalog(dir);
  vdaten_guard no_vdaten("");
  // In a terminal: page 1 with rows 1..24, PgDn shows 25..30, PgUp goes back, Esc goes on.
  auto& keys = install_recording_console();
  keys.terminal = true;
  keys.lines = {"1"};
  keys.push_extended(key::pgdn);
  keys.push_extended(key::pgup);
  keys.push_keys("\x1b\r\x1b");
  ASSERT_EQ(run_catlook({name}), 0);
  // The screens at the waits, a screen waited on twice (an extended key is two reads) once.
  std::vector<screen_model> shown;
  for (const screen_model& screen : keys.screens)
    if (shown.empty() || shown.back().cells != screen.cells) shown.push_back(screen);
  ASSERT_GE(shown.size(), 4u);
  const auto row = [&](std::size_t n, int y) { return shown[n].row_text(y); };
  EXPECT_TRUE(row(0, 1).starts_with("Satz:  1->___10")) << row(0, 1);
  EXPECT_TRUE(row(0, 24).starts_with("Satz: 24->___10"));
  EXPECT_TRUE(row(0, 25).starts_with("Seite 1/2")) << row(0, 25);
  EXPECT_TRUE(row(1, 1).starts_with("Satz: 25->___10")) << row(1, 1);
  EXPECT_TRUE(row(1, 6).starts_with("Satz: 30->___10"));
  EXPECT_EQ(row(1, 7), "");
  EXPECT_TRUE(row(1, 25).starts_with("Seite 2/2"));
  EXPECT_TRUE(row(2, 1).starts_with("Satz:  1->___10"));
  // Esc leaves page 1 on the screen and the count follows it (scrolling the page up a row); the
  // key row is gone.
  EXPECT_TRUE(row(3, 1).starts_with("Satz:  2->___10")) << row(3, 1);
  EXPECT_NE(row(3, 24).find(cp(" enthält  30 Sätze.")), std::string::npos) << row(3, 24);
  EXPECT_EQ(row(3, 25), "");
  EXPECT_EQ(con().screen().row_text(1), " Schlag:___10  am 01.01.90       Satz:     1");

  // In line mode every line is written once, in order, without waits for pages.
  auto& lines = install_recording_console();
  lines.lines = {"1"};
  lines.push_keys("\r\x1b");
  ASSERT_EQ(run_catlook({name}), 0);
  for (int k = 1; k <= 30; ++k)
    EXPECT_NE(lines.transcript.find("Satz:" + format_int(k, 3) + "->___10"), std::string::npos);
  EXPECT_EQ(lines.transcript.find("Seite 1/2"), std::string::npos);
}

TEST(CatlookSelection, AsksAgainForANumberAndStopsWhenInputEndsWithoutOne) {
  fixture_catalog cat;
  vdaten_guard no_vdaten("");
  auto& keys = install_recording_console();
  keys.lines = {cat.name, "drei", "2"};
  keys.push_keys("\r\x1b");
  ASSERT_EQ(run_catlook({}), 0);
  EXPECT_EQ(con().screen().row_text(1), " Schlag:___20  am 30.04.90       Satz:     2");

  auto& ended = install_recording_console();
  ended.lines = {cat.name};
  EXPECT_EQ(run_catlook({}), io_code::invalid_numeric);
}

TEST(CatlookProgram, PrintsEachScreenOnceInLineModeAndEndsAtEndOfInput) {
  fixture_catalog cat;
  // The catalog name is typed in any case and without its extension; PgDn arrives as the
  // terminal's escape sequence.
  const auto r =
      test::run_program("catlook", {"s__test", "1"}, cat.dir.path().string(), "\x1b[6~\x1b[6~");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string first = " Schlag:___10  am 31.12.89       Satz:     1\nStartstatus:\n";
  const std::string second = " Schlag:___10  am 30.01.90       Satz:     3\nProfilstatus:\n";
  const std::string third = " Schlag:___10  am 31.01.90       Satz:     4\nEndstatus:\n";
  const auto at_first = r.out.find(first), at_second = r.out.find(second),
             at_third = r.out.find(third);
  ASSERT_NE(at_first, std::string::npos) << r.out;
  ASSERT_NE(at_second, std::string::npos) << r.out;
  ASSERT_NE(at_third, std::string::npos) << r.out;
  EXPECT_LT(at_first, at_second);
  EXPECT_LT(at_second, at_third);
  EXPECT_EQ(r.out.find(third, at_third + 1), std::string::npos) << "screen printed twice";
  EXPECT_NE(r.out.find("[PGUP] - Vorgänger"), std::string::npos);
}

// Field ids are bytes another program wrote: in line mode an escape sequence in one must not act
// on the user's terminal, and a NUL must not cut the line. Both show as placeholders in the list,
// in the chain list and on the status screen.
TEST(CatlookProgram, LineModeShowsControlBytesOfAFieldIdAsPlaceholders) {
  scratch_dir dir;
  const std::string name = dir / "S__EVIL.stc";
  create(name);
  int n = 0;
  status_schreiben(name, status_of("\x1b[2J", 0, 1990), n);
  int other = 0;
  status_schreiben(name, status_of(std::string("A\0B", 3), 0, 1990), other);

  const auto r = test::run_program("catlook", {}, dir.path().string(), "s__evil\n\n1\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\0'), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Satz:  1->\u2190[2J    0  1990;"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Satz:  2->A\u2400B    0  1990;"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("           \u2190[2J   1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" Schlag:\u2190[2J"), std::string::npos) << r.out;
}
