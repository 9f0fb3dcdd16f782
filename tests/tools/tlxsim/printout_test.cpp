// The print file the stand-in writes, against a fixture written by hand: two days across a year
// end, with the header of each year, the column lines once, and sums that start again in January.
#include <gtest/gtest.h>

#include "printout.h"
#include "test_support.h"

namespace talix::tlxsim {
namespace {

TEST(printout, two_days_across_the_year_end) {
  statrec s;
  s.schlag = "___10";
  s.jahr = 2023;
  s.tag = 364;
  s.botem[1] = 1.25;
  s.bofeu[1] = 30;
  for (int i = 1; i <= layer_count; ++i)
    s.nin[i] = 1, s.amn[i] = 0.5;
  for (int j = 1; j <= 6; ++j)
    s.aos[j] = 100;
  s.ops[1].c[1] = 50;
  s.kumpflent = 8;

  printout p("___10", 0.01);
  statrec day1 = s;
  day1.tag = 365;
  day1.kumpflent = 10; // 2 kg N/ha taken up: mineralised, as the mineral N stayed
  p.add_day(s, day1, 0.5);
  statrec day2 = day1;
  day2.jahr = 2024;
  day2.tag = 1;
  p.add_day(day1, day2, 0.25);
  // 31.12.: C mineralised 600 * (1 - exp(-0.005)) = 3.0; 01.01.: 600 * (1 - exp(-0.0025)) = 1.5
  // rounds to 1 (1.498); 0.25 days of effective time show as 0.3.
  EXPECT_EQ(p.text(),
            test::read_file(test::source_path("tests/tools/tlxsim/fixtures/year_end.MXT")));
}

} // namespace
} // namespace talix::tlxsim
