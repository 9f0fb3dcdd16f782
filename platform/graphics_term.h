#pragma once
// The graphics screen in a terminal: sixel graphics where the terminal answers that it has them,
// otherwise Unicode braille cells in colour, with the texts as characters, scaled to the
// terminal's size. The text screen comes back as it was when graphics stops.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics.h"
#include "graphics_braille.h"
#include "graphics_record.h"
#include "graphics_screen.h"

namespace talix::gfx {

// Whether a terminal's reply to the primary device attributes query (ESC [ c) lists sixel
// graphics (attribute 4): "ESC [ ? 62 ; 4 ; 22 c".
bool answers_sixel(std::string_view reply);

// A picture of PC colour numbers (0..15), row by row, as sixel data (DCS q ... ST) in the PC
// palette.
std::string sixel_of(const std::vector<int>& colours, int width, int height);
// The drawn items rendered at the adapter's size and scaled to fit width x height pixels (the
// adapter's size when either is 0), as PC colour numbers.
std::vector<int> raster_of(const std::vector<drawn>& items, adapter_kind kind, int& width,
                           int& height);

// The terminal graphics screen (TALIX_GRAPHICS=sixel|braille overrides the terminal's answer).
std::unique_ptr<graphics_screen> make_terminal_graphics();

// The graphics screen that fits the console: the terminal's when the console is a terminal,
// the line screen otherwise.
std::unique_ptr<graphics_screen> make_default_graphics();

} // namespace talix::gfx
