// The calendar checked day by day over 1601-2400: the Gregorian rule against the standard
// library's calendar, the every-fourth rule against the day count of the Julian calendar (which
// has exactly that rule), and both against pinned edge dates.
#include "calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace talix {
namespace {

using namespace std::chrono;

// Builds the eight-digit YYYYMMDD text that read_date_text parses, zero-padded: (1601, 3, 9) gives
// "16010309".
std::string date_text(long y, long m, long d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04ld%02ld%02ld", y, m, d);
  return buf;
}

// Day number of a date of the Julian calendar, by the usual integer formula (not by counting).
long julian_day_number(long y, long m, long d) {
  // In C++ (m - 9) / 7 truncates to -1 only for January and February, so those two months count
  // with the year before in the leap cycle. The tests only compare differences of these numbers,
  // so the constant offset drops out.
  return 367 * y - 7 * (y + 5001 + (m - 9) / 7) / 4 + 275 * m / 9 + d + 1729777;
}

// For every day of each year, checks that day_of_year and date_of_day invert each other, that the
// text form parses back, and that month ends match the standard calendar.
TEST(calendar, gregorian_rule_agrees_with_the_standard_calendar_1601_to_2400) {
  for (int y = 1601; y <= 2400; ++y) {
    const sys_days first = year{y} / January / 1;
    const sys_days next = year{y + 1} / January / 1;
    ASSERT_EQ(is_leap_year(y, leap_rule::gregorian), year{y}.is_leap()) << y;
    ASSERT_EQ(year_length(y, leap_rule::gregorian), (next - first).count()) << y;
    for (sys_days d = first; d < next; d += days{1}) {
      const year_month_day ymd{d};
      const long m = static_cast<unsigned>(ymd.month());
      const long day = static_cast<unsigned>(ymd.day());
      // The 1-based day number within the year: January 1 gives 1.
      const long n = (d - first).count() + 1;
      ASSERT_EQ(day_of_year(day, m, y, leap_rule::gregorian), n) << date_text(y, m, day);
      const calendar_date expected{y, static_cast<int>(m), static_cast<int>(day)};
      ASSERT_EQ(date_of_day(n, y, leap_rule::gregorian), expected) << n << " " << y;
      ASSERT_EQ(read_date_text(date_text(y, m, day), leap_rule::gregorian), expected);
      // On the last day of a month, e.g. 29 February 2000, the month length must equal that day,
      // and the day after it must be no date.
      if (day == static_cast<unsigned>(year_month_day_last{ymd.year(), ymd.month() / last}.day())) {
        ASSERT_EQ(month_length(m, y, leap_rule::gregorian), day) << date_text(y, m, day);
        ASSERT_FALSE(is_date(y, m, day + 1, leap_rule::gregorian)) << date_text(y, m, day);
      }
    }
  }
}

// The every-fourth rule must give consecutive day counts: day n of year y lands at first + n - 1
// on the Julian day scale.
TEST(calendar, every_fourth_rule_agrees_with_the_julian_day_count_1601_to_2400) {
  for (long y = 1601; y <= 2400; ++y) {
    const long first = julian_day_number(y, 1, 1);
    ASSERT_EQ(year_length(y, leap_rule::every_fourth), julian_day_number(y + 1, 1, 1) - first) << y;
    for (long n = 1; n <= year_length(y, leap_rule::every_fourth); ++n) {
      const calendar_date d = date_of_day(n, y, leap_rule::every_fourth);
      ASSERT_EQ(julian_day_number(d.year, d.month, d.day), first + n - 1) << n << " " << y;
      ASSERT_EQ(day_of_year(d.day, d.month, d.year, leap_rule::every_fourth), n) << n << " " << y;
      ASSERT_EQ(read_date_text(date_text(d.year, d.month, d.day), leap_rule::every_fourth), d);
    }
  }
  // Day numbers far beyond the year run on through the following years.
  const long base = julian_day_number(1601, 1, 1);
  // Steps of 997 from -3000 up to about 800 years cover negative, zero and far-off day numbers.
  // Day t of 1601 lies t - 1 days after 1 January 1601, so t = 0 is 31 December 1600.
  for (long t = -3000; t <= 800L * 365; t += 997) {
    const calendar_date d = date_of_day(t, 1601, leap_rule::every_fourth);
    ASSERT_EQ(julian_day_number(d.year, d.month, d.day), base + t - 1) << t;
  }
}

TEST(calendar, the_two_rules_differ_only_after_february_of_century_years) {
  for (long y = 1601; y <= 2400; ++y) {
    // Only years divisible by 100 but not by 400 differ, such as 1700, 1900 and 2100; 1600 and
    // 2000 agree.
    const bool differ = y % 100 == 0 && y % 400 != 0;
    EXPECT_EQ(is_leap_year(y, leap_rule::every_fourth) != is_leap_year(y, leap_rule::gregorian),
              differ)
        << y;
    // In those years 1 March is one day later under the every-fourth rule: for 1900 it is day 61
    // against 60.
    EXPECT_EQ(day_of_year(1, 3, y, leap_rule::every_fourth) -
                  day_of_year(1, 3, y, leap_rule::gregorian),
              differ ? 1 : 0)
        << y;
  }
}

TEST(calendar, pinned_dates) {
  constexpr auto four = leap_rule::every_fourth;
  constexpr auto greg = leap_rule::gregorian;
  // The table also pins out-of-range input. 31 February 1997 gives 62 (31 + 31), month 0 or below
  // behaves like January, and day 31 of month 13 in 1980 gives 397 (366 + 31).
  const struct {
    long day, month, year;
    leap_rule rule;
    long n;
  } days_of_year[] = {
      {1, 1, 1980, four, 1},     {1, 3, 1980, four, 61},    {1, 3, 1900, four, 61},
      {1, 3, 1900, greg, 60},    {1, 3, 2000, greg, 61},    {1, 3, 2100, greg, 60},
      {31, 12, 1900, four, 366}, {31, 12, 1900, greg, 365}, {29, 2, 1900, greg, 60},
      {31, 2, 1997, four, 62},   {5, 0, 1997, four, 5},     {5, -3, 1980, four, 5},
      {31, 13, 1980, four, 397}, {1, 99, 1981, four, 366},
  };
  for (const auto& c : days_of_year)
    EXPECT_EQ(day_of_year(c.day, c.month, c.year, c.rule), c.n)
        << c.day << "." << c.month << "." << c.year;

  EXPECT_EQ(month_length(2, 1900, four), 29);
  EXPECT_EQ(month_length(2, 1900, greg), 28);
  EXPECT_EQ(month_length(2, 2000, greg), 29);
  // Months outside 1..12 have length 0.
  EXPECT_EQ(month_length(0, 2000, greg), 0);
  EXPECT_EQ(month_length(13, 2000, greg), 0);

  // Only exactly eight digits form a date. "00000229" is valid under the Gregorian rule because
  // year 0 is divisible by 400.
  const struct {
    const char* text;
    leap_rule rule;
    bool valid;
  } texts[] = {
      {"19000229", four, true},   {"19000229", greg, false}, {"20000229", greg, true},
      {"21000229", greg, false},  {"00000229", greg, true},  {"19990229", four, false},
      {"20230431", greg, false},  {"20230430", greg, true},  {"20230400", greg, false},
      {"20231301", greg, false},  {"20230001", greg, false}, {"2023101", greg, false},
      {"202310151", greg, false}, {"2023-1-1", greg, false}, {" 2023101", greg, false},
      {"", greg, false},
  };
  for (const auto& c : texts)
    EXPECT_EQ(read_date_text(c.text, c.rule).has_value(), c.valid) << c.text;
  EXPECT_EQ(read_date_text("20231015", greg), (calendar_date{2023, 10, 15}));

  // The day number t counts from 1 January of year j. For example, 800 in 1999 passes 365 + 366 =
  // 731 days and leaves 69, which is 10 March 2001 (69 - 59).
  const struct {
    long t, j;
    leap_rule rule;
    calendar_date date;
  } dates[] = {
      {0, 1980, greg, {1979, 12, 31}},  {366, 1981, greg, {1982, 1, 1}},
      {-365, 1981, greg, {1980, 1, 1}}, {60, 1900, greg, {1900, 3, 1}},
      {60, 1900, four, {1900, 2, 29}},  {366, 1900, four, {1900, 12, 31}},
      {366, 1900, greg, {1901, 1, 1}},  {800, 1999, greg, {2001, 3, 10}},
  };
  for (const auto& c : dates)
    EXPECT_EQ(date_of_day(c.t, c.j, c.rule), c.date) << c.t << " " << c.j;
}

} // namespace
} // namespace talix
