#pragma once
// tlxsim stands in for the external simulation model, so that status chains can be continued on
// this machine: it appends successor statuses to a field's chain by a few fixed, documented
// rules. It is no model of anything; its numbers are only plausible.
#include <optional>
#include <string>
#include <vector>

#include "soilprf3.h"
#include "tlxstat.h"

namespace talix::tlxsim {

struct options {
  std::string db_name; // DB=, capitals
  std::string schlag;  // S=, capitals
  std::string dpath;   // PTH=, ends in a backslash; empty for the current directory
  std::string bis;     // BIS=, YYYYMMDD: the date of the last status to write
  std::string job;     // JOB=, job file to which a line for the last status is appended
  std::string mxt;     // MXT=, print file to which the simulated days are appended
  std::string res;     // RES=, variant list: write result files instead of continuing a chain
  int ab = 1991;       // AB=, first year of the result files
  int jahre = 30;      // JAHRE=, years in the result files (1..1000)
  bool help = false;
};

// Keys as STARTGEN reads them (any order and case); --help, -h or /? ask for the help text.
// Returns the problem with the command line, or nullopt.
std::optional<std::string> read_command_line(const std::vector<std::string>& args, options& o);

// The general parameters the rules use.
struct general_parms {
  double k_aos = 0, k_stab = 0, k_akt = 0, cnr_obs = 1;
};

struct crop_parms {
  int pnr = 0;
  std::string name;
  double vegdau = 1, wtmax = 0, wwg = 1, nentzug = 0, tbasis = 0;
};

struct ops_parms {
  double k = 0, eta = 0, cnr = 1;
};

// What the daily rules know of the field.
struct field_site {
  double ltem = 0; // annual mean air temperature, degC
  double wmz = 0;  // effective mineralisation time of a year, days
  int btief = 0;
  layer_array fk{}, pwp{};
};

// The curve of effective mineralisation time whose yearly sum is the site's wmz: its daily value
// is wmz/365 * (1 - cos(2 pi (x - 35) / 365)), zero on the coldest day. As a job file gives it,
// F(x) = wmz_const * x - wmz_ampl * cos(2 pi x / 365 + wmz_phase).
struct wmz_curve {
  double wmz_const, wmz_ampl, wmz_phase;
  explicit wmz_curve(double wmz);
  double F(double x) const;
};

// The next day in the catalog's calendar (a leap year every fourth year, 1900 and 2100 too): tag +
// 1, into the next year after its last day; the
// crop's day numbers then shift down by the old year's length so they keep counting in the
// status's year.
void next_day(statrec& s);

// The rules of one day, applied to the status of that day (after next_day and the day's sowing
// or incorporation). `crop` is the crop of s.pnr (nullptr without one); `ops` gives the
// parameters of a fraction by its record number (index), empty where a record is unknown.
void daily_rules(statrec& s, const field_site& site, const general_parms& g, const crop_parms* crop,
                 const std::vector<std::optional<ops_parms>>& ops);

// Sows `crop` on the day of the status (the status describes the end of that day).
void sow(statrec& s, const crop_parms& crop);
// Puts `carbon` kg C/ha of fraction `nr` into the fraction of that kind or the first free one,
// spread over layers 1..3 of the profile (fewer when the profile is shallower). False when all
// six fractions hold other kinds.
bool incorporate(statrec& s, int nr, double carbon, int btief);

// The program: arguments without the program name; returns the exit code.
int run(const std::vector<std::string>& args);
// The usage text, as --help shows it.
const char* usage();

} // namespace talix::tlxsim
