/*
 * Splits KEY=value arguments at their first "=" and finds keys by exact match against the
 * capitalised key; key_path builds on key_value.
 */
#include "key_args.h"

#include <utility>

#include "text_util.h"

namespace talix {

std::optional<key_arg> split_key_arg(std::string_view arg) {
  const auto eq = arg.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return key_arg{CAPITAL(arg.substr(0, eq)), std::string(arg.substr(eq + 1))};
}

std::optional<std::string> key_value(const std::vector<std::string>& args, std::string_view key) {
  std::optional<std::string> value;
  for (const std::string& arg : args) {
    // Each match overwrites value, so the last argument with the key wins.
    if (auto kv = split_key_arg(arg); kv && kv->key == key) value = std::move(kv->value);
  }
  return value;
}

std::string key_path(const std::vector<std::string>& args, std::string_view key) {
  const std::string path = key_value(args, key).value_or("");
  return path.empty() ? path : path + "\\";
}

} // namespace talix
