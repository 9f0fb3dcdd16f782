// The layer table and the leaching risk.
#include <gtest/gtest.h>

#include "layertab.h"

namespace talix::prog {
namespace {

// A profile of n layers with the given figures in every layer.
layer_figures profile(int n, double fk, double pwp, double lambda, double mob) {
  layer_figures f;
  f.btief = n;
  for (int i = 1; i <= n; ++i) {
    f.fk[i] = fk, f.pwp[i] = pwp, f.nfk[i] = fk - pwp, f.lambda[i] = lambda, f.mob_frac[i] = mob;
  }
  return f;
}

TEST(LayerTable, SevenLayersFillTheRangesTheyReach) {
  const layer_figures f = profile(7, 30, 10, 0.3, 0.8);
  statrec s;
  for (int i = 1; i <= 20; ++i)
    s.nin[i] = i, s.amn[i] = 1, s.bofeu[i] = 20 + i;
  const nmin_sum band3 = layer_nmin(f, s, 7, 9);
  EXPECT_EQ(band3.nit, 7);
  EXPECT_EQ(band3.amn, 1);
  const water_sum w3 = layer_water(f, s, 7, 9);
  EXPECT_EQ(w3.mm, 17);
  EXPECT_DOUBLE_EQ(w3.percent, 85);
  for (const auto& [from, to] : {std::pair{10, 15}, {16, 20}}) {
    EXPECT_EQ(layer_nmin(f, s, from, to).nit, 0);
    EXPECT_EQ(layer_nmin(f, s, from, to).amn, 0);
    EXPECT_EQ(layer_water(f, s, from, to).mm, 0);
    EXPECT_EQ(layer_water(f, s, from, to).percent, 0);
  }
  for (const int to : {9, 15, 20}) {
    EXPECT_EQ(layer_nmin(f, s, 1, to).nit, 28);
    EXPECT_EQ(layer_water(f, s, 1, to).mm, 7 * 10 + 28);
  }
}

TEST(LayerTable, WaterBelowTheWiltingPointIsNegative) {
  const layer_figures f = profile(3, 30, 10, 0.3, 0.8);
  statrec s;
  s.bofeu = {0, 5, 8, 12};
  const water_sum w = layer_water(f, s, 1, 3);
  EXPECT_EQ(w.mm, -5);
  EXPECT_DOUBLE_EQ(w.percent, -5 * 100.0 / 60);
}

TEST(LeachingRisk, OneLayerStepByStep) {
  const layer_figures f = profile(1, 10, 4, 1, 1);
  statrec s;
  s.bofeu[1] = 10, s.nin[1] = 10;
  // First mm: 1 mm above field capacity drains 1*1/(1+1) = 0.5 mm with 10*0.5/11 kg N.
  EXPECT_DOUBLE_EQ(leaching_risk(f, s, 1), 10 * 0.5 / 11);
  EXPECT_NEAR(leaching_risk(f, s, 3), 1.9483964311550515, 1e-12);
  EXPECT_EQ(s.bofeu[1], 10); // the status is not changed
  EXPECT_EQ(s.nin[1], 10);
}

TEST(LeachingRisk, ThreeLayersOverTheHundredSteps) {
  layer_figures f;
  f.btief = 3;
  const double fk[] = {0, 32, 30, 26}, lambda[] = {0, 0.3, 0.4, 0.5}, mob[] = {0, 0.8, 0.7, 0.9};
  for (int i = 1; i <= 3; ++i)
    f.fk[i] = fk[i], f.lambda[i] = lambda[i], f.mob_frac[i] = mob[i];
  statrec s;
  s.bofeu = {0, 30, 28, 25};
  s.nin = {0, 10, 20, 30};
  EXPECT_NEAR(leaching_risk(f, s), 47.164824738905196, 1e-9);
  // Ammonium never moves.
  s.amn = {0, 100, 100, 100};
  EXPECT_NEAR(leaching_risk(f, s), 47.164824738905196, 1e-9);
}

TEST(LeachingRisk, LayersThatNeverDrain) {
  // 100 mm never fill the top layer to field capacity: nothing leaves the profile.
  layer_figures f = profile(3, 200, 10, 0.5, 1);
  statrec s;
  s.bofeu = {0, 50, 190, 190};
  s.nin = {0, 40, 40, 40};
  EXPECT_EQ(leaching_risk(f, s), 0);
  // A lower layer above field capacity still drains when the one above passes no water.
  f = profile(2, 30, 10, 0.5, 0.8);
  f.fk[1] = 500;
  s.bofeu = {0, 0, 35};
  s.nin = {0, 5, 20};
  EXPECT_NEAR(leaching_risk(f, s, 1), 1.6326530612244898, 1e-12);
}

} // namespace
} // namespace talix::prog
