// WGINFO: the gamma and power functions, the annual values in closed form, info.txt, and every
// refusal with its message and exit code and no info.txt.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "parameter_file.h"
#include "test_support.h"
#include "weather_fixture.h"
#include "weather_screen.h"
#include "wginfo.h"

namespace talix::weather::wginfo {
namespace {

namespace fs = std::filesystem;
using talix::test::read_file;
using talix::test::scratch_dir;
using talix::test::write_file;
using test::run_here;
using test::station;

// GAMMA returns an empty result outside the interval (0, 33]: 33 itself is accepted, 33.0001 is
// not. Inside it, the sweep in steps of 0.0137 keeps the ratio to std::tgamma within 3.5e-7, so
// the approximation holds near 0 as well as at the top.
TEST(GAMMA, the_approximation_over_its_whole_range) {
  EXPECT_NEAR(*GAMMA(1), 1, 1e-12);
  EXPECT_NEAR(*GAMMA(2), 1, 1e-12);
  EXPECT_NEAR(*GAMMA(0.5), 1.7725, 1e-4);
  EXPECT_NEAR(*GAMMA(3.5), 3.3234, 1e-4);
  for (double x = 0.01; x <= 33; x += 0.0137)
    EXPECT_NEAR(*GAMMA(x) / std::tgamma(x), 1, 3.5e-7) << x;
  EXPECT_TRUE(GAMMA(33));
  for (const double x : {0.0, -1.0, 33.0001, 100.0, std::nan("")})
    EXPECT_FALSE(GAMMA(x)) << x;
}

// The first argument is the base and the second the exponent: 8 to the 1/3 is 2, and 0.25 to the
// -0.5 is 2. Bases below 1e-11 and negative bases give an empty result.
TEST(y_x, powers_of_numbers_from_1e_11_up) {
  EXPECT_DOUBLE_EQ(*y_x(8, 1.0 / 3), 2);
  EXPECT_DOUBLE_EQ(*y_x(0.25, -0.5), 2);
  EXPECT_TRUE(y_x(1e-11, 2));
  EXPECT_FALSE(y_x(0.9e-11, 2));
  EXPECT_FALSE(y_x(-4, 0.5));
}

// Sets the wet-day and dry-day mean temperatures of every month to one value, so the annual mean
// must come out as that value whatever the month lengths.
generator_parameters uniform_months(double temperature) {
  generator_parameters p = station();
  for (int m = 1; m <= 12; ++m)
    p.ltemmitw[m] = p.ltemmitd[m] = temperature;
  return p;
}

// With pDryWet equal to pWetDry, half the days are wet. A beta of 1 gives a mean amount of
// 1/alpha, so January (alpha 0.1) adds 31 × 0.5 × 10 = 155.
TEST(climate, closed_form_annual_values) {
  EXPECT_NEAR(climate(uniform_months(10)).temperature, 10, 1e-12);

  // pDryWet = pWetDry: half the days are wet; beta = 1: exponential amounts, mean 1/alpha.
  generator_parameters p = station();
  double temperature = 0, radiation = 0, precipitation = 0;
  // February counts 28.25 days, so the year has 365.25 days and the means divide by that.
  const double days[] = {31, 28.25, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) {
    p.pDryWet[m] = p.pWetDry[m] = 0.2 + m / 100.0;
    p.beta[m] = 1;
    p.alpha[m] = 0.1 * m;
    temperature += days[m - 1] * (p.ltemmitw[m] + p.ltemmitd[m]) / 2;
    radiation += days[m - 1] * (p.globmitw[m] + p.globmitd[m]) / 2;
    precipitation += days[m - 1] * 0.5 / p.alpha[m];
  }
  const annual_values a = climate(p);
  EXPECT_NEAR(a.temperature, temperature / 365.25, 1e-9);
  EXPECT_NEAR(a.radiation, radiation / 365.25, 1e-9);
  // The looser tolerance comes from the mean amount passing through the GAMMA approximation.
  EXPECT_NEAR(a.precipitation, precipitation, 1e-4); // the gamma approximation
}

// Each value takes 7 characters with one decimal, and halves round up in magnitude (116.05 gives
// 116.1, -0.96 gives -1.0). 1234567.8 needs 9 characters, so it runs into the first column with no
// space between them.
TEST(info_text, three_columns_of_7_characters) {
  EXPECT_EQ(info_text({10, 845.27, 1000.04}), "   10.0  845.3 1000.0\r\n");
  EXPECT_EQ(info_text({-0.96, 0, 116.05}), "   -1.0    0.0  116.1\r\n");
  EXPECT_EQ(info_text({8.4, 1234567.8, 99.9}), "    8.41234567.8   99.9\r\n");
}

TEST(wginfo_run, the_station_file_gives_the_stored_info_txt) {
  scratch_dir dir;
  write_file(dir / "STATION.per", parameter_file_text(station()));
  write_file(dir / "info.txt", "old");
  // The lower-case name still finds STATION.per, and the "old" info.txt is replaced by the stored
  // one.
  const test::outcome o = run_here(run, {dir.path().string() + "/", "station"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.text, ""); // nothing on the screen unless something is wrong
  EXPECT_EQ(read_file(dir / "info.txt"), read_file(test::fixture_path("info.txt")));
}

// A name counts 8 characters, not 8 bytes: an umlaut takes two bytes of the argument.
TEST(wginfo_run, a_name_with_umlauts_is_cut_after_8_characters) {
  // A file named with the first 8 characters must be found both for the exact name and for a
  // 9-character name.
  scratch_dir dir;
  write_file(dir / "MÜNCHEN1.per", parameter_file_text(station()));
  for (const char* name : {"MÜNCHEN1", "MÜNCHEN12"}) {
    fs::remove(dir / "info.txt");
    const test::outcome o = run_here(run, {dir.path().string() + "/", name});
    EXPECT_EQ(o.code, 0) << name << ": " << o.text;
    EXPECT_TRUE(fs::exists(dir / "info.txt")) << name;
  }
  // Cutting counts characters, so the two bytes of Ü stay together. A string shorter than the
  // limit comes back whole, and a limit of 0 gives an empty string.
  EXPECT_EQ(first_characters("ABCDEFGÜX", 8), "ABCDEFGÜ");
  EXPECT_EQ(first_characters("ÄÖÜ", 8), "ÄÖÜ");
  EXPECT_EQ(first_characters("ABC", 0), "");
}

TEST(wginfo_run, refusals_with_their_messages_and_codes_and_no_info_txt) {
  // Builds a parameter file from the station after applying one change, so each case spoils
  // exactly one value.
  const auto with = [](auto change) {
    generator_parameters p = station();
    change(p);
    return parameter_file_text(p);
  };
  const std::string heading = " Message of program WGINFO.EXE:\n";
  const struct {
    std::string what, per, failure;
    int code;
  } cases[] = {
      {"globstdw", with([](auto& p) { p.globstdw[1] = 0; }),
       heading + " Improper value in field globstdw. Execution terminated!\n", 18},
      {"Lag0_12", with([](auto& p) { p.Lag0_12[4] = -1; }),
       heading + " Improper value in the correlation values Lag0_12. Execution terminated!\n", 18},
      {"pStart", with([](auto& p) { p.pStart = -0.5; }),
       heading + " Improper value for pStart. Execution terminated!\n", 18},
      {"beta below 1/32", with([](auto& p) { p.beta[7] = 0.03; }),
       " Message of procedure GAMMA(x):\n Improper range of definition  x<=0 or x>33.\n"
       " Execution terminated!\n",
       18},
      {"no change of state", with([](auto& p) { p.pDryWet[8] = p.pWetDry[8] = 0; }),
       heading + " Improper values for pDryWet and pWetDry (both 0) in month  8.\n"
                 " Execution terminated!\n",
       18},
      // Parameters that pass their checks but give means beyond the range of numbers: "inf",
      // and "nan" where the infinite amount has a wet share of 0. (The run-time error line goes
      // to standard error: see wginfo_program.)
      {"mean amount beyond range", test::station_with_overflowing_amounts(), "", 205},
      {"infinite amount, never wet",
       [] {
         std::string text = test::station_with_overflowing_amounts();
         // Each row holds 12 values of 8 characters plus 2 more characters, 98 in all. Row 9
         // therefore starts at 8 × 98 = 784, and its first 7 characters become " 0.0000".
         text.replace(8 * (12 * 8 + 2), 7, " 0.0000"); // January's pDryWet (row 9)
         return text;
       }(),
       "", 205},
      {"cut off", parameter_file_text(station()).substr(0, 17 * 98),
       heading + " The generator parameter file <dir>STATION.per ends in row 18 (pStart), after 0 "
                 "of 1 values. Execution terminated!\n",
       18},
  };
  // Each case gets a fresh folder whose info.txt holds "old". A refusal must leave that file
  // unchanged and show only the message on the screen.
  for (const auto& c : cases) {
    scratch_dir dir;
    write_file(dir / "STATION.per", c.per);
    write_file(dir / "info.txt", "old");
    const std::string prefix = dir.path().string() + "/";
    const test::outcome o = run_here(run, {prefix, "STATION"});
    EXPECT_EQ(o.code, c.code) << c.what;
    std::string failure = c.failure;
    // The expected message names the folder, which is known only once the scratch folder exists.
    if (const auto at = failure.find("<dir>"); at != std::string::npos)
      failure.replace(at, 5, prefix);
    EXPECT_EQ(o.failure, failure) << c.what;
    EXPECT_EQ(o.text, failure) << c.what;
    EXPECT_EQ(read_file(dir / "info.txt"), "old") << c.what;
  }
}

// Runs the built program in the scratch folder with "./" as the directory, checking which stream
// each message goes to and the process exit code.
TEST(wginfo_program, output_streams_and_exit_codes) {
  scratch_dir dir;
  const std::string d = dir.path().string();
  // A missing parameter file exits with 1 and writes the message to standard error only.
  auto r = talix::test::run_program("wginfo", {"./", "NONE"}, d);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, " Message of program WGINFO.EXE:\n File NONE.per could not be found. \n"
                   " Execution terminated!\n");
  EXPECT_FALSE(fs::exists(dir / "info.txt"));

  write_file(dir / "INF.per", test::station_with_overflowing_amounts());
  // Overflowing means end with 205 and a run-time error line that names the file. Nothing goes to
  // standard output and no info.txt is made.
  r = talix::test::run_program("wginfo", {"./", "INF"}, d);
  EXPECT_EQ(r.exit_code, 205);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Laufzeitfehler 205 (Gleitkommaüberlauf): ./INF.per\n");
  EXPECT_FALSE(fs::exists(dir / "info.txt"));

  write_file(dir / "W.per", parameter_file_text(station()));
  // A sound file gives no output on either stream.
  r = talix::test::run_program("wginfo", {"./", "W"}, d);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(read_file(dir / "info.txt"), read_file(test::fixture_path("info.txt")));
}

} // namespace
} // namespace talix::weather::wginfo
