#include "cumfunc.h"

#include <cmath>

namespace talix::rankvar {

namespace {

// Beyond this many class widths from x0 the point functions give up (-1).
constexpr double reach = 32000;

// The class k (from 1) a point d above x0 falls into, and the fraction s of that class below it.
struct place {
  int k;
  double s;
};

place place_of(double d, double w) {
  const double classes = d / w;
  const double whole = std::trunc(classes);
  return {static_cast<int>(whole) + 1, classes - whole};
}

} // namespace

bool partest(int nkl, double klbreite) {
  return nkl >= 1 && nkl <= nklmax && klbreite > 0;
}

void f1arrber(const tfarray& f0, tfarray& f1, int nkl, double w) {
  if (!partest(nkl, w)) return;
  f1[1] = f0[1];
  for (int k = 1; k < nkl; ++k)
    f1[k + 1] = f1[k] + f0[k + 1];
}

void f2arrber(const tfarray& f0, const tfarray& f1, tfarray& f2, int nkl, double w) {
  if (!partest(nkl, w)) return;
  f2[1] = w * f0[1] / 2;
  for (int k = 1; k < nkl; ++k)
    f2[k + 1] = f2[k] + w * f1[k] + w * f0[k + 1] / 2;
}

void f3arrber(const tfarray& f0, const tfarray& f1, const tfarray& f2, tfarray& f3, int nkl,
              double w) {
  if (!partest(nkl, w)) return;
  f3[1] = w * w * f0[1] / 6;
  for (int k = 1; k < nkl; ++k)
    f3[k + 1] = f3[k] + w * f2[k] + w * w * (f1[k] / 2 + f0[k + 1] / 6);
}

double f2ber(double x, double x0, double w, int nkl, const tfarray& f0, const tfarray& f1,
             const tfarray& f2) {
  const double d = x - x0;
  if (!partest(nkl, w) || std::fabs(d) >= reach * w) return -1;
  if (d < 0) return 0;
  const auto [k, s] = place_of(d, w);
  // Above the last class F1 is 1, so F2 grows by one per unit of x.
  if (k > nkl) return f2[nkl] + (d - nkl * w);
  double y = s * s * f0[k] * w / 2;
  if (k > 1) y += s * f1[k - 1] * w + f2[k - 1];
  return y;
}

double f3ber(double x, double x0, double w, int nkl, const tfarray& f0, const tfarray& f1,
             const tfarray& f2, const tfarray& f3) {
  const double d = x - x0;
  if (!partest(nkl, w) || std::fabs(d) >= reach * w) return -1;
  if (d < 0) return 0;
  const auto [k, s] = place_of(d, w);
  if (k > nkl) {
    const double e = d - nkl * w;
    return f3[nkl] + e * f2[nkl] + e * e / 2;
  }
  double y = s * s * s * f0[k] * w * w / 6;
  if (k > 1) y += s * s * f1[k - 1] * w * w / 2 + s * f2[k - 1] * w + f3[k - 1];
  return y;
}

} // namespace talix::rankvar
