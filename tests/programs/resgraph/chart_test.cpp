// The chart on the recording canvas: value scale, axes, ticks and labels, title and unit, curves,
// marks and legend, for the worked ranges, both output modes and more sections than colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "chart.h"
#include "graphics_record.h"
#include "printfile.h"
#include "printfile_samples.h"

namespace talix::resgraph {
namespace {

using gfx::adapter_kind;
using gfx::recording_canvas;

// One section: field name, four-digit year, and (day of the year, value) pairs; the value is
// characteristic 1, a real.
struct section_spec {
  std::string field;
  int year;
  std::vector<std::pair<int, double>> days;
};

std::string date_of(int day) {
  static const int length[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int m = 0;
  while (m < 11 && day > length[m])
    day -= length[m++];
  const auto two = [](int v) {
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
  };
  return two(day) + "." + two(m + 1) + ".";
}

print_data data_of(const std::vector<section_spec>& sections, const std::vector<int>& selected) {
  std::string file;
  for (const section_spec& s : sections) {
    file += sample::header(s.year, s.field);
    if (file.size() == sample::header(s.year, s.field).size()) file += "Spalten\nEinheiten\n";
    for (const auto& [day, v] : s.days)
      file += sample::data_line(date_of(day), {static_cast<double>(day), v});
  }
  print_data d;
  EXPECT_TRUE(read_print_file(file, d));
  d.select(selected);
  return d;
}

std::string lines_of(const std::string& listing, const std::string& prefix) {
  std::string out;
  std::size_t pos = 0;
  while (pos < listing.size()) {
    const std::size_t end = listing.find('\n', pos);
    const std::string line = listing.substr(pos, end - pos + 1);
    if (line.find(prefix) != std::string::npos) out += line;
    pos = end + 1;
  }
  return out;
}

TEST(scale_for, the_worked_ranges) {
  const struct {
    double minimum, maximum;
    double step, bottom;
    int ticks;
    double top;
  } cases[] = {
      {5, 5, 1, 5, 4, 9},         // range 0 counts 1: step rnd(0.65)
      {-5, 25, 8, -8, 5, 32},     // rnd(7.9); rnd(-1.025) * 8
      {0, 150, 40, 0, 4, 160},    // rnd(4.15) * 10
      {100, 250, 40, 80, 5, 280}, // rnd(2.1) * 40; 80 + 160 < 250: five ticks
      {0, 1000, 300, 0, 4, 1200}, // rnd(2.9) * 100
      {0, 2500, 700, 0, 4, 2800}, // rnd(6.65) * 100
      {0, 99, 25, 0, 4, 100},     // rnd(25.15)
      {1.0, 1.3, 1, 1, 4, 5},     // a range below 0.4 gets the step 1
      {-0.2, 0.1, 1, -1, 4, 3},   // step 1; rnd(-0.2 - 0.4) = -1
  };
  for (const auto& c : cases) {
    const value_scale s = scale_for(c.minimum, c.maximum);
    EXPECT_EQ(s.step, c.step) << c.minimum << ".." << c.maximum;
    EXPECT_EQ(s.bottom, c.bottom) << c.minimum << ".." << c.maximum;
    EXPECT_EQ(s.ticks, c.ticks) << c.minimum << ".." << c.maximum;
    EXPECT_EQ(s.top, c.top) << c.minimum << ".." << c.maximum;
  }
}

// The worked chart: one field of three sections, values -5..25, output mode 1, no options, VGA.
TEST(draw_chart, three_years_side_by_side_on_vga) {
  const std::vector<std::pair<int, double>> days = {{1, -5}, {100, 25}, {200, 10}};
  const print_data d =
      data_of({{"___10", 1984, days}, {"___10", 1985, days}, {"___10", 1986, days}}, {1});
  recording_canvas g(adapter_kind::vga);
  draw_chart(g, d, chart_options{});
  // X(c) = 8c, Y(r) = 19r rounded; step 8, bottom -8, five ticks, 9.025 pixels per unit; tick i
  // at rnd(418.4 - 72.2 i). Days: 536 / 1098 pixels per day.
  EXPECT_EQ(g.listing(), "line 52 418 60 418 c15\n"
                         "text 8 418 c15 left/centre |   -8|\n"
                         "line 52 346 60 346 c15\n"
                         "text 8 346 c15 left/centre |    0|\n"
                         "line 52 274 60 274 c15\n"
                         "text 8 274 c15 left/centre |    8|\n"
                         "line 52 202 60 202 c15\n"
                         "text 8 202 c15 left/centre |   16|\n"
                         "line 52 130 60 130 c15\n"
                         "text 8 130 c15 left/centre |   24|\n"
                         "line 52 57 60 57 c15\n"
                         "text 8 57 c15 left/centre |   32|\n"
                         "line 52 346 592 346 c15\n"
                         "text 8 346 c15 left/centre |    0|\n"
                         "line 56 57 56 418 c15\n"
                         "line 56 418 592 418 c15\n"
                         "line 235 413 235 423 c15\n"
                         "text 235 447 c15 centre/bottom | 1|\n"
                         "line 413 413 413 423 c15\n"
                         "text 413 447 c15 centre/bottom | 2|\n"
                         "line 592 413 592 423 c15\n"
                         "text 592 447 c15 centre/bottom | 3|\n"
                         "text 320 470 c15 centre/bottom |Jahre|\n"
                         "text 8 285 c15 centre/bottom up |Tage|\n"
                         "text 320 10 c15 centre/centre |kumulativ wirksame Mineralisierungszeit|\n"
                         "line 56 391 105 120 c15\n"
                         "line 105 120 154 256 c15\n"
                         "line 600 57 616 57 c15\n"
                         "text 624 57 c15 left/centre |84|\n"
                         "line 235 391 283 120 c15\n"
                         "line 283 120 332 256 c15\n"
                         "line 600 81 616 81 c15\n"
                         "text 624 81 c15 left/centre |85|\n"
                         "line 414 391 462 120 c15\n"
                         "line 462 120 511 256 c15\n"
                         "line 600 105 616 105 c15\n"
                         "text 624 105 c15 left/centre |86|\n");
}

TEST(draw_chart, all_values_five_give_four_ticks_from_five_without_zero_line) {
  const print_data d = data_of({{"A", 1990, {{10, 5}, {20, 5}}}}, {1});
  recording_canvas g(adapter_kind::vga);
  draw_chart(g, d, chart_options{});
  EXPECT_EQ(lines_of(g.listing(), "left/centre"), "text 8 418 c15 left/centre |    5|\n"
                                                  "text 8 328 c15 left/centre |    6|\n"
                                                  "text 8 238 c15 left/centre |    7|\n"
                                                  "text 8 148 c15 left/centre |    8|\n"
                                                  "text 8 57 c15 left/centre |    9|\n"
                                                  "text 624 57 c15 left/centre |90|\n");
  // Both days lie on the axis bottom; days 10 and 20 at 56 + rnd(day * 536 / 366).
  EXPECT_NE(g.listing().find("line 71 418 85 418 c15\n"), std::string::npos);
}

TEST(draw_chart, value_labels_of_the_larger_ranges) {
  const struct {
    double maximum;
    const char* labels;
    int y; // 418 - rnd(maximum * 361 / top)
  } cases[] = {
      {150, "    0   40   80  120  160", 80},
      {1000, "    0  300  600  900 1200", 117},
      {2500, "    0  700 1400 2100 2800", 96},
  };
  for (const auto& c : cases) {
    const print_data d = data_of({{"A", 1990, {{10, 0}, {20, c.maximum}}}}, {1});
    recording_canvas g(adapter_kind::vga);
    draw_chart(g, d, chart_options{});
    std::string labels;
    for (const gfx::text_item& t : g.texts())
      if (t.x == 8 && t.direction == gfx::text_direction::horizontal) labels += t.text;
    EXPECT_EQ(labels, c.labels) << c.maximum;
    // The curve from 0 on day 10 to the maximum on day 20.
    EXPECT_NE(g.listing().find("line 71 418 85 " + std::to_string(c.y) + " c15\n"),
              std::string::npos)
        << c.maximum;
  }
}

TEST(draw_chart, one_calendar_year_with_grid_draws_the_sections_over_each_other) {
  const std::vector<std::pair<int, double>> days = {{1, 0}, {183, 40}};
  const print_data d = data_of({{"A", 1984, days}, {"A", 1985, days}, {"A", 1986, days}}, {1});
  chart_options o;
  o.mode = 2;
  o.grid = true;
  recording_canvas g(adapter_kind::vga);
  draw_chart(g, d, o);
  const std::string listing = g.listing();
  // Full lines at the starts of March, May, July, September and November (x = 56 + rnd((i - 1)
  // * 30.5 * 536 / 366)); ticks for the others; labels three columns to the right.
  const int full[] = {145, 235, 324, 413, 503};
  for (const int x : full)
    EXPECT_NE(listing.find("line " + std::to_string(x) + " 57 " + std::to_string(x) + " 423 c15\n"),
              std::string::npos)
        << x;
  EXPECT_NE(listing.find("line 56 413 56 423 c15\ntext 80 447 c15 centre/bottom | 1|\n"),
            std::string::npos);
  EXPECT_NE(listing.find("line 101 413 101 423 c15\ntext 125 447 c15 centre/bottom | 2|\n"),
            std::string::npos);
  EXPECT_NE(listing.find("text 320 470 c15 centre/bottom |Monat|\n"), std::string::npos);
  // Grid lines across the value axis for every tick but the top one; no small ticks.
  EXPECT_NE(listing.find("line 52 418 592 418 c15\n"), std::string::npos);
  EXPECT_EQ(listing.find("line 52 57 592 57"), std::string::npos);
  EXPECT_EQ(listing.find("line 52 418 60 418"), std::string::npos);
  // The three curves are the same line: day 1 at x 57, day 183 at 56 + rnd(268.0).
  std::size_t curves = 0;
  for (std::size_t p = listing.find("line 57 418 324 57 c15\n"); p != std::string::npos;
       p = listing.find("line 57 418 324 57 c15\n", p + 1))
    ++curves;
  EXPECT_EQ(curves, 3u);
}

TEST(draw_chart, frame_lines_on_the_right_and_at_the_top) {
  const print_data d = data_of({{"A", 1990, {{10, 0}, {20, 4}}}}, {1});
  chart_options o;
  o.frame = true;
  recording_canvas g(adapter_kind::vga);
  draw_chart(g, d, o);
  EXPECT_NE(g.listing().find("line 56 57 56 418 c15\nline 592 57 592 418 c15\n"
                             "line 56 418 592 418 c15\nline 56 57 592 57 c15\n"),
            std::string::npos);
}

TEST(draw_chart, ten_sections_repeat_colour_and_mark_one_and_the_legend_runs_on) {
  std::vector<section_spec> sections;
  for (int y = 0; y < 10; ++y)
    sections.push_back({"A", 1980 + y, {{50, y}}});
  const print_data d = data_of(sections, {1});
  chart_options o;
  o.colour = o.marks = true;
  recording_canvas g(adapter_kind::vga);
  draw_chart(g, d, o);
  std::vector<std::string> legend;
  for (const gfx::text_item& t : g.texts())
    if (t.x == 624)
      legend.push_back(std::to_string(t.y) + ":" + std::to_string(t.colour) + ":" + t.text);
  EXPECT_EQ(legend,
            (std::vector<std::string>{"57:1:80", "81:2:81", "105:3:82", "129:4:83", "153:5:84",
                                      "177:6:85", "201:7:86", "225:8:87", "249:9:88", "273:1:89"}));
  // The tenth legend entry: its line and mark 1 (a triangle pointing down) in colour 1.
  EXPECT_NE(g.listing().find("line 600 273 616 273 c1\n"
                             "line 608 275 612 271 c1\n"
                             "line 612 271 604 271 c1\n"
                             "line 604 271 608 275 c1\n"),
            std::string::npos);
}

TEST(draw_chart, hercules_keeps_the_title_colour_and_its_own_pixels) {
  const print_data d = data_of({{"A", 1990, {{1, 0}, {366, 10}}}, {"B", 1990, {{1, 5}}}}, {1, 2});
  chart_options o;
  o.colour = true;
  recording_canvas g(adapter_kind::hercules);
  draw_chart(g, d, o);
  const std::string listing = g.listing();
  // Axes in the mode's highest colour (1), everything from the title on in 15.
  EXPECT_NE(listing.find("line 63 42 63 306 c1\n"), std::string::npos);
  EXPECT_EQ(lines_of(listing, " c15 ").find(" c1 "), std::string::npos);
  EXPECT_NE(listing.find("text 360 10 c15 centre/centre"), std::string::npos);
  EXPECT_NE(listing.find("line 675 42 693 42 c15\ntext 702 42 c15 left/centre |90|\n"
                         "line 675 59 693 59 c15\ntext 702 59 c15 left/centre |90|\n"),
            std::string::npos);
}

TEST(draw_chart, a_tiny_range_is_drawn_with_step_one) {
  const print_data d = data_of({{"A", 1990, {{1, 2.1}, {2, 2.3}}}}, {1});
  recording_canvas g(adapter_kind::vga);
  draw_chart(g, d, chart_options{});
  EXPECT_NE(g.listing().find("text 8 418 c15 left/centre |    2|\n"), std::string::npos);
  EXPECT_NE(g.listing().find("text 8 57 c15 left/centre |    6|\n"), std::string::npos);
}

// Values of any size: the scale is worked out in floating point (an int would overflow), and
// a range too wide for a double still gives a finite scale.
TEST(scale_for, values_beyond_an_int_and_beyond_a_double_range) {
  const value_scale large = scale_for(0, 1e12); // step rnd(2.5e9) * 100
  EXPECT_EQ(large.step, 2.5e11);
  EXPECT_EQ(large.bottom, 0);
  EXPECT_EQ(large.ticks, 4);
  EXPECT_EQ(large.top, 1e12);
  const value_scale widest = scale_for(-1e308, 1e308);
  EXPECT_TRUE(std::isfinite(widest.step) && widest.step > 0);
  EXPECT_TRUE(std::isfinite(widest.bottom) && widest.bottom <= -1e308);
  EXPECT_TRUE(std::isfinite(widest.top));
}

// The smallest print file the fuzzer found to break the chart: one day whose day of the year is
// 9999999999. Its point lies far off the picture; every position stays a number the canvas can
// take, in both modes.
TEST(draw_chart, a_day_far_beyond_the_year_is_drawn_off_the_picture) {
  print_data d;
  ASSERT_TRUE(read_print_file("Programmschritt :\n\n\n       01.09. 9999999999", d));
  d.select({1});
  for (const int mode : {1, 2}) {
    recording_canvas g(adapter_kind::vga);
    chart_options o;
    o.mode = mode;
    o.marks = true;
    draw_chart(g, d, o);
    ASSERT_FALSE(g.segments().empty());
    for (const gfx::segment& s : g.segments())
      for (const int v : {s.x1, s.y1, s.x2, s.y2})
        EXPECT_LE(std::abs(v), 1 << 25) << g.listing();
  }
}

TEST(point_mark, the_ten_shapes) {
  const struct {
    int shape;
    const char* lines;
  } cases[] = {
      {1, "100 52 104 48|104 48 96 48|96 48 100 52|"},
      {2, "96 50 104 50|100 48 100 52|"},
      {3, "96 48 104 52|104 48 96 52|"},
      {4, "96 48 96 52|96 52 104 52|104 52 104 48|104 48 96 48|"},
      {5, "100 48 96 50|96 50 100 52|100 52 104 50|104 50 100 48|"},
      {6, "96 50 104 50|98 48 98 52|102 48 102 52|"},
      {7, "100 48 100 52|96 49 104 49|96 51 104 51|"},
      {8, "98 48 98 52|102 48 102 52|96 49 104 49|96 51 104 51|"},
      {9, "96 52 104 52|104 52 100 48|100 48 96 52|"},
      {10, "96 48 102 52|98 48 104 52|96 52 102 48|98 52 104 48|"},
      {0, ""},
      {11, ""},
  };
  for (const auto& c : cases) {
    recording_canvas g(adapter_kind::vga);
    point_mark(g, c.shape, 100, 50);
    std::string got;
    for (const gfx::segment& s : g.segments())
      got += std::to_string(s.x1) + " " + std::to_string(s.y1) + " " + std::to_string(s.x2) + " " +
             std::to_string(s.y2) + "|";
    EXPECT_EQ(got, c.lines) << c.shape;
  }
}

} // namespace
} // namespace talix::resgraph
