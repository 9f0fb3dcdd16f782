#pragma once
// Small text helpers the programs and tools share: capitals, blanks around a text, and the stem
// of a file name.
#include <cstddef>
#include <string>
#include <string_view>

namespace talix {

// a-z turned into A-Z; every other byte (umlauts too) unchanged.
std::string CAPITAL(std::string_view x);

// The text without the characters of `blanks` at both ends (at the end only for trim_right). The
// result is a view into `s`: keep `s` alive while it is used, or copy it into a string.
std::string_view trim(std::string_view s, std::string_view blanks = " ");
std::string_view trim_right(std::string_view s, std::string_view blanks = " ");

// The position of the first full stop of the last name of a path (after the last \, / or :);
// npos when that name has none. A full stop in a folder name (".." or ".\") is no extension.
std::size_t name_dot(std::string_view path);
// The path without the extension of its last name, cut before that full stop; the whole path
// when the name has no full stop.
std::string stem_of(std::string_view path);

} // namespace talix
