// Times TABULATE on result files of 100 000 and 10 000 data lines against reading the larger
// file with cat, all run side by side in this process, and prints the ratios.
//
//   tabulate_bench [lines] [rounds]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "dbase_f.h"
#include "numtext.h"

namespace {

namespace fs = std::filesystem;
using talix::format_fixed;
using talix::pad_left;
using talix::pad_right;

// Ten characteristics, each in a field of 10 columns.
constexpr int characteristics = 10, field_width = 10;

// A result file as the simulation model writes it: title, attribute lines, the "*" line, the
// column header and one data line per day with made-up values that differ from line to line.
std::string result_file(int lines) {
  std::string out = "Ergebnisse der Variante V (Benchmark)\r\n";
  for (int a = 1; a <= characteristics; ++a)
    out += pad_left(std::to_string(a), 2) + "  " + pad_right("Merkmal " + std::to_string(a), 23) +
           "(F)" + std::string(34, ' ') + pad_left("1.0", 5) + " kg/ha\r\n";
  out += std::string(60, '*') + "\r\n";
  out += "Datum     ";
  for (int a = 1; a <= characteristics; ++a)
    out += pad_left("M" + std::to_string(a) + "]", field_width);
  out += "\r\n";
  unsigned noise = 12345;
  for (int k = 0; k < lines; ++k) {
    char date[16];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", k % 28 + 1, k / 28 % 12 + 1, 1900 + k / 336);
    out += date;
    for (int a = 0; a < characteristics; ++a) {
      noise = noise * 1103515245u + 12345u;
      out += pad_left(format_fixed(((noise >> 16) % 100000) / 100.0, 0, 2), field_width);
    }
    out += "\r\n";
  }
  return out;
}

// A data folder with the variant list (one variant V) and its result file.
fs::path data_folder(const fs::path& root, int lines) {
  const fs::path dir = root / ("daten" + std::to_string(lines));
  fs::create_directories(dir);
  talix::db_file::create((dir / "stdmlst.dbf").string(), {{"VARIANTE", 'C', 10, 0}}, {{"V"}},
                         talix::table_date{2024, 1, 1});
  std::ofstream(dir / "V.res", std::ios::binary) << result_file(lines);
  return dir;
}

} // namespace

using talix::bench::timings;

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  if (lines < 10 || rounds < 1) {
    std::fprintf(stderr, "usage: tabulate_bench [lines, at least 10] [rounds]\n");
    return 2;
  }
  const std::string tabulate = talix::bench::program_beside_self("tabulate");
  const fs::path root = fs::temp_directory_path() / ("tabulate-bench-" + std::to_string(getpid()));
  const fs::path large = data_folder(root, lines), small = data_folder(root, lines / 10);
  const fs::path out = root / "out";
  fs::create_directories(out);

  // Each round reads the large result file with cat (the baseline), then converts the large and
  // the small file, each TABULATE run writing V.dbf into the output folder.
  timings cat, large_run, small_run;
  for (int round = 0; round < rounds; ++round) {
    cat.run("cat", {(large / "V.res").string()});
    large_run.run(tabulate, {"M3", large.string() + "/"}, out);
    small_run.run(tabulate, {"M3", small.string() + "/"}, out);
  }
  const auto res_size = fs::file_size(large / "V.res");
  fs::remove_all(root);

  std::printf("result file: %d data lines of %d characteristics, %ju bytes; median of %d rounds\n",
              lines, characteristics, static_cast<std::uintmax_t>(res_size), rounds);
  std::printf("                     wall        cpu\n");
  std::printf("cat               %8.4f s %8.4f s\n", cat.median_wall(), cat.median_cpu());
  std::printf("tabulate %7d  %8.4f s %8.4f s\n", lines, large_run.median_wall(),
              large_run.median_cpu());
  std::printf("tabulate %7d  %8.4f s %8.4f s\n", lines / 10, small_run.median_wall(),
              small_run.median_cpu());
  std::printf("ratio tabulate / cat at %d lines:  wall %.1f  cpu %.1f\n", lines,
              large_run.median_wall() / cat.median_wall(),
              large_run.median_cpu() / cat.median_cpu());
  std::printf("ratio tabulate %d / %d lines:  wall %.1f  cpu %.1f\n", lines, lines / 10,
              large_run.median_wall() / small_run.median_wall(),
              large_run.median_cpu() / small_run.median_cpu());
  return 0;
}
