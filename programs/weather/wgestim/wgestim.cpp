#include "wgestim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console.h"
#include "dbase_f.h"
#include "numtext.h"
#include "output_file.h"
#include "process.h"
#include "run_state.h"
#include "text_util.h"
#include "weather_screen.h"

namespace talix::weather::wgestim {

const char* const usage =
    "Usage: wgestim <data directory> <list directory> <name>\n"
    "Estimates a weather generator parameter set from daily weather tables.\n"
    "  <data directory>  prefix of the weather tables, e.g. C:\\WETTER\\ or ./ (ends with a\n"
    "                    separator unless empty)\n"
    "  <list directory>  prefix of datlst.dbf, which lists the tables in its field DATNAME, and\n"
    "                    of the parameter file\n"
    "  <name>            base name of the parameter file <name>.per (8 characters count)\n"
    "The weather tables hold DATUM, LTEM (deg C), NIED (mm) and GLOB (J/cm2), one day a record.\n";

namespace {

constexpr double wet_limit = 0.01; // mm; a wet day has more
// mm as read: wet days up to this amount (0.01 once scaled) stay out of the Newton sums.
constexpr double newton_limit = 0.1;
constexpr double scale = 0.1; // the Weibull fit works on one tenth of the amounts
constexpr int max_iterations = 20;
constexpr double tolerance = 1e-5;
constexpr double start_shape = 0.8;
constexpr double smallest_shape = 1e-11;

[[noreturn]] void halt(const std::vector<std::string>& lines) {
  stop(lines, exit_bad_data);
}

std::string month_text(int m) {
  return format_int(m, 2);
}

// The month of a DATUM text YYYYMMDD: its characters 5 and 6, fewer when the text is shorter.
std::string_view month_characters(std::string_view date) {
  return date.substr(std::min<std::size_t>(4, date.size()), 2);
}

std::vector<std::string> read_name_list(const std::string& path) {
  db_file list(path);
  std::vector<std::string> names;
  for (long r = 1; r <= list.reccount(); ++r) {
    list.go_to(r);
    names.emplace_back(trim_right(first(list.get_string("DATNAME"), 12)));
  }
  return names;
}

month_lists read_tables(const std::string& directory, const std::vector<std::string>& names) {
  write_lines(
      {" Input of weather data:", " The following files will be used:        memory available:"});
  month_lists days;
  for (const std::string& name : names) {
    db_file table(directory + name + ".dbf");
    write_lines({std::string(18, ' ') + name});
    for (long r = 1; r <= table.reccount(); ++r) {
      table.go_to(r);
      const std::string date = table.get_string("DATUM");
      const double ltem = table.get_real("LTEM");
      const double nied = table.get_real("NIED");
      const double glob = table.get_real("GLOB");
      const auto month = parse_integer(month_characters(date));
      if (!month || *month < 1 || *month > 12)
        halt({" Error during file input. Execution terminated!"});
      days[static_cast<std::size_t>(*month - 1)].push_back(observed(ltem, nied, glob));
    }
  }
  write_lines({" Successfull input of " + std::to_string(names.size()) +
               " weather data files. Start of the calculations."});
  return days;
}

// A value as the parameter file holds it, rounded to the row's decimals.
double as_written(double value, int decimals) {
  if (!std::isfinite(value)) return 0;
  return parse_number(format_fixed(value, 7, decimals)).value_or(0);
}

void means(month_lists& days, generator_parameters& p) {
  write_lines({"", " Calculation of temperature and radiation means."});
  for (int m = 1; m <= 12; ++m) {
    int nw = 0, nd = 0;
    double tw = 0, td = 0, rw = 0, rd = 0;
    for (const day& d : days[m - 1]) {
      if (d.wet)
        ++nw, tw += d.ltem, rw += d.glob;
      else
        ++nd, td += d.ltem, rd += d.glob;
    }
    if (nw <= 1 || nd <= 1)
      halt({" Halt: Problems in calculation of the first and second",
            " moments for temperature and radiation (not enough data)."});
    p.ltemmitw[m] = tw / nw;
    p.ltemmitd[m] = td / nd;
    p.globmitw[m] = rw / nw;
    p.globmitd[m] = rd / nd;
  }
}

void dispersion(month_lists& days, generator_parameters& p) {
  write_lines({" Calculation of the dispersion of temperature and radiation."});
  for (int m = 1; m <= 12; ++m) {
    int nw = 0, nd = 0;
    double tw = 0, td = 0, rw = 0, rd = 0;
    for (day& d : days[m - 1]) {
      d.ltem -= d.wet ? p.ltemmitw[m] : p.ltemmitd[m];
      d.glob -= d.wet ? p.globmitw[m] : p.globmitd[m];
      if (d.wet)
        ++nw, tw += d.ltem * d.ltem, rw += d.glob * d.glob;
      else
        ++nd, td += d.ltem * d.ltem, rd += d.glob * d.glob;
    }
    p.ltemstdw[m] = std::sqrt(tw / (nw - 1));
    p.ltemstdd[m] = std::sqrt(td / (nd - 1));
    p.globstdw[m] = std::sqrt(rw / (nw - 1));
    p.globstdd[m] = std::sqrt(rd / (nd - 1));
  }
  // The correlations divide by these, and the generator refuses a standard deviation that the
  // file holds as 0, so a month without dispersion ends the run here.
  for (int m = 1; m <= 12; ++m) {
    const struct {
      double value;
      int decimals;
      const char* what;
    } spreads[] = {{p.ltemstdw[m], 4, "temperature on wet days"},
                   {p.ltemstdd[m], 4, "temperature on dry days"},
                   {p.globstdw[m], 1, "radiation on wet days"},
                   {p.globstdd[m], 1, "radiation on dry days"}};
    for (const auto& s : spreads)
      if (!(as_written(s.value, s.decimals) > 0))
        halt({" Halt: The standard deviation of " + std::string(s.what) + " is zero in month " +
              month_text(m) + "."});
  }
}

void correlations(const month_lists& days, generator_parameters& p) {
  write_lines({"", " Calculation of the auto- and cross-correlation functions",
               " for temperature and radiation."});
  for (int m = 1; m <= 12; ++m) {
    const std::vector<day>& list = days[m - 1];
    double s11 = 0, s22 = 0, s0 = 0, s12 = 0, s21 = 0;
    for (std::size_t k = 0; k + 1 < list.size(); ++k) {
      const day& today = list[k];
      const day& next = list[k + 1];
      // Both days of the pair are standardised by the deviations of the first day's state.
      const double st = today.wet ? p.ltemstdw[m] : p.ltemstdd[m];
      const double sr = today.wet ? p.globstdw[m] : p.globstdd[m];
      const double t1 = today.ltem / st, t2 = next.ltem / st;
      const double g1 = today.glob / sr, g2 = next.glob / sr;
      s11 += t1 * t2;
      s22 += g1 * g2;
      s0 += t1 * g1;
      s12 += t1 * g2;
      s21 += t2 * g1;
    }
    const double pairs = static_cast<double>(list.size() - 1);
    p.Lag1_11[m] = s11 / pairs;
    p.Lag1_22[m] = s22 / pairs;
    p.Lag0_12[m] = s0 / pairs;
    p.Lag1_12[m] = s12 / pairs;
    p.Lag1_21[m] = s21 / pairs;
  }
}

void precipitation_process(const month_lists& days, generator_parameters& p) {
  write_lines({"", " Calculation of the characteristics of the precipitation process."});
  for (int m = 1; m <= 12; ++m) {
    const std::vector<day>& list = days[m - 1];
    int n_d = 0, n_dw = 0, n_w = 0, n_wd = 0;
    for (std::size_t k = 0; k + 1 < list.size(); ++k) {
      if (!list[k].wet) {
        ++n_d;
        if (list[k + 1].wet) ++n_dw;
      } else {
        ++n_w;
        if (!list[k + 1].wet) ++n_wd;
      }
    }
    // At least two wet and two dry days are in the list, so each state has a successor.
    p.pDryWet[m] = static_cast<double>(n_dw) / n_d;
    p.pWetDry[m] = static_cast<double>(n_wd) / n_w;
  }
}

void start_probability(const month_lists& days, generator_parameters& p) {
  write_lines({"", " Calculation of the probability for wet day at the simulation start."});
  const std::vector<day>& december = days[11];
  std::size_t wet = 0;
  for (const day& d : december)
    if (d.wet) ++wet;
  p.pStart = static_cast<double>(wet) / static_cast<double>(december.size());
}

// The maximum-likelihood fit of F(x) = 1 - exp(-lambda x^c) to one tenth of the wet-day amounts,
// by Newton's method for the shape c.
void weibull(std::vector<day>& list, int m, generator_parameters& p) {
  con().clrscr();
  write_lines({"", " Calculation of the parameters of the Weibull distribution",
               " for amount of precipitation.", "",
               "   NEWTON-procedure for the WEIBULL parameters for month " + month_text(m) + " :",
               ""});
  // Every wet day counts in n and in the mean logarithm; the sums take only the days above
  // 0.1 mm as read. (Testing the scaled amount instead would let 0.1 mm in: 0.1 x 0.1 is just
  // above 0.01 in binary.)
  int n = 0;
  double mean_log = 0;
  std::vector<double> amounts;
  for (day& d : list) {
    if (!d.wet) continue;
    const bool in_sums = d.nied > newton_limit;
    d.nied *= scale;
    ++n;
    mean_log += std::log(d.nied);
    if (in_sums) amounts.push_back(d.nied);
  }
  mean_log /= n;
  if (amounts.empty())
    halt({" Halt: No wet day with more than 0.1 mm precipitation in month " + month_text(m) + ";",
          " the Weibull parameters cannot be estimated."});

  double c = start_shape, lambda = 0, delta = 0;
  int i = 0;
  do {
    ++i;
    const double c0 = c;
    double s0 = 0, s1 = 0, s2 = 0;
    for (const double x : amounts) {
      const double l = std::log(x);
      const double e = std::exp(c0 * l);
      s0 += e;
      s1 += e * l;
      s2 += e * l * l;
    }
    const double a = s1 / s0;
    const double f = a - 1 / c0 - mean_log;
    const double f1 = s2 / s0 - a * a + 1 / (c0 * c0);
    if (!std::isfinite(f) || !std::isfinite(f1) || f1 == 0)
      halt({" Halt: The NEWTON-procedure for the WEIBULL parameters for month " + month_text(m),
            " found no step (f' is 0 or not a number)."});
    const double c_new = c0 - f / f1;
    c = c_new > smallest_shape ? c_new : c0 / 2;
    lambda = n / s0;
    delta = std::abs(c - c0) / (c0 + 0.001);
    write_lines({newton_line(i, c0, lambda, delta, f, f1)});
  } while (delta > tolerance && i <= max_iterations);
  if (i > max_iterations)
    write_lines({"  Warning: Too much iterations in the Newton procedure for",
                 "           m=" + month_text(m) + ". Results have to be taken with care! "});
  p.beta[m] = c;
  // Back from the scaled amounts to millimetres.
  p.alpha[m] = std::exp(std::log(scale) * c) * lambda;
}

// WGSYNTH and WGINFO refuse a file whose rounded values fail their checks (a standard deviation
// or Weibull constant written as 0, a lag-0 correlation written as 1); such a set is not written.
void check_as_written(const generator_parameters& p) {
  const parameter_reading back =
      parse_parameter_text(parameter_file_text(p), "", parameter_reader::wgsynth);
  const auto* refusal = std::get_if<parameter_refusal>(&back);
  if (!refusal) return;
  if (refusal->row == 18)
    halt({" Halt: The estimated pStart is written as " + format_fixed(p.pStart, 0, 4) + ",",
          " which the generator refuses. No parameter file is written."});
  const parameter_row& row = parameter_rows()[static_cast<std::size_t>(refusal->row - 1)];
  const int m = refusal->month > 0 ? refusal->month : 1;
  halt({" Halt: The estimated " + std::string(row.name) + " of month " + month_text(m) +
            " is written as " + format_fixed((p.*row.values)[m], 0, row.decimals) + ",",
        " which the generator refuses. No parameter file is written."});
}

} // namespace

day observed(double ltem, double nied, double glob) {
  return {ltem, nied, glob, nied > wet_limit};
}

std::string newton_line(int i, double c0, double lambda, double delta, double f, double f1) {
  char f_text[40], f1_text[40];
  std::snprintf(f_text, sizeof f_text, "%10.3E", f);
  std::snprintf(f1_text, sizeof f1_text, "%10.3E", f1);
  return "   " + format_int(i, 3) + " " + format_fixed(c0, 10, 4) + " " +
         format_fixed(lambda, 10, 4) + " " + format_fixed(delta, 12, 6) + " " + f_text + " " +
         f1_text;
}

generator_parameters estimate(month_lists& days) {
  for (const auto& list : days)
    if (list.size() < 2) halt({" Halt: Not enough weather data available."});
  generator_parameters p;
  means(days, p);
  dispersion(days, p);
  correlations(days, p);
  precipitation_process(days, p);
  start_probability(days, p);
  for (int m = 1; m <= 12; ++m)
    weibull(days[m - 1], m, p);
  return p;
}

int run(const std::vector<std::string>& args) {
  const run_scope scope;
  if (args.size() != 3) stop(usage_lines(usage), usage_exit_code);
  const std::string& data_directory = args[0];
  const std::string& list_directory = args[1];
  // A weather value that is no number is named without its field; a table error ends with 1
  // when the table is missing and with 18 otherwise.
  set_number_message(number_message::without_field_name);
  con().clrscr();
  const std::vector<std::string> names = read_name_list(list_directory + "datlst.dbf");
  con().clrscr();
  month_lists days = read_tables(data_directory, names);
  const generator_parameters p = estimate(days);
  check_as_written(p);
  con().clrscr();
  write_lines({" Output of the file " + shown(args[2]) + ".per, containing the generator ",
               " parameters."});
  write_output_file(list_directory + first_characters(args[2], 8) + ".per", parameter_file_text(p));
  write_lines({" End of Calculation."});
  return 0;
}

} // namespace talix::weather::wgestim
