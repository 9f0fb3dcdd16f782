#include "dospath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

namespace talix {

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `component` without regard to case, or "" when none does.
std::string find_case_insensitive(const std::string& dir, const std::string& component) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, component.c_str()) == 0) {
      found = e->d_name;
      break;
    }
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
  std::string result = absolute ? "/" : "";
  bool matching = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string component = parts[i];
    std::string candidate = result;
    candidate.append(component);
    if (matching && component != "." && component != ".." && !exists(candidate)) {
      const std::string dir = result.empty() ? "." : result;
      const std::string match = find_case_insensitive(dir, component);
      if (match.empty())
        matching = false;
      else
        component = match;
    }
    result += component;
    if (i + 1 < parts.size()) result += '/';
  }
  if (result.empty()) return absolute ? std::string(1, '/') : result;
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

} // namespace talix
