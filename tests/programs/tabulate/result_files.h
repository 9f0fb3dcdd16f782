#pragma once
// Result files as the simulation model writes them, for the tests: attribute lines, the "*"
// line, the column header and data lines with their values right-aligned under the "]".
#include <string>
#include <vector>

#include "numtext.h"

namespace talix::tabulate::test_files {

struct attribute {
  int nr;
  std::string name, typ, faktor, einheit;
  int width; // columns of its values, the "]" in the last
};

inline std::string attribute_line(const attribute& a) {
  return pad_left(std::to_string(a.nr), 2) + "  " + pad_right(a.name, 23) + a.typ +
         std::string(34, ' ') + pad_left(a.faktor, 5) + " " + a.einheit;
}

// The file: title, attributes, "*" line, header, data lines (date and the value texts).
inline std::string result_file(const std::vector<attribute>& attributes,
                               const std::vector<std::vector<std::string>>& lines,
                               const std::string& line_end = "\r\n") {
  std::string out = "Ergebnisse der Simulation" + line_end;
  for (const attribute& a : attributes)
    out += attribute_line(a) + line_end;
  out += std::string(40, '*') + line_end;
  std::string header = "Datum     ";
  for (const attribute& a : attributes)
    header += pad_left(a.name.substr(0, static_cast<std::size_t>(a.width - 1)) + "]", a.width);
  out += header + line_end;
  for (const auto& l : lines) {
    std::string line = l[0];
    for (std::size_t n = 1; n < l.size(); ++n)
      line += pad_left(l[n], attributes[n - 1].width);
    out += line + line_end;
  }
  return out;
}

// Four characteristics: N in 0-90 cm (factor 1), seepage (0.1), yield (10) and leaching with a
// blank factor.
inline const std::vector<attribute>& sample_attributes() {
  static const std::vector<attribute> a = {{1, "Nmin 0-90", "(F)", "1.0", "kg N/ha", 9},
                                           {2, "Sickerwasser", "(F)", "0.1", "mm", 10},
                                           {3, "Ertrag", "(E)", "10", "dt/ha", 11},
                                           {4, "N Auswaschung", "(F)", "", "kg N/ha", 8}};
  return a;
}

// Three data lines: a value with a blank after it inside its field and a line cut short both
// read as 0.
inline std::string sample_file() {
  return result_file(sample_attributes(), {{"01.01.2001", "45.20", "1234", "5.5", "7.5"},
                                           {"02.01.2001", "0.0", "0", "0.00", "1"},
                                           {"03.01.2001", "-3.25", "12345 "}});
}

} // namespace talix::tabulate::test_files
