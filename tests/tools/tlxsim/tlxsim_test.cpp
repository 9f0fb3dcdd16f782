/*
 * Tests tlxsim, which continues a field's chain of statuses in the catalog S__TEST.stc up to the
 * BIS= date. Each test writes a small soil database with soil_db, makes the start status with
 * startgen, runs tlxsim in process, and decodes the catalog into fixed-size elements, element k at
 * index k, linked through vor and next. The checks cover weekly dates, sowing, organic matter,
 * rest and harvest, and the conservation of nitrogen. They also cover the prognosis job line, one
 * run matching two, and refusals that must leave the catalog and the field table untouched.
 */
#include "tlxsim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>
#include <sstream>

#include "console.h"
#include "dbase_f.h"
#include "process.h"
#include "soil_fixture.h"
#include "startgen.h"
#include "test_support.h"
#include "tlx_vars.h"
#include "tlxstat.h"

namespace talix {
namespace {

namespace fs = std::filesystem;
using test::default_db;
using test::field_text;
using test::read_file;
using test::scratch_dir;
using test::soil_db;

std::vector<status_element> catalog_elements(const std::string& catalog) {
  // Cuts the catalog into elements of status_element_size bytes; a partial element at the end is
  // dropped.
  const std::string bytes = read_file(catalog);
  std::vector<status_element> out;
  for (std::size_t k = 0; k + status_element_size <= bytes.size(); k += status_element_size)
    out.push_back(decode_status(reinterpret_cast<const std::uint8_t*>(bytes.data()) + k));
  return out;
}

// The nitrogen of a status, mineral, organic and taken up, kg N/ha (CNR_OBS 10; STROH 80,
// GUELLE 8 by record).
double total_n(const statrec& s) {
  // Adds taken-up N, the mineral N of 20 layers, the six organic pools at C/N 10, and each
  // fraction's carbon at the ratio of its record. Empty fraction slots have nr 0 and add nothing.
  double n = s.kumpflent;
  for (int i = 1; i <= 20; ++i)
    n += s.nin[i] + s.amn[i];
  for (int j = 1; j <= 6; ++j)
    n += (s.aos[j] + s.sos[j]) / 10;
  for (int f = 1; f <= 6; ++f)
    for (int j = 1; j <= 6; ++j)
      if (s.ops[f].nr) n += s.ops[f].c[j] / (s.ops[f].nr == 1 ? 80 : 8);
  return n;
}

class tlxsim_test : public ::testing::Test {
protected:
  void SetUp() override {
    screen = &install_virtual_console();
    db = default_db();
    // The field table gets seven more columns, so a test can set a crop, a sowing date, an organic
    // matter application, a name and a rest for each field through extra.
    for (const field_spec& f : std::vector<field_spec>{{"KULTUR", 'C', 10, 0},
                                                       {"SAATDAT", 'D', 8, 0},
                                                       {"OPSNAME", 'C', 10, 0},
                                                       {"OPSDAT", 'D', 8, 0},
                                                       {"OPS_C", 'N', 6, 0},
                                                       {"NAME", 'C', 20, 0},
                                                       {"NREST", 'N', 5, 1}})
      db.field_layout.push_back(f);
  }
  std::string path() const { return dir.path().string(); }
  std::string catalog() const { return dir / "S__TEST.stc"; }
  std::string fda() const { return dir / "FDATEST.DBF"; }
  void start(const std::string& schlag) {
    // Makes the field's start status through startgen, which must succeed.
    ASSERT_EQ(startgen::run({"DB=TEST", "S=" + schlag, "PTH=" + path()}), 0);
  }
  int sim(const std::string& schlag, const std::string& bis, std::vector<std::string> more = {}) {
    // Keys are given in lower case; more adds keys such as JOB=.
    std::vector<std::string> args = {"db=test", "s=" + schlag, "bis=" + bis, "pth=" + path()};
    args.insert(args.end(), more.begin(), more.end());
    return tlxsim::run(args);
  }
  scratch_dir dir;
  soil_db db;
  virtual_presenter* screen = nullptr;
};

TEST_F(tlxsim_test, continues_the_chain_weekly_with_sowing_and_organic_matter) {
  db.fields[0].extra = {{"KULTUR", "WW"},       {"SAATDAT", "20231001"}, {"OPSNAME", "STROH"},
                        {"OPSDAT", "20230910"}, {"OPS_C", "3000"},       {"NAME", "Am Weg"}};
  db.write(path());
  start("___10"); // element 1, end of 31 August 2023 (day 243)
  ASSERT_EQ(sim("___10", "20231015", {"JOB=" + (dir / "TEST.PRO")}), 0);

  const auto e = catalog_elements(catalog());
  ASSERT_EQ(e.size(), 9u); // element 0, the start, seven successors
  // 31 August is day 243. Weekly steps reach 285, then one short step ends on the BIS date, 15
  // October, day 288.
  const int tags[] = {243, 250, 257, 264, 271, 278, 285, 288};
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(e[k].info.tag, tags[k - 1]);
    EXPECT_EQ(e[k].info.jahr, 2023);
    EXPECT_EQ(e[k].info.schlag, "___10");
    // Element 1 starts the chain with no predecessor, and element 8 ends it.
    EXPECT_EQ(e[k].vor, k == 1 ? -1 : k - 1);
    EXPECT_EQ(e[k].next, k == 8 ? -1 : k + 1);
  }
  EXPECT_EQ(field_text(fda(), 1, "STATUSANF"), "1");
  EXPECT_EQ(field_text(fda(), 1, "STATUSEND"), "8");

  // Straw on 10 September (day 253) is fraction 1 from element 3 on.
  EXPECT_EQ(e[2].info.ops[1].nr, 0);
  // Element 3 is day 257, the first status after the straw on day 253. Its 3000 kg C went 1000
  // each into layers 1 to 3, and layer 4 got none.
  EXPECT_EQ(e[3].info.ops[1].nr, 1);
  EXPECT_GT(e[3].info.ops[1].c[1], 0.0);
  EXPECT_LT(e[3].info.ops[1].c[1], 1000.0); // decomposing from 1000 in each of layers 1-3
  EXPECT_EQ(e[3].info.ops[1].c[4], 0.0);
  // Wheat sown on 1 October (day 274) from element 6 on.
  EXPECT_EQ(e[5].info.pnr, 0);
  // Element 6 is day 278, the first status after sowing on day 274; the crop runs 275 days.
  const statrec& sown = e[6].info;
  EXPECT_EQ(sown.pnr, 1);
  EXPECT_EQ(sown.veganf, 274);
  EXPECT_EQ(sown.vegend, 274 + 275);
  EXPECT_EQ(sown.nvirt, 210.0);
  EXPECT_FALSE(sown.besruh); // October is warm enough
  EXPECT_GT(sown.wutief, 1.0);
  EXPECT_GT(e[8].info.kumpflent, sown.kumpflent);
  // Nitrogen is only moved about: what the start had plus the straw's.
  const double n0 = total_n(e[1].info);
  for (int k = 2; k <= 8; ++k)
    EXPECT_NEAR(total_n(e[k].info), n0 + (k >= 3 ? 3000.0 / 80 : 0), 1e-6) << k;
  // Soil temperature as the start status has it, for the status day.
  const double tofl = 8.5 - 8.5 * std::cos((288 - 35) * 2 * std::numbers::pi / 365);
  EXPECT_NEAR(e[8].info.botem[1], tofl, 1e-9);

  // The job line for the prognosis: the wmz curve of the site (FAT 14, NIED 650, LTEM 8.5).
  std::istringstream job(read_file(dir / "TEST.PRO"));
  std::string schlag, profil, daba, recno, c, a, p, name, rest, extra;
  // The line holds the field, profile, database and element, then the curve's c, a and phase, the
  // name and the rest.
  job >> schlag >> profil >> daba >> recno >> c >> a >> p >> name >> rest;
  EXPECT_EQ(schlag + " " + profil + " " + daba + " " + recno, "___10 LOESS TEST 8");
  // t = 2.5 / 3.5 ≈ 0.714 blends the two class formulas. wmz comes to about 37.34, so c ≈ 0.102295
  // and a ≈ 5.942497, as in the line below.
  const double t = (14 - 11.5) / (15 - 11.5); // between the classes of 11.5 and 15 % fine soil
  const double wmz = (1 - t) * (3.0629 * 8.5 + 0.003204 * 650 + 14.5547) +
                     t * (2.1824 * 8.5 - 0.009797 * 650 + 23.0218);
  EXPECT_NEAR(std::stod(c), wmz / 365, 1e-6);
  EXPECT_NEAR(std::stod(a), wmz / (2 * std::numbers::pi), 1e-6);
  // The phase puts the curve's minimum on day 35: -π/2 - 0.6025 ≈ -2.173294.
  EXPECT_NEAR(std::stod(p), -std::numbers::pi / 2 - 2 * std::numbers::pi * 35 / 365, 1e-6);
  // The blank in "Am Weg" becomes an underscore, which keeps the line at nine words.
  EXPECT_EQ(name, "Am_Weg");
  EXPECT_EQ(rest, "40.0");
  EXPECT_FALSE(job >> extra);
  // The line byte for byte: nine words apart by one blank, a line feed at its end.
  EXPECT_EQ(read_file(dir / "TEST.PRO"),
            "___10 LOESS TEST 8 0.102295 5.942497 -2.173294 Am_Weg 40.0\n");
  // Seven statuses beyond the start fill elements 2 to 8.
  EXPECT_NE(screen->transcript.find("___10: 31.08.23 -> 15.10.23, 7 statuses (elements 2..8)"),
            std::string::npos)
      << screen->transcript;
}

TEST_F(tlxsim_test, the_daily_time_sums_to_the_curve_of_the_job_line) {
  // F(d) is the effective time summed up to day d for a year total of 40. Its daily steps must
  // follow the cosine curve at each day's midpoint to within 1e-3.
  const tlxsim::wmz_curve curve(40);
  double sum = 0;
  for (int d = 1; d <= 365; ++d) {
    const double daily = 40.0 / 365 * (1 - std::cos(2 * std::numbers::pi * (d - 0.5 - 35) / 365));
    sum += curve.F(d) - curve.F(d - 1);
    EXPECT_NEAR(curve.F(d) - curve.F(d - 1), daily, 1e-3) << d;
  }
  // The cosine integrates to zero over a whole year, so the 365 steps add up to exactly 40.
  EXPECT_NEAR(sum, 40, 1e-9);
  // At day 35.5 the cosine is 1, so the rate there is zero.
  EXPECT_NEAR(curve.F(35.5) - curve.F(34.5), 0, 1e-5); // the coldest day has almost none
}

TEST_F(tlxsim_test, new_year_rest_and_harvest) {
  db.crops[0].vegdau = 30; // WW ends 30 days after sowing
  for (auto& f : db.fields)
    f.startdat = "20231201";
  db.fields[1].extra = {{"KULTUR", "RAPS"}, {"SAATDAT", "20231210"}}; // ___20
  db.fields[2].extra = {{"KULTUR", "WW"}, {"SAATDAT", "20231210"}};   // 12-3
  db.write(path());
  start("___20");
  start("12-3");
  ASSERT_EQ(sim("___20", "20240120"), 0);
  ASSERT_EQ(sim("12-3", "20240120"), 0);
  const auto e = catalog_elements(catalog());
  // Each chain: start (day 334) and statuses on days 341, 348, 355, 362, 4, 11, 18, 20.
  ASSERT_EQ(e.size(), 1u + 2 * 9);
  // Both start statuses are written before either run, so elements 1 and 2 are the starts. ___20
  // then holds elements 3 to 10: days 341, 348, 355, 362, then day 4 at element 7.
  const statrec& rape_jan4 = e[7].info;
  EXPECT_EQ(rape_jan4.schlag, "___20");
  EXPECT_EQ(rape_jan4.tag, 4);
  EXPECT_EQ(rape_jan4.jahr, 2024);
  EXPECT_EQ(rape_jan4.pnr, 2);
  // Days of the previous year count negative: 344 - 365 = -21. Rape's 310 days end on day 289.
  EXPECT_EQ(rape_jan4.veganf, 344 - 365); // sown on day 344 of 2023
  EXPECT_EQ(rape_jan4.vegend, 344 + 310 - 365);
  // Rape rests below 3 degC in the top layer; its uptake stands still meanwhile.
  EXPECT_TRUE(rape_jan4.besruh);
  // Element 10 is ___20's 20 January status. While the crop rests, its uptake and rooting depth
  // stay as they were on 4 January.
  EXPECT_EQ(e[10].info.kumpflent, rape_jan4.kumpflent);
  EXPECT_EQ(e[10].info.wutief, rape_jan4.wutief);
  EXPECT_EQ(field_text(fda(), 2, "STATUSEND"), "10");

  // Wheat of 30 days is harvested on day 374 - 365 = 9 of 2024.
  const statrec& wheat_jan4 = e[15].info;
  EXPECT_EQ(wheat_jan4.schlag, "12-3");
  EXPECT_EQ(wheat_jan4.tag, 4);
  EXPECT_EQ(wheat_jan4.pnr, 1);
  EXPECT_EQ(wheat_jan4.vegend, 9);
  EXPECT_GT(wheat_jan4.kumpflent, 0.0);
  const statrec& wheat_jan11 = e[16].info;
  // After harvest the crop is gone: its number, dates, uptake, nvirt and rooting depth are zero,
  // and the field counts as resting.
  EXPECT_EQ(wheat_jan11.pnr, 0);
  EXPECT_EQ(wheat_jan11.veganf + wheat_jan11.vegend, 0);
  EXPECT_EQ(wheat_jan11.kumpflent + wheat_jan11.nvirt + wheat_jan11.wutief, 0.0);
  EXPECT_TRUE(wheat_jan11.besruh);
}

TEST_F(tlxsim_test, continuing_in_two_runs_ends_in_the_same_state_as_in_one) {
  // The slurry on 20 September comes before the first stop on 22 September.
  db.fields[0].extra = {{"KULTUR", "WW"},
                        {"SAATDAT", "20231001"},
                        {"OPSNAME", "GUELLE"},
                        {"OPSDAT", "20230920"},
                        {"OPS_C", "800"}};
  db.write(path());
  start("___10");
  ASSERT_EQ(sim("___10", "20230922"), 0);
  ASSERT_EQ(sim("___10", "20231015"), 0);
  const auto two = catalog_elements(catalog());

  scratch_dir other;
  db.write(other.path().string());
  ASSERT_EQ(startgen::run({"DB=TEST", "S=___10", "PTH=" + other.path().string()}), 0);
  ASSERT_EQ(tlxsim::run({"DB=TEST", "S=___10", "BIS=20231015", "PTH=" + other.path().string()}), 0);
  const auto one = catalog_elements(other / "S__TEST.stc");
  // Stopping on 22 September adds a status, so the chains differ in length, yet their last
  // statuses must encode to the same bytes.
  ASSERT_NE(two.size(), one.size());
  std::uint8_t a[statrec_size], b[statrec_size];
  encode_statrec(two.back().info, a);
  encode_statrec(one.back().info, b);
  EXPECT_EQ(std::memcmp(a, b, statrec_size), 0);
  // Nothing more to do up to the same day.
  EXPECT_EQ(sim("___10", "20231015"), 0);
  // The catalog keeps its length when tlxsim is run again to the same day.
  EXPECT_EQ(catalog_elements(catalog()).size(), two.size());
}

TEST_F(tlxsim_test, refuses_what_the_data_do_not_allow_and_leaves_the_files) {
  // Each case prepares a fresh folder and a copy of the database, then gives tlxsim its arguments
  // plus PTH= and expects the given exit code.
  struct refusal {
    const char* what;
    std::function<void(scratch_dir&, soil_db&)> prepare;
    std::vector<std::string> args;
    int code;
  };
  auto chain = [](scratch_dir& d, soil_db& data) {
    // Writes the tables and makes ___10's start status, as most cases need.
    data.write(d.path().string());
    ASSERT_EQ(startgen::run({"DB=TEST", "S=___10", "PTH=" + d.path().string()}), 0);
  };
  const std::vector<refusal> cases = {
      {"no BIS=", chain, {"DB=TEST", "S=___10"}, 64},
      {"BIS= no date", chain, {"DB=TEST", "S=___10", "BIS=20231340"}, 64},
      {"field not in the table", chain, {"DB=TEST", "S=___90", "BIS=20231015"}, 2},
      {"no chain yet",
       [](scratch_dir& d, soil_db& data) { data.write(d.path().string()); },
       {"DB=TEST", "S=___10", "BIS=20231015"},
       2},
      {"BIS before the end of the chain", chain, {"DB=TEST", "S=___10", "BIS=20230830"}, 2},
      {"crop not in the crop table",
       [&](scratch_dir& d, soil_db& data) {
         // MAIS is a crop the crop table lacks.
         data.fields[0].extra = {{"KULTUR", "MAIS"}, {"SAATDAT", "20231001"}};
         chain(d, data);
       },
       {"DB=TEST", "S=___10", "BIS=20231015"},
       2},
      {"STATUSEND is not the end of its chain",
       [&](scratch_dir& d, soil_db& data) {
         chain(d, data);
         // After a run to 10 September the chain goes past element 1. Pointing STATUSEND back at 1
         // names an element that has a successor.
         ASSERT_EQ(tlxsim::run({"DB=TEST", "S=___10", "BIS=20230910", "PTH=" + d.path().string()}),
                   0);
         db_file t(d / "FDATEST.DBF");
         t.replace("STATUSEND", "1");
       },
       {"DB=TEST", "S=___10", "BIS=20231015"},
       2},
      {"STATUSEND beyond any element, written by another tool",
       [&](scratch_dir& d, soil_db& data) {
         chain(d, data);
         db_file t(d / "FDATEST.DBF");
         // A value that no element number reaches.
         t.replace("STATUSEND", "1e99");
       },
       {"DB=TEST", "S=___10", "BIS=20231015"},
       2},
      {"general set missing",
       [&](scratch_dir& d, soil_db& data) {
         chain(d, data);
         // With the general set under another name, tlxsim must stop with exit code 1.
         data.aparm[1].name = "ANDERS";
         data.write(d.path().string());
       },
       {"DB=TEST", "S=___10", "BIS=20231015"},
       1},
      {"catalog missing",
       [&](scratch_dir& d, soil_db& data) {
         chain(d, data);
         fs::remove(d / "S__TEST.stc");
       },
       {"DB=TEST", "S=___10", "BIS=20231015"},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir d;
    soil_db data = db;
    c.prepare(d, data);
    screen = &install_virtual_console();
    // The catalog and the field table are read before the run, and a missing catalog counts as
    // empty. Both must be unchanged after the refusal.
    const std::string cat_before =
        fs::exists(d / "S__TEST.stc") ? read_file(d / "S__TEST.stc") : "";
    const std::string fda_before = read_file(d / "FDATEST.DBF");
    std::vector<std::string> args = c.args;
    // PTH= is added here because each case's folder is only made inside the loop.
    args.push_back("PTH=" + d.path().string());
    EXPECT_EQ(tlxsim::run(args), c.code);
    EXPECT_EQ(fs::exists(d / "S__TEST.stc") ? read_file(d / "S__TEST.stc") : "", cat_before);
    EXPECT_EQ(read_file(d / "FDATEST.DBF"), fda_before);
  }
}

TEST(tlxsim_program, help_says_it_is_a_stand_in) {
  scratch_dir d;
  const auto r = test::run_program("tlxsim", {"--help"}, d.path().string());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("stand-in for the simulation model"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("THIS PROGRAM IS NO MODEL"), std::string::npos);
  // Without S= and BIS= the program exits 64, with a message naming all three needed keys.
  const auto bad = test::run_program("tlxsim", {"DB=X"}, d.path().string());
  EXPECT_EQ(bad.exit_code, 64);
  EXPECT_NE(bad.err.find("DB=, S= and BIS= are needed"), std::string::npos) << bad.err;
}

} // namespace
} // namespace talix
