#include "weather_fixture.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "numtext.h"
#include "test_support.h"

namespace talix::weather::test {

namespace {
void fill(monthly& row, std::initializer_list<double> values) {
  int m = 1;
  for (const double v : values)
    row[m++] = v;
}
} // namespace

generator_parameters station() {
  generator_parameters p;
  fill(p.ltemmitw, {-1.0, 0.0, 3.2, 7.5, 11.8, 15.0, 16.5, 16.2, 13.0, 8.6, 3.8, 0.5});
  fill(p.ltemmitd, {-2.0, -0.8, 3.9, 8.6, 13.4, 16.7, 18.4, 17.9, 14.2, 9.1, 3.6, -0.5});
  fill(p.ltemstdw, {3.8, 3.6, 3.4, 3.3, 3.4, 3.1, 3.0, 2.9, 2.8, 3.1, 3.3, 3.6});
  fill(p.ltemstdd, {4.9, 4.7, 4.4, 4.3, 4.0, 3.6, 3.5, 3.5, 3.6, 3.9, 4.2, 4.6});
  fill(p.globmitw,
       {160.3, 270.8, 480.2, 820.5, 1150.6, 1350.1, 1300.4, 1100.3, 740.2, 410.8, 190.6, 120.4});
  fill(p.globmitd,
       {240.5, 420.9, 760.1, 1250.6, 1650.2, 1850.7, 1800.3, 1560.9, 1080.1, 620.4, 280.3, 180.2});
  fill(p.globstdw,
       {80.2, 130.4, 210.6, 340.1, 420.3, 460.8, 430.2, 380.5, 260.4, 150.3, 90.2, 60.1});
  fill(p.globstdd,
       {110.4, 180.3, 290.2, 430.1, 480.6, 470.2, 450.3, 400.7, 320.2, 200.5, 120.4, 80.3});
  fill(p.pDryWet, {0.3, 0.28, 0.27, 0.26, 0.27, 0.3, 0.29, 0.28, 0.25, 0.27, 0.31, 0.32});
  fill(p.pWetDry, {0.45, 0.47, 0.5, 0.52, 0.5, 0.48, 0.5, 0.52, 0.54, 0.5, 0.46, 0.44});
  fill(p.alpha, {0.52, 0.55, 0.5, 0.45, 0.38, 0.33, 0.3, 0.32, 0.4, 0.45, 0.5, 0.53});
  fill(p.beta, {0.85, 0.86, 0.84, 0.82, 0.8, 0.79, 0.78, 0.8, 0.81, 0.83, 0.84, 0.85});
  fill(p.Lag0_12, {0.12, 0.2, 0.3, 0.42, 0.45, 0.48, 0.5, 0.46, 0.4, 0.3, 0.15, 0.08});
  fill(p.Lag1_11, {0.7, 0.68, 0.65, 0.6, 0.58, 0.6, 0.62, 0.63, 0.64, 0.66, 0.69, 0.72});
  fill(p.Lag1_12, {0.1, 0.12, 0.15, 0.2, 0.22, 0.25, 0.24, 0.22, 0.2, 0.15, 0.1, 0.08});
  fill(p.Lag1_21, {0.05, 0.08, 0.1, 0.12, 0.14, 0.15, 0.15, 0.14, 0.12, 0.1, 0.07, 0.05});
  fill(p.Lag1_22, {0.3, 0.32, 0.35, 0.38, 0.4, 0.42, 0.41, 0.4, 0.38, 0.35, 0.31, 0.29});
  p.pStart = 0.4;
  return p;
}

std::string fixture_path(const std::string& name) {
  return talix::test::source_path("tests/programs/weather/fixtures/" + name);
}

namespace {
// A value with one decimal; not-a-number leaves the field blank.
std::string number(double value, int width) {
  return std::isnan(value) ? std::string() : format_fixed(value, width, 1);
}
} // namespace

void write_weather_table(const std::string& path, const std::vector<table_day>& days) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(days.size());
  for (const table_day& d : days)
    rows.push_back({d.datum, number(d.ltem, 5), number(d.nied, 5), number(d.glob, 6)});
  db_file::create(
      path, {{"DATUM", 'D', 8, 0}, {"LTEM", 'N', 5, 1}, {"NIED", 'N', 5, 1}, {"GLOB", 'N', 6, 1}},
      rows, table_date{1997, 3, 1});
}

std::vector<table_day> days_of_sim(const std::string& sim_text, int year) {
  static const int length[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<table_day> days;
  std::istringstream in(sim_text);
  int number = 0, month = 1, day = 0;
  table_day d;
  while (in >> number >> d.ltem >> d.nied >> d.glob) {
    if (++day > length[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0)) day = 1, ++month;
    char datum[40];
    std::snprintf(datum, sizeof datum, "%04d%02d%02d", year, month, day);
    d.datum = datum;
    days.push_back(d);
  }
  return days;
}

void write_name_list(const std::string& path, const std::vector<std::string>& names) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& n : names)
    rows.push_back({n});
  db_file::create(path, {{"DATNAME", 'C', 12, 0}}, rows, table_date{1997, 3, 1});
}

outcome run_here(program_run run, const std::vector<std::string>& args) {
  int returned = -1;
  std::string failure;
  const talix::test::ending e = talix::test::run_to_end([&] {
    auto& screen = static_cast<virtual_presenter&>(con().view());
    try {
      returned = run(args);
    } catch (...) {
      failure = screen.failures;
      throw;
    }
    failure = screen.failures;
  });
  return {e.code == -1 ? returned : e.code, to_utf8(e.transcript), to_utf8(failure)};
}

} // namespace talix::weather::test
