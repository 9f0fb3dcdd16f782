#include "wgsynth.h"

#include <cmath>

#include "calendar.h"
#include "clock.h"
#include "console.h"
#include "dospath.h"
#include "numtext.h"
#include "output_file.h"
#include "process.h"
#include "run_state.h"
#include "weather_screen.h"

namespace talix::weather::wgsynth {

const char* const usage =
    "Usage: wgsynth <directory> <name> <years> <seed>\n"
    "Generates synthetic daily weather from the generator parameter file <directory><name>.per\n"
    "into <directory>sim1.txt ... sim<years>.txt, one file per year.\n"
    "  <directory>  prefix of the parameter file and the output files, e.g. C:\\WETTER\\ or ./\n"
    "               (ends with a separator unless empty)\n"
    "  <name>       base name of the parameter file (8 characters count)\n"
    "  <years>      number of years, 1 to 999\n"
    "  <seed>       a whole number (the same number gives the same weather), or Z for a seed\n"
    "               from the clock\n";

const std::array<double, 12> radiation_ceiling{706,  1133, 1792, 2521, 3079, 3318,
                                               3176, 2686, 1992, 1289, 780,  579};

namespace {

constexpr double two_pi = 6.283185307; // as the generator has always used it
constexpr double smallest_b22 = 1e-20;
constexpr int max_years = 999;
// All years' files reach the disk together, with one sync of the file system and one of the
// folder, and only then replace older files (as far as the open files allowed, see output_group).
constexpr std::size_t years_per_group = max_years;
constexpr const char* correlation_message =
    " Improper value for the correlation matrix. Execution terminated!";

// Temperature, standard deviation, radiation, standard deviation of one state in one month.
struct state_statistics {
  double m_t, s_t, m_r, s_r; // °C, °C, J/cm², J/cm²
};

// One step of the residual process; returns temperature [°C] and radiation [J/cm²] of the day.
// The radiation residual takes the temperature residual of the same day, just computed.
void residual_step(generator_state& g, const month_coefficients& c, const state_statistics& s,
                   int month, double& temperature, double& radiation) {
  const double e1 = standard_normal(g.uniform);
  const double e2 = standard_normal(g.uniform);
  g.z_t = c.a11 * g.z_t + c.a12 * g.z_r + c.b.b11 * e1;
  g.z_r = c.a21 * g.z_t + c.a22 * g.z_r + c.b.b21 * e1 + c.b.b22 * e2;
  temperature = s.s_t * g.z_t + s.m_t;
  radiation = s.s_r * g.z_r + s.m_r;
  if (!(radiation > radiation_floor)) radiation = radiation_floor;
  const double ceiling = radiation_ceiling[static_cast<std::size_t>(month - 1)];
  if (!(radiation < ceiling)) radiation = ceiling;
}

bool is_clock_choice(const std::string& arg) {
  return arg == "Z" || arg == "z";
}

std::uint32_t seed_from_clock() {
  const date_time now = time_now();
  return clock_seed(now.hour, now.minute, now.second, now.millisecond);
}

} // namespace

double standard_normal(uniform_generator& u) {
  double u1 = u.next();
  while (u1 == 0)
    u1 = u.next();
  const double r = std::sqrt(-2 * std::log(u1));
  const double u2 = u.next();
  return r * std::cos(two_pi * u2);
}

std::optional<lower_triangle> square_root(double c11, double c21, double c22) {
  if (!(c11 > 0)) return std::nullopt;
  lower_triangle b;
  b.b11 = std::sqrt(c11);
  b.b21 = c21 / b.b11;
  b.b22 = c22 - b.b21 * b.b21;
  if (!(b.b22 > smallest_b22)) return std::nullopt;
  b.b22 = std::sqrt(b.b22);
  return b;
}

std::optional<month_coefficients> coefficients(const generator_parameters& p, int m) {
  const double r0 = p.Lag0_12[m];
  const double l11 = p.Lag1_11[m], l12 = p.Lag1_12[m], l21 = p.Lag1_21[m], l22 = p.Lag1_22[m];
  month_coefficients c;
  const double d = 1 - r0 * r0;
  c.a11 = (l11 - l12 * r0) / d;
  c.a12 = (l12 - l11 * r0) / d;
  c.a21 = (l21 - l22 * r0) / d;
  c.a22 = (l22 - l21 * r0) / d;
  const double c11 = 1 - (c.a11 * l11 + c.a12 * l12);
  const double c21 = r0 - (c.a11 * l21 + c.a12 * l22);
  const double c22 = 1 - (c.a21 * l21 + c.a22 * l22);
  const auto b = square_root(c11, c21, c22);
  if (!b) return std::nullopt;
  c.b = *b;
  c.p_wd = p.pWetDry[m];
  c.p_dw = p.pDryWet[m];
  c.k1 = -1 / p.alpha[m];
  c.k2 = 1 / p.beta[m];
  return c;
}

std::optional<generator_state> start_state(const generator_parameters& p, std::uint32_t seed) {
  const auto b = square_root(1, p.Lag0_12[12], 1);
  if (!b) return std::nullopt;
  generator_state g{uniform_generator(seed)};
  const double e1 = standard_normal(g.uniform);
  const double e2 = standard_normal(g.uniform);
  g.z_t = b->b11 * e1;
  g.z_r = b->b21 * e1 + b->b22 * e2;
  // Whether the day before the start was wet, then the first day's state from December's
  // transition probabilities.
  const double u1 = g.uniform.next();
  const double u2 = g.uniform.next();
  if (u1 <= p.pStart)
    g.wet = u2 > p.pWetDry[12];
  else
    g.wet = u2 <= p.pDryWet[12];
  return g;
}

int days_in_month(int month, int year) {
  return month_length(month, year, leap_rule::every_fourth);
}

void append_day_line(std::string& text, int day, double temperature, double precipitation,
                     double radiation) {
  append_int(text, day, 4);
  text += ' ';
  append_fixed(text, temperature, 5, 1);
  text += ' ';
  append_fixed(text, precipitation, 5, 1);
  text += ' ';
  append_fixed(text, radiation, 6, 1);
  text += "\r\n";
}

std::string day_line(int day, double temperature, double precipitation, double radiation) {
  std::string line;
  append_day_line(line, day, temperature, precipitation, radiation);
  return line;
}

std::optional<std::string> simulate_year(generator_state& g, const generator_parameters& p,
                                         const std::array<month_coefficients, 12>& months,
                                         int year) {
  std::string text;
  text.reserve(366 * 25);
  int day = 0;
  for (int m = 1; m <= 12; ++m) {
    const month_coefficients& c = months[static_cast<std::size_t>(m - 1)];
    const state_statistics wet{p.ltemmitw[m], p.ltemstdw[m], p.globmitw[m], p.globstdw[m]};
    const state_statistics dry{p.ltemmitd[m], p.ltemstdd[m], p.globmitd[m], p.globstdd[m]};
    const int length = days_in_month(m, year);
    for (int d = 1; d <= length; ++d) {
      const double u = g.uniform.next();
      double precipitation = 0, temperature = 0, radiation = 0;
      if (g.wet) {
        // v = 0 has no logarithm; it is drawn again.
        double v = g.uniform.next();
        while (v == 0)
          v = g.uniform.next();
        precipitation = std::exp(c.k2 * std::log(c.k1 * std::log(v)));
        residual_step(g, c, wet, m, temperature, radiation);
        if (u <= c.p_wd) g.wet = false;
      } else {
        residual_step(g, c, dry, m, temperature, radiation);
        if (u <= c.p_dw) g.wet = true;
      }
      if (!std::isfinite(temperature) || !std::isfinite(precipitation)) return std::nullopt;
      append_day_line(text, ++day, temperature, precipitation, radiation);
    }
  }
  return text;
}

std::uint32_t clock_seed(int hour, int minute, int second, int millisecond) {
  const auto low = static_cast<std::uint32_t>(hour * 256 + minute);
  const auto high = static_cast<std::uint32_t>(second * 256 + millisecond / 10);
  // Knuth's multiplicative hash spreads the milliseconds over all 32 bits.
  return (low | high << 16) ^ (static_cast<std::uint32_t>(millisecond) * 2654435761u);
}

int run(const std::vector<std::string>& args) {
  const run_scope scope;
  if (args.size() != 4) stop(usage_lines(usage), usage_exit_code);
  const std::string& directory = args[0];
  con().clrscr();
  write_lines(
      {" Input of the generator parameter file " + shown(directory) + shown(args[1]) + ".per."});
  const std::string parameter_path = directory + first_characters(args[1], 8) + ".per";
  const auto p = read_parameter_file(parameter_path, parameter_reader::wgsynth);
  if (!p)
    stop({" The generator parameter file " + shown(directory) + " could not",
          " be found. Execution terminated!"},
         exit_missing_file);

  const auto years = parse_integer(args[2]);
  if (!years || *years < 1 || *years > max_years)
    stop({" Improper value for the number of simulation years.", " Execution terminated!"},
         usage_exit_code);
  std::uint32_t seed = 0;
  if (is_clock_choice(args[3])) {
    seed = seed_from_clock();
  } else {
    // Any 32-bit whole number, signed or not, is taken unchanged.
    const auto number = parse_integer(args[3]);
    if (!number || *number < -2147483648L || *number > 4294967295L)
      stop({" Improper value for  the type of the synthetic weather data.",
            " Execution terminated!"},
           usage_exit_code);
    seed = static_cast<std::uint32_t>(*number);
  }

  // Every month's matrices are known before the first file is made, so a set that cannot be
  // simulated leaves no files behind.
  std::array<month_coefficients, 12> months;
  for (int m = 1; m <= 12; ++m) {
    const auto c = coefficients(*p, m);
    if (!c) stop({correlation_message}, exit_bad_data);
    months[static_cast<std::size_t>(m - 1)] = *c;
  }
  auto state = start_state(*p, seed);
  if (!state) stop({correlation_message}, exit_bad_data);

  write_lines(
      {" The simulation of weather data has finished for the year", " with the number:     ", ""});
  const folder_names folder(directory);
  output_group files(years_per_group);
  for (int j = 1; j <= *years; ++j) {
    write_lines({std::string(19, ' ') + std::to_string(j)});
    const std::string name = "sim" + std::to_string(j) + ".txt";
    const auto year = simulate_year(*state, *p, months, j);
    // A value too large for a real ends the run with its run-time error, naming the parameter
    // file; the years not yet put in place are dropped.
    if (!year) io_error(io_code::float_overflow, parameter_path);
    files.add(folder.path_of(name), directory + name, *year);
  }
  files.close();
  return 0;
}

} // namespace talix::weather::wgsynth
