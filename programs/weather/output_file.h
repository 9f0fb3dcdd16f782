#pragma once
// Writing a whole output file of the weather programs.
//
// Stand-in until the shared safe_file service lands: writes beside the target, syncs and moves
// the file into place. To be replaced by safe_file.
#include <string>
#include <string_view>

namespace talix::weather {

// Creates or replaces the file `path` (DOS-style or host name) with `bytes`. A failure is a
// run-time error naming the file; the old file then stays as it was.
void write_output_file(const std::string& path, std::string_view bytes);

} // namespace talix::weather
