#pragma once
// TLXPROG, the nitrogen fertiliser prognosis: reads a job file of fields and statuses, evaluates
// each status and writes its report to the printer, a report file or the screen.
#include <string>
#include <string_view>
#include <vector>

#include "runset.h"

namespace talix::prog {

// What the command line asks for. Every argument is taken in capitals and tested against each
// form in turn, so one argument can match several.
struct command_line {
  std::string dpath;
  std::string jobname;
  std::string line_prefix;
  bool pause_flag = false;
  // The outputs in the order they are opened: "LPT1" or "<name>.PXT"; the last one is used.
  std::vector<std::string> outputs;
  bool operator==(const command_line&) const = default;
};
command_line parse_command_line(const std::vector<std::string>& args);

// The data path with its folders' names in the case they have on disk; drive, separators and
// everything else stay as given. A path that names no folder is returned as it is. The files of
// a run all lie under the data path: with the right case they open without a search of every
// folder on the way for a name in other case.
std::string data_path_on_disk(std::string_view dpath);

// Whether the file can be opened for reading; a file another program holds is tried again for up
// to 20 s (held_file).
bool file_exists(std::string_view name);
// The contents of a text file; when it cannot be opened, says so, waits for a key and ends the
// run with exit code 0.
std::string open_or_abort(std::string_view name);
// Throws away the keys typed ahead, then waits for one key.
void wait_key();

int run(const std::vector<std::string>& args);

} // namespace talix::prog
