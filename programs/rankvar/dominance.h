#pragma once
// Stochastic dominance of a variant's results over the standard's, in the first, second and
// third degree. The values of one number field of a result table are counted into equal classes
// (an empirical distribution); two distributions are then compared on the class grid, with the
// points where the distribution functions (second degree) or their integrals (third degree)
// cross inside a class examined as well. Larger values count as better.
#include <optional>
#include <string>
#include <string_view>

#include "cumfunc.h"

namespace talix::rankvar {

// Result codes of a test.
namespace dominance {
constexpr int none = 0;               // no dominance in this degree
constexpr int standard_dominates = 1; // the standard dominates the variant
constexpr int variant_dominates = 2;  // the variant dominates the standard
constexpr int impossible = -1;        // the test cannot be made (input error, empty distribution)
} // namespace dominance

// The arrays of one comparison: 1 is the standard, 2 the variant. The tests work on them with
// x0 = 0 and class width 1 (both distributions share one class division, so the scale changes
// no comparison): rankvar1 fills the F1 arrays, rankvar2 also the F2 arrays, rankvar3 the F3
// arrays.
struct work_arrays {
  tfarray f0array1{}, f0array2{};
  tfarray f1array1{}, f1array2{};
  tfarray f2array1{}, f2array2{};
  tfarray f3array1{}, f3array2{};
};

// The sum of the number field over all records of the table.
double w_summe(std::string_view table, std::string_view field);

// Counts the values of the field into classes of width klbreite from x0 and stores the relative
// class frequencies in f0array (classes 1..nkl). Returns nkl, the highest occupied class, or
// nullopt after writing what is wrong: a class width not above 0, a table without records, a
// missing field, or values below x0 or beyond the last class (one message per such value).
std::optional<int> empvert(std::string_view table, std::string_view field, double x0,
                           double klbreite, tfarray& f0array);

// Degree 1, 2 and 3 over the classes 1..nkl of w.f0array1 and w.f0array2. Each degree first
// runs the one below it and returns its result when that is not `none`.
int rankvar1(work_arrays& w, int nkl);
int rankvar2(work_arrays& w, int nkl);
int rankvar3(work_arrays& w, int nkl);

// Tests the variant table fname2 against the standard table fname1 in the degree grad (1..3),
// both read afresh. `impossible` after a message when the degree or a distribution is not
// usable.
int stdmtest(std::string_view fname1, std::string_view fname2, std::string_view field, double x0,
             double klbreite, int grad);

} // namespace talix::rankvar
