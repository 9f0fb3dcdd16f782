/*
 * Fills the GLOB field of each record in a weather table from its SONN value. run checks the three
 * arguments and builds one reference table for the latitude with table_for_latitude. For each
 * record it turns DATUM into a day of the year, gets a whole number from global_radiation and
 * writes it back as the text glob_text makes. Values are interpolated linearly across both the
 * latitude and the 32 breakpoint days, and every refusal prints its lines through say and returns
 * an exit code at once.
 */
#include "sunrad.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "calendar.h"
#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "dospath.h"
#include "numtext.h"
#include "process.h"
#include "run_state.h"
#include "text_util.h"

namespace talix::sunrad {

namespace {

// Breakpoint days in ascending order; each entry of a reference_table belongs to the day at the
// same index, and the last one, 367, lies past the last day of any year.
constexpr std::array<int, breakpoints> days{1,   10,  20,  30,  45,  55,  80,  95,  105, 115, 125,
                                            135, 145, 155, 165, 173, 185, 195, 205, 215, 225, 235,
                                            250, 270, 290, 300, 315, 325, 335, 345, 356, 367};

// Tabulated latitudes [deg N] and their spacing.
constexpr double phi1 = 50.5, phi2 = 52.5, phi3 = 54.5, spacing = 2;

// Values at 50.5 degrees: the first array is the divisor term and the second the multiplier in the
// formula of global_radiation; the 52.5 and 54.5 tables have the same layout.
constexpr reference_table at_50_5{{805,  828,  866,  915,  1000, 1062, 1221, 1316, 1378, 1438, 1494,
                                   1544, 1587, 1619, 1638, 1642, 1630, 1603, 1565, 1519, 1465, 1408,
                                   1317, 1192, 1066, 1005, 920,  871,  832,  806,  796,  807},
                                  {650,  711,  822,  977,  1285, 1533, 2233, 2662, 2931, 3179, 3398,
                                   3583, 3729, 3831, 3886, 3895, 3850, 3760, 3627, 3456, 3251, 3018,
                                   2628, 2071, 1531, 1290, 986,  831,  718,  649,  624,  655}};
constexpr reference_table at_52_5{{772,  797,  839,  892,  984,  1051, 1222, 1324, 1391, 1455, 1516,
                                   1572, 1619, 1654, 1675, 1679, 1665, 1636, 1595, 1543, 1485, 1423,
                                   1325, 1190, 1056, 990,  898,  844,  801,  772,  761,  774},
                                  {545,  604,  712,  864,  1170, 1418, 2133, 2577, 2859, 3120, 3353,
                                   3550, 3706, 3816, 3876, 3886, 3837, 3741, 3599, 3417, 3199, 2953,
                                   2545, 1968, 1418, 1176, 873,  721,  611,  544,  520,  549}};
constexpr reference_table at_54_5{{735,  762,  808,  866,  967,  1039, 1223, 1333, 1405, 1475, 1541,
                                   1602, 1654, 1693, 1716, 1721, 1706, 1674, 1627, 1571, 1508, 1440,
                                   1334, 1189, 1044, 973,  873,  814,  767,  735,  723,  737},
                                  {444,  500,  604,  752,  1054, 1303, 2030, 2489, 2784, 3058, 3304,
                                   3514, 3682, 3800, 3864, 3875, 3823, 3721, 3569, 3375, 3144, 2885,
                                   2459, 1863, 1305, 1061, 762,  614,  507,  443,  421,  448}};

// Interpolates one entry between latitudes 2 degrees apart and rounds half away from zero; at phi
// 51.5, from 805 at 50.5 to 772 at 52.5, this gives 805 - 33 / 2 = 788.5, stored as 789.
int between(int low, int high, double phi, double phi_low) {
  return static_cast<int>(round_half_away(low + (high - low) / spacing * (phi - phi_low)));
}

reference_table interpolate(const reference_table& low, const reference_table& high, double phi,
                            double phi_low) {
  reference_table out;
  for (int k = 0; k < breakpoints; ++k) {
    out.s0[k] = between(low.s0[k], high.s0[k], phi, phi_low);
    out.q0[k] = between(low.q0[k], high.q0[k], phi, phi_low);
  }
  return out;
}

// The characters from..to (counted from 1) of a text, fewer when the text is shorter.
std::string_view piece(std::string_view text, std::size_t from, std::size_t to) {
  // A start past the end gives an empty view, and substr cuts the count to what is left, so
  // characters 7 to 8 of a 7-character text are just its last one.
  if (from > text.size()) return {};
  return text.substr(from - 1, to - from + 1);
}

// A refusal: its lines are a failure text.
void say(const std::vector<std::string>& lines) {
  const failure_output failing;
  con().writeln();
  for (const auto& line : lines)
    con().writeln(cp(line));
}

constexpr const char* abort_line = " Programmabbruch!";

// A latitude that is no number or lies outside 49..55 ends with the code of TEC 3 ("keine gültige
// geographische Breitenangabe"), which names exactly this refusal.
constexpr int latitude_refused = 3;

// The table name without an extension ".dbf" (any case) the user may have given: the program
// adds its own.
std::string table_stem(const std::string& name) {
  // Only names longer than the extension are cut: WETTER.DBF becomes WETTER, while a bare .dbf
  // stays as it is.
  if (name.size() > 4 && ::strncasecmp(name.c_str() + name.size() - 4, ".dbf", 4) == 0)
    return name.substr(0, name.size() - 4);
  return name;
}

// The folder argument is put in front of the table name as it stands; a folder named without
// its closing separator gets one, since the bare concatenation could name no table anyway.
std::string folder_prefix(const std::string& folder) {
  if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder;
  std::error_code ec;
  if (!std::filesystem::is_directory(resolve_path(folder), ec)) return folder;
  return folder + (folder.find('\\') != std::string::npos ? "\\" : "/");
}

} // namespace

const std::array<int, breakpoints>& breakpoint_days() {
  return days;
}

// At or below 50.5 degrees the 50.5 table is used unchanged, and above 54.5 the 54.5 table.
// Between them the neighbours are interpolated: 53 lies a quarter of the way from 52.5 to 54.5.
reference_table table_for_latitude(double phi) {
  if (phi <= phi1) return at_50_5;
  if (phi <= phi2) return interpolate(at_50_5, at_52_5, phi, phi1);
  if (phi <= phi3) return interpolate(at_52_5, at_54_5, phi, phi2);
  return at_54_5;
}

int day_of_year(int day, int month, int year2) {
  return static_cast<int>(talix::day_of_year(day, month, year2, leap_rule::every_fourth));
}

double global_radiation(const reference_table& table, int n, double s) {
  int k = 0;
  // k stops at the first index whose next breakpoint is not below n, and at breakpoints - 2 at
  // most, so k + 1 is always a valid index; for n = 50, days 45 and 55 give k = 4.
  while (k + 1 < breakpoints - 1 && days[k + 1] < n)
    ++k;
  const double dn = static_cast<double>(n - days[k]);
  const double dd = static_cast<double>(days[k + 1] - days[k]);
  // For n = 50 at 50.5 degrees, the divisor term is 1000 + 62 / 10 * 5 = 1031.
  const double s0 = table.s0[k] + (table.s0[k + 1] - table.s0[k]) / dd * dn;
  const double q0 = table.q0[k] + (table.q0[k + 1] - table.q0[k]) / dd * dn;
  // The sunshine value s is multiplied by 100 and divided by the divisor term, and that ratio plus
  // 0.2 scales the multiplier term; the result is rounded half away from zero.
  return round_half_away((0.6 * (100 * s) / s0 + 0.2) * q0);
}

namespace {

// GLOB as stored: one decimal, right-aligned in 6 characters. A value that does not fit (6
// characters, or a narrower field) is a table error naming the field and the record; cutting it
// would store a different number.
std::string glob_text(const db_file& weather, double glob, long record, const std::string& name) {
  const std::string text = format_fixed(glob, 6, 1);
  const std::string value(trim(text));
  const int width = weather.is_field("GLOB") ? weather.get_field_len("GLOB") : 6;
  // Infinite and NaN values are refused as well as texts wider than 6 or values wider than the
  // field, which counts as 6 when GLOB is missing.
  if (std::isfinite(glob) && text.size() <= 6 && static_cast<int>(value.size()) <= width)
    return value;
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.6g", glob);
  weather.error(cp("Wert ") + shown + cp(" passt nicht in das Feld GLOB (") +
                std::to_string(std::min(width, 6)) + cp(" Zeichen), Satz ") +
                std::to_string(record) + cp(" von ") + name + ".dbf");
}

} // namespace

// Returns 0 once every record is done, usage_exit_code for a wrong argument count,
// latitude_refused for a bad latitude and table_faulty for a missing DATUM field, an unreachable
// record or a bad date.
int run(const std::vector<std::string>& args) {
  const run_scope scope;
  if (args.size() != 3) {
    say({" Falsche Anzahl Parameter (<>3) fuer den Programmlauf zur",
         " Umrechnung Sonnenscheindauer in Globalstrahlung.", abort_line});
    return usage_exit_code;
  }
  const auto phi = parse_argument_number(args[2]);
  if (!phi) {
    say({" Falscher Eingabewert für geographische Breite.", abort_line});
    return latitude_refused;
  }
  // Both bounds are inclusive. Latitudes from 49 to 50.5 and from 54.5 to 55 take the nearest
  // table without extrapolation.
  if (*phi > 55 || *phi < 49) {
    say({" Falscher Eingabebereich für geographische Breite.", abort_line});
    return latitude_refused;
  }
  const reference_table table = table_for_latitude(*phi);
  const std::string name = table_stem(args[1]);

  // A weather value that is no number is named without its field.
  set_number_message(number_message::without_field_name);
  // The folder prefix comes first, then the table name cut to 8 characters, then .dbf.
  db_file weather(folder_prefix(args[0]) + name.substr(0, 8) + ".dbf");
  const bool has_glob = weather.is_field("GLOB").has_value();
  if (!weather.is_field("DATUM")) {
    say({" In der Datei " + name + ".dbf ist das Feld DATUM nicht vorhanden", abort_line});
    return table_faulty;
  }
  for (long r = 1; r <= weather.reccount(); ++r) {
    if (!weather.go_to(r)) {
      say({" Fehler in Datei " + name + ".dbf. Programmabbruch!"});
      return table_faulty;
    }
    // Dates are read at fixed positions: a text 19950315 gives year 95, month 3 and day 15.
    const std::string date = weather.get_string("DATUM");
    const auto day = parse_integer(piece(date, 7, 8));
    const auto month = parse_integer(piece(date, 5, 6));
    const auto year = parse_integer(piece(date, 3, 4));
    if (!day || !month || !year) {
      say({" Konvertierungsfehler im Feld DATUM in Datei " + name + ".dbf. Programmabbruch!"});
      return table_faulty;
    }
    // Only the range of the day is checked, not whether that month has so many days.
    if (*day < 1 || *day > 31) {
      say({" Fehler in der Datumsangabe für die Tagesnummer in Datei " + name + ".dbf.",
           abort_line});
      return table_faulty;
    }
    if (*month < 0 || *month > 12) {
      say({" Fehler in der Datumsangabe für die Monatsnummer in Datei " + name + ".dbf.",
           abort_line});
      return table_faulty;
    }
    const int n =
        day_of_year(static_cast<int>(*day), static_cast<int>(*month), static_cast<int>(*year));
    const double glob = global_radiation(table, n, weather.get_real("SONN"));
    // glob_text makes the stored text or refuses the value, naming record r.
    weather.replace("GLOB", glob_text(weather, glob, r, name));
  }
  const long filled = has_glob ? weather.reccount() : 0;
  con().report(cp("SUNRAD: GLOB in ") + std::to_string(filled) + cp(" Sätzen von ") + name +
               cp(".dbf berechnet"));
  return 0;
}

} // namespace talix::sunrad
