#pragma once
// WGESTIM: estimates a weather generator parameter set from observed daily weather tables and
// writes it as a generator parameter file.
//
// The tables are listed by name in datlst.dbf (field DATNAME); all days of one calendar month
// are pooled over all tables in list order, split into wet days (more than 0.01 mm) and dry
// days, and estimated month by month: means and standard deviations of temperature and
// radiation, lag-0 and lag-1 correlations of their residuals, the wet/dry transition
// probabilities, the Weibull distribution of wet-day amounts, and the probability of a wet day
// at the simulation start.
#include <array>
#include <string>
#include <vector>

#include "parameter_file.h"

namespace talix::weather::wgestim {

// One observed day.
struct day {
  double ltem; // °C, daily mean air temperature; its residual after the dispersion step
  double nied; // mm, precipitation
  double glob; // J/cm² per day, global radiation; its residual after the dispersion step
  bool wet;    // nied > 0.01 as read
};

// The days of each month (index 0 = January) in reading order: table by table, within a table
// record by record.
using month_lists = std::array<std::vector<day>, 12>;

// A day as read from a table.
day observed(double ltem, double nied, double glob);

// The estimation, with its screen lines; a halt shows its message and ends the program with
// code 18. The day records are changed on the way (residuals).
generator_parameters estimate(month_lists& days);

// One line of the Newton iteration for the Weibull shape.
std::string newton_line(int i, double c0, double lambda, double delta, double f, double f1);

// The program: arguments <data directory> <list directory> <name>. Returns 0 after writing the
// parameter file.
int run(const std::vector<std::string>& args);

extern const char* const usage;

} // namespace talix::weather::wgestim
