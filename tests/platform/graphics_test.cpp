// The graphics screen: adapters and their pixel factors, the canvas state, the recording canvas,
// the SVG writer (against a fixture) and the cairo pictures.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "graphics.h"
#include "graphics_cairo.h"
#include "graphics_record.h"
#include "graphics_svg.h"
#include "test_support.h"

namespace talix::gfx {
namespace {

// A small drawing that uses every justification, both directions and a few colours.
void sample_drawing(canvas& c) {
  // Drawn before any set_colour call, so this line takes the canvas's starting colour, which the
  // listing below expects as c15.
  c.line(10, 20, 100, 20);
  c.set_colour(4);
  c.line(50, 5, 50, 60);
  c.set_justify(h_justify::left, v_justify::centre);
  c.text(60, 30, "  -8");
  c.set_colour(14);
  c.set_justify(h_justify::centre, v_justify::bottom);
  c.set_direction(text_direction::vertical);
  // The literal is split after "\xF8" because a hex escape would otherwise swallow the following C
  // as a further hex digit.
  c.text(8, 150,
         "\xF8"
         "C");
  c.set_direction(text_direction::horizontal);
  c.set_justify(h_justify::right, v_justify::top);
  c.text(200, 40, "a<b & \"c\"");
  c.set_colour(9);
  c.set_justify(h_justify::centre, v_justify::centre);
  c.text(320, 10, "j\x84hrlich");
}

TEST(adapter, sizes_factors_and_rounding) {
  const adapter& vga = adapter_of(adapter_kind::vga);
  EXPECT_EQ(vga.width, 640);
  EXPECT_EQ(vga.height, 480);
  EXPECT_EQ(vga.code, 9);
  EXPECT_EQ(vga.max_colour, 15);
  // VGA x positions are scaled by 8: 7 gives 56 and 6.5 gives 52, so fractional positions are
  // accepted.
  EXPECT_EQ(vga.x(7), 56);
  EXPECT_EQ(vga.x(6.5), 52);
  // VGA y positions are scaled by 19: 22 times 19 is 418, and 23.5 times 19 is 446.5, which rounds
  // up to 447.
  EXPECT_EQ(vga.y(22), 418);
  EXPECT_EQ(vga.y(23.5), 447); // 446.5 rounds away from zero
  EXPECT_EQ(vga.y(1.25), 24);  // 23.75
  const adapter& herc = adapter_of(adapter_kind::hercules);
  EXPECT_EQ(herc.width, 720);
  EXPECT_EQ(herc.height, 348);
  EXPECT_EQ(herc.code, 7);
  EXPECT_EQ(herc.max_colour, 1);
  EXPECT_EQ(herc.x(74), 666);
  // Hercules rows are 13.9 pixels high, and its x factor is 9 (74 times 9 is 666); each product
  // rounds to the nearest pixel.
  EXPECT_EQ(herc.y(22), 306);    // 305.8
  EXPECT_EQ(herc.y(3), 42);      // 41.7
  EXPECT_EQ(herc.y(1.25), 17);   // 17.375
  EXPECT_EQ(herc.y(24.75), 344); // 344.025
  const adapter& cga = adapter_of(adapter_kind::cga);
  EXPECT_EQ(cga.width, 640);
  EXPECT_EQ(cga.height, 200);
  EXPECT_EQ(cga.code, 1);
  // CGA rows are 8 pixels high, so 22.25 lands exactly on 178.
  EXPECT_EQ(cga.y(22.25), 178);
  // Adapter names match without regard to case and accept the short form "herc"; an unknown name
  // gives no adapter.
  EXPECT_EQ(adapter_named("VGA"), adapter_kind::vga);
  EXPECT_EQ(adapter_named("herc"), adapter_kind::hercules);
  EXPECT_EQ(adapter_named("Cga"), adapter_kind::cga);
  EXPECT_EQ(adapter_named("ega"), std::nullopt);
}

TEST(adapter, colours_on_screen_and_on_paper) {
  const adapter& vga = adapter_of(adapter_kind::vga);
  const adapter& herc = adapter_of(adapter_kind::hercules);
  EXPECT_EQ(hex_colour(shown_colour(vga, palette::screen, 1)), "#0000aa");
  EXPECT_EQ(hex_colour(shown_colour(vga, palette::screen, 6)), "#aa5500");
  EXPECT_EQ(hex_colour(shown_colour(vga, palette::screen, 15)), "#ffffff");
  EXPECT_EQ(hex_colour(shown_colour(vga, palette::screen, 0)), "#000000");
  // Hercules has a single foreground colour, so any nonzero colour shows as white.
  EXPECT_EQ(hex_colour(shown_colour(herc, palette::screen, 1)), "#ffffff");
  EXPECT_EQ(hex_colour(shown_colour(herc, palette::screen, 4)), "#ffffff");
  // On paper every nonzero colour prints black and colour 0 prints white.
  EXPECT_EQ(hex_colour(shown_colour(vga, palette::paper, 9)), "#000000");
  EXPECT_EQ(hex_colour(shown_colour(vga, palette::paper, 0)), "#ffffff");
  EXPECT_EQ(hex_colour(background_colour(palette::paper)), "#ffffff");
}

TEST(text_box, justification_in_both_directions) {
  const struct {
    h_justify h;
    v_justify v;
    text_direction d;
    int left, top, width, height;
  } cases[] = {
      {h_justify::left, v_justify::top, text_direction::horizontal, 100, 50, 24, 8},
      {h_justify::centre, v_justify::centre, text_direction::horizontal, 88, 46, 24, 8},
      {h_justify::right, v_justify::bottom, text_direction::horizontal, 76, 42, 24, 8},
      {h_justify::centre, v_justify::bottom, text_direction::vertical, 96, 26, 8, 24},
      {h_justify::left, v_justify::top, text_direction::vertical, 100, 50, 8, 24},
      {h_justify::right, v_justify::centre, text_direction::vertical, 92, 38, 8, 24},
  };
  // Each character is 8 by 8 pixels, so "abc" is 24 by 8 across or 8 by 24 upright; centred across
  // at (100, 50), left is 100 - 12 = 88 and top is 50 - 4 = 46.
  for (const auto& c : cases) {
    const text_box b = box_of(text_item{100, 50, "abc", 15, c.h, c.v, c.d});
    EXPECT_EQ(b.left, c.left);
    EXPECT_EQ(b.top, c.top);
    EXPECT_EQ(b.width, c.width);
    EXPECT_EQ(b.height, c.height);
  }
}

TEST(recording_canvas, keeps_every_item_with_the_state_it_was_drawn_in) {
  recording_canvas rec(adapter_kind::vga);
  // The starting colour is the adapter's max_colour: 15 on VGA and 1 on Hercules.
  EXPECT_EQ(rec.colour(), 15) << "graphics starts with the highest colour of the mode";
  EXPECT_EQ(recording_canvas(adapter_kind::hercules).colour(), 1);
  sample_drawing(rec);
  EXPECT_EQ(rec.listing(), "line 10 20 100 20 c15\n"
                           "line 50 5 50 60 c4\n"
                           "text 60 30 c4 left/centre |  -8|\n"
                           "text 8 150 c14 centre/bottom up |°C|\n"
                           "text 200 40 c14 right/top |a<b & \"c\"|\n"
                           "text 320 10 c9 centre/centre |jährlich|\n");
  // Lines and texts are also kept apart: two segments and four texts from the six drawing calls.
  ASSERT_EQ(rec.segments().size(), 2u);
  EXPECT_EQ(rec.segments()[1], (segment{50, 5, 50, 60, 4}));
  ASSERT_EQ(rec.texts().size(), 4u);
  // The stored text keeps its raw byte; only the listing shows it as a readable character.
  EXPECT_EQ(rec.texts()[1].text, "\xF8"
                                 "C");

  // Replayed on another canvas, the same items come out, whatever state that canvas had.
  recording_canvas copy(adapter_kind::vga);
  // This state differs from what the recorded items need, so an equal listing shows that replay
  // sets colour and direction from each item itself.
  copy.set_colour(2);
  copy.set_direction(text_direction::vertical);
  replay(rec.items(), copy);
  EXPECT_EQ(copy.listing(), rec.listing());
}

TEST(svg_canvas, writes_the_document_of_the_fixture) {
  svg_canvas svg(adapter_kind::vga);
  sample_drawing(svg);
  // The whole document must match the fixture file byte for byte.
  EXPECT_EQ(svg.document(),
            test::read_file(test::source_path("tests/platform/fixtures/sample.svg")));

  // On paper the background rect is white and lines are stroked black.
  svg_canvas paper(adapter_kind::cga, palette::paper);
  paper.line(1, 2, 3, 4);
  const std::string doc = paper.document();
  EXPECT_NE(doc.find("width=\"640\" height=\"200\" viewBox=\"0 0 640 200\""), std::string::npos);
  EXPECT_NE(doc.find("<rect width=\"640\" height=\"200\" fill=\"#ffffff\"/>"), std::string::npos);
  EXPECT_NE(doc.find("<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" stroke=\"#000000\"/>"),
            std::string::npos);
}

TEST(cairo_canvas, lines_cover_their_pixels_end_points_included) {
  cairo_canvas pic(adapter_kind::vga);
  sample_drawing(pic);
  const rgb white{0xFF, 0xFF, 0xFF}, red{0xAA, 0, 0}, black{0, 0, 0};
  // Lines are one pixel thick and include both end points: x 10 through 100 are lit on row 20, x 9
  // and x 101 are not.
  EXPECT_EQ(pic.pixel(10, 20), white);
  EXPECT_EQ(pic.pixel(100, 20), white);
  EXPECT_EQ(pic.pixel(101, 20), black);
  EXPECT_EQ(pic.pixel(9, 20), black);
  EXPECT_EQ(pic.pixel(30, 19), black);
  EXPECT_EQ(pic.pixel(30, 21), black);
  EXPECT_EQ(pic.pixel(50, 5), red);
  EXPECT_EQ(pic.pixel(50, 60), red);
  EXPECT_EQ(pic.pixel(50, 61), black);
  // Where the lines cross, the red line drawn second covers the white one.
  EXPECT_EQ(pic.pixel(50, 20), red) << "drawn later, on top";
  EXPECT_EQ(pic.pixel(639, 479), black);

  // Some of the text's pixels are lit in its colour, inside its box only.
  const text_box box = box_of(text_item{320, 10, "j\x84hrlich", 9, h_justify::centre,
                                        v_justify::centre, text_direction::horizontal});
  int lit = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 250; x < 400; ++x)
      if (pic.pixel(x, y) != black) {
        ++lit;
        // One pixel of slack is allowed on each side of the text box, since the box's right edge
        // column is included here.
        EXPECT_GE(x, box.left - 1);
        EXPECT_LE(x, box.left + box.width);
      }
  EXPECT_GT(lit, 20);

  const std::string png = pic.png();
  // The 8-byte PNG signature comes first; the IHDR length and type fill bytes 8 to 15, then width
  // 0x280 (640) and height 0x1E0 (480).
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
  // Width and height in the IHDR chunk, big-endian.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xE0", 8));
}

TEST(cairo_canvas, paper_is_white_with_black_lines) {
  cairo_canvas pic(adapter_kind::hercules, palette::paper);
  pic.set_colour(3);
  pic.line(0, 0, 719, 347);
  // Colour 3 prints black on paper, and both ends of the diagonal are drawn while the untouched
  // corner stays white.
  EXPECT_EQ(pic.pixel(0, 0), (rgb{0, 0, 0}));
  EXPECT_EQ(pic.pixel(719, 347), (rgb{0, 0, 0}));
  EXPECT_EQ(pic.pixel(719, 0), (rgb{0xFF, 0xFF, 0xFF}));
}

TEST(canvas_text, control_bytes_are_drawn_as_their_glyphs_and_nul_cuts_nothing) {
  // The length 3 is passed so that the leading NUL does not end the string.
  const std::string text("\0\x1B"
                         "X",
                         3);
  svg_canvas svg(adapter_kind::vga);
  svg.set_justify(h_justify::left, v_justify::top);
  svg.text(100, 100, text);
  // In the SVG, the NUL shows as a blank and ESC as an arrow, with the X still after them.
  EXPECT_NE(svg.document().find("> \u2190X</text>"), std::string::npos) << svg.document();

  // A NUL draws as a blank and the rest of the text follows it.
  const auto picture = [](const std::string& t) {
    // Renders the text alone and returns the pixels of a 50 by 30 window around it together with
    // how many of them are lit.
    cairo_canvas pic(adapter_kind::vga);
    pic.set_justify(h_justify::left, v_justify::top);
    pic.text(100, 100, t);
    std::vector<rgb> pixels;
    int lit = 0;
    for (int y = 90; y < 120; ++y)
      for (int x = 90; x < 140; ++x) {
        pixels.push_back(pic.pixel(x, y));
        lit += pixels.back() != rgb{0, 0, 0};
      }
    return std::pair{pixels, lit};
  };
  const auto [drawn, lit] = picture(text);
  EXPECT_GT(lit, 10);
  // The NUL must draw exactly like a space, pixel for pixel.
  EXPECT_EQ(drawn, picture(" \x1B"
                           "X")
                       .first);
}

TEST(pdf_document, one_page) {
  recording_canvas rec(adapter_kind::vga);
  sample_drawing(rec);
  const std::string pdf = pdf_document(rec.items(), adapter_kind::vga);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  std::size_t pages = 0;
  for (std::size_t p = pdf.find("/Type /Page"); p != std::string::npos;
       p = pdf.find("/Type /Page", p + 1))
    if (pdf.compare(p, 12, "/Type /Pages") != 0) ++pages;
  EXPECT_EQ(pages, 1u);
  // 841.89 by 595.28 points is A4 in landscape.
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 841.89 595.28 ]"), std::string::npos);
}

} // namespace
} // namespace talix::gfx
