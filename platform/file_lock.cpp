#include "file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "process.h"

namespace talix {

namespace {

// Open-file-description locks stay with this handle; the classic process-wide ones would be
// released by closing any other handle on the file (which the catalog code does all the time).
#ifdef F_OFD_SETLKW
constexpr int lock_wait_command = F_OFD_SETLKW;
#else
constexpr int lock_wait_command = F_SETLKW;
#endif

bool wait_for_lock(int fd, bool exclusive) {
  struct flock fl = {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0; // the whole file, however long it grows
  while (::fcntl(fd, lock_wait_command, &fl) != 0)
    if (errno != EINTR) return false;
  return true;
}

// Whether the name still leads to the file the handle has open.
bool still_named(int fd, const std::string& path) {
  struct stat by_fd, by_name;
  if (::fstat(fd, &by_fd) != 0 || ::stat(path.c_str(), &by_name) != 0) return false;
  return by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}

} // namespace

std::optional<file_lock> file_lock::acquire(const std::string& path, missing m, int* error_code) {
  for (;;) {
    bool exclusive = true;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (m == missing::create ? O_CREAT : 0), 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS) && m == missing::fail) {
      exclusive = false;
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
      if (error_code) *error_code = io_code_from_errno(errno, io_code::access_denied);
      return std::nullopt;
    }
    if (!wait_for_lock(fd, exclusive)) {
      const int err = errno;
      ::close(fd);
      if (error_code) *error_code = io_code_from_errno(err, io_code::access_denied);
      return std::nullopt;
    }
    if (still_named(fd, path)) return file_lock(fd, exclusive);
    // Replaced (or removed) while we waited: lock what the name stands for now.
    ::close(fd);
  }
}

file_lock::file_lock(file_lock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), exclusive_(other.exclusive_) {}

file_lock& file_lock::operator=(file_lock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    exclusive_ = other.exclusive_;
  }
  return *this;
}

file_lock::~file_lock() {
  if (fd_ >= 0) ::close(fd_);
}

} // namespace talix
