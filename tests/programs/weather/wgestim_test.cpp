// WGESTIM: the estimation on a month worked out by hand, the Weibull fit's iteration, pooling
// over tables, whole runs against stored files, and every halt with its message, exit code and
// the old parameter file kept.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "cp437.h"
#include "dbase_f.h"
#include "parameter_file.h"
#include "test_support.h"
#include "weather_fixture.h"
#include "wgestim.h"

namespace talix::weather::wgestim {
namespace {

namespace fs = std::filesystem;
using talix::test::read_file;
using talix::test::scratch_dir;
using talix::test::write_file;
using test::run_here;
using test::table_day;

// Six days worked out by hand: wet days W3 W2 W1 with temperature residuals 0, +1, -1 (mean 3,
// standard deviation 1) and radiation residuals 0, +20, -20 (mean 120, deviation 20); dry days
// D1 D2 D3 with residuals 0, -2, +2 (mean 0, deviation 2) and -30, +30, 0 (mean 230, deviation
// 30), in the order W3 W2 D1 D2 W1 D3.
std::vector<day> worked_month(double w3_mm = 5.0, double w2_mm = 0.1, double w1_mm = 2.0) {
  return {observed(3, w3_mm, 120), observed(4, w2_mm, 140), observed(0, 0, 200),
          observed(-2, 0.01, 260), observed(2, w1_mm, 100), observed(2, 0, 230)};
}

month_lists worked_year() {
  month_lists days;
  for (auto& list : days)
    list = worked_month();
  return days;
}

struct estimated {
  generator_parameters p;
  std::string screen;
};

estimated estimate_here(month_lists days) {
  estimated e;
  const talix::test::ending end = talix::test::run_to_end([&] { e.p = estimate(days); });
  EXPECT_EQ(end.code, -1) << end.transcript;
  e.screen = to_utf8(end.transcript);
  return e;
}

TEST(observed, a_day_is_wet_above_0_01_mm) {
  EXPECT_FALSE(observed(0, 0.01, 0).wet);
  EXPECT_FALSE(observed(0, 0, 0).wet);
  EXPECT_FALSE(observed(0, -1, 0).wet);
  EXPECT_TRUE(observed(0, 0.02, 0).wet);
  EXPECT_TRUE(observed(0, 0.1, 0).wet);
}

TEST(estimate, a_month_worked_out_by_hand) {
  const generator_parameters p = estimate_here(worked_year()).p;
  for (const int m : {1, 7, 12}) {
    EXPECT_DOUBLE_EQ(p.ltemmitw[m], 3);
    EXPECT_DOUBLE_EQ(p.ltemmitd[m], 0);
    EXPECT_DOUBLE_EQ(p.globmitw[m], 120);
    EXPECT_DOUBLE_EQ(p.globmitd[m], 230);
    EXPECT_DOUBLE_EQ(p.ltemstdw[m], 1);
    EXPECT_DOUBLE_EQ(p.ltemstdd[m], 2);
    EXPECT_DOUBLE_EQ(p.globstdw[m], 20);
    EXPECT_DOUBLE_EQ(p.globstdd[m], 30);
    // Pairs standardised by the first day's state: in the pair D2 W1 the wet day's residuals
    // -1 and -20 are divided by the dry deviations 2 and 30.
    EXPECT_DOUBLE_EQ(p.Lag1_11[m], -1.5 / 5);
    EXPECT_DOUBLE_EQ(p.Lag1_22[m], -(1.5 + 1 + 2.0 / 3) / 5);
    EXPECT_DOUBLE_EQ(p.Lag0_12[m], 1.0 / 5);
    EXPECT_DOUBLE_EQ(p.Lag1_12[m], (-1.5 + 2.0 / 3) / 5);
    EXPECT_DOUBLE_EQ(p.Lag1_21[m], -1.5 / 5);
    // Transitions of the pairs: W W, W D, D D, D W, W D.
    EXPECT_DOUBLE_EQ(p.pWetDry[m], 2.0 / 3);
    EXPECT_DOUBLE_EQ(p.pDryWet[m], 1.0 / 2);
  }
  EXPECT_DOUBLE_EQ(p.pStart, 0.5);
}

// The Weibull fit: the 0.1 mm day counts in n and in the mean logarithm but not in the sums, and
// the result solves the likelihood equation of the scaled amounts 0.5 and 0.2.
TEST(estimate, the_weibull_fit_solves_the_likelihood_equation) {
  const generator_parameters p = estimate_here(worked_year()).p;
  const double mean_log = (std::log(0.5) + std::log(0.01) + std::log(0.2)) / 3;
  const double c = p.beta[1];
  const double s0 = std::pow(0.5, c) + std::pow(0.2, c);
  const double s1 = std::pow(0.5, c) * std::log(0.5) + std::pow(0.2, c) * std::log(0.2);
  EXPECT_NEAR(s1 / s0 - 1 / c - mean_log, 0, 1e-6);
  // lambda is taken at the shape before the last step
  EXPECT_NEAR(p.alpha[1], 3 / s0 * std::pow(0.1, c), 1e-5);
  // Without the 0.1 mm day (2 wet days in n) the fit is another one.
  month_lists days = worked_year();
  days[0] = worked_month(5.0, 0.2, 2.0);
  const generator_parameters q = estimate_here(days).p;
  EXPECT_GT(std::abs(q.beta[1] - p.beta[1]), 0.01);
}

TEST(estimate, the_screen_lines_of_a_run) {
  month_lists days = worked_year();
  const std::string screen = estimate_here(days).screen;
  EXPECT_EQ(
      screen.rfind(
          "\n Calculation of temperature and radiation means.\n"
          " Calculation of the dispersion of temperature and radiation.\n\n"
          " Calculation of the auto- and cross-correlation functions\n"
          " for temperature and radiation.\n\n"
          " Calculation of the characteristics of the precipitation process.\n\n"
          " Calculation of the probability for wet day at the simulation start.\n\n"
          " Calculation of the parameters of the Weibull distribution\n"
          " for amount of precipitation.\n\n"
          "   NEWTON-procedure for the WEIBULL parameters for month  1 :\n\n     1     0.8000",
          0),
      0u);
  EXPECT_NE(screen.find("   NEWTON-procedure for the WEIBULL parameters for month 12 :\n"),
            std::string::npos);
}

TEST(newton_line, columns_of_the_iteration_line) {
  EXPECT_EQ(newton_line(1, 0.8, 3.96964, 0.1749993, -0.34578, 2.4671),
            "     1     0.8000     3.9696     0.174999 -3.458E-01  2.467E+00");
  EXPECT_EQ(newton_line(21, 1677721.6, 12345678.9, 0.99, 1e-120, 0),
            "    21 1677721.6000 12345678.9000     0.990000 1.000E-120  0.000E+00");
}

// The iteration lines of one month, from its heading to the next one.
std::vector<std::string> iteration_lines(const std::string& screen, int m) {
  const std::string heading = "   NEWTON-procedure for the WEIBULL parameters for month " +
                              std::string(m < 10 ? " " : "") + std::to_string(m) + " :\n\n";
  std::size_t at = screen.find(heading);
  EXPECT_NE(at, std::string::npos);
  at += heading.size();
  const std::size_t end = screen.find("\n Calculation", at);
  std::vector<std::string> lines;
  while (at < end) {
    const std::size_t nl = screen.find('\n', at);
    lines.push_back(screen.substr(at, nl - at));
    at = nl + 1;
  }
  return lines;
}

TEST(estimate, a_step_to_a_shape_below_zero_halves_the_shape) {
  month_lists days = worked_year();
  // 100 mm once and 0.1 mm twice: the first Newton step goes below zero.
  days[1] = worked_month(100, 0.1, 0.1);
  const estimated e = estimate_here(days);
  const auto lines = iteration_lines(e.screen, 2);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 41), "     1     0.8000     0.4755     0.499376");
  EXPECT_EQ(lines[1].substr(0, 17), "     2     0.4000");
  // One amount in the sums: 1/c = ln 10 - mean log.
  EXPECT_NEAR(e.p.beta[2], 1 / (std::log(10) - (std::log(10) + 2 * std::log(0.01)) / 3), 1e-6);
}

TEST(estimate, twenty_one_iterations_and_the_warning) {
  month_lists days = worked_year();
  // Equal amounts have no finite shape: the iteration doubles it until it gives up.
  days[2] = worked_month(10, 10, 10);
  const estimated e = estimate_here(days);
  const auto lines = iteration_lines(e.screen, 3);
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[20].substr(0, 24), "    21 838860.8000     1");
  EXPECT_EQ(lines[21], "  Warning: Too much iterations in the Newton procedure for");
  EXPECT_EQ(lines[22], "           m= 3. Results have to be taken with care! ");
  EXPECT_NEAR(e.p.beta[3], 0.8 * (1 << 21), 1e-6);
  EXPECT_EQ(iteration_lines(e.screen, 4).size(), iteration_lines(e.screen, 1).size());
}

// A folder with four years of weather tables made from the stored sim files, listed in
// datlst.dbf.
struct weather_dir {
  scratch_dir dir;
  std::vector<std::vector<table_day>> years;
  weather_dir() {
    for (int j = 1; j <= 4; ++j)
      years.push_back(test::days_of_sim(
          read_file(test::fixture_path("sim" + std::to_string(j) + ".txt")), 1996 + j));
  }
  std::string prefix() const { return dir.path().string() + "/"; }
  void write_tables(const std::vector<std::string>& names = {"W1997", "W1998", "W1999", "W2000"}) {
    for (std::size_t j = 0; j < years.size(); ++j)
      test::write_weather_table(dir / ("W" + std::to_string(1997 + j) + ".DBF"), years[j]);
    test::write_name_list(dir / "datlst.dbf", names);
  }
  test::outcome run_estimation(const std::string& name = "EST") {
    return run_here(run, {prefix(), prefix(), name});
  }
};

TEST(wgestim_run, four_years_give_the_stored_parameter_file_and_screen) {
  weather_dir w;
  w.write_tables();
  write_file(w.dir / "EST.per", "old");
  const test::outcome o = w.run_estimation();
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.failure, "");
  EXPECT_EQ(read_file(w.dir / "EST.per"), read_file(test::fixture_path("EST.per")));
  EXPECT_EQ(o.text, read_file(test::fixture_path("wgestim_screen.txt")));
}

TEST(wgestim_run, one_list_per_month_through_all_tables_in_list_order) {
  weather_dir w;
  w.write_tables();
  ASSERT_EQ(w.run_estimation("A").code, 0);
  // The same days in one table, the months in another order but each month's days in theirs.
  std::vector<table_day> all;
  for (int m = 12; m >= 1; --m)
    for (const auto& year : w.years)
      for (const table_day& d : year)
        if (std::stoi(d.datum.substr(4, 2)) == m) all.push_back(d);
  test::write_weather_table(w.dir / "ALL.DBF", all);
  test::write_name_list(w.dir / "datlst.dbf", {"ALL"});
  ASSERT_EQ(w.run_estimation("B").code, 0);
  EXPECT_EQ(read_file(w.dir / "A.per"), read_file(w.dir / "B.per"));
  // The tables in another order make other pairs where one table's month meets the next's.
  test::write_name_list(w.dir / "datlst.dbf", {"W2000", "W1999", "W1998", "W1997"});
  ASSERT_EQ(w.run_estimation("C").code, 0);
  EXPECT_NE(read_file(w.dir / "A.per"), read_file(w.dir / "C.per"));
}

TEST(wgestim_run, names_are_cut_to_12_characters_and_their_blanks_dropped) {
  weather_dir w;
  w.years.resize(1);
  const std::vector<table_day> year = w.years[0];
  w.years[0].insert(w.years[0].end(), year.begin(), year.end());
  test::write_weather_table(w.dir / "WEATHERTABLE.dbf", w.years[0]);
  db_file::create(w.dir / "datlst.dbf", {{"DATNAME", 'C', 20, 0}}, {{"WEATHERTABLE1997"}},
                  table_date{1997, 3, 1});
  const test::outcome o = w.run_estimation();
  EXPECT_EQ(o.code, 0) << o.text;
  EXPECT_NE(o.text.find("\n                  WEATHERTABLE\n"), std::string::npos);
}

// Halts and table errors: message, exit code, and the old parameter file stays.
TEST(wgestim_run, every_halt_keeps_the_old_parameter_file) {
  const auto change = [](auto edit) {
    return [edit](weather_dir& w) {
      edit(w.years[0]);
      w.write_tables();
    };
  };
  // Calls edit(day) for every day of month m in every table.
  const auto each_day_of = [](weather_dir& w, int m, auto edit) {
    for (auto& y : w.years)
      for (table_day& d : y)
        if (std::stoi(d.datum.substr(4, 2)) == m) edit(d);
  };
  // Day of the year (from 0) of a date in 1997.
  const auto at = [](int month, int day) {
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return static_cast<std::size_t>(before[month - 1] + day - 1);
  };
  const struct {
    std::string what;
    std::function<void(weather_dir&)> prepare;
    std::string message;
    int code;
  } cases[] = {
      {"blank DATUM", change([&](auto& y) { y[at(3, 5)].datum = ""; }),
       " Error during file input. Execution terminated!\n", 18},
      {"month 13", change([&](auto& y) { y[at(3, 5)].datum = "19971305"; }),
       " Error during file input. Execution terminated!\n", 18},
      {"month 00", change([&](auto& y) { y[at(3, 5)].datum = "19970005"; }),
       " Error during file input. Execution terminated!\n", 18},
      {"one June day",
       [&](weather_dir& w) {
         w.years.resize(1);
         auto& y = w.years[0];
         y.erase(y.begin() + at(6, 2), y.begin() + at(7, 1));
         w.write_tables({"W1997"});
       },
       " Halt: Not enough weather data available.\n", 18},
      {"one wet day in May",
       [&](weather_dir& w) {
         w.years.resize(1);
         for (int d = 2; d <= 31; ++d)
           w.years[0][at(5, d)].nied = 0;
         w.years[0][at(5, 1)].nied = 3;
         w.write_tables({"W1997"});
       },
       " Halt: Problems in calculation of the first and second\n"
       " moments for temperature and radiation (not enough data).\n",
       18},
      {"no spread of dry-day radiation",
       [&](weather_dir& w) {
         each_day_of(w, 9, [](table_day& d) {
           if (d.nied <= 0.01) d.glob = 555.5;
         });
         w.write_tables();
       },
       " Halt: The standard deviation of radiation on dry days is zero in month  9.\n", 18},
      {"no wet day above 0.1 mm",
       [&](weather_dir& w) {
         each_day_of(w, 10, [](table_day& d) { d.nied = std::min(d.nied, 0.1); });
         w.write_tables();
       },
       " Halt: No wet day with more than 0.1 mm precipitation in month 10;\n"
       " the Weibull parameters cannot be estimated.\n",
       18},
      {"equal amounts", // no finite shape: alpha underflows to 0
       [&](weather_dir& w) {
         each_day_of(w, 10, [](table_day& d) {
           if (d.nied > 0.01) d.nied = 10;
         });
         w.write_tables();
       },
       " Halt: The estimated alpha of month 10 is written as 0.0000,\n"
       " which the generator refuses. No parameter file is written.\n",
       18},
      {"LTEM blank", change([&](auto& y) { y[at(1, 9)].ltem = NAN; }),
       "Fehler: " + std::string(5, ' ') + " ist keine real-Zahl", 18},
      {"missing table",
       [](weather_dir& w) {
         w.write_tables({"W1997", "NOPE"});
       },
       "Fehler: <dir>NOPE.dbf nicht gefunden", 1},
      {"missing datlst.dbf", [](weather_dir&) {}, "Fehler: <dir>datlst.dbf nicht gefunden", 1},
  };
  for (const auto& c : cases) {
    weather_dir w;
    c.prepare(w);
    write_file(w.dir / "EST.per", "old");
    const test::outcome o = w.run_estimation();
    EXPECT_EQ(o.code, c.code) << c.what;
    std::string message = c.message;
    if (const auto pos = message.find("<dir>"); pos != std::string::npos)
      message.replace(pos, 5, w.prefix());
    if (message.rfind("Fehler", 0) == 0)
      EXPECT_NE(o.text.find(message), std::string::npos) << c.what << "\n" << o.text;
    else
      EXPECT_EQ(o.failure, message) << c.what;
    EXPECT_EQ(read_file(w.dir / "EST.per"), "old") << c.what;
  }
}

TEST(wgestim_run, a_full_disk_keeps_the_old_parameter_file) {
  weather_dir w;
  w.write_tables();
  write_file(w.dir / "EST.per", "old");
  test::outcome o;
  {
    const talix::test::file_size_limit full(1000); // the file has 1675 bytes
    o = w.run_estimation();
  }
  EXPECT_EQ(o.code, 101);
  EXPECT_EQ(read_file(w.dir / "EST.per"), "old");
}

// WGESTIM names a value that is no number without its field; after its run, stopped or not,
// other table readers name the field again.
TEST(wgestim_run, the_short_number_message_lasts_for_the_run_only) {
  weather_dir w;
  w.years.resize(1);
  w.years[0][3].glob = NAN;
  w.write_tables({"W1997"});
  EXPECT_NE(w.run_estimation().text.find("Fehler:        ist keine real-Zahl"), std::string::npos);
  const talix::test::ending after = talix::test::run_to_end([&] {
    db_file table(w.dir / "W1997.DBF");
    table.go_to(4);
    table.get_real("GLOB");
  });
  EXPECT_NE(to_utf8(after.transcript).find("Fehler:        in GLOB ist keine real-Zahl"),
            std::string::npos)
      << after.transcript;
}

TEST(wgestim_program, output_streams_and_exit_codes) {
  weather_dir w;
  w.write_tables();
  const std::string d = w.dir.path().string();
  auto r = talix::test::run_program("wgestim", {"./", "./", "STATIONXYZ"}, d);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find(" Output of the file STATIONXYZ.per, containing the generator \n"
                       " parameters.\n End of Calculation.\n"),
            std::string::npos);
  EXPECT_EQ(read_file(w.dir / "STATIONX.per"), read_file(test::fixture_path("EST.per")));

  w.years[1][40].datum = "1998  10";
  w.write_tables();
  r = talix::test::run_program("wgestim", {"./", "./", "EST"}, d);
  EXPECT_EQ(r.exit_code, 18);
  EXPECT_EQ(r.err, " Error during file input. Execution terminated!\n");
  EXPECT_FALSE(fs::exists(w.dir / "EST.per"));

  // A table error: its message on standard error, 1 for a missing table.
  r = talix::test::run_program("wgestim", {"./", "./nowhere/", "EST"}, d);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Fehler: ./nowhere/datlst.dbf nicht gefunden\n");
  EXPECT_EQ(r.out, "");
}

} // namespace
} // namespace talix::weather::wgestim
