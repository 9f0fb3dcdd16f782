// WGINFO as a program on hostile parameter files: each row spoils a sound file one way and names
// the exit code and the message on standard error. A refused run writes no info.txt.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostile_input.h"
#include "parameter_file_hostile.h"
#include "test_support.h"
#include "weather_fixture.h"

using namespace talix;
using namespace talix::test;
namespace fs = std::filesystem;

namespace {

using weather::test::copy_station_parameters;

TEST(WginfoBadInputTest, HostileParameterFilesAreRefusedWithoutWriting) {
  const hostile_program wginfo{"wginfo", {"./", "STATION"}, copy_station_parameters};
  std::vector<hostile_case> cases = {
      hostile_case{"sound", {}, {}, 0, ""}.checking([](const run_result&, const fs::path& w) {
        EXPECT_EQ(read_bytes(w / "info.txt"), read_bytes(weather::test::fixture_path("info.txt")));
      }),
      hostile_case{"a folder where info.txt goes",
                   [](const fs::path& work) { fs::create_directory(work / "info.txt"); },
                   {},
                   5,
                   "Laufzeitfehler 5 (Zugriff verweigert): ./info.txt"}
          .keeping_folder(),
  };
  for (hostile_case& c : weather::test::spoiled_parameter_file_cases("STATION.per"))
    cases.push_back(std::move(c));
  check_hostile_inputs(wginfo, cases);
}

} // namespace
