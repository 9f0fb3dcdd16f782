#pragma once
// Lines of print files for the tests, in the layout the simulation model writes.
#include <string>
#include <vector>

namespace talix::resgraph::sample {

// A header line: "Programmschritt :", the year (two digits mean 19yy) and the field name padded
// to 8 characters.
std::string header(int year, const std::string& field);
// A line as it stands, with its line end.
std::string header_line(const std::string& text);
// A data line: the date (dd.mm.) in columns 8..13 and the numbers from column 15, shortest text.
std::string data_line(const std::string& date, const std::vector<double>& tokens);

// The worked chart's print file: field ___10 with three years (1984..86) of three days (1, 100,
// 200) with the values -5, 25 and 10 of characteristic 1, then field ___20 with one day in 1990.
std::string worked_file();

} // namespace talix::resgraph::sample
