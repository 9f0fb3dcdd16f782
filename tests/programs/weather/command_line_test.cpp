// The command lines of the three weather programs, started as built: --help, -h and --version
// answer on standard output with 0 and without waiting; a wrong number of arguments gives the
// usage on standard error and 64.
#include <gtest/gtest.h>

#include "process.h"
#include "test_support.h"
#include "wgestim.h"
#include "wginfo.h"
#include "wgsynth.h"

namespace talix::weather {
namespace {

TEST(weather_programs, help_version_and_a_wrong_number_of_arguments) {
  const struct {
    std::string name, usage;
    std::vector<std::vector<std::string>> wrong;
  } programs[] = {
      {"wgestim", wgestim::usage, {{}, {"./", "./"}, {"./", "./", "A", "B"}}},
      {"wgsynth", wgsynth::usage, {{}, {"./", "STATION", "2"}, {"./", "S", "2", "5", "x"}}},
      {"wginfo", wginfo::usage, {{}, {"./"}, {"./", "W", "x"}}},
  };
  talix::test::scratch_dir dir;
  const std::string d = dir.path().string();
  for (const auto& p : programs) {
    for (const char* ask : {"--help", "-h"}) {
      const auto r = talix::test::run_program(p.name, {ask}, d);
      EXPECT_EQ(r.exit_code, 0) << p.name << " " << ask;
      EXPECT_EQ(r.out, p.usage) << p.name << " " << ask;
      EXPECT_EQ(r.err, "") << p.name << " " << ask;
    }
    const auto version = talix::test::run_program(p.name, {"--version"}, d);
    EXPECT_EQ(version.exit_code, 0) << p.name;
    EXPECT_EQ(version.out, p.name + " (TALIX) " + std::string(talix_version()) + "\n");
    for (const auto& args : p.wrong) {
      const auto r = talix::test::run_program(p.name, args, d);
      EXPECT_EQ(r.exit_code, 64) << p.name << " with " << args.size() << " arguments";
      EXPECT_EQ(r.out, "") << p.name;
      EXPECT_EQ(r.err, p.usage) << p.name;
    }
  }
}

} // namespace
} // namespace talix::weather
