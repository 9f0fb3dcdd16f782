#pragma once
// An advisory lock on a whole file, held while the object lives, for the few steps that must not
// run in two processes at once on one database (a catalog append and the field-table update
// that points at it; a catalog compaction). The lock belongs to the open file of this object
// alone: closing another handle on the same file in this process does not release it.
//
// A file that another process replaces by renaming a new one over it while we wait (PACKCAT
// does) would leave us holding a lock on the old file. The lock is therefore taken again on the
// file the name stands for, until the two agree.
#include <optional>
#include <string>

namespace talix {

class file_lock {
public:
  enum class missing { fail, create };

  // Opens the host path `path` and waits for the lock: exclusive where the file can be written,
  // shared (still keeping out every writer that locks) where it can only be read. A missing
  // file is made empty with missing::create, never truncated when another process made it
  // first. On failure returns nullopt and leaves the classic run-time code in *error_code.
  static std::optional<file_lock> acquire(const std::string& path, missing m = missing::fail,
                                          int* error_code = nullptr);

  file_lock(file_lock&& other) noexcept;
  file_lock& operator=(file_lock&& other) noexcept;
  file_lock(const file_lock&) = delete;
  file_lock& operator=(const file_lock&) = delete;
  // Releases the lock and closes the file.
  ~file_lock();

  bool exclusive() const { return exclusive_; }

private:
  file_lock(int fd, bool exclusive) : fd_(fd), exclusive_(exclusive) {}
  int fd_ = -1;
  bool exclusive_ = false;
};

} // namespace talix
