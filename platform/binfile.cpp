/*
 * Wraps a POSIX file descriptor for positioned binary reads and writes, reporting read and write
 * failures through io_error. open maps the mode to open flags and refuses folders. pwrite_all
 * underlies both write calls. write_whole_at first saves the bytes it will overwrite, so that
 * write_or_restore can put them and the old length back after a partial write. before_disk_change
 * runs before each pwrite, truncation, fsync and emptying open.
 */
#include "binfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "process.h"
#include "write_fault.h"

namespace talix {

namespace {

// Writes the n bytes at pos, going on after short writes; returns how many were written, fewer
// than n when the system refuses more.
std::size_t pwrite_all(int fd, std::uint64_t pos, const char* in, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    before_disk_change();
    const ssize_t put = ::pwrite(fd, in + done, n - done, static_cast<off_t>(pos + done));
    // A signal interrupting the write retries the same range; zero or another error ends the loop
    // with the short count.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  return done;
}

} // namespace

std::optional<bin_file> bin_file::open(const std::string& path, mode m, int* error_code) {
  int flags = O_CLOEXEC;
  switch (m) {
  case mode::read:
    flags |= O_RDONLY;
    break;
  case mode::read_write:
    flags |= O_RDWR;
    break;
  case mode::create:
    flags |= O_RDWR | O_CREAT | O_TRUNC;
    break;
  }
  if (m == mode::create) before_disk_change(); // empties a file that is there
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    if (error_code) *error_code = io_code_from_errno(errno, io_code::file_not_found);
    return std::nullopt;
  }
  struct stat st;
  // A folder can be opened read-only on POSIX, so it is refused here with access_denied rather
  // than left to fail on reading.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    if (error_code) *error_code = io_code::access_denied;
    return std::nullopt;
  }
  return bin_file(fd, path);
}

// The moved-from object keeps fd -1, so its destructor's close does nothing.
bin_file::bin_file(bin_file&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

bin_file& bin_file::operator=(bin_file&& other) noexcept {
  // Self-move is skipped, because closing first would close the descriptor that is about to be
  // kept.
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

bin_file::~bin_file() {
  close();
}

void bin_file::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::size_t bin_file::read_some_at(std::uint64_t pos, void* buffer, std::size_t n) const {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(pos + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      io_error(io_code::disk_read, path_);
    }
    // End of file stops the loop with a short count, which read_some_at returns as it is and
    // read_at treats as a read error.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void bin_file::read_at(std::uint64_t pos, void* buffer, std::size_t n) const {
  if (read_some_at(pos, buffer, n) != n) io_error(io_code::disk_read, path_);
}

void bin_file::write_at(std::uint64_t pos, const void* buffer, std::size_t n) {
  if (pwrite_all(fd_, pos, static_cast<const char*>(buffer), n) != n)
    io_error(io_code::disk_write, path_);
}

void bin_file::write_whole_at(std::uint64_t pos, const void* buffer, std::size_t n) {
  const std::uint64_t old_size = size();
  std::string before;
  if (pos < old_size) {
    // Only bytes that exist before the write are saved: writing 885 bytes at 1000 into a 1500-byte
    // file saves 500.
    before.resize(static_cast<std::size_t>(std::min<std::uint64_t>(n, old_size - pos)));
    read_at(pos, before.data(), before.size());
  }
  if (!write_or_restore(pos, buffer, n, before, old_size)) io_error(io_code::disk_write, path_);
}

bool bin_file::write_or_restore(std::uint64_t pos, const void* buffer, std::size_t n,
                                std::string_view before, std::uint64_t old_size) {
  const std::size_t done = pwrite_all(fd_, pos, static_cast<const char*>(buffer), n);
  if (done == n) return true;
  // The part written goes back: the bytes it replaced, and the length the file had. Both stay
  // below what the system has just taken, so neither meets the limit that stopped the write.
  if (done > 0) {
    // Only the saved part is written back; bytes beyond the old end are removed by the truncation
    // below instead.
    pwrite_all(fd_, pos, before.data(), std::min(done, before.size()));
    if (pos + done > old_size) {
      before_disk_change();
      // The result of the truncation is ignored; false is returned either way.
      [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(old_size));
    }
  }
  return false;
}

std::uint64_t bin_file::size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) io_error(io_code::disk_read, path_);
  return static_cast<std::uint64_t>(st.st_size);
}

void bin_file::truncate(std::uint64_t length) {
  before_disk_change();
  if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) io_error(io_code::disk_write, path_);
}

void bin_file::sync() {
  before_disk_change();
  if (::fsync(fd_) != 0) io_error(io_code::disk_write, path_);
}

} // namespace talix
