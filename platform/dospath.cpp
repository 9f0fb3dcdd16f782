#include "dospath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace talix {

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool is_folder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `dir` whose name equals `component` without regard to case, or "" when none does.
// With `folder` only folders count. Among several such entries the first in byte order is taken,
// so the choice does not depend on the order in which the file system lists them.
std::string find_case_insensitive(const std::string& dir, const std::string& component,
                                  bool folder) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (::strcasecmp(name.c_str(), component.c_str()) != 0) continue;
    if (!found.empty() && name >= found) continue;
    if (folder && !is_folder(dir + "/" + name)) continue;
    found = name;
  }
  ::closedir(d);
  return found;
}

} // namespace

std::string resolve_path(std::string_view name) {
  std::string text(name);
  for (char& c : text)
    if (c == '\\') c = '/';
  if (text.size() >= 2 && text[1] == ':' &&
      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
    text.erase(0, 2);
  const bool absolute = !text.empty() && text[0] == '/';
  const bool trailing = !text.empty() && text.back() == '/';
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t slash = text.find('/', pos);
    const std::size_t end = slash == std::string::npos ? text.size() : slash;
    if (end > pos) parts.emplace_back(text.substr(pos, end - pos));
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }

  std::vector<std::string> out;
  // How many of the last components in `out` do not exist. Below a missing folder nothing
  // exists, so matching stops there; a ".." takes a missing folder back, as DOS did, and
  // matching goes on once the way leads through existing folders again.
  std::size_t missing = 0;
  const auto prefix = [&] {
    std::string p = absolute ? "/" : "";
    for (const auto& c : out)
      p += c + "/";
    return p;
  };
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& component = parts[i];
    if (component == "..") {
      if (missing > 0) {
        out.pop_back();
        --missing;
      } else {
        out.push_back(component);
      }
      continue;
    }
    // "." below a missing folder is dropped, so a ".." after it takes back the missing folder
    // and not the ".".
    if (component == "." && missing > 0) continue;
    if (missing > 0 || component == ".") {
      out.push_back(component);
      if (missing > 0) ++missing;
      continue;
    }
    // Every component but the last (and the last when a separator follows) is a folder on the
    // way, so a file of the same name does not stand in for it.
    const bool folder = i + 1 < parts.size() || trailing;
    const std::string dir = prefix();
    const std::string exact = dir + component;
    if (folder ? is_folder(exact) : exists(exact)) {
      out.push_back(component);
      continue;
    }
    const std::string match = find_case_insensitive(dir.empty() ? "." : dir, component, folder);
    out.push_back(match.empty() ? component : match);
    if (match.empty()) missing = 1;
  }

  std::string result = absolute ? "/" : "";
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i > 0) result += '/';
    result += out[i];
  }
  // Components that cancel each other out leave the current folder.
  if (result.empty() && !parts.empty()) result = ".";
  if (trailing && result.back() != '/') result += '/';
  return result;
}

std::string join_path(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/' && out.back() != '\\' && out.back() != ':') out += '/';
  out += name;
  return out;
}

bool file_exists(std::string_view name) {
  return exists(resolve_path(name));
}

folder_names::folder_names(std::string_view folder) {
  if (!folder.empty()) {
    prefix_ = resolve_path(folder);
    if (prefix_.back() != '/') prefix_ += '/';
  }
  if (DIR* d = ::opendir(prefix_.empty() ? "." : prefix_.c_str())) {
    while (const dirent* e = ::readdir(d))
      names_.emplace_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names_.begin(), names_.end());
}

std::string folder_names::path_of(std::string_view name) const {
  const std::string wanted(name);
  if (std::binary_search(names_.begin(), names_.end(), wanted)) return prefix_ + wanted;
  for (const std::string& n : names_)
    if (::strcasecmp(n.c_str(), wanted.c_str()) == 0) return prefix_ + n;
  return prefix_ + wanted;
}

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

} // namespace talix
