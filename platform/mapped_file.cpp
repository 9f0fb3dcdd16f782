#include "mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>
#include <utility>

#include "process.h"
#include "write_fault.h"

namespace talix {

namespace {

// Address space mapped beyond the end of a file we may write, so appends seldom need a new
// mapping: half the file again, and at least this much.
constexpr std::size_t append_room = 256 * 1024;

// volatile, and fenced below: the handler reads it, so the compiler must not drop or move the
// stores around the copy (it sees no other reader and would remove the first one).
thread_local sigjmp_buf* volatile copy_fault = nullptr;
struct sigaction bus_before {};

extern "C" void on_bus_error(int, siginfo_t*, void*) {
  if (copy_fault) siglongjmp(*copy_fault, 1);
  // Not a copy of ours: with the former handler back, the faulting access repeats and meets it.
  ::sigaction(SIGBUS, &bus_before, nullptr);
}

void catch_bus_errors() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction sa {};
    sa.sa_sigaction = on_bus_error;
    // SA_NODEFER leaves SIGBUS unblocked after the jump out of the handler.
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGBUS, &sa, &bus_before);
  });
}

// memcpy that reports false instead of dying when the mapping under `to` or `from` faults.
bool mapped_copy(void* to, const void* from, std::size_t n) {
  sigjmp_buf here;
  if (sigsetjmp(here, 0) != 0) {
    copy_fault = nullptr;
    return false;
  }
  copy_fault = &here;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  copy_fault = nullptr;
  return true;
}

} // namespace

std::optional<mapped_file> mapped_file::open(const std::string& path, std::string shown, bool map,
                                             int* error_code) {
  int code = 0;
  auto file = bin_file::open(path, bin_file::mode::read_write, &code);
  bool writable = true;
  if (!file && code == io_code::access_denied) {
    // A file the user may only read can still be read; a write to it is a run-time error.
    file = bin_file::open(path, bin_file::mode::read, &code);
    writable = false;
  }
  if (!file) {
    if (error_code) *error_code = code;
    return std::nullopt;
  }
  return mapped_file(std::move(*file), std::move(shown), writable, map);
}

mapped_file::mapped_file(bin_file file, std::string shown, bool writable, bool map)
    : file_(std::move(file)), shown_(std::move(shown)), writable_(writable), want_map_(map),
      size_(file_.size()) {
  map_file();
}

mapped_file::mapped_file(mapped_file&& other) noexcept
    : file_(std::move(other.file_)), shown_(std::move(other.shown_)), writable_(other.writable_),
      want_map_(other.want_map_), map_(std::exchange(other.map_, nullptr)),
      map_len_(std::exchange(other.map_len_, 0)), size_(other.size_),
      wrote_mapped_(std::exchange(other.wrote_mapped_, false)) {}

mapped_file& mapped_file::operator=(mapped_file&& other) noexcept {
  if (this != &other) {
    unmap();
    file_ = std::move(other.file_);
    shown_ = std::move(other.shown_);
    writable_ = other.writable_;
    want_map_ = other.want_map_;
    map_ = std::exchange(other.map_, nullptr);
    map_len_ = std::exchange(other.map_len_, 0);
    size_ = other.size_;
    wrote_mapped_ = std::exchange(other.wrote_mapped_, false);
  }
  return *this;
}

mapped_file::~mapped_file() {
  unmap();
  // A change through the mapping dates the file only at its first write to a page.
  if (wrote_mapped_ && file_.fd() >= 0) ::futimens(file_.fd(), nullptr);
}

void mapped_file::map_file() {
  unmap();
  if (!want_map_ || size_ == 0) return;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::size_t len = static_cast<std::size_t>(size_);
  if (writable_) len += std::max(len / 2, append_room);
  len = (len + page - 1) / page * page;
  void* p =
      ::mmap(nullptr, len, PROT_READ | (writable_ ? PROT_WRITE : 0), MAP_SHARED, file_.fd(), 0);
  if (p == MAP_FAILED) return; // read and written with calls of their own then
  catch_bus_errors();
  map_ = static_cast<char*>(p);
  map_len_ = len;
}

void mapped_file::unmap() noexcept {
  if (map_) ::munmap(map_, map_len_);
  map_ = nullptr;
  map_len_ = 0;
}

void mapped_file::read_at(std::uint64_t pos, void* buffer, std::size_t n) const {
  if (map_ && pos + n <= map_len_) {
    if (!mapped_copy(buffer, map_ + pos, n)) io_error(io_code::disk_read, shown_);
    return;
  }
  // A short read (the file has become shorter since it was opened) is a run-time error.
  if (file_.read_some_at(pos, buffer, n) != n) io_error(io_code::disk_read, shown_);
}

std::size_t mapped_file::read_some_at(std::uint64_t pos, void* buffer, std::size_t n) const {
  if (pos >= size_) return 0;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - pos));
  if (map_) {
    if (!mapped_copy(buffer, map_ + pos, n)) io_error(io_code::disk_read, shown_);
    return n;
  }
  return file_.read_some_at(pos, buffer, n);
}

void mapped_file::write_at(std::uint64_t pos, const void* buffer, std::size_t n) {
  if (!writable_) io_error(io_code::access_denied, shown_);
  const std::uint64_t end = pos + n;
  if (map_ && end <= size_) {
    before_disk_change();
    if (!mapped_copy(map_ + pos, buffer, n)) io_error(io_code::disk_write, shown_);
    wrote_mapped_ = true;
    return;
  }
  file_.write_at(pos, buffer, n);
  if (end > size_) {
    size_ = end;
    if (map_ && end > map_len_) map_file();
  }
}

void mapped_file::write_whole_at(std::uint64_t pos, const void* buffer, std::size_t n) {
  if (!writable_) io_error(io_code::access_denied, shown_);
  const std::uint64_t end = pos + n;
  // What a write the system takes only in part must put back: the bytes it replaces (from the
  // mapping where it holds them, which costs no call) and, for a write beyond our end, the
  // file's length as it is now (another program may have made it longer).
  const std::uint64_t old_size = end > size_ ? file_.size() : size_;
  std::string& before = undo_;
  before.clear();
  if (pos < old_size) {
    before.resize(static_cast<std::size_t>(std::min<std::uint64_t>(n, old_size - pos)));
    if (map_ && pos + before.size() <= size_) {
      if (!mapped_copy(before.data(), map_ + pos, before.size()))
        io_error(io_code::disk_read, shown_);
    } else {
      file_.read_at(pos, before.data(), before.size());
    }
  }
  if (!file_.write_or_restore(pos, buffer, n, before, old_size))
    io_error(io_code::disk_write, shown_);
  if (end > size_) {
    size_ = end;
    if (map_ && end > map_len_) map_file();
  }
}

} // namespace talix
