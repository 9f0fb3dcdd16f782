/*
 * Turns recorded items into Unicode braille cells. braille_of maps pixels onto a dot grid sized to
 * the terminal, draws every segment there with Bresenham's steps, colours each cell by the colour
 * most of its dots had, then writes the texts over the cells as characters. braille_text turns
 * that grid into cursor-positioned, coloured escape sequences, and braille_lines into plain UTF-8
 * rows; both read only each cell's glyph and colour.
 */
#include "graphics_braille.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "cp437.h"

namespace talix::gfx {

namespace {

// SGR foreground of a PC colour: the PC order (blue before red) differs from the ANSI order.
std::string sgr_foreground(int c) {
  // Colours 8 to 15 use the bright codes from 90, the others the codes from 30; the table reorders
  // the low three bits.
  static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return "\x1b[" + std::to_string((c & 8 ? 90 : 30) + ansi[c & 7]) + "m";
}

// Handles code points below 0x10000 in one to three bytes; braille glyphs take the three-byte
// branch.
std::string utf8_of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Braille dot bits of the 2 x 4 dots of a cell, by column and row.
constexpr int dot_bit[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

} // namespace

// Same rule as shown_colour, giving the PC colour number instead of RGB.
int shown_index(const adapter& a, int c) {
  return a.max_colour == 1 ? (c != 0 ? 15 : 0) : (c & 15);
}

braille_picture braille_of(const std::vector<drawn>& items, adapter_kind kind, int cols, int rows) {
  const adapter& a = adapter_of(kind);
  // Dots are about square in a terminal cell of 1 x 2; the screen keeps its 4:3 shape.
  int dots_w = 2 * std::max(cols, 1), dots_h = 4 * std::max(rows, 1);
  // Starts from the whole terminal and shrinks the side too long for 4:3: for 80 x 24 cells, 160 x
  // 96 dots; 480 > 384, so the width becomes 128 dots, giving 64 x 24 cells.
  if (dots_w * 3 > dots_h * 4)
    dots_w = dots_h * 4 / 3;
  else
    dots_h = dots_w * 3 / 4;
  braille_picture p;
  p.cols = (dots_w + 1) / 2, p.rows = (dots_h + 3) / 4;
  p.cells.assign(static_cast<std::size_t>(p.cols) * static_cast<std::size_t>(p.rows), {});
  std::vector<int> bits(p.cells.size(), 0);
  std::vector<std::map<int, int>> votes(p.cells.size());
  // The first pixel maps to dot 0 and the last to the last dot, rounded to nearest by adding half
  // the divisor: VGA x 639 with 128 dots gives (639 * 127 + 319) / 639 = 127.
  const auto dot_x = [&](int x) {
    return static_cast<int>((static_cast<long>(x) * (dots_w - 1) + (a.width - 1) / 2) /
                            (a.width - 1));
  };
  const auto dot_y = [&](int y) {
    return static_cast<int>((static_cast<long>(y) * (dots_h - 1) + (a.height - 1) / 2) /
                            (a.height - 1));
  };
  // Dots off the grid are dropped; otherwise the dot's bit is set in its cell and the line's
  // colour gets one vote there.
  const auto plot = [&](int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= dots_w || y >= dots_h) return;
    const std::size_t i = static_cast<std::size_t>((y / 4) * p.cols + x / 2);
    bits[i] |= dot_bit[x % 2][y % 4];
    ++votes[i][colour];
  };
  for (const drawn& d : items) {
    const auto* s = std::get_if<segment>(&d);
    if (!s) continue;
    // Bresenham between the end points in dots.
    int x0 = dot_x(s->x1), y0 = dot_y(s->y1);
    const int x1 = dot_x(s->x2), y1 = dot_y(s->y2);
    // dy is kept negative so one error value decides both steps; a segment whose ends meet in one
    // dot plots just that dot.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    const int colour = shown_index(a, s->colour);
    for (;;) {
      plot(x0, y0, colour);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  for (std::size_t i = 0; i < p.cells.size(); ++i) {
    if (bits[i] == 0) continue;
    p.cells[i].glyph = 0x2800 + static_cast<char32_t>(bits[i]);
    // Only a strictly larger count replaces the choice and the map runs in ascending colour order,
    // so a tie goes to the lowest colour number.
    int best = 0;
    for (const auto& [colour, n] : votes[i])
      if (n > best) best = n, p.cells[i].colour = colour;
  }
  // Texts as characters, placed by their justification; blanks leave the dots.
  const double cell_w = 2.0 * (a.width - 1) / (dots_w - 1),
               cell_h = 4.0 * (a.height - 1) / (dots_h - 1);
  // cell_w and cell_h are the pixels one character cell spans (2 and 4 dots); pixel positions from
  // the text box are divided by them to find cells.
  for (const drawn& d : items) {
    const auto* t = std::get_if<text_item>(&d);
    if (!t) continue;
    const text_box b = box_of(*t);
    const int n = static_cast<int>(t->text.size());
    const bool vertical = t->direction == text_direction::vertical;
    int col = 0, row = 0;
    // Upward text stands in the column under its box centre and runs upwards from row, which is
    // the box bottom, its middle plus half the length, or its top plus length - 1.
    if (vertical) {
      col = static_cast<int>((b.left + b.width / 2.0) / cell_w);
      const int bottom = static_cast<int>((b.top + b.height) / cell_h);
      const int centre = static_cast<int>((b.top + b.height / 2.0) / cell_h);
      const int top = static_cast<int>(b.top / cell_h);
      row = t->v == v_justify::bottom   ? bottom
            : t->v == v_justify::centre ? centre + n / 2
                                        : top + n - 1;
    } else {
      // Horizontal text sits on the row through its box middle; the start column puts its left
      // edge, middle or right end where the justification says.
      row = static_cast<int>((b.top + b.height / 2.0) / cell_h);
      const int left = static_cast<int>(b.left / cell_w);
      const int centre = static_cast<int>((b.left + b.width / 2.0) / cell_w);
      const int right = static_cast<int>((b.left + b.width) / cell_w);
      col = t->h == h_justify::left     ? left
            : t->h == h_justify::centre ? centre - n / 2
                                        : right - n + 1;
    }
    for (int i = 0; i < n; ++i) {
      const int c = vertical ? col : col + i, r = vertical ? row - i : row;
      const unsigned char ch = static_cast<unsigned char>(t->text[static_cast<std::size_t>(i)]);
      // Blanks leave the dots under them visible; characters falling outside the grid are dropped
      // one by one.
      if (ch == ' ' || c < 0 || r < 0 || c >= p.cols || r >= p.rows) continue;
      // A character replaces the cell's dots and colour outright.
      p.cells[static_cast<std::size_t>(r * p.cols + c)] = {cp437_glyph(ch),
                                                           shown_index(a, t->colour)};
    }
  }
  return p;
}

std::string braille_text(const braille_picture& p, int cols) {
  std::string out;
  // A 64-column picture in 80 columns starts at column 9 (left 8); a picture wider than the
  // terminal starts at column 1.
  const int left = std::max((cols - p.cols) / 2, 0);
  // The last colour sent, so an escape is written only when the colour changes; -1 makes the first
  // lit cell always send one.
  int current = -1;
  for (int r = 0; r < p.rows; ++r) {
    // Each row begins with an absolute cursor move, 1-based row and column left + 1.
    out += "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(left + 1) + "H";
    for (int c = 0; c < p.cols; ++c) {
      const braille_cell& cell = p.at(c, r);
      // Empty cells are written as spaces and leave the current colour as it is.
      if (cell.glyph == 0) {
        out += ' ';
        continue;
      }
      if (cell.colour != current) out += sgr_foreground(current = cell.colour);
      out += utf8_of(cell.glyph);
    }
  }
  return out;
}

std::string braille_lines(const braille_picture& p) {
  std::string out;
  for (int r = 0; r < p.rows; ++r) {
    std::string row;
    for (int c = 0; c < p.cols; ++c) {
      const char32_t g = p.at(c, r).glyph;
      row += g == 0 ? std::string(" ") : utf8_of(g);
    }
    // A row can end up empty, yet it still gets its newline so the row count stays.
    while (!row.empty() && row.back() == ' ')
      row.pop_back();
    out += row + "\n";
  }
  return out;
}

} // namespace talix::gfx
