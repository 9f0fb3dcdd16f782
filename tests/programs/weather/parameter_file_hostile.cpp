/*
 * Builds the shared table of spoiled parameter-file cases that the WGINFO and WGSYNTH bad-input
 * tests run. Each case carries a folder action that damages the STATION.per which
 * copy_station_parameters placed in the work folder, so the copy has to happen before the action
 * runs. `with` turns an action on that one file into an action on the folder, and `at` overwrites
 * bytes at a row and column. The cases expect exit 18 for cut files and failed checks, 106 for
 * malformed numbers and 1 for a folder.
 */
#include "parameter_file_hostile.h"

#include <gtest/gtest.h>

#include <functional>

#include "weather_fixture.h"

namespace talix::weather::test {

namespace fs = std::filesystem;
using namespace talix::test;

namespace {

const fs::path per = "STATION.per";

folder_action with(std::function<void(const fs::path&)> spoil) {
  // The spoiling function is captured by value, so the returned action still holds it after `with`
  // returns.
  return [spoil](const fs::path& work) { spoil(work / per); };
}

// Writes `text` over the parameter file from row `row` (1-based; rows of 98 bytes) and column
// `column` (0-based) on.
folder_action at(int row, int column, std::string text) {
  return with([=](const fs::path& f) {
    // Each row is 96 characters plus CR LF, so row 3, column 0 starts at (3 - 1) * 98 = 196.
    patch_file(f, static_cast<std::size_t>((row - 1) * 98 + column), text);
  });
}

} // namespace

void copy_station_parameters(const fs::path& work) {
  // With default options, copy_file throws if STATION.per is already in the folder.
  fs::copy_file(fixture_path("STATION.per"), work / per);
}

void no_control_bytes(const run_result& r, const fs::path&) {
  // Newline is the only byte below 0x20 that passes, and bytes from 0x80 up also pass.
  for (const char ch : r.err)
    EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20)
        << "raw byte " << static_cast<int>(static_cast<unsigned char>(ch)) << " in\n"
        << r.err;
}

std::vector<hostile_case> spoiled_parameter_file_cases(const std::string& folder_message) {
  const std::string faulty = "STATION.per";
  const std::string no_number = "Laufzeitfehler 106 (ungültiges Zahlenformat): ./STATION.per";
  // 4 * 98 + 20 = 412 falls 20 bytes into row 5, so the file ends inside a number.
  return {
      hostile_case{"cut in the middle of a number",
                   with([](const fs::path& f) { cut_file(f, 4 * 98 + 20); }),
                   {},
                   18,
                   faulty}
          .keeping_folder(),
      hostile_case{"empty file", with([](const fs::path& f) { cut_file(f, 0); }), {}, 18, faulty}
          .keeping_folder(),
      hostile_case{"random bytes",
                   with([](const fs::path& f) { write_bytes(f, random_bytes()); }),
                   {},
                   106,
                   no_number}
          .keeping_folder(),
      hostile_case{"a folder in its place", with(make_folder_of), {}, 1, folder_message}
          .keeping_folder(),
      hostile_case{"a word for a number", at(2, 0, "    abc"), {}, 106, no_number}.keeping_folder(),
      hostile_case{"a number beyond double", at(1, 0, " 1e999 "), {}, 106, no_number}
          .keeping_folder(),
      // Row 1 has no bounds: a huge mean is taken and written out as it stands.
      hostile_case{"a huge mean temperature", at(1, 0, "9e300  "), {}, 0, ""},
      hostile_case{"a negative standard deviation",
                   at(3, 0, "-3.8000"),
                   {},
                   18,
                   "Improper value in field ltemstdw. Execution terminated!"}
          .keeping_folder(),
      hostile_case{"NUL, ESC and 0xFF in a number",
                   at(2, 0, std::string("-2\x00\x1B[\xFF", 6)),
                   {},
                   106,
                   no_number}
          .keeping_folder()
          .checking(no_control_bytes),
  };
}

} // namespace talix::weather::test
