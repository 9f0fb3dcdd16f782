// The class arrays F1, F2, F3 and the point values of F2 and F3.
#include <gtest/gtest.h>

#include "cumfunc.h"

namespace talix::rankvar {
namespace {

tfarray frequencies(std::initializer_list<double> f0) {
  tfarray a{};
  int k = 1;
  for (const double f : f0)
    a[k++] = f;
  return a;
}

struct cumulated {
  tfarray f0{}, f1{}, f2{}, f3{};
};

cumulated cumulate(std::initializer_list<double> f0, double w) {
  cumulated c;
  c.f0 = frequencies(f0);
  const int nkl = static_cast<int>(f0.size());
  f1arrber(c.f0, c.f1, nkl, w);
  f2arrber(c.f0, c.f1, c.f2, nkl, w);
  f3arrber(c.f0, c.f1, c.f2, c.f3, nkl, w);
  return c;
}

TEST(cumfunc, values_0_1_2_in_classes_of_width_1) {
  const cumulated c = cumulate({1.0 / 3, 1.0 / 3, 1.0 / 3}, 1);
  const double f1[] = {1.0 / 3, 2.0 / 3, 1};
  const double f2[] = {1.0 / 6, 2.0 / 3, 3.0 / 2};
  const double f3[] = {1.0 / 18, 8.0 / 18, 27.0 / 18};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_DOUBLE_EQ(c.f1[k], f1[k - 1]) << k;
    EXPECT_DOUBLE_EQ(c.f2[k], f2[k - 1]) << k;
    EXPECT_DOUBLE_EQ(c.f3[k], f3[k - 1]) << k;
  }
  EXPECT_EQ(c.f1[4], 0); // nothing beyond nkl
}

TEST(cumfunc, the_class_width_scales_F2_once_and_F3_twice) {
  const cumulated c = cumulate({1.0 / 3, 1.0 / 3, 1.0 / 3}, 2);
  EXPECT_DOUBLE_EQ(c.f1[3], 1);
  EXPECT_DOUBLE_EQ(c.f2[3], 2 * 3.0 / 2);
  EXPECT_DOUBLE_EQ(c.f3[3], 4 * 27.0 / 18);
}

TEST(cumfunc, nothing_is_computed_for_a_class_count_or_width_out_of_range) {
  EXPECT_TRUE(partest(1, 0.5));
  EXPECT_TRUE(partest(nklmax, 1));
  EXPECT_FALSE(partest(0, 1));
  EXPECT_FALSE(partest(nklmax + 1, 1));
  EXPECT_FALSE(partest(3, 0));
  EXPECT_FALSE(partest(3, -1));
  const tfarray f0 = frequencies({0.5, 0.5});
  tfarray f1{};
  f1arrber(f0, f1, 2, 0);
  f1arrber(f0, f1, 0, 1);
  EXPECT_EQ(f1, tfarray{});
}

TEST(cumfunc, point_values_inside_classes_at_bounds_and_beyond) {
  const cumulated c = cumulate({1.0 / 3, 1.0 / 3, 1.0 / 3}, 1);
  const auto f2 = [&](double x) { return f2ber(x, 0, 1, 3, c.f0, c.f1, c.f2); };
  const auto f3 = [&](double x) { return f3ber(x, 0, 1, 3, c.f0, c.f1, c.f2, c.f3); };
  // At the upper bound of a class the point value is the class array's.
  for (int k = 1; k <= 3; ++k) {
    EXPECT_DOUBLE_EQ(f2(k), c.f2[k]) << k;
    EXPECT_DOUBLE_EQ(f3(k), c.f3[k]) << k;
  }
  // Half way through class 2: F1 runs from 1/3 to 2/3, so F2 = 1/6 + (1/3)/2 + (1/3)/8.
  EXPECT_DOUBLE_EQ(f2(1.5), 1.0 / 6 + 1.0 / 6 + 1.0 / 24);
  // F3 there: 1/18 + (1/6)/2 + (1/3)(1/4)/2 + (1/3)(1/8)/6.
  EXPECT_DOUBLE_EQ(f3(1.5), 1.0 / 18 + 1.0 / 12 + 1.0 / 24 + 1.0 / 144);
  // Below x0 nothing has accumulated.
  EXPECT_EQ(f2(-1), 0);
  EXPECT_EQ(f3(-1), 0);
  // Above the last class F1 is 1: F2 grows by 1 per unit, F3 by F2 and e^2 / 2.
  EXPECT_DOUBLE_EQ(f2(4), 1.5 + 1);
  EXPECT_DOUBLE_EQ(f2(5.5), 1.5 + 2.5);
  EXPECT_DOUBLE_EQ(f3(5), 27.0 / 18 + 2 * 1.5 + 2);
}

TEST(cumfunc, point_values_with_an_offset_and_a_wider_class) {
  const cumulated c = cumulate({1.0 / 3, 1.0 / 3, 1.0 / 3}, 2);
  // x0 = 10, width 2: the point 13 lies half way through class 2.
  EXPECT_DOUBLE_EQ(f2ber(13, 10, 2, 3, c.f0, c.f1, c.f2), 2 * (1.0 / 6 + 1.0 / 6 + 1.0 / 24));
  EXPECT_DOUBLE_EQ(f3ber(13, 10, 2, 3, c.f0, c.f1, c.f2, c.f3),
                   4 * (1.0 / 18 + 1.0 / 12 + 1.0 / 24 + 1.0 / 144));
  EXPECT_EQ(f2ber(9, 10, 2, 3, c.f0, c.f1, c.f2), 0);
}

TEST(cumfunc, point_values_refuse_a_bad_width_and_points_too_far_away) {
  const cumulated c = cumulate({0.5, 0.5}, 1);
  EXPECT_EQ(f2ber(1, 0, 0, 2, c.f0, c.f1, c.f2), -1);
  EXPECT_EQ(f3ber(1, 0, 0, 2, c.f0, c.f1, c.f2, c.f3), -1);
  EXPECT_EQ(f2ber(1, 0, 1, 0, c.f0, c.f1, c.f2), -1);
  EXPECT_EQ(f2ber(32000, 0, 1, 2, c.f0, c.f1, c.f2), -1);
  EXPECT_EQ(f3ber(-32000, 0, 1, 2, c.f0, c.f1, c.f2, c.f3), -1);
  EXPECT_GT(f2ber(31999, 0, 1, 2, c.f0, c.f1, c.f2), 31990);
}

} // namespace
} // namespace talix::rankvar
