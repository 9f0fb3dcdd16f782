#include "tabulate.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "dospath.h"
#include "numtext.h"
#include "process.h"
#include "run_state.h"
#include "safe_file.h"

namespace talix::tabulate {

namespace {

// The header of every value table, byte for byte: version 3, last change 96-11-09, no records,
// header length 65, record length 13, the field WERT (N, address 1, length 12, 5 decimals).
constexpr std::array<unsigned char, 65> value_table_header{
    0x03, 0x60, 0x0B, 0x09, 0x00, 0x00, 0x00, 0x00, 0x41, 0x00, 0x0D, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'W',  'E',  'R',  'T',  0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 'N',  0x01, 0x00, 0x00, 0x00, 0x0C, 0x05, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0D};
constexpr int record_count_at = 4;
constexpr int wert_length = 12, wert_decimals = 5;
constexpr char end_of_file = 0x1A;
constexpr const char* variant_list = "stdmlst.dbf";

constexpr const char* usage_text =
    R"(Aufruf: tabulate <Merkmal> [<Pfad>]

Schreibt für jede Variante der Variantenliste <Pfad>stdmlst.dbf (Feld VARIANTE)
die Werte des Merkmals aus ihrer Ergebnisdatei <Pfad><Variante>.res als
dBase-Tabelle <Variante>.dbf (ein Zahlenfeld WERT) ins aktuelle Verzeichnis.
Ein Merkmal, das eine Ergebnisdatei nicht führt, ergibt lauter -999.9.

  <Merkmal>  Name des Merkmals ohne Leerzeichen, wie in der Ergebnisdatei
  <Pfad>     Verzeichnis der Variantenliste und der Ergebnisdateien

Ende: 0 alles geschrieben, 1 Variantenliste fehlt, 2 Ergebnisdatei fehlt,
18 Datei fehlerhaft, 64 falscher Aufruf.
)";

constexpr const char* version_text = "tabulate (TALIX) " TALIX_VERSION;

void write_lines(std::string_view text) {
  while (!text.empty()) {
    const auto nl = text.find('\n');
    con().writeln(cp(text.substr(0, nl)));
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
  }
}

// The path as a prefix: a folder named without its closing separator gets one.
std::string path_prefix(const std::string& path) {
  if (path.empty() || path.back() == '\\' || path.back() == '/') return path;
  std::error_code ec;
  if (std::filesystem::is_directory(resolve_path(path), ec)) return path + "/";
  return path;
}

} // namespace

void write_value_table(const std::vector<double>& values, std::string_view table,
                       const std::function<void(std::string_view piece)>& put) {
  constexpr std::size_t piece = 128 * 1024; // bytes handed on at a time
  std::string out(value_table_header.begin(), value_table_header.end());
  const auto count = static_cast<std::uint32_t>(values.size());
  for (int b = 0; b < 4; ++b)
    out[record_count_at + b] = static_cast<char>(count >> (8 * b) & 0xFF);
  out.reserve(piece + 1 + wert_length + 1);
  for (const double x : values) {
    out += ' ';
    // Most values fit the field with all their decimals and are formatted in place; the others
    // go the general way, which gives up decimals until the value fits.
    const std::size_t field = out.size();
    if (std::isfinite(x)) append_fixed(out, x, wert_length, wert_decimals);
    if (out.size() - field != static_cast<std::size_t>(wert_length)) {
      out.resize(field);
      const std::optional<std::string> text = number_field_text(x, wert_length, wert_decimals);
      if (!text)
        end_on_table_error(cp("Wert ") + format_fixed(x, wert_length, 0) +
                           cp(" passt nicht in das Feld WERT (12 Zeichen) von ") +
                           std::string(table));
      out += *text;
    }
    if (out.size() >= piece) {
      put(out);
      out.clear();
    }
  }
  if (!values.empty()) out += end_of_file;
  put(out);
}

std::string value_table(const std::vector<double>& values, std::string_view table) {
  std::string bytes;
  bytes.reserve(value_table_header.size() + values.size() * (1 + wert_length) + 1);
  write_value_table(values, table, [&](std::string_view piece) { bytes += piece; });
  return bytes;
}

void col2dbf(const reslt_obj& result, std::string_view table, std::string_view characteristic) {
  // lfdwert of every data line in turn, the attribute looked up once: its column gives the k-th
  // value directly, a characteristic the file lacks the missing value.
  const std::vector<double>* column = result.column(trimm(characteristic));
  const std::string name(table);
  int code = 0;
  auto file = safe_file::open(resolve_path(name), &code);
  if (!file) io_error(code, name);
  // A value that does not fit ends the program here; the temporary file then goes with `file`.
  write_value_table(column ? *column : std::vector<double>(result.zeitp().size(), missing_value),
                    name, [&](std::string_view piece) {
                      if (!file->write(piece)) io_error(file->error_code(), name);
                    });
  if (!file->commit()) io_error(file->error_code(), name);
}

int run(const std::vector<std::string>& args) {
  const run_scope scope;
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      write_lines(usage_text);
      return 0;
    }
    if (a == "--version") {
      con().writeln(version_text);
      return 0;
    }
  }
  if (args.empty() || args.size() > 2) {
    const failure_output failing;
    con().writeln(cp(args.empty() ? "Fehler: das Merkmal fehlt"
                                  : "Fehler: mehr als zwei Angaben (Merkmal und Pfad)"));
    write_lines(usage_text);
    return usage_exit_code;
  }
  const std::string& characteristic = args[0];
  const std::string path = path_prefix(args.size() > 1 ? args[1] : std::string());

  db_file liste(path + variant_list);
  if (liste.reccount() == 0) return 0;
  if (!liste.is_field("VARIANTE")) liste.error(liste.path() + " hat kein Feld VARIANTE");
  do {
    const std::string name = trimm(liste.get_string("VARIANTE"));
    // The name becomes the name of the value table written here: a name with a folder in it
    // would put the table elsewhere.
    if (!is_plain_file_name(name))
      liste.error(cp("Variante ") + name + cp(" in ") + liste.path() +
                  cp(" ist kein Dateiname ohne Ordner") + liste.place("VARIANTE"));
    const reslt_obj result(path, name + ".res", trimm(characteristic));
    col2dbf(result, name + ".dbf", characteristic);
  } while (liste.skip());
  return 0;
}

} // namespace talix::tabulate
