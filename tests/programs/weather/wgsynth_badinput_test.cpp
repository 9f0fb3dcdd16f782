// WGSYNTH as a program on hostile parameter files: each row spoils a sound file one way and names
// the exit code and the message on standard error. A refused run writes no sim file.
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
using weather::test::no_control_bytes;

TEST(WgsynthBadInputTest, HostileParameterFilesAndCountsAreRefusedWithoutWriting) {
  const hostile_program wgsynth{"wgsynth", {"./", "STATION", "2", "5"}, copy_station_parameters};
  const std::string years = " Improper value for the number of simulation years.";
  const std::string no_seed = " Improper value for  the type of the synthetic weather data.";
  // The message shows the folder, not the file.
  const std::string not_found = " The generator parameter file ./ could not\n be found.";
  std::vector<hostile_case> cases = {
      hostile_case{"sound", {}, {}, 0, ""}.checking([](const run_result&, const fs::path& w) {
        EXPECT_EQ(read_bytes(w / "sim2.txt"), read_bytes(weather::test::fixture_path("sim2.txt")));
      }),
      hostile_case{"a folder where a sim file goes",
                   [](const fs::path& work) { fs::create_directory(work / "sim2.txt"); },
                   {},
                   5,
                   "sim2.txt"}
          .keeping_folder(),
      hostile_case{"negative years", {}, {"./", "STATION", "-1", "5"}, 64, years}.keeping_folder(),
      hostile_case{"years beyond 32 bits", {}, {"./", "STATION", "4294967298", "5"}, 64, years}
          .keeping_folder(),
      hostile_case{"years as a word", {}, {"./", "STATION", "zwei", "5"}, 64, years}
          .keeping_folder(),
      // Any whole number is a seed.
      hostile_case{"negative seed", {}, {"./", "STATION", "1", "-5"}, 0, ""}.checking(
          [](const run_result&, const fs::path& w) { EXPECT_TRUE(fs::exists(w / "sim1.txt")); }),
      hostile_case{
          "seed beyond 32 bits", {}, {"./", "STATION", "1", "99999999999999999999"}, 64, no_seed}
          .keeping_folder(),
      hostile_case{"ESC in the station name", {}, {"./", "ST\x1B[2J", "1", "5"}, 1, "could not"}
          .keeping_folder()
          .checking(no_control_bytes),
  };
  for (hostile_case& c : weather::test::spoiled_parameter_file_cases(not_found))
    cases.push_back(std::move(c));
  check_hostile_inputs(wgsynth, cases);
}

} // namespace
