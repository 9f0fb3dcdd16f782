/*
 * Tests catapply: first its list parser and job renumbering on hand-written text, then the whole
 * tool on the demo database after a packcat run. The demo test checks the field table against the
 * list, the job file against renumber_job of the old job, and that tlxprog still reports. It then
 * makes the catalog newer than the list and expects exit code 24 with the field table unchanged,
 * and a run without arguments to exit with 64.
 */
#include "catapply.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>

#include "dbase_f.h"
#include "field_id.h"
#include "run_state.h"
#include "test_support.h"

namespace talix::catapply {
namespace {

using test::read_file;
using test::run_program;
using test::scratch_dir;

TEST(catapply, reads_the_list_and_renumbers_only_the_element_of_listed_fields) {
  // Each line holds a schlag, a first and a last number; two lines give two chains in file order.
  const catalog_list list = parse_list(" ___10,   1,   3\r\n ___20,   4,   4\r\n");
  ASSERT_TRUE(list.ok);
  ASSERT_EQ(list.chains.size(), 2u);
  EXPECT_EQ(list.chains[1].schlag, "___20");
  EXPECT_EQ(list.chains[1].first, 4);
  EXPECT_EQ(list.chains[0].last, 3);
  // A line with only two values, or with a value that is not a number, makes the whole list fail.
  EXPECT_FALSE(parse_list(" ___10,   1\r\n").ok);
  EXPECT_FALSE(parse_list(" ___10,   x,   3\r\n").ok);

  // Only the fourth token changes, and only for a listed field: ___10 with 17 becomes 3, the last
  // of its chain, and ___20 with 123 becomes 4; the unlisted ___30 keeps its line byte for byte,
  // tabs and double spaces included, and the line endings stay as they were.
  EXPECT_EQ(renumber_job("___10 LS1 DEMO 17 0.1 4 -1.2 Feld 20\r\n"
                         "___30  LS1\tDEMO   9 0.1 4 -1.2 Feld 30\r\n"
                         "___20 LS1 DEMO 123 0.1 4 -1.2 Feld 20",
                         list.chains),
            "___10 LS1 DEMO 3 0.1 4 -1.2 Feld 20\r\n"
            "___30  LS1\tDEMO   9 0.1 4 -1.2 Feld 30\r\n"
            "___20 LS1 DEMO 4 0.1 4 -1.2 Feld 20");
}

// The demo after PACKCAT: the field table and the job file follow the compacted catalog, and
// TLXPROG reports on it again (it would stop on a status of another field).
TEST(catapply, applies_the_list_of_a_packcat_run_on_the_demo) {
  scratch_dir dir;
  std::string bin = test::program_path("");
  // program_path("") ends in '/'; dropping it leaves the bin folder alone for the build script.
  bin.pop_back();
  const std::string db = dir / "db";
  const std::string cmd = "bash '" + test::source_path("demo/build-demo.sh") + "' '" + db + "' '" +
                          bin + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The job as it was before is kept so the expected result can be worked out with renumber_job
  // later.
  const std::string job_before = read_file(db + "/DEMO.PRO");

  ASSERT_EQ(run_program("packcat", {"S__DEMO"}, db).exit_code, 0);
  // The old job and field table now point at elements that moved: catapply mends both.
  const auto r = run_program("catapply", {"DB=DEMO", "JOB=DEMO.PRO"}, db);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("DEMO.PRO renumbered"), std::string::npos) << r.out;
  const catalog_list list = parse_list(read_file(db + "/CATALOG.$$$"));
  ASSERT_TRUE(list.ok);
  ASSERT_FALSE(list.chains.empty());
  {
    const run_scope scope;
    db_file fda(db + "/FDADEMO.DBF");
    for (const chain_line& c : list.chains) {
      ASSERT_TRUE(find_field(fda, c.schlag)) << c.schlag;
      // STATUSANF and STATUSEND of each listed field now hold the first and last numbers of its
      // chain.
      EXPECT_EQ(fda.get_real("STATUSANF"), c.first) << c.schlag;
      EXPECT_EQ(fda.get_real("STATUSEND"), c.last) << c.schlag;
    }
  }
  EXPECT_EQ(read_file(db + "/DEMO.PRO"), renumber_job(job_before, list.chains));
  const auto report = run_program("tlxprog", {"DEMO.PRO", "DEMO.PXT"}, db);
  EXPECT_EQ(report.exit_code, 0) << report.out << report.err;

  // A catalog changed after the compaction makes the list stale: refused, nothing touched.
  const std::string fda_now = read_file(db + "/FDADEMO.DBF");
  const std::string stc = db + "/S__DEMO.stc";
  // The catalog's time is set five seconds past the list's, so the list now counts as older than
  // the catalog.
  const auto later =
      std::filesystem::last_write_time(db + "/CATALOG.$$$") + std::chrono::seconds(5);
  std::filesystem::last_write_time(stc, later);
  const auto stale = run_program("catapply", {"DB=DEMO", "JOB=DEMO.PRO"}, db);
  EXPECT_EQ(stale.exit_code, 24);
  EXPECT_NE(stale.err.find("is older than"), std::string::npos) << stale.err;
  EXPECT_EQ(read_file(db + "/FDADEMO.DBF"), fda_now);

  // A run with no arguments is refused with exit code 64.
  EXPECT_EQ(run_program("catapply", {}, db).exit_code, 64);
}

} // namespace
} // namespace talix::catapply
