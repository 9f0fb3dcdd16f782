/*
 * Derives dates and model quantities from shared data. dBase date texts are cut into numeric
 * parts, and display dates come from the calendar routines. w_m_z interpolates the mineralisation
 * time between fine-soil classes. The nitrogen sums divide organic carbon by C:N ratios from the
 * parameter tables, which VAR_INIT must have opened first, since table throws logic_error
 * otherwise.
 */
#include "tlx_util.h"

#include <array>
#include <stdexcept>

#include "calendar.h"
#include "numtext.h"

namespace talix {

namespace {

// Characters from..to (counted from 1) of the date text cut to 8 characters.
std::string_view date_part(std::string_view datum, std::size_t from, std::size_t to) {
  datum = datum.substr(0, 8);
  // A start beyond the cut text gives an empty part, so a short text such as "2023" has empty
  // month and day parts.
  if (from > datum.size()) return {};
  return datum.substr(from - 1, to - from + 1);
}

long date_int(std::string_view datum, std::size_t from, std::size_t to) {
  return parse_integer(date_part(datum, from, to)).value_or(0);
}

std::string two_digits(long value) {
  // Keeps the last two digits, made non-negative: 2023 gives "23", and -5 becomes 95, giving "95".
  value %= 100;
  if (value < 0) value += 100;
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// The classes of fine-soil content [%] and the coefficients of the mineralisation time in each.
constexpr std::array<double, 7> fattab{6, 8, 11.5, 15, 22, 32, 44};
constexpr std::array<double, 7> a{3.3541, 3.1825, 3.0629, 2.1824, 2.1698, 2.0054, 1.8676};
constexpr std::array<double, 7> b{0.015698, 0.01325,  0.003204, -0.009797,
                                  -0.02726, -0.03232, -0.03178};
constexpr std::array<double, 7> c{9.087, 10.2234, 14.5547, 23.0218, 23.6263, 22.9473, 22.93};

parmspace& table(const std::unique_ptr<parmspace>& p) {
  if (!p) throw std::logic_error("parameter tables used before VAR_INIT");
  return *p;
}

} // namespace

int dbfyear(std::string_view datum) {
  return static_cast<int>(date_int(datum, 1, 4));
}

int dbfdaynr(std::string_view datum) {
  const long day = date_int(datum, 7, 8);
  const long month =
      static_cast<long>(round_half_away(parse_number(date_part(datum, 5, 6)).value_or(0)));
  const long year = date_int(datum, 1, 4);
  return static_cast<int>(day_of_year(day, month, year, leap_rule::every_fourth));
}

std::string datum(int t, int j) {
  const calendar_date d = date_of_day(t, j, leap_rule::gregorian);
  return two_digits(d.day) + "." + two_digits(d.month) + "." + two_digits(d.year);
}

double Minimum(double x, double y) {
  return x <= y ? x : y;
}

double w_m_z(double fat, double nied, double ltem) {
  if (nied < 450) nied = 450;
  if (nied > 700) nied = 700;
  const auto w = [&](std::size_t k) { return a[k] * ltem + b[k] * nied + c[k]; };
  if (fat <= fattab[0]) return w(0);
  for (std::size_t k = 1; k < fattab.size(); ++k) {
    if (fattab[k] >= fat) {
      // Linear interpolation between neighbouring classes: fat 10 lies between 8 and 11.5, so t =
      // 2/3.5 ≈ 0.571 and the result is 0.429·w(1) + 0.571·w(2).
      const double t = (fat - fattab[k - 1]) / (fattab[k] - fattab[k - 1]);
      return (1 - t) * w(k - 1) + t * w(k);
    }
  }
  // Contents above 44 % use the last class unchanged, as contents up to 6 % use the first.
  return w(fattab.size() - 1);
}

double obs_c(const sysstat& s) {
  double sum = 0;
  for (int j = 1; j <= 6; ++j)
    sum += s.ks.aos[j] + s.ks.sos[j];
  return sum;
}

double obs_n(const sysstat& s) {
  return obs_c(s) / table(vars().allg_parm).parm("CNR_OBS");
}

double ops_n(const sysstat& s) {
  parmspace& ops = table(vars().opsparm);
  double sum = 0;
  // Stops at the smaller of opsanz and the six fractions the record holds, so a larger opsanz
  // cannot index past ops.
  for (int i = 1; i <= s.opsanz && i <= ops_fraction_count; ++i) {
    const opstyp& fraction = s.ks.ops[i];
    // Record 0 would search the table by name; a fraction whose set is not there has no CNR.
    long satz = fraction.nr;
    std::string name;
    if (satz < 1 || !ops.select(satz, name)) no_parm_value("CNR");
    const double cnr = ops.parm("CNR");
    for (int j = 1; j <= 6; ++j)
      sum += fraction.c[j] / cnr;
  }
  return sum;
}

double os_n(const sysstat& s) {
  return obs_n(s) + ops_n(s);
}

} // namespace talix
