#pragma once
// The table tool: makes a dBase table from a field layout and CSV rows, and dumps a table as CSV.
// Tables are made and read through db_file; this tool does the CSV work around it.
#include <string>
#include <string_view>
#include <vector>

#include "dbase_f.h"

namespace talix {

// Runs the tool with its arguments (without the program name); returns the exit code:
// 0 done, 1 a file or value was refused (message on stderr), 2 wrong command line; a file that
// cannot be written is a run-time error (3, 5, 101).
int dbftool_run(const std::vector<std::string>& args);
// The usage text, as --help shows it.
const char* dbftool_usage();

// A layout: fields separated by ';' or line ends, each NAME,TYPE,LENGTH[,DECIMALS]; text from
// '#' to the line end is a comment. Throws std::runtime_error naming the faulty item.
std::vector<field_spec> parse_layout(std::string_view text);

// CSV rows (RFC 4180 quoting); lines that start with '#' and empty lines are skipped. Each row
// carries the line number it starts on. An unclosed quote throws std::runtime_error.
struct csv_row {
  int line = 0;
  std::vector<std::string> cells;
};
std::vector<csv_row> parse_csv(std::string_view text);
std::string csv_line(const std::vector<std::string>& cells);

} // namespace talix
