#pragma once
// STARTGEN: builds the start status of one field of a database from its site, soil and parameter
// tables, appends it to the database's status catalog as a new chain and points the field record
// to it.
#include <string>
#include <vector>

namespace talix::startgen {

// What the command line asks for. DB= and S= values are in capitals; the data path ends in a
// backslash, or is empty for the current directory.
struct command_line {
  std::string db_name;
  std::string schlag;
  std::string dpath;
};

// DB=<database> S=<field> PTH=<data path> in any order and case; a later argument of a kind
// replaces an earlier one, others are ignored.
command_line read_command_line(const std::vector<std::string>& args);

// The program: arguments without the program name; returns the exit code.
int run(const std::vector<std::string>& args);

} // namespace talix::startgen
