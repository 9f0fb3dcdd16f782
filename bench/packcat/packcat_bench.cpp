// Times PACKCAT on a large synthetic catalog against cp of the same file, run side by side in
// one session, and compares PACKCAT's peak memory with the size of the catalog.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "catgen.h"

namespace fs = std::filesystem;
using talix::bench::median;

namespace {

// Finds the first KEY=value argument whose key matches after upper-casing, so "n=100" answers key
// "N" with 100; key must be passed upper-case, arguments without '=' are skipped, and std::stol
// throws on a value that is not a number.
long arg_value(const std::vector<std::string>& args, const std::string& key, long fallback) {
  for (const auto& a : args) {
    std::string k = a.substr(0, a.find('='));
    for (char& c : k)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (k == key && a.find('=') != std::string::npos) return std::stol(a.substr(a.find('=') + 1));
  }
  return fallback;
}

// Unlike arg_value, this match is case-sensitive; a missing key yields an empty string, which main
// takes as a request for its own folder.
std::string arg_text(const std::vector<std::string>& args, const std::string& key) {
  for (const auto& a : args)
    if (a.rfind(key + "=", 0) == 0) return a.substr(key.size() + 1);
  return {};
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << "packcat_bench [N=32767] [M=3000] [L=4] [RUNS=7] [DIR=<folder>]\n"
                 "  Writes a catalog of N statuses of M fields (mean chain length L) with catgen\n"
                 "  into DIR (default: a new folder under $TMPDIR or /tmp, removed afterwards),\n"
                 "  then runs cp and packcat on it RUNS times each, alternating, and prints the\n"
                 "  median times, their ratio (goal <= 3) and packcat's peak memory as a ratio\n"
                 "  to the catalog size (goal <= 2).\n";
    return 0;
  }
  talix::catgen::mix_layout mix;
  mix.elements = static_cast<int>(arg_value(args, "N", 32767));
  mix.fields = static_cast<int>(arg_value(args, "M", 3000));
  mix.mean_chain = static_cast<int>(arg_value(args, "L", 4));
  // RUNS of 0 or below is raised to 1, so every median has at least one time.
  const int runs = static_cast<int>(std::max(1L, arg_value(args, "RUNS", 7)));

  fs::path dir = arg_text(args, "DIR");
  // A missing DIR and an empty "DIR=" both give a fresh folder that is removed at the end; a given
  // folder is kept.
  const bool own_dir = dir.empty();
  if (own_dir) {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer of pattern; an empty
    // TMPDIR counts as unset.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/packcat-bench-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      return 1;
    }
    dir = pattern;
  }
  // Creates a given DIR that does not exist yet; for the mkdtemp folder it changes nothing.
  fs::create_directories(dir);
  const std::string packcat = talix::bench::program_beside_self("packcat");

  const fs::path pristine = dir / "pristine.stc";
  const int chains = talix::catgen::write_mix(pristine.string(), mix);
  const auto size = static_cast<double>(fs::file_size(pristine));
  std::printf("catalog: %d statuses of %d fields in %d chains, %.0f bytes, in %s\n", mix.elements,
              mix.fields, chains, size, dir.c_str());

  std::vector<double> cp_times, pack_times, cp_cpu, pack_cpu;
  long pack_rss = 0, cp_rss = 0;
  for (int i = 0; i < runs; ++i) {
    // The working catalog is restored from the pristine one before each run, so every packcat run
    // gets the same input, and no S__BENCH.bak or copy.stc from the previous run is left.
    fs::copy_file(pristine, dir / "S__BENCH.stc", fs::copy_options::overwrite_existing);
    fs::remove(dir / "S__BENCH.bak");
    fs::remove(dir / "copy.stc");
    talix::bench::child_run cp, pack;
    // Alternate the order, so neither profits from the other one's cache state.
    auto run_cp = [&] {
      // The file names are relative, so both children run with dir as their working folder.
      cp = talix::bench::run_child("/bin/cp", {"pristine.stc", "copy.stc"}, {dir});
    };
    auto run_pack = [&] { pack = talix::bench::run_child(packcat, {"S__BENCH"}, {dir}); };
    // Even runs start with cp, odd runs with packcat.
    if (i % 2 == 0)
      run_cp(), run_pack();
    else
      run_pack(), run_cp();
    // Any failing run ends the benchmark at once, and then a folder of its own is not removed.
    if (cp.exit_code != 0 || pack.exit_code != 0) {
      std::fprintf(stderr, "run %d failed: cp exit %d, packcat exit %d\n", i + 1, cp.exit_code,
                   pack.exit_code);
      return 1;
    }
    cp_times.push_back(cp.seconds);
    pack_times.push_back(pack.seconds);
    cp_cpu.push_back(cp.cpu_seconds);
    pack_cpu.push_back(pack.cpu_seconds);
    // Peak memory is the maximum over all runs, not a median.
    pack_rss = std::max(pack_rss, pack.max_rss_kb);
    cp_rss = std::max(cp_rss, cp.max_rss_kb);
  }
  // The catalog as the last packcat run left it.
  const auto compacted = static_cast<double>(fs::file_size(dir / "S__BENCH.stc"));

  const double t_cp = median(cp_times), t_pack = median(pack_times);
  const double time_ratio = t_pack / t_cp;
  // max_rss_kb is in KiB, so 20000 KiB for a catalog of 10485760 bytes gives 20000 × 1024 /
  // 10485760 ≈ 1.95.
  const double memory_ratio = static_cast<double>(pack_rss) * 1024.0 / size;
  std::printf("compacted catalog: %.0f bytes (%.0f elements)\n", compacted, compacted / 885);
  std::printf("runs: %d, median time: cp %.4f s, packcat %.4f s\n", runs, t_cp, t_pack);
  std::printf("time ratio packcat/cp:            %.2f  (goal <= 3) %s\n", time_ratio,
              time_ratio <= 3 ? "met" : "MISSED");
  // Processor time is steadier than wall time on a busy machine; shown for comparison.
  std::printf("median processor time: cp %.4f s, packcat %.4f s (ratio %.2f)\n", median(cp_cpu),
              median(pack_cpu), median(pack_cpu) / std::max(median(cp_cpu), 1e-6));
  std::printf("peak memory: packcat %ld KiB, cp %ld KiB\n", pack_rss, cp_rss);
  std::printf("memory ratio packcat/catalog size: %.2f  (goal <= 2) %s\n", memory_ratio,
              memory_ratio <= 2 ? "met" : "MISSED");
  // Reached only when every run succeeded.
  if (own_dir) fs::remove_all(dir);
  return 0;
}
