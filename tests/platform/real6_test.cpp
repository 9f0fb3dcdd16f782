/*
 * Tests the six-byte real encoding against fixed byte layouts, round trips, the edges of its
 * range, its rounding ties and the run-time errors for values it cannot hold. The cases put the
 * exponent in the first byte, where zero means the value zero, and the sign in the top bit of the
 * last byte, as 1.0 and -1.0 differ only there. Values that cannot be stored surface as
 * process_end carrying the checked code.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "process.h"
#include "real6.h"

using namespace talix;

TEST(Real6, KnownByteLayouts) {
  struct {
    double value;
    real6_bytes bytes;
  } cases[] = {
      {0.0, {0, 0, 0, 0, 0, 0}},         {1.0, {0x81, 0, 0, 0, 0, 0}},
      {-1.0, {0x81, 0, 0, 0, 0, 0x80}},  {0.5, {0x80, 0, 0, 0, 0, 0}},
      {3.0, {0x82, 0, 0, 0, 0, 0x40}},   {10.0, {0x84, 0, 0, 0, 0, 0x20}},
      {-0.75, {0x80, 0, 0, 0, 0, 0xC0}},
  };
  // Each case is checked both ways, so a layout must decode back to exactly the double it was
  // encoded from.
  for (const auto& c : cases) {
    EXPECT_EQ(encode_real6(c.value), c.bytes) << c.value;
    EXPECT_EQ(decode_real6(c.bytes), c.value) << c.value;
  }
}

TEST(Real6, RoundsToNearestAndKeepsAbout12Digits) {
  for (double v : {0.1, 123.456, -98765.4321, 1e-30, 6.02e23}) {
    // The round trip may move the value by at most a relative 1e-12 of its size.
    const double back = round_real6(v);
    EXPECT_NEAR(back, v, std::abs(v) * 1e-12) << v;
  }
  // 0.1 is not exact in 39 bits; the stored value is the nearest one, not a truncation.
  const double step = std::ldexp(1.0, -4 - 39);
  // 0.1 lies in [2^-4, 2^-3), so with 39 fraction bits a step there is 2^-43; truncating could
  // miss by nearly a whole step, rounding to nearest by at most half.
  EXPECT_LE(std::abs(round_real6(0.1) - 0.1), step / 2);
}

TEST(Real6, ExtremesOfTheFormat) {
  const double smallest = std::ldexp(1.0, -128);
  // (2 - 2^-39) * 2^126 is the top exponent with every fraction bit set.
  const double largest = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);
  // Below 1 a step is 2^-40, so this lies exactly halfway between 1 - 2^-40 and 1; the tie goes to
  // the even neighbour, 1.
  const double half_step_below_one = 1.0 - std::ldexp(1.0, -41);
  struct {
    const char* what;
    double value;
    real6_bytes bytes;
  } cases[] = {
      {"smallest (exponent 1)", smallest, {1, 0, 0, 0, 0, 0}},
      {"largest (exponent 255)", largest, {255, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"largest, negative", -largest, {255, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"rounds up into the next power of two", 1.0 - std::ldexp(1.0, -42), {0x81, 0, 0, 0, 0, 0}},
      {"half a step below 1 rounds to 1 (tie to even)", half_step_below_one, {0x81, 0, 0, 0, 0, 0}},
      {"rounds up from below into exponent 1",
       smallest * (1.0 - std::ldexp(1.0, -41)),
       {1, 0, 0, 0, 0, 0}},
      {"a tie goes to the even fraction", 1.0 + 3 * std::ldexp(1.0, -40), {0x81, 2, 0, 0, 0, 0}},
      {"just above a tie rounds up",
       1.0 + std::ldexp(1.0, -40) + std::ldexp(1.0, -52),
       {0x81, 1, 0, 0, 0, 0}},
      {"negative zero is the stored zero", -0.0, {0, 0, 0, 0, 0, 0}},
      {"below half the smallest becomes zero", std::ldexp(1.0, -130), {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(encode_real6(c.value), c.bytes) << c.what;
  EXPECT_EQ(decode_real6(real6_bytes{1, 0, 0, 0, 0, 0}), smallest);
  EXPECT_EQ(decode_real6(real6_bytes{255, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), largest);
  EXPECT_EQ(decode_real6(real6_bytes{255, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), -largest);
  // A zero exponent is zero whatever the other bytes hold, the sign bit included.
  EXPECT_EQ(decode_real6(real6_bytes{0, 0x12, 0x34, 0x56, 0x78, 0x9A}), 0.0);
  // Decoding never yields negative zero from a zero exponent, matching the encoding of -0.0 as all
  // zero bytes.
  EXPECT_FALSE(std::signbit(decode_real6(real6_bytes{0, 0, 0, 0, 0, 0x80})));
}

// A computation that went wrong (0/0) is not stored as a plausible 0.
TEST(Real6, NotANumberIsRunTimeError207) {
  try {
    encode_real6(std::nan(""));
    ADD_FAILURE() << "NaN was stored";
  } catch (const process_end& end) {
    EXPECT_EQ(end.code(), 207);
  }
}

TEST(Real6, ValuesBeyondTheLargestAreRunTimeError205) {
  const double largest = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);
  // Half a step above the largest value rounds up to 2^127, which the format cannot hold.
  for (const double v : {std::ldexp(1.0, 127), -std::ldexp(1.0, 127),
                         largest + std::ldexp(1.0, 126 - 40), HUGE_VAL, -HUGE_VAL}) {
    // ADD_FAILURE records a value that was stored without leaving the loop, so every value is
    // still tried.
    try {
      encode_real6(v);
      ADD_FAILURE() << v << " was stored";
    } catch (const process_end& end) {
      EXPECT_EQ(end.code(), 205) << v;
    }
  }
}
