#pragma once
// Command-line arguments of the form KEY=value, as the programs and tools take them: in any
// order, keys in any case ("db=demo" gives DB the value "demo"), a later argument of a key
// replacing an earlier one, and arguments of other keys or without "=" left to the caller.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talix {

// An argument split at its first "=": the key in capitals, the value as it was typed.
struct key_arg {
  std::string key;
  std::string value;
};
// nullopt for an argument without "=".
std::optional<key_arg> split_key_arg(std::string_view arg);

// The value of the last argument whose key is `key` (given in capitals), as it was typed;
// nullopt when no argument has that key. The key ends at the first "=" of an argument.
std::optional<std::string> key_value(const std::vector<std::string>& args, std::string_view key);

// A data path given as `key`=<path>: the path with a backslash appended, so that file names can
// be appended to it. Empty when the key is missing or its value is empty: the current folder,
// not the root of the file system.
std::string key_path(const std::vector<std::string>& args, std::string_view key);

} // namespace talix
