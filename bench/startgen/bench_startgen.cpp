// Time per field of STARTGEN on a database of 20 fields (the baseline) and of 2000 fields, run
// side by side: once as the shell runs it (one process per field) and once in-process (the
// program's own work without process start). The larger database may cost at most 1.5 times as
// much per field.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "console.h"
#include "dbase_f.h"
#include "numtext.h"
#include "startgen.h"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

constexpr double limit = 1.5;

std::string num(double v, int d) {
  return talix::format_fixed(v, 0, d);
}

// The field identifier of field number i, sub-field 0.
std::string field_id(int i) {
  return "___" + std::to_string(i) + "0";
}

// A database of `fields` fields on three sites in `dir`.
void make_database(const fs::path& dir, int fields) {
  using talix::db_file;
  fs::create_directories(dir / "sysdat");
  const std::string sys = (dir / "sysdat").string() + "/";
  db_file::create(sys + "TLXAPARM.DBF",
                  {{"NAME", 'C', 10, 0}, {"K_STAB", 'N', 10, 5}, {"K_AKT", 'N', 10, 5}},
                  {{"ALT", "0.01000", "0.01000"}, {"NORM", "0.02000", "0.01000"}});
  std::vector<talix::field_spec> hl{{"NAME", 'C', 10, 0}};
  for (const char* n : {"KRUME", "NIN0", "K_NIN", "FKAP", "K_FKAP", "PWP", "K_PWP", "TSD", "K_TSD",
                        "TRD", "K_TRD", "HKAP", "FAT", "LAMBDA", "CT"})
    hl.push_back({n, 'N', 8, 3});
  db_file::create(sys + "tlxhrzn.dbf", hl,
                  {{"AP", "1", "12", "4", "36", "2", "12", "1", "2.6", "-0.02", "1.45", "-0.08",
                    "0.9", "14", "0.35", "1.2"},
                   {"BV", "0", "6", "2", "34", "1.5", "14", "0.8", "2.65", "-0.01", "1.55", "-0.05",
                    "0.8", "18", "0.3", "0.4"},
                   {"C", "0", "3", "1", "30", "1", "10", "0.5", "2.65", "0", "1.6", "-0.03", "0.7",
                    "12", "0.25", "0.1"}});
  db_file::create(sys + "tlxprfl.dbf",
                  {{"NAME", 'C', 10, 0},
                   {"HANZ", 'N', 2, 0},
                   {"H1", 'N', 3, 0},
                   {"H2", 'N', 3, 0},
                   {"H3", 'N', 3, 0},
                   {"HRZ1", 'C', 10, 0},
                   {"HRZ2", 'C', 10, 0},
                   {"HRZ3", 'C', 10, 0},
                   {"DR_DEPTH", 'N', 3, 0},
                   {"DR_EFFCT", 'N', 5, 2}},
                  {{"LOESS", "3", "3", "8", "20", "AP", "BV", "C", "0", "0.00"},
                   {"SAND", "2", "3", "12", "", "AP", "C", "", "0", "0.00"},
                   {"TIEF", "2", "3", "25", "", "AP", "C", "", "9", "0.40"}});
  const char* sites[] = {"LOESS", "SAND", "TIEF"};
  std::vector<std::vector<std::string>> rows;
  for (int i = 1; i <= fields; ++i)
    rows.push_back({num(i, 0), "0", num(1 + i % 3, 2), num(1 + (i % 7) * 0.2, 2), "20.0",
                    num(550 + i % 200, 0), num(8 + (i % 5) * 0.3, 2), "75.0", sites[i % 3],
                    "20230901", "", ""});
  db_file::create((dir / "FDABENCH.DBF").string(),
                  {{"SNR", 'N', 5, 0},
                   {"UTLG", 'N', 2, 0},
                   {"NLEVEL", 'N', 6, 2},
                   {"CREP", 'N', 8, 2},
                   {"IMMISSION", 'N', 6, 1},
                   {"NIED", 'N', 6, 0},
                   {"LTEM", 'N', 6, 2},
                   {"NFK0", 'N', 6, 1},
                   {"STANDORT", 'C', 10, 0},
                   {"STARTDAT", 'D', 8, 0},
                   {"STATUSANF", 'N', 6, 0},
                   {"STATUSEND", 'N', 6, 0}},
                  rows);
}

// Seconds per field for one pass over every field of a fresh database, in random field order.
double pass(const fs::path& root, int fields, bool as_process, const std::string& exe,
            unsigned seed) {
  const fs::path dir = root / (std::to_string(fields) + (as_process ? "p" : "i"));
  fs::remove_all(dir);
  make_database(dir, fields);
  std::vector<int> order(fields);
  for (int i = 0; i < fields; ++i)
    order[i] = i + 1;
  std::shuffle(order.begin(), order.end(), std::mt19937(seed));
  const auto start = clock_type::now();
  for (int i : order) {
    const std::vector<std::string> args = {"DB=BENCH", "S=" + field_id(i), "PTH=" + dir.string()};
    const int code = as_process ? talix::bench::run_child(exe, args).exit_code
                                : talix::bench::run_in_process(talix::startgen::run, args);
    if (code != 0) {
      std::fprintf(stderr, "bench_startgen: startgen ended with %d for field %s\n", code,
                   field_id(i).c_str());
      std::exit(2);
    }
  }
  const double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
  fs::remove_all(dir);
  return seconds / fields;
}

} // namespace

int main(int argc, char** argv) {
  // Optional arguments: the startgen executable (default: beside this program) and the number
  // of repetitions of each pass (default 3; the median counts).
  const std::string exe = argc > 1 ? argv[1] : talix::bench::program_beside_self("startgen");
  const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  if (!fs::exists(exe)) {
    std::fprintf(stderr, "bench_startgen: %s not found (build the target startgen)\n", exe.c_str());
    return 2;
  }
  talix::install_virtual_console();
  const fs::path root =
      fs::temp_directory_path() / ("bench-startgen-" + std::to_string(::getpid()));
  fs::create_directories(root);

  bool over = false;
  for (const bool as_process : {true, false}) {
    std::vector<double> small, large;
    for (int r = 0; r < reps; ++r) {
      // Side by side: the baseline and the large database alternate.
      small.push_back(pass(root, 20, as_process, exe, 1000 + r));
      large.push_back(pass(root, 2000, as_process, exe, 2000 + r));
    }
    const double s = talix::bench::median(small), l = talix::bench::median(large), ratio = l / s;
    std::printf("startgen %-11s   20 fields: %8.3f ms per field   2000 fields: %8.3f ms per "
                "field   ratio %.2f (limit %.1f)%s\n",
                as_process ? "(process)" : "(in-process)", s * 1e3, l * 1e3, ratio, limit,
                ratio > limit ? "  OVER" : "");
    // The limit is on the program as the shell runs it.
    if (as_process && ratio > limit) over = true;
  }
  fs::remove_all(root);
  return over ? 1 : 0;
}
