#include "results.h"

#include <cmath>
#include <stdexcept>

#include "console.h"
#include "dbase_f.h"
#include "dospath.h"
#include "numtext.h"
#include "process.h"
#include "safe_file.h"
#include "text_util.h"

namespace talix::tlxsim {

namespace {

// Two numbers in [0, 1) for a year: the share of the year's rain that seeps (r1) and how
// favourable its growing season is (r2). A fixed generator seeded by the year.
std::pair<double, double> weather_of(int year) {
  unsigned x = 2166136261u ^ static_cast<unsigned>(year);
  const auto next = [&x] {
    x = x * 1103515245u + 12345u;
    return ((x >> 8) % 100000) / 100000.0;
  };
  next();
  const double r1 = next();
  return {r1, next()};
}

struct characteristic {
  const char* name;
  const char* typ;
  const char* einheit;
};
constexpr characteristic characteristics[] = {{"Ertrag", "(E)", "dt/ha"},
                                              {"N-Entzug", "(E)", "kg N/ha"},
                                              {"N-Auswaschung", "(F)", "kg N/ha"},
                                              {"Sickerwasser", "(F)", "mm"},
                                              {"Nmin Herbst", "(F)", "kg N/ha"}};
constexpr int value_width = 14; // columns of each value, its "]" in the last

std::string number(double x) {
  return format_fixed(x, 0, 1);
}

double optional_number(const db_file& t, const char* field) {
  if (!t.is_field(field)) return 0;
  return parse_number(trim(t.get_string(field))).value_or(0);
}

} // namespace

year_result simulate_year(const variant& v, int year) {
  const auto [r1, r2] = weather_of(year);
  year_result y{};
  y.sickerwasser = 80 + 220 * r1;
  // Yield rises with N towards a plateau; the season scales it. Irrigation lifts dry seasons and
  // costs a little in wet ones, so it narrows the spread more than it moves the mean.
  const double season = 0.75 + 0.5 * r2 + std::min(v.bereg, 150.0) / 100 * 0.2 * (0.55 - r2);
  y.ertrag = (45 + 40 * (1 - std::exp(-v.ndueng / 70))) * season;
  y.n_entzug = 1.9 * y.ertrag;
  y.nmin_herbst = 20 + 0.6 * std::max(0.0, v.ndueng + 40 - y.n_entzug);
  y.n_auswaschung = y.nmin_herbst * y.sickerwasser / (y.sickerwasser + 150);
  return y;
}

std::string result_file(const variant& v, int first, int years) {
  const std::string end = "\r\n";
  std::string out = "TALIX-Ersatzsimulation (kein Modell): Variante " + v.name + ", " +
                    number(v.ndueng) + " kg N/ha, Beregnung " + number(v.bereg) + " mm" + end;
  int nr = 0;
  for (const characteristic& c : characteristics)
    out += pad_left(std::to_string(++nr), 2) + "  " + pad_right(c.name, 23) + c.typ +
           std::string(34, ' ') + pad_left("1.0", 5) + " " + c.einheit + end;
  out += std::string(78, '*') + end;
  std::string header = "Datum     ";
  for (const characteristic& c : characteristics)
    header += pad_left(std::string(c.name) + "]", value_width);
  out += header + end;
  for (int year = first; year < first + years; ++year) {
    const year_result y = simulate_year(v, year);
    out += "15.08." + std::to_string(year);
    for (const double x : {y.ertrag, y.n_entzug, y.n_auswaschung, y.sickerwasser, y.nmin_herbst})
      out += pad_left(number(x), value_width);
    out += end;
  }
  return out;
}

int write_results(const std::string& dpath, const std::string& list, int first, int years) {
  db_file t(dpath + list + ".dbf");
  if (!t.is_field("VARIANTE"))
    throw std::runtime_error("the variant list " + t.path() + " has no field VARIANTE");
  int written = 0;
  for (long r = 1; r <= t.reccount(); ++r) {
    t.go_to(r);
    variant v;
    v.name = trim(t.get_string("VARIANTE"));
    if (v.name.empty())
      throw std::runtime_error("record " + std::to_string(r) + " of " + t.path() +
                               " names no variant");
    // The name becomes a file name beside the list; a folder in it would write elsewhere.
    if (!is_plain_file_name(v.name))
      throw std::runtime_error("record " + std::to_string(r) + " of " + t.path() + ": variant " +
                               v.name + " is no file name without a folder");
    v.ndueng = optional_number(t, "NDUENG");
    v.bereg = optional_number(t, "BEREG");
    const std::string name = dpath + v.name + ".res";
    int code = 0;
    auto file = safe_file::open(resolve_path(name), &code);
    if (!file) io_error(code, name);
    if (!file->write(result_file(v, first, years)) || !file->commit())
      io_error(file->error_code(), name);
    ++written;
  }
  return written;
}

} // namespace talix::tlxsim
