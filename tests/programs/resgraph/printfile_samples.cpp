/*
 * Builds print-file text for the tests: header lines with year and padded field name, data lines
 * with a date and numbers in shortest form, and a worked file chained from both.
 */
#include "printfile_samples.h"

#include <charconv>

namespace talix::resgraph::sample {

std::string header(int year, const std::string& field) {
  std::string name = field;
  // resize pads a short name with blanks to 8 characters and cuts a longer one to its first 8.
  name.resize(8, ' ');
  // Years below 100 become 19yy, so 84 and 1984 give the same header; 2000 stays 2000.
  return "  Programmschritt :   1    Jahr: " + std::to_string(year < 100 ? 1900 + year : year) +
         "    Schlag:" + name + "  Fruchtart: WW\n";
}

std::string header_line(const std::string& text) {
  return text + "\n";
}

std::string data_line(const std::string& date, const std::vector<double>& tokens) {
  std::string line = "       " + date;
  for (const double t : tokens) {
    char buf[32];
    // Without a format, to_chars writes the shortest text that reads back as the same double, such
    // as -5 or 2.5.
    const auto r = std::to_chars(buf, buf + sizeof buf, t);
    line += ' ';
    line.append(buf, r.ptr);
  }
  return line + "\n";
}

std::string worked_file() {
  std::string file = "TALIX Druckausgabe\n";
  const char* dates[] = {"01.01.", "09.04.", "18.07."};
  const int days[] = {1, 100, 200};
  const double values[] = {-5, 25, 10};
  for (const int year : {1984, 1985, 1986}) {
    file += header(year, "___10");
    // Only the first header is followed by the two lines the reader skips; the later headers lead
    // straight into data.
    if (year == 1984) file += "Datum  Tag  Werte\n-----\n";
    for (int i = 0; i < 3; ++i)
      file += data_line(dates[i], {static_cast<double>(days[i]), values[i]});
  }
  file += header(1990, "___20") + data_line("01.01.", {1, 7});
  return file;
}

} // namespace talix::resgraph::sample
