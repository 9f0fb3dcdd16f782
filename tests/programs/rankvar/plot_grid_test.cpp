// The plot grid, the plot file's text and name, and its writing with the .bak rotation.
#include <gtest/gtest.h>

#include <filesystem>

#include "console.h"
#include "cp437.h"
#include "plot_grid.h"
#include "test_support.h"

namespace talix::rankvar {
namespace {

using test::read_file;
using test::scratch_dir;
using test::write_file;

// Fills a tfarray from index 1 upward with the given values, so class k sits at index k; index 0
// and every index past the list stay zero.
tfarray cumulative(std::initializer_list<double> f1) {
  tfarray a{};
  int k = 1;
  for (const double f : f1)
    a[k++] = f;
  return a;
}

// One row per line, cells joined by "|".
std::string grid_text(const plot_grid& g) {
  std::string out;
  for (const auto& row : g.rows()) {
    for (std::size_t c = 0; c < row.size(); ++c)
      out += (c ? "|" : "") + row[c];
    out += "\n";
  }
  return out;
}

// The longer variant sets the row count: five classes give six rows, the row at x0 plus one for
// each bound x0 + k * width, up to 0 + 5 * 0.5 = 2.5. The three-class variant A already shows 1 in
// the rows past its last class.
TEST(plot_grid, three_and_five_classes_give_rows_up_to_five_class_widths) {
  plot_grid g;
  g.grlist(cumulative({0.25, 0.5, 1}), 3, 0, 0.5, "A");
  g.grlist(cumulative({0.2, 0.4, 0.6, 0.8, 1}), 5, 0, 0.5, "B");
  EXPECT_EQ(grid_text(g), "x_wert|A|B\n"
                          "    0.0000|    0.0000|    0.0000\n"
                          "    0.5000|    0.2500|    0.2000\n"
                          "    1.0000|    0.5000|    0.4000\n"
                          "    1.5000|    1.0000|    0.6000\n"
                          "    2.0000|    1.0000|    0.8000\n"
                          "    2.5000|    1.0000|    1.0000\n");
  // The other way round the shorter variant fills the rows below its last class with 1.
  plot_grid h;
  // With x0 = 10 and width 2 the bounds run 10, 12, ... up to 10 + 5 * 2 = 20.
  h.grlist(cumulative({0.2, 0.4, 0.6, 0.8, 1}), 5, 10, 2, "B");
  h.grlist(cumulative({0.25, 0.5, 1}), 3, 10, 2, "A");
  EXPECT_EQ(grid_text(h), "x_wert|B|A\n"
                          "   10.0000|    0.0000|    0.0000\n"
                          "   12.0000|    0.2000|    0.2500\n"
                          "   14.0000|    0.4000|    0.5000\n"
                          "   16.0000|    0.6000|    1.0000\n"
                          "   18.0000|    0.8000|    1.0000\n"
                          "   20.0000|    1.0000|    1.0000\n");
}

// With no variant added, the plot text holds nothing but the padded head cell and a CR LF.
TEST(plot_grid, a_grid_without_variants_is_its_head_cell) {
  const plot_grid g;
  EXPECT_EQ(grr_text(g), "x_wert    \r\n");
}

TEST(plot_grid, file_text_has_a_decimal_comma_in_every_cell_and_dos_line_ends) {
  plot_grid g;
  // Only the first dot of the label turns into a comma, as the head "V,1.2" shows; each number
  // cell has four decimals with a comma.
  g.grlist(cumulative({1}), 1, 0, 1, "V.1.2  ");
  EXPECT_EQ(grr_text(g), "x_wert    V,1.2      \r\n"
                         "    0,0000        0,0000    \r\n"
                         "    1,0000        1,0000    \r\n");
  // A bound wider than 10 characters widens its cell.
  plot_grid wide;
  // 2 * 1234567 = 2469134; the 12-character bounds stay whole instead of being cut to the usual
  // cell width.
  wide.grlist(cumulative({0.5, 1}), 2, 0, 1234567, "W");
  EXPECT_EQ(grr_text(wide), "x_wert    W    \r\n"
                            "    0,0000        0,0000    \r\n"
                            "1234567,0000        0,5000    \r\n"
                            "2469134,0000        1,0000    \r\n");
}

// The name is cut at the first dot of the file name itself: dots in the folder part ("../listen")
// stay, and "V.LST.dbf" keeps only "V".
TEST(plot_grid, the_file_is_named_after_the_list_without_its_extension) {
  EXPECT_EQ(grr_base("VARLIST.dbf"), "VARLIST");
  EXPECT_EQ(grr_base("C:\\DATEN\\VARLIST.dbf"), "C:\\DATEN\\VARLIST");
  EXPECT_EQ(grr_base("../listen/VARLIST.dbf"), "../listen/VARLIST");
  EXPECT_EQ(grr_base("V.LST.dbf"), "V");
}

std::string grdat_here(const plot_grid& g, const std::string& datname) {
  // A code of -1 means grdat returned instead of ending the program; no failure text may appear,
  // and the console transcript is handed back in UTF-8.
  const test::ending e = test::run_to_end([&] { grdat(g, datname); });
  EXPECT_EQ(e.code, -1);
  EXPECT_EQ(test::failure_transcript(), "");
  return to_utf8(e.transcript);
}

// Three runs: the first writes the .grr silently; the second finds a .grr, renames it to .bak and
// says so; the third also finds the earlier .bak, deletes it and reports the deletion.
TEST(grdat, an_existing_plot_file_becomes_the_bak_file_an_older_bak_is_deleted) {
  scratch_dir dir;
  plot_grid g;
  g.grlist(cumulative({1}), 1, 0, 1, "A");
  const std::string list = dir / "LISTE.dbf";
  const std::string base = dir / "LISTE";

  EXPECT_EQ(grdat_here(g, list), "");
  EXPECT_EQ(read_file(base + ".grr"), grr_text(g));

  write_file(base + ".grr", "alt\r\n");
  EXPECT_EQ(grdat_here(g, list), "Datei " + base + ".grr existiert bereits. Sie wird in\n" + base +
                                     ".bak umbenannt und danach eine neue Datei \n" + base +
                                     ".grr angelegt. Eine eventuell vorhandene alte\n"
                                     "Datei " +
                                     base + ".bak wird gelöscht.\n");
  EXPECT_EQ(read_file(base + ".bak"), "alt\r\n");
  EXPECT_EQ(read_file(base + ".grr"), grr_text(g));

  write_file(base + ".grr", "neuer\r\n");
  EXPECT_NE(grdat_here(g, list).find("Alte Datei " + base + ".bak wurde gelöscht.\n"),
            std::string::npos);
  EXPECT_EQ(read_file(base + ".bak"), "neuer\r\n");
  // Nothing but the three files: no temporary file stays beside them.
  int files = 0;
  // Only LISTE.grr and LISTE.bak exist as regular files, since LISTE.dbf itself is never written
  // here.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    files += e.is_regular_file();
  EXPECT_EQ(files, 2);
}

TEST(grdat, a_plot_file_that_cannot_be_created_stops_with_the_message_and_its_code) {
  scratch_dir dir;
  const plot_grid g;
  // A missing folder makes the plot file impossible to create; the run ends with code 3, and its
  // whole transcript is the failure message.
  const test::ending e = test::run_to_end([&] { grdat(g, dir / "FEHLT/LISTE.dbf"); });
  EXPECT_EQ(e.code, 3); // the folder does not exist: path not found
  EXPECT_EQ(e.transcript, test::failure_transcript());
  EXPECT_EQ(to_utf8(test::failure_transcript()),
            "Fehler: Datei " + dir / "FEHLT/LISTE" + " konnte nicht geöffnet werden\n");
}

} // namespace
} // namespace talix::rankvar
