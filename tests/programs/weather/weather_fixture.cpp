/*
 * Builds what the weather tests share and runs programs in this process. days_of_sim turns a
 * whitespace-separated sim text into dated table_day rows, which write_weather_table stores
 * through db_file::create. write_name_list stores the DATNAME list of table names. run_here wraps
 * a program_run in run_to_end and returns its exit code, screen transcript and failure text, both
 * converted to UTF-8.
 */
#include "weather_fixture.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "numtext.h"
#include "test_support.h"
#include "weather_station.h"

namespace talix::weather::test {

generator_parameters station() {
  return fixtures::weather_station();
}

std::string station_with_overflowing_amounts() {
  std::string text = parameter_file_text(station());
  // Row 11 is alpha, row 12 beta; each row is 12 cells of 8 characters and CR LF.
  constexpr std::size_t row_length = 12 * 8 + 2;
  // Rows count from 1, so row 11 starts at 10 * 98 = 980 and row 12 at 1078; each replacement puts
  // 7 characters over 7, which keeps every later offset and line end where it was.
  text.replace(10 * row_length, 7, "  2e-11");
  text.replace(11 * row_length, 7, " 0.0313");
  return text;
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
    // The day count rolls over at the month length, and February gets 29 days when year % 4 is 0.
    // For example, the 32nd line of 1997 makes day 32 > 31, so it becomes 1 February.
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
      // The failure text is copied on both paths, and the exception is rethrown so that run_to_end
      // still sees how the run ended.
      returned = run(args);
    } catch (...) {
      failure = screen.failures;
      throw;
    }
    failure = screen.failures;
  });
  // An ending code of -1 means the value run returned becomes the exit code; any other ending code
  // takes its place.
  return {e.code == -1 ? returned : e.code, to_utf8(e.transcript), to_utf8(failure)};
}

} // namespace talix::weather::test
