#pragma once
// The layer table at the foot of every field report: mineral N and plant-available water by
// depth band and cumulatively from the surface, and the nitrate that 100 mm of water surplus
// would carry below the profile.
#include "soilprf3.h"
#include "tlxstat.h"

namespace talix::prog {

// Per-layer soil figures of a field, taken once before its report.
struct layer_figures {
  int btief = 0;          // number of layers
  layer_array fk{};       // field capacity [mm per layer]
  layer_array pwp{};      // wilting point [mm per layer]
  layer_array nfk{};      // usable field capacity fk - pwp [mm per layer]
  layer_array mob_frac{}; // share of a layer's nitrate that moves with percolating water
  layer_array lambda{};   // percolation coefficient
};

// Figures of the profile as soil_physics left it; disp_kf is DISP_KF of the general table.
layer_figures take_layer_figures(const soilprofil& p, double disp_kf);

struct nmin_sum {
  double amn = 0; // ammonium N [kg N/ha]
  double nit = 0; // nitrate N [kg N/ha]
};
struct water_sum {
  double percent = 0; // plant-available water in % of the usable field capacity
  double mm = 0;      // plant-available water [mm]
};

// Sums over layers from..to, cut at the profile depth; 0 when from lies below the profile.
nmin_sum layer_nmin(const layer_figures& f, const statrec& s, int from, int to);
water_sum layer_water(const layer_figures& f, const statrec& s, int from, int to);

// Nitrate N [kg N/ha] that `steps` mm of water entering the top, one mm at a time, carry below
// the bottom layer. The status is not changed.
double leaching_risk(const layer_figures& f, const statrec& s, int steps = 100);

// One row of the report's table: a depth band and, from the second row on, the cumulative range
// from the surface to the band's bottom.
struct table_range {
  const char* band_label;  // label of the depth band
  int from, to;            // layers of the band
  const char* total_label; // label of the cumulative range, nullptr in the first row
  int total_to;            // last layer of the cumulative range (first layer 1)
};
extern const table_range table_ranges[5];

} // namespace talix::prog
