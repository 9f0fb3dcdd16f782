/*
 * String helpers built on string_view searches: ASCII capitals, trimming, and the extension dot of
 * a path's last name, which stem_of cuts at.
 */
#include "text_util.h"

namespace talix {

std::string CAPITAL(std::string_view x) {
  std::string out(x);
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return out;
}

std::string_view trim(std::string_view s, std::string_view blanks) {
  const auto first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  // Some character is not blank here, so find_last_not_of finds one; for "  ab " first is 2 and
  // last is 3, giving length 2.
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::string_view trim_right(std::string_view s, std::string_view blanks) {
  const auto last = s.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

std::size_t name_dot(std::string_view path) {
  const auto sep = path.find_last_of("\\/:");
  return path.find('.', sep == std::string_view::npos ? 0 : sep + 1);
}

std::string stem_of(std::string_view path) {
  return std::string(path.substr(0, name_dot(path)));
}

} // namespace talix
