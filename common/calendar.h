#pragma once
// The calendar of the suite in one place: the month table, the two leap-year rules the programs
// count by, days of the year, and checks of dates and date texts.
#include <array>
#include <optional>
#include <string_view>

namespace talix {

// Which years have a 29 February. Every place that counts days names the rule it keeps.
enum class leap_rule {
  // Every year divisible by 4, century years such as 1900 and 2100 too. The day numbers of
  // dBase date texts (dbfdaynr), the status catalog's year of the simulation stand-in and the
  // weather tables' two-digit years count so.
  every_fourth,
  // The full Gregorian rule: divisible by 4 but not by 100, or divisible by 400.
  gregorian,
};

// Days of January .. December in a year without 29 February.
inline constexpr std::array<int, 12> month_days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool is_leap_year(long year, leap_rule rule);
// 365 or 366.
int year_length(long year, leap_rule rule);
// Days of month 1..12 of the year; 0 for a month outside 1..12.
int month_length(long month, long year, leap_rule rule);

// Day of the year (1 = 1 January) of `day` of `month`. The day is not checked. A month outside
// 1..12 counts the months that exist: 13 and above all twelve, 0 and below none; the leap day
// counts for every month after February.
long day_of_year(long day, long month, long year, leap_rule rule);

struct calendar_date {
  long year = 0;
  int month = 1;
  int day = 1;
  bool operator==(const calendar_date&) const = default;
};

// Whether year, month and day name a day.
bool is_date(long year, long month, long day, leap_rule rule);

// A date text YYYYMMDD: exactly 8 digits that name a day; nullopt for anything else.
std::optional<calendar_date> read_date_text(std::string_view text, leap_rule rule);

// The date of day t of year j: t = 0 is the last day of year j - 1; days before it and beyond
// the year's end fall into the years before and after.
calendar_date date_of_day(long t, long j, leap_rule rule);

} // namespace talix
