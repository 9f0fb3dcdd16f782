#include "wginfo.h"

#include <array>
#include <cmath>

#include "numtext.h"
#include "output_file.h"
#include "run_state.h"
#include "weather_screen.h"

namespace talix::weather::wginfo {

const char* const usage =
    "Usage: wginfo <directory> <name>\n"
    "Writes the annual mean air temperature (deg C), precipitation sum (mm) and mean global\n"
    "radiation (J/cm2 per day) that the generator parameter file <directory><name>.per stands\n"
    "for into <directory>info.txt.\n"
    "  <directory>  prefix of the parameter file and of info.txt, e.g. C:\\WETTER\\ or ./ (ends\n"
    "               with a separator unless empty)\n"
    "  <name>       base name of the parameter file (8 characters count)\n";

namespace {

constexpr const char* heading = " Message of program WGINFO.EXE:";
constexpr const char* terminated = " Execution terminated!";

// Days per month; February counts 28.25, so the year has 365.25 days.
constexpr std::array<double, 12> month_length{31, 28.25, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr double year_length = 365.25;

// Gamma(1 + y) on 0 <= y <= 1: 1 + b1 y + ... + b8 y^8.
constexpr std::array<double, 8> b{-0.577191652, 0.988205891, -0.897056937, 0.918206857,
                                  -0.756704078, 0.482199394, -0.193527818, 0.035868343};

double g(double y) {
  double sum = 0;
  for (auto k = b.size(); k > 0; --k)
    sum = (sum + b[k - 1]) * y;
  return 1 + sum;
}

} // namespace

std::optional<double> GAMMA(double x) {
  if (!(x > 0) || x > 33) return std::nullopt;
  if (x >= 1) {
    double p = 1;
    while (x > 2) {
      x -= 1;
      p *= x;
    }
    return g(x - 1) * p;
  }
  return g(x) / x;
}

std::optional<double> y_x(double x, double y) {
  if (!(x >= 1e-11)) return std::nullopt;
  return std::exp(y * std::log(x));
}

annual_values climate(const generator_parameters& p) {
  annual_values a{0, 0, 0};
  for (int m = 1; m <= 12; ++m) {
    const double days = month_length[static_cast<std::size_t>(m - 1)];
    const double changes = p.pDryWet[m] + p.pWetDry[m];
    if (changes == 0)
      stop({heading,
            " Improper values for pDryWet and pWetDry (both 0) in month " + format_int(m, 2) + ".",
            terminated},
           exit_bad_data);
    // The long-run share of wet days of the two-state chain.
    const double pi = p.pDryWet[m] / changes;
    const double temperature = pi * p.ltemmitw[m] + (1 - pi) * p.ltemmitd[m];
    const auto gamma = GAMMA(1 + 1 / p.beta[m]);
    if (!gamma)
      stop({" Message of procedure GAMMA(x):", " Improper range of definition  x<=0 or x>33.",
            terminated},
           exit_bad_data);
    const auto power = y_x(p.alpha[m], -1 / p.beta[m]);
    if (!power)
      stop({" Message of function y_x(x):", " Improper range of definition  x<=0.", terminated},
           exit_bad_data);
    // The mean of the Weibull distribution F(x) = 1 - exp(-alpha x^beta), mm.
    const double mean_amount = *gamma * *power;
    const double radiation = pi * p.globmitw[m] + (1 - pi) * p.globmitd[m];
    a.temperature += days * temperature;
    a.precipitation += days * mean_amount * pi;
    a.radiation += days * radiation;
  }
  a.temperature /= year_length;
  a.radiation /= year_length;
  return a;
}

std::string info_text(const annual_values& a) {
  return format_fixed(a.temperature, 7, 1) + format_fixed(a.precipitation, 7, 1) +
         format_fixed(a.radiation, 7, 1) + "\r\n";
}

int run(const std::vector<std::string>& args) {
  const run_scope scope;
  if (args.size() != 2) stop(usage_lines(usage), usage_exit_code);
  const std::string& directory = args[0];
  const std::string parameter_path = directory + first_characters(args[1], 8) + ".per";
  const auto p = read_parameter_file(parameter_path, parameter_reader::wginfo);
  if (!p)
    stop({heading, " File " + shown(args[1]) + ".per could not be found. ", terminated},
         exit_missing_file);
  const annual_values a = climate(*p);
  // Parameters that pass every check can still take a mean beyond the range of numbers ("inf",
  // or "nan" for an infinite amount that never falls); that ends the run as a value too large
  // for a real does, naming the parameter file, and info.txt stays as it was.
  if (!std::isfinite(a.temperature) || !std::isfinite(a.precipitation) ||
      !std::isfinite(a.radiation))
    io_error(io_code::float_overflow, parameter_path);
  write_output_file(directory + "info.txt", info_text(a));
  return 0;
}

} // namespace talix::weather::wginfo
