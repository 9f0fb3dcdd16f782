// Times the weather generator against the file work it cannot avoid, both run side by side in
// this process, and prints the ratios:
// - WGSYNTH for 999 years against writing the same 999 files with a plain loop (and, for
//   comparison, with a plain loop that also forces each file to the disk and moves it into
//   place, as every output of the suite is written);
// - WGESTIM on 100 years of daily weather tables against reading the same tables with db_file.
//
//   weather_bench [rounds]
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "console.h"
#include "dbase_f.h"
#include "numtext.h"
#include "parameter_file.h"
#include "weather_station.h"
#include "wgestim.h"
#include "wgsynth.h"

namespace {

namespace fs = std::filesystem;
using talix::weather::generator_parameters;

constexpr int synth_years = 999;
constexpr int estimation_years = 100;

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_whole(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Empties a folder but for the parameter file, so every timed run creates its files anew, and
// brings everything written so far to the disk, so no timed run pays for another one's data.
void clear(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() != ".per") fs::remove(e.path());
  ::sync();
}

double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a program's body in this process on a virtual console; stops the benchmark when it fails.
void run_program(talix::program_run run, const std::vector<std::string>& args) {
  talix::install_virtual_console();
  if (const int code = talix::bench::run_in_process(run, args); code != 0) {
    std::fprintf(stderr, "the program ended with %d\n", code);
    std::exit(2);
  }
}

// The baseline of WGSYNTH: the same files written one by one with stdio.
void write_plainly(const fs::path& dir, const std::vector<std::string>& years) {
  for (std::size_t j = 0; j < years.size(); ++j) {
    const std::string path = (dir / ("sim" + std::to_string(j + 1) + ".txt")).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(years[j].data(), 1, years[j].size(), f) != years[j].size() ||
        std::fclose(f) != 0) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(2);
    }
  }
}

// The same, each file written beside, forced to the disk, moved into place, and the folder
// forced to the disk: what a crash-safe writer needs at least.
void write_durably(const fs::path& dir, const std::vector<std::string>& years) {
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  for (std::size_t j = 0; j < years.size(); ++j) {
    const std::string path = (dir / ("sim" + std::to_string(j + 1) + ".txt")).string();
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, years[j].data(), years[j].size()) < 0 || ::fsync(fd) != 0 ||
        ::close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0 || ::fsync(folder)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(2);
    }
  }
  ::close(folder);
}

// The baseline of WGESTIM: every field WGESTIM uses, read from every record of every table.
double read_tables(const fs::path& dir) {
  double sum = 0;
  talix::db_file list((dir / "datlst.dbf").string());
  for (long r = 1; r <= list.reccount(); ++r) {
    list.go_to(r);
    std::string name = list.get_string("DATNAME");
    while (!name.empty() && name.back() == ' ')
      name.pop_back();
    talix::db_file table((dir / (name + ".dbf")).string());
    for (long k = 1; k <= table.reccount(); ++k) {
      table.go_to(k);
      sum += static_cast<double>(table.get_string("DATUM").size()) + table.get_real("LTEM") +
             table.get_real("NIED") + table.get_real("GLOB");
    }
  }
  return sum;
}

} // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (rounds < 1) {
    std::fprintf(stderr, "usage: weather_bench [rounds]\n");
    return 2;
  }
  const fs::path dir = fs::temp_directory_path() / ("weather-bench-" + std::to_string(getpid()));
  const fs::path synth = dir / "synth", plain = dir / "plain", durable = dir / "durable",
                 tables = dir / "tables";
  for (const auto& d : {synth, plain, durable, tables})
    fs::create_directories(d);
  write_whole(synth / "STATION.per",
              talix::weather::parameter_file_text(talix::fixtures::weather_station()));
  const std::string synth_prefix = synth.string() + "/";

  // WGSYNTH: one run gives the bytes the baselines write.
  run_program(talix::weather::wgsynth::run,
              {synth_prefix, "STATION", std::to_string(synth_years), "5"});
  std::vector<std::string> years;
  std::size_t bytes = 0;
  for (int j = 1; j <= synth_years; ++j) {
    years.push_back(read_whole(synth / ("sim" + std::to_string(j) + ".txt")));
    bytes += years.back().size();
  }
  // The generation alone, into memory: what WGSYNTH computes besides its files.
  const generator_parameters parameters = talix::fixtures::weather_station();
  std::array<talix::weather::wgsynth::month_coefficients, 12> months;
  for (int m = 1; m <= 12; ++m)
    months[static_cast<std::size_t>(m - 1)] = *talix::weather::wgsynth::coefficients(parameters, m);
  const auto generate = [&] {
    auto state = talix::weather::wgsynth::start_state(parameters, 5);
    std::size_t n = 0;
    for (int j = 1; j <= synth_years; ++j)
      n += talix::weather::wgsynth::simulate_year(*state, parameters, months, j)->size();
    if (n != bytes) {
      std::fprintf(stderr, "the generation differs from the run\n");
      std::exit(2);
    }
  };
  std::vector<double> synth_times, plain_times, durable_times, generate_times;
  for (int round = 0; round < rounds; ++round) {
    clear(plain);
    plain_times.push_back(seconds_of([&] { write_plainly(plain, years); }));
    clear(synth);
    synth_times.push_back(seconds_of([&] {
      run_program(talix::weather::wgsynth::run,
                  {synth_prefix, "STATION", std::to_string(synth_years), "5"});
    }));
    clear(durable);
    durable_times.push_back(seconds_of([&] { write_durably(durable, years); }));
    generate_times.push_back(seconds_of(generate));
  }

  // WGESTIM: 100 of those years as weather tables, one per year.
  std::vector<std::vector<std::string>> names;
  for (int j = 1; j <= estimation_years; ++j) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(years[static_cast<std::size_t>(j - 1)]);
    static const int length[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int day_number, month = 1, day = 0;
    double t, p, r;
    const int year = 1900 + j;
    while (in >> day_number >> t >> p >> r) {
      if (++day > length[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0)) day = 1, ++month;
      char datum[40];
      std::snprintf(datum, sizeof datum, "%04d%02d%02d", year, month, day);
      rows.push_back({datum, talix::format_fixed(t, 5, 1), talix::format_fixed(p, 5, 1),
                      talix::format_fixed(r, 6, 1)});
    }
    const std::string name = "W" + std::to_string(year);
    talix::db_file::create(
        (tables / (name + ".dbf")).string(),
        {{"DATUM", 'D', 8, 0}, {"LTEM", 'N', 5, 1}, {"NIED", 'N', 5, 1}, {"GLOB", 'N', 6, 1}}, rows,
        talix::table_date{1997, 3, 1});
    names.push_back({name});
  }
  talix::db_file::create((tables / "datlst.dbf").string(), {{"DATNAME", 'C', 12, 0}}, names,
                         talix::table_date{1997, 3, 1});
  const std::string tables_prefix = tables.string() + "/";
  std::vector<double> estimate_times, read_times, per_times;
  double checksum = 0;
  const std::string per = read_whole(synth / "STATION.per");
  for (int round = 0; round < rounds; ++round) {
    ::sync();
    read_times.push_back(seconds_of([&] { checksum += read_tables(tables); }));
    ::sync();
    per_times.push_back(seconds_of([&] { write_durably(durable, {per}); }));
    ::sync();
    estimate_times.push_back(seconds_of([&] {
      run_program(talix::weather::wgestim::run, {tables_prefix, tables_prefix, "EST"});
    }));
  }
  fs::remove_all(dir);

  const double plain_time = talix::bench::median(plain_times);
  const double synth_time = talix::bench::median(synth_times);
  const double durable_time = talix::bench::median(durable_times);
  const double generate_time = talix::bench::median(generate_times);
  const double read_time = talix::bench::median(read_times);
  const double estimate_time = talix::bench::median(estimate_times);
  const double per_time = talix::bench::median(per_times);
  std::printf("median of %d rounds\n", rounds);
  std::printf("WGSYNTH, %d years, %zu bytes in %d files\n", synth_years, bytes, synth_years);
  std::printf("  plain loop          %8.4f s\n", plain_time);
  std::printf("  durable plain loop  %8.4f s\n", durable_time);
  std::printf("  generation alone    %8.4f s\n", generate_time);
  std::printf("  wgsynth             %8.4f s\n", synth_time);
  std::printf("  ratio wgsynth / plain loop: %.2f (goal at most 3)\n", synth_time / plain_time);
  std::printf("  ratio wgsynth / durable plain loop: %.2f\n", synth_time / durable_time);
  std::printf("  ratio generation alone / plain loop: %.2f\n", generate_time / plain_time);
  std::printf("WGESTIM, %d tables of one year (checksum %.1f)\n", estimation_years,
              checksum / rounds);
  std::printf("  reading the tables  %8.4f s\n", read_time);
  std::printf("  wgestim             %8.4f s\n", estimate_time);
  std::printf("  durable write of one parameter file %8.4f s\n", per_time);
  std::printf("  ratio wgestim / reading: %.2f (goal at most 2)\n", estimate_time / read_time);
  std::printf("  ratio wgestim / (reading + durable write of its file): %.2f\n",
              estimate_time / (read_time + per_time));
  return 0;
}
