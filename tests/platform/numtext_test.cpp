#include <gtest/gtest.h>

#include "numtext.h"

using namespace talix;

TEST(ParseNumber, FollowsTheSystemRule) {
  struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"12.5", 12.5},     {" 12.50", 12.5}, {"-3", -3.0},         {"+4.", 4.0},
      {"1E3", 1000.0},    {"2.5e-2", 0.025}, {"  .5", 0.5},        {"", std::nullopt},
      {"   ", std::nullopt}, {"10  ", std::nullopt}, {"1,5", std::nullopt}, {"1E", std::nullopt},
      {"1E5000", std::nullopt}, {"+", std::nullopt}, {"abc", std::nullopt}, {"1e4998", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(FormatFixed, RightAlignsRoundsHalvesAwayAndNeverCuts) {
  EXPECT_EQ(format_fixed(3.14159, 6, 2), "  3.14");
  EXPECT_EQ(format_fixed(0.125, 6, 2), "  0.13");
  EXPECT_EQ(format_fixed(-0.125, 6, 2), " -0.13");
  EXPECT_EQ(format_fixed(2.5, 3, 0), "  3");
  EXPECT_EQ(format_fixed(-0.001, 5, 2), " 0.00");
  EXPECT_EQ(format_fixed(123456.7, 4, 1), "123456.7");
  EXPECT_EQ(format_int(-12, 4), " -12");
  EXPECT_EQ(format_int(12345, 4), "12345");
}
