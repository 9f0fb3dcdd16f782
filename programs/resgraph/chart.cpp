#include "chart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "characteristics.h"
#include "numtext.h"

namespace talix::resgraph {

namespace {

using gfx::h_justify;
using gfx::text_direction;
using gfx::v_justify;

// A pixel position: the value rounded halves away from zero, held within what any screen or
// file can take. A print file may hold values far beyond the chart (9999999999 days, 1e300 kg);
// their points lie off the picture, and a float beyond the range of int has no defined
// conversion, so the position is held at a limit far outside every adapter instead.
int rnd(double v) {
  constexpr double limit = 1 << 24; // pixels
  if (std::isnan(v)) return 0;
  return static_cast<int>(round_half_away(std::clamp(v, -limit, limit)));
}

// The plot area in text columns and rows.
constexpr double left_col = 7, right_col = 74, top_row = 3, bottom_row = 22;
// Days a year takes on the time axis, and a month in output mode 2.
constexpr double days_per_year = 366, days_per_month = 30.5;

} // namespace

value_scale scale_for(double minimum, double maximum) {
  value_scale s{};
  // Steps and bottom are whole numbers of any size, rounded in floating point: values of a
  // print file reach far beyond an int. A range too wide for a double gets the widest range
  // whose scale (five steps over the bottom) stays finite.
  double range = maximum - minimum;
  if (range == 0) range = 1;
  if (!std::isfinite(range)) range = std::numeric_limits<double>::max() / 8;
  if (std::abs(range) < 100)
    s.step = round_half_away(range / 4 + 0.4);
  else if (std::abs(range) < 1000)
    s.step = round_half_away(range / 40 + 0.4) * 10.0;
  else
    s.step = round_half_away(range / 400 + 0.4) * 100.0;
  // A range below 0.4 would give a step of 0, which no scale can use.
  if (s.step <= 0) s.step = 1;
  // Adding 0 turns a bottom of -0 into 0, so its label has no sign.
  s.bottom = round_half_away(minimum / s.step - 0.4) * s.step + 0.0;
  s.ticks = s.bottom + 4 * s.step < maximum ? 5 : 4;
  s.top = s.bottom + s.ticks * s.step;
  return s;
}

value_range range_of(const print_data& data, int characteristic) {
  value_range r;
  for (int k = 1; k <= data.nsel(); ++k)
    for (const secrec& s : data.selected_sections(k))
      for (std::size_t i = s.first; i < s.first + static_cast<std::size_t>(s.count); ++i) {
        const double v = value_of(data.days()[i], characteristic);
        if (v < r.minimum) r.minimum = v;
        if (v > r.maximum) r.maximum = v;
      }
  return r;
}

void point_mark(gfx::canvas& g, int shape, int x, int y) {
  switch (shape) {
  case 1: // triangle, point down
    g.line(x, y + 2, x + 4, y - 2), g.line(x + 4, y - 2, x - 4, y - 2);
    g.line(x - 4, y - 2, x, y + 2);
    break;
  case 2: // plus
    g.line(x - 4, y, x + 4, y), g.line(x, y - 2, x, y + 2);
    break;
  case 3: // cross
    g.line(x - 4, y - 2, x + 4, y + 2), g.line(x + 4, y - 2, x - 4, y + 2);
    break;
  case 4: // box
    g.line(x - 4, y - 2, x - 4, y + 2), g.line(x - 4, y + 2, x + 4, y + 2);
    g.line(x + 4, y + 2, x + 4, y - 2), g.line(x + 4, y - 2, x - 4, y - 2);
    break;
  case 5: // diamond
    g.line(x, y - 2, x - 4, y), g.line(x - 4, y, x, y + 2);
    g.line(x, y + 2, x + 4, y), g.line(x + 4, y, x, y - 2);
    break;
  case 6: // bar with two uprights
    g.line(x - 4, y, x + 4, y), g.line(x - 2, y - 2, x - 2, y + 2);
    g.line(x + 2, y - 2, x + 2, y + 2);
    break;
  case 7: // upright with two bars
    g.line(x, y - 2, x, y + 2), g.line(x - 4, y - 1, x + 4, y - 1);
    g.line(x - 4, y + 1, x + 4, y + 1);
    break;
  case 8: // hash
    g.line(x - 2, y - 2, x - 2, y + 2), g.line(x + 2, y - 2, x + 2, y + 2);
    g.line(x - 4, y - 1, x + 4, y - 1), g.line(x - 4, y + 1, x + 4, y + 1);
    break;
  case 9: // triangle, point up
    g.line(x - 4, y + 2, x + 4, y + 2), g.line(x + 4, y + 2, x, y - 2);
    g.line(x, y - 2, x - 4, y + 2);
    break;
  case 10: // double cross
    g.line(x - 4, y - 2, x + 2, y + 2), g.line(x - 2, y - 2, x + 4, y + 2);
    g.line(x - 4, y + 2, x + 2, y - 2), g.line(x - 2, y + 2, x + 4, y - 2);
    break;
  default:
    break;
  }
}

void draw_chart(gfx::canvas& g, const print_data& data, const chart_options& o) {
  const gfx::adapter& a = g.mode();
  const auto X = [&a](double col) { return a.x(col); };
  const auto Y = [&a](double row) { return a.y(row); };
  const int k_value = o.characteristic;

  // Value scale.
  const value_range range = range_of(data, k_value);
  const value_scale s = scale_for(range.minimum, range.maximum);
  const double vscale = (Y(bottom_row) - Y(top_row)) / (s.top - s.bottom); // pixels per unit
  const auto value_y = [&](double v) { return Y(bottom_row) - rnd((v - s.bottom) * vscale); };

  // Value axis: ticks or grid lines with their labels, the zero line, the axis.
  g.set_justify(h_justify::left, v_justify::centre);
  for (int i = 0; i <= s.ticks; ++i) {
    const int y = rnd(Y(bottom_row) - i * s.step * vscale + 0.4);
    if (!o.grid)
      g.line(X(6.5), y, X(7.5), y);
    else if (i < s.ticks)
      g.line(X(6.5), y, X(right_col), y);
    g.text(X(1), y, format_fixed(s.bottom + i * s.step, 5, 0));
  }
  if (s.bottom < 0) {
    const int y = Y(bottom_row) - rnd(std::abs(s.bottom) * vscale);
    g.line(X(6.5), y, X(right_col), y);
    g.text(X(1), y, "    0");
  }
  g.line(X(left_col), Y(top_row), X(left_col), Y(bottom_row));
  if (o.frame) g.line(X(right_col), Y(top_row), X(right_col), Y(bottom_row));

  // Time axis: years side by side, or the months of one year.
  g.line(X(left_col), Y(bottom_row), X(right_col), Y(bottom_row));
  if (o.frame) g.line(X(left_col), Y(top_row), X(right_col), Y(top_row));
  g.set_justify(h_justify::centre, v_justify::bottom);
  double hscale = 0; // pixels per day
  if (o.mode == 1) {
    int years = 0;
    for (int k = 1; k <= data.nsel(); ++k)
      years = std::max(years, static_cast<int>(data.selected_sections(k).size()));
    hscale = (X(right_col) - X(left_col)) / (std::max(years, 1) * days_per_year);
    for (int i = 1; i <= years; ++i) {
      const int x = X(left_col) + rnd(i * days_per_year * hscale);
      if (o.grid && i < years)
        g.line(x, Y(top_row), x, Y(22.25));
      else
        g.line(x, Y(21.75), x, Y(22.25));
      g.text(x, Y(23.5), format_int(i, 2));
    }
    g.text(X(40), Y(24.75), "Jahre");
  } else {
    hscale = (X(right_col) - X(left_col)) / days_per_year;
    for (int i = 1; i <= 12; ++i) {
      const int x = X(left_col) + rnd((i - 1) * days_per_month * hscale);
      if (o.grid && i >= 3 && i % 2 == 1)
        g.line(x, Y(top_row), x, Y(22.25));
      else
        g.line(x, Y(21.75), x, Y(22.25));
      g.text(x + X(3), Y(23.5), format_int(i, 2));
    }
    g.text(X(40), Y(24.75), "Monat");
  }

  // Unit upwards beside the value axis, title above the chart.
  g.set_colour(15);
  g.set_direction(text_direction::vertical);
  g.text(X(1), Y(15), unit_text(k_value));
  g.set_justify(h_justify::centre, v_justify::centre);
  g.set_direction(text_direction::horizontal);
  g.text(X(40), 10, chart_title(k_value));

  // Curves and legend: colour and mark shape c run 1..9 over all sections.
  const bool coloured = o.colour && a.kind != gfx::adapter_kind::hercules;
  int c = 1;
  int legend_y = Y(top_row);
  if (coloured) g.set_colour(c);
  for (int k = 1; k <= data.nsel(); ++k) {
    int j = 1; // year of the field, for output mode 1
    for (const secrec& sec : data.selected_sections(k)) {
      if (coloured) g.set_colour(c);
      int px = 0, py = 0;
      for (int d = 0; d < sec.count; ++d) {
        const dayrec& day = data.days()[sec.first + static_cast<std::size_t>(d)];
        const double t = o.mode == 1 ? (j - 1) * days_per_year + day.day : day.day;
        const int x = X(left_col) + rnd(t * hscale);
        const int y = value_y(value_of(day, k_value));
        if (d > 0) g.line(px, py, x, y);
        if (o.marks) point_mark(g, c, x, y);
        px = x, py = y;
      }
      g.line(X(75), legend_y, X(77), legend_y);
      if (o.marks) point_mark(g, c, X(76), legend_y);
      g.set_justify(h_justify::left, v_justify::centre);
      const dayrec& first = data.days()[sec.first];
      g.text(X(78), legend_y, std::string(first.date_text().substr(6, 2)));
      legend_y += Y(1.25);
      if (o.mode == 1) ++j;
      c = c == 9 ? 1 : c + 1;
    }
  }
}

} // namespace talix::resgraph
