// Two measures of RESGRAPH on a print file of 100 years x 365 days x 10 fields (about 40 MB):
//   - reading it into the series model, as a ratio to reading its bytes (both in this process);
//   - exporting the chart of the 10 fields as PNG with the built resgraph, as a ratio to gnuplot
//     plotting the same series from a data file to PNG (both as processes).
// Rounds alternate the two sides of each ratio, and the medians are compared.
//
//   resgraph_bench [rounds] [folder]
// With a folder the files are written there and kept (for a profiler), else in a temporary one.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "binfile.h"
#include "numtext.h"
#include "printfile.h"

namespace {

namespace fs = std::filesystem;
using talix::format_fixed;
using talix::format_int;

constexpr int fields = 10, years = 100, days = 365;
constexpr int month_length[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

std::string two_digits(int v) {
  return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

// The print file, and beside it the same series of characteristic 9 (soil temperature) for
// gnuplot: one block per field and year, x as RESGRAPH places it in output mode 1.
void write_files(const std::string& mxt_path, const std::string& data_path) {
  std::string mxt, data;
  mxt.reserve(45u << 20);
  unsigned noise = 4711;
  for (int f = 1; f <= fields; ++f) {
    for (int y = 0; y < years; ++y) {
      const int year = 1901 + y;
      std::string name = "F" + format_int(f, 0);
      name.resize(8, ' ');
      mxt += "  Programmschritt : " + format_int(y + 1, 3) + "   Jahr: " + format_int(year, 4) +
             "   Schlag:" + name + " Benchmark\r\n";
      if (f == 1 && y == 0) mxt += "  Datum  Tag ...\r\n  Einheiten ...\r\n";
      int month = 0, day_of_month = 0;
      for (int d = 1; d <= days; ++d) {
        if (++day_of_month > month_length[month]) day_of_month = 1, ++month;
        noise = noise * 1103515245u + 12345u;
        const double wobble = ((noise >> 16) % 1000) / 1000.0 - 0.5;
        const double season = std::sin((d - 110) * 2 * 3.141592653589793 / 365);
        const double temperature = 9 + 10 * season + 2 * wobble + f * 0.3; // degC
        mxt += "       " + two_digits(day_of_month) + "." + two_digits(month + 1) + ".";
        mxt += " " + format_int(d, 3) + " " + format_fixed(d * 0.4, 6, 2) + " " +
               format_int(static_cast<long>(50 * season), 4) + " " +
               format_fixed(temperature, 6, 2) + " " + format_fixed(25 + 5 * season, 5, 1);
        for (int t = 0; t < 6; ++t)
          mxt += " " + format_int(30 + 10 * t + static_cast<long>(20 * wobble), 4);
        for (int t = 0; t < 5; ++t)
          mxt += " " + format_int(d / (t + 2), 4);
        mxt += " " + format_fixed(30000 + d * 1.5, 8, 1) + " " + format_int(800, 4) + " " +
               format_int(1200 - d, 4) + " " + format_int(d / 3, 4) + "\r\n";
        data += format_int(y * 366 + d, 0) + " " + format_fixed(temperature, 0, 2) + "\n";
      }
      data += "\n";
    }
  }
  std::ofstream(mxt_path, std::ios::binary) << mxt;
  std::ofstream(data_path, std::ios::binary) << data;
}

std::string read_bytes(const std::string& path) {
  const auto f = talix::bin_file::open(path, talix::bin_file::mode::read);
  if (!f) std::exit(2);
  std::string bytes(f->size(), '\0');
  f->read_at(0, bytes.data(), bytes.size());
  return bytes;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double timed_run(const std::string& program, const std::vector<std::string>& args,
                 const fs::path& dir) {
  const talix::bench::child_run run = talix::bench::run_child(program, args, {dir, true});
  if (run.exit_code != 0) {
    std::fprintf(stderr, "%s failed with %d\n", program.c_str(), run.exit_code);
    std::exit(2);
  }
  return run.seconds;
}

bool gnuplot_at_hand() {
  return std::system("gnuplot --version >/dev/null 2>&1") == 0;
}

} // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  if (rounds < 1) {
    std::fprintf(stderr, "usage: resgraph_bench [rounds] [folder]\n");
    return 2;
  }
  const bool keep = argc > 2;
  const fs::path dir =
      keep ? fs::path(argv[2])
           : fs::temp_directory_path() / ("resgraph-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string mxt = (dir / "BENCH.MXT").string(), data = (dir / "bench.dat").string();
  write_files(mxt, data);
  std::printf("print file: %d fields x %d years x %d days, %ju bytes; median of %d rounds\n",
              fields, years, days, static_cast<std::uintmax_t>(fs::file_size(mxt)), rounds);

  // Reading: the bytes alone, then the bytes and the series model.
  std::vector<double> bytes_times, read_times;
  std::size_t day_count = 0;
  for (int round = 0; round < rounds; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    const std::string bytes = read_bytes(mxt);
    bytes_times.push_back(seconds_since(t0));
    t0 = std::chrono::steady_clock::now();
    talix::resgraph::print_data model;
    if (!talix::resgraph::read_print_file(read_bytes(mxt), model)) return 2;
    read_times.push_back(seconds_since(t0));
    day_count = model.days().size();
  }
  const double bytes_time = talix::bench::median(bytes_times);
  const double read_time = talix::bench::median(read_times);
  std::printf("read bytes      %9.4f s\n", bytes_time);
  std::printf("read print file %9.4f s  (%zu days)\n", read_time, day_count);
  std::printf("ratio read / bytes: %.1f\n", read_time / bytes_time);

  if (!gnuplot_at_hand()) {
    std::printf("gnuplot is not installed (Debian: gnuplot-nox); the export is not compared\n");
    if (!keep) fs::remove_all(dir);
    return 0;
  }
  std::ofstream(dir / "plot.gp") << "set terminal png size 640,480\n"
                                    "set output 'gnuplot.png'\n"
                                    "unset key\n"
                                    "plot 'bench.dat' with lines\n";
  const std::string resgraph = talix::bench::program_beside_self("resgraph");
  std::vector<double> export_times, gnuplot_times;
  for (int round = 0; round < rounds; ++round) {
    export_times.push_back(timed_run(resgraph,
                                     {"--export", "BENCH.MXT", "--field", "1,2,3,4,5,6,7,8,9,10",
                                      "--value", "9", "--colour", "-o", "resgraph.png"},
                                     dir));
    gnuplot_times.push_back(timed_run("gnuplot", {"plot.gp"}, dir));
  }
  const double export_time = talix::bench::median(export_times);
  const double gnuplot_time = talix::bench::median(gnuplot_times);
  std::printf("resgraph --export PNG %9.4f s\n", export_time);
  std::printf("gnuplot PNG           %9.4f s\n", gnuplot_time);
  std::printf("ratio resgraph / gnuplot: %.2f\n", export_time / gnuplot_time);
  if (!keep) fs::remove_all(dir);
  return 0;
}
