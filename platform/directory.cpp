/*
 * Lists directories, matches DOS wildcard masks and reads, changes and walks up the current
 * directory. std::filesystem is used with error codes, so failures give an empty list, "./" or
 * false rather than exceptions.
 */
#include "directory.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace talix {

namespace fs = std::filesystem;

std::vector<dir_entry> list_directory(const std::string& dir) {
  std::vector<dir_entry> dirs, files;
  std::error_code ec;
  const fs::path path = dir.empty() ? fs::path(".") : fs::path(dir);
  // The loop stops at the first error, and the check after it then discards everything read so
  // far.
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code ec2;
    // Entries that are neither a directory nor a regular file, or whose status cannot be read, are
    // left out.
    if (it->is_directory(ec2))
      dirs.push_back({name, true});
    else if (it->is_regular_file(ec2))
      files.push_back({name, false});
  }
  if (ec) return {};
  const auto by_name = [](const dir_entry& a, const dir_entry& b) { return a.name < b.name; };
  std::sort(dirs.begin(), dirs.end(), by_name);
  std::sort(files.begin(), files.end(), by_name);
  std::vector<dir_entry> out;
  // If the canonical path cannot be computed it comes back empty, which is not the root, so ".."
  // is still listed.
  if (fs::weakly_canonical(path, ec) != fs::path("/")) out.push_back({"..", true});
  out.insert(out.end(), dirs.begin(), dirs.end());
  out.insert(out.end(), files.begin(), files.end());
  return out;
}

bool matches_mask(std::string_view name, std::string_view mask) {
  // Backtracking over the last '*' is enough for these two wildcards.
  std::size_t n = 0, m = 0, star = std::string_view::npos, resume = 0;
  const auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || same(mask[m], name[n]))) {
      ++n, ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      // On a mismatch after a '*', the star absorbs one more name character. For "abc" against
      // "a*c": 'b' fails against 'c', the star takes 'b', and 'c' then matches.
      star = m++, resume = n;
    } else if (star != std::string_view::npos) {
      m = star + 1, n = ++resume;
    } else {
      return false;
    }
  }
  // Stars left at the end of the mask match the empty rest; a trailing '?' still needs a
  // character.
  while (m < mask.size() && mask[m] == '*')
    ++m;
  return m == mask.size();
}

std::string current_directory() {
  std::error_code ec;
  std::string dir = fs::current_path(ec).string();
  if (ec) return "./";
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool change_directory(const std::string& dir) {
  return !dir.empty() && ::chdir(dir.c_str()) == 0;
}

// Trailing slashes go, then everything after the last slash: "/home/user/" gives "/home/"; "/"
// keeps its one slash and stays "/"; "docs/" has no slash left and gives "./".
std::string parent_directory(std::string_view dir) {
  std::string d(dir);
  while (d.size() > 1 && d.back() == '/')
    d.pop_back();
  const std::size_t slash = d.rfind('/');
  if (slash == std::string::npos) return d.empty() ? "/" : "./";
  return d.substr(0, slash + 1);
}

} // namespace talix
