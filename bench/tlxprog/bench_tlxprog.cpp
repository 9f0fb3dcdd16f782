// Time of a TLXPROG job of 1000 entries against one of 100 entries (the baseline), both over the
// 50 fields of one database, run side by side: as the shell runs it (one process for the whole
// job) and in-process. The work per entry is the same in both jobs, so the time should grow
// linearly: the ratio may be at most 11.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "console.h"
#include "dbase_f.h"
#include "tlxprog.h"
#include "tlxprog_db.h"
#include "tlxstat.h"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

constexpr int field_count = 50;
constexpr int small_job = 100;
constexpr int large_job = 1000;
constexpr double limit = 11;

std::string field_id(int i) {
  return "___" + std::to_string(i + 1) + "0";
}

// A status of field i: every third with a growing crop, every third at rest, the rest bare.
talix::statrec status_of(int i) {
  talix::statrec s;
  s.schlag = field_id(i);
  s.tag = static_cast<std::int16_t>(60 + i);
  s.jahr = 2024;
  s.aos = {0, 500, 500, 400, 0, 0, 0};
  s.sos = {0, 5000, 5000, 4500, 0, 0, 0};
  for (int l = 1; l <= 20; ++l) {
    s.nin[l] = 30.0 / l + i % 7;
    s.amn[l] = l <= 3 ? 2 : 0;
    s.bofeu[l] = l <= 3 ? 33 : 27;
  }
  s.ops[1] = {{0, 300, 200, 100, 0, 0, 0}, 1};
  if (i % 2) s.ops[2] = {{0, 40, 20, 0, 0, 0, 0}, 2};
  if (i % 3 != 2) {
    s.pnr = static_cast<std::int16_t>(1 + i % 2);
    s.besruh = i % 3 == 1;
    s.nvirt = 200, s.kumpflent = 20, s.vegend = 200, s.wutief = 3;
  }
  return s;
}

void make_database(const fs::path& dir) {
  fs::create_directories(dir / "SYSDAT");
  talix::prog::fixture::parameter_tables((dir / "SYSDAT").string() + "/");
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < field_count; ++i)
    rows.push_back({std::to_string(i + 1), "0", "20.0"});
  talix::db_file::create((dir / "FDABENCH.dbf").string(),
                         {{"SNR", 'N', 4, 0}, {"UTLG", 'N', 2, 0}, {"IMMISSION", 'N', 7, 1}}, rows);
  const std::string catalog = (dir / "S__BENCH.stc").string();
  talix::create(catalog);
  for (int i = 0; i < field_count; ++i) {
    int n = 0;
    talix::status_schreiben(catalog, status_of(i), n);
  }
}

// A job of `entries` lines that go round the fields.
void write_job(const fs::path& file, int entries) {
  std::ofstream out(file, std::ios::binary);
  for (int k = 0; k < entries; ++k) {
    const int i = k % field_count;
    out << field_id(i) << (i % 4 == 3 ? " TIEF" : " LS1") << " BENCH " << i + 1
        << " 0.12 5 -1.2 Feld" << i + 1 << " 30\r\n";
  }
}

} // namespace

int main(int argc, char** argv) {
  // Optional arguments: the tlxprog executable (default: beside this program) and the number of
  // repetitions (default 5; the median counts).
  const std::string exe =
      argc > 1 ? fs::absolute(argv[1]).string() : talix::bench::program_beside_self("tlxprog");
  const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  const fs::path dir = fs::temp_directory_path() / ("tlxprog-bench-" + std::to_string(::getpid()));
  make_database(dir);
  write_job(dir / "SMALL.PRO", small_job);
  write_job(dir / "LARGE.PRO", large_job);

  int worst = 0;
  for (const bool as_process : {true, false}) {
    std::vector<double> small, large;
    for (int r = 0; r < reps; ++r) {
      for (const bool is_large : {false, true}) {
        const std::string job = is_large ? "large.pro" : "small.pro";
        const auto t0 = clock_type::now();
        // The data path on the command line, as the shell gives it.
        const std::vector<std::string> args = {"PFAD=" + dir.string(), job,
                                               (dir / "OUT.PXT").string()};
        int code = 0;
        if (as_process) {
          code = talix::bench::run_child(exe, args, {dir, true}).exit_code;
        } else {
          talix::install_virtual_console();
          code = talix::bench::run_in_process(talix::prog::run, args);
        }
        const double s = std::chrono::duration<double>(clock_type::now() - t0).count();
        if (code != 0) {
          std::fprintf(stderr, "tlxprog ended with code %d\n", code);
          fs::remove_all(dir);
          return 2;
        }
        (is_large ? large : small).push_back(s);
      }
    }
    const double ts = talix::bench::median(small), tl = talix::bench::median(large);
    const double ratio = tl / ts;
    std::printf("tlxprog (%s)  %4d entries: %8.1f ms  %4d entries: %8.1f ms  %7.0f entries/s  "
                "ratio %.2f (limit %.0f)\n",
                as_process ? "process   " : "in-process", small_job, ts * 1000, large_job,
                tl * 1000, large_job / tl, ratio, limit);
    if (as_process && ratio > limit) worst = 1;
  }
  fs::remove_all(dir);
  return worst;
}
