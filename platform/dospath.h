#pragma once
// DOS file names on this host: backslashes, drive letters and doubled separators are accepted,
// and every existing component is matched without regard to case, as DOS did.
#include <string>
#include <string_view>
#include <vector>

namespace talix {

// The host path for a DOS-style or host name. Components that exist are matched
// case-insensitively (an exact match wins); the first missing component and all after it keep
// the case given, so new files get the name the user typed. A drive letter ("C:") is dropped.
std::string resolve_path(std::string_view name);

// Joins a directory (with or without trailing separator, DOS or host style) and a name.
std::string join_path(std::string_view dir, std::string_view name);

bool file_exists(std::string_view name);

// Whether `name` names a file within a folder and nothing more: not empty, no separator ('/' or
// '\\'), no drive (':'), not "." or "..", no control byte. A name a program takes from a table and
// turns into the name of a file it creates must be such a name, so that no table can make it
// write outside the folder it was given.
bool is_plain_file_name(std::string_view name);

// The names of one folder, read once, resolved as resolve_path resolves the last component of a
// path: an exact name wins, else the first name in byte order that matches without regard to
// case, else the name as given. For a program that makes many files in one folder, where
// resolve_path would read the whole folder again for each new name. Names made after the reading
// are not seen: the caller makes them under the names this gives.
class folder_names {
public:
  // `folder` DOS-style or host, with or without a trailing separator; "" is the current folder.
  explicit folder_names(std::string_view folder);
  // The host path of `name` (no separators) in the folder.
  std::string path_of(std::string_view name) const;

private:
  std::string prefix_;             // the resolved folder with its separator, "" for the current
  std::vector<std::string> names_; // the folder's names in byte order
};

} // namespace talix
