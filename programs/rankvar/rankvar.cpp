/*
 * Runs the RANKVAR comparison from the command line. run handles --help and --version, reads D=,
 * F= and K= through read_command_line and class_width, and hands the list name with its extension
 * to domtest. domtest makes two passes over records 1..count of the variant list. The first only
 * finds the one standard. The second tests each S or B record against it degree by degree, writes
 * the outcome back, and collects the distributions marked for plotting into a plot_grid, which
 * grdat writes only when no error stopped the run. Messages are turned into code page 437 with cp
 * before they reach the console.
 */
#include "rankvar.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "dominance.h"
#include "numtext.h"
#include "plot_grid.h"
#include "process.h"
#include "run_state.h"
#include "text_util.h"

namespace talix::rankvar {

namespace {

// run returns it when domtest reports an error or leaves any variant unranked.
constexpr int exit_unusable = 18; // a file that fails its checks

// The text is UTF-8 here; write_usage converts it line by line.
constexpr const char* usage_text =
    R"(Aufruf: rankvar D=<Variantenliste> F=<Ergebnisfeld> K=<Klassenbreite>

Vergleicht die Ergebnisse jeder Variante der Variantenliste mit denen der
Standardvariante auf stochastische Dominanz ersten, zweiten und dritten Grades.

  D=  Variantenliste (dBase-Tabelle; ".dbf" wird angehängt). Felder: VARIANTE
      (Name; die Ergebnistabelle heißt <Name>.dbf), STATUS ("S" Standard, "B"
      verglichen), DOMINANZ und SUMME (werden geschrieben), GRAFIK ("T": die
      Verteilung kommt in die Plotdatei <Variantenliste>.grr)
  F=  Zahlenfeld der Ergebnistabellen, das verglichen wird
  K=  Klassenbreite der Verteilungen (größer als 0; untere Grenze 0)

DOMINANZ: "+n" die Variante dominiert den Standard im Grad n, "-n" sie wird
dominiert, "0" keine Dominanz bis zum dritten Grad.
Ende: 0 alles verglichen, 1 Tabelle fehlt, 18 Liste oder Ergebnistabelle
fehlerhaft, 64 Aufruf unvollständig.
)";

constexpr const char* version_text = "rankvar (TALIX) " TALIX_VERSION;

void say(std::string_view cp437) {
  con().writeln(cp437);
}

// Like say, but the line is written while a failure_output object is in scope; run holds the same
// object around its list of missing arguments.
void fail(std::string_view cp437) {
  const failure_output failing;
  con().writeln(cp437);
}

// "Fehler: Variante <i> zu berücksichtigen, " and the reason on the next line.
void variant_without(long i, std::string_view reason) {
  fail(cp("Fehler: Variante ") + std::to_string(i) + cp(" zu berücksichtigen, "));
  fail(cp("        aber ") + cp(reason));
}

void not_reachable(long i) {
  fail(cp("Fehler: kein Aufruf der Variante ") + std::to_string(i) + cp(" möglich"));
}

// A variant's result table: its VARIANTE text and ".dbf"; the blanks that fill the field are no
// part of the file name.
std::string table_of(std::string_view variante) {
  // Example: a VARIANTE of "P1" padded with blanks gives "P1.dbf". Leading blanks are kept.
  return std::string(trim_right(variante)) + ".dbf";
}

bool ends_with_dbf(std::string_view name) {
  // Case does not count, so for "liste.DbF" run appends nothing; a name shorter than four
  // characters never matches.
  return name.size() >= 4 && CAPITAL(name.substr(name.size() - 4)) == ".DBF";
}

bool only_blanks(std::string_view s) {
  return trim(s).empty();
}

void write_usage() {
  std::string_view text = usage_text;
  // Each pass writes the text up to the next newline. Because the text ends with a newline, the
  // last remove_prefix leaves it empty and no blank line follows. A remainder without a newline is
  // written whole.
  while (!text.empty()) {
    const auto nl = text.find('\n');
    say(cp(text.substr(0, nl)));
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
  }
}

} // namespace

options read_command_line(const std::vector<std::string>& args) {
  options o;
  for (const std::string& a : args) {
    // An argument shorter than two characters gives a shorter key that matches none. "D=" alone
    // sets an empty name, which run reports as missing.
    const std::string_view key = std::string_view(a).substr(0, 2);
    const std::string value = a.size() > 2 ? a.substr(2) : std::string();
    if (key == "D=") o.datname = value;
    if (key == "F=") o.feld = value;
    if (key == "K=") o.zahl = value;
  }
  return o;
}

double class_width(std::string_view zahl) {
  std::string text(zahl);
  // The comma counts as the decimal point only when no point is present: "0,5" reads as 0.5, while
  // "1,000.5" keeps its comma and goes to parse_number unchanged.
  if (text.find('.') == std::string::npos) {
    if (const auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  }
  // No number gives 0, which run rejects because the width must be above 0.
  return parse_number(text).value_or(0);
}

bool is_string(std::string s1, std::string s2) {
  s1 = CAPITAL(s1);
  s2 = CAPITAL(s2);
  if (s1.empty()) return true;
  // Only the first occurrence is checked: is_string("S", " s ") is true, is_string("S", "SB") is
  // false because "B" follows, and is_string("B", "S B") is false because "S" comes before it.
  const auto at = s2.find(s1);
  if (at == std::string::npos) return false;
  return only_blanks(std::string_view(s2).substr(0, at)) &&
         only_blanks(std::string_view(s2).substr(at + s1.size()));
}

domtest_result domtest(std::string_view datname, std::string_view feldname, double x0,
                       double klbreite) {
  domtest_result result;
  bool& ok = result.ok;
  db_file liste(datname);
  const long count = liste.reccount();
  // With no records there can be no standard, so this is an error.
  if (count < 1) {
    fail(cp("Fehler: keine Varianten angegeben"));
    ok = false;
    return result;
  }

  // The standard: exactly one record with the code S.
  std::string stdvar;
  // The loop condition reads ok, so the pass stops at the first error.
  for (long i = 1; i <= count && ok; ++i) {
    if (!liste.go_to(i)) {
      not_reachable(i);
      ok = false;
    } else if (!liste.is_field("STATUS")) {
      fail(cp("Fehler: bei Variante ") + std::to_string(i) + cp(" kein Status gefunden"));
      ok = false;
    } else if (is_string("S", liste.get_string("STATUS"))) {
      if (!stdvar.empty()) {
        fail(cp("Fehler: Mehrere Varianten als Standard bezeichnet"));
        ok = false;
      } else if (liste.is_field("VARIANTE")) {
        stdvar = liste.get_string("VARIANTE");
      } else {
        fail(cp("Fehler: Namenlose Variante als Standard bezeichnet"));
        ok = false;
      }
    }
  }
  if (ok && stdvar.empty()) {
    fail(cp("Fehler: keine Variante als Standard bezeichnet"));
    ok = false;
  }
  if (!ok) return result;

  // Every variant marked S or B, the standard itself included, in the order of the list.
  plot_grid grid;
  for (long i = 1; i <= count && ok; ++i) {
    if (!liste.go_to(i)) {
      not_reachable(i);
      ok = false;
      break;
    }
    // No is_field check is needed here: the first pass reached every record up to count and failed
    // on any without STATUS.
    const std::string status = liste.get_string("STATUS");
    if (!is_string("S", status) && !is_string("B", status)) continue;
    if (!liste.is_field("VARIANTE")) {
      variant_without(i, "ohne Namensangabe");
      ok = false;
      break;
    }
    const std::string vglvar = liste.get_string("VARIANTE");
    if (liste.is_field("DOMINANZ")) {
      // SUMME and the final DOMINANZ go into the record with one write after the tests: a run
      // stopped in between leaves the record as it was, never with the sum alone or with the
      // "0" of a degree that a later degree would have overruled.
      std::vector<std::pair<std::string_view, std::string>> changes;
      if (liste.is_field("SUMME"))
        if (auto summe = liste.value_text("SUMME", w_summe(table_of(vglvar), feldname)))
          changes.emplace_back("SUMME", std::move(*summe));
      std::optional<std::string> dominanz;
      // Degrees are tested until one gives a decision. None at degree 1 and the variant dominating
      // at degree 2 gives "+2"; none at all three leaves "0". Any other result counts the variant
      // as unranked and ends its tests.
      for (int j = 1; j <= 3; ++j) {
        const int e = stdmtest(table_of(stdvar), table_of(vglvar), feldname, x0, klbreite, j);
        if (e == dominance::none) {
          dominanz = "0";
          continue;
        }
        if (e == dominance::standard_dominates) {
          dominanz = "-" + std::to_string(j);
        } else if (e == dominance::variant_dominates) {
          dominanz = "+" + std::to_string(j);
        } else {
          ++result.unranked;
        }
        break;
      }
      // When degree 1 already gives no usable result, dominanz stays empty and only SUMME, if
      // present, is written.
      if (dominanz) changes.emplace_back("DOMINANZ", std::move(*dominanz));
      liste.replace_fields(changes);
    } else {
      // Not fatal: the variant goes on into the plot.
      variant_without(i, "ohne Feld DOMINANZ");
      ++result.unranked;
    }
    // This check comes after the write above, so a record without GRAFIK already has its DOMINANZ
    // and SUMME when this error ends the run.
    if (!liste.is_field("GRAFIK")) {
      variant_without(i, "ohne Feld GRAFIK");
      ok = false;
      break;
    }
    if (is_string("T", liste.get_string("GRAFIK"))) {
      tfarray f0array{};
      // A failed distribution clears ok. The loop condition then ends the pass and no plot file is
      // written.
      const std::optional<int> nkl = empvert(table_of(vglvar), feldname, x0, klbreite, f0array);
      ok = nkl.has_value();
      if (ok) {
        tfarray f1array{};
        f1arrber(f0array, f1array, *nkl, klbreite);
        grid.grlist(f1array, *nkl, x0, klbreite, vglvar);
      }
    }
  }
  // The plot file is written only when every record passed without an error.
  if (ok) grdat(grid, datname);
  return result;
}

int run(const std::vector<std::string>& args) {
  const run_scope scope;
  for (const std::string& a : args) {
    // --help and --version are looked for in every argument before anything else, and neither
    // clears the screen.
    if (a == "--help" || a == "-h") {
      write_usage();
      return 0;
    }
    if (a == "--version") {
      say(version_text);
      return 0;
    }
  }
  con().clrscr();
  const options o = read_command_line(args);
  // Each missing value is named, in D, F, K order, before the usage text.
  if (o.datname.empty() || o.feld.empty() || o.zahl.empty()) {
    const failure_output failing;
    for (const auto& [value, key] :
         {std::pair{&o.datname, "D=<Variantenliste>"}, std::pair{&o.feld, "F=<Ergebnisfeld>"},
          std::pair{&o.zahl, "K=<Klassenbreite>"}})
      if (value->empty()) say(cp("Fehler: ") + key + cp(" fehlt"));
    write_usage();
    return usage_exit_code;
  }
  const double kl = class_width(o.zahl);
  // Written as !(kl > 0), so 0, negative widths and NaN are all rejected.
  if (!(kl > 0)) {
    fail(cp("Unzulässige Klassenbreite"));
    return usage_exit_code;
  }
  // A list name is taken as it stands when it already ends in ".dbf" in any case; otherwise ".dbf"
  // is appended.
  const std::string datname = ends_with_dbf(o.datname) ? o.datname : o.datname + ".dbf";
  // The screen is not cleared at the end, so that the messages of the run stay readable.
  const domtest_result result = domtest(datname, o.feld, 0, kl);
  // 0 only when domtest kept ok and ranked every variant; otherwise exit_unusable.
  return result.ok && result.unranked == 0 ? 0 : exit_unusable;
}

} // namespace talix::rankvar
