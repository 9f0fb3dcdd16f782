#include "prognose.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <string>

#include "numtext.h"
#include "real6.h"

namespace talix::prog {

namespace {
// The day numbers of a year: held as a single-precision constant, which 365 is exactly.
constexpr double days_per_year = 365.0F;

} // namespace

double wmz_sum(double d1, double d2, const wmz_curve& c) {
  auto f = [&](double x) {
    return c.konst * x - c.ampl * std::cos(2 * std::numbers::pi * x / days_per_year + c.phase);
  };
  return f(d2) - f(d1);
}

void ops_step(om_pools& p, const obs_parms& g, double dt, double& supply) {
  for (ops_fraction& f : p.ops) {
    const double dc = f.carbon * (1 - std::exp(-f.k * dt));
    const double crep = f.eta * dc;
    supply += dc / f.cnr - crep / g.cnr_obs;
    f.carbon -= dc;
    p.aos += crep;
  }
}

void obs_step(om_pools& p, const obs_parms& g, double dt, double& supply) {
  const double da = p.aos * (1 - std::exp(-g.k_aos * dt));
  supply += da / g.cnr_obs;
  p.aos -= da;
  const double s = p.aos * (1 - std::exp(-g.k_stab * dt));
  const double a = p.sos * (1 - std::exp(-g.k_akt * dt));
  p.aos += a - s;
  p.sos += s - a;
}

double n_supply(om_pools& p, const obs_parms& g, double w) {
  double supply = 0;
  auto step = [&](double dt) {
    ops_step(p, g, dt, supply);
    obs_step(p, g, dt, supply);
  };
  if (!(w <= max_effective_days))
    throw std::domain_error("effective time beyond " + std::to_string(max_effective_days) +
                            " days");
  // Whole steps while more than 1 is left; w minus a whole number below 2^53 is exact, so the
  // last step is what repeated subtraction of 1 would leave.
  const auto whole = static_cast<std::uint64_t>(w > 1 ? std::ceil(w - 1) : 0);
  for (std::uint64_t i = 0; i < whole; ++i)
    step(1);
  step(w - static_cast<double>(whole));
  return supply;
}

int ops_fraction_number(const statrec& s) {
  int nf = 1;
  while (s.ops[nf].nr != 0 && nf < ops_fraction_count)
    ++nf;
  if (s.ops[nf].nr == 0) --nf;
  return nf;
}

om_pools pools_of(const statrec& s) {
  om_pools p;
  p.aos = s.aos[1] + s.aos[2] + s.aos[3];
  p.sos = s.sos[1] + s.sos[2] + s.sos[3];
  for (int i = 1; i <= ops_fraction_number(s); ++i)
    p.ops.push_back({s.ops[i].c[1] + s.ops[i].c[2] + s.ops[i].c[3], 0, 0, 0});
  return p;
}

double root_depth(double n, const root_growth& r, int btief) {
  // Without days there is no growth, whatever the growth speed (a WWG of 0 makes it infinite).
  double depth = r.start + (n == 0 ? 0.0 : n * (1 / r.wwg));
  if (r.wtmax < depth) depth = r.wtmax;
  if (btief < depth) depth = btief;
  return depth;
}

double rootzone_nmin(int m, const statrec& s) {
  double sum = 0;
  for (int i = 1; i <= std::min(m, layer_count); ++i)
    sum += s.nin[i] + s.amn[i];
  return sum;
}

void soil_physics(soilprofil& p, const statrec& s) {
  // The status carries organic carbon for layers 1..6 only; deeper topsoil layers keep their
  // inert carbon.
  for (int i = 1; i <= std::min(p.kdepth, layer_count); ++i) {
    const double organic = i <= 6 ? (s.aos[i] + s.sos[i]) / 1000 : 0.0; // [t C/ha]
    const double carbon = p.fat[i] * p.cif * 10 * p.trd_0[i] + organic; // [t C/ha]
    // The profile keeps its values as 6-byte reals.
    p.ct[i] = round_real6(carbon / (p.trd_0[i] * 10)); // [%]
    const double delta = p.ct[i] - p.ct_0[i];
    p.trd[i] = round_real6(p.trd_0[i] + p.k_trd[i] * delta);
    p.tsd[i] = round_real6(p.tsd_0[i] + p.k_tsd[i] * delta);
    p.fkap[i] = round_real6((p.fkap_0[i] / p.trd_0[i] + p.k_fkap[i] * delta) * p.trd[i]);
    p.pwp[i] = round_real6((p.pwp_0[i] / p.trd_0[i] + p.k_pwp[i] * delta) * p.trd[i]);
    p.pvol[i] = round_real6((1 - p.trd[i] / p.tsd[i]) * 100);
  }
}

fertiliser_balance fertiliser(double n_avail, double kumpflent, double nvirt, double n_rest) {
  if (n_avail + kumpflent < nvirt + n_rest) return {true, nvirt + n_rest - n_avail - kumpflent};
  return {false, 0};
}

} // namespace talix::prog
