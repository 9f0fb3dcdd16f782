#include "printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "process.h"

extern char** environ;

namespace talix {

namespace {

// Makes a new file `base` + suffix that does not exist yet; returns its descriptor.
int create_new(const std::string& base, const std::string& suffix, std::string& made) {
  for (int n = 0;; ++n) {
    made = base;
    if (n > 0) {
      made += '-';
      made += std::to_string(n);
    }
    made += suffix;
    const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || n > 1000) return fd;
  }
}

// The run-time error code of a file that could not be made: a missing folder is "path not
// found", as it was for DOS.
int create_error(int err) {
  return err == ENOENT ? io_code::path_not_found : io_code_from_errno(err, io_code::access_denied);
}

} // namespace

std::vector<std::string> printer_command(const char* talix_printer) {
  std::vector<std::string> words;
  const std::string text = talix_printer ? talix_printer : "";
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto start = text.find_first_not_of(" \t", pos);
    if (start == std::string::npos) break;
    auto end = text.find_first_of(" \t", start);
    if (end == std::string::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    pos = end;
  }
  if (words.empty()) words.push_back("lp");
  return words;
}

std::optional<print_failure> print_file(const std::string& path) {
  const std::vector<std::string> cmd = printer_command(std::getenv("TALIX_PRINTER"));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, path.c_str(), O_RDONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : cmd)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // What this program wrote so far comes before anything the command writes.
  std::cout.flush();
  std::fflush(stdout);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0)
    return print_failure{io_code_from_errno(rc, io_code::disk_write), "Druckbefehl " + cmd[0]};
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return print_failure{io_code::disk_write, "Druckbefehl " + cmd[0]};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  if (WIFEXITED(status))
    return print_failure{io_code::disk_write, "Druckbefehl " + cmd[0] + " endete mit Code " +
                                                  std::to_string(WEXITSTATUS(status))};
  return print_failure{io_code::disk_write, "Druckbefehl " + cmd[0] + " abgebrochen durch Signal " +
                                                std::to_string(WTERMSIG(status))};
}

// The open spool file.
struct print_spool::sink {
  std::FILE* file = nullptr;
  bool failed = false;
  std::size_t written = 0;

  // Flushes and closes; false when the data did not reach the file.
  bool finish() noexcept {
    if (!file) return !failed;
    bool ok = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0 && !std::ferror(file);
    ok = std::fclose(file) == 0 && ok;
    file = nullptr;
    failed = failed || !ok;
    return !failed;
  }
};

print_spool::print_spool(std::string_view prefix) : sink_(std::make_unique<sink>()) {
  std::string spool;
  const int fd = create_new(std::string(prefix) + "-" + std::to_string(::getpid()), ".PRN", spool);
  if (fd < 0) io_error(create_error(errno), spool);
  sink_->file = ::fdopen(fd, "wb");
  if (!sink_->file) {
    ::close(fd);
    ::unlink(spool.c_str());
    io_error(io_code::disk_write, spool);
  }
  char cwd[4096];
  path_ = ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + spool : spool;
}

print_spool::~print_spool() {
  if (!done_) {
    sink_->finish();
    ::unlink(path_.c_str());
  }
}

bool print_spool::write(std::string_view bytes) {
  if (sink_->failed || !sink_->file) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), sink_->file) != bytes.size()) {
    sink_->failed = true;
    return false;
  }
  sink_->written += bytes.size();
  return true;
}

std::optional<print_failure> print_spool::hand_over() {
  if (done_) return std::nullopt;
  done_ = true;
  // A spool that could not be written whole is not printed; it stays for the user to look at.
  if (!sink_->finish()) return print_failure{io_code::disk_write, path_};
  if (sink_->written == 0) {
    ::unlink(path_.c_str());
    return std::nullopt;
  }
  auto failure = print_file(path_);
  if (!failure) ::unlink(path_.c_str());
  return failure;
}

} // namespace talix
