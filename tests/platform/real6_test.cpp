#include <gtest/gtest.h>

#include <cmath>

#include "real6.h"

using namespace talix;

TEST(Real6, KnownByteLayouts) {
  struct {
    double value;
    real6_bytes bytes;
  } cases[] = {
      {0.0, {0, 0, 0, 0, 0, 0}},
      {1.0, {0x81, 0, 0, 0, 0, 0}},
      {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
      {0.5, {0x80, 0, 0, 0, 0, 0}},
      {3.0, {0x82, 0, 0, 0, 0, 0x40}},
      {10.0, {0x84, 0, 0, 0, 0, 0x20}},
      {-0.75, {0x80, 0, 0, 0, 0, 0xC0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode_real6(c.value), c.bytes) << c.value;
    EXPECT_EQ(decode_real6(c.bytes), c.value) << c.value;
  }
}

TEST(Real6, RoundsToNearestAndKeepsAbout12Digits) {
  for (double v : {0.1, 123.456, -98765.4321, 1e-30, 6.02e23}) {
    const double back = round_real6(v);
    EXPECT_NEAR(back, v, std::abs(v) * 1e-12) << v;
  }
  // 0.1 is not exact in 39 bits; the stored value is the nearest one, not a truncation.
  const double step = std::ldexp(1.0, -4 - 39);
  EXPECT_LE(std::abs(round_real6(0.1) - 0.1), step / 2);
}
