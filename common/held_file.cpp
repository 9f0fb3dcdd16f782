/*
 * Checks whether a named file can be opened for reading, trying again while the open fails with an
 * error that means another program holds the file. can_open_for_reading resolves the name once and
 * gives retry_while_held one open attempt and a console delay. Only the retry loop decides which
 * errno values count as held.
 */
#include "held_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console.h"
#include "dospath.h"

namespace talix {

bool retry_while_held(const std::function<int()>& try_open, const std::function<void()>& wait) {
  for (int attempt = 1; attempt <= held_file_attempts; ++attempt) {
    if (attempt > 1) wait();
    const int err = try_open();
    if (err == 0) return true;
    // Only these codes lead to another attempt; ENOENT or EACCES, for example, end the loop at
    // once with false.
    const bool held = err == EAGAIN || err == EWOULDBLOCK || err == EBUSY || err == ETXTBSY;
    if (!held) return false;
  }
  return false;
}

bool can_open_for_reading(std::string_view name) {
  const std::string path = resolve_path(name);
  return retry_while_held(
      [&] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return errno;
        // A folder opens on this system, but is no file to read (DOS refused it).
        struct stat st {};
        const int err = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : 0;
        ::close(fd);
        return err;
      },
      [] { con().delay(held_file_wait_ms); });
}

} // namespace talix
