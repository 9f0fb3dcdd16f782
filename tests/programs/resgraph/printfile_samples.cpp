#include "printfile_samples.h"

#include <charconv>

namespace talix::resgraph::sample {

std::string header(int year, const std::string& field) {
  std::string name = field;
  name.resize(8, ' ');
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
    const auto r = std::to_chars(buf, buf + sizeof buf, t);
    line += ' ';
    line.append(buf, r.ptr);
  }
  return line + "\n";
}

} // namespace talix::resgraph::sample
