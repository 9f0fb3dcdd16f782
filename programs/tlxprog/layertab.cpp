/*
 * Derives each layer's soil figures once, then the band sums and the leaching estimate of the
 * report table. take_layer_figures must run first: the other functions read btief, fk, pwp and
 * lambda from its result.
 */
#include "layertab.h"

#include <algorithm>

namespace talix::prog {

// Each row is a band of layers; from the second row on it also totals layers 1 through total_to.
const table_range table_ranges[5] = {
    {"  0 -  30:", 1, 3, nullptr, 0},        {" 30 -  60:", 4, 6, " 0 -  60:", 6},
    {" 60 -  90:", 7, 9, " 0 -  90:", 9},    {" 90 - 150:", 10, 15, " 0 - 150:", 15},
    {"150 - 200:", 16, 20, " 0 - 200:", 20},
};

layer_figures take_layer_figures(const soilprofil& p, double disp_kf) {
  layer_figures f;
  f.btief = std::min(p.btief, layer_count);
  p.put_fkap(f.btief, f.fk);
  p.put_pwp(f.btief, f.pwp);
  for (int i = 1; i <= f.btief; ++i) {
    f.nfk[i] = f.fk[i] - f.pwp[i];
    // With disp_kf 0.5, pwp 20 and fk 40, 1 - 0.5·0.5 = 0.75, so three quarters of the layer's
    // nitrate can move.
    f.mob_frac[i] = 1 - disp_kf * f.pwp[i] / f.fk[i];
    f.lambda[i] = p.lambda[i];
  }
  return f;
}

nmin_sum layer_nmin(const layer_figures& f, const statrec& s, int from, int to) {
  nmin_sum sum;
  if (from > f.btief) return sum;
  to = std::min(to, f.btief);
  for (int i = from; i <= to; ++i) {
    sum.amn += s.amn[i];
    sum.nit += s.nin[i];
  }
  return sum;
}

water_sum layer_water(const layer_figures& f, const statrec& s, int from, int to) {
  water_sum sum;
  if (from > f.btief) return sum;
  to = std::min(to, f.btief);
  double capacity = 0;
  for (int i = from; i <= to; ++i) {
    sum.mm += s.bofeu[i] - f.pwp[i];
    capacity += f.nfk[i];
  }
  sum.percent = sum.mm * 100 / capacity;
  return sum;
}

double leaching_risk(const layer_figures& f, const statrec& s, int steps) {
  layer_array w = s.bofeu; // soil water [mm per layer]
  layer_array n = s.nin;   // nitrate N [kg N/ha]
  double leached = 0;
  for (int step = 0; step < steps; ++step) {
    double q = 1;    // water entering the layer [mm]
    double flow = 0; // nitrate entering the layer [kg N/ha]
    for (int i = 1; i <= f.btief; ++i) {
      w[i] += q;
      const double ex = w[i] - f.fk[i]; // water above field capacity
      // Outflow grows with the square of the excess: lambda 1 and an excess of 1 mm give 1/2 = 0.5
      // mm.
      q = ex > 0.0001 ? f.lambda[i] * ex * ex / (f.lambda[i] * ex + 1) : 0.0;
      n[i] += flow;
      // Inflowing nitrate is added first, and the outflow takes the share q/w of the mobile
      // nitrate before q leaves.
      flow = f.mob_frac[i] * n[i] * q / w[i];
      w[i] -= q;
      n[i] -= flow;
    }
    // flow now holds what left the bottom layer in this step.
    leached += flow;
  }
  return leached;
}

} // namespace talix::prog
