// The start state of a field: organic matter pools, soil temperature, moisture, mineral nitrogen
// and the general values of a fresh status.
#include <cmath>
#include <numbers>

#include "real6.h"
#include "soilprf3.h"
#include "tlx_util.h"

namespace talix {

namespace {

// Values are held in the 6-byte real where the status or a working variable keeps them.
double r6(double x) {
  return round_real6(x);
}

} // namespace

void cums_init(double nied, double ltem, double crep, const soilprofil& prfl, sysstat& s) {
  // Carbon of the decomposable soil organic matter in 0-30 cm, kg/ha, from the carbon level and
  // the effective mineralisation time of the site; split over three layers and into the two
  // pools in the ratio of their turnover rates.
  const double wmz = r6(w_m_z(prfl.fat[1], nied, ltem));
  double cums = r6(crep * 683 / wmz * 100);
  parmspace& allg = *vars().allg_parm;
  const double k_stab = r6(allg.parm("K_STAB"));
  const double k_akt = r6(allg.parm("K_AKT"));
  const double faktor = r6(k_stab / k_akt);
  cums = r6(cums / 3);
  for (int i = 1; i <= 3; ++i) {
    s.ks.aos[i] = r6(cums / (faktor + 1));
    s.ks.sos[i] = r6(cums - s.ks.aos[i]);
  }
}

void temp_init(double t0, double t1, std::string_view datum, sysstat& s) {
  // Surface temperature of the day in the annual cycle (coldest on day 35), then a linear
  // course towards the annual mean at depth.
  const int d = dbfdaynr(datum);
  const double tofl = r6(t1 - (t1 - t0) * std::cos((d - 35) * 2 * std::numbers::pi / 365));
  for (int i = 1; i <= layer_count; ++i)
    s.ks.botem[i] = r6(tofl + (t1 - tofl) * (i - 1) / 29);
}

void moist_init(double alpha, const soilprofil& prfl, sysstat& s) {
  // Moisture rising linearly with depth to field capacity in the last layer, so that its mean
  // over the profile is the share alpha of the available water.
  layer_array fk{}, wp{};
  prfl.put_fkap(layer_count, fk);
  prfl.put_pwp(layer_count, wp);
  const int n = prfl.btief;
  if (n == 1) {
    // One layer has no slope: it gets the asked share of the available water.
    s.ks.bofeu[1] = r6(wp[1] + (fk[1] - wp[1]) * alpha);
    return;
  }
  const double k = r6((1 - alpha) * 2 / (n - 1));
  for (int i = 1; i <= n; ++i)
    s.ks.bofeu[i] = r6(wp[i] + (fk[i] - wp[i]) * (1 - k * (n - i)));
}

void nmin_init(double n_level, const soilprofil& prfl, sysstat& s) {
  for (int i = 1; i <= prfl.btief; ++i) {
    s.ks.amn[i] = 0;
    s.ks.nin[i] = prfl.put_nin0(i, n_level);
  }
}

void allg_init(std::string_view start, std::string_view schlag, const soilprofil& prfl,
               sysstat& s) {
  statrec& ks = s.ks;
  // A status made for a start date describes the end of the day before.
  ks.tag = static_cast<std::int16_t>(dbfdaynr(start) - 1);
  ks.jahr = static_cast<std::int16_t>(dbfyear(start));
  ks.schlag = std::string(schlag.substr(0, 6));
  for (int i = prfl.btief + 1; i <= layer_count; ++i)
    ks.bofeu[i] = ks.nin[i] = ks.amn[i] = 0;
  ks.snow = ks.speisch = ks.szep = ks.nobfl = 0;
  for (int f = 1; f <= ops_fraction_count; ++f) {
    for (int j = 1; j <= 6; ++j)
      ks.ops[f].c[j] = 0;
    ks.ops[f].nr = 0;
  }
  ks.pnr = ks.veganf = ks.matanf = ks.tempanf = ks.dbgmax = 0;
  ks.apool = ks.nvirt = ks.maxpflent = ks.kumpflent = 0;
  ks.legans = false;
  ks.mtna = ks.wutief = ks.bedgrd = 0;
  ks.besruh = true;
  ks.forts = 0;
}

} // namespace talix
