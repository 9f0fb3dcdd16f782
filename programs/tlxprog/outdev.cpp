#include "outdev.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

#include "console.h"
#include "cp437.h"
#include "dospath.h"
#include "process.h"

extern char** environ;

namespace talix::prog {

namespace {

class console_output : public report_output {
public:
  void line(std::string_view text) override { con().writeln(text); }
  void close() override {}
  void close_after_stop() noexcept override {}
};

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

// Lines written to a file we made; a failed write is run-time error 101 naming `shown`.
class file_sink {
public:
  file_sink(int fd, std::string path, std::string shown)
      : file_(::fdopen(fd, "wb")), path_(std::move(path)), shown_(std::move(shown)) {
    if (!file_) {
      ::close(fd);
      io_error(io_code::disk_write, shown_);
    }
  }
  ~file_sink() {
    if (file_) std::fclose(file_);
  }
  void write(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
      io_error(io_code::disk_write, shown_);
    written_ += bytes.size();
  }
  // Flushes and closes; returns false when the data did not reach the file.
  bool finish() noexcept {
    if (!file_) return true;
    bool ok = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
  }
  const std::string& path() const { return path_; }
  std::size_t written() const { return written_; }

private:
  std::FILE* file_;
  std::string path_;
  std::string shown_;
  std::size_t written_ = 0;
};

class report_file : public report_output {
public:
  report_file(std::string target, std::string shown, int fd, std::string temp)
      : target_(std::move(target)), shown_(std::move(shown)), sink_(fd, std::move(temp), shown_) {}
  ~report_file() override {
    if (!done_) ::unlink(sink_.path().c_str());
  }
  void line(std::string_view text) override {
    sink_.write(text);
    sink_.write("\r\n");
  }
  void close() override {
    if (!commit()) io_error(io_code::disk_write, shown_);
  }
  void close_after_stop() noexcept override {
    if (!commit()) std::cerr << "Laufzeitfehler 101 (Schreibfehler): " << shown_ << std::endl;
  }

private:
  bool commit() noexcept {
    if (done_) return true;
    done_ = true;
    const bool ok = sink_.finish() && std::rename(sink_.path().c_str(), target_.c_str()) == 0;
    if (!ok) ::unlink(sink_.path().c_str());
    return ok;
  }
  std::string target_, shown_;
  file_sink sink_;
  bool done_ = false;
};

class printer_output : public report_output {
public:
  printer_output(int fd, std::string spool) : sink_(fd, spool, spool) {}
  ~printer_output() override {
    if (!done_) {
      sink_.finish();
      ::unlink(sink_.path().c_str());
    }
  }
  void line(std::string_view text) override {
    sink_.write(to_utf8(text));
    sink_.write("\n");
  }
  void close() override {
    const auto failure = hand_over();
    if (failure) io_error(failure->code, failure->what);
  }
  void close_after_stop() noexcept override {
    try {
      const auto failure = hand_over();
      if (failure)
        std::cerr << "Laufzeitfehler " << failure->code << " (" << io_error_text(failure->code)
                  << "): " << failure->what << std::endl;
    } catch (...) {
    }
  }

private:
  struct failure {
    int code;
    std::string what;
  };

  // Hands the spool file to the print command. Returns what went wrong, if anything; the spool
  // file is then kept and named on standard error.
  std::optional<failure> hand_over() {
    if (done_) return std::nullopt;
    done_ = true;
    const std::string spool = sink_.path();
    if (!sink_.finish()) return failure{io_code::disk_write, spool};
    if (sink_.written() == 0) {
      ::unlink(spool.c_str());
      return std::nullopt;
    }
    const std::vector<std::string> cmd = printer_command(std::getenv("TALIX_PRINTER"));
    auto keep = [&](int code, const std::string& what) {
      std::cerr << "TLXPROG: Der Bericht wurde nicht gedruckt; er bleibt in " << spool << std::endl;
      return failure{code, what};
    };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, spool.c_str(), O_RDONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : cmd)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::cout.flush();
    std::fflush(stdout);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      const int code = io_code_from_errno(rc, io_code::disk_write);
      return keep(code, "Druckbefehl " + cmd[0]);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
      if (errno != EINTR) return keep(io_code::disk_write, "Druckbefehl " + cmd[0]);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      ::unlink(spool.c_str());
      return std::nullopt;
    }
    if (WIFEXITED(status))
      return keep(io_code::disk_write, "Druckbefehl " + cmd[0] + " endete mit Code " +
                                           std::to_string(WEXITSTATUS(status)));
    return keep(io_code::disk_write, "Druckbefehl " + cmd[0] + " abgebrochen durch Signal " +
                                         std::to_string(WTERMSIG(status)));
  }

  file_sink sink_;
  bool done_ = false;
};

// The run-time error code of a file that could not be made: a missing folder is "path not
// found", as it was for DOS; a name that is a folder is "access denied".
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

std::unique_ptr<report_output> open_console_output() {
  return std::make_unique<console_output>();
}

std::unique_ptr<report_output> open_report_file(const std::string& name) {
  const std::string target = resolve_path(name);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) io_error(create_error(EISDIR), name);
  std::string temp;
  const int fd = create_new(target, ".$$$", temp);
  if (fd < 0) io_error(create_error(errno), name);
  return std::make_unique<report_file>(target, name, fd, temp);
}

std::unique_ptr<report_output> open_printer() {
  std::string spool;
  const int fd = create_new("TLXPROG-" + std::to_string(::getpid()), ".PRN", spool);
  if (fd < 0) io_error(create_error(errno), spool);
  char cwd[4096];
  const std::string full = ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + spool : spool;
  return std::make_unique<printer_output>(fd, full);
}

} // namespace talix::prog
