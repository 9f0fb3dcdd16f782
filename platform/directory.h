#pragma once
// Directories as the programs see them: entries with the two kinds the file dialogs tell apart,
// name masks with the DOS wildcards, and the current directory.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talix {

struct dir_entry {
  std::string name;
  // A subdirectory ("directory" attribute), or a plain file ("archive" attribute). Hidden
  // entries (names starting with a full stop) are neither, except "..".
  bool directory = false;
};

// The entries of a host directory: ".." first (unless it is the root), then the subdirectories,
// then the plain files, each group sorted by name. Empty when the directory cannot be read.
std::vector<dir_entry> list_directory(const std::string& dir);

// Whether a name matches a mask with * (any run of characters) and ? (one character), without
// regard to case, as DOS names are matched.
bool matches_mask(std::string_view name, std::string_view mask);

// The current directory as a host path ending in '/'.
std::string current_directory();
// Changes the current directory; false when it does not exist or cannot be entered.
bool change_directory(const std::string& dir);

// The directory above `dir` (which ends in '/'), ending in '/'; the root stays the root.
std::string parent_directory(std::string_view dir);

} // namespace talix
