// The terminal presenter. Until the full-screen presenter is in place the line presenter serves.
#include "console.h"

namespace talix {

std::unique_ptr<presenter> make_terminal_presenter() { return make_line_presenter(); }

} // namespace talix
