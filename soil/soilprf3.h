#pragma once
// The soil profile of a site and the start state of a field.
//
// A site's profile table record names its horizons and the last layer of each; the horizon table
// holds the soil-physical and nitrogen parameters of each horizon type. soilprofil turns that into
// a column of at most 20 model layers of 10 cm, each carrying its horizon's parameters; layers
// below the 20th go to a separate deep-soil list. The five *_init routines derive a complete start
// status from a few site values of the field table and the profile.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tlx_vars.h"
#include "tlxstat.h"

namespace talix {

// Layer arrays of the profile, indexed 1..20 like the status; element 0 is unused.
using layer_array = layers<layer_count>;

// One layer below the 20th.
struct bo_schicht {
  bo_schicht(double disp, double fkp, double lambda, int snr, double pwp_ = 0.0);
  int nr;         // layer number (21, 22, ...)
  double fkap;    // field capacity, mm per layer
  double pwp;     // wilting point, mm per layer (only the prognosis variant fills it)
  double lmd;     // percolation coefficient
  double dispers; // share of the nitrate that moves with the water
  double bofeu;   // soil water, starts at field capacity
  double nin = 0.0;
  double wout = 0.0;
  double nout = 0.0;
};

// The layers below the profile's 20th, in depth order.
class t_tiefboden {
public:
  void add_layer(double disp, double fkp, double lambda, int snr, double pwp = 0.0);
  const std::vector<bo_schicht>& schichten() const { return schichten_; }
  bool empty() const { return schichten_.empty(); }

private:
  std::vector<bo_schicht> schichten_;
};

// Which program builds the profile. The prognosis builds it with three differences: it reads
// DISP_KF from the first record of the general parameter table before it opens the soil tables,
// it accepts horizons with K_TRD = 0 (leaving a_h, a_h_q and c_k of their layers at 0), and its
// deep layers carry the wilting point, the first of them with the dispersion 1 - DISP_KF*PWP/FKAP.
enum class profile_variant { startgen, prognosis };

class soilprofil {
public:
  // Builds the profile of site `prfname` from tlxprfl.dbf and tlxhrzn.dbf in the folder `dpath`
  // (DOS-style or host path; ends in a separator). A missing site or horizon type stops with
  // numbered error 24, a missing parameter with 19. The prognosis variant needs the general
  // parameter table open (vars().allg_parm).
  soilprofil(std::string_view dpath, std::string_view prfname,
             profile_variant variant = profile_variant::startgen);

  // f[1..ix] := fkap[1..ix] (resp. pwp); f[0] and entries past ix stay as they were.
  void put_fkap(int ix, layer_array& f) const;
  void put_pwp(int ix, layer_array& f) const;
  // Start mineral nitrogen of layer ix at nitrogen level `level`, at least 0.1 kg/ha.
  double put_nin0(int ix, double level) const;

  // Layer arrays, 1..20. The coefficients k_* are the change per % C of carbon content above or
  // below the horizon's ct_0; fkap and pwp follow it through the bulk density.
  layer_array a_h{};    // half the bulk density at no carbon, over k_trd [% C]
  layer_array a_h_q{};  // a_h squared [(% C)²]
  layer_array ct{};     // carbon content [% C]
  layer_array ct_0{};   // carbon content of the horizon [% C]
  layer_array c_k{};    // -2.5 * (bulk density at no carbon)² / k_trd [g/cm³ · % C]
  layer_array nin_0{};  // mineral nitrogen at nitrogen level 2 [kg N/ha]
  layer_array k_nin{};  // change of mineral nitrogen per nitrogen level step [kg N/ha]
  layer_array fkap_0{}; // field capacity of the horizon [mm per layer]
  layer_array fkap{};   // field capacity [mm per layer]
  layer_array k_fkap{}; // [(mm per layer)/(g/cm³) per % C]
  layer_array pwp_0{};  // permanent wilting point of the horizon [mm per layer]
  layer_array pwp{};    // permanent wilting point [mm per layer]
  layer_array k_pwp{};  // [(mm per layer)/(g/cm³) per % C]
  layer_array trd_0{};  // dry bulk density of the horizon [g/cm³]
  layer_array trd{};    // dry bulk density [g/cm³]
  layer_array k_trd{};  // [g/cm³ per % C]
  layer_array tsd_0{};  // particle density of the horizon [g/cm³]
  layer_array tsd{};    // particle density [g/cm³]
  layer_array k_tsd{};  // [g/cm³ per % C]
  layer_array pvol{};   // pore volume [%]
  layer_array hkap{};   // horizon parameter, carried
  layer_array hhth{};   // thickness of the layer's horizon [layers]
  layer_array fat{};    // fine-soil content [%]
  layer_array lambda{}; // percolation coefficient of the horizon
  int Dr_Depth = 0;     // drainage depth; below 1 no drainage
  double Dr_Effct = 1.0;
  double cif = 0.0;                              // inert carbon factor
  std::array<std::string, layer_count + 1> hbez; // horizon type per layer, 10 chars, rtrimmed
  int kdepth = 0;                                // last layer of the topsoil horizon; 0 without one
  int btief = 0;                                 // number of layers, at most 20
  double disp_kf = 0.0;                          // DISP_KF as read by the prognosis variant
  t_tiefboden tiefboden;                         // layers below the 20th
};

// The start state, in this order: organic matter pools, soil temperature, soil moisture, mineral
// nitrogen, then date, identity and the rest. Each writes its part of s.ks; stored values are
// rounded to the 6-byte real the catalog keeps.
void cums_init(double nied, double ltem, double crep, const soilprofil& prfl, sysstat& s);
void temp_init(double t0, double t1, std::string_view datum, sysstat& s);
void moist_init(double alpha, const soilprofil& prfl, sysstat& s);
void nmin_init(double n_level, const soilprofil& prfl, sysstat& s);
void allg_init(std::string_view start, std::string_view schlag, const soilprofil& prfl, sysstat& s);

} // namespace talix
