// The start state routines against values computed here from the formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "console.h"
#include "dbparm.h"
#include "run_state.h"
#include "soil_fixture.h"
#include "soilprf3.h"
#include "test_support.h"
#include "tlx_vars.h"

namespace talix {
namespace {

using test::default_db;
using test::expect_r6;
using test::scratch_dir;
using test::soil_db;
using test::wmz_by_table;

class startstat_test : public ::testing::Test {
protected:
  void SetUp() override {
    install_virtual_console();
    db = default_db();
    db.profiles.push_back({"ELF", {3, 11}, {"AP", "BV"}});
    db.profiles.push_back({"EINS", {1}, {"AP"}});
  }
  soilprofil profile(const std::string& site) {
    db.write(dir.path().string());
    vars().allg_parm = std::make_unique<parmspace>(dir / "sysdat/TLXAPARM.DBF");
    long rec = 0;
    std::string name = "NORM";
    vars().allg_parm->select(rec, name);
    return soilprofil(dir / "sysdat/", site);
  }
  scratch_dir dir;
  const run_scope scope; // closes the general table a test opens, before its folder goes
  soil_db db;
  sysstat s;
};

TEST_F(startstat_test, temperature_follows_the_annual_cycle_and_depth) {
  // Day 35 is the coldest surface day: 0 at the top, the layers rising towards LTEM.
  temp_init(0, 8, "20230204", s);
  EXPECT_EQ(s.ks.botem[1], 0.0);
  expect_r6(s.ks.botem[20], 8.0 * 19 / 29); // 5.24...
  expect_r6(s.ks.botem[11], 8.0 * 10 / 29);
  // 15 July (day 196).
  temp_init(0, 8.5, "20230715", s);
  const double tofl = 8.5 - 8.5 * std::cos((196 - 35) * 2 * std::numbers::pi / 365);
  expect_r6(s.ks.botem[1], tofl);
  for (int i : {2, 7, 20})
    expect_r6(s.ks.botem[i], tofl + (8.5 - tofl) * (i - 1) / 29);
}

TEST_F(startstat_test, moisture_rises_to_field_capacity_with_the_asked_mean) {
  const soilprofil p = profile("ELF"); // AP 1-3 (FK 36, PWP 12), BV 4-11 (FK 34, PWP 14)
  moist_init(1.0, p, s);
  for (int i = 1; i <= 11; ++i)
    EXPECT_EQ(s.ks.bofeu[i], p.fkap[i]) << i;

  moist_init(0.5, p, s); // k = 0.1
  expect_r6(s.ks.bofeu[1], 12.0);
  expect_r6(s.ks.bofeu[6], 14.0 + 20.0 * 0.5);
  expect_r6(s.ks.bofeu[11], 34.0);
  double share = 0;
  for (int i = 1; i <= 11; ++i)
    share += (s.ks.bofeu[i] - p.pwp[i]) / (p.fkap[i] - p.pwp[i]);
  expect_r6(share / 11, 0.5);
  EXPECT_EQ(s.ks.bofeu[12], 0.0); // below the profile nothing is set

  moist_init(0.8, p, s);
  for (int i = 1; i <= 11; ++i)
    expect_r6(s.ks.bofeu[i], p.pwp[i] + (p.fkap[i] - p.pwp[i]) * (1 - 0.04 * (11 - i)),
              std::to_string(i));
}

TEST_F(startstat_test, one_layer_profile_gets_the_asked_share) {
  const soilprofil p = profile("EINS");
  ASSERT_EQ(p.btief, 1);
  moist_init(0.6, p, s);
  expect_r6(s.ks.bofeu[1], 12.0 + 24.0 * 0.6);
  EXPECT_TRUE(std::isfinite(s.ks.bofeu[1]));
}

TEST_F(startstat_test, mineral_nitrogen_from_level) {
  const soilprofil p = profile("LOESS");
  s.ks.amn[2] = 5;
  nmin_init(2.0, p, s);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(s.ks.nin[i], p.nin_0[i]) << i;
    EXPECT_EQ(s.ks.amn[i], 0.0) << i;
  }
  nmin_init(0.5, p, s); // AP 12 - 4*1.5 = 6; C 3 - 1.5 = 1.5
  expect_r6(s.ks.nin[1], 6.0);
  expect_r6(s.ks.nin[12], 1.5);
  nmin_init(-2.0, p, s); // C: 3 - 4 < 0 is raised to 0.1
  expect_r6(s.ks.nin[12], 0.1);
}

TEST_F(startstat_test, organic_pools_in_the_ratio_of_the_turnover_rates) {
  const soilprofil p = profile("LOESS"); // FAT of AP 14; NORM: K_STAB 0.006, K_AKT 0.002
  s.ks.aos[4] = s.ks.sos[4] = 0;
  cums_init(650, 8.5, 1.5, p, s);
  const double per_layer = 1.5 * 683 / wmz_by_table(14, 650, 8.5) * 100 / 3;
  for (int i = 1; i <= 3; ++i) {
    expect_r6(s.ks.aos[i], per_layer / 4, std::to_string(i));
    expect_r6(s.ks.sos[i], per_layer * 3 / 4, std::to_string(i));
  }
  EXPECT_EQ(s.ks.aos[4], 0.0);

  // Equal rates split the pools in halves.
  db.aparm[1].k_akt = db.aparm[1].k_stab;
  const soilprofil q = profile("LOESS");
  cums_init(300, 9, 2, q, s); // precipitation below 450 counts as 450
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(s.ks.aos[i], s.ks.sos[i]);
  expect_r6(s.ks.aos[1] * 6, 2.0 * 683 / wmz_by_table(14, 450, 9) * 100);
}

TEST_F(startstat_test, missing_turnover_rate_stops_with_19) {
  const soilprofil p = profile("LOESS");
  // A general table without K_AKT.
  vars().allg_parm.reset();
  db_file::create(dir / "sysdat/TLXAPARM.DBF", {{"NAME", 'C', 10, 0}, {"K_STAB", 'N', 8, 4}},
                  {{"NORM", "0.0060"}});
  vars().allg_parm = std::make_unique<parmspace>(dir / "sysdat/TLXAPARM.DBF");
  const test::ending e = test::run_to_end([&] { cums_init(650, 8.5, 1.5, p, s); });
  EXPECT_EQ(e.code, 19);
  EXPECT_NE(e.transcript.find("Dem Parameter K_AKT konnte kein Wert zugewiesen werden !"),
            std::string::npos)
      << e.transcript;
}

TEST_F(startstat_test, general_values_of_a_fresh_status) {
  const soilprofil p = profile("LOESS");
  // Values a working state might hold before; all of them must be reset.
  for (int i = 1; i <= 20; ++i)
    s.ks.bofeu[i] = s.ks.nin[i] = s.ks.amn[i] = 7;
  s.ks.snow = s.ks.nobfl = 3;
  s.ks.ops[6].c[6] = 4;
  s.ks.ops[2].nr = 5;
  s.ks.pnr = 9;
  s.ks.kumpflent = 50;
  s.ks.wutief = 4;
  s.ks.legans = true;
  s.ks.forts = 2;
  allg_init("20230101", "ABCDEFGH", p, s);
  EXPECT_EQ(s.ks.tag, 0); // 1 January: the end of the year before
  EXPECT_EQ(s.ks.jahr, 2023);
  EXPECT_EQ(s.ks.schlag, "ABCDEF");
  EXPECT_EQ(s.ks.bofeu[12], 7.0); // within the profile untouched
  for (int i = 13; i <= 20; ++i) {
    EXPECT_EQ(s.ks.bofeu[i], 0.0);
    EXPECT_EQ(s.ks.nin[i], 0.0);
    EXPECT_EQ(s.ks.amn[i], 0.0);
  }
  EXPECT_EQ(s.ks.snow, 0.0);
  EXPECT_EQ(s.ks.nobfl, 0.0);
  EXPECT_EQ(s.ks.ops[6].c[6], 0.0);
  EXPECT_EQ(s.ks.ops[2].nr, 0);
  EXPECT_EQ(s.ks.pnr, 0);
  EXPECT_EQ(s.ks.kumpflent, 0.0);
  EXPECT_EQ(s.ks.wutief, 0.0);
  EXPECT_FALSE(s.ks.legans);
  EXPECT_TRUE(s.ks.besruh);
  EXPECT_EQ(s.ks.forts, 0);

  allg_init("20240301", "___10", p, s);
  EXPECT_EQ(s.ks.tag, 60); // 1 March of a leap year is day 61
  EXPECT_EQ(s.ks.schlag, "___10");
}

} // namespace
} // namespace talix
