// The graphics screen in a terminal: the sixel answer, braille cells with texts over them, the
// escape sequences that show them, sixel data and the scaled raster.
#include <gtest/gtest.h>

#include <string>

#include "graphics_braille.h"
#include "graphics_record.h"
#include "graphics_term.h"

namespace talix::gfx {
namespace {

TEST(answers_sixel, attribute_four_in_the_device_attributes) {
  const struct {
    const char* reply;
    bool sixel;
  } cases[] = {
      {"\x1b[?62;4;6;22c", true},
      {"\x1b[?4c", true},
      {"xx\x1b[?63;1;4c", true},
      {"\x1b[?1;2c", false},
      {"\x1b[?64;1;2;6;9;15;18;21;22c", false},
      {"\x1b[?14;2c", false},
      {"", false},
      {"\x1b[?62;4", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(answers_sixel(c.reply), c.sixel) << c.reply + 1;
}

TEST(braille_of, lines_as_dots_in_their_colour_and_texts_as_characters) {
  recording_canvas g(adapter_kind::vga);
  g.set_colour(4);
  g.line(0, 0, 639, 0);
  g.set_colour(2);
  g.line(639, 0, 639, 479);
  g.set_colour(14);
  g.set_justify(h_justify::left, v_justify::top);
  g.text(320, 240, "H i");
  g.set_justify(h_justify::centre, v_justify::bottom);
  g.set_direction(text_direction::vertical);
  g.text(8, 285, "up");
  // 80 x 30 cells hold 160 x 120 dots, the 4:3 shape exactly.
  const braille_picture p = braille_of(g.items(), adapter_kind::vga, 80, 30);
  ASSERT_EQ(p.cols, 80);
  ASSERT_EQ(p.rows, 30);
  EXPECT_EQ(p.at(0, 0).glyph, U'\u2809') << "top dots of both columns";
  EXPECT_EQ(p.at(0, 0).colour, 4);
  EXPECT_EQ(p.at(40, 0).glyph, U'\u2809');
  EXPECT_EQ(p.at(79, 0).glyph, U'\u28B9') << "the corner holds both lines";
  EXPECT_EQ(p.at(79, 0).colour, 2) << "four green dots against two red ones";
  EXPECT_EQ(p.at(79, 15).glyph, U'\u28B8');
  EXPECT_EQ(p.at(40, 10).glyph, 0u);
  // "H i" from cell 39 of row 15; the blank leaves the cell as it was.
  EXPECT_EQ(p.at(39, 15).glyph, U'H');
  EXPECT_EQ(p.at(39, 15).colour, 14);
  EXPECT_EQ(p.at(40, 15).glyph, 0u);
  EXPECT_EQ(p.at(41, 15).glyph, U'i');
  // Upward text runs up from its bottom.
  EXPECT_EQ(p.at(0, 17).glyph, U'u');
  EXPECT_EQ(p.at(0, 16).glyph, U'p');

  // A wide terminal keeps the shape: 100 rows of dots are 133 columns of dots, 67 cells.
  const braille_picture wide = braille_of(g.items(), adapter_kind::vga, 200, 25);
  EXPECT_EQ(wide.cols, 67);
  EXPECT_EQ(wide.rows, 25);

  // As plain lines: the top row of dots, the corner, and "H i" in the middle of row 16.
  const std::string lines = braille_lines(p);
  std::string top;
  for (int i = 0; i < 79; ++i)
    top += "\u2809";
  EXPECT_EQ(lines.substr(0, lines.find('\n')), top + "\u28B9");
  EXPECT_NE(lines.find("\n" + std::string(39, ' ') + "H i"), std::string::npos);

  const std::string shown = braille_text(p, 100);
  EXPECT_EQ(shown.substr(0, 18), "\x1b[1;11H\x1b[31m\xE2\xA0\x89\xE2\xA0\x89")
      << "row 1, centred in 100 columns; PC red is ANSI 31";
  EXPECT_NE(shown.find("\x1b[93mH i"), std::string::npos);
}

TEST(sixel_of, bands_colours_and_runs) {
  // 2 x 6: column 0 all blue, column 1 blue on top and black below.
  const std::vector<int> picture = {1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0};
  const std::string s = sixel_of(picture, 2, 6);
  EXPECT_EQ(s.substr(0, 11), "\x1bPq\"1;1;2;6");
  EXPECT_NE(s.find("#1;2;0;0;66#2;2;0;66;0"), std::string::npos) << "the PC palette";
  const std::size_t body = s.find("#15;2;100;100;100") + 17;
  EXPECT_EQ(s.substr(body), "#0?w$#1~F-\x1b\\");
  // A run of ten equal sixels in one row of colour 15.
  const std::string run = sixel_of(std::vector<int>(10, 15), 10, 1);
  EXPECT_EQ(run.substr(run.find("#15;2;100;100;100") + 17), "#15!10@-\x1b\\");
}

TEST(raster_of, the_adapter_picture_scaled_into_the_given_size) {
  recording_canvas g(adapter_kind::vga);
  g.set_colour(14);
  g.line(0, 100, 639, 100);
  int w = 0, h = 0;
  const std::vector<int> full = raster_of(g.items(), adapter_kind::vga, w, h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  EXPECT_EQ(full[100 * 640 + 10], 14);
  EXPECT_EQ(full[101 * 640 + 10], 0);
  w = 400, h = 240;
  const std::vector<int> half = raster_of(g.items(), adapter_kind::vga, w, h);
  ASSERT_EQ(w, 320) << "4:3 within 400 x 240";
  ASSERT_EQ(h, 240);
  EXPECT_EQ(half[50 * 320 + 5], 14);
}

} // namespace
} // namespace talix::gfx
