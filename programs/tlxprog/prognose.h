#pragma once
// The nitrogen balance of a prognosis: effective mineralisation time of the site, the N that
// fresh and soil organic matter supply over that time, the root depth at the end of the period
// and the mineral N within it, and the soil physics of the topsoil after its carbon changed.
#include <string_view>
#include <vector>

#include "soilprf3.h"
#include "tlxstat.h"

namespace talix::prog {

// The site's effective mineralisation time curve (three coefficients of the job entry).
struct wmz_curve {
  double konst = 0; // [d/d]
  double ampl = 0;  // [d]
  double phase = 0; // [rad]
};

// Effective mineralisation time [d] from day d1 to day d2.
double wmz_sum(double d1, double d2, const wmz_curve& c);

// Turnover rates of the soil organic matter, from the general set.
struct obs_parms {
  double k_aos = 0;   // decomposition rate of the active pool [1/d]
  double k_akt = 0;   // rate from stabilised back to active [1/d]
  double k_stab = 0;  // rate from active to stabilised [1/d]
  double cnr_obs = 0; // C/N ratio of soil organic matter
};

// One fresh organic matter fraction in the 0-30 cm layers.
struct ops_fraction {
  double carbon = 0; // [kg C/ha]
  double k = 0;      // decomposition rate [1/d]
  double eta = 0;    // share of decomposed carbon built into soil organic matter
  double cnr = 0;    // C/N ratio
};

// The organic matter of 0-30 cm that mineralises during a prognosis.
struct om_pools {
  double aos = 0; // active soil organic carbon [kg C/ha]
  double sos = 0; // stabilised soil organic carbon [kg C/ha]
  std::vector<ops_fraction> ops;
};

// Steps of the mineralisation; each adds the N set free to `supply` [kg N/ha].
void ops_step(om_pools& p, const obs_parms& g, double dt, double& supply);
void obs_step(om_pools& p, const obs_parms& g, double dt, double& supply);

// The longest effective time [d] a prognosis can mean; a season has a few hundred days. A job
// entry whose curve gives more is refused before the supply is computed.
constexpr double max_effective_days = 100000;

// N supply [kg N/ha] of the pools over the effective time w: steps of 1 while w > 1, then one
// last step of what is left (shorter than 1, zero or negative). The pools are used up in place.
// The number of whole steps is counted before the first one, so the loop always ends; a w above
// max_effective_days (or no number) throws std::domain_error.
double n_supply(om_pools& p, const obs_parms& g, double w);

// The number of fresh organic matter fractions in use: those before the first with set number 0.
int ops_fraction_number(const statrec& s);

// Soil organic matter of layers 1-3 of the status; the fractions carry only their carbon, the
// caller fills in their parameters.
om_pools pools_of(const statrec& s);

// What the crop's parameters say about its roots.
struct root_growth {
  double start = 0; // root depth on the status day [layers]
  double wwg = 0;   // days per layer of root growth
  double wtmax = 0; // maximum root depth [layers]
};

// Root depth [layers] after n days, cut to the crop's maximum and to the profile depth btief.
double root_depth(double n, const root_growth& r, int btief);

// Mineral N (nitrate and ammonium) of layers 1..m [kg N/ha]; 0 when m < 1.
double rootzone_nmin(int m, const statrec& s);

// Recomputes the carbon content, densities, field capacity, wilting point and pore volume of the
// topsoil layers from the carbon the status now holds.
void soil_physics(soilprofil& p, const statrec& s);

// The fertilisation [kg N/ha] the field can take until the end of its vegetation period without
// exceeding its tolerated N rest; 0 or less means no further fertilisation is acceptable.
struct fertiliser_balance {
  bool acceptable = false; // some fertilisation is still acceptable
  double amount = 0;       // nvirt + n_rest - n_avail - kumpflent
};
fertiliser_balance fertiliser(double n_avail, double kumpflent, double nvirt, double n_rest);

} // namespace talix::prog
