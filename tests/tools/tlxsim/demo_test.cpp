// The demo database as demo/build-demo.sh makes it: every table usable by the programs, and on
// the prognosis day the crop states the demo is meant to show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <sys/wait.h>

#include "console.h"
#include "dbase_f.h"
#include "dbparm.h"
#include "run_state.h"
#include "soil_fixture.h"
#include "soilprf3.h"
#include "test_support.h"
#include "tlx_vars.h"
#include "tlxstat.h"

namespace talix {
namespace {

using test::read_file;
using test::read_table;
using test::scratch_dir;
using test::table_values;

// Runs the build script into `dir`; returns its exit status and leaves its output in `out`.
int build_demo(const std::string& dir, std::string& out) {
  // program_path("") gives the programs' folder with a separator appended; pop_back drops it so
  // the script gets a plain folder.
  std::string bin = test::program_path("");
  bin.pop_back(); // the folder without the separator program_path adds
  const std::string log = dir + "/build.log";
  // The script gets the database folder and the program folder. Both of its output streams go into
  // build.log, which is read back for failure messages.
  const std::string cmd = "bash '" + test::source_path("demo/build-demo.sh") + "' '" + dir +
                          "/db' '" + bin + "' >'" + log + "' 2>&1";
  const int status = std::system(cmd.c_str());
  out = read_file(log);
  // A script ended by a signal has no exit status and counts as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class demo_test : public ::testing::Test {
protected:
  // The demo is built once for the whole suite into a folder that every test reads. A failed build
  // fails the setup with the log shown.
  static void SetUpTestSuite() {
    dir = new scratch_dir;
    ASSERT_EQ(build_demo(dir->path().string(), log), 0) << log;
  }
  static void TearDownTestSuite() {
    // Deleting the scratch folder removes the built database after the last test.
    delete dir;
    dir = nullptr;
  }
  const run_scope scope; // closes the tables a test opens
  // Gives paths into the built database; an empty name gives the db folder with a trailing
  // separator.
  static std::string db(const std::string& name) { return (dir->path() / "db" / name).string(); }
  static inline scratch_dir* dir = nullptr;
  static inline std::string log;
};

TEST_F(demo_test, fields_show_growing_resting_and_no_crop_on_the_prognosis_day) {
  // The script's closing message shows it ran to its end and did not merely exit 0.
  EXPECT_NE(log.find("Done: data path"), std::string::npos) << log;
  const table_values fda = read_table(db("FDADEMO.DBF"));
  ASSERT_GE(fda.rows.size(), 5u);
  // Looks up a field by name in row r. An unknown name gives an empty string, which stoi then
  // refuses.
  auto value = [&](std::size_t r, const std::string& field) {
    for (std::size_t i = 0; i < fda.names.size(); ++i)
      if (fda.names[i] == field) return fda.rows[r][i];
    return std::string();
  };
  enum state { growing, resting, none };
  // The six demo fields and the state each must be in on the prognosis day.
  const std::map<std::string, state> expected = {{"___10", growing}, {"___20", none},
                                                 {"___30", resting}, {"___40", growing},
                                                 {"___51", growing}, {"12-3", none}};
  std::map<std::string, int> ends;
  for (std::size_t r = 0; r < fda.rows.size(); ++r) {
    // STATUSEND is the element number of the last status of the field's chain in S__DEMO.stc.
    const int end = std::stoi(value(r, "STATUSEND"));
    const status_element last = status_lesen(db("S__DEMO.stc"), end);
    const statrec& s = last.info;
    SCOPED_TRACE(s.schlag);
    ends[s.schlag] = end;
    EXPECT_EQ(s.tag, 75); // 15 March 2024
    EXPECT_EQ(s.jahr, 2024);
    // A next of -1 marks the end of a chain.
    EXPECT_EQ(last.next, -1);
    ASSERT_TRUE(expected.count(s.schlag));
    switch (expected.at(s.schlag)) {
    // A growing crop was sown before the day and ends after it, and has taken up some but not all
    // of its nvirt.
    case growing:
      EXPECT_NE(s.pnr, 0);
      EXPECT_FALSE(s.besruh);
      EXPECT_LT(s.veganf, s.tag);
      EXPECT_GT(s.vegend, s.tag);
      EXPECT_GT(s.kumpflent, 0.0);
      EXPECT_LT(s.kumpflent, s.nvirt);
      break;
    case resting:
      EXPECT_NE(s.pnr, 0);
      EXPECT_TRUE(s.besruh);
      break;
    case none:
      EXPECT_EQ(s.pnr, 0);
      break;
    }
  }
  // ends is keyed by field, so this catches a field that is missing or read twice.
  EXPECT_EQ(ends.size(), expected.size());

  // The job file names the last status of every field.
  std::istringstream job(read_file(db("DEMO.PRO")));
  int lines = 0;
  // Each line must have nine words: the field, then the database third and the element fourth,
  // which must equal that field's STATUSEND. A field not seen above maps to 0 and fails the check.
  for (std::string line; std::getline(job, line); ++lines) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;)
      w.push_back(x);
    ASSERT_EQ(w.size(), 9u) << line;
    EXPECT_EQ(w[2], "DEMO");
    EXPECT_EQ(std::stoi(w[3]), ends[w[0]]) << line;
  }
  // One line per field, six in all.
  EXPECT_EQ(lines, 6);
}

TEST_F(demo_test, every_site_and_parameter_set_serves_both_programs) {
  // The console and VAR_INIT are set up before profiles and parameter sets are read.
  install_virtual_console();
  VAR_INIT(db("SYSDAT/"));
  for (const char* site : {"LOESS", "SAND", "TON", "AUE"}) {
    SCOPED_TRACE(site);
    // Both variants of each site's profile are read; only the start variant is checked further.
    const soilprofil start(db("SYSDAT/"), site);
    const soilprofil prognosis(db("SYSDAT/"), site, profile_variant::prognosis);
    EXPECT_GE(start.btief, 12);
    EXPECT_GE(start.kdepth, 1);
    EXPECT_LE(start.kdepth, 6);
  }
  // AUE's deep soil must have six layers and TON's Dr_Depth must be 8.
  EXPECT_EQ(soilprofil(db("SYSDAT/"), "AUE").tiefboden.schichten().size(), 6u);
  EXPECT_EQ(soilprofil(db("SYSDAT/"), "TON").Dr_Depth, 8);
  tlx_vars& v = vars();
  for (const char* p : {"K_STAB", "K_AKT", "K_AOS", "CNR_OBS", "DISP_KF"})
    EXPECT_GT(v.allg_parm->parm(p), 0.0) << p;
  // Records count from 1. select makes record r current and parm reads from it, so every crop
  // record and every organic matter record must have positive values.
  for (long r = 1; r <= v.plantparm->reccount(); ++r) {
    std::string name;
    ASSERT_TRUE(v.plantparm->select(r, name));
    for (const char* p : {"VEGDAU", "STEIL", "ART", "WTMAX", "WWG"})
      EXPECT_GT(v.plantparm->parm(p), 0.0) << name << p;
  }
  for (long r = 1; r <= v.opsparm->reccount(); ++r) {
    std::string name;
    ASSERT_TRUE(v.opsparm->select(r, name));
    for (const char* p : {"K", "ETA", "CNR"})
      EXPECT_GT(v.opsparm->parm(p), 0.0) << name << p;
  }
}

TEST_F(demo_test, catlook_browses_a_demo_chain_with_its_nitrogen_sum) {
  // Three arguments naming the end of field ___10's chain: the first screen is its start
  // status, PgDn goes to the first status the stand-in appended, which holds the incorporated
  // straw.
  const std::string end = test::field_text(db("FDADEMO.DBF"), 1, "STATUSEND");
  ASSERT_EQ(test::field_text(db("FDADEMO.DBF"), 1, "STATUSANF"), "1");
  const std::string successor = std::to_string(status_lesen(db("S__DEMO.stc"), 1).next);
  // "\x1b[6~" is the terminal's PgDn key, fed as input; VDATEN points catlook at the database
  // folder.
  const auto r =
      test::run_program("catlook", {"S__DEMO", end, "x"}, db(""), "\x1b[6~", {"VDATEN=" + db("")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string first = " Schlag:___10  am 31.08.23       Satz:     1\nStartstatus:\n";
  // The record number is right-aligned in six places. A successor of 7 gets five blanks, as
  // element 1 does on the first screen.
  const std::string second =
      " Schlag:___10  am 07.09.23       Satz:" + std::string(6 - successor.size(), ' ') +
      successor + "\nProfilstatus:\n";
  const auto at_first = r.out.find(first), at_second = r.out.find(second);
  ASSERT_NE(at_first, std::string::npos) << r.out;
  ASSERT_NE(at_second, std::string::npos) << r.out;
  // Each screen has the nitrogen sum of the demo's parameter tables: no fraction at the start,
  // the straw afterwards.
  const auto sum_line = [&](std::size_t from) {
    // Cuts out the first N-Summe line at or after `from`, or an empty string if there is none.
    const std::size_t at = r.out.find(" N-Summe im System :", from);
    return at == std::string::npos ? std::string() : r.out.substr(at, r.out.find('\n', at) - at);
  };
  EXPECT_TRUE(sum_line(at_first).ends_with(" kg/ha;  0 OPS-Fraktionen")) << sum_line(at_first);
  EXPECT_TRUE(sum_line(at_second).ends_with(" kg/ha;  1 OPS-Fraktionen")) << sum_line(at_second);
}

TEST_F(demo_test, building_twice_gives_the_same_bytes) {
  // A second build into another folder must give identical bytes in the catalog, the field table,
  // the job file and a parameter table, so nothing in the build may vary between runs.
  scratch_dir again;
  std::string out;
  ASSERT_EQ(build_demo(again.path().string(), out), 0) << out;
  for (const char* f : {"S__DEMO.stc", "FDADEMO.DBF", "DEMO.PRO", "SYSDAT/tlxhrzn.dbf"})
    EXPECT_EQ(read_file((again.path() / "db" / f).string()), read_file(db(f))) << f;
}

} // namespace
} // namespace talix
