#pragma once
// Field and sub-field numbers from a field identifier such as ___10 (field 1, sub-field 0) or
// 12-3 (field 12, sub-field 3).
#include <string_view>

namespace talix {

// Leading underscores removed, then the last character (the last two when the identifier has a
// hyphen); the rest as a whole number, 0 when it is none.
int make_snr(std::string_view schlag);
// The last character as a digit, 0 when it is none.
int make_pnr(std::string_view schlag);

} // namespace talix
