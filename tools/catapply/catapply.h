#pragma once
// CATAPPLY, the step after PACKCAT: takes the new first and last element of every field from
// CATALOG.$$$ into STATUSANF and STATUSEND of the field table and, given a job file, into the
// element numbers of its entries.
#include <string>
#include <vector>

namespace talix::catapply {

// One line of CATALOG.$$$: "<field, 6 wide>,<first, 4 wide>,<last, 4 wide>" and CR LF.
struct chain_line {
  std::string schlag;
  int first = 0;
  int last = 0;
};

// The lines of CATALOG.$$$; ok is false (and chains empty) when a line does not read as one.
struct catalog_list {
  std::vector<chain_line> chains;
  bool ok = true;
};
catalog_list parse_list(const std::string& text);

// A job file with the element number (the fourth word) of every entry whose field is in the
// list set to the field's new last element; other text stays byte for byte.
std::string renumber_job(const std::string& job, const std::vector<chain_line>& chains);

// catapply DB=<database> [PTH=<data path>] [JOB=<job file>]
int run(const std::vector<std::string>& args);
const char* usage();

} // namespace talix::catapply
