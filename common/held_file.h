#pragma once
// Files another program may hold for a moment: an open that such a program holds up is tried
// again, 20 attempts 1 second apart, before the file counts as not there. Nothing else is
// retried: a missing file or a refused permission does not change by waiting.
#include <functional>
#include <string_view>

namespace talix {

constexpr int held_file_attempts = 20;
constexpr int held_file_wait_ms = 1000;

// Whether the file exists and can be opened for reading; a folder cannot. An open held up by
// another program is tried again (see above); the file is closed again at once.
bool can_open_for_reading(std::string_view name);

// The retry rule on its own: try_open returns 0 or the errno of a failed open; wait is called
// before every attempt after the first. True when an attempt succeeded.
bool retry_while_held(const std::function<int()>& try_open, const std::function<void()>& wait);

} // namespace talix
