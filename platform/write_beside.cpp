/*
 * Writes a whole file under a hidden temporary name in the target's folder, then renames it over
 * the target, so the target holds either the old content or all of the new. The data is synced and
 * closed before the rename, and the folder after it. A failure up to the rename removes the
 * temporary file and returns an error code.
 */
#include "write_beside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "process.h"

namespace talix {

int write_beside(const std::string& host_path, std::string_view bytes) {
  const std::filesystem::path target(host_path);
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // mkstemp replaces the trailing XXXXXX, so "a/cat.stc" becomes "a/.cat.stc." plus six unique
  // characters.
  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return io_code_from_errno(errno, io_code::disk_write);
  const auto fail = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    return io_code_from_errno(err, io_code::disk_write);
  };
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns zero is reported as ENOSPC, so the loop cannot spin forever.
    if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return io_code_from_errno(err, io_code::disk_write);
  }
  if (::rename(temp.c_str(), host_path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return io_code_from_errno(err, io_code::disk_write);
  }
  // The folder sync makes the rename itself durable; its result does not change the return value.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

} // namespace talix
