#include "soilprf3.h"

#include <stdexcept>

#include "console.h"
#include "cp437.h"
#include "dbparm.h"
#include "gtools.h"
#include "numtext.h"
#include "real6.h"
#include "text_util.h"

namespace talix {

namespace {

// Numbered error for data that contradict each other (a site or horizon type that is missing, a
// profile without layers).
constexpr int data_inconsistency = 24;

// Every value the profile keeps is a 6-byte real.
double r6(double x) {
  return round_real6(x);
}

// A layer number or count of the profile table, as the nearest whole number. Layer numbers are
// 16-bit; a value beyond that is no layer of any profile (and would let the deep-soil list grow
// as far as memory goes), so the profile is refused.
long layer_field(parmspace& prfl, std::string_view site, const std::string& field) {
  const double v = prfl.parm(field);
  const double n = round_half_away(v);
  if (!(n >= -32768 && n <= 32767)) {
    const failure_output failing;
    con().writeln(cp("Profil ") + std::string(trim_right(site)) + ": " + field + " = " +
                  format_fixed(v, 0, 0) + cp(" ist keine Schichtnummer"));
    _halt(data_inconsistency);
  }
  return static_cast<long>(n);
}

// The parameters of one horizon type that are copied into its layers.
struct horizon {
  double nin0, k_nin, fkap, k_fkap, pwp, k_pwp, tsd, k_tsd, trd, k_trd, hkap, fat, lambda, ct;
};

horizon read_horizon(parmspace& hrzn) {
  horizon h{};
  h.nin0 = r6(hrzn.parm("NIN0"));
  h.k_nin = r6(hrzn.parm("K_NIN"));
  h.fkap = r6(hrzn.parm("FKAP"));
  h.k_fkap = r6(hrzn.parm("K_FKAP"));
  h.pwp = r6(hrzn.parm("PWP"));
  h.k_pwp = r6(hrzn.parm("K_PWP"));
  h.tsd = r6(hrzn.parm("TSD"));
  h.k_tsd = r6(hrzn.parm("K_TSD"));
  h.trd = r6(hrzn.parm("TRD"));
  h.k_trd = r6(hrzn.parm("K_TRD"));
  h.hkap = r6(hrzn.parm("HKAP"));
  h.fat = r6(hrzn.parm("FAT"));
  h.lambda = r6(hrzn.parm("LAMBDA"));
  h.ct = r6(hrzn.parm("CT"));
  return h;
}

[[noreturn]] void refuse_horizon(const std::string& type_name, const char* field) {
  const failure_output failing;
  con().writeln(cp("Horizont ") + std::string(trim_right(type_name)) + ": " + field + cp(" ist 0"));
  _halt(data_inconsistency);
}

} // namespace

bo_schicht::bo_schicht(double disp, double fkp, double lambda, int snr, double pwp_)
    : nr(snr), fkap(fkp), pwp(pwp_), lmd(lambda), dispers(disp), bofeu(fkp) {}

void t_tiefboden::add_layer(double disp, double fkp, double lambda, int snr, double pwp) {
  schichten_.emplace_back(disp, fkp, lambda, snr, pwp);
}

soilprofil::soilprofil(std::string_view dpath, std::string_view prfname, profile_variant variant) {
  const bool prognosis = variant == profile_variant::prognosis;
  if (prognosis) {
    // The prognosis reads the dispersion factor from the first record of the general table and
    // leaves the table standing there.
    parmspace* allg = vars().allg_parm.get();
    if (!allg) throw std::logic_error("soilprofil: the general parameter table is not open");
    long first = 1;
    std::string name;
    allg->select(first, name);
    disp_kf = r6(allg->parm("DISP_KF"));
  }

  const std::string dir(dpath);
  parmspace prfl(dir + "tlxprfl.dbf");
  parmspace hrzn(dir + "tlxhrzn.dbf");
  long satz = 0;
  std::string site(prfname);
  if (!prfl.select(satz, site)) _halt(data_inconsistency);

  const long hanz = layer_field(prfl, prfname, "HANZ");
  long last = 0;
  bool first_deep = true;
  for (long k = 1; k <= hanz; ++k) {
    const long first = last + 1;
    std::string h_field = "H";
    h_field += std::to_string(k);
    const long h_k = layer_field(prfl, prfname, h_field);
    // A horizon that ends above the one before it would leave layers without a horizon.
    if (h_k < last) _halt(data_inconsistency);
    last = h_k;

    // Only nine type fields exist: horizon 10 shares HRZ1 with horizon 1, and so on.
    const std::string type_field = "HRZ" + std::string(1, std::to_string(k)[0]);
    const std::string type_name = prfl.get_string(type_field);
    long type_rec = 0;
    std::string type_key = type_name;
    if (!hrzn.select(type_rec, type_key)) _halt(data_inconsistency);

    if (r6(hrzn.parm("KRUME")) == 1.0) kdepth = static_cast<int>(last);

    if (first <= layer_count && first <= last) {
      const horizon h = read_horizon(hrzn);
      // The pore volume divides by the particle density, and the start profile's carbon terms by
      // the bulk density coefficient; horizons that would divide by zero are refused.
      if (h.tsd == 0.0) refuse_horizon(type_name, "TSD");
      if (!prognosis && h.k_trd == 0.0) refuse_horizon(type_name, "K_TRD");
      for (long j = first; j <= last && j <= layer_count; ++j) {
        hbez[j] = trim_right(std::string_view(type_name).substr(0, 10));
        hhth[j] = r6(static_cast<double>(last - first + 1));
        nin_0[j] = h.nin0;
        k_nin[j] = h.k_nin;
        fkap_0[j] = fkap[j] = h.fkap;
        k_fkap[j] = h.k_fkap;
        pwp_0[j] = pwp[j] = h.pwp;
        k_pwp[j] = h.k_pwp;
        tsd_0[j] = tsd[j] = h.tsd;
        k_tsd[j] = h.k_tsd;
        trd_0[j] = trd[j] = h.trd;
        k_trd[j] = h.k_trd;
        hkap[j] = h.hkap;
        fat[j] = h.fat;
        lambda[j] = h.lambda;
        ct_0[j] = ct[j] = h.ct;
        // The prognosis accepts horizons whose bulk density does not depend on carbon; for them
        // these three values stay 0 (nothing reads them).
        if (!prognosis || k_trd[j] != 0.0) {
          const double d = trd_0[j] - ct_0[j] * k_trd[j];
          a_h[j] = r6(d * 0.5 / k_trd[j]);
          a_h_q[j] = r6(a_h[j] * a_h[j]);
          c_k[j] = r6(-2.5 * d * d / k_trd[j]);
        }
        cif = r6(0.05);
      }
    }
    if (last > layer_count) {
      const long deep_from = first > layer_count ? first : layer_count + 1;
      if (deep_from <= last) {
        const double fk = r6(hrzn.parm("FKAP"));
        const double lmd = r6(hrzn.parm("LAMBDA"));
        const double wp = prognosis ? r6(hrzn.parm("PWP")) : 0.0;
        for (long j = deep_from; j <= last; ++j) {
          double disp = 1.0;
          if (prognosis && first_deep && fk != 0.0) disp = r6(1.0 - disp_kf * wp / fk);
          first_deep = false;
          tiefboden.add_layer(disp, fk, lmd, static_cast<int>(j), wp);
        }
      }
    }
  }
  // A profile without a single layer has nothing to compute on.
  if (last < 1) _halt(data_inconsistency);
  btief = static_cast<int>(last < layer_count ? last : layer_count);

  for (int j = btief + 1; j <= layer_count; ++j) {
    trd_0[j] = trd_0[btief];
    tsd_0[j] = tsd_0[btief];
    hkap[j] = hkap[btief];
    hbez[j] = hbez[btief];
  }
  for (int j = 1; j <= layer_count; ++j) {
    fkap[j] = fkap_0[j];
    pwp[j] = pwp_0[j];
    trd[j] = trd_0[j];
    tsd[j] = tsd_0[j];
    pvol[j] = r6((1.0 - trd[j] / tsd[j]) * 100.0);
    ct[j] = ct_0[j];
  }

  Dr_Depth = static_cast<int>(layer_field(prfl, prfname, "DR_DEPTH"));
  Dr_Effct = Dr_Depth < 1 ? 1.0 : r6(prfl.parm("DR_EFFCT"));
}

void soilprofil::put_fkap(int ix, layer_array& f) const {
  for (int i = 1; i <= ix && i <= layer_count; ++i)
    f[i] = fkap[i];
}

void soilprofil::put_pwp(int ix, layer_array& f) const {
  for (int i = 1; i <= ix && i <= layer_count; ++i)
    f[i] = pwp[i];
}

double soilprofil::put_nin0(int ix, double level) const {
  const double nin = r6(nin_0[ix] + k_nin[ix] * (level - 2.0));
  return nin < 0.1 ? r6(0.1) : nin;
}

} // namespace talix
