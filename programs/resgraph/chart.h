#pragma once
// One chart on the graphics screen: the chosen characteristic over time, one curve per section
// of every selected field, with value axis, time axis, title, unit and legend. Positions are
// laid out on the 80 x 25 grid of the text screen and turned into pixels by the adapter.
#include "graphics.h"
#include "printfile.h"

namespace talix::resgraph {

struct chart_options {
  int characteristic = 1; // 1..19
  int mode = 1;           // 1: years side by side; 2: all years over one calendar year
  bool grid = false;      // "Gitter"
  bool frame = false;     // "Grafrand"
  bool marks = false;     // "Punktmarken"
  bool colour = false;    // "Farbgrafik"
};

// The value axis for values from minimum to maximum.
struct value_scale {
  double step;   // between two ticks
  double bottom; // value at the axis bottom
  int ticks;     // 4 or 5
  double top;    // bottom + ticks * step
};
value_scale scale_for(double minimum, double maximum);

// The smallest and largest value of the characteristic over the days of the selected fields,
// starting from 100000 and -100000.
struct value_range {
  double minimum = 100000;
  double maximum = -100000;
};
value_range range_of(const print_data& data, int characteristic);

// Point mark of shape 1..10 at pixel (x, y); other shapes draw nothing.
void point_mark(gfx::canvas& g, int shape, int x, int y);

// Draws the chart on a freshly started graphics screen. At least one field must be selected.
void draw_chart(gfx::canvas& g, const print_data& data, const chart_options& options);

} // namespace talix::resgraph
