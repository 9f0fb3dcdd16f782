#pragma once
// What every fuzz target shares: the input as a file that lives in memory (for parsers that open
// files by name), a private scratch folder, and a quiet run of the code under test in which a
// program end or a refused table is an answer, not a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"
#include "dbase_f.h"
#include "process.h"
#include "run_state.h"

namespace talix::fuzz {

// A file held in memory (memfd). Its host path is /proc/self/fd/<n>; link_as gives it a name of
// its own in the scratch folder, for readers that append an extension or look beside it.
class memory_file {
public:
  memory_file();
  ~memory_file();
  memory_file(const memory_file&) = delete;
  memory_file& operator=(const memory_file&) = delete;
  // Replaces the whole content.
  void fill(const std::uint8_t* data, std::size_t size);
  const std::string& path() const { return path_; }
  // Makes scratch_folder()/name a symbolic link to this file and returns that path.
  std::string link_as(const std::string& name) const;

private:
  int fd_ = -1;
  std::string path_;
};

// A folder of this process (in /dev/shm where it can be made, else in TMPDIR or /tmp), removed
// when the process ends normally.
const std::string& scratch_folder();

// While an object of this class lives the scratch folder is the current folder; the one before
// comes back after it (libFuzzer names its corpus folders relative to that one).
class in_scratch_folder {
public:
  in_scratch_folder();
  ~in_scratch_folder();
  in_scratch_folder(const in_scratch_folder&) = delete;
  in_scratch_folder& operator=(const in_scratch_folder&) = delete;

private:
  int before_ = -1;
};

// Standard error of the C++ streams goes nowhere: run-time error lines would flood the fuzzer's
// output. The sanitizers write to the file descriptor and are still seen.
void silence_streams();

// Runs f in a run scope on a virtual console the caller has installed and given keys and lines.
// A program end and a table error count as refusals.
template <class F> void quietly_on(virtual_presenter&, F&& f) {
  const run_scope scope;
  try {
    f();
  } catch (const process_end&) {
  } catch (const table_error&) {
  }
}

// quietly_on with a fresh virtual console (its transcript starts empty, so memory does not grow
// from input to input) that has no keys: every wait ends as at the end of input.
template <class F> void quietly(F&& f) {
  quietly_on(install_virtual_console(), f);
}

// Stops the process with a message when a property the code promises does not hold; libFuzzer
// reports it as a crash with the input that shows it.
[[noreturn]] void property_failed(std::string_view what);
inline void expect(bool holds, std::string_view what) {
  if (!holds) property_failed(what);
}

} // namespace talix::fuzz
