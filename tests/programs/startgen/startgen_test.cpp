#include "startgen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <numbers>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "file_lock.h"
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
      // A number no integer can hold, checked before it is converted.
      {"field number beyond 16 bits",
       [](soil_db& d) { d.fields[0].extra["SNR"] = "1e99"; },
       {"S=___20"},
       18,
       "Fehler: Wert 1e99 in SNR, Satz 1 von "},
      {"field number beyond 16 bits in exponent form",
       [](soil_db& d) { d.fields[1].extra["SNR"] = "4e4"; },
       {"S=___30"},
       18,
       "Fehler: Wert 4e4 in SNR, Satz 2 von "},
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

// STARTGEN processes started in `dir`, one per argument list, all released at the same moment
// (each waits on a pipe that the parent closes); returns their exit codes. With `as_nobody` the
// processes run as an unprivileged user, so file permissions hold for them even under root.
std::vector<int> start_together(const std::string& dir,
                                const std::vector<std::vector<std::string>>& arg_lists,
                                bool as_nobody = false, const std::string& program = "startgen") {
  std::string exe = test::program_path(program);
  if (as_nobody) {
    // The build folder may lie where the unprivileged user cannot reach (a private temporary
    // folder); a copy in a folder of its own that everybody may enter is started instead.
    const std::filesystem::path copy_dir =
        std::filesystem::path(dir).parent_path() / ("startgen-bin-" + std::to_string(::getpid()));
    std::filesystem::create_directories(copy_dir);
    std::filesystem::permissions(copy_dir, std::filesystem::perms(0755));
    const std::filesystem::path copy = copy_dir / "startgen";
    std::filesystem::copy_file(exe, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(copy, std::filesystem::perms(0755));
    exe = copy.string();
  }
  // The copy goes when the runs are over.
  const std::string copy_dir = as_nobody ? std::filesystem::path(exe).parent_path().string() : "";
  int gate[2];
  EXPECT_EQ(::pipe(gate), 0);
  std::vector<pid_t> pids;
  for (const auto& args : arg_lists) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(gate[1]);
      char c;
      while (::read(gate[0], &c, 1) > 0) {
      }
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
      if (::chdir(dir.c_str()) != 0) ::_exit(127);
      if (as_nobody && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        ::_exit(126);
      ::setenv("TALIX_CONSOLE", "line", 1);
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(exe.c_str(), argv.data());
      ::_exit(127);
    }
    pids.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]); // all start now
  std::vector<int> codes;
  for (const pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  if (!copy_dir.empty()) std::filesystem::remove_all(copy_dir);
  return codes;
}

// The default database with `fields` copies of its first field, numbered 1, 2, ...
void write_copies_of_the_first_field(const scratch_dir& d, int fields) {
  soil_db data = default_db();
  data.fields.resize(1);
  for (int f = 2; f <= fields; ++f) {
    data.fields.push_back(data.fields[0]);
    data.fields.back().snr = f;
  }
  data.write(d.path().string());
}

// Parallel runs for the fields of one database, as xargs -P starts them: every run gets an
// element of its own, every field points at its own one-element chain, and a catalog that one
// run makes is not made anew over another run's status. Rounds alternate between no catalog and
// one that already holds a status. TALIX_PARALLEL_ROUNDS asks for more rounds by hand.
TEST(startgen_parallel, eight_runs_at_once_lose_no_status) {
  constexpr int fields = 8;
  const char* wanted = std::getenv("TALIX_PARALLEL_ROUNDS");
  const int rounds = wanted ? std::atoi(wanted) : 10;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    scratch_dir d;
    write_copies_of_the_first_field(d, fields);
    const bool with_catalog = round % 2 == 1;
    int first = 1;
    if (with_catalog) {
      install_virtual_console();
      try {
        ASSERT_EQ(startgen::run({"DB=TEST", "S=___10", "PTH=" + d.path().string()}), 0);
      } catch (const process_end& e) {
        FAIL() << "exit " << e.code();
      }
      first = 2;
    }
    std::vector<std::vector<std::string>> args;
    for (int f = 1; f <= fields; ++f)
      args.push_back({"DB=TEST", "S=___" + std::to_string(f) + "0"});
    for (const int code : start_together(d.path().string(), args))
      EXPECT_EQ(code, 0);

    const std::string cat = d / "S__TEST.stc";
    ASSERT_EQ(fs::file_size(cat),
              static_cast<std::uintmax_t>(first + fields) * status_element_size);
    std::set<int> taken;
    for (int f = 1; f <= fields; ++f) {
      const std::string anf = field_text(d / "FDATEST.DBF", f, "STATUSANF");
      EXPECT_EQ(field_text(d / "FDATEST.DBF", f, "STATUSEND"), anf);
      const int k = std::atoi(anf.c_str());
      ASSERT_GE(k, first) << "field " << f;
      ASSERT_LT(k, first + fields) << "field " << f;
      EXPECT_TRUE(taken.insert(k).second) << "element " << k << " taken twice";
      const status_element e = element(cat, k);
      EXPECT_EQ(e.info.schlag, "___" + std::to_string(f) + "0");
      EXPECT_EQ(e.vor, no_link);
      EXPECT_EQ(e.next, no_link);
    }
    if (with_catalog) {
      EXPECT_EQ(element(cat, 1).info.schlag, "___10");
    }
  }
}

// The stand-in of the simulation model continuing the chains of eight fields at once: every
// chain grows by its own weekly statuses, linked in order, and no element is taken twice.
TEST(startgen_parallel, the_stand_in_continuing_eight_chains_at_once_loses_nothing) {
  constexpr int fields = 8;
  constexpr int per_field = 5; // up to 29 September 2023: weekly, and one on the last day
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    scratch_dir d;
    write_copies_of_the_first_field(d, fields);
    std::vector<std::vector<std::string>> args;
    for (int f = 1; f <= fields; ++f) {
      const std::string schlag = "___" + std::to_string(f) + "0";
      install_virtual_console();
      try {
        ASSERT_EQ(startgen::run({"DB=TEST", "S=" + schlag, "PTH=" + d.path().string()}), 0);
      } catch (const process_end& e) {
        FAIL() << "exit " << e.code();
      }
      args.push_back({"DB=TEST", "S=" + schlag, "BIS=20230929"});
    }
    for (const int code : start_together(d.path().string(), args, false, "tlxsim"))
      EXPECT_EQ(code, 0);

    const std::string cat = d / "S__TEST.stc";
    ASSERT_EQ(fs::file_size(cat),
              static_cast<std::uintmax_t>(1 + fields * (1 + per_field)) * status_element_size);
    std::set<int> taken;
    for (int f = 1; f <= fields; ++f) {
      SCOPED_TRACE("field " + std::to_string(f));
      const int anf = std::atoi(field_text(d / "FDATEST.DBF", f, "STATUSANF").c_str());
      int k = std::atoi(field_text(d / "FDATEST.DBF", f, "STATUSEND").c_str());
      // From the chain's end back to its start, one field's statuses, at most a week apart.
      int length = 0;
      int later_day = 0;
      while (k != no_link && length <= per_field) {
        EXPECT_TRUE(taken.insert(k).second) << "element " << k << " taken twice";
        const status_element e = element(cat, k);
        EXPECT_EQ(e.info.schlag, "___" + std::to_string(f) + "0");
        if (later_day != 0) {
          EXPECT_GE(later_day - e.info.tag, 1) << "element " << k;
          EXPECT_LE(later_day - e.info.tag, 7) << "element " << k;
        }
        later_day = e.info.tag;
        ++length;
        if (e.vor == no_link) break;
        EXPECT_EQ(element(cat, e.vor).next, k);
        k = e.vor;
      }
      EXPECT_EQ(k, anf);
      EXPECT_EQ(length, 1 + per_field);
    }
  }
}

// The chain of every field, walked back from STATUSEND: each element the field's own, linked both
// ways, ending at STATUSANF, and the last one ending the chain.
void expect_whole_chains(const scratch_dir& d, int fields) {
  const std::string cat = d / "S__TEST.stc";
  for (int f = 1; f <= fields; ++f) {
    SCOPED_TRACE("field " + std::to_string(f));
    const std::string schlag = "___" + std::to_string(f) + "0";
    const int anf = std::atoi(field_text(d / "FDATEST.DBF", f, "STATUSANF").c_str());
    int k = std::atoi(field_text(d / "FDATEST.DBF", f, "STATUSEND").c_str());
    EXPECT_EQ(element(cat, k).next, no_link);
    for (int steps = 0; steps < 100; ++steps) {
      const status_element e = element(cat, k);
      ASSERT_EQ(e.info.schlag, schlag) << "element " << k;
      if (e.vor == no_link) break;
      ASSERT_EQ(element(cat, e.vor).next, k) << "element " << e.vor;
      k = e.vor;
    }
    EXPECT_EQ(k, anf);
  }
}

// A compaction while the stand-in waits for the catalog lock: the stand-in reads its chain's
// end only once it holds the lock, so it continues the chain where the compaction put it. Here
// a process holds the lock while the compaction (PACKCAT and catapply on a copy, moved in by
// rename) renumbers the chains under the waiting stand-in.
TEST(startgen_parallel, the_stand_in_waits_for_a_compaction_and_then_reads_its_chain) {
  constexpr int fields = 2;
  scratch_dir d;
  write_copies_of_the_first_field(d, fields);
  const std::string dir = d.path().string();
  // Interleaved chains: ___10 1, 3, ...; ___20 2, ... The compaction puts each chain in one piece.
  for (const char* schlag : {"S=___10", "S=___20"})
    ASSERT_EQ(test::run_program("startgen", {"DB=TEST", schlag}, dir).exit_code, 0);
  for (const char* schlag : {"S=___10", "S=___20"})
    ASSERT_EQ(test::run_program("tlxsim", {"DB=TEST", schlag, "BIS=20230915"}, dir).exit_code, 0);
  const std::string end_before = field_text(d / "FDATEST.DBF", 1, "STATUSEND");

  int locked[2], release[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t holder = ::fork();
  ASSERT_NE(holder, -1);
  if (holder == 0) {
    const auto lock = file_lock::acquire(d / "S__TEST.stc");
    char c = lock ? 'l' : 'x';
    if (::write(locked[1], &c, 1) != 1) ::_exit(1);
    while (::read(release[0], &c, 1) < 0) {
    }
    ::_exit(lock ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(locked[0], &c, 1), 1);
  ASSERT_EQ(c, 'l');
  auto stand_in = std::async(std::launch::async, [&] {
    return test::run_program("tlxsim", {"DB=TEST", "S=___10", "BIS=20231001"}, dir);
  });
  // Time for the stand-in to read what it reads before it waits for the lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  {
    scratch_dir copy;
    for (const char* name : {"S__TEST.stc", "FDATEST.DBF"})
      fs::copy_file(d / name, copy / name);
    EXPECT_EQ(test::run_program("packcat", {"S__TEST"}, copy.path().string()).exit_code, 0);
    EXPECT_EQ(test::run_program("catapply", {"DB=TEST"}, copy.path().string()).exit_code, 0);
    for (const char* name : {"S__TEST.stc", "FDATEST.DBF"})
      fs::rename(copy / name, d / name);
  }
  EXPECT_NE(field_text(d / "FDATEST.DBF", 1, "STATUSEND"), end_before) << "nothing renumbered";
  ASSERT_EQ(::write(release[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const test::run_result r = stand_in.get();
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  expect_whole_chains(d, fields);
  const std::string cat = d / "S__TEST.stc";
  const status_element last =
      element(cat, std::atoi(field_text(d / "FDATEST.DBF", 1, "STATUSEND").c_str()));
  EXPECT_EQ(last.info.tag, 274); // 1 October 2023
}

// A field table the user may only read stops the run with 5 before the status is appended, so
// a retry leaves no orphan status behind; a catalog made for the run is taken away again.
TEST(startgen_read_only, field_table_refused_before_the_append) {
  scratch_dir d;
  default_db().write(d.path().string());
  ASSERT_EQ(::chmod(d.path().c_str(), 0777), 0);
  const std::string fda = d / "FDATEST.DBF";
  const std::string cat = d / "S__TEST.stc";
  ASSERT_EQ(::chmod(fda.c_str(), 0444), 0);
  const std::vector<std::vector<std::string>> one_run = {{"DB=TEST", "S=___10"}};
  const std::string fda_before = read_file(fda);
  EXPECT_EQ(start_together(d.path().string(), one_run, true), std::vector<int>{5});
  EXPECT_FALSE(fs::exists(cat));
  // With a catalog already there, it stays as it was.
  ASSERT_EQ(::chmod(fda.c_str(), 0666), 0);
  ASSERT_EQ(start_together(d.path().string(), {{"DB=TEST", "S=___20"}}, true), std::vector<int>{0});
  ASSERT_EQ(::chmod(fda.c_str(), 0444), 0);
  const std::string cat_before = read_file(cat);
  const std::string fda_between = read_file(fda);
  EXPECT_EQ(start_together(d.path().string(), one_run, true), std::vector<int>{5});
  EXPECT_EQ(read_file(cat), cat_before);
  EXPECT_EQ(read_file(fda), fda_between);
  EXPECT_NE(fda_between, fda_before);
}

} // namespace
} // namespace talix
