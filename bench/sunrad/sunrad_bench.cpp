// Times SUNRAD on a weather table of 30000 days against copying the same file with cp, both run
// side by side in this process, and prints the ratio of the two.
//
//   sunrad_bench [records] [rounds]
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "bench_support.h"
#include "calendar.h"
#include "dbase_f.h"
#include "numtext.h"

namespace {

namespace fs = std::filesystem;
using talix::format_fixed;

// One day per record from 1 January 1920 on, with a smooth yearly course of temperature and
// sunshine and a little made-up noise, so the values differ from record to record.
std::vector<std::vector<std::string>> weather_days(int records) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(records);
  int year = 1920, month = 1, day = 1, n = 1;
  unsigned noise = 12345;
  for (int r = 0; r < records; ++r) {
    noise = noise * 1103515245u + 12345u;
    const double wobble = ((noise >> 16) % 1000) / 1000.0; // 0..1
    const double season = std::sin((n - 105) * 2 * std::numbers::pi / 365);
    char date[40];
    std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, day);
    rows.push_back({date, format_fixed(9 + 9 * season + 4 * (wobble - 0.5), 5, 1),
                    format_fixed(wobble < 0.5 ? 0 : 12 * (wobble - 0.5), 5, 1),
                    format_fixed(std::max(0.0, 4.5 + 4 * season + 6 * (wobble - 0.5)), 4, 1), ""});
    ++n;
    if (++day > talix::month_length(month, year, talix::leap_rule::gregorian)) {
      day = 1;
      if (++month > 12) month = 1, ++year, n = 1;
    }
  }
  return rows;
}

// Runs a program to its end with its output thrown away; returns the seconds it took.
double timed_run(const std::string& program, const std::vector<std::string>& args) {
  const talix::bench::child_run run = talix::bench::run_child(program, args, {{}, true});
  if (run.exit_code != 0) {
    std::fprintf(stderr, "%s failed\n", program.c_str());
    std::exit(2);
  }
  return run.seconds;
}

} // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 30000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  if (records < 1 || records > 32767 || rounds < 1) {
    std::fprintf(stderr, "usage: sunrad_bench [records 1..32767] [rounds]\n");
    return 2;
  }
  const std::string sunrad = talix::bench::program_beside_self("sunrad");
  const fs::path dir = fs::temp_directory_path() / ("sunrad-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);

  const std::string master = (dir / "MASTER.DBF").string(), copy = (dir / "WETTER.DBF").string();
  talix::db_file::create(master,
                         {{"DATUM", 'D', 8, 0},
                          {"LTEM", 'N', 5, 1},
                          {"NIED", 'N', 5, 1},
                          {"SONN", 'N', 4, 1},
                          {"GLOB", 'N', 6, 1}},
                         weather_days(records), talix::table_date{1997, 3, 1});

  // Each round copies the untouched table with cp (the baseline) and lets SUNRAD fill the copy.
  std::vector<double> copy_times, sunrad_times;
  for (int round = 0; round < rounds; ++round) {
    copy_times.push_back(timed_run("cp", {master, copy}));
    sunrad_times.push_back(timed_run(sunrad, {dir.string() + "/", "WETTER", "51.3"}));
  }
  const auto size = fs::file_size(copy);
  fs::remove_all(dir);

  const double copy_time = talix::bench::median(copy_times);
  const double run_time = talix::bench::median(sunrad_times);
  std::printf("weather table: %d records, %ju bytes; median of %d rounds\n", records,
              static_cast<std::uintmax_t>(size), rounds);
  std::printf("cp      %9.4f s\n", copy_time);
  std::printf("sunrad  %9.4f s\n", run_time);
  std::printf("ratio sunrad / cp: %.1f\n", run_time / copy_time);
  return 0;
}
