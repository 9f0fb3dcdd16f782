#pragma once
// The rows of the bad-input tables that WGINFO and WGSYNTH share: the station's parameter file
// STATION.per spoiled one way per row.
#include <filesystem>
#include <string>
#include <vector>

#include "hostile_input.h"

namespace talix::weather::test {

// Copies the station's parameter file into the work folder as STATION.per.
void copy_station_parameters(const std::filesystem::path& work);

// Failure texts show no raw control byte: a file's bytes cannot steer the terminal.
void no_control_bytes(const talix::test::run_result& r, const std::filesystem::path& work);

// Cut, empty, random bytes, a folder in its place (refused with `folder_message`), words and
// numbers beyond a double, an unbounded huge mean (taken as it stands), a negative standard
// deviation, control bytes in a number.
std::vector<talix::test::hostile_case>
spoiled_parameter_file_cases(const std::string& folder_message);

} // namespace talix::weather::test
