/*
 * Implements the two leap-year rules, month and year lengths, day of the year, date checks,
 * reading of YYYYMMDD texts, and turning a day number that may lie outside its year into a date.
 * Every function here rests on is_leap_year and the month_days table.
 */
#include "calendar.h"

#include <algorithm>

namespace talix {

bool is_leap_year(long year, leap_rule rule) {
  // For 1900, every_fourth gives a leap year and gregorian does not; for 2000 both do.
  if (rule == leap_rule::every_fourth) return year % 4 == 0;
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int year_length(long year, leap_rule rule) {
  return is_leap_year(year, rule) ? 366 : 365;
}

int month_length(long month, long year, leap_rule rule) {
  if (month < 1 || month > 12) return 0;
  return month_days[static_cast<std::size_t>(month - 1)] +
         (month == 2 && is_leap_year(year, rule) ? 1 : 0);
}

long day_of_year(long day, long month, long year, leap_rule rule) {
  // Example: month 14 is clamped to 12 months before it, so all twelve are counted.
  const long before = std::clamp(month - 1, 0L, 12L);
  long n = day;
  for (long m = 0; m < before; ++m)
    n += month_days[static_cast<std::size_t>(m)];
  if (month > 2 && is_leap_year(year, rule)) ++n;
  return n;
}

bool is_date(long year, long month, long day, leap_rule rule) {
  // An invalid month has length 0, so no day passes.
  return day >= 1 && day <= month_length(month, year, rule);
}

std::optional<calendar_date> read_date_text(std::string_view text, leap_rule rule) {
  if (text.size() != 8) return std::nullopt;
  long digits[8];
  for (std::size_t i = 0; i < 8; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    digits[i] = text[i] - '0';
  }
  const long year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
  const long month = digits[4] * 10 + digits[5];
  const long day = digits[6] * 10 + digits[7];
  if (!is_date(year, month, day, rule)) return std::nullopt;
  return calendar_date{year, static_cast<int>(month), static_cast<int>(day)};
}

calendar_date date_of_day(long t, long j, leap_rule rule) {
  long day = t, year = j;
  // Example: date_of_day(0, 2024) adds 365 for 2023, giving day 365 of 2023, which is 31 December
  // 2023.
  while (day < 1)
    day += year_length(--year, rule);
  // Example: with the gregorian rule, day 367 of 2024 subtracts 366 and gives 1 January 2025.
  while (day > year_length(year, rule))
    day -= year_length(year++, rule);
  int month = 1;
  while (day > month_length(month, year, rule))
    day -= month_length(month++, year, rule);
  return {year, month, static_cast<int>(day)};
}

} // namespace talix
