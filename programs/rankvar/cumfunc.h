#pragma once
// Empirical distributions over equal classes: the cumulative distribution function F1 and its
// first and second integrals F2 and F3, over whole class arrays and at any point. Within a class
// the values are taken as spread evenly, so F1 is piecewise linear, F2 piecewise quadratic and
// F3 piecewise cubic; above the last class F1 is 1.
#include <array>

namespace talix::rankvar {

// The largest number of classes.
constexpr int nklmax = 250;

// One value per class, indexed 1..nklmax by class number; element 0 stays 0, so that the class
// "below the first" reads as nothing.
using tfarray = std::array<double, nklmax + 1>;

// True when 1 <= nkl <= nklmax and the class width is above 0.
bool partest(int nkl, double klbreite);

// Each of the three fills classes 1..nkl of its output from the relative class frequencies f0
// (and the arrays before it) for class width w; nothing happens when partest(nkl, w) fails.
// F1[k] = f0[1] + ... + f0[k].
void f1arrber(const tfarray& f0, tfarray& f1, int nkl, double w);
// F2[k]: the integral of F1 from the lower bound to the upper bound of class k.
void f2arrber(const tfarray& f0, const tfarray& f1, tfarray& f2, int nkl, double w);
// F3[k]: the integral of F2 over the same range.
void f3arrber(const tfarray& f0, const tfarray& f1, const tfarray& f2, tfarray& f3, int nkl,
              double w);

// F2 and F3 at the point x, for the class division starting at x0 with width w. Both are -1 when
// partest(nkl, w) fails or x lies 32000 class widths or more from x0, and 0 below x0.
double f2ber(double x, double x0, double w, int nkl, const tfarray& f0, const tfarray& f1,
             const tfarray& f2);
double f3ber(double x, double x0, double w, int nkl, const tfarray& f0, const tfarray& f1,
             const tfarray& f2, const tfarray& f3);

} // namespace talix::rankvar
