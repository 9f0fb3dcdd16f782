/*
 * Runs one command through the host interpreter in a forked child, using two pipes. One pipe
 * carries the child's standard output and standard error back to the parent. The other is
 * close-on-exec and carries an errno when chdir or execv fails. The parent reads output to end of
 * file, then reads the report pipe: a whole int there means the start failed, and nothing there
 * means exec succeeded. Last, it reaps the child and turns the wait status into an exit code.
 */
#include "command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace talix {

namespace {

bool executable(const char* path) {
  return path != nullptr && *path != '\0' && ::access(path, X_OK) == 0;
}

} // namespace

std::string command_interpreter() {
  for (const char* name : {"COMSPEC", "SHELL"})
    if (const char* v = std::getenv(name); executable(v)) return v;
  return "/bin/sh";
}

bool program_exists(const std::string& name) {
  if (name.empty()) return false;
  // A name with a slash is checked as the path given, without searching PATH.
  if (name.find('/') != std::string::npos) return executable(name.c_str());
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "/usr/bin:/bin";
  std::size_t pos = 0;
  // The bound `pos <= size` lets a trailing colon yield one more empty entry, and empty entries
  // stand for the current directory, so "/bin::/usr/bin" tries /bin, ., then /usr/bin.
  while (pos <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', pos), folders.size());
    const std::string folder = end > pos ? folders.substr(pos, end - pos) : ".";
    if (executable((folder + "/" + name).c_str())) return true;
    pos = end + 1;
  }
  return false;
}

command_result run_command(const std::string& command, const std::string& dir) {
  command_result r;
  const std::string shell = command_interpreter();
  int out[2], report[2];
  if (::pipe(out) != 0) {
    r.error = errno;
    return r;
  }
  // Close-on-exec makes a successful execv close the child's write end, so the parent's read of
  // this pipe then returns 0 instead of an errno.
  if (::pipe2(report, O_CLOEXEC) != 0) {
    r.error = errno;
    ::close(out[0]), ::close(out[1]);
    return r;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    r.error = errno;
    ::close(out[0]), ::close(out[1]), ::close(report[0]), ::close(report[1]);
    return r;
  }
  if (pid == 0) {
    // The child: output into the pipe, input from nowhere; a failed start is reported through
    // the second pipe, which closes by itself when exec succeeds.
    const int null_in = ::open("/dev/null", O_RDONLY);
    if (null_in >= 0) ::dup2(null_in, 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[0]), ::close(out[1]);
    int err = 0;
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) err = errno;
    if (err == 0) {
      const char* argv[] = {shell.c_str(), "-c", command.c_str(), nullptr};
      ::execv(shell.c_str(), const_cast<char* const*>(argv));
      err = errno;
    }
    [[maybe_unused]] const ssize_t n = ::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(out[1]), ::close(report[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      r.output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(out[0]);
  int err = 0;
  const bool failed = ::read(report[0], &err, sizeof err) == static_cast<ssize_t>(sizeof err);
  ::close(report[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (failed) {
    r.error = err;
    return r;
  }
  r.started = true;
  // A child killed by signal 9 gives 137.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

} // namespace talix
