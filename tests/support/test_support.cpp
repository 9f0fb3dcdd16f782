/*
 * Gives the tests scratch folders that remove themselves, whole-file reads and writes, paths to
 * built programs and sources, and ways to run those programs as child processes. run_program puts
 * the input in a scratch folder, forks, points the child's standard streams at files there and
 * execs the program, then waits and reads the files back. run_program_on_full_disk reads output
 * through pipes instead, because the file size limit it sets in the child would also cut output
 * written to files. Both report a death by signal as 128 plus the signal number. run_to_end and
 * failure_transcript work on the virtual console that install_virtual_console sets up.
 */
#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "console.h"
#include "process.h"

namespace talix::test {

namespace fs = std::filesystem;

// Up to 100 random names are tried; create_directory returns false when the name already exists,
// so a clash moves on to the next draw instead of sharing another test's folder.
scratch_dir::scratch_dir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = fs::temp_directory_path() / ("talix-test-" + std::to_string(rd()));
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch folder");
}

scratch_dir::~scratch_dir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  // Streaming the whole buffer copies every byte, zeros included, since the file was opened in
  // binary mode.
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << bytes;
}

// Each value becomes one char, so bytes({0x41, 200}) is "A" followed by the byte 0xC8.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int b : values)
    s += static_cast<char>(b);
  return s;
}

// CTest hands a test only the first of several ENVIRONMENT settings that test discovery passes,
// so the build also compiles the folders in as defaults.
#ifndef TALIX_DEFAULT_BIN
#define TALIX_DEFAULT_BIN "bin"
#endif
#ifndef TALIX_DEFAULT_SOURCE
#define TALIX_DEFAULT_SOURCE "."
#endif

namespace {
// Tests run under the C locale, as CI does, so a program that depends on a UTF-8 locale in the
// environment fails here first. Set before any test starts.
const bool c_locale_set = [] {
  ::setenv("LANG", "C", 1);
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_CTYPE");
  return true;
}();
} // namespace

// With TALIX_BIN unset, program_path("catgen") gives "bin/catgen" from the compiled-in default; an
// empty name gives the folder with a trailing '/'.
std::string program_path(const std::string& name) {
  const char* bin = std::getenv("TALIX_BIN");
  return std::string(bin ? bin : TALIX_DEFAULT_BIN) + "/" + name;
}

std::string source_path(const std::string& relative) {
  const char* src = std::getenv("TALIX_SOURCE");
  return std::string(src ? src : TALIX_DEFAULT_SOURCE) + "/" + relative;
}

run_result run_program(const std::string& name, const std::vector<std::string>& args,
                       const std::string& dir, const std::string& input,
                       const std::vector<std::string>& env, unsigned time_limit) {
  // The folder holds the three stream files and is removed on return, after the output has been
  // read back.
  scratch_dir io;
  const std::string in_path = io / "stdin", out_path = io / "stdout", err_path = io / "stderr";
  write_file(in_path, input);
  const std::string exe = program_path(name);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Exit code 127 from the child before exec marks a setup failure, the same code a failed execv
    // leaves.
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    const int in = ::open(in_path.c_str(), O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0), ::dup2(out, 1), ::dup2(err, 2);
    ::setenv("TALIX_CONSOLE", "line", 1);
    // Each setting is split at its first '=', so "A=B=C" sets A to "B=C".
    for (const auto& e : env) {
      const auto eq = e.find('=');
      ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    // execv needs a null-terminated argv with the program path first; the pointers stay valid
    // because exe and args outlive the call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The alarm outlives exec; the program does not catch it.
    if (time_limit > 0) {
      // SIGALRM goes back to its default action so that an ignored SIGALRM inherited from the test
      // process does not survive exec and keep the alarm from ending the program.
      std::signal(SIGALRM, SIG_DFL);
      ::alarm(time_limit);
    }
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  run_result r;
  // A program ended by the alarm reports 128 + 14 = 142; a normal exit reports its own status.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  return r;
}

std::vector<std::string> without_locks() {
  // A sanitizer runtime wants to come first among the libraries; the preloaded one comes before
  // it here and has no part in what it checks.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // An existing ASAN_OPTIONS is kept and extended: "detect_leaks=0" becomes
  // "detect_leaks=0:verify_asan_link_order=0", while an unset or empty one gives the new option
  // alone.
  return {std::string("LD_PRELOAD=") + TALIX_NO_LOCKS_LIBRARY,
          "ASAN_OPTIONS=" + std::string(asan && *asan ? std::string(asan) + ":" : "") +
              "verify_asan_link_order=0"};
}

run_result run_program_on_full_disk(const std::string& name, const std::vector<std::string>& args,
                                    const std::string& dir, unsigned long max_bytes) {
  const std::string exe = program_path(name);
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0), ::dup2(out[1], 1), ::dup2(err[1], 2);
    ::close(out[0]), ::close(out[1]), ::close(err[0]), ::close(err[1]);
    ::setenv("TALIX_CONSOLE", "line", 1);
    // With the default action, the first write past the limit ends the program by SIGXFSZ, as
    // under a shell; an ignored SIGXFSZ would make the write fail with EFBIG instead.
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit changes and the hard limit read back stays; setrlimit refuses a soft
    // limit above the hard one, and the child then exits with 127.
    limit.rlim_cur = max_bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]), ::close(err[1]);
  run_result r;
  // Both pipes are read as the program fills them, so neither can stall it.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  // A pipe stays counted until it reads end-of-file or fails with anything but EINTR; the parent
  // closes its write ends first so that end-of-file arrives once the program and its children have
  // closed theirs.
  int open_pipes = 2;
  while (open_pipes > 0) {
    // A failed poll, for example one cut short by a signal, is simply tried again.
    if (::poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  // The wait comes only after both pipes are drained, so a program that fills a pipe is never
  // waited on while it is blocked.
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// A process_end thrown by the action gives the code; when the action returns, the code stays -1,
// and any other exception leaves run_to_end unhandled.
ending run_to_end(const std::function<void()>& action, std::string_view keys) {
  virtual_presenter& screen = install_virtual_console();
  screen.push_keys(keys);
  ending e;
  try {
    action();
  } catch (const process_end& end) {
    e.code = end.code();
  }
  e.transcript = screen.transcript;
  return e;
}

// The old soft limit and SIGXFSZ disposition are saved first so the destructor can put both back;
// ignoring SIGXFSZ turns a write past bytes into an EFBIG failure.
file_size_limit::file_size_limit(unsigned long bytes) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("getrlimit");
  old_soft_ = limit.rlim_cur;
  old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit");
}

file_size_limit::~file_size_limit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = old_soft_;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  // The handler comes back only after the old limit, so no write between the two steps meets a
  // default SIGXFSZ under the lowered limit.
  std::signal(SIGXFSZ, old_handler_);
}

std::string failure_transcript() {
  // The cast relies on the current view being the virtual_presenter that run_to_end installed.
  return static_cast<virtual_presenter&>(con().view()).failures;
}

} // namespace talix::test
