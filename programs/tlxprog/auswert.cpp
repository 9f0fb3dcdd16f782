#include "auswert.h"

#include <cmath>

#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "field_id.h"
#include "gtools.h"
#include "process.h"
#include "text_util.h"
#include "tlx_vars.h"

namespace talix::prog {

namespace {

[[noreturn]] void stop(const char* message, int code) {
  con().clrscr();
  const failure_output failing;
  con().writeln(cp(message));
  _halt(code);
}

// Parameters of the fresh organic matter fractions, from their sets in the OPS table.
void read_ops_parms(om_pools& pools, const statrec& s) {
  parmspace& ops = *vars().opsparm;
  for (std::size_t i = 0; i < pools.ops.size(); ++i) {
    long satz = s.ops[i + 1].nr;
    std::string name;
    if (!ops.select(satz, name)) stop("TLXPROG: Fehler beim Lesen der OPS-Parameter", 6);
    pools.ops[i].k = ops.parm("K");
    pools.ops[i].eta = ops.parm("ETA");
    pools.ops[i].cnr = ops.parm("CNR");
  }
}

// The N supply of the status's organic matter over the effective time w.
double supply_of(const run_settings& rs, const statrec& s, double w) {
  om_pools pools = pools_of(s);
  read_ops_parms(pools, s);
  return n_supply(pools, rs.general, w);
}

// The effective mineralisation time [d] of the entry's curve from day d1 to day d2. A job file
// whose curve gives more days than a prognosis can mean is refused: the supply would take a step
// per day.
double effective_time(const job_entry& e, double d1, double d2, const wmz_curve& curve) {
  const double w = wmz_sum(d1, d2, curve);
  if (!(w <= max_effective_days)) {
    con().clrscr();
    con().writeln(cp("TLXPROG: Eintrag " + e.schlag + ": wirksame Mineralisierungszeit über " +
                     std::to_string(static_cast<long>(max_effective_days)) + " Tage"));
    _halt(22);
  }
  return w;
}

// Root depth in whole layers, halves to the even neighbour.
int whole_layers(double depth) {
  if (std::isnan(depth) || depth < 0) return 0;
  if (depth > layer_count) return layer_count;
  return static_cast<int>(std::nearbyint(depth));
}

// Annual N deposition [kg N/ha] of the status's field from its record in the field table. The
// record is the field's own (the same SNR and UTLG): a search for the first record not below
// them read another field's deposition from a table out of order or without the field.
double immission(const run_settings& rs, const job_entry& e, std::string_view schlag) {
  db_file fda(rs.dpath + "FDA" + e.daba + ".dbf");
  if (!find_field(fda, schlag)) {
    con().clrscr();
    const failure_output failing;
    con().writeln(cp("Schlag ") + std::string(trim(schlag)) + cp(" ist in ") + fda.path() +
                  cp(" nicht vorhanden"));
    _halt(100);
  }
  return fda.get_real("IMMISSION");
}

} // namespace

field_result evaluate(const run_settings& rs, const job_entry& e) {
  con().clrscr();
  field_result r;
  statrec& s = r.st;
  const std::string catalog = rs.dpath + "S__" + e.daba;
  s = status_lesen(catalog, e.recno).info;
  // After PACKCAT an old job file may point at another field's status: that status would be
  // printed under this entry's name, so the run stops before anything of the entry is printed.
  if (CAPITAL(std::string(trim(s.schlag))) != CAPITAL(std::string(trim(e.schlag)))) {
    const failure_output failing;
    con().writeln(cp("Job-Eintrag Schlag ") + e.schlag + cp(": Status ") + std::to_string(e.recno) +
                  cp(" in ") + catalog + cp(" gehört zu Schlag ") + s.schlag);
    con().writeln(cp(" ! Abbruch unvermeidbar !"));
    _halt(15);
  }

  root_growth roots{s.wutief, 0, 0};
  if (s.pnr != 0) {
    parmspace& plant = *vars().plantparm;
    long satz = s.pnr;
    if (!plant.select(satz, r.crop)) stop("TLXPROG: Fehler beim Lesen der Pflanzenparameter", 5);
    for (const char* required : {"VEGDAU", "STEIL", "ART"})
      plant.parm(required);
    roots.wtmax = plant.parm("WTMAX");
    roots.wwg = plant.parm("WWG");
  }
  // A crop at rest takes up no N: the field is evaluated as one without crop.
  if (s.pnr != 0 && s.besruh) s.pnr = 0;

  soilprofil prof(rs.dpath + "SYSDAT\\", e.profil, profile_variant::prognosis);
  soil_physics(prof, s);
  const int btief = prof.btief;

  const double deposition_per_year = immission(rs, e, trim(s.schlag)); // [kg N/ha]
  con().writeln("fdat");

  const wmz_curve curve{e.wmz_const, e.wmz_ampl, e.wmz_phase};
  const double d = s.tag;
  double n = 0, nmin = 0, supply = 0;
  if (s.pnr != 0) {
    n = 304 - d;
    supply = supply_of(rs, s, effective_time(e, d, d + n, curve));
    const int m = whole_layers(root_depth(n, roots, btief));
    nmin = std::max(rootzone_nmin(m, s), 0.0);
  } else {
    n = 30;
    supply = supply_of(rs, s, effective_time(e, d, d + 30, curve));
  }
  const double deposition = deposition_per_year * n / 365;
  r.n_avail = nmin + supply + deposition;
  r.n_suppl = supply + deposition;
  // An entry whose curve makes the supply overflow (a large negative W) ends the run as a
  // value too large for a real does, naming the job file, instead of printing "-inf".
  if (!std::isfinite(r.n_avail) || !std::isfinite(r.n_suppl))
    io_error(io_code::float_overflow, rs.dpath + rs.jobname + ".PRO");

  r.layers = take_layer_figures(prof, vars().allg_parm->parm("DISP_KF"));
  return r;
}

void evaluate_field(run_settings& rs, const job_entry& e) {
  const field_result r = evaluate(rs, e);
  con().writeln("4ausw");
  con().clrscr();
  field_report(rs, e, r);
}

} // namespace talix::prog
