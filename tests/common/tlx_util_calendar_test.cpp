// Day numbers, years and display dates of the calendar routines, checked day by day against the
// standard library's Gregorian calendar, and the effective mineralisation time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "tlx_util.h"

namespace talix {
namespace {

using namespace std::chrono;

std::string date_text(const year_month_day& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(d.year()),
                static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
  return buf;
}

std::string display(const year_month_day& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u.%02u.%02d", static_cast<unsigned>(d.day()),
                static_cast<unsigned>(d.month()), (static_cast<int>(d.year()) % 100 + 100) % 100);
  return buf;
}

TEST(dbfdaynr, counts_every_year_divisible_by_4_as_leap_year_over_four_centuries) {
  for (int y = 1801; y <= 2200; ++y) {
    const sys_days first = year{y} / January / 1;
    const bool gregorian_leap = year{y}.is_leap();
    const bool counted_leap = y % 4 == 0;
    for (sys_days d = first; d < sys_days{year{y + 1} / January / 1}; d += days{1}) {
      const year_month_day ymd{d};
      int expected = (d - first).count() + 1;
      if (counted_leap && !gregorian_leap && ymd.month() > February) ++expected;
      ASSERT_EQ(dbfdaynr(date_text(ymd)), expected) << date_text(ymd);
      ASSERT_EQ(dbfyear(date_text(ymd)), y);
    }
    // 29 February of a century year that the calendar skips still counts as day 60.
    if (counted_leap && !gregorian_leap) {
      EXPECT_EQ(dbfdaynr(std::to_string(y) + "0229"), 60);
    }
  }
}

TEST(dbfdaynr, pinned_dates) {
  const struct {
    const char* text;
    int day;
  } cases[] = {
      {"19800101", 1},   {"19800301", 61},  {"19000301", 61},    {"19810301", 60},
      {"19801231", 366}, {"19811231", 365}, {"19800301XYZ", 61}, // cut to 8 characters
      {"19801331", 397},                                         // month 13: all 12 months
  };
  for (const auto& c : cases)
    EXPECT_EQ(dbfdaynr(c.text), c.day) << c.text;
  EXPECT_EQ(dbfyear("19801231"), 1980);
  EXPECT_EQ(dbfyear("1980"), 1980);
}

TEST(datum, follows_the_gregorian_calendar_within_and_beyond_the_year) {
  for (int y = 1801; y <= 2200; ++y) {
    const sys_days first = year{y} / January / 1;
    // Day 0 is 31 December of the year before; days beyond the year run into the next ones.
    for (int t = -400; t <= 800; ++t) {
      ASSERT_EQ(datum(t, y), display(year_month_day{first + days{t - 1}})) << t << " " << y;
    }
  }
}

TEST(datum, pinned_dates) {
  const struct {
    int t, j;
    const char* text;
  } cases[] = {
      {0, 1980, "31.12.79"},  {60, 1980, "29.02.80"},  {366, 1981, "01.01.82"},
      {60, 1900, "01.03.00"}, {60, 2000, "29.02.00"},  {0, 2000, "31.12.99"},
      {1, 2005, "01.01.05"},  {365, 1999, "31.12.99"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(datum(c.t, c.j), c.text) << c.t << " " << c.j;
}

// The mineralisation time of one class, straight from the coefficients.
double w_class(int k, double nied, double ltem) {
  static const double a[] = {3.3541, 3.1825, 3.0629, 2.1824, 2.1698, 2.0054, 1.8676};
  static const double b[] = {0.015698, 0.01325, 0.003204, -0.009797, -0.02726, -0.03232, -0.03178};
  static const double c[] = {9.087, 10.2234, 14.5547, 23.0218, 23.6263, 22.9473, 22.93};
  return a[k - 1] * ltem + b[k - 1] * nied + c[k - 1];
}

TEST(w_m_z, worked_example) {
  // Fine soil 10 % lies between the classes up to 8 % and up to 11.5 %, t = 4/7.
  EXPECT_NEAR(w_class(2, 600, 8.5), 45.22465, 1e-9);
  EXPECT_NEAR(w_class(3, 600, 8.5), 42.51175, 1e-9);
  EXPECT_NEAR(w_m_z(10, 600, 8.5), 45.22465 * 3 / 7 + 42.51175 * 4 / 7, 1e-9);
  EXPECT_NEAR(w_m_z(10, 600, 8.5), 43.67, 0.01);
}

TEST(w_m_z, class_bounds_give_the_class_value_and_the_curve_has_no_jumps) {
  const double bounds[] = {6, 8, 11.5, 15, 22, 32, 44};
  for (int k = 1; k <= 7; ++k) {
    const double bound = bounds[k - 1];
    EXPECT_NEAR(w_m_z(bound, 600, 8.5), w_class(k, 600, 8.5), 1e-9) << bound;
    EXPECT_NEAR(w_m_z(bound - 1e-7, 600, 8.5), w_m_z(bound + 1e-7, 600, 8.5), 1e-5) << bound;
  }
  EXPECT_EQ(w_m_z(0, 600, 8.5), w_class(1, 600, 8.5));
  EXPECT_EQ(w_m_z(50, 600, 8.5), w_class(7, 600, 8.5));
  // Halfway between 22 % and 32 %.
  EXPECT_NEAR(w_m_z(27, 600, 8.5), (w_class(5, 600, 8.5) + w_class(6, 600, 8.5)) / 2, 1e-9);
}

TEST(w_m_z, precipitation_is_limited_to_450_to_700_mm) {
  for (double fat : {3.0, 10.0, 30.0, 60.0}) {
    EXPECT_EQ(w_m_z(fat, 300, 8.5), w_m_z(fat, 450, 8.5)) << fat;
    EXPECT_EQ(w_m_z(fat, 900, 8.5), w_m_z(fat, 700, 8.5)) << fat;
    EXPECT_NE(w_m_z(fat, 500, 8.5), w_m_z(fat, 600, 8.5)) << fat;
  }
}

} // namespace
} // namespace talix
