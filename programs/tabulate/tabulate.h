#pragma once
// TABULATE: extracts one characteristic from the result files of all variants of a variant
// list and writes, for each variant, a dBase value table with one number field WERT holding
// that characteristic's values in the order of the result file's data lines.
//
// Value table <variant>.dbf: a header of exactly 65 bytes (version 3, dated 96-11-09, one field
// WERT N 12.5, header length 65, record length 13), then one record per data line, the value
// right-aligned with 5 decimals in 12 characters after the blank of the deletion flag, and the
// 0x1A end byte after the last record (none after the header of an empty table).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reslt_obj.h"

namespace talix::tabulate {

// The bytes of a value table holding these values, handed to `put` in order in pieces of some
// 100 kB, so a long table never stands whole in memory. A value that does not fit the field even
// without decimals ends the program as a table error naming the table.
void write_value_table(const std::vector<double>& values, std::string_view table,
                       const std::function<void(std::string_view piece)>& put);
// The same bytes in one string.
std::string value_table(const std::vector<double>& values, std::string_view table);

// col2dbf: writes the value table `table` (in the current directory) of the result file for the
// characteristic: every record -999.9 when the file does not carry it. The table is written
// beside its place and moved there complete; a failure is a run-time error naming it.
void col2dbf(const reslt_obj& result, std::string_view table, std::string_view characteristic);

// The program: arguments <characteristic> [<path>]. The variant list is <path>stdmlst.dbf, the
// result files <path><variant>.res; the value tables <variant>.dbf land in the current
// directory. Exit code 0 after converting every variant (none for an empty list); 64 for a
// command line that cannot run; table errors (1, 18), run-time errors and result files that fail
// their checks (18) end with their codes, the tables written before staying.
int run(const std::vector<std::string>& args);

} // namespace talix::tabulate
