#pragma once
// Helpers shared by the benchmarks: starting a built program and timing it, running a program's
// body in this process, and the median of repeated timings.
#include <filesystem>
#include <string>
#include <vector>

#include "process.h"

namespace talix::bench {

// What one run of a started program cost.
struct child_run {
  int exit_code = -1;     // 128 + the signal when a signal ended it; -1 when it could not start
  double seconds = 0;     // wall time from the start to the end of the child
  double cpu_seconds = 0; // user and system time of the child
  long max_rss_kb = 0;    // peak resident memory of the child
};

struct child_options {
  std::filesystem::path dir; // working folder of the child; empty: the current one
  bool keep_stderr = false;  // otherwise standard error goes to /dev/null with the output
};

// Starts `program` (a path, or a name looked up on PATH) with `args`, standard input and output
// on /dev/null and the line console, and waits for it to end.
child_run run_child(const std::string& program, const std::vector<std::string>& args,
                    const child_options& options = {});

// Runs a program's body in this process; returns its exit code, also when it ended by
// process_end.
int run_in_process(program_run run, const std::vector<std::string>& args);

// The path of a built program in the folder of this benchmark's executable.
std::string program_beside_self(const std::string& name);

// The median of the timings (the mean of the middle two for an even count); 0 for none.
double median(std::vector<double> v);

// Wall and processor times of repeated runs of started programs; a failed run ends the benchmark
// with code 2.
struct timings {
  std::vector<double> wall, cpu;
  void run(const std::string& program, const std::vector<std::string>& args,
           const std::filesystem::path& cwd = {});
  double median_wall() const { return median(wall); }
  double median_cpu() const { return median(cpu); }
};

} // namespace talix::bench
