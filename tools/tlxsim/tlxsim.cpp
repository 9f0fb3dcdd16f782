/*
 * Continues a field's chain of status records in the catalog by fixed daily rules, or writes
 * result files for a list of variants. run reads the command line, then calls either write_results
 * or simulate. simulate reads the field record and the chain's end under the catalog lock. It then
 * steps the status day by day through next_day, sow, incorporate and daily_rules, and rounds it to
 * the catalog's number format. A status is appended every 7 days and on the target day, with
 * STATUSEND rewritten after each. A print file and a job line are optional outputs; data problems
 * leave as data_problem and become exit code 2 in run.
 */
#include "tlxsim.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <sstream>

#include "calendar.h"
#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "dbparm.h"
#include "dospath.h"
#include "field_id.h"
#include "file_lock.h"
#include "key_args.h"
#include "numtext.h"
#include "printout.h"
#include "process.h"
#include "real6.h"
#include "results.h"
#include "run_state.h"
#include "text_util.h"
#include "tlx_util.h"
#include "tlx_vars.h"

namespace talix::tlxsim {

namespace {

constexpr double two_pi = 2 * std::numbers::pi;

// run prints this for help, line by line through cp; usage returns it for program_main.
const char* const help_text =
    R"(tlxsim - stand-in for the simulation model: continues a field's status chain

  tlxsim DB=<database> S=<field> BIS=<YYYYMMDD> [PTH=<data path>] [JOB=<job file>]
         [MXT=<print file>]

THIS PROGRAM IS NO MODEL. It stands in for the external simulation model so that status
chains can be continued where that model is not at hand (demo database, tests). It changes
the state by the simple fixed rules below; its numbers are plausible, not computed.

It reads the field's record in FDA<database>.DBF (found by SNR and UTLG as STARTGEN finds
it), continues the chain from the element STATUSEND points to, day by day up to BIS, and
appends a status every 7 days and one for BIS itself (status_schreiben: each new element
continues the chain). After every append STATUSEND is rewritten, so the field record always
points to the end of the chain. Keys may be given in any order and case, as for STARTGEN.
JOB= appends to the job file the line a prognosis needs for the last status:
  <field> <site> <database> <element> <wmz_const> <wmz_ampl> <wmz_phase> <name> <n_rest>
MXT= appends the simulated days to a print file as the model writes it (RESGRAPH reads it):
a header per calendar year ("Programmschritt :", "Jahr: <yyyy>", "Schlag: <field>"), two
lines of column names and units after the first header of a run, and a line per day with
the date in columns 8-13 and 20 numbers: day, effective time, water balance, soil
temperature and moisture of layer 1, nitrate and ammonium N of 0-30 cm, mineral N of 0-60,
0-100, 0-150 and 0-200 cm, N leaching, gaseous N losses, percolation, N and C mineralised,
C of the active organic matter, soil biomass C, C of the fresh organic matter, N uptake.
What the stand-in does not know (water balance, leaching, losses, percolation, biomass)
is 0; sums run from 1 January or from the first day of the run.

Rules for each day (a status describes the end of its day):
  calendar    tag + 1; after day 365 (366 in years divisible by 4) day 1 of the next year,
              and veganf and vegend shift down by the old year's length.
  sowing      on SAATDAT the crop KULTUR (a set name of SYSDAT\TLXPFLAN.DBF) is sown:
              pnr = its record, veganf = the day, vegend = the day + VEGDAU, nvirt = NENTZUG,
              kumpflent = 0, wutief = 1 (dm, one layer), besruh = false.
  organic     on OPSDAT, OPS_C kg C/ha of fraction OPSNAME (SYSDAT\TLXOPSPA.DBF) join the
  matter      fraction of that kind or the first free one, spread evenly over layers 1-3.
  temperature botem of every layer as in the start status: surface LTEM*(1-cos(2pi(d-35)/365)),
              linear towards LTEM at layer 30.
  time        effective mineralisation time of day d: wmz/365*(1-cos(2pi(d-35)/365)),
              wmz = w_m_z(FAT of layer 1, NIED, LTEM); its yearly sum is wmz.
  turnover    with that time dt, per layer 1-6: fresh fraction c loses dC = c(1-exp(-K dt)),
              ETA*dC goes to aos, dC/CNR - ETA*dC/CNR_OBS kg N to amn; aos loses
              dA = aos(1-exp(-K_AOS dt)) as dA/CNR_OBS kg N to amn; then aos and sos exchange
              aos(1-exp(-K_STAB dt)) and sos(1-exp(-K_AKT dt)). N set free below the profile
              goes to its last layer; a lack of amn is taken from nin.
  nitrification  10 % of amn per day becomes nin.
  crop        with a crop, besruh = (botem of layer 1 < TBASIS). Not at rest, with
              w = min(1, (botem1 - TBASIS)/10), the roots grow w/WWG dm a day up to WTMAX and
              the profile depth, and the crop takes up NENTZUG/VEGDAU * w kg N/ha a day from
              nin of the rooted layers (in proportion, each keeping 0.1), added to kumpflent.
              On day vegend the crop is harvested: pnr, veganf, vegend, nvirt, kumpflent,
              wutief = 0, besruh = true.
  water       bofeu moves 3 % a day towards field capacity from October to March and towards
              PWP + 0.6 (FK - PWP) from April to September.
Nothing else changes (no leaching, no snow); the state is rounded to the catalog's 6-byte reals
every day, so continuing in several runs gives the same state as in one.

Optional field table fields: KULTUR, SAATDAT, OPSNAME, OPSDAT, OPS_C, NAME and NREST (for
the job line; NAME with blanks turned into _, default the field; NREST default 40).

Result files for a list of variants:

  tlxsim RES=<variant list> [PTH=<data path>] [AB=<first year>] [JAHRE=<years>]

writes <data path><variant>.res for every record of <data path><variant list>.dbf, in the
layout TABULATE reads: a title, the characteristics Ertrag (dt/ha), N-Entzug, N-Auswaschung
(kg N/ha), Sickerwasser (mm) and Nmin Herbst (kg N/ha), a line of *, the column header and
one line per year from AB (default 1991) for JAHRE years (default 30), dated 15 August.
The variant's management comes from the list: NDUENG (kg N/ha and year) and BEREG (mm of
irrigation and year), 0 where the table lacks them. Rules for year y, the same weather for
every variant (r1, r2 in [0, 1) from a fixed generator seeded by y):
  Sickerwasser   80 + 220 r1
  Ertrag         (45 + 40 (1 - exp(-NDUENG / 70))) * s,
                 s = 0.75 + 0.5 r2 + min(BEREG, 150) / 100 * 0.2 (0.55 - r2)
  N-Entzug       1.9 Ertrag
  Nmin Herbst    20 + 0.6 max(0, NDUENG + 40 - N-Entzug)
  N-Auswaschung  Nmin Herbst * Sickerwasser / (Sickerwasser + 150)

Exit code: 0 done (or nothing to do), 1 wrong command line, 2 the data do not allow it
(message on stderr), 3 stopped by a table error; numbered errors keep their codes.
)";

// The catalog's calendar: a leap year every fourth year.
constexpr leap_rule catalog_rule = leap_rule::every_fourth;

// A date text YYYYMMDD that names a day of 1901..2099: (year, day of the year).
std::optional<std::pair<int, int>> parse_date(std::string_view text) {
  // Dates are read with the catalog's calendar, where every year divisible by 4, 1900 too, is a
  // leap year; the year must then lie in 1901..2099. "20240301" gives (2024, 61), that is 31 + 29
  // + 1.
  const auto d = read_date_text(text, catalog_rule);
  if (!d || d->year < 1901 || d->year > 2099) return std::nullopt;
  return std::pair{static_cast<int>(d->year),
                   static_cast<int>(day_of_year(d->day, d->month, d->year, catalog_rule))};
}

// Days since the start of 1900 of day t of year j (t = 0 is 31 December of j - 1).
long ordinal(int j, int t) {
  // Adds whole year lengths from 1900 on. Under the catalog rule 1900 has 366 days, so
  // ordinal(1901, 1) is 367. The difference of two ordinals is the number of days between them,
  // across year ends.
  long days = t;
  for (int y = 1900; y < j; ++y)
    days += year_length(y, catalog_rule);
  return days;
}

class data_problem : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Every number of the status as the catalog will hold it.
void round_status(statrec& s) {
  // The status is packed into the catalog's byte form, with its 6-byte reals, and unpacked again.
  // The state carried into the next day is then exactly what an appended element holds, which
  // makes several short runs give the same chain as one long one.
  std::uint8_t bytes[statrec_size];
  encode_statrec(s, bytes);
  s = decode_statrec(bytes);
}

crop_parms read_crop(parmspace& plant, long rec) {
  std::string name;
  // A crop record that cannot be selected is a data problem, not a missing crop.
  if (!plant.select(rec, name))
    throw data_problem("crop record " + std::to_string(rec) + " is not in TLXPFLAN.DBF");
  crop_parms c;
  c.pnr = static_cast<int>(rec);
  c.name = trim(name);
  c.vegdau = plant.parm("VEGDAU");
  c.wtmax = plant.parm("WTMAX");
  c.wwg = plant.parm("WWG");
  c.nentzug = plant.parm("NENTZUG");
  c.tbasis = plant.parm("TBASIS");
  // VEGDAU and WWG are divisors in daily_rules: NENTZUG/VEGDAU for the daily uptake and warmth/WWG
  // for root growth.
  if (c.vegdau <= 0 || c.wwg <= 0)
    throw data_problem("crop " + c.name + ": VEGDAU and WWG must be above 0");
  return c;
}

std::optional<ops_parms> read_ops(parmspace& opst, long rec) {
  std::string name;
  // A record that cannot be selected gives no parameters, and daily_rules then leaves fractions
  // with that number alone.
  if (!opst.select(rec, name)) return std::nullopt;
  ops_parms o{opst.parm("K"), opst.parm("ETA"), opst.parm("CNR")};
  // CNR divides the decomposed carbon in daily_rules.
  if (o.cnr <= 0)
    throw data_problem("fraction " + std::string(trim(name)) + ": CNR must be above 0");
  return o;
}

// A text field of the record, trimmed; "" when the table lacks it.
std::string optional_text(const db_file& t, const char* field) {
  return t.is_field(field) ? std::string(trim(t.get_string(field))) : std::string();
}

// Gives nullopt both when the table lacks the field and when its text is no number, so the
// callers' value_or defaults cover both.
std::optional<double> optional_number(const db_file& t, const char* field) {
  if (!t.is_field(field)) return std::nullopt;
  return parse_number(trim(t.get_string(field)));
}

std::string fixed(double v, int decimals) {
  return format_fixed(v, 0, decimals);
}

int simulate(const options& o) {
  // VAR_INIT gets <data path>sysdat\; after it, vars() supplies the general, plant and organic
  // matter parameter sets used below.
  const std::string sysdat = o.dpath + "sysdat\\";
  VAR_INIT(sysdat);
  tlx_vars& v = vars();
  general_parms g;
  g.k_aos = v.allg_parm->parm("K_AOS");
  g.k_stab = v.allg_parm->parm("K_STAB");
  g.k_akt = v.allg_parm->parm("K_AKT");
  g.cnr_obs = v.allg_parm->parm("CNR_OBS");
  // CNR_OBS divides every N release of the active organic matter.
  if (g.cnr_obs <= 0) throw data_problem("CNR_OBS of set NORM must be above 0");

  const std::string fda_name = o.dpath + "FDA" + o.db_name + ".DBF";
  const std::string catalog = o.dpath + "S__" + o.db_name + ".stc";
  {
    // A first look at the field before the lock refuses an unknown field without taking the lock.
    // The table is closed at the brace and opened again under the lock.
    db_file fda(fda_name);
    if (!find_field(fda, o.schlag))
      throw data_problem("field " + o.schlag + " is not in " + fda.path());
  }
  if (!file_exists(catalog)) throw data_problem("catalog " + catalog + " does not exist");
  // Runs for other fields of the database at the same time, and PACKCAT: this run holds the
  // catalog lock from before it reads its chain's end until its last append and STATUSEND
  // update, as STARTGEN does, so no two runs take the same element numbers and no compaction
  // renumbers the chain between the reading and the appends. The field table is opened under
  // the lock, since a compaction replaces it too.
  int lock_code = 0;
  // missing::fail makes a missing catalog an error here too; io_error ends the run with the code
  // the lock reports.
  const std::optional<file_lock> lock =
      file_lock::acquire(resolve_path(catalog), file_lock::missing::fail, &lock_code);
  if (!lock) io_error(lock_code, catalog);
  db_file fda(fda_name);
  if (!find_field(fda, o.schlag))
    throw data_problem("field " + o.schlag + " is not in " + fda.path());

  // STATUSEND is the element number of the chain's last status. Text that is no number counts as 0
  // and is refused below as no chain.
  const auto end_field = parse_number(trim(fda.get_string("STATUSEND")));
  // Range-checked before the conversion: another tool may have written any number there.
  const double end_rounded = end_field ? round_half_away(*end_field) : 0;
  // A huge value such as 1e12 is refused here, before it could be converted to long.
  if (end_rounded > max_element_number)
    throw data_problem("field " + o.schlag + " has STATUSEND " +
                       std::string(trim(fda.get_string("STATUSEND"))) +
                       ", beyond the last element a catalog can hold");
  // Values below 1, such as 0 or -3, mean the field has no chain.
  const long end = end_rounded >= 1 ? static_cast<long>(end_rounded) : 0;
  if (end < 1) throw data_problem("field " + o.schlag + " has no status chain yet: run startgen");
  const std::string standort(trim(fda.get_string("STANDORT")));
  const double ltem = fda.get_real("LTEM");
  const double nied = fda.get_real("NIED");

  const status_element last = status_lesen(catalog, static_cast<int>(end));
  statrec s = last.info;
  // The element must have no successor, since appending after it would fork the chain.
  if (last.next != no_link)
    throw data_problem("element " + std::to_string(end) + " (STATUSEND of " + o.schlag +
                       ") is not the end of its chain");
  // A status stores only the first 6 characters of the field name, so S=WEIZEN12 matches an
  // element of WEIZEN.
  if (s.schlag != o.schlag.substr(0, 6))
    throw data_problem("element " + std::to_string(end) + " belongs to field " + s.schlag +
                       ", not to " + o.schlag);

  // read_command_line has already refused any BIS that parse_date rejects, so target holds a
  // value.
  const auto target = parse_date(o.bis);
  const long target_day = ordinal(target->first, target->second);
  const long start_day = ordinal(s.jahr, s.tag);
  // A BIS equal to the chain's last day is allowed: no days are simulated and the run reports
  // nothing to do.
  if (target_day < start_day)
    throw data_problem("BIS=" + o.bis + " lies before the end of the chain (" +
                       datum(s.tag, s.jahr) + ")");

  // The site's soil profile gives the layer count btief, the field capacity and wilting point of
  // each layer, and FAT of layer 1 for the yearly effective time.
  const soilprofil prfl(sysdat, standort);
  field_site site;
  site.ltem = ltem;
  site.wmz = w_m_z(prfl.fat[1], nied, ltem);
  site.btief = prfl.btief;
  prfl.put_fkap(layer_count, site.fk);
  prfl.put_pwp(layer_count, site.pwp);

  // Crops by record, loaded when needed.
  std::optional<crop_parms> crop;
  // A status that already has a crop carries its record number in pnr; that record is read so
  // growth goes on.
  if (s.pnr != 0) crop = read_crop(*v.plantparm, s.pnr);
  // Indexed by record number, so entry 0 stays empty and ops[nr] answers a fraction's nr directly.
  std::vector<std::optional<ops_parms>> ops(static_cast<std::size_t>(v.opsparm->reccount()) + 1);
  for (long r = 1; r <= v.opsparm->reccount(); ++r)
    ops[r] = read_ops(*v.opsparm, r);

  // The field's management: a sowing and an incorporation of organic matter.
  std::optional<long> sow_day, ops_day;
  std::optional<crop_parms> sown;
  const std::string kultur = optional_text(fda, "KULTUR");
  // Sowing needs both KULTUR and a readable SAATDAT in 1901..2099. Otherwise nothing is sown and
  // no message is given, and a date outside the simulated days is never reached.
  const auto saatdat = parse_date(optional_text(fda, "SAATDAT"));
  if (!kultur.empty() && saatdat) {
    // select gets rec 0 and the crop name. A false result means the name is not in the table;
    // otherwise the rec it leaves is read by read_crop.
    long rec = 0;
    std::string name = kultur;
    if (!v.plantparm->select(rec, name))
      throw data_problem("crop " + kultur + " is not in TLXPFLAN.DBF");
    sown = read_crop(*v.plantparm, rec);
    sow_day = ordinal(saatdat->first, saatdat->second);
  }
  int ops_nr = 0;
  double ops_c = 0;
  const std::string opsname = optional_text(fda, "OPSNAME");
  const auto opsdat = parse_date(optional_text(fda, "OPSDAT"));
  if (!opsname.empty() && opsdat) {
    long rec = 0;
    std::string name = opsname;
    if (!v.opsparm->select(rec, name))
      throw data_problem("fraction " + opsname + " is not in TLXOPSPA.DBF");
    ops_nr = static_cast<int>(rec);
    // A missing or unreadable OPS_C incorporates 0 kg C, which still takes a fraction slot.
    ops_c = optional_number(fda, "OPS_C").value_or(0);
    ops_day = ordinal(opsdat->first, opsdat->second);
  }

  // The element numbers to come must fit the STATUSEND field.
  const long days = target_day - start_day;
  // The element count minus one is the highest number in the catalog, and each run of up to 7 days
  // adds one element, (days + 6) / 7 in all. 10 days append on days 7 and 10, two elements, and
  // (10 + 6) / 7 = 2; 14 days also give 2.
  const long last_element =
      static_cast<long>(std::filesystem::file_size(resolve_path(catalog)) / status_element_size) -
      1 + (days + 6) / 7;
  // STATUSEND must be a number field wide enough for the largest number to come; a width of 4
  // refuses 10000. The check comes before any append, so the chain and STATUSEND cannot fall apart
  // midway.
  const int width = fda.get_field_len("STATUSEND");
  if (fda.is_field("STATUSEND") != feldatr::Zahlen ||
      static_cast<int>(format_int(last_element, 0).size()) > width)
    throw data_problem("element " + std::to_string(last_element) +
                       " would not fit the STATUSEND field of " + fda.path());

  const std::string from = datum(s.tag, s.jahr);
  std::optional<printout> print;
  if (!o.mxt.empty()) print.emplace(o.schlag, g.k_aos);
  // n starts at the chain's end. After each status_schreiben it is what STATUSEND and the final
  // message take as the newest element.
  int n = static_cast<int>(end);
  // The element count before the run is the first new number; it is used only in the message.
  const int first_new =
      static_cast<int>(std::filesystem::file_size(resolve_path(catalog)) / status_element_size);
  int written = 0;
  std::string events;
  // since counts the days since the last append.
  for (long day = start_day + 1, since = 0; day <= target_day; ++day) {
    // The calendar moves on first, so sowing and incorporation fall on their own date and that
    // day's rules already include them.
    next_day(s);
    if (sow_day && *sow_day == day) {
      sow(s, *sown);
      crop = sown;
      events += ", " + sown->name + " sown " + datum(s.tag, s.jahr);
    }
    if (ops_day && *ops_day == day) {
      if (!incorporate(s, ops_nr, ops_c, site.btief))
        throw data_problem("all six fractions of organic matter are in use on " +
                           datum(s.tag, s.jahr));
      events += ", " + opsname + " incorporated " + datum(s.tag, s.jahr);
    }
    // A harvest shows as pnr going from non-zero to 0 inside daily_rules; the crop parameters are
    // then dropped.
    const bool had_crop = s.pnr != 0;
    // Taken after the day's management and before its rules, so the printout measures only what
    // the rules changed.
    const statrec before = s;
    daily_rules(s, site, g, crop ? &*crop : nullptr, ops);
    if (had_crop && s.pnr == 0) {
      events += ", harvested " + datum(s.tag, s.jahr);
      crop.reset();
    }
    // Rounding comes before the printout and the append, so both see the stored numbers.
    round_status(s);
    if (print) {
      const wmz_curve curve(site.wmz);
      // The same effective time daily_rules used for the day.
      print->add_day(before, s, curve.F(s.tag) - curve.F(s.tag - 1));
    }
    // From 1 March to 20 March this appends statuses for 8, 15 and 20 March.
    if (++since == 7 || day == target_day) {
      status_schreiben(catalog, s, n);
      fda.put_value("STATUSEND", n);
      ++written;
      since = 0;
    }
  }

  console& c = con();
  if (written == 0) {
    c.writeln(o.schlag + ": chain already ends on " + from + ", nothing to do");
  } else {
    c.writeln(
        o.schlag + ": " + from + " -> " + datum(s.tag, s.jahr) + ", " + std::to_string(written) +
        " statuses (elements " + std::to_string(first_new) + ".." + std::to_string(n) + ")" +
        events + "; STATUSEND " + std::to_string(n) +
        (s.pnr != 0 ? ", crop " + crop->name + (s.besruh ? " at rest" : " growing") : ", no crop"));
  }

  // The print file is appended to only when days were simulated; a failed write ends with the disk
  // write error.
  if (print && !print->text().empty()) {
    const std::string mxt_path = resolve_path(o.mxt);
    std::ofstream mxt(mxt_path, std::ios::app | std::ios::binary);
    if (!(mxt << print->text()) || !mxt.flush()) io_error(io_code::disk_write, mxt_path);
  }

  if (!o.job.empty()) {
    const wmz_curve curve(site.wmz);
    // Blanks in NAME become '_', so the job line stays separated by single blanks.
    std::string name = optional_text(fda, "NAME");
    std::replace(name.begin(), name.end(), ' ', '_');
    if (name.empty()) name = o.schlag;
    // NREST defaults to 40 when the table lacks it or its text is no number.
    const double n_rest = optional_number(fda, "NREST").value_or(40);
    // The line ends in LF only, unlike the print file's CR LF. The three curve numbers have 6
    // decimals, NREST has 1, and n is the chain's last element.
    const std::string line = o.schlag + " " + standort + " " + o.db_name + " " + std::to_string(n) +
                             " " + fixed(curve.wmz_const, 6) + " " + fixed(curve.wmz_ampl, 6) +
                             " " + fixed(curve.wmz_phase, 6) + " " + name + " " + fixed(n_rest, 1) +
                             "\n";
    const std::string job_path = resolve_path(o.job);
    std::ofstream job(job_path, std::ios::app | std::ios::binary);
    if (!(job << line) || !job.flush()) io_error(io_code::disk_write, job_path);
  }
  return 0;
}

} // namespace

// F is the integral of wmz/365*(1-cos(2pi(x-35)/365)); the phase turns the cosine into
// sin(2pi(x-35)/365). So F(d) - F(d-1) is the effective time of day d, and F(365) - F(0) is wmz,
// because the sine repeats after 365 days.
wmz_curve::wmz_curve(double wmz)
    : wmz_const(wmz / 365), wmz_ampl(wmz / two_pi),
      wmz_phase(-std::numbers::pi / 2 - two_pi * 35 / 365) {}

double wmz_curve::F(double x) const {
  return wmz_const * x - wmz_ampl * std::cos(two_pi * x / 365 + wmz_phase);
}

void next_day(statrec& s) {
  // Day 366 of a 365-day year becomes day 1 of the next; under the catalog rule 1900, 1904 and so
  // on have 366 days.
  ++s.tag;
  const int old_length = year_length(s.jahr, catalog_rule);
  if (s.tag > old_length) {
    s.tag = 1;
    ++s.jahr;
    // veganf and vegend count days of the current year, so they move down at the year's end: a
    // vegend of 400 in a 366-day year becomes 34.
    if (s.pnr != 0) {
      s.veganf = static_cast<std::int16_t>(s.veganf - old_length);
      s.vegend = static_cast<std::int16_t>(s.vegend - old_length);
    }
  }
}

void sow(statrec& s, const crop_parms& crop) {
  s.pnr = static_cast<std::int16_t>(crop.pnr);
  s.veganf = s.tag;
  // vegend may pass the year's length, for example day 300 + 120 = 420; next_day brings it into
  // the new year.
  s.vegend = static_cast<std::int16_t>(s.tag + std::lround(crop.vegdau));
  s.nvirt = crop.nentzug;
  s.kumpflent = 0;
  s.wutief = 1;
  s.besruh = false;
}

bool incorporate(statrec& s, int nr, double carbon, int btief) {
  int f = 1;
  // Finds the first slot that holds this fraction or is empty (nr 0), taking slots in order. An
  // empty slot before a matching one is therefore taken first.
  while (f <= ops_fraction_count && s.ops[f].nr != 0 && s.ops[f].nr != nr)
    ++f;
  if (f > ops_fraction_count) return false;
  // Spread over btief layers when the profile has fewer than 3, so 2 layers get carbon/2 each; a
  // btief of 0 or less still gives one layer.
  const int layers_in = std::clamp(btief, 1, 3);
  s.ops[f].nr = static_cast<std::int16_t>(nr);
  for (int j = 1; j <= layers_in; ++j)
    s.ops[f].c[j] += carbon / layers_in;
  return true;
}

void daily_rules(statrec& s, const field_site& site, const general_parms& g, const crop_parms* crop,
                 const std::vector<std::optional<ops_parms>>& ops) {
  const int d = s.tag;
  const int n = site.btief;

  // Soil temperature of the day, as the start status has it.
  const double tofl = site.ltem - site.ltem * std::cos((d - 35) * two_pi / 365);
  // Layer 1 gets tofl and layer 30 gets ltem, linear in between. LTEM 10 on day 35 gives tofl 0,
  // so layer 16 gets 10 * 15/29, about 5.17.
  for (int i = 1; i <= layer_count; ++i)
    s.botem[i] = tofl + (site.ltem - tofl) * (i - 1) / 29;

  // Turnover of organic matter over the day's effective time.
  const wmz_curve curve(site.wmz);
  const double dt = curve.F(d) - curve.F(d - 1);
  // N set free in layers below the profile goes to its last layer n; negative amounts take N from
  // there instead.
  auto release = [&](int layer, double kg_n) { s.amn[std::min(layer, n)] += kg_n; };
  for (int f = 1; f <= ops_fraction_count; ++f) {
    const int nr = s.ops[f].nr;
    // Empty slots, and slots whose fraction has no parameters, are left as they are.
    if (nr <= 0 || nr >= static_cast<int>(ops.size()) || !ops[nr]) continue;
    const ops_parms& p = *ops[nr];
    for (int j = 1; j <= 6; ++j) {
      const double dc = s.ops[f].c[j] * (1 - std::exp(-p.k * dt));
      s.ops[f].c[j] -= dc;
      s.aos[j] += p.eta * dc;
      // Decomposed carbon dc frees dc/CNR kg N, while the ETA share turned into active matter
      // binds ETA*dc/CNR_OBS. With dc 10, CNR 50, ETA 0.5 and CNR_OBS 10 this gives 0.2 - 0.5 =
      // -0.3 kg N, drawn from amn.
      release(j, dc / p.cnr - p.eta * dc / g.cnr_obs);
    }
  }
  // All six organic matter layers are turned over whatever the profile depth; release moves their
  // N into the profile.
  for (int j = 1; j <= 6; ++j) {
    const double da = s.aos[j] * (1 - std::exp(-g.k_aos * dt));
    s.aos[j] -= da;
    release(j, da / g.cnr_obs);
    // Both exchange amounts are taken from the pools before either changes, so the order of the
    // two updates has no effect.
    const double to_stable = s.aos[j] * (1 - std::exp(-g.k_stab * dt));
    const double to_active = s.sos[j] * (1 - std::exp(-g.k_akt * dt));
    s.aos[j] += to_active - to_stable;
    s.sos[j] += to_stable - to_active;
  }
  for (int i = 1; i <= n; ++i) {
    // Immobilisation beyond the ammonium takes nitrate.
    if (s.amn[i] < 0) {
      // Nitrate covers a negative amn but never drops below 0.
      s.nin[i] = std::max(0.0, s.nin[i] + s.amn[i]);
      s.amn[i] = 0;
    }
    // amn 5 gives 0.5 to nin.
    const double nitrified = 0.1 * s.amn[i];
    s.amn[i] -= nitrified;
    s.nin[i] += nitrified;
  }

  // The crop: rest in the cold, otherwise roots and uptake; harvest at the end of vegetation.
  if (s.pnr != 0 && crop) {
    // The harvest happens on or after vegend, before any growth that day, and leaves besruh true
    // with no crop.
    if (s.tag >= s.vegend) {
      s.pnr = s.veganf = s.vegend = 0;
      s.nvirt = s.kumpflent = s.wutief = 0;
      s.besruh = true;
    } else {
      // besruh follows the temperature of layer 1 every day, so a resting crop grows again when it
      // warms up.
      s.besruh = s.botem[1] < crop->tbasis;
      if (!s.besruh) {
        // Growth speeds up with the warmth above the base temperature, full at 10 degC above.
        const double warmth = std::min(1.0, (s.botem[1] - crop->tbasis) / 10);
        // Roots stop at WTMAX or at the profile depth n, whichever is smaller.
        const double depth_limit = std::min(crop->wtmax, static_cast<double>(n));
        s.wutief = std::min(s.wutief + warmth / crop->wwg, depth_limit);
        // Every layer the roots reach counts: a wutief of 2.3 dm roots 3 layers.
        const int rooted = std::clamp(static_cast<int>(std::ceil(s.wutief)), 1, n);
        double available = 0;
        for (int i = 1; i <= rooted; ++i)
          available += std::max(0.0, s.nin[i] - 0.1);
        const double demand = crop->nentzug / crop->vegdau * warmth;
        const double taken = std::min(demand, available);
        if (taken > 0) {
          for (int i = 1; i <= rooted; ++i)
            s.nin[i] -= taken * std::max(0.0, s.nin[i] - 0.1) / available;
          s.kumpflent += taken;
        }
      }
    }
  }

  // Water towards field capacity in the winter half-year, towards a drier state in summer.
  const bool winter = d >= 274 || d < 91;
  // Days from 274 on and before 91 count as winter. Each profile layer closes 3 % of its gap:
  // bofeu 20 with a target of 30 becomes 20.3.
  for (int i = 1; i <= n; ++i) {
    const double target = winter ? site.fk[i] : site.pwp[i] + 0.6 * (site.fk[i] - site.pwp[i]);
    s.bofeu[i] += 0.03 * (target - s.bofeu[i]);
  }
}

std::optional<std::string> read_command_line(const std::vector<std::string>& args, options& o) {
  for (const std::string& arg : args) {
    // Help is recognised anywhere on the line, in any case, and also as /?.
    const std::string cap = CAPITAL(arg);
    if (cap == "--HELP" || cap == "-H" || cap == "/?") o.help = true;
  }
  // DB and S are upper-cased, while BIS, JOB, MXT and RES are kept as given.
  if (const auto v = key_value(args, "DB")) o.db_name = CAPITAL(*v);
  if (const auto v = key_value(args, "S")) o.schlag = CAPITAL(*v);
  // PTH goes through key_path rather than being used as given.
  if (key_value(args, "PTH")) o.dpath = key_path(args, "PTH");
  if (const auto v = key_value(args, "BIS")) o.bis = *v;
  if (const auto v = key_value(args, "JOB")) o.job = *v;
  if (const auto v = key_value(args, "MXT")) o.mxt = *v;
  if (const auto v = key_value(args, "RES")) o.res = *v;
  // With help no other check is made, so --help works alongside any other keys.
  if (o.help) return std::nullopt;
  // RES= chooses result files: DB, S and BIS are then not needed, and AB and JAHRE default to 1991
  // and 30.
  if (!o.res.empty()) {
    const auto year = parse_integer(key_value(args, "AB").value_or("1991"));
    const auto years = parse_integer(key_value(args, "JAHRE").value_or("30"));
    if (!year || *year < 1901 || *year > 2099) return std::string("AB= is no year 1901..2099");
    if (!years || *years < 1 || *years > 1000) return std::string("JAHRE= is no number 1..1000");
    o.ab = static_cast<int>(*year);
    o.jahre = static_cast<int>(*years);
    return std::nullopt;
  }
  if (o.db_name.empty() || o.schlag.empty() || o.bis.empty())
    return std::string("DB=, S= and BIS= are needed (or RES=)");
  // The same date check simulate relies on when it reads BIS.
  if (!parse_date(o.bis)) return "BIS=" + o.bis + " is no date YYYYMMDD (1901..2099)";
  return std::nullopt;
}

const char* usage() {
  return help_text;
}

int run(const std::vector<std::string>& args) {
  options o;
  // Any message here means a wrong command line.
  if (const auto problem = read_command_line(args, o)) {
    std::cerr << "tlxsim: " << *problem << " (tlxsim --help tells more)" << std::endl;
    return usage_exit_code;
  }
  if (o.help) {
    // Each line goes through cp before it reaches the console.
    std::istringstream lines(help_text);
    for (std::string line; std::getline(lines, line);)
      con().writeln(cp(line));
    return 0;
  }
  // The tables of this run are closed however it ends.
  const run_scope scope;
  try {
    if (!o.res.empty()) {
      const int written = write_results(o.dpath, o.res, o.ab, o.jahre);
      con().writeln(std::to_string(written) + " result files (" + std::to_string(o.ab) + ".." +
                    std::to_string(o.ab + o.jahre - 1) + ") for the variants of " + o.res + ".dbf");
      return 0;
    }
    return simulate(o);
  } catch (const std::runtime_error& e) {
    std::cerr << "tlxsim: " << e.what() << std::endl;
    // data_problem is a std::runtime_error, so data errors end here with exit code 2.
    return 2;
  } catch (const process_end& e) {
    // process_end ends the run with the code it carries.
    return e.code();
  }
}

} // namespace talix::tlxsim
