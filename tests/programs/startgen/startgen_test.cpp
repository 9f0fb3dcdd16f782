#include "startgen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <sstream>
#include <tuple>

#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "process.h"
#include "real6.h"
#include "soil_fixture.h"
#include "test_support.h"
#include "tlx_vars.h"
#include "tlxstat.h"

namespace talix {
namespace {

namespace fs = std::filesystem;
using test::default_db;
using test::expect_r6;
using test::field_text;
using test::read_file;
using test::read_table;
using test::scratch_dir;
using test::soil_db;
using test::wmz_by_table;

TEST(command_line, any_order_any_case_later_wins) {
  const auto cl = startgen::read_command_line(
      {"pth=C:\\Daten\\x", "s=___10", "egal", "Db=demo", "DB=test", "S=12-3"});
  EXPECT_EQ(cl.db_name, "TEST");
  EXPECT_EQ(cl.schlag, "12-3");
  EXPECT_EQ(cl.dpath, "C:\\Daten\\x\\"); // the path keeps its case
  // An empty path stays the current directory instead of becoming the root.
  EXPECT_EQ(startgen::read_command_line({"PTH="}).dpath, "");
  EXPECT_EQ(startgen::read_command_line({"DB=A"}).dpath, "");
}

status_element element(const std::string& catalog, int k) {
  const std::string bytes = read_file(catalog);
  EXPECT_GE(bytes.size(), static_cast<std::size_t>(status_element_size * (k + 1)));
  return decode_status(reinterpret_cast<const std::uint8_t*>(bytes.data()) +
                       status_element_size * k);
}

class startgen_test : public ::testing::Test {
protected:
  void SetUp() override {
    screen = &install_virtual_console();
    db = default_db();
  }
  std::string path() const { return dir.path().string(); }
  std::string catalog() const { return dir / "S__TEST.stc"; }
  std::string fda() const { return dir / "FDATEST.DBF"; }
  int run(std::vector<std::string> args) {
    try {
      return startgen::run(args);
    } catch (const process_end& e) {
      return e.code();
    }
  }
  int run_field(const std::string& schlag) {
    return run({"DB=TEST", "S=" + schlag, "PTH=" + path()});
  }
  scratch_dir dir;
  soil_db db;
  virtual_presenter* screen = nullptr;
};

TEST_F(startgen_test, first_run_creates_the_catalog_and_the_next_field_gets_2) {
  db.write(path());
  ASSERT_EQ(run_field("___10"), 0);
  ASSERT_EQ(fs::file_size(catalog()), 2u * status_element_size);
  EXPECT_EQ(field_text(fda(), 1, "STATUSANF"), "1");
  EXPECT_EQ(field_text(fda(), 1, "STATUSEND"), "1");
  EXPECT_EQ(field_text(fda(), 2, "STATUSANF"), "");

  ASSERT_EQ(run_field("___20"), 0);
  ASSERT_EQ(fs::file_size(catalog()), 3u * status_element_size);
  EXPECT_EQ(field_text(fda(), 2, "STATUSANF"), "2");
  EXPECT_EQ(field_text(fda(), 2, "STATUSEND"), "2");
  EXPECT_EQ(field_text(fda(), 1, "STATUSEND"), "1");
  // Each is a chain of its own.
  for (int k : {1, 2}) {
    const status_element e = element(catalog(), k);
    EXPECT_EQ(e.vor, -1);
    EXPECT_EQ(e.next, -1);
  }
  // A second run for the same field starts a further chain and points the record to it.
  ASSERT_EQ(run_field("___10"), 0);
  EXPECT_EQ(field_text(fda(), 1, "STATUSANF"), "3");
  EXPECT_EQ(field_text(fda(), 1, "STATUSEND"), "3");
}

TEST_F(startgen_test, start_status_follows_the_formulas_field_by_field) {
  db.write(path());
  ASSERT_EQ(run_field("___10"), 0);
  const statrec s = element(catalog(), 1).info;
  // Field ___10: LOESS, STARTDAT 1 September 2023 (day 244), NLEVEL 2, CREP 1.5, NIED 650,
  // LTEM 8.5, NFK0 80. LOESS: AP layers 1-3, BV 4-8, C 9-12.
  EXPECT_EQ(s.tag, 243);
  EXPECT_EQ(s.jahr, 2023);
  EXPECT_EQ(s.schlag, "___10");
  const double tofl = 8.5 - 8.5 * std::cos((244 - 35) * 2 * std::numbers::pi / 365);
  const double fk[] = {0, 36, 36, 36, 34, 34, 34, 34, 34, 30, 30, 30, 30};
  const double wp[] = {0, 12, 12, 12, 14, 14, 14, 14, 14, 10, 10, 10, 10};
  const double nin0[] = {0, 12, 12, 12, 6, 6, 6, 6, 6, 3, 3, 3, 3};
  const double k = 0.2 * 2 / 11;
  for (int i = 1; i <= 20; ++i) {
    const std::string at = "layer " + std::to_string(i);
    expect_r6(s.botem[i], tofl + (8.5 - tofl) * (i - 1) / 29, at);
    if (i <= 12) {
      expect_r6(s.bofeu[i], wp[i] + (fk[i] - wp[i]) * (1 - k * (12 - i)), at);
      expect_r6(s.nin[i], nin0[i], at);
    } else {
      EXPECT_EQ(s.bofeu[i], 0.0) << at;
      EXPECT_EQ(s.nin[i], 0.0) << at;
    }
    EXPECT_EQ(s.amn[i], 0.0) << at;
  }
  // NORM: K_STAB 0.006, K_AKT 0.002, so sos is three times aos.
  const double per_layer = 1.5 * 683 / wmz_by_table(14, 650, 8.5) * 100 / 3;
  for (int i = 1; i <= 6; ++i) {
    expect_r6(s.aos[i], i <= 3 ? per_layer / 4 : 0, "aos " + std::to_string(i));
    expect_r6(s.sos[i], i <= 3 ? per_layer * 3 / 4 : 0, "sos " + std::to_string(i));
  }
  for (int f = 1; f <= 6; ++f) {
    EXPECT_EQ(s.ops[f].nr, 0);
    for (int j = 1; j <= 6; ++j)
      EXPECT_EQ(s.ops[f].c[j], 0.0);
  }
  EXPECT_EQ(s.snow + s.speisch + s.szep + s.nobfl, 0.0);
  EXPECT_EQ(s.pnr, 0);
  EXPECT_EQ(s.veganf + s.vegend + s.tempanf + s.dbgmax + s.matanf, 0);
  EXPECT_EQ(s.apool + s.nvirt + s.maxpflent + s.kumpflent + s.mtna + s.wutief + s.bedgrd + s.bestho,
            0.0);
  EXPECT_FALSE(s.legans);
  EXPECT_TRUE(s.besruh);
  EXPECT_EQ(s.forts + s.pic_point, 0);
}

// The whole element of field 12-3 (SAND, two layers, 15 October 2023), byte for byte.
TEST_F(startgen_test, start_status_element_bytes) {
  db.write(path());
  ASSERT_EQ(run_field("12-3"), 0);
  const std::string bytes = read_file(catalog()).substr(status_element_size, status_element_size);
  std::istringstream hex(
      read_file(test::source_path("tests/programs/startgen/start_status_12-3.hex")));
  std::string expected;
  for (std::string line; std::getline(hex, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    for (std::string word; words >> word;)
      expected += static_cast<char>(std::stoi(word, nullptr, 16));
  }
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(status_element_size));
  for (int i = 0; i < status_element_size; ++i)
    ASSERT_EQ(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(expected[i]))
        << "byte " << i;
}

TEST_F(startgen_test, failures_end_with_their_code_and_leave_the_files) {
  struct failure {
    const char* what;
    std::function<void(soil_db&)> change;
    std::vector<std::string> args; // after DB=TEST PTH=<dir>
    int code;
    std::string message;
  };
  const std::vector<failure> cases = {
      {"usage without S=",
       [](soil_db&) {},
       {},
       64,
       "Aufruf: STARTGEN DB=DEMO S=___10  PTH=C:\\TALIX\\TALIX_DA\n\n              weiter mit "
       "<ENTER>"},
      {"no set NORM",
       [](soil_db& d) { d.aparm[1].name = "NORM2"; },
       {"S=___10"},
       1,
       "Fehler beim Zugriff auf die allgemeinen Parameter !\n"},
      {"field not in the table",
       [](soil_db&) {},
       {"S=___30"},
       100,
       "FDATEST.DBF nicht vorhanden\n"},
      {"site not in the profile table",
       [](soil_db& d) { d.fields[0].standort = "MOOR"; },
       {"S=___10"},
       24,
       " TEC 24:  Dateninkonsistenz aufgetreten"},
      {"empty IMMISSION",
       [](soil_db& d) { d.fields[0].immission = ""; },
       {"S=___10"},
       18,
       "Fehler: " + std::string(6, ' ') + " ist keine real-Zahl"},
      {"general table without sets",
       [](soil_db& d) { d.aparm.clear(); },
       {"S=___10"},
       1,
       "Fehler beim Zugriff auf die allgemeinen Parameter !"},
      {"horizon parameter missing",
       [](soil_db& d) { d.horizon_fields_left_out = {"FAT"}; },
       {"S=___10"},
       19,
       "Dem Parameter FAT konnte kein Wert zugewiesen werden !"},
      {"no date",
       [](soil_db& d) { d.fields[0].startdat = "20231332"; },
       {"S=___10"},
       18,
       "Fehler: 20231332 ist kein Datum (STARTDAT)"},
      {"no STATUSEND field",
       [](soil_db& d) { d.field_layout.pop_back(); },
       {"S=___10"},
       18,
       "Fehler: Zahlenfeld STATUSEND fehlt in "},
      {"no field table", [](soil_db&) {}, {"DB=NONE", "S=___10"}, 1, " nicht gefunden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir d;
    screen = &install_virtual_console();
    soil_db data = default_db();
    c.change(data);
    data.write(d.path().string());
    const std::string fda_before = read_file(d / "FDATEST.DBF");
    std::vector<std::string> args = {"DB=TEST", "PTH=" + d.path().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(run(args), c.code);
    // Every message is a failure text (standard error in line mode).
    EXPECT_NE(screen->failures.find(cp(c.message)), std::string::npos) << screen->transcript;
    EXPECT_FALSE(fs::exists(d / "S__TEST.stc"));
    EXPECT_EQ(read_file(d / "FDATEST.DBF"), fda_before);
  }
}

// Runs one after another in one process, one of them stopped from deep inside, write the same
// start status: the general table and the short number message of a run end with it.
TEST_F(startgen_test, a_second_run_in_the_process_writes_what_the_first_wrote) {
  const auto start = [&](const soil_db& data) {
    scratch_dir d;
    data.write(d.path().string());
    screen = &install_virtual_console();
    const int code = run({"DB=TEST", "S=___10", "PTH=" + d.path().string()});
    const std::string cat = d / "S__TEST.stc";
    return std::tuple{code, screen->transcript, fs::exists(cat) ? read_file(cat) : "",
                      read_file(d / "FDATEST.DBF")};
  };
  soil_db stopping = default_db();
  stopping.horizon_fields_left_out = {"FAT"};
  const auto first = start(db);
  EXPECT_EQ(std::get<0>(first), 0);
  EXPECT_EQ(std::get<2>(first).size(), 2u * status_element_size);
  EXPECT_EQ(std::get<0>(start(stopping)), 19);
  EXPECT_EQ(start(db), first);
  EXPECT_EQ(vars().allg_parm, nullptr);
}

TEST_F(startgen_test, element_number_that_does_not_fit_the_field_is_refused_before_append) {
  db.field_layout[10] = {"STATUSANF", 'N', 1, 0};
  db.write(path());
  // A catalog of element 0 and nine statuses: the next one would be 10.
  test::write_file(catalog(), std::string(10 * status_element_size, '\0'));
  const std::string fda_before = read_file(fda());
  EXPECT_EQ(run_field("___10"), table_faulty);
  EXPECT_NE(screen->transcript.find("Statusnummer 10 passt nicht in das Feld STATUSANF"),
            std::string::npos);
  EXPECT_EQ(fs::file_size(catalog()), 10u * status_element_size);
  EXPECT_EQ(read_file(fda()), fda_before);
}

TEST_F(startgen_test, catalog_that_cannot_be_opened_stops_with_1) {
  db.write(path());
  fs::create_directory(catalog());
  const std::string fda_before = read_file(fda());
  EXPECT_EQ(run_field("___10"), 1);
  EXPECT_NE(screen->transcript.find(" TEC  1:"), std::string::npos);
  EXPECT_EQ(read_file(fda()), fda_before);
}

TEST_F(startgen_test, rounded_field_numbers_match) {
  db.field_layout[0] = {"SNR", 'N', 4, 1};
  db.write(path());
  // SNR 1.4 is field 1; rewrite the first record's SNR.
  auto rows = read_table(fda()).rows;
  rows[0][0] = "1.4";
  rows[1][0] = "1.6"; // field 2
  db_file::create(fda(), db.field_layout, rows);
  ASSERT_EQ(run_field("___20"), 0);
  EXPECT_EQ(field_text(fda(), 2, "STATUSEND"), "1");
  EXPECT_EQ(element(catalog(), 1).info.schlag, "___20");
  ASSERT_EQ(run_field("___10"), 0);
  EXPECT_EQ(field_text(fda(), 1, "STATUSEND"), "2");
}

TEST_F(startgen_test, start_date_in_a_wider_text_field) {
  db.field_layout[9] = {"STARTDAT", 'C', 10, 0};
  db.write(path());
  ASSERT_EQ(run_field("___10"), 0);
  EXPECT_EQ(element(catalog(), 1).info.tag, 243);
}

// The program itself, as the shell starts it.
TEST_F(startgen_test, program_with_lower_case_arguments_and_paths) {
  db.write(path());
  // Without PTH= the tables are sought in the current directory.
  auto r = test::run_program("startgen", {"db=test", "s=___10"}, path());
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(field_text(fda(), 1, "STATUSEND"), "1");
  EXPECT_EQ(r.out, "STARTGEN: Status 1 für Schlag ___10 an S__TEST.stc angehängt\n");
  EXPECT_EQ(r.err, "");
  // A DOS-style path with a trailing backslash: the doubled separator is harmless.
  std::string dos = path();
  for (char& ch : dos)
    if (ch == '/') ch = '\\';
  r = test::run_program("startgen", {"S=___20", "PTH=" + dos + "\\", "DB=Test"}, "/");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(field_text(fda(), 2, "STATUSEND"), "2");
  // The usage text in a script does not wait for ever.
  r = test::run_program("startgen", {}, path());
  EXPECT_EQ(r.exit_code, 64);
  EXPECT_NE(r.err.find("Aufruf: STARTGEN DB=DEMO S=___10  PTH=C:\\TALIX\\TALIX_DA"),
            std::string::npos);
  EXPECT_EQ(fs::file_size(catalog()), 3u * status_element_size);
}

} // namespace
} // namespace talix
