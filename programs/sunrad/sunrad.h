#pragma once
// SUNRAD: fills the daily global radiation GLOB [J/cm2] of a weather table from its sunshine
// duration SONN [h], by an Angstroem relation whose reference values are tabulated by day of the
// year for three latitudes and interpolated for the station.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace talix::sunrad {

constexpr int breakpoints = 32;

// Possible sunshine duration S0 [h/100] and reference radiation Q0 [J/cm2 per day] at the
// breakpoints of the day of the year, for one latitude.
struct reference_table {
  std::array<int, breakpoints> s0{};
  std::array<int, breakpoints> q0{};
};

// The breakpoints d_1..d_32 of the day of the year.
const std::array<int, breakpoints>& breakpoint_days();

// The table for latitude phi [deg N]: the tabulated latitudes 50.5, 52.5 and 54.5 interpolated
// and rounded to whole numbers; below 50.5 and above 54.5 the outer columns.
reference_table table_for_latitude(double phi);

// Day of the year from day, month (0 counts like January) and two-digit year, by
// leap_rule::every_fourth: every year divisible by 4 is a leap year, 00 too.
int day_of_year(int day, int month, int year2);

// Global radiation [J/cm2], rounded to a whole number, of day n with s hours of sunshine.
double global_radiation(const reference_table& table, int n, double s);

// The program: arguments <directory prefix> <table> <latitude>. Always returns 0.
int run(const std::vector<std::string>& args);

} // namespace talix::sunrad
