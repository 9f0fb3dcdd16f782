#pragma once
// The weather programs' output files, written through safe_file: at every moment a file is either
// the old one or the whole new one.
#include <string>
#include <string_view>
#include <vector>

#include "safe_file.h"

namespace talix::weather {

// Creates or replaces the file `path` (DOS-style or host name) with `bytes`. A failure is a
// run-time error naming the file as given; the old file then stays as it was.
void write_output_file(const std::string& path, std::string_view bytes);

// Many files made one after another (WGSYNTH's years): they are gathered and put in place group
// by group, each group reaching the disk with one sync of the file system instead of one sync per
// file. Every file of a group stays open until the group is put in place, so a group is never
// larger than the descriptors the process may open allow, less a reserve for the program's other
// files. A failure is a run-time error naming the file as given; files already put in place
// stay, the rest of the group is dropped.
class output_group {
public:
  explicit output_group(std::size_t group_size);
  // Puts in place what is still gathered.
  void close();
  // `host_path` is already resolved (see folder_names); messages name the file as `shown`.
  void add(const std::string& host_path, const std::string& shown, std::string_view bytes);

private:
  std::size_t group_size_;
  std::vector<safe_file> files_;
  std::vector<std::string> shown_; // the names as given, for messages
};

} // namespace talix::weather
