#pragma once
// WGSYNTH: synthetic daily weather from a generator parameter file, one text file per simulated
// year (sim1.txt, sim2.txt, ...).
//
// Precipitation occurrence is a two-state (wet/dry) Markov chain with monthly transition
// probabilities; wet-day amounts follow a monthly Weibull distribution; temperature and
// radiation are the monthly means and standard deviations of the day's state applied to a
// two-component first-order autoregressive residual process. Every random number comes from one
// 32-bit linear congruential generator in a fixed order, so a seed gives the same files on every
// platform and build.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "parameter_file.h"

namespace talix::weather::wgsynth {

// Uniform numbers in [0, 1): seed := seed * 134775813 + 1 (mod 2^32), the number is seed / 2^32.
class uniform_generator {
public:
  explicit uniform_generator(std::uint32_t seed) : seed_(seed) {}
  double next() {
    seed_ = seed_ * 134775813u + 1u;
    return seed_ / 4294967296.0;
  }
  std::uint32_t seed() const { return seed_; }

private:
  std::uint32_t seed_;
};

// A standard normal number from two uniform numbers (Box-Muller, the cosine branch).
double standard_normal(uniform_generator& u);

// B with B * B^T = C for the correlation matrix C = (c11, c21; c21, c22): lower triangular
// (b11, 0; b21, b22). nullopt when C is not positive definite (c11 <= 0 or b22^2 <= 1e-20).
struct lower_triangle {
  double b11 = 0, b21 = 0, b22 = 0;
};
std::optional<lower_triangle> square_root(double c11, double c21, double c22);

// What one month needs: the residual process's coefficients, the transition probabilities and
// the Weibull constants.
struct month_coefficients {
  double a11 = 0, a12 = 0, a21 = 0, a22 = 0;
  lower_triangle b;
  double p_wd = 0; // probability wet -> dry
  double p_dw = 0; // probability dry -> wet
  double k1 = 0;   // -1/alpha
  double k2 = 0;   // 1/beta
};
// nullopt when the month's noise matrix is not positive definite.
std::optional<month_coefficients> coefficients(const generator_parameters& p, int month);

// Upper bound of the daily global radiation per month, J/cm² (index 0 = January); the lower
// bound is 116 J/cm² in every month.
constexpr double radiation_floor = 116;
extern const std::array<double, 12> radiation_ceiling;

// The generator's state, carried from day to day over months and years.
struct generator_state {
  uniform_generator uniform;
  bool wet = false;
  double z_t = 0; // standardised temperature residual
  double z_r = 0; // standardised radiation residual
};

// The start: the residuals from December's lag-0 correlation, then the state of the first day
// from pStart. nullopt when December's correlation matrix is not positive definite.
std::optional<generator_state> start_state(const generator_parameters& p, std::uint32_t seed);

// Days of month m (1..12) in simulation year `year`: February has 29 in every fourth year.
int days_in_month(int month, int year);

// Simulates one year and returns its file text (one CR LF line per day), or nothing when a value
// of a day lies beyond the range of numbers (parameters that pass every check can still make a
// temperature or an amount overflow, and "inf" is no value a sim file may hold).
std::optional<std::string> simulate_year(generator_state& state, const generator_parameters& p,
                                         const std::array<month_coefficients, 12>& months,
                                         int year);

// One line of a sim file, CR LF included; append_day_line adds it to a file's text.
std::string day_line(int day, double temperature, double precipitation, double radiation);
void append_day_line(std::string& text, int day, double temperature, double precipitation,
                     double radiation);

// The seed a run with "Z" takes from the time of day: the old layout (hours * 256 + minutes in
// the low 16 bits, seconds * 256 + hundredths in the high 16 bits) with the milliseconds mixed
// in, so two runs within one hundredth of a second differ too.
std::uint32_t clock_seed(int hour, int minute, int second, int millisecond);

// The program: arguments <directory> <name> <years 1..999> <seed or Z>.
int run(const std::vector<std::string>& args);

extern const char* const usage;

} // namespace talix::weather::wgsynth
