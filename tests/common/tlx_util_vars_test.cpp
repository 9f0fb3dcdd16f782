// The system-wide parameter tables and the nitrogen bound in the organic matter of a status.
#include <gtest/gtest.h>

#include <filesystem>

#include "cp437.h"
#include "dbase_f.h"
#include "run_state.h"
#include "test_support.h"
#include "tlx_util.h"

namespace talix {
namespace {

using test::scratch_dir;

// A sysdat folder whose table names are in lower case, as copied from another system.
class sysdat : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.path() / "sysdat");
    write_general({{"TEST", " 99.0", "0.1"}, {"NORM", " 10.0", "0.2"}, {"NORM", " 11.0", "0.3"}});
    db_file::create(dir / "sysdat/tlxopspa.dbf", {{"OPSNAME", 'C', 10, 0}, {"CNR", 'N', 6, 1}},
                    {{"STROH", "  20.0"}, {"GUELLE", "  40.0"}, {"WURZEL", "  80.0"}});
    db_file::create(dir / "sysdat/tlxpflan.dbf", {{"PFLANZE", 'C', 10, 0}, {"TMIN", 'N', 5, 1}},
                    {{"WW", "  1.0"}});
    db_file::create(dir / "sysdat/tlxagchm.dbf", {{"MITTEL", 'C', 10, 0}}, {});
  }
  void write_general(const std::vector<std::vector<std::string>>& rows,
                     const char* cnr_field = "CNR_OBS") {
    db_file::create(dir / "sysdat/tlxaparm.dbf",
                    {{"PARMNAME", 'C', 8, 0}, {cnr_field, 'N', 5, 1}, {"K_STAB", 'N', 5, 2}}, rows);
  }
  // The sysdat path as the programs pass it: DOS style, ending in a backslash, other case.
  std::string path() const { return dir.path().string() + "\\SYSDAT\\"; }
  scratch_dir dir;
  const run_scope scope; // closes the tables a test opens, before its folder goes
};

TEST_F(sysdat, VAR_INIT_opens_the_four_tables_and_selects_NORM) {
  VAR_INIT(path());
  const tlx_vars& v = vars();
  EXPECT_TRUE(v.parmok);
  EXPECT_EQ(v.parmrec, 2);
  EXPECT_EQ(v.parmbez, "NORM");
  EXPECT_EQ(v.allg_parm->parm("K_STAB"), 0.2);
  EXPECT_EQ(v.plantparm->feld1(), "PFLANZE");
  EXPECT_EQ(v.opsparm->feld1(), "OPSNAME");
  EXPECT_EQ(v.pest_parm->feld1(), "MITTEL");
}

// The tables a run opens are closed when it ends, also when it stops, and the tables open
// before it are there again.
TEST_F(sysdat, parameter_tables_belong_to_one_run) {
  VAR_INIT(path());
  const parmspace* outer = vars().allg_parm.get();
  {
    const run_scope run;
    EXPECT_EQ(vars().allg_parm, nullptr);
    EXPECT_FALSE(vars().parmok);
    VAR_INIT(path());
    EXPECT_NE(vars().allg_parm, nullptr);
  }
  EXPECT_EQ(vars().allg_parm.get(), outer);
  EXPECT_EQ(vars().parmbez, "NORM");

  write_general({{"TEST", " 99.0", "0.1"}});
  const auto [code, text] = test::run_to_end([&] {
    const run_scope run;
    VAR_INIT(path());
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(vars().allg_parm.get(), outer);
  EXPECT_TRUE(vars().parmok);
}

TEST_F(sysdat, VAR_INIT_without_NORM_ends_with_code_1) {
  write_general({{"TEST", " 99.0", "0.1"}, {"NORMAL", " 10.0", "0.2"}});
  const auto [code, text] = test::run_to_end([&] { VAR_INIT(path()); });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(text, "Fehler beim Zugriff auf die allgemeinen Parameter !\n");
}

TEST_F(sysdat, VAR_INIT_with_a_missing_table_ends_with_the_table_error) {
  std::filesystem::remove(dir.path() / "sysdat/tlxagchm.dbf");
  const auto [code, text] = test::run_to_end([&] { VAR_INIT(path()); });
  EXPECT_EQ(code, table_missing);
  EXPECT_NE(text.find("TLXAGCHM.DBF nicht gefunden"), std::string::npos) << text;
}

// A status with carbon in layers 1..6 and beyond, and three fractions of which two are in use.
sysstat sample_status() {
  sysstat s;
  for (int j = 1; j <= 6; ++j) {
    s.ks.aos[j] = 100.0 * j; // 2100 in all
    s.ks.sos[j] = 1000.0;    // 6000
  }
  s.ks.aos[7] = s.ks.sos[7] = 5e5; // below the layers that count
  s.opsanz = 2;
  s.ks.ops[1].nr = 3; // WURZEL, CNR 80
  s.ks.ops[2].nr = 1; // STROH, CNR 20
  for (int j = 1; j <= 6; ++j) {
    s.ks.ops[1].c[j] = 80.0;  // 6 * 80 / 80 = 6
    s.ks.ops[2].c[j] = 100.0; // 6 * 100 / 20 = 30
    s.ks.ops[3].c[j] = 1e6;   // not in use
  }
  return s;
}

TEST_F(sysdat, organic_nitrogen_of_a_status) {
  VAR_INIT(path());
  const sysstat s = sample_status();
  EXPECT_DOUBLE_EQ(obs_c(s), 8100);
  EXPECT_DOUBLE_EQ(obs_n(s), 810);
  EXPECT_DOUBLE_EQ(ops_n(s), 36);
  EXPECT_DOUBLE_EQ(os_n(s), 846);
  sysstat none = s;
  none.opsanz = 0;
  EXPECT_EQ(ops_n(none), 0);
}

TEST_F(sysdat, missing_nitrogen_parameters_stop_with_error_19) {
  const std::string cnr = cp("Dem Parameter CNR konnte kein Wert zugewiesen werden !");
  struct fault {
    const char* what;
    void (*spoil)(sysstat&);
    double (*routine)(const sysstat&);
    std::string message;
  };
  const fault faults[] = {
      {"set beyond the OPS table", [](sysstat& s) { s.ks.ops[2].nr = 4; }, ops_n, cnr},
      {"record number 0", [](sysstat& s) { s.ks.ops[1].nr = 0; }, ops_n, cnr},
      {"os_n passes it on", [](sysstat& s) { s.ks.ops[2].nr = 9; }, os_n, cnr},
  };
  for (const auto& f : faults) {
    VAR_INIT(path());
    sysstat s = sample_status();
    f.spoil(s);
    const auto [code, text] = test::run_to_end([&] { f.routine(s); });
    EXPECT_EQ(code, 19) << f.what;
    EXPECT_EQ(text.rfind(f.message, 0), 0u) << f.what << ": " << text;
  }
  write_general({{"NORM", " 10.0", "0.2"}}, "CNR_OB");
  VAR_INIT(path());
  const auto [code, text] = test::run_to_end([&] { obs_n(sample_status()); });
  EXPECT_EQ(code, 19);
  EXPECT_EQ(text.rfind(cp("Dem Parameter CNR_OBS konnte kein Wert zugewiesen werden !"), 0), 0u)
      << text;
}

} // namespace
} // namespace talix
