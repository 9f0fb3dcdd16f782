#pragma once
// WGINFO: the climate a generator parameter file stands for, without generating weather: the
// long-term annual mean air temperature, annual precipitation sum and annual mean global
// radiation that the generator produces on average with it, written to info.txt.
#include <optional>
#include <string>
#include <vector>

#include "parameter_file.h"

namespace talix::weather::wginfo {

// Gamma function for 0 < x <= 33 (eighth-degree polynomial for Gamma(1 + y) on 0..1, about
// 3e-7 relative); nullopt outside.
std::optional<double> GAMMA(double x);

// x^y for x >= 1e-11; nullopt below.
std::optional<double> y_x(double x, double y);

struct annual_values {
  double temperature;   // °C, annual mean air temperature
  double precipitation; // mm, annual precipitation sum
  double radiation;     // J/cm² per day, annual mean global radiation
};

// The annual values in closed form. A month whose values have none (both transition
// probabilities 0, a Weibull shape below 1/32) shows its message and ends the program with 18.
annual_values climate(const generator_parameters& p);

// The one line of info.txt, CR LF included.
std::string info_text(const annual_values& a);

// The program: arguments <directory> <name>.
int run(const std::vector<std::string>& args);

extern const char* const usage;

} // namespace talix::weather::wginfo
