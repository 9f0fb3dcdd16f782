#pragma once
// Helpers shared by the tests: scratch folders, whole-file reads and writes, running the built
// programs.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace talix::test {

// The current directory for the life of the object; the one before comes back after it.
class in_folder {
public:
  explicit in_folder(const std::filesystem::path& dir) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~in_folder() { std::filesystem::current_path(before_); }
  in_folder(const in_folder&) = delete;
  in_folder& operator=(const in_folder&) = delete;

private:
  std::filesystem::path before_;
};

// A fresh empty folder under the system's temp folder, removed when the object goes.
class scratch_dir {
public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// The bytes of the given values (0..255), for expected file contents written out by hand.
std::string bytes(std::initializer_list<int> values);

// Path of a built program (from TALIX_BIN) and of a file in the source tree (TALIX_SOURCE).
std::string program_path(const std::string& name);
std::string source_path(const std::string& relative);

struct run_result {
  int exit_code = -1;
  std::string out; // standard output
  std::string err; // standard error
};

// Runs a built program in `dir` with the arguments, standard input from `input`, the line
// presenter, and extra environment settings ("NAME=value"). With a time limit (seconds, 0 for
// none) a program still running then is ended by SIGALRM: exit code 128 + 14.
run_result run_program(const std::string& name, const std::vector<std::string>& args,
                       const std::string& dir, const std::string& input = {},
                       const std::vector<std::string>& env = {}, unsigned time_limit = 0);

// run_program on a full disk: the program may not make any file longer than `max_bytes`, as
// under `ulimit -f`, and starts with the default action for SIGXFSZ, as a shell starts it. The
// limit is set in the program's process alone, and its standard output and error come through
// pipes, so what it says about the failure is not cut by the limit. Standard input is empty.
run_result run_program_on_full_disk(const std::string& name, const std::vector<std::string>& args,
                                    const std::string& dir, unsigned long max_bytes);

// The environment settings for run_program under which no record lock can be taken (every
// request fails with ENOLCK, as on a file system without a lock manager).
std::vector<std::string> without_locks();

// Runs `action` with a fresh virtual console on which `keys` are typed ahead. Returns the exit
// code the action ended the program with (-1 when it returned) and the console text (code page
// 437).
struct ending {
  int code = -1;
  std::string transcript;
};
ending run_to_end(const std::function<void()>& action, std::string_view keys = "\r");
// The part of that transcript written as failure text (standard error in line mode), while the
// console run_to_end installed is still the current one.
std::string failure_transcript();

// A full disk for the test: while it lives, files of this process may not grow beyond `bytes`,
// and a write past that fails (EFBIG) instead of ending the process by SIGXFSZ.
class file_size_limit {
public:
  explicit file_size_limit(unsigned long bytes);
  ~file_size_limit();
  file_size_limit(const file_size_limit&) = delete;
  file_size_limit& operator=(const file_size_limit&) = delete;

private:
  unsigned long old_soft_ = 0;
  void (*old_handler_)(int) = nullptr;
};

} // namespace talix::test
