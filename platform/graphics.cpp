/*
 * Holds the three adapter modes and the 16-colour palette and derives from them what the canvases
 * need: pixel positions of text columns and rows, adapter kinds from names, RGB for colour numbers
 * as screen or paper shows them, and the pixel box a justified text covers. The canvas base keeps
 * the current colour, justification and direction; its line and text calls pack them into a
 * segment or text_item and hand that to the backend's draw.
 */
#include "graphics.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "numtext.h"

namespace talix::gfx {

namespace {

// CGA and Hercules in their two-colour modes; VGA with 16 colours. Hercules pixels are not square,
// hence its row factor.
constexpr adapter adapters[] = {
    {adapter_kind::cga, 1, 640, 200, 8, 8, 1, "cga"},
    {adapter_kind::hercules, 7, 720, 348, 9, 13.9, 1, "herc"},
    {adapter_kind::vga, 9, 640, 480, 8, 19, 15, "vga"},
};

constexpr rgb palette_16[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

} // namespace

int adapter::x(double col) const {
  return static_cast<int>(round_half_away(col * col_factor));
}
int adapter::y(double row) const {
  // Row 3 on Hercules gives 3 * 13.9 = 41.7, so pixel 42.
  return static_cast<int>(round_half_away(row * row_factor));
}

const adapter& adapter_of(adapter_kind kind) {
  for (const adapter& a : adapters)
    if (a.kind == kind) return a;
  // A kind not in the table falls back to the VGA entry.
  return adapters[2];
}

std::optional<adapter_kind> adapter_named(std::string_view name) {
  // Lowering first lets "VGA" or "Herc" match the lowercase table names; any other name gives
  // nullopt.
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  for (const adapter& a : adapters)
    if (a.name == lower) return a.kind;
  return std::nullopt;
}

rgb pc_colour(int c) {
  return palette_16[c & 15];
}

rgb shown_colour(const adapter& a, palette p, int c) {
  // Two-colour modes (max_colour 1) show every non-zero colour as 15; on paper any non-zero shown
  // colour prints black on the white ground.
  const int shown = a.max_colour == 1 ? (c != 0 ? 15 : 0) : (c & 15);
  if (p == palette::paper) return shown == 0 ? rgb{0xFF, 0xFF, 0xFF} : rgb{0, 0, 0};
  return pc_colour(shown);
}

rgb background_colour(palette p) {
  return p == palette::paper ? rgb{0xFF, 0xFF, 0xFF} : rgb{0, 0, 0};
}

std::string hex_colour(rgb c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}

text_box box_of(const text_item& t) {
  const int length = char_size * static_cast<int>(t.text.size());
  const bool vertical = t.direction == text_direction::vertical;
  const int w = vertical ? char_size : length;
  const int h = vertical ? length : char_size;
  // Each character is char_size wide, so "AB" is 16 pixels long, and upward text swaps width and
  // height; centred at x = 100 it starts at left = 100 - 8 = 92.
  const int left = t.h == h_justify::left ? t.x : t.h == h_justify::centre ? t.x - w / 2 : t.x - w;
  const int top = t.v == v_justify::top ? t.y : t.v == v_justify::centre ? t.y - h / 2 : t.y - h;
  return {left, top, w, h};
}

// Drawing starts in the adapter's highest colour, 1 on CGA and Hercules, 15 on VGA.
canvas::canvas(adapter_kind kind) : adapter_(&adapter_of(kind)), colour_(adapter_->max_colour) {}

void canvas::line(int x1, int y1, int x2, int y2) {
  draw(segment{x1, y1, x2, y2, colour_});
}

void canvas::text(int x, int y, std::string_view cp437) {
  draw(text_item{x, y, std::string(cp437), colour_, h_, v_, direction_});
}

} // namespace talix::gfx
