/*
 * Writes output files through safe_file. write_output_file replaces one file and commits it at
 * once. output_group instead writes each added file straight away but keeps it open, and once
 * group_size_ files are held it finishes them together, commits each without its own folder sync,
 * then syncs the folder of the first file's target in one call. A last, partial group is put in
 * place only by calling close().
 */
#include "output_file.h"

#include <algorithm>

#include "dospath.h"
#include "process.h"

namespace talix::weather {

namespace {

safe_file replacement(const std::string& host_path, const std::string& shown) {
  int code = 0;
  auto file = safe_file::open(host_path, &code);
  // The error code from open is reported under the name as the caller gave it, not under the
  // resolved host path.
  if (!file) io_error(code, shown);
  return std::move(*file);
}

} // namespace

void write_output_file(const std::string& path, std::string_view bytes) {
  safe_file file = replacement(resolve_path(path), path);
  // A failed write and a failed commit both report the file's own error code.
  if (!file.write(bytes) || !file.commit()) io_error(file.error_code(), path);
}

output_group::output_group(std::size_t group_size) {
  // Descriptors left for what the program and its libraries open besides the group's files.
  constexpr std::size_t reserve = 64;
  const std::size_t limit = open_file_limit();
  // Example: a limit of 1024 descriptors allows 960 files per group; a limit of 100 (not above
  // 128) allows 50; a requested size of 0 still gives 1.
  group_size_ = std::max<std::size_t>(
      1, std::min(group_size, limit > 2 * reserve ? limit - reserve : limit / 2));
}

void output_group::add(const std::string& host_path, const std::string& shown,
                       std::string_view bytes) {
  files_.push_back(replacement(host_path, shown));
  shown_.push_back(shown);
  if (!files_.back().write(bytes)) io_error(files_.back().error_code(), shown);
  // The group is put in place as soon as it is full, so files_ never holds more than group_size_
  // files.
  if (files_.size() >= group_size_) close();
}

void output_group::close() {
  if (files_.empty()) return;
  std::vector<safe_file*> group;
  for (safe_file& f : files_)
    group.push_back(&f);
  safe_file::finish_together(group);
  // by_caller leaves the folder sync to the single sync_folders_of call below.
  for (std::size_t i = 0; i < files_.size(); ++i)
    if (!files_[i].commit(safe_file::folder_sync::by_caller))
      io_error(files_[i].error_code(), shown_[i]);
  safe_file::sync_folders_of({files_.front().target()});
  // Both vectors are cleared together so files_[i] and shown_[i] stay paired for the next group.
  files_.clear();
  shown_.clear();
}

} // namespace talix::weather
