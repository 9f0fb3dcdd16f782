// WGSYNTH: the random numbers, the matrices, the day's values and their bounds, whole runs
// against stored files, and every refusal with its message and exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "clock.h"
#include "parameter_file.h"
#include "test_support.h"
#include "weather_fixture.h"
#include "wgsynth.h"

namespace talix::weather::wgsynth {
namespace {

namespace fs = std::filesystem;
using talix::test::read_file;
using talix::test::scratch_dir;
using talix::test::write_file;
using test::run_here;
using test::station;

// The multiplier's inverse modulo 2^32, to find the seed that comes before a given one.
std::uint32_t seed_before(std::uint32_t seed) {
  // 134775813 is the multiplier of the sequence: from seed 0 the next seed is 1, and from 1 it is
  // 134775814, so each step maps s to 134775813·s + 1 modulo 2^32.
  std::uint32_t inverse = 1;
  // Starting from 1, which is correct in the lowest bits because the multiplier is odd, five
  // doublings reach all 32 bits.
  for (int i = 0; i < 5; ++i) // Newton's iteration doubles the correct bits each time
    inverse *= 2 - 134775813u * inverse;
  // Undoes one step: the increment of 1 is subtracted, then the result is multiplied by the
  // inverse.
  return (seed - 1u) * inverse;
}

TEST(uniform_generator, the_congruential_sequence) {
  uniform_generator u(0);
  // next returns the new seed divided by 2^32, so seed 0 gives 1/2^32.
  EXPECT_EQ(u.next(), 1 / 4294967296.0);
  EXPECT_EQ(u.seed(), 1u);
  EXPECT_EQ(u.next(), 134775814 / 4294967296.0);
  EXPECT_EQ(u.next(), 3698175007 / 4294967296.0);
  uniform_generator five(5);
  five.next();
  // 5 × 134775813 + 1 = 673879066.
  EXPECT_EQ(five.seed(), 673879066u);
  EXPECT_EQ(seed_before(673879066u), 5u);
}

TEST(standard_normal, box_muller_from_two_draws_and_a_zero_drawn_again) {
  uniform_generator u(12345);
  EXPECT_DOUBLE_EQ(standard_normal(u), -0.33801594681421454);
  // A first draw of exactly 0 is drawn again; the number then comes from the next two draws.
  uniform_generator zero(seed_before(0));
  uniform_generator after(0);
  const double expected = standard_normal(after);
  EXPECT_EQ(standard_normal(zero), expected);
  EXPECT_EQ(zero.seed(), after.seed());
}

// Over 200000 draws the sample mean and the mean square must lie within 0.01 of 0 and 1.
TEST(standard_normal, mean_0_and_standard_deviation_1) {
  uniform_generator u(7);
  double sum = 0, squares = 0;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    const double z = standard_normal(u);
    sum += z, squares += z * z;
  }
  EXPECT_NEAR(sum / n, 0, 0.01);
  EXPECT_NEAR(squares / n, 1, 0.01);
}

TEST(square_root, lower_triangle_times_its_transpose_gives_the_matrix) {
  // Each row is c11, c12, c22 of a symmetric 2×2 matrix. For {0.64, -0.2, 0.9}: b11 = 0.8, b21 =
  // -0.25 and b22 = √(0.9 − 0.0625).
  const double c[][3] = {{1, 0.5, 1}, {0.64, -0.2, 0.9}, {2, 1.9, 2}, {1, 0, 1e-19}};
  for (const auto& m : c) {
    const auto b = square_root(m[0], m[1], m[2]);
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->b11 * b->b11, m[0], 1e-12);
    EXPECT_NEAR(b->b21 * b->b11, m[1], 1e-12);
    EXPECT_NEAR(b->b21 * b->b21 + b->b22 * b->b22, m[2], 1e-12);
  }
  EXPECT_FALSE(square_root(1, 1, 1));      // b22 = 0
  // b22 squared of 1e-19 is accepted but 1e-20 is refused, so nearly singular matrices are
  // rejected before b22 reaches 0.
  EXPECT_FALSE(square_root(1, 0, 1e-20));  // b22 at the limit
  EXPECT_FALSE(square_root(1, 1.01, 1));   // negative
  EXPECT_FALSE(square_root(0, 0, 1));      // c11 = 0
  EXPECT_FALSE(square_root(-0.5, 0.1, 1)); // c11 < 0
}

TEST(coefficients, without_lag_1_correlation_the_noise_carries_the_lag_0_one) {
  generator_parameters p = station();
  // With every lag-1 value at 0 the matrix A is zero, and B is the square root of the lag-0 matrix
  // [[1, 0.6], [0.6, 1]]: 1, 0.6 and √(1 − 0.36) = 0.8.
  p.Lag1_11[3] = p.Lag1_12[3] = p.Lag1_21[3] = p.Lag1_22[3] = 0;
  p.Lag0_12[3] = 0.6;
  const auto c = coefficients(p, 3);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->a11, 0);
  EXPECT_EQ(c->a22, 0);
  EXPECT_DOUBLE_EQ(c->b.b11, 1);
  EXPECT_DOUBLE_EQ(c->b.b21, 0.6);
  EXPECT_DOUBLE_EQ(c->b.b22, 0.8);
  EXPECT_EQ(c->p_wd, p.pWetDry[3]);
  EXPECT_EQ(c->p_dw, p.pDryWet[3]);
  // k1 and k2 are -1/alpha and 1/beta, the factors of the amount formula used below: (−ln u /
  // alpha)^(1/beta).
  EXPECT_DOUBLE_EQ(c->k1, -1 / p.alpha[3]);
  EXPECT_DOUBLE_EQ(c->k2, 1 / p.beta[3]);

  // A lag-1 autocorrelation with the lag-0 correlation: A solves A M0 = M1.
  p.Lag1_11[3] = 0.5, p.Lag1_12[3] = 0.2, p.Lag1_21[3] = 0.1, p.Lag1_22[3] = 0.3;
  const auto d = coefficients(p, 3);
  ASSERT_TRUE(d);
  // These four equations are A times the lag-0 matrix, row by row, set equal to the lag-1 values
  // 0.5, 0.2, 0.1 and 0.3.
  EXPECT_NEAR(d->a11 + d->a12 * 0.6, 0.5, 1e-12);
  EXPECT_NEAR(d->a11 * 0.6 + d->a12, 0.2, 1e-12);
  EXPECT_NEAR(d->a21 + d->a22 * 0.6, 0.1, 1e-12);
  EXPECT_NEAR(d->a21 * 0.6 + d->a22, 0.3, 1e-12);

  // A lag-1 correlation that leaves no room for noise.
  p.Lag1_11[3] = 1, p.Lag1_12[3] = 0.6;
  EXPECT_FALSE(coefficients(p, 3));
}

// Simulation years divisible by 4 are leap years. Years 4 and 8 have 366 days, and 100 counts as
// one too, with no exception for centuries.
TEST(days_in_month, every_fourth_simulation_year_has_29_february_days) {
  int year_length[9] = {};
  for (int year = 1; year <= 8; ++year)
    for (int m = 1; m <= 12; ++m)
      year_length[year] += days_in_month(m, year);
  EXPECT_EQ(std::vector<int>(year_length + 1, year_length + 9),
            (std::vector<int>{365, 365, 365, 366, 365, 365, 365, 366}));
  EXPECT_EQ(days_in_month(2, 100), 29); // every fourth year, centuries too
  EXPECT_EQ(days_in_month(2, 999), 28);
}

// Columns are 4, 6, 6 and 7 characters wide, with one decimal and halves rounded up in magnitude
// (-12.25 gives -12.3, 5.05 gives 5.1). Values that fill their column, as in the last line, leave
// no space between columns.
TEST(day_line, columns_and_values_wider_than_their_column) {
  EXPECT_EQ(day_line(1, 0.44, 0, 116), "   1   0.4   0.0  116.0\r\n");
  EXPECT_EQ(day_line(366, -12.25, 12.34, 3318), " 366 -12.3  12.3 3318.0\r\n");
  EXPECT_EQ(day_line(45, 5.05, 123.45, 999.95), "  45   5.1 123.5 1000.0\r\n");
  EXPECT_EQ(day_line(7, -123.4, 1234.5, 12345.6), "   7 -123.4 1234.5 12345.6\r\n");
}

struct day_values {
  double temperature, precipitation, radiation;
};

// Reads lines of day number, temperature, precipitation and radiation until a line fails to parse.
// The day number is dropped.
std::vector<day_values> days_of(const std::string& text) {
  std::vector<day_values> days;
  std::istringstream in(text);
  int day;
  day_values v;
  while (in >> day >> v.temperature >> v.precipitation >> v.radiation)
    days.push_back(v);
  return days;
}

// Needs a station whose start state and all 12 monthly coefficients are valid, since each optional
// is dereferenced without a check.
std::string one_year(const generator_parameters& p, std::uint32_t seed, int year = 1) {
  auto g = start_state(p, seed);
  std::array<month_coefficients, 12> months;
  for (int m = 1; m <= 12; ++m)
    months[m - 1] = *coefficients(p, m);
  return simulate_year(*g, p, months, year).value();
}

TEST(simulate_year, radiation_stays_between_116_and_the_months_ceiling) {
  generator_parameters p = station();
  for (int m = 1; m <= 12; ++m) {
    // Odd months ask for 90, below the floor of 116. Even months ask for 3500, above each month's
    // ceiling. A spread of 0.1 keeps every day pinned to one bound.
    p.globmitw[m] = p.globmitd[m] = m % 2 ? 90 : 3500; // below the floor, above every ceiling
    p.globstdw[m] = p.globstdd[m] = 0.1;
  }
  const auto days = days_of(one_year(p, 11));
  ASSERT_EQ(days.size(), 365u);
  int k = 0;
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= days_in_month(m, 1); ++d, ++k)
      EXPECT_EQ(days[k].radiation, m % 2 ? 116 : radiation_ceiling[m - 1]) << m;
  // Day index 155 lies in June, an even month, so it sits at June's ceiling of 3318.
  EXPECT_EQ(days[155].radiation, 3318); // 4 June
}

TEST(simulate_year, dry_days_have_no_precipitation_and_wet_days_follow_the_weibull_law) {
  generator_parameters p = station();
  for (int m = 1; m <= 12; ++m) {
    // Wet and dry days get means of +50 and −50 with almost no spread, so the sign of a day's
    // temperature tells which kind it was.
    p.ltemmitw[m] = 50; // tells wet days from dry ones in the file
    p.ltemmitd[m] = -50;
    p.ltemstdw[m] = p.ltemstdd[m] = 0.01;
    p.alpha[m] = 0.5, p.beta[m] = 1; // exponential amounts, mean 2 mm
  }
  auto g = *start_state(p, 3);
  std::array<month_coefficients, 12> months;
  for (int m = 1; m <= 12; ++m)
    months[m - 1] = *coefficients(p, m);
  double wet_sum = 0;
  int wet = 0, wet_shown_as_zero = 0, all = 0;
  for (int year = 1; year <= 40; ++year)
    for (const day_values& d : days_of(simulate_year(g, p, months, year).value())) {
      ++all;
      if (d.temperature < 0) {
        EXPECT_EQ(d.precipitation, 0);
        continue;
      }
      ++wet, wet_sum += d.precipitation;
      if (d.precipitation == 0) ++wet_shown_as_zero;
    }
  // 40 years hold 10 leap years (4, 8, …, 40), hence 40 × 365 + 10 days.
  EXPECT_EQ(all, 40 * 365 + 10);
  EXPECT_NEAR(wet_sum / wet, 2, 0.1);
  // Exponential amounts below 0.05 round to 0.0 in the file, so some wet days must show zero.
  EXPECT_GT(wet_shown_as_zero, 0); // amounts below 0.05 mm
}

TEST(simulate_year, a_zero_draw_for_the_amount_is_drawn_again) {
  generator_parameters p = station();
  // A wet first day whose amount draw (the second of the day) would be exactly 0.
  generator_state g{uniform_generator(seed_before(seed_before(0)))};
  g.wet = true;
  std::array<month_coefficients, 12> months;
  for (int m = 1; m <= 12; ++m)
    months[m - 1] = *coefficients(p, m);
  const std::string text = simulate_year(g, p, months, 1).value();
  const auto days = days_of(text);
  ASSERT_EQ(days.size(), 365u);
  EXPECT_EQ(text.find("inf"), std::string::npos);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  uniform_generator after(0);
  const double v = after.next();
  // The tolerance of 0.05 covers the one-decimal rounding in the file.
  EXPECT_NEAR(days[0].precipitation, std::pow(-std::log(v) / p.alpha[1], 1 / p.beta[1]), 0.05);
}

TEST(clock_seed, the_time_of_day_with_its_milliseconds) {
  // Hour and minute make hour × 256 + minute in the low 16 bits. Seconds × 256 go into the high 16
  // bits.
  EXPECT_EQ(clock_seed(13, 45, 0, 0), 13u * 256 + 45);
  EXPECT_EQ(clock_seed(0, 0, 59, 0), 59u * 256 << 16);
  // Every millisecond of one second gives another seed.
  std::vector<std::uint32_t> seeds;
  // All 1000 milliseconds of 23:59:59 must give distinct seeds.
  for (int ms = 0; ms < 1000; ++ms)
    seeds.push_back(clock_seed(23, 59, 59, ms));
  std::sort(seeds.begin(), seeds.end());
  EXPECT_EQ(std::adjacent_find(seeds.begin(), seeds.end()), seeds.end());
}

// A folder with the station's parameter file, as the menu shell prepares it.
struct station_dir {
  scratch_dir dir;
  station_dir() { write_file(dir / "STATION.per", parameter_file_text(station())); }
  std::string prefix() const { return dir.path().string() + "/"; }
  // Lists, in sorted order, only the entries whose names begin with "sim", so STATION.per is left
  // out.
  std::vector<std::string> sim_files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind("sim", 0) == 0)
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(wgsynth_run, seed_5_gives_the_stored_years) {
  station_dir d;
  const test::outcome o = run_here(run, {d.prefix(), "STATION", "4", "5"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.failure, "");
  // The progress text shows the file it reads, then one line per finished year, each number
  // right-aligned to 20 characters.
  EXPECT_EQ(o.text, " Input of the generator parameter file " + d.prefix() +
                        "STATION.per.\n"
                        " The simulation of weather data has finished for the year\n"
                        " with the number:     \n\n"
                        "                   1\n                   2\n"
                        "                   3\n                   4\n");
  EXPECT_EQ(d.sim_files(),
            (std::vector<std::string>{"sim1.txt", "sim2.txt", "sim3.txt", "sim4.txt"}));
  // Year 4 is a leap year, so its file has one line more.
  const std::size_t lines[] = {365, 365, 365, 366};
  for (int j = 1; j <= 4; ++j) {
    const std::string name = "sim" + std::to_string(j) + ".txt";
    const std::string text = read_file(d.dir / name);
    EXPECT_EQ(text, read_file(test::fixture_path(name))) << name;
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), lines[j - 1]);
  }
}

TEST(wgsynth_run, one_seed_gives_one_series_and_another_seed_another) {
  station_dir a, b, c;
  EXPECT_EQ(run_here(run, {a.prefix(), "STATION", "2", "5"}).code, 0);
  // A lower-case name finds STATION.per, and "+5" is the same seed as "5".
  EXPECT_EQ(run_here(run, {b.prefix(), "station", "2", "+5"}).code, 0);
  EXPECT_EQ(run_here(run, {c.prefix(), "STATION", "2", "6"}).code, 0);
  for (const char* name : {"sim1.txt", "sim2.txt"}) {
    EXPECT_EQ(read_file(a.dir / name), read_file(b.dir / name));
    EXPECT_NE(read_file(a.dir / name), read_file(c.dir / name));
  }
  // The first year of a longer run is the same year; the series runs on into the next.
  EXPECT_EQ(read_file(a.dir / "sim1.txt"), read_file(test::fixture_path("sim1.txt")));
  // Signed and unsigned forms of one 32-bit seed.
  station_dir e, f;
  // -1 and 4294967295 are the same 32-bit value, so they give the same series.
  EXPECT_EQ(run_here(run, {e.prefix(), "STATION", "1", "-1"}).code, 0);
  EXPECT_EQ(run_here(run, {f.prefix(), "STATION", "1", "4294967295"}).code, 0);
  EXPECT_EQ(read_file(e.dir / "sim1.txt"), read_file(f.dir / "sim1.txt"));
}

TEST(wgsynth_run, the_clock_seed_with_z_or_Z) {
  const date_time noon{2024, 3, 15, 12, 30, 15, 250};
  station_dir a, b, c, d;
  {
    // The fixed clock holds the time only within this block. Z and z both take the seed from it,
    // as does its value typed as a number.
    const fixed_clock clock(noon);
    EXPECT_EQ(run_here(run, {a.prefix(), "STATION", "1", "Z"}).code, 0);
    EXPECT_EQ(run_here(run, {b.prefix(), "STATION", "1", "z"}).code, 0);
    // The seed the clock gives, typed as a number.
    EXPECT_EQ(
        run_here(run, {c.prefix(), "STATION", "1", std::to_string(clock_seed(12, 30, 15, 250))})
            .code,
        0);
  }
  EXPECT_EQ(a.sim_files(), std::vector<std::string>{"sim1.txt"});
  EXPECT_EQ(read_file(a.dir / "sim1.txt"), read_file(b.dir / "sim1.txt"));
  EXPECT_EQ(read_file(a.dir / "sim1.txt"), read_file(c.dir / "sim1.txt"));
  // A millisecond later is another series.
  {
    // Only the millisecond differs, yet the series must change.
    const fixed_clock clock({2024, 3, 15, 12, 30, 15, 251});
    EXPECT_EQ(run_here(run, {d.prefix(), "STATION", "1", "Z"}).code, 0);
  }
  EXPECT_NE(read_file(a.dir / "sim1.txt"), read_file(d.dir / "sim1.txt"));
}

TEST(wgsynth_run, refusals_with_their_messages_and_codes_and_no_files) {
  const std::string years = " Improper value for the number of simulation years.\n"
                            " Execution terminated!\n";
  const std::string seed = " Improper value for  the type of the synthetic weather data.\n"
                           " Execution terminated!\n";
  const struct {
    std::vector<std::string> args; // after the directory and the name
    std::string failure;
    int code;
  } cases[] = {
      {{"0", "5"}, years, 64},          {{"1000", "5"}, years, 64},
      {{"70000", "5"}, years, 64},      {{"-3", "5"}, years, 64},
      {{"x", "5"}, years, 64},          {{"", "5"}, years, 64},
      {{"2.5", "5"}, years, 64},        {{"5", "Z1"}, seed, 64},
      {{"5", "1.5"}, seed, 64},         {{"5", ""}, seed, 64},
      {{"5", "ZZ"}, seed, 64},          {{"5", "4294967296"}, seed, 64},
      {{"5", "-2147483649"}, seed, 64},
  };
  for (const auto& c : cases) {
    station_dir d;
    std::vector<std::string> args{d.prefix(), "STATION"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::outcome o = run_here(run, args);
    EXPECT_EQ(o.code, c.code) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(o.failure, c.failure) << c.args[0] << " " << c.args[1];
    // A refused count must create no sim file at all.
    EXPECT_TRUE(d.sim_files().empty());
  }
}

TEST(wgsynth_run, parameter_file_refusals_and_a_matrix_without_noise) {
  const auto with = [](auto change) {
    generator_parameters p = station();
    change(p);
    return parameter_file_text(p);
  };
  const std::string correlation =
      " Improper value for the correlation matrix. Execution terminated!\n";
  const struct {
    std::string what, per, failure;
    int code;
  } cases[] = {
      {"strahlstdd", with([](auto& p) { p.globstdd[5] = 0.04; }),
       " Improper value in field strahlstdd. Execution terminated!\n", 18},
      {"December lag 0", with([](auto& p) { p.Lag0_12[12] = 1; }),
       " Improper settings for the correlation values Lag0_12. Execution terminated!\n", 18},
      {"pStart", with([](auto& p) { p.pStart = 0; }),
       " Improper value for pStart. Execution terminated!\n", 18},
      // A monthly matrix that is not positive definite, found before any file is made (in
      // year 1 the old program left sim1.txt half written).
      {"June matrix", with([](auto& p) { p.Lag1_11[6] = 1, p.Lag1_12[6] = p.Lag0_12[6]; }),
       correlation, 18},
      {"December matrix b22 = 0",
       with([](auto& p) { p.Lag1_22[12] = 1, p.Lag1_21[12] = p.Lag0_12[12]; }), correlation, 18},
      {"cut off", parameter_file_text(station()).substr(0, 500),
       " The generator parameter file <dir>STATION.per ends in row 6 (globmitd), after 1 of 12 "
       "values. Execution terminated!\n",
       18},
      // Both pass their checks, but wet January days draw amounts beyond the range of numbers,
      // which a sim file would show as "inf".
      // (The run-time error line goes to standard error: see wgsynth_program.)
      {"amounts beyond range", test::station_with_overflowing_amounts(), "", 205},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    write_file(dir / "STATION.per", c.per);
    const std::string prefix = dir.path().string() + "/";
    const test::outcome o = run_here(run, {prefix, "STATION", "3", "5"});
    EXPECT_EQ(o.code, c.code) << c.what;
    std::string failure = c.failure;
    if (const auto at = failure.find("<dir>"); at != std::string::npos)
      failure.replace(at, 5, prefix);
    EXPECT_EQ(o.failure, failure) << c.what;
    // Only STATION.per may remain: each refusal happens before any sim file is created.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1)
        << c.what;
  }
}

TEST(wgsynth_run, a_missing_parameter_file_names_the_directory) {
  scratch_dir dir;
  const std::string prefix = dir.path().string() + "/";
  const test::outcome o = run_here(run, {prefix, "NONE", "3", "5"});
  // The message names only the folder, and the folder stays empty.
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.failure, " The generator parameter file " + prefix + " could not\n" +
                           " be found. Execution terminated!\n");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(wgsynth_run, only_8_characters_of_the_name_and_names_in_any_case) {
  station_dir d;
  fs::rename(d.dir / "STATION.per", d.dir / "STATIONS.per");
  // Only the first 8 characters, "stations", are used, and they find STATIONS.per whatever the
  // case.
  const test::outcome o = run_here(run, {d.prefix(), "stations-long", "1", "5"});
  EXPECT_EQ(o.code, 0) << o.text;
  EXPECT_EQ(d.sim_files(), std::vector<std::string>{"sim1.txt"});
}

// A file that cannot be written ends the run with the run-time error; what is not whole is not
// left behind, and an old file stays.
TEST(wgsynth_run, a_full_disk_leaves_no_part_of_a_year) {
  station_dir d;
  write_file(d.dir / "sim2.txt", "old");
  test::outcome o;
  {
    // The limit is below one year's size, so year 1 cannot be written completely.
    const talix::test::file_size_limit full(9000); // a year takes about 9100 bytes
    o = run_here(run, {d.prefix(), "STATION", "3", "5"});
  }
  EXPECT_EQ(o.code, 101);
  // The partial sim1.txt is gone, and sim2.txt still holds "old" because the run ended before year
  // 2.
  EXPECT_EQ(d.sim_files(), std::vector<std::string>{"sim2.txt"});
  EXPECT_EQ(read_file(d.dir / "sim2.txt"), "old");
  // The folder holds exactly STATION.per and the old sim2.txt.
  EXPECT_EQ(std::distance(fs::directory_iterator(d.dir.path()), fs::directory_iterator{}), 2);
}

TEST(wgsynth_program, output_streams_and_exit_codes) {
  station_dir d;
  const std::string dir = d.dir.path().string();
  auto r = talix::test::run_program("wgsynth", {"./", "STATION", "2", "5"}, dir);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("                   2\n"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(d.dir / "sim2.txt"), read_file(test::fixture_path("sim2.txt")));

  write_file(d.dir / "INF.per", test::station_with_overflowing_amounts());
  // This run fails in year 1. sim2.txt from the earlier run keeps its content, and no sim3.txt is
  // made.
  r = talix::test::run_program("wgsynth", {"./", "INF", "3", "5"}, dir);
  EXPECT_EQ(r.exit_code, 205);
  EXPECT_EQ(r.err, "Laufzeitfehler 205 (Gleitkommaüberlauf): ./INF.per\n");
  EXPECT_EQ(read_file(d.dir / "sim2.txt"), read_file(test::fixture_path("sim2.txt")));
  EXPECT_FALSE(fs::exists(d.dir / "sim3.txt"));

  r = talix::test::run_program("wgsynth", {"./", "STATION", "1000", "5"}, dir);
  EXPECT_EQ(r.exit_code, 64);
  // The input line is printed before the year count is checked, so standard output is not empty on
  // this refusal.
  EXPECT_EQ(r.out, " Input of the generator parameter file ./STATION.per.\n");
  EXPECT_EQ(r.err, " Improper value for the number of simulation years.\n"
                   " Execution terminated!\n");

  r = talix::test::run_program("wgsynth", {"./", "NONE", "3", "5"}, dir);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            " The generator parameter file ./ could not\n be found. Execution terminated!\n");

  // A malformed number in the parameter file is the run-time error naming the file.
  std::string per = parameter_file_text(station());
  // A comma in place of the decimal point makes the file unreadable as a number, which ends the
  // run with 106.
  per.replace(per.find("3.2000"), 6, "3,2000");
  write_file(d.dir / "BAD.per", per);
  r = talix::test::run_program("wgsynth", {"./", "BAD", "1", "5"}, dir);
  EXPECT_EQ(r.exit_code, 106);
  EXPECT_EQ(r.err, "Laufzeitfehler 106 (ungültiges Zahlenformat): ./BAD.per\n");
}

} // namespace
} // namespace talix::weather::wgsynth
