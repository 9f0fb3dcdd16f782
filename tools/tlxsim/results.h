#pragma once
// Result files (*.res) of variants, as the simulation model writes them for TABULATE: the
// stand-in makes them by fixed rules from a variant list, one data line per simulated year. The
// rules are plausible, not computed by any model (tlxsim --help gives them).
#include <string>
#include <vector>

namespace talix::tlxsim {

// The management of one variant.
struct variant {
  std::string name;   // VARIANTE, without blanks around it
  double ndueng = 0;  // NDUENG: mineral N fertiliser, kg N/ha and year
  double bereg = 0;   // BEREG: irrigation, mm and year
};

// The values of one simulated year.
struct year_result {
  double ertrag;        // yield, dt/ha
  double n_entzug;      // N taken off with the harvest, kg N/ha
  double n_auswaschung; // N leached below the root zone, kg N/ha
  double sickerwasser;  // seepage, mm
  double nmin_herbst;   // mineral N in autumn, kg N/ha
};

// The weather of a year is the same for every variant, so variants compare year by year.
year_result simulate_year(const variant& v, int year);

// The text of the result file of a variant for the years first .. first + years - 1 (CR LF line
// ends): title, the five characteristics, the "*" line, the column header and one line per year
// dated at harvest (15 August).
std::string result_file(const variant& v, int first, int years);

// RES=<variant list> [PTH=<path>] [AB=<first year>] [JAHRE=<years>]: reads the variant list
// <path><list>.dbf (VARIANTE, and NDUENG and BEREG where the table has them) and writes
// <path><variant>.res for every record, each file written whole beside its place and moved in.
// Returns the number of files written.
int write_results(const std::string& dpath, const std::string& list, int first, int years);

} // namespace talix::tlxsim
