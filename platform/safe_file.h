#pragma once
// The one way a user's file is created or replaced. The new content goes into a temporary file
// beside the target, named "<target>.tlx-<pid>-<n>.tmp"; it is forced to the disk and then
// renamed over the target, and the folder is forced to the disk too. At every moment the target
// is either the old file or the whole new one. A write, flush or rename that fails removes the
// temporary file and leaves the target untouched; a run that is killed leaves at most its
// temporary file, which the next safe_file for the same target removes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talix {

class safe_file {
public:
  // Starts a new content for `target` (a host path, already resolved). Temporaries of that target
  // whose process has ended are removed first. On failure returns nullopt and leaves the classic
  // run-time code in *error_code when given: 3 when the folder is missing, 5 when the target is a
  // folder or the folder may not be written.
  static std::optional<safe_file> open(const std::string& target, int* error_code = nullptr);

  safe_file(safe_file&& other) noexcept;
  safe_file& operator=(safe_file&& other) noexcept;
  safe_file(const safe_file&) = delete;
  safe_file& operator=(const safe_file&) = delete;
  // Removes the temporary file unless it was committed.
  ~safe_file();

  // Appends bytes. Returns false when this or an earlier write failed (disk full, file too
  // large); the failure stays, and commit will refuse.
  bool write(std::string_view bytes);
  bool write(const void* data, std::size_t n) {
    return write(std::string_view(static_cast<const char*>(data), n));
  }
  // Writes what is buffered and forces the content to the disk; false when that or any earlier
  // write failed. commit does this itself; a caller that replaces several files calls it for each
  // before committing any of them.
  bool finish();
  // finish for several files at once, for a caller that makes many: their buffers are written and
  // each file system that holds them is synced once (syncfs), where a sync per file would cost
  // one journal commit each. Returns whether every file is now on the disk. A file whose write
  // failed keeps its failure; where a file system sync fails, its files count as not synced and
  // commit syncs each of them itself, so nothing is ever less safe than with finish.
  static bool finish_together(const std::vector<safe_file*>& files);
  // Whether commit forces the folder to the disk itself, or leaves that to a caller that commits
  // several files and syncs each folder once with sync_folders_of (a folder sync costs about as
  // much as a file's).
  enum class folder_sync { now, by_caller };
  // Puts the new content in place of the target and forces the folder to the disk. False when a
  // write, the flush, the sync or the rename failed: the temporary file is then removed and the
  // target is as it was. Once renamed, the file counts as committed even where the folder cannot
  // be synced (some file systems refuse that).
  bool commit(folder_sync sync = folder_sync::now);
  // Forces the folders that hold the paths to the disk, each once, so the renames in them last.
  static void sync_folders_of(const std::vector<std::string>& paths);
  // Drops the new content: the temporary file is removed, the target stays as it was.
  void discard() noexcept;

  // Gives the file `from` the second name `to` (host paths; `to` must not exist yet), so that its
  // content stays there when a new content is committed over `from`: a hard link where the file
  // system has them, else a copy made as a safe_file. Returns 0, or the classic run-time code
  // of the failure.
  static int keep_as(const std::string& from, const std::string& to);

  // Removes the file `target` (a host path) and forces its folder to the disk, so the removal
  // lasts before whatever the caller changes next. Returns 0, also when there is no such file,
  // or the classic run-time code of the failure.
  static int remove(const std::string& target);

  // The classic run-time code of the first failure (101 for a failed write), 0 when none.
  int error_code() const { return error_; }
  bool committed() const { return committed_; }
  const std::string& target() const { return target_; }
  const std::string& temp_path() const { return temp_; }
  // How many bytes were accepted so far.
  std::size_t written() const { return written_; }

  // Whether `file_name` (without folder) is a temporary name of the target named `target_name`
  // (without folder), and if so the process id it carries.
  static std::optional<long> temporary_of(std::string_view file_name, std::string_view target_name);

private:
  safe_file(int fd, std::string target, std::string temp);
  bool flush_buffer();
  void fail(int err);
  int fd_ = -1;
  int error_ = 0;
  bool committed_ = false;
  bool synced_ = false;
  std::size_t written_ = 0;
  std::string target_;
  std::string temp_;
  std::string buffer_;
};

} // namespace talix
