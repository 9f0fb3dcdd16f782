#pragma once
// The graphics screen in a terminal: sixel graphics where the terminal answers that it has them,
// otherwise Unicode braille cells in colour, with the texts as characters, scaled to the
// terminal's size. The text screen comes back as it was when graphics stops.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics.h"
#include "graphics_record.h"
#include "graphics_screen.h"

namespace talix::gfx {

// Whether a terminal's reply to the primary device attributes query (ESC [ c) lists sixel
// graphics (attribute 4): "ESC [ ? 62 ; 4 ; 22 c".
bool answers_sixel(std::string_view reply);

// A picture in braille cells: every cell shows 2 x 4 dots, in the colour most of its dots have;
// texts are written over it as characters. `glyph` is 0 for an empty cell.
struct braille_cell {
  char32_t glyph = 0;
  int colour = 0; // PC colour 0..15
};
struct braille_picture {
  int cols = 0, rows = 0;
  std::vector<braille_cell> cells; // row by row
  const braille_cell& at(int col, int row) const { return cells[row * cols + col]; }
};
// The drawn items in a grid of at most cols x rows cells, keeping the 4:3 shape of the screen.
braille_picture braille_of(const std::vector<drawn>& items, adapter_kind kind, int cols, int rows);
// The escape sequences that show the picture in a terminal of `cols` columns, centred.
std::string braille_text(const braille_picture& p, int cols);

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
