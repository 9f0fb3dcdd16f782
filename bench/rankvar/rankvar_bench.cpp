// Times RANKVAR on a variant list of 50 variants of 1000 values each against one of 5 variants,
// both run side by side in this process, and prints the ratio.
//
//   rankvar_bench [variants] [values] [rounds]
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "dbase_f.h"
#include "numtext.h"

namespace {

namespace fs = std::filesystem;
using talix::format_fixed;

constexpr talix::table_date fixed_date{2024, 1, 1};

// A result table of n values from 0 to about 100, spread a little differently per variant, so
// that the variants dominate, are dominated or cross the standard.
void write_results(const fs::path& path, int n, int variant) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(n);
  unsigned noise = 12345u + static_cast<unsigned>(variant);
  const double shift = (variant % 7) * 2.0, spread = 20 + (variant % 5) * 4;
  for (int k = 0; k < n; ++k) {
    noise = noise * 1103515245u + 12345u;
    const double u = ((noise >> 16) % 10000) / 10000.0;
    rows.push_back({format_fixed(std::max(0.0, 45 + shift + spread * (2 * u - 1)), 12, 5)});
  }
  talix::db_file::create(path.string(), {{"WERT", 'N', 12, 5}}, rows, fixed_date);
}

// A folder with the list VARLIST.dbf of the standard and `variants` variants, all plotted.
fs::path variant_folder(const fs::path& root, int variants, int values) {
  const fs::path dir = root / ("v" + std::to_string(variants));
  fs::create_directories(dir);
  std::vector<std::vector<std::string>> list = {{"STD", "S", "", "", "T"}};
  write_results(dir / "STD.dbf", values, 0);
  for (int v = 1; v <= variants; ++v) {
    const std::string name = "V" + std::to_string(v);
    list.push_back({name, "B", "", "", "T"});
    write_results(dir / (name + ".dbf"), values, v);
  }
  talix::db_file::create((dir / "VARLIST.dbf").string(),
                         {{"VARIANTE", 'C', 10, 0},
                          {"STATUS", 'C', 1, 0},
                          {"DOMINANZ", 'C', 2, 0},
                          {"SUMME", 'N', 12, 2},
                          {"GRAFIK", 'C', 1, 0}},
                         list, fixed_date);
  return dir;
}

} // namespace

using talix::bench::timings;

int main(int argc, char** argv) {
  const int variants = argc > 1 ? std::atoi(argv[1]) : 50;
  const int values = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
  if (variants < 10 || values < 1 || rounds < 1) {
    std::fprintf(stderr, "usage: rankvar_bench [variants, at least 10] [values] [rounds]\n");
    return 2;
  }
  const std::string rankvar = talix::bench::program_beside_self("rankvar");
  const fs::path root = fs::temp_directory_path() / ("rankvar-bench-" + std::to_string(getpid()));
  const fs::path large = variant_folder(root, variants, values);
  const fs::path small = variant_folder(root, variants / 10, values);

  // Each round ranks the small list and the large one; RANKVAR rewrites DOMINANZ, SUMME and the
  // plot file in place, so every round does the same work.
  timings small_run, large_run;
  const std::vector<std::string> args = {"D=VARLIST", "F=WERT", "K=1"};
  for (int round = 0; round < rounds; ++round) {
    small_run.run(rankvar, args, small);
    large_run.run(rankvar, args, large);
  }
  fs::remove_all(root);

  std::printf("variant lists of %d and %d variants of %d values; median of %d rounds\n", variants,
              variants / 10, values, rounds);
  std::printf("                 wall        cpu\n");
  std::printf("rankvar %4d  %8.4f s %8.4f s\n", variants / 10, small_run.median_wall(),
              small_run.median_cpu());
  std::printf("rankvar %4d  %8.4f s %8.4f s\n", variants, large_run.median_wall(),
              large_run.median_cpu());
  std::printf("ratio %d / %d variants:  wall %.1f  cpu %.1f\n", variants, variants / 10,
              large_run.median_wall() / small_run.median_wall(),
              large_run.median_cpu() / small_run.median_cpu());
  return 0;
}
