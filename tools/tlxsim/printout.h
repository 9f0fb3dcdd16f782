#pragma once
// The print file (*.MXT) the stand-in writes beside the chain it continues, in the layout of the
// simulation model's print files: a header for every calendar year of the field with
// "Programmschritt :", "Jahr: <yyyy>" and "Schlag:", two lines of column names and units after
// the first header, and one data line per day with the date in columns 8..13 and 20 numbers
// from column 15. Values the stand-in does not know (water balance, leaching, gaseous losses,
// percolation, soil biomass) are 0.
#include <string>

#include "tlxstat.h"

namespace talix::tlxsim {

class printout {
public:
  // `k_aos`: the turnover rate of the active organic matter (1/day), for the carbon it loses.
  printout(std::string schlag, double k_aos);
  // One day: the status before and after its rules, and its effective mineralisation time (days).
  void add_day(const statrec& before, const statrec& after, double dt);
  // The lines so far, CR LF ended.
  const std::string& text() const { return text_; }

private:
  std::string schlag_;
  double k_aos_;
  int year_ = 0, step_ = 0;
  // Sums of the year: effective time (days), N mineralised (kg N/ha), C mineralised (kg C/ha).
  double wmz_ = 0, n_min_ = 0, c_min_ = 0;
  std::string text_;
};

} // namespace talix::tlxsim
