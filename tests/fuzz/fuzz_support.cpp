/*
 * Gives fuzz targets an in-memory file for the input, a private scratch folder and a way to work
 * inside it, and an abort for broken properties. scratch_folder makes its folder on the first call
 * and removes it at normal exit. memory_file::link_as and in_scratch_folder both call
 * scratch_folder. Every failing system call ends in property_failed, so a broken setup shows as a
 * crash, not as a wrong answer.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace talix::fuzz {

// The /proc/self/fd path lets code that opens files by name reach the in-memory file.
memory_file::memory_file() {
  fd_ = ::memfd_create("talix-fuzz", 0);
  if (fd_ < 0) property_failed("memfd_create failed");
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

memory_file::~memory_file() {
  ::close(fd_);
}

// Truncating first keeps bytes of a longer earlier input from trailing a shorter one. The loop
// repeats because pwrite may write only part; a result of 0 or less aborts, so the loop cannot
// spin.
void memory_file::fill(const std::uint8_t* data, std::size_t size) {
  if (::ftruncate(fd_, 0) != 0) property_failed("ftruncate failed");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) property_failed("pwrite failed");
    done += static_cast<std::size_t>(n);
  }
}

// The old link is removed first because create_symlink fails when the name already exists.
std::string memory_file::link_as(const std::string& name) const {
  const std::string link = scratch_folder() + "/" + name;
  std::filesystem::remove(link);
  std::filesystem::create_symlink(path_, link);
  return link;
}

namespace {
// Never destroyed, so the exit handler that removes the folder still finds its name.
const std::string* scratch = nullptr;

// The error_code overload keeps a failing removal from throwing during exit.
void remove_scratch() {
  std::error_code ec;
  std::filesystem::remove_all(*scratch, ec);
}
} // namespace

// Only the first call makes the folder and registers the exit handler; later calls return the same
// name. mkdtemp replaces the XXXXXX in place.
const std::string& scratch_folder() {
  if (!scratch) {
    std::string base = "/dev/shm";
    if (::access(base.c_str(), W_OK) != 0) {
      const char* tmp = std::getenv("TMPDIR");
      base = tmp && *tmp ? tmp : "/tmp";
    }
    std::string pattern = base + "/talix-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) property_failed("mkdtemp failed");
    scratch = new std::string(pattern);
    std::atexit(remove_scratch);
  }
  return *scratch;
}

// The old folder is held open as a descriptor, so fchdir can return to it in the destructor.
in_scratch_folder::in_scratch_folder() : before_(::open(".", O_RDONLY | O_DIRECTORY)) {
  if (before_ < 0 || ::chdir(scratch_folder().c_str()) != 0) property_failed("chdir failed");
}

in_scratch_folder::~in_scratch_folder() {
  if (::fchdir(before_) != 0) property_failed("fchdir failed");
  ::close(before_);
}

void silence_streams() {
  // A stream without a buffer sets badbit on output and drops what is written.
  std::cerr.rdbuf(nullptr);
  std::cout.rdbuf(nullptr);
}

void property_failed(std::string_view what) {
  std::fprintf(stderr, "talix fuzz: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

} // namespace talix::fuzz
