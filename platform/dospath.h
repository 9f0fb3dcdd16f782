#pragma once
// DOS file names on this host: backslashes, drive letters and doubled separators are accepted,
// and every existing component is matched without regard to case, as DOS did.
#include <string>
#include <string_view>

namespace talix {

// The host path for a DOS-style or host name. Components that exist are matched
// case-insensitively (an exact match wins); the first missing component and all after it keep
// the case given, so new files get the name the user typed. A drive letter ("C:") is dropped.
std::string resolve_path(std::string_view name);

// Joins a directory (with or without trailing separator, DOS or host style) and a name.
std::string join_path(std::string_view dir, std::string_view name);

bool file_exists(std::string_view name);

} // namespace talix
