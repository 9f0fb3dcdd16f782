// The three programs together: 300 synthetic years made into weather tables give back, through
// WGESTIM, the monthly means and the transition probabilities within their sampling error; and
// WGINFO's annual values agree with the averages of the synthetic years.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "parameter_file.h"
#include "test_support.h"
#include "weather_fixture.h"
#include "wgestim.h"
#include "wginfo.h"
#include "wgsynth.h"

namespace talix::weather {
namespace {

using talix::test::read_file;
using talix::test::scratch_dir;

constexpr int years = 300;

// The station with radiation that keeps well inside the generator's bounds (116 J/cm² and the
// monthly ceiling), so the bounds do not shift the means; and with wet-day amounts that are
// seldom below 0.05 mm (under 1 % of wet days instead of 4 %): the sim files hold one decimal, so
// such a wet day reads back as 0.0 mm, a dry day, and ends its wet spell early in the estimate.
generator_parameters roundtrip_station() {
  generator_parameters p = test::station();
  for (int m = 1; m <= 12; ++m) {
    p.alpha[m] *= 0.4;
    p.beta[m] += 0.25;
    const double range = wgsynth::radiation_ceiling[m - 1] - wgsynth::radiation_floor;
    p.globmitw[m] = wgsynth::radiation_floor + 0.45 * range;
    p.globmitd[m] = wgsynth::radiation_floor + 0.55 * range;
    p.globstdw[m] = p.globstdd[m] = 0.08 * range;
  }
  return p;
}

// Mean and its standard error from one value per year.
struct sample {
  std::vector<double> values;
  double mean() const {
    double s = 0;
    for (const double v : values)
      s += v;
    return s / static_cast<double>(values.size());
  }
  double standard_error() const {
    const double m = mean();
    double s = 0;
    for (const double v : values)
      s += (v - m) * (v - m);
    const auto n = static_cast<double>(values.size());
    return std::sqrt(s / (n - 1) / n);
  }
};

struct month_state_sums {
  double temperature = 0, radiation = 0;
  int days = 0;
};

// How far an estimated transition probability may lie from the generator's: 0.02, or three
// standard errors where they are wider. From 300 years a month has about 3000 days of each state,
// which puts the standard error of its probabilities near 0.009, so 0.02 alone would be about two
// standard errors and pass or fail by the seed. The estimate also runs a little high for
// pWetDry (about +0.006): each month list joins the month's last day of one year to its first day
// of the next, and a wet day below 0.05 mm is written as 0.0 and read back as dry.
double probability_tolerance(double p, int transitions) {
  return std::max(0.02, 3 * std::sqrt(p * (1 - p) / transitions));
}

TEST(weather_roundtrip, estimation_and_report_recover_the_parameters_of_300_synthetic_years) {
  const generator_parameters p = roundtrip_station();
  scratch_dir dir;

  // WGSYNTH's generator, year by year, into weather tables.
  auto g = wgsynth::start_state(p, 1996);
  ASSERT_TRUE(g);
  std::array<wgsynth::month_coefficients, 12> months;
  for (int m = 1; m <= 12; ++m)
    months[m - 1] = *wgsynth::coefficients(p, m);
  // Per month and state (0 dry, 1 wet): one yearly mean of temperature and radiation per year.
  std::array<std::array<sample, 2>, 12> temperature, radiation;
  std::array<std::array<int, 2>, 12> state_days{}; // days of each state, all years
  sample annual_temperature, annual_precipitation, annual_radiation;
  // One table per decade: the month lists run through the tables in list order either way, and
  // 30 tables are made faster than 300.
  std::vector<std::string> names;
  std::vector<test::table_day> decade;
  for (int j = 1; j <= years; ++j) {
    const std::vector<test::table_day> days =
        test::days_of_sim(*wgsynth::simulate_year(*g, p, months, j), 1900 + j);
    std::array<std::array<month_state_sums, 2>, 12> sums{};
    double t = 0, pr = 0, r = 0;
    for (const test::table_day& d : days) {
      auto& s = sums[std::stoi(d.datum.substr(4, 2)) - 1][d.nied > 0.01 ? 1 : 0];
      s.temperature += d.ltem, s.radiation += d.glob, ++s.days;
      ++state_days[std::stoi(d.datum.substr(4, 2)) - 1][d.nied > 0.01 ? 1 : 0];
      t += d.ltem, pr += d.nied, r += d.glob;
    }
    for (int m = 0; m < 12; ++m)
      for (int wet = 0; wet < 2; ++wet)
        if (const auto& s = sums[m][wet]; s.days > 0) {
          temperature[m][wet].values.push_back(s.temperature / s.days);
          radiation[m][wet].values.push_back(s.radiation / s.days);
        }
    const auto n = static_cast<double>(days.size());
    annual_temperature.values.push_back(t / n);
    annual_precipitation.values.push_back(pr);
    annual_radiation.values.push_back(r / n);
    decade.insert(decade.end(), days.begin(), days.end());
    if (j % 10 == 0) {
      names.push_back("SIM" + std::to_string(j / 10));
      test::write_weather_table(dir / (names.back() + ".DBF"), decade);
      decade.clear();
    }
  }
  test::write_name_list(dir / "datlst.dbf", names);

  const std::string prefix = dir.path().string() + "/";
  ASSERT_EQ(test::run_here(wgestim::run, {prefix, prefix, "BACK"}).code, 0);
  const auto back =
      parse_parameter_text(read_file(dir / "BACK.per"), "BACK.per", parameter_reader::wgsynth);
  ASSERT_TRUE(std::holds_alternative<generator_parameters>(back));
  const generator_parameters& e = std::get<generator_parameters>(back);

  for (int m = 1; m <= 12; ++m) {
    const struct {
      const char* what;
      double estimated, parameter;
      const sample& yearly;
    } means[] = {
        {"ltemmitw", e.ltemmitw[m], p.ltemmitw[m], temperature[m - 1][1]},
        {"ltemmitd", e.ltemmitd[m], p.ltemmitd[m], temperature[m - 1][0]},
        {"globmitw", e.globmitw[m], p.globmitw[m], radiation[m - 1][1]},
        {"globmitd", e.globmitd[m], p.globmitd[m], radiation[m - 1][0]},
    };
    for (const auto& c : means) {
      ASSERT_GT(c.yearly.values.size(), years * 9 / 10) << c.what << " " << m;
      // Four standard errors, and the rounding of the file (one decimal for radiation).
      EXPECT_NEAR(c.estimated, c.parameter, 4 * c.yearly.standard_error() + 0.05)
          << c.what << " month " << m;
    }
    EXPECT_NEAR(e.pDryWet[m], p.pDryWet[m],
                probability_tolerance(p.pDryWet[m], state_days[m - 1][0]))
        << "pDryWet month " << m;
    EXPECT_NEAR(e.pWetDry[m], p.pWetDry[m],
                probability_tolerance(p.pWetDry[m], state_days[m - 1][1]))
        << "pWetDry month " << m;
  }
  // The start probability is December's share of wet days, which the chain holds at
  // pDryWet / (pDryWet + pWetDry).
  const double pi = p.pDryWet[12] / (p.pDryWet[12] + p.pWetDry[12]);
  EXPECT_NEAR(e.pStart, pi, 0.02);

  const wginfo::annual_values a = wginfo::climate(p);
  EXPECT_NEAR(a.temperature, annual_temperature.mean(), 4 * annual_temperature.standard_error());
  EXPECT_NEAR(a.precipitation, annual_precipitation.mean(),
              4 * annual_precipitation.standard_error());
  EXPECT_NEAR(a.radiation, annual_radiation.mean(), 4 * annual_radiation.standard_error());
}

} // namespace
} // namespace talix::weather
