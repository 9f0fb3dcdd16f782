// The N balance: effective mineralisation time, mineralisation steps, root depth and field ids.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "prognose.h"

namespace talix::prog {
namespace {

TEST(WmzSum, IsTheIntegralOfTheDailyEffectiveTime) {
  const wmz_curve c{0.12, 5, -1.2};
  EXPECT_NEAR(wmz_sum(90, 304, c), 33.519226376520876, 1e-12);
  EXPECT_EQ(wmz_sum(120, 120, c), 0);
  // Its derivative is the daily effective time konst + ampl 2pi/365 sin(2pi x/365 + phase).
  for (const double x : {0.0, 100.0, 250.5, 400.0}) {
    const double h = 1e-4;
    const double daily = c.konst + c.ampl * (2 * std::numbers::pi / 365) *
                                       std::sin(2 * std::numbers::pi * x / 365 + c.phase);
    EXPECT_NEAR((wmz_sum(x - h, x + h, c)) / (2 * h), daily, 1e-7) << x;
  }
  // Backwards in time the effective time is negative.
  EXPECT_NEAR(wmz_sum(330, 304, c), -wmz_sum(304, 330, c), 1e-12);
}

const obs_parms g{0.1, 0.01, 0.05, 10}; // K_AOS, K_AKT, K_STAB, CNR_OBS

om_pools two_fractions() {
  return {1000,
          2000,
          {{
               600,
               0.05,
               0.3,
               80,
           },
           {90, 0.2, 0.2, 8}}};
}

TEST(NSupply, OneStepOfSoilOrganicMatter) {
  om_pools p{1000, 2000, {}};
  EXPECT_NEAR(n_supply(p, g, 1), 9.51625819640405, 1e-10);
  EXPECT_NEAR(p.aos, 880.6083089267216, 1e-9);
  EXPECT_NEAR(p.sos, 2024.229109109238, 1e-9);
}

TEST(NSupply, WholeStepsThenTheShortOrNegativeRest) {
  struct {
    double w, supply, aos, sos, c1, c2;
  } cases[] = {
      // 3.5 runs three steps of 1 and one of 0.5
      {3.5, 32.47060228974774, 677.6739846780266, 2066.2948691902716, 503.67421246152435,
       44.69267734122684},
      // at most 1: a single step of that length
      {0.4, 4.459094633508726, 954.408541959174, 2011.1350222392357, 588.1192039840531,
       83.08047117479722},
      // after day 304 the period is negative: one step backwards, nothing clamped
      {-2, -25.068587784549024, 1271.952177112643, 1915.5156033925307, 663.1025508453886,
       134.26422278771435},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.w);
    om_pools p = two_fractions();
    EXPECT_NEAR(n_supply(p, g, k.w), k.supply, 1e-9);
    EXPECT_NEAR(p.aos, k.aos, 1e-8);
    EXPECT_NEAR(p.sos, k.sos, 1e-8);
    EXPECT_NEAR(p.ops[0].carbon, k.c1, 1e-9);
    EXPECT_NEAR(p.ops[1].carbon, k.c2, 1e-9);
  }
}

// The whole steps are counted before the first: the sums are those of stepping 1 at a time until
// at most 1 is left, and a time beyond what a prognosis can mean is refused at once, never run.
TEST(NSupply, CountedStepsGiveTheSumsOfSteppingAndRefuseEndlessTimes) {
  for (const double w : {1.0, 2.0, 2.5, 1000.25, 99999.75}) {
    SCOPED_TRACE(w);
    om_pools counted = two_fractions(), stepped = two_fractions();
    double want = 0;
    double left = w;
    while (left > 1) {
      ops_step(stepped, g, 1, want);
      obs_step(stepped, g, 1, want);
      left -= 1;
    }
    ops_step(stepped, g, left, want);
    obs_step(stepped, g, left, want);
    EXPECT_EQ(n_supply(counted, g, w), want);
    EXPECT_EQ(counted.aos, stepped.aos);
    EXPECT_EQ(counted.sos, stepped.sos);
    EXPECT_EQ(counted.ops[0].carbon, stepped.ops[0].carbon);
  }
  for (const double w : {max_effective_days + 0.5, 1e8, 1e300, std::nan("")}) {
    om_pools p = two_fractions();
    EXPECT_THROW(n_supply(p, g, w), std::domain_error) << w;
  }
}

TEST(NSupply, StepsAddUpToTheExponentialDecayOfEachPool) {
  // Without exchange between the pools and without synthesis every pool decays exponentially
  // over the whole effective time, however it is cut into steps.
  const obs_parms plain{0.02, 0, 0, 10};
  for (const double w : {0.3, 1.0, 2.0, 7.25, 36.6}) {
    SCOPED_TRACE(w);
    om_pools p{1500, 9000, {{600, 0.05, 0, 80}, {90, 0.2, 0, 8}}};
    const double want = 1500 * (1 - std::exp(-0.02 * w)) / 10 +
                        600 * (1 - std::exp(-0.05 * w)) / 80 + 90 * (1 - std::exp(-0.2 * w)) / 8;
    EXPECT_NEAR(n_supply(p, plain, w), want, 1e-9);
    EXPECT_NEAR(p.ops[0].carbon, 600 * std::exp(-0.05 * w), 1e-9);
    EXPECT_NEAR(p.ops[1].carbon, 90 * std::exp(-0.2 * w), 1e-9);
    EXPECT_EQ(p.sos, 9000);
  }
}

TEST(NSupply, FractionsInUseEndAtTheFirstWithoutParameterSet) {
  struct {
    std::vector<int> nr;
    int want;
  } cases[] = {{{}, 0}, {{4}, 1}, {{4, 2}, 2}, {{4, 0, 3}, 1}, {{1, 2, 3, 4, 5, 6}, 6}};
  for (const auto& k : cases) {
    statrec s;
    for (std::size_t i = 0; i < k.nr.size(); ++i) {
      s.ops[i + 1].nr = static_cast<std::int16_t>(k.nr[i]);
      s.ops[i + 1].c = {0, 10, 20, 30, 40, 50, 60};
    }
    EXPECT_EQ(ops_fraction_number(s), k.want);
    const om_pools p = pools_of(s);
    ASSERT_EQ(p.ops.size(), static_cast<std::size_t>(k.want));
    // Only the carbon of 0-30 cm mineralises.
    for (const auto& f : p.ops)
      EXPECT_EQ(f.carbon, 60);
  }
}

TEST(RootDepth, GrowsByDaysAndIsCutByTheCropAndTheProfile) {
  struct {
    double start, wwg, wtmax, n;
    int btief;
    double want;
  } cases[] = {
      {3, 10, 12, 50, 15, 8},   // 5 layers in 50 days
      {3, 10, 12, 200, 15, 12}, // cut by WTMAX
      {3, 10, 12, 200, 9, 9},   // cut by the profile
      {3, 10, 20, 200, 7, 7},   // both cut: the smaller wins
      {3, 10, 12, -40, 15, -1}, // negative period: the roots shrink
      {2.5, 0, 12, 0, 15, 2.5}, // no days, no growth
  };
  for (const auto& k : cases)
    EXPECT_DOUBLE_EQ(root_depth(k.n, {k.start, k.wwg, k.wtmax}, k.btief), k.want) << k.n;
}

TEST(RootzoneNmin, SumsNitrateAndAmmoniumOfTheRootedLayers) {
  statrec s;
  for (int i = 1; i <= 20; ++i)
    s.nin[i] = i, s.amn[i] = 0.5;
  EXPECT_EQ(rootzone_nmin(0, s), 0);
  EXPECT_EQ(rootzone_nmin(-3, s), 0);
  EXPECT_EQ(rootzone_nmin(3, s), 1 + 2 + 3 + 1.5);
  EXPECT_EQ(rootzone_nmin(20, s), 210 + 10);
}

TEST(Fertiliser, AcceptableOnlyBelowExpectedUptakePlusRest) {
  const auto below = fertiliser(100, 20, 150, 30.5);
  EXPECT_TRUE(below.acceptable);
  EXPECT_DOUBLE_EQ(below.amount, 60.5);
  EXPECT_FALSE(fertiliser(130, 20, 120, 30).acceptable); // equal
  EXPECT_FALSE(fertiliser(200, 20, 150, 30).acceptable);
}

} // namespace
} // namespace talix::prog
