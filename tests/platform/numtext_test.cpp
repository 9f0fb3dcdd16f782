#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "numtext.h"

using namespace talix;

TEST(ParseNumber, FollowsTheSystemRule) {
  struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"12.5", 12.5},
      {" 12.50", 12.5},
      {"-3", -3.0},
      {"+4.", 4.0},
      {"1E3", 1000.0},
      {"2.5e-2", 0.025},
      {"  .5", 0.5},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"10  ", std::nullopt},
      {"1,5", std::nullopt},
      {"1E", std::nullopt},
      {"1E5000", std::nullopt},
      {"+", std::nullopt},
      {"abc", std::nullopt},
      {"1e4998", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parse_number(c.text), c.value) << '"' << c.text << '"';
}

// The nearest double, as the C library's strtod finds it, for numbers of every shape the rule
// allows: long mantissas, halfway cases, exponents at both ends of the range, denormals.
TEST(ParseNumber, GivesTheNearestDoubleLikeStrtod) {
  std::vector<std::string> texts = {"+1.5",
                                    "-0",
                                    "0.1",
                                    "9007199254740993",
                                    "1e-400",
                                    "2.5e-320",
                                    "1.7976931348623157e308",
                                    "4.9406564584124654e-324",
                                    "123456789012345678901234567890",
                                    "0.30000000000000004441",
                                    "5.",
                                    ".5",
                                    "+.5e+3"};
  unsigned noise = 7;
  const auto next = [&] { return noise = noise * 1103515245u + 12345u, noise >> 8; };
  for (int i = 0; i < 20000; ++i) {
    std::string t = (next() % 3 == 0 ? "-" : "") + std::to_string(next() % 100000000);
    if (next() % 2) t += "." + std::to_string(next());
    if (next() % 3 == 0) t += "e" + std::to_string(static_cast<int>(next() % 640) - 320);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    const std::optional<double> x = parse_number(t);
    const double expected = std::strtod(t.c_str(), nullptr);
    if (std::isinf(expected)) {
      EXPECT_FALSE(x.has_value()) << t; // beyond the range of a double: no number
      continue;
    }
    ASSERT_TRUE(x.has_value()) << t;
    EXPECT_EQ(*x, expected) << t;
  }
}

TEST(ParseArgumentNumber, TakesADecimalCommaWhereThePointIsMissing) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"51,3", 51.3}, {"51.3", 51.3}, {"-0,5", -0.5},     {",5", 0.5},
      {"51", 51},     {"5,1,3", {}},  {"5.1,3", {}},      {"51, 3", {}},
      {"nord", {}},   {"1,5e1", 15},  {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parse_argument_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(FormatFixed, RightAlignsRoundsHalvesAwayAndNeverCuts) {
  EXPECT_EQ(format_fixed(3.14159, 6, 2), "  3.14");
  EXPECT_EQ(format_fixed(0.125, 6, 2), "  0.13");
  EXPECT_EQ(format_fixed(-0.125, 6, 2), " -0.13");
  EXPECT_EQ(format_fixed(2.5, 3, 0), "  3");
  EXPECT_EQ(format_fixed(-0.001, 5, 2), "-0.00");
  EXPECT_EQ(format_fixed(123456.7, 4, 1), "123456.7");
  EXPECT_EQ(format_int(-12, 4), " -12");
  EXPECT_EQ(format_int(12345, 4), "12345");
}

// A value written with at most as many decimals as asked for comes out as exactly that text,
// padded with zeros: n / 10^k with k <= decimals, over many values and every width of decimals.
TEST(FormatFixed, AValueWithFewDecimalsIsItsOwnText) {
  unsigned noise = 11;
  const auto next = [&] { return noise = noise * 1103515245u + 12345u, noise >> 4; };
  for (int i = 0; i < 20000; ++i) {
    const int decimals = static_cast<int>(next() % 8);
    const int k = static_cast<int>(next() % (decimals + 1));
    const long long n = static_cast<long long>(next()) * (next() % 1000) % 100000000000LL;
    const bool negative = next() % 2 && n != 0;
    const double value = (negative ? -1.0 : 1.0) * static_cast<double>(n) / std::pow(10.0, k);
    std::string digits = std::to_string(n);
    if (digits.size() <= static_cast<std::size_t>(k)) digits.insert(0, k + 1 - digits.size(), '0');
    std::string text = (negative ? "-" : "") + digits.substr(0, digits.size() - k);
    if (decimals > 0)
      text += "." + digits.substr(digits.size() - k) + std::string(decimals - k, '0');
    ASSERT_EQ(format_fixed(value, 0, decimals), text) << n << "e-" << k << " with " << decimals;
  }
}

// A value is rounded as its shortest decimal text reads, so a number read from a table prints as
// written: the double nearest 2.675 lies just below it, yet 2.675 with two decimals is 2.68.
// Values that binary holds exactly round as before.
TEST(FormatFixed, RoundsTheDecimalTextOfTheValue) {
  struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {2.675, 2, "2.68"},     {1.005, 2, "1.01"},
      {0.145, 2, "0.15"},     {-0.285, 2, "-0.29"},
      {1.0049999, 2, "1.00"}, {0.15, 1, "0.2"},
      {0.125, 2, "0.13"},     {0.375, 2, "0.38"},
      {2.5, 0, "3"},          {-2.5, 0, "-3"},
      {0.5, 0, "1"},          {9.995, 2, "10.00"},
      {-9.95, 1, "-10.0"},    {0.049, 1, "0.0"},
      {-0.04, 1, "-0.0"},     {7.0, 3, "7.000"},
      {1e-7, 2, "0.00"},      {123.0, 0, "123"},
      {5e-324, 0, "0"},       {0.30000000000000004, 2, "0.30"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_fixed(c.value, 0, c.decimals), c.text) << c.value << " with " << c.decimals;
  // Large values keep all their digits instead of overflowing while being scaled.
  char big[400];
  std::snprintf(big, sizeof big, "%.2f", 1e307);
  EXPECT_EQ(format_fixed(1e307, 0, 2), big);
  EXPECT_EQ(format_fixed(-1e20, 27, 1), "   -100000000000000000000.0");
}

// A negative value keeps its minus sign also when it rounds to zero; an exact zero, negative zero
// included, and a positive value that rounds to zero have none. One column per width and decimal
// count the programs write: report (4.0) (5.0) (5.1), weather table (6.1), browser (7.1) (8.0)
// (8.1), generator parameters (7.1) and (7.4).
TEST(FormatFixed, SignAroundZeroInEveryColumnTheProgramsWrite) {
  struct column {
    int width, decimals;
  };
  constexpr column columns[] = {{4, 0}, {5, 0}, {5, 1}, {6, 1}, {7, 1}, {7, 4}, {8, 0}, {8, 1}};
  struct {
    double value;
    const char* text[std::size(columns)];
  } cases[] = {
      {0.0, {"   0", "    0", "  0.0", "   0.0", "    0.0", " 0.0000", "       0", "     0.0"}},
      {-0.0, {"   0", "    0", "  0.0", "   0.0", "    0.0", " 0.0000", "       0", "     0.0"}},
      {-0.00003,
       {"  -0", "   -0", " -0.0", "  -0.0", "   -0.0", "-0.0000", "      -0", "    -0.0"}},
      {0.00003, {"   0", "    0", "  0.0", "   0.0", "    0.0", " 0.0000", "       0", "     0.0"}},
      {-0.04, {"  -0", "   -0", " -0.0", "  -0.0", "   -0.0", "-0.0400", "      -0", "    -0.0"}},
      {-0.05, {"  -0", "   -0", " -0.1", "  -0.1", "   -0.1", "-0.0500", "      -0", "    -0.1"}},
      {-0.49, {"  -0", "   -0", " -0.5", "  -0.5", "   -0.5", "-0.4900", "      -0", "    -0.5"}},
      {-0.5, {"  -1", "   -1", " -0.5", "  -0.5", "   -0.5", "-0.5000", "      -1", "    -0.5"}},
      {-5e-324, {"  -0", "   -0", " -0.0", "  -0.0", "   -0.0", "-0.0000", "      -0", "    -0.0"}},
  };
  for (const auto& c : cases)
    for (std::size_t i = 0; i < std::size(columns); ++i)
      EXPECT_EQ(format_fixed(c.value, columns[i].width, columns[i].decimals), c.text[i])
          << c.value << " in (" << columns[i].width << "." << columns[i].decimals << ")";
}

// append_fixed must give format_fixed's text byte for byte. Random values of every size the
// columns hold, the halves between two outputs and their neighbouring doubles (where the shortest
// text and the binary value round apart, as 2.675), and the odd values around zero and beyond the
// fast range.
TEST(AppendFixed, GivesExactlyTheTextOfFormatFixed) {
  std::mt19937_64 random(20240613);
  std::vector<double> values = {0.0,   -0.0,    -0.00003, 0.00003,  -0.04,    -0.05,
                                -0.5,  -5e-324, 2.675,    1.005,    0.15,     2147483647.5,
                                1e300, -1e20,   NAN,      INFINITY, -INFINITY};
  for (int i = 0; i < 200000; ++i) {
    const double scale = std::pow(10.0, static_cast<int>(random() % 12) - 3);
    const double v = (std::uniform_real_distribution<double>(-1, 1)(random)) * scale;
    values.push_back(v);
    // A half between two outputs of one to four decimals, and the doubles beside it.
    const int decimals = static_cast<int>(random() % 4) + 1;
    const double half = (std::round(v * std::pow(10.0, decimals)) + 0.5) / std::pow(10.0, decimals);
    values.insert(values.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e9)});
  }
  // Halves just below 2^31 units of the last decimal, where a unit holds the fewest doubles,
  // and the doubles up to 64 steps on either side of them: the plain rounding of values away
  // from a half must not reach the ones that need the exact comparison.
  for (const int decimals : {0, 1, 2, 4, 7})
    for (const double units : {2147483646.0, 1073741823.0, 99999999.0, 12345677.0}) {
      const double half = (units + 0.5) / std::pow(10.0, decimals);
      double below = half, above = half;
      for (int step = 0; step < 64; ++step) {
        values.insert(values.end(), {below, above, -below, -above});
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 1e300);
      }
    }
  for (const double v : values)
    for (const int decimals : {0, 1, 2, 4, 7}) {
      std::string out = "x";
      append_fixed(out, v, 6, decimals);
      ASSERT_EQ(out, "x" + format_fixed(v, 6, decimals)) << v << " with " << decimals;
    }
  std::string out;
  append_int(out, -42, 5);
  append_int(out, 123456, 3);
  EXPECT_EQ(out, "  -42123456");
}
