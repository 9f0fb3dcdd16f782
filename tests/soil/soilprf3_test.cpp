#include "soilprf3.h"

#include <gtest/gtest.h>

#include <functional>

#include "console.h"
#include "cp437.h"
#include "dbparm.h"
#include "real6.h"
#include "run_state.h"
#include "soil_fixture.h"
#include "test_support.h"
#include "tlx_vars.h"

namespace talix {
namespace {

using test::default_db;
using test::scratch_dir;
using test::soil_db;

// Profile values are kept as 6-byte reals.
double r6(double x) {
  return round_real6(x);
}

class profile_test : public ::testing::Test {
protected:
  void SetUp() override { install_virtual_console(); }
  // The general table as the prognosis has it: open, standing on set NORM.
  void open_general() {
    vars().allg_parm = std::make_unique<parmspace>(sysdat() + "TLXAPARM.DBF");
    long rec = 0;
    std::string name = "NORM";
    ASSERT_TRUE(vars().allg_parm->select(rec, name));
  }
  std::string sysdat() const { return dir / "sysdat/"; }
  soilprofil build(const soil_db& db, const std::string& site,
                   profile_variant v = profile_variant::startgen) {
    db.write(dir.path().string());
    return soilprofil(sysdat(), site, v);
  }
  scratch_dir dir;
  const run_scope scope; // closes the general table a test opens, before its folder goes
};

TEST_F(profile_test, layers_take_their_horizon_and_the_last_layer_fills_the_rest) {
  // LOESS: AP to layer 3, BV to 8, C to 12.
  const soilprofil p = build(default_db(), "LOESS");
  EXPECT_EQ(p.btief, 12);
  EXPECT_EQ(p.kdepth, 3);
  for (int j = 1; j <= 3; ++j)
    EXPECT_EQ(p.hhth[j], 3) << j;
  for (int j = 4; j <= 8; ++j)
    EXPECT_EQ(p.hhth[j], 5) << j;
  for (int j = 9; j <= 12; ++j)
    EXPECT_EQ(p.hhth[j], 4) << j;
  EXPECT_EQ(p.hbez[3], "AP");
  EXPECT_EQ(p.hbez[4], "BV");
  EXPECT_EQ(p.hbez[12], "C");
  EXPECT_EQ(p.fkap[2], r6(36.0));
  EXPECT_EQ(p.pwp[5], r6(14.0));
  EXPECT_EQ(p.nin_0[10], r6(3.0));
  EXPECT_EQ(p.k_nin[1], r6(4.0));
  EXPECT_EQ(p.fat[1], r6(14.0));
  EXPECT_EQ(p.lambda[6], r6(0.30));
  EXPECT_EQ(p.ct[1], r6(1.2));
  EXPECT_EQ(p.cif, r6(0.05));
  // Below the profile the densities, HKAP and the name of layer 12 repeat.
  for (int j = 13; j <= 20; ++j) {
    EXPECT_EQ(p.trd_0[j], r6(1.60)) << j;
    EXPECT_EQ(p.tsd[j], r6(2.65)) << j;
    EXPECT_EQ(p.hkap[j], r6(0.7)) << j;
    EXPECT_EQ(p.hbez[j], "C") << j;
  }
  EXPECT_TRUE(p.tiefboden.empty());
  // No drainage: the effect is 1.
  EXPECT_EQ(p.Dr_Depth, 0);
  EXPECT_EQ(p.Dr_Effct, r6(1.0));
}

TEST_F(profile_test, derived_values_follow_the_densities) {
  soil_db db = default_db();
  db.horizons[1].trd = 1.5;
  db.horizons[1].tsd = 2.65;
  const soilprofil p = build(db, "LOESS");
  EXPECT_NEAR(p.pvol[4], (1 - 1.5 / 2.65) * 100, 1e-9); // 43.396...
  EXPECT_NEAR(p.pvol[4], 43.396, 1e-3);
  // AP: TRD 1.45, CT 1.2, K_TRD -0.08.
  const double d = 1.45 - 1.2 * -0.08;
  EXPECT_NEAR(p.a_h[1], d * 0.5 / -0.08, 1e-9);
  EXPECT_NEAR(p.a_h_q[1], (d * 0.5 / -0.08) * (d * 0.5 / -0.08), 1e-8);
  EXPECT_NEAR(p.c_k[2], -2.5 * d * d / -0.08, 1e-8);
}

TEST_F(profile_test, drained_profile_deeper_than_twenty_layers) {
  // TIEF: AP to 3, C to 25, drained at 9 with effect 0.4.
  const soilprofil p = build(default_db(), "TIEF");
  EXPECT_EQ(p.btief, 20);
  EXPECT_EQ(p.hhth[20], 22);
  EXPECT_EQ(p.Dr_Depth, 9);
  EXPECT_EQ(p.Dr_Effct, r6(0.4));
  const auto& deep = p.tiefboden.schichten();
  ASSERT_EQ(deep.size(), 5u);
  for (std::size_t i = 0; i < deep.size(); ++i) {
    EXPECT_EQ(deep[i].nr, 21 + static_cast<int>(i));
    EXPECT_EQ(deep[i].dispers, r6(1.0));
    EXPECT_EQ(deep[i].fkap, r6(30.0));
    EXPECT_EQ(deep[i].bofeu, r6(30.0));
    EXPECT_EQ(deep[i].lmd, r6(0.25));
    EXPECT_EQ(deep[i].nin, r6(0.0));
  }
}

TEST_F(profile_test, prognosis_variant_reads_the_dispersion_from_the_first_general_record) {
  soil_db db = default_db();
  db.write(dir.path().string());
  open_general();
  ASSERT_EQ(vars().allg_parm->recno(), 2); // NORM is the second record
  const soilprofil p(sysdat(), "TIEF", profile_variant::prognosis);
  EXPECT_EQ(p.disp_kf, r6(0.25)); // record 1, not NORM's 0.4
  EXPECT_EQ(vars().allg_parm->recno(), 1);
  const auto& deep = p.tiefboden.schichten();
  ASSERT_EQ(deep.size(), 5u);
  EXPECT_NEAR(deep[0].dispers, 1 - 0.25 * 10.0 / 30.0, 1e-11);
  for (std::size_t i = 1; i < deep.size(); ++i)
    EXPECT_EQ(deep[i].dispers, r6(1.0));
  for (const auto& l : deep)
    EXPECT_EQ(l.pwp, r6(10.0));
  // Apart from these, the layers are those of the start profile.
  const soilprofil s(sysdat(), "TIEF");
  EXPECT_EQ(s.btief, p.btief);
  for (int j = 1; j <= 20; ++j) {
    EXPECT_EQ(s.fkap[j], p.fkap[j]);
    EXPECT_EQ(s.a_h[j], p.a_h[j]);
    EXPECT_EQ(s.pvol[j], p.pvol[j]);
  }
}

TEST_F(profile_test, bulk_density_without_carbon_term) {
  soil_db db = default_db();
  db.horizons[1].k_trd = 0; // BV
  db.write(dir.path().string());
  open_general();
  // The prognosis accepts the horizon and leaves its carbon terms at 0.
  const soilprofil p(sysdat(), "LOESS", profile_variant::prognosis);
  EXPECT_EQ(p.a_h[4], 0.0);
  EXPECT_EQ(p.c_k[8], 0.0);
  EXPECT_NE(p.a_h[1], 0.0);
  EXPECT_EQ(p.trd[4], r6(1.55));
  // The start profile would divide by it and refuses the horizon.
  const test::ending e = test::run_to_end([&] { soilprofil(sysdat(), "LOESS"); });
  EXPECT_EQ(e.code, 24);
  EXPECT_NE(e.transcript.find("Horizont BV: K_TRD ist 0"), std::string::npos);
}

TEST_F(profile_test, topsoil_depth_stays_zero_without_topsoil_horizon) {
  soil_db db = default_db();
  db.horizons[0].krume = 0;
  EXPECT_EQ(build(db, "LOESS").kdepth, 0);
}

TEST_F(profile_test, horizons_beyond_nine_share_the_type_fields) {
  soil_db db = default_db();
  // Ten horizons of one layer each; HRZ1 names AP, HRZ2..9 BV: horizon 10 takes HRZ1.
  db.profiles.push_back({"ZEHN",
                         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                         {"AP", "BV", "BV", "BV", "BV", "BV", "BV", "BV", "BV"}});
  const soilprofil p = build(db, "ZEHN");
  EXPECT_EQ(p.btief, 10);
  EXPECT_EQ(p.hbez[9], "BV");
  EXPECT_EQ(p.hbez[10], "AP");
  EXPECT_EQ(p.kdepth, 10); // the last topsoil horizon sets it
}

TEST_F(profile_test, stops_on_missing_and_inconsistent_data) {
  struct stop_case {
    const char* what;
    std::function<void(soil_db&)> change;
    std::string site;
    int code;
    const char* message;
  };
  const std::vector<stop_case> cases = {
      {"site missing", [](soil_db&) {}, "MOOR", 24, " TEC 24:"},
      {"horizon type missing", [](soil_db& db) { db.profiles[0].hrz[1] = "XY"; }, "LOESS", 24,
       " TEC 24:"},
      {"horizon parameter missing", [](soil_db& db) { db.horizon_fields_left_out = {"LAMBDA"}; },
       "LOESS", 19, "Dem Parameter LAMBDA konnte kein Wert zugewiesen werden !"},
      {"profile without layers", [](soil_db& db) { db.profiles[0].hanz = 0; }, "LOESS", 24,
       " TEC 24:"},
      {"horizon ending above the one before",
       [](soil_db& db) {
         db.profiles[0].h = {3, 2, 12};
       },
       "LOESS", 24, " TEC 24:"},
      {"particle density 0", [](soil_db& db) { db.horizons[2].tsd = 0; }, "LOESS", 24,
       "Horizont C: TSD ist 0"},
      // Layer numbers are 16-bit; a bigger one would fill the deep-soil list as far as memory goes.
      {"layer number beyond 16 bits",
       [](soil_db& db) {
         db.profiles[0].h = {3, 8, 40000};
       },
       "LOESS", 24, "Profil LOESS: H3 = 40000 ist keine Schichtnummer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    soil_db db = default_db();
    c.change(db);
    db.write(dir.path().string());
    const test::ending e = test::run_to_end([&] { soilprofil(sysdat(), c.site); });
    EXPECT_EQ(e.code, c.code);
    EXPECT_NE(e.transcript.find(cp(c.message)), std::string::npos) << e.transcript;
  }
}

TEST_F(profile_test, start_nitrogen_of_a_layer) {
  const soilprofil p = build(default_db(), "LOESS");
  EXPECT_EQ(p.put_nin0(1, 2.0), r6(12.0));       // level 2: NIN0
  EXPECT_EQ(p.put_nin0(1, 3.5), r6(18.0));       // 12 + 4 * 1.5
  EXPECT_EQ(p.put_nin0(10, 0.0), r6(1.0));       // 3 + 1 * -2
  EXPECT_NEAR(p.put_nin0(10, -1.0), 0.1, 1e-12); // 3 - 3 = 0 is raised to 0.1
  EXPECT_NEAR(p.put_nin0(1, -10.0), 0.1, 1e-12); // negative is raised too
  layer_array f{};
  f[4] = -1;
  p.put_fkap(3, f);
  EXPECT_EQ(f[3], r6(36.0));
  EXPECT_EQ(f[4], -1); // beyond ix stays
}

} // namespace
} // namespace talix
