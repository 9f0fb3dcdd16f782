#pragma once
// What the weather tests share: a parameter set of a made-up central European station, weather
// tables as the menu shell makes them, and in-process runs of the programs.
#include <string>
#include <vector>

#include "parameter_file.h"
#include "process.h"

namespace talix::weather::test {

// A complete, valid parameter set (the same values as fixtures/STATION.per).
generator_parameters station();

// The station's parameter file with January's alpha 2e-11 and beta 0.0313: both pass their
// checks, but wet January days draw amounts beyond the range of numbers. (The writer would round
// such an alpha to 0.0000, so the cell is set in the text.)
std::string station_with_overflowing_amounts();

// The path of a file in tests/programs/weather/fixtures.
std::string fixture_path(const std::string& name);

// One observed day of a weather table.
struct table_day {
  std::string datum; // YYYYMMDD
  double ltem;       // °C
  double nied;       // mm
  double glob;       // J/cm²
};
// Writes a weather table in the menu shell's layout: DATUM D(8), LTEM N(5,1), NIED N(5,1),
// GLOB N(6,1).
void write_weather_table(const std::string& path, const std::vector<table_day>& days);
// The days of a sim file as table days of the calendar year `year` (leap years by the every-fourth
// rule, as the generator counts them).
std::vector<table_day> days_of_sim(const std::string& sim_text, int year);
// Writes datlst.dbf listing the tables by name (field DATNAME C(12)).
void write_name_list(const std::string& path, const std::vector<std::string>& names);

// A run in this process with a virtual console: the exit code, the screen text (UTF-8) and the
// part of it written as failure text.
struct outcome {
  int code = -1;
  std::string text;
  std::string failure;
};
outcome run_here(program_run run, const std::vector<std::string>& args);

} // namespace talix::weather::test
