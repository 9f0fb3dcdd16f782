/*
 * Builds a print file's text day by day from pairs of status records. add_day compares the status
 * before a day's rules with the one after to find the N that was mineralised. It adds up effective
 * time, N and C for the calendar year and appends one fixed-width line. On the first day of each
 * new year it resets those sums and appends a year header; the column heads follow only the first
 * header. All text is kept in memory with CR LF line ends until text() is read.
 */
#include "printout.h"

#include <algorithm>
#include <cmath>

#include "numtext.h"
#include "tlx_util.h"

namespace talix::tlxsim {

namespace {

// Mineral N (kg N/ha) of layers 1..to.
double mineral_n(const statrec& s, int to) {
  double sum = 0;
  for (int i = 1; i <= to; ++i)
    sum += s.nin[i] + s.amn[i];
  return sum;
}

} // namespace

printout::printout(std::string schlag, double k_aos) : schlag_(std::move(schlag)), k_aos_(k_aos) {}

void printout::add_day(const statrec& before, const statrec& after, double dt) {
  // year_ starts at 0, so the first day always opens a header, and the sums restart with each
  // calendar year.
  if (after.jahr != year_) {
    year_ = after.jahr;
    wmz_ = n_min_ = c_min_ = 0;
    std::string name = schlag_;
    // The name is padded or cut to 7 characters, so the header keeps its width.
    name.resize(7, ' ');
    text_ += "  Programmschritt : " + format_int(++step_, 3) + "   Jahr: " + format_int(year_, 4) +
             "   Schlag: " + name + " (tlxsim, Stand-in des Simulationsmodells)\r\n";
    if (step_ == 1) {
      text_ += "  Datum  Tag   WMZ WBil  BTem  BFeu  NO3  NH4  N60 N100 N150 N200 NVer NGas "
               "WVer NMin  CMin    aOS  BBM  OPS NAuf\r\n";
      text_ += "               d   mm    oC  Vol%  kgN  kgN  kgN  kgN  kgN  kgN  kgN  kgN   "
               "mm  kgN   kgC    kgC  kgC  kgC  kgN\r\n";
    }
  }
  wmz_ += dt;
  // What the soil gained in mineral N and the crop took up came from the organic matter.
  const double uptake = std::max(0.0, after.kumpflent - before.kumpflent);
  // Mineral N over all layers gained since yesterday, plus the crop's uptake; a day with a net
  // loss adds nothing. Mineral N going from 50 to 49.5 with an uptake of 1.2 adds 0.7.
  n_min_ += std::max(0.0, mineral_n(after, layer_count) - mineral_n(before, layer_count) + uptake);
  for (int j = 1; j <= 6; ++j)
    c_min_ += before.aos[j] * (1 - std::exp(-k_aos_ * dt));
  double aos = 0, ops = 0;
  for (int j = 1; j <= 6; ++j)
    aos += after.aos[j];
  for (int f = 1; f <= ops_fraction_count; ++f)
    for (int j = 1; j <= 6; ++j)
      ops += after.ops[f].c[j];
  double nin30 = 0, amn30 = 0;
  for (int i = 1; i <= 3; ++i)
    nin30 += after.nin[i], amn30 += after.amn[i];

  const std::string date = datum(after.tag, after.jahr); // dd.mm.yy
  const auto whole = [](double v, int w) { return format_fixed(v, w, 0); };
  text_ += "       " + date.substr(0, 6) + " " + format_int(after.tag, 3) + " " +
           format_fixed(wmz_, 5, 1) + " " + whole(0, 4) + " " + format_fixed(after.botem[1], 5, 1) +
           " " + format_fixed(after.bofeu[1], 5, 1) + " " + whole(nin30, 4) + " " +
           whole(amn30, 4) + " " + whole(mineral_n(after, 6), 4) + " " +
           whole(mineral_n(after, 10), 4) + " " + whole(mineral_n(after, 15), 4) + " " +
           whole(mineral_n(after, 20), 4) + " " + whole(0, 4) + " " + whole(0, 4) + " " +
           whole(0, 4) + " " + whole(n_min_, 4) + " " + whole(c_min_, 5) + " " +
           format_fixed(aos, 6, 0) + " " + whole(0, 4) + " " + whole(ops, 4) + " " +
           whole(after.kumpflent, 4) + "\r\n";
}

} // namespace talix::tlxsim
