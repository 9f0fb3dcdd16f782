// The clock seam: a fixed clock in place of the system clock, time moving on by delays only, and
// the system clock back when it goes.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "clock.h"

using namespace talix;

TEST(Clock, FixedClockMovesOnlyByDelays) {
  const date_time start{2024, 2, 28, 23, 59, 59, 500};
  fixed_clock fixed(start);
  EXPECT_EQ(time_now(), start);
  EXPECT_EQ(time_now(), start);
  // A second later it is the leap day; a day later March.
  delay_ms(1000);
  EXPECT_EQ(time_now(), (date_time{2024, 2, 29, 0, 0, 0, 500}));
  delay_ms(24 * 3600 * 1000);
  EXPECT_EQ(time_now(), (date_time{2024, 3, 1, 0, 0, 0, 500}));
  delay_ms(0);
  delay_ms(-5);
  EXPECT_EQ(fixed.delayed_ms(), 1000 + 24 * 3600 * 1000);

  // Over the end of a year that has no leap day.
  fixed_clock new_year({2023, 12, 31, 23, 59, 59, 999});
  delay_ms(1);
  EXPECT_EQ(time_now(), (date_time{2024, 1, 1, 0, 0, 0, 0}));
  for (int day = 1; day <= 59; ++day)
    delay_ms(24 * 3600 * 1000);
  EXPECT_EQ(time_now(), (date_time{2024, 2, 29, 0, 0, 0, 0}));
  EXPECT_EQ(fixed.delayed_ms(), 1000 + 24 * 3600 * 1000); // the inner clock had those delays
}

TEST(Clock, SystemClockIsBackWhenTheFixedOneGoes) {
  {
    fixed_clock outer({1999, 12, 31, 12, 0, 0, 0});
    {
      fixed_clock inner({2000, 1, 1, 0, 0, 0, 0});
      EXPECT_EQ(time_now().year, 2000);
    }
    EXPECT_EQ(time_now(), (date_time{1999, 12, 31, 12, 0, 0, 0}));
  }
  // The local date of the system, as the C library gives it (read twice, in case the day
  // changes between the readings).
  const auto local_date = [] {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return date_time{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0, 0, 0, 0};
  };
  const date_time before = local_date();
  date_time now = time_now();
  const date_time after = local_date();
  EXPECT_GE(now.millisecond, 0);
  EXPECT_LE(now.millisecond, 999);
  now.hour = now.minute = now.second = now.millisecond = 0;
  EXPECT_TRUE(now == before || now == after);

  // The system clock really waits.
  const auto t0 = std::chrono::steady_clock::now();
  delay_ms(30);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));
}
