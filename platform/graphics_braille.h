#pragma once
// The graphics screen as Unicode braille cells: every cell shows 2 x 4 dots, and the texts are
// written over the dots as characters. The terminal shows it in colour; scripts and pipes get it
// as plain lines.
#include <string>
#include <vector>

#include "graphics.h"
#include "graphics_record.h"

namespace talix::gfx {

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

// The picture as plain UTF-8 lines, trailing blanks cut.
std::string braille_lines(const braille_picture& p);

// The PC colour a picture shows for a drawing colour: two-colour adapters light every colour
// but 0.
int shown_index(const adapter& a, int c);

} // namespace talix::gfx
