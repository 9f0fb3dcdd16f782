#pragma once
// STAND-IN until platform/safe_file lands on main: writes a whole file beside its place under a
// temporary name, syncs it, renames it over the target and syncs the folder, so that the target
// is always either the old file or the complete new one.
#include <string>
#include <string_view>

namespace talix {

// Returns 0, or the classic run-time code of the failure (the temporary file is then removed).
int write_beside(const std::string& host_path, std::string_view bytes);

} // namespace talix
