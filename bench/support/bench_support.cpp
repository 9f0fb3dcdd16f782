/*
 * Starts a program as a child process, waits for it with wait4 and reports its exit code, wall
 * time, processor time and peak memory. It can also run a program's body in this process, turning
 * a thrown process_end into its exit code. Other helpers find a program in this executable's
 * folder and take the median of timings. timings strings these together and ends the benchmark
 * with code 2 on the first failed run.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace talix::bench {

child_run run_child(const std::string& program, const std::vector<std::string>& args,
                    const child_options& options) {
  // execvp takes a null-terminated argv whose first entry is the program itself.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  child_run r;
  // The clock starts before the fork, so the wall time includes the fork and the exec.
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  // A failed fork returns exit_code -1 with zero times.
  if (pid < 0) return r;
  if (pid == 0) {
    // In the child, _exit ends the process without the parent's atexit handlers or a second flush
    // of its stdio buffers; 127 marks a failed chdir or exec.
    if (!options.dir.empty() && ::chdir(options.dir.c_str()) != 0) ::_exit(127);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0), ::dup2(null, 1);
    if (!options.keep_stderr) ::dup2(null, 2);
    ::setenv("TALIX_CONSOLE", "line", 1);
    ::execvp(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 is retried when a signal interrupts it; any other error returns exit_code -1.
  while (::wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) return r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto secs = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
  };
  r.cpu_seconds = secs(usage.ru_utime) + secs(usage.ru_stime);
  r.max_rss_kb = usage.ru_maxrss;
  // A child killed by signal 9 gives 128 + 9 = 137.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

int run_in_process(program_run run, const std::vector<std::string>& args) {
  try {
    return run(args);
  } catch (const process_end& e) {
    return e.code();
  }
}

std::string program_beside_self(const std::string& name) {
  return (std::filesystem::canonical("/proc/self/exe").parent_path() / name).string();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  // Example: {3, 1, 2} sorts to 1, 2, 3 and gives v[1] = 2; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void timings::run(const std::string& program, const std::vector<std::string>& args,
                  const std::filesystem::path& cwd) {
  // Standard error is kept, so a failing program's message is still shown.
  const child_run r = run_child(program, args, {cwd, true});
  if (r.exit_code != 0) {
    std::fprintf(stderr, "%s failed (%d)\n", program.c_str(), r.exit_code);
    std::exit(2);
  }
  wall.push_back(r.seconds);
  cpu.push_back(r.cpu_seconds);
}

} // namespace talix::bench
