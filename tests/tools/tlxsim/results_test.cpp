// The stand-in's result files for a variant list: their bytes, the rules year by year, and the
// command line of the RES= mode.
#include <gtest/gtest.h>

#include <filesystem>

#include "dbase_f.h"
#include "results.h"
#include "test_support.h"
#include "tlxsim.h"

namespace talix::tlxsim {
namespace {

using test::read_file;
using test::scratch_dir;

TEST(tlxsim_results, the_result_file_of_a_variant_byte_for_byte) {
  // result_file takes a variant (name, N rate, irrigation), a first year and a count of years, and
  // returns the file's text. Three years from 1991 must match the fixture exactly.
  EXPECT_EQ(result_file({"N100", 100, 50}, 1991, 3),
            read_file(test::source_path("tests/tools/tlxsim/fixtures/N100.res")));
}

TEST(tlxsim_results, one_weather_for_all_variants_n_raises_yield_irrigation_narrows_it) {
  // Over 30 years: the irrigated variant's worst year is better and its best year worse than
  // the standard's, at about the same mean.
  double low = 1e9, high = 0, low_b = 1e9, high_b = 0, sum = 0, sum_b = 0;
  // Covers 1991 to 2020, thirty years.
  for (int year = 1991; year < 2021; ++year) {
    const year_result n0 = simulate_year({"N0", 0, 0}, year);
    const year_result n120 = simulate_year({"N120", 120, 0}, year);
    const year_result b = simulate_year({"B", 120, 100}, year);
    EXPECT_LT(n0.ertrag, n120.ertrag) << year;
    // Equal seepage water for 0 and 120 kg N shows the weather depends only on the year.
    EXPECT_EQ(n0.sickerwasser, n120.sickerwasser) << year; // the same weather
    // N removal is exactly 1.9 times the yield.
    EXPECT_DOUBLE_EQ(n120.n_entzug, 1.9 * n120.ertrag);
    EXPECT_GE(n120.nmin_herbst, 20);
    EXPECT_LT(n120.n_auswaschung, n120.nmin_herbst);
    low = std::min(low, n120.ertrag), high = std::max(high, n120.ertrag), sum += n120.ertrag;
    low_b = std::min(low_b, b.ertrag), high_b = std::max(high_b, b.ertrag), sum_b += b.ertrag;
  }
  EXPECT_GT(high - low, 20); // the seasons differ
  EXPECT_GT(low_b, low);
  EXPECT_LT(high_b, high);
  // The irrigated mean yield stays within 3 % of the standard's.
  EXPECT_NEAR(sum_b / sum, 1, 0.03);
}

TEST(tlxsim_results, res_writes_a_file_per_variant_of_the_list) {
  scratch_dir dir;
  db_file::create(dir / "liste.dbf",
                  {{"VARIANTE", 'C', 8, 0}, {"NDUENG", 'N', 5, 0}, {"BEREG", 'N', 5, 0}},
                  {{"N100", "100", "50"}, {" A ", "", ""}}, table_date{2024, 1, 1});
  test::ending e = test::run_to_end([&] {
    // Lower-case keys are accepted; the transcript counts the files and names the years.
    EXPECT_EQ(run({"res=liste", "pth=" + dir.path().string(), "ab=1991", "jahre=3"}), 0);
  });
  EXPECT_EQ(e.transcript, "2 result files (1991..1993) for the variants of liste.dbf\n");
  EXPECT_EQ(read_file(dir / "N100.res"),
            read_file(test::source_path("tests/tools/tlxsim/fixtures/N100.res")));
  // Without NDUENG and BEREG values the variant has neither; 30 years from 1991 by default.
  EXPECT_EQ(read_file(dir / "A.res").substr(0, 81),
            "TALIX-Ersatzsimulation (kein Modell): Variante A, 0.0 kg N/ha, Beregnung 0.0 mm\r\n");
  // With upper-case keys and neither AB= nor JAHRE=, A.res is written again with the 30 default
  // years from 1991.
  e = test::run_to_end([&] { EXPECT_EQ(run({"RES=liste", "PTH=" + dir.path().string()}), 0); });
  EXPECT_EQ(read_file(dir / "A.res"), result_file({"A", 0, 0}, 1991, 30));
}

TEST(tlxsim_results, refusals_of_the_res_mode) {
  scratch_dir dir;
  options o;
  // Refusals come back as text: a year outside 1901..2099, or a count outside 1..1000 or not a
  // number at all.
  EXPECT_EQ(read_command_line({"RES=x", "AB=1800"}, o), "AB= is no year 1901..2099");
  EXPECT_EQ(read_command_line({"RES=x", "JAHRE=0"}, o), "JAHRE= is no number 1..1000");
  EXPECT_EQ(read_command_line({"RES=x", "JAHRE=zehn"}, o), "JAHRE= is no number 1..1000");
  db_file::create(dir / "ohne.dbf", {{"NAME", 'C', 8, 0}}, {{"X"}}, table_date{2024, 1, 1});
  db_file::create(dir / "leer.dbf", {{"VARIANTE", 'C', 8, 0}}, {{""}}, table_date{2024, 1, 1});
  // A list without VARIANTE and one whose only VARIANTE is blank both exit 2. The message names
  // the missing field or the record.
  const auto r =
      test::run_program("tlxsim", {"RES=ohne", "PTH=" + dir.path().string()}, dir.path().string());
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("has no field VARIANTE"), std::string::npos) << r.err;
  const auto blank =
      test::run_program("tlxsim", {"RES=leer", "PTH=" + dir.path().string()}, dir.path().string());
  EXPECT_EQ(blank.exit_code, 2);
  EXPECT_NE(blank.err.find("record 1 of "), std::string::npos) << blank.err;
  EXPECT_NE(blank.err.find(" names no variant"), std::string::npos) << blank.err;
}

} // namespace
} // namespace talix::tlxsim
