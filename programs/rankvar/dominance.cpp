#include "dominance.h"

#include <algorithm>
#include <cmath>

#include "console.h"
#include "cp437.h"
#include "dbase_f.h"

namespace talix::rankvar {

namespace {

// Guards against overflow of a quotient, from the range of the stored reals (about 1.7e38).
constexpr double no_overflow = 1.5e38;
// Below this share of the linear term the quadratic term of a class counts as negligible.
constexpr double negligible = 1.2e19;

void fail_line(std::string_view cp437) {
  const failure_output failing;
  con().writeln(cp437);
}

// Differences standard minus variant per class: relative frequencies, F1 and, for the third
// degree, F2.
struct differences {
  tfarray f0darr{}, f1darr{}, f2darr{};
};

differences differences_of(const work_arrays& w, int nkl) {
  differences d;
  for (int k = 1; k <= nkl; ++k) {
    d.f0darr[k] = w.f0array1[k] - w.f0array2[k];
    d.f1darr[k] = w.f1array1[k] - w.f1array2[k];
    d.f2darr[k] = w.f2array1[k] - w.f2array2[k];
  }
  return d;
}

// Before a direction is known: the first class in which the frequencies differ gives it. The
// standard with less weight there lies higher and so would dominate.
int direction(double f0d) {
  if (f0d < 0) return dominance::standard_dominates;
  if (f0d > 0) return dominance::variant_dominates;
  return dominance::none;
}

// True when the values y1 (standard) and y2 (variant) at one point contradict the direction erg.
bool contradicts(double y1, double y2, int erg) {
  return (y2 > y1 && erg == dominance::variant_dominates) ||
         (y2 < y1 && erg == dominance::standard_dominates);
}

} // namespace

double w_summe(std::string_view table, std::string_view field) {
  db_file t(table);
  double sum = 0;
  for (long r = 1; r <= t.reccount(); ++r) {
    t.go_to(r);
    sum += t.get_real(field);
  }
  return sum;
}

std::optional<int> empvert(std::string_view table, std::string_view field, double x0,
                           double klbreite, tfarray& f0array) {
  if (!partest(1, klbreite)) {
    fail_line(cp("Unzulässige Klassenbreite"));
    return std::nullopt;
  }
  bool result = true;
  int nkl = 0;
  long n = 0;
  std::array<long, nklmax + 1> counter{};
  db_file t(table);
  if (t.reccount() < 1) {
    fail_line(cp("Keine Daten vorhanden"));
    result = false;
  } else if (!t.is_field(field)) {
    fail_line(cp("Feld existiert nicht"));
    result = false;
  } else {
    for (long r = 1; r <= t.reccount(); ++r) {
      if (!t.go_to(r)) {
        fail_line(cp("Fehler beim Datenlesen"));
        result = false;
        continue;
      }
      const double x = t.get_real(field);
      // The class is counted before it is cut to a whole number, so that values far beyond the
      // last class cannot overflow it.
      const double classes = (x - x0) / klbreite;
      if (x < x0 || !(classes < nklmax)) {
        fail_line(cp("Fehler: Variante ") + std::string(table) + cp(" enthält Werte außerhalb"));
        fail_line(cp("        der Klasseneinteilung"));
        result = false;
        continue;
      }
      const int k = static_cast<int>(std::trunc(classes)) + 1;
      ++counter[k];
      ++n;
      nkl = std::max(nkl, k);
    }
  }
  if (!result) return std::nullopt;
  for (int k = 1; k <= nkl; ++k)
    f0array[k] = static_cast<double>(counter[k]) / static_cast<double>(n);
  return nkl;
}

int rankvar1(work_arrays& w, int nkl) {
  f1arrber(w.f0array1, w.f1array1, nkl, 1);
  f1arrber(w.f0array2, w.f1array2, nkl, 1);
  int erg = dominance::none;
  if (!(w.f1array1[nkl] > 0) || !(w.f1array2[nkl] > 0)) return dominance::impossible;
  // Both reach 1 in the last class, which is therefore not compared.
  for (int k = 1; k < nkl; ++k) {
    if (w.f1array2[k] > w.f1array1[k]) {
      if (erg == dominance::none) {
        erg = dominance::standard_dominates;
      } else if (erg == dominance::variant_dominates) {
        return dominance::none;
      }
    }
    if (w.f1array2[k] < w.f1array1[k]) {
      if (erg == dominance::none) {
        erg = dominance::variant_dominates;
      } else if (erg == dominance::standard_dominates) {
        return dominance::none;
      }
    }
  }
  return erg;
}

int rankvar2(work_arrays& w, int nkl) {
  int erg = rankvar1(w, nkl);
  if (erg != dominance::none) return erg;
  f2arrber(w.f0array1, w.f1array1, w.f2array1, nkl, 1);
  f2arrber(w.f0array2, w.f1array2, w.f2array2, nkl, 1);
  const differences d = differences_of(w, nkl);
  for (int k = 1; k <= nkl; ++k) {
    if (erg == dominance::none) {
      erg = direction(d.f0darr[k]);
      continue;
    }
    if (k == nkl) {
      if (w.f2array2[nkl] > w.f2array1[nkl] && erg == dominance::variant_dominates) {
        erg = dominance::none;
      } else if (w.f2array2[nkl] < w.f2array1[nkl] && erg == dominance::standard_dominates) {
        erg = dominance::none;
      }
    }
    // Where the distribution functions cross inside class k, F2 of the two differs most: the
    // difference of F1 runs linearly from f1darr[k - 1] by f0darr[k] across the class.
    if (std::fabs(d.f0darr[k]) > std::fabs(d.f1darr[k - 1]) / no_overflow) {
      const double p = -d.f1darr[k - 1] / d.f0darr[k];
      if (p > 0 && p <= 1) {
        const double x = k - 1 + p;
        const double y1 = f2ber(x, 0, 1, nkl, w.f0array1, w.f1array1, w.f2array1);
        const double y2 = f2ber(x, 0, 1, nkl, w.f0array2, w.f1array2, w.f2array2);
        if (contradicts(y1, y2, erg)) return dominance::none;
      }
    }
  }
  return erg;
}

int rankvar3(work_arrays& w, int nkl) {
  int erg = rankvar2(w, nkl);
  if (erg != dominance::none) return erg;
  f3arrber(w.f0array1, w.f1array1, w.f2array1, w.f3array1, nkl, 1);
  f3arrber(w.f0array2, w.f1array2, w.f2array2, w.f3array2, nkl, 1);
  const differences d = differences_of(w, nkl);
  for (int k = 1; k <= nkl; ++k) {
    if (erg == dominance::none) {
      erg = direction(d.f0darr[k]);
      continue;
    }
    if (k == nkl) {
      if (erg == dominance::variant_dominates &&
          (w.f3array2[nkl] > w.f3array1[nkl] || d.f2darr[nkl] < 0)) {
        erg = dominance::none;
      } else if (erg == dominance::standard_dominates &&
                 (w.f3array2[nkl] < w.f3array1[nkl] || d.f2darr[nkl] > 0)) {
        erg = dominance::none;
      }
    }
    // The difference of F2 inside class k is c + b*s + a*s*s for s in [0, 1]; where it is 0, F3
    // of the two differs most.
    const double a = d.f0darr[k] / 2;
    const double b = d.f1darr[k - 1];
    const double c = d.f2darr[k - 1];
    double z1 = 0, z2 = 0;
    if (std::fabs(a) > std::fabs(b) / negligible && std::fabs(c) < std::fabs(a)) {
      // The roots of s*s + 2p*s + q.
      const double p = b / d.f0darr[k];
      const double q = 2 * c / d.f0darr[k];
      if (q <= p * p && p > 0) {
        z1 = -p * (1 + std::sqrt(1 - q / (p * p)));
        z2 = -2 * p - z1;
      }
    } else if (std::fabs(b) > std::fabs(c) / no_overflow) {
      z1 = -c / b;
    }
    for (const double z : {z1, z2}) {
      if (z > 0 && z <= 1) {
        const double x = k - 1 + z;
        const double y1 = f3ber(x, 0, 1, nkl, w.f0array1, w.f1array1, w.f2array1, w.f3array1);
        const double y2 = f3ber(x, 0, 1, nkl, w.f0array2, w.f1array2, w.f2array2, w.f3array2);
        if (contradicts(y1, y2, erg)) return dominance::none;
      }
    }
  }
  return erg;
}

int stdmtest(std::string_view fname1, std::string_view fname2, std::string_view field, double x0,
             double klbreite, int grad) {
  if (grad < 1 || grad > 3) {
    fail_line(cp("Unzulässige Angabe des Grades der Dominanz"));
    return dominance::impossible;
  }
  work_arrays w;
  // Both distributions are built, so that both report what is wrong with them.
  const std::optional<int> k1 = empvert(fname1, field, x0, klbreite, w.f0array1);
  const std::optional<int> k2 = empvert(fname2, field, x0, klbreite, w.f0array2);
  if (!k1 || !k2) return dominance::impossible;
  // The distribution with fewer classes has frequency 0 in the classes above its own.
  const int nkl = std::max(*k1, *k2);
  switch (grad) {
  case 1:
    return rankvar1(w, nkl);
  case 2:
    return rankvar2(w, nkl);
  default:
    return rankvar3(w, nkl);
  }
}

} // namespace talix::rankvar
