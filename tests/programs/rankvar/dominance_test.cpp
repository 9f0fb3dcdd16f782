// The dominance tests of the first, second and third degree on class frequencies, hand-checked,
// and on result tables: the distributions, their messages and the sum.
#include <gtest/gtest.h>

#include <cmath>

#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "dominance.h"
#include "numtext.h"
#include "test_support.h"

namespace talix::rankvar {
namespace {

using test::scratch_dir;

work_arrays comparison(const std::vector<double>& standard, const std::vector<double>& variant) {
  work_arrays w;
  for (std::size_t k = 0; k < standard.size(); ++k)
    w.f0array1[k + 1] = standard[k];
  for (std::size_t k = 0; k < variant.size(); ++k)
    w.f0array2[k + 1] = variant[k];
  return w;
}

struct dominance_case {
  const char* what;
  std::vector<double> standard, variant; // relative class frequencies, classes 1..nkl
  int degree1, degree2, degree3;
};

// Every row was worked through by hand; the comments give the comparison that decides.
// S = standard, V = variant; F1, F2, F3 at class bounds, f0d/f1d/f2d = S minus V.
const dominance_case cases[] = {
    {"identical distributions dominate in no degree",
     {0.25, 0.5, 0.25},
     {0.25, 0.5, 0.25},
     0,
     0,
     0},
    {"every value one class higher: the variant dominates", {0.5, 0.5, 0}, {0, 0.5, 0.5}, 2, 2, 2},
    {"every value one class lower: the standard dominates", {0, 0.5, 0.5}, {0.5, 0.5, 0}, 1, 1, 1},
    // 0,0,2,2 against 1,1,1,1: F1 S = .5,.5,1 and V = 0,1,1 cross at bound 1. Direction 2 from
    // class 1; at the crossing x = 1.5 F2 S = .5 > V = .125; F2 equal (1.5) at the end.
    {"0,0,2,2 against 1,1,1,1", {0.5, 0, 0.5}, {0, 1, 0}, 0, 2, 2},
    {"1,1,1,1 against 0,0,2,2", {0, 1, 0}, {0.5, 0, 0.5}, 0, 1, 1},
    // Equal means (2.5), the variant's values all in the middle: F2 S = .25 .75 1.25 1.75 2.5,
    // V = 0 0 .5 1.5 2.5; at the crossing x = 2.5 S = 1.0 > V = .125.
    {"same mean, the variant less spread", {0.5, 0, 0, 0, 0.5}, {0, 0, 1, 0, 0}, 0, 2, 2},
    // F2 at the end: V = 2.5 > S = 2.0 against direction 2 (degree 2); in degree 3 the same
    // difference f2d = -.5 at the end ends it.
    {"the standard's higher mean stops degrees 2 and 3 at the last class",
     {0.5, 0, 0, 0.5},
     {0, 1, 0, 0},
     0,
     0,
     0},
    // Degree 2 decided inside a class: direction 1 from class 1 (f0d = -.25); F1 cross again
    // inside class 3 at p = 2/3 (x = 2.667), where F2 S = .875 > V = .7083; F2 ends equal (2.0).
    // Degree 3: direction 1; no zero of the F2 difference is examined (p < 0 in classes 2 and 3,
    // a zero only at s = 0 in class 4) and F3 ends equal (2.41667), F2 too.
    {"F1 crossing inside a class decides degree 2",
     {0, 0.75, 0, 0.25},
     {0.25, 0, 0.75, 0},
     0,
     0,
     1},
    // Degree 3, end of the classes: direction 1, f2d = 1.5 - 1.3 = .2 > 0 at the last class.
    {"F2 at the last class decides degree 3", {0, 1, 0}, {0.4, 0, 0.6}, 0, 0, 0},
    // Degree 3, end of the classes: direction 1, F2 ends S = 2.0 < V = 2.125 (as the direction
    // wants) but F3 ends S = 3.1667 > V = 2.7917.
    {"F3 at the last class decides degree 3",
     {0, 0.5, 0, 0, 0.5},
     {0.125, 0, 0.25, 0.625, 0},
     0,
     0,
     0},
    // Degree 3, a zero of the F2 difference from the linear term: in class 4 a = .05,
    // b = f1d[3] = -.2, c = f2d[3] = .1, |c| >= |a|, so z = -c / b = .5 (x = 3.5), where
    // F3 S = 1.38333 > V = 1.28958 against direction 1. Degree 2 ends at x = 2.6: F2 S = .686 >
    // V = .546.
    {"F3 at a linear zero inside a class decides degree 3",
     {0.1, 0.4, 0.2, 0.2, 0.1},
     {0.2, 0, 0.7, 0.1, 0},
     0,
     0,
     0},
    // Degree 3, a zero of the quadratic: in class 5 a = -.125, b = -.125, c = .0625, so p = .5,
    // q = -.5 and z2 = -1 + sqrt(3) / 2 ... = (sqrt(3) - 1) / 2 = .366 (x = 4.366), where
    // F3 S = 2.00144 > V = 1.88482 against direction 1.
    {"F3 at a quadratic zero inside a class decides degree 3",
     {0, 0.375, 0.25, 0, 0, 0.375},
     {0.125, 0, 0.5, 0.125, 0.25, 0},
     0,
     0,
     0},
    // Zeros of the F2 difference are examined for p > 0 only. Here the difference
    // -.0214 - .0714 s + .1 s^2 in class 3 (p = -.357) is 0 at s = .94; F3 V exceeds S there by
    // .0216, yet the variant is taken to dominate in degree 3.
    {"a zero with p below 0 is not examined",
     {0.3, 0.2, 0.2, 0.3},
     {2.0 / 7, 2.0 / 7, 0, 3.0 / 7},
     0,
     0,
     2},
};

TEST(dominance, hand_checked_cases_of_the_three_degrees) {
  for (const dominance_case& c : cases) {
    const int nkl = static_cast<int>(std::max(c.standard.size(), c.variant.size()));
    work_arrays w1 = comparison(c.standard, c.variant);
    work_arrays w2 = w1, w3 = w1;
    EXPECT_EQ(rankvar1(w1, nkl), c.degree1) << c.what;
    EXPECT_EQ(rankvar2(w2, nkl), c.degree2) << c.what;
    EXPECT_EQ(rankvar3(w3, nkl), c.degree3) << c.what;
  }
}

TEST(dominance, an_empty_distribution_cannot_be_tested) {
  work_arrays w = comparison({0, 0}, {0.5, 0.5});
  EXPECT_EQ(rankvar1(w, 2), dominance::impossible);
  w = comparison({0, 0}, {0.5, 0.5});
  EXPECT_EQ(rankvar3(w, 2), dominance::impossible);
}

TEST(dominance, a_degree_runs_only_when_the_one_below_found_nothing) {
  // Decided in degree 2: F3 is never computed.
  work_arrays w = comparison({0.5, 0, 0.5}, {0, 1, 0});
  ASSERT_EQ(rankvar3(w, 3), 2);
  EXPECT_DOUBLE_EQ(w.f1array1[2], 0.5);
  EXPECT_DOUBLE_EQ(w.f2array2[3], 1.5);
  EXPECT_EQ(w.f3array2, tfarray{});
  // Degree 3 works on the F1 and F2 of the degrees below.
  w = comparison({0, 1, 0}, {0.4, 0, 0.6});
  ASSERT_EQ(rankvar3(w, 3), 0);
  EXPECT_DOUBLE_EQ(w.f2array1[3], 1.5);
  EXPECT_DOUBLE_EQ(w.f2array2[3], 1.3);
  EXPECT_DOUBLE_EQ(w.f3array2[1], 0.4 / 6);
}

// Result tables with one number field WERT, as TABULATE writes them.
void write_values(const std::string& path, const std::vector<double>& values) {
  std::vector<std::vector<std::string>> rows;
  for (const double v : values)
    rows.push_back({format_fixed(v, 12, 5)});
  db_file::create(path, {{"WERT", 'N', 12, 5}}, rows, table_date{1996, 11, 9});
}

struct run {
  int result;
  std::string failures;
};

run stdmtest_here(const std::string& standard, const std::string& variant, double width, int grad) {
  virtual_presenter& screen = install_virtual_console();
  const int r = stdmtest(standard, variant, "WERT", 0, width, grad);
  return {r, to_utf8(screen.failures)};
}

TEST(stdmtest, worked_cases_on_result_tables) {
  scratch_dir dir;
  write_values(dir / "S.dbf", {0, 0, 2, 2});
  write_values(dir / "V.dbf", {1, 1, 1, 1});
  write_values(dir / "UP.dbf", {1.5, 1, 2.25, 2.75});
  write_values(dir / "LOW.dbf", {0.5, 0, 1.25, 1.75});
  const std::string s = dir / "S.dbf", v = dir / "V.dbf";
  EXPECT_EQ(stdmtest_here(s, v, 1, 1).result, 0);
  EXPECT_EQ(stdmtest_here(s, v, 1, 2).result, 2);
  EXPECT_EQ(stdmtest_here(v, s, 1, 2).result, 1);
  for (int grad = 1; grad <= 3; ++grad)
    EXPECT_EQ(stdmtest_here(s, s, 1, grad).result, 0) << grad;
  // Every value one class higher, and lower.
  EXPECT_EQ(stdmtest_here(dir / "LOW.dbf", dir / "UP.dbf", 1, 1).result, 2);
  EXPECT_EQ(stdmtest_here(dir / "UP.dbf", dir / "LOW.dbf", 1, 1).result, 1);
  // With classes of width 4 both of them fall into class 1 alone.
  for (int grad = 1; grad <= 3; ++grad)
    EXPECT_EQ(stdmtest_here(dir / "LOW.dbf", dir / "UP.dbf", 4, grad).result, 0) << grad;
}

TEST(stdmtest, the_standard_keeps_classes_beyond_the_variants_last) {
  scratch_dir dir;
  // Standard in classes 1 and 5, variant in 2 and 3: over all five classes the distribution
  // functions cross (S .5 .5 .5 .5 1, V 0 .5 1 1 1). Cut at the variant's three classes the
  // standard would look dominated.
  write_values(dir / "S.dbf", {0.5, 4.5});
  write_values(dir / "V.dbf", {1.5, 2.5});
  EXPECT_EQ(stdmtest_here(dir / "S.dbf", dir / "V.dbf", 1, 1).result, 0);
  EXPECT_EQ(stdmtest_here(dir / "V.dbf", dir / "S.dbf", 1, 1).result, 0);
}

TEST(stdmtest, what_makes_a_test_impossible_and_its_messages) {
  scratch_dir dir;
  write_values(dir / "S.dbf", {0, 1, 2});
  write_values(dir / "EMPTY.dbf", {});
  write_values(dir / "EDGE.dbf", {1, 250, -0.5, 249.99});
  db_file::create(dir / "OTHER.dbf", {{"ERTRAG", 'N', 8, 2}}, {{"    1.00"}},
                  table_date{1996, 11, 9});
  const std::string s = dir / "S.dbf";
  const std::string outside = "Fehler: Variante " + dir / "EDGE.dbf" +
                              " enthält Werte außerhalb\n        der Klasseneinteilung\n";
  const struct {
    std::string variant;
    double width;
    int grad;
    std::string failures;
  } rows[] = {
      {s, 1, 0, "Unzulässige Angabe des Grades der Dominanz\n"},
      {s, 1, 4, "Unzulässige Angabe des Grades der Dominanz\n"},
      {s, 0, 1, "Unzulässige Klassenbreite\nUnzulässige Klassenbreite\n"},
      {dir / "EMPTY.dbf", 1, 2, "Keine Daten vorhanden\n"},
      {dir / "OTHER.dbf", 1, 3, "Feld existiert nicht\n"},
      // 250 is the lower bound of class 251, -0.5 lies below x0: one message for each.
      {dir / "EDGE.dbf", 1, 1, outside + outside},
  };
  for (const auto& r : rows) {
    const run o = stdmtest_here(s, r.variant, r.width, r.grad);
    EXPECT_EQ(o.result, dominance::impossible) << r.variant << " " << r.grad;
    EXPECT_EQ(o.failures, r.failures) << r.variant << " " << r.grad;
  }
}

TEST(empvert, classes_counted_from_x0_values_on_a_bound_in_the_upper_class) {
  scratch_dir dir;
  write_values(dir / "T.dbf", {10, 10.5, 11, 12.99, 14});
  install_virtual_console();
  tfarray f0{};
  const std::optional<int> nkl = empvert(dir / "T.dbf", "WERT", 10, 1, f0);
  ASSERT_EQ(nkl, 5);
  const double expected[] = {0.4, 0.2, 0.2, 0, 0.2};
  for (int k = 1; k <= 5; ++k)
    EXPECT_DOUBLE_EQ(f0[k], expected[k - 1]) << k;
  // The last value of class 250 is taken.
  write_values(dir / "LAST.dbf", {0, 249.5});
  EXPECT_EQ(empvert(dir / "LAST.dbf", "WERT", 0, 1, f0), nklmax);
}

TEST(w_summe, sums_the_field_over_every_record) {
  scratch_dir dir;
  write_values(dir / "T.dbf", {1.5, -0.25, 100, 0.00001});
  EXPECT_DOUBLE_EQ(w_summe(dir / "T.dbf", "WERT"), 101.25001);
  write_values(dir / "EMPTY.dbf", {});
  EXPECT_EQ(w_summe(dir / "EMPTY.dbf", "WERT"), 0);
}

} // namespace
} // namespace talix::rankvar
