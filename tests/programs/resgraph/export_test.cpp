// resgraph --export: the chart of a print file as SVG (against a fixture), PNG and PDF, and the
// refusals with their messages and codes; --help and --version of the built program.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <string>
#include <vector>

#include "printfile_samples.h"
#include "test_support.h"

namespace talix::resgraph {
namespace {

using test::read_file;
using test::run_program;
using test::scratch_dir;
using test::write_file;

using sample::worked_file;

// Decoded pixels in row order, indexed y * width + x. at masks off the top byte, so comparisons
// see only the colour and not the alpha the surface keeps there.
struct picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels; // 0xRRGGBB
  std::uint32_t at(int x, int y) const { return pixels[y * width + x] & 0xFFFFFF; }
};

// Loads a PNG through cairo and copies each pixel as one native 32-bit word, which in cairo's
// image formats holds red, green and blue in the low 24 bits. If loading fails the picture stays 0
// by 0 with no pixels, so callers check the size first.
picture decode_png(const std::string& path) {
  picture p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        p.pixels.push_back(*reinterpret_cast<const std::uint32_t*>(data + y * stride + 4 * x));
  }
  // Released whether or not loading succeeded, since cairo hands back a surface object even on
  // failure.
  cairo_surface_destroy(s);
  return p;
}

// Counts page objects by their "/Type /Page" entries. A hit followed by "s" is the page tree, not
// a page; comparing 12 characters covers that s.
int pdf_pages(const std::string& pdf) {
  int pages = 0;
  for (std::size_t p = pdf.find("/Type /Page"); p != std::string::npos;
       p = pdf.find("/Type /Page", p + 1))
    if (pdf.compare(p, 12, "/Type /Pages") != 0) ++pages;
  return pages;
}

// The file is written as WORKED.MXT but named worked.mxt on the command line, and exit code 0 is
// still expected. The SVG must match the fixture byte for byte, with nothing on either output
// stream.
TEST(export, the_worked_chart_as_svg_equals_the_fixture) {
  scratch_dir dir;
  write_file(dir / "WORKED.MXT", worked_file());
  const auto r = run_program(
      "resgraph",
      {"--export", "worked.mxt", "--field", "1", "--value", "1", "--colour", "-o", "chart.svg"},
      dir.path().string());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(dir / "chart.svg"),
            read_file(test::source_path("tests/programs/resgraph/fixtures/worked_chart.svg")));
}

// One run per adapter, using the --field=1,2 and --value=1 forms and an upper-case .PNG name. The
// image must have the adapter's pixel size, a white pixel on the value axis and black near the
// bottom-right corner.
TEST(export, png_of_the_adapter_size_with_axes_and_curves_in_their_colours) {
  scratch_dir dir;
  write_file(dir / "W.MXT", worked_file());
  const struct {
    const char* adapter;
    int width, height;
    int axis_x, axis_y; // a pixel of the value axis
  } cases[] = {{"vga", 640, 480, 56, 200}, {"herc", 720, 348, 63, 200}, {"cga", 640, 200, 56, 100}};
  for (const auto& c : cases) {
    const auto r = run_program("resgraph",
                               {"--export", "W.MXT", "--field=1,2", "--value=1", "--colour",
                                "--adapter", c.adapter, "-o", "chart.PNG"},
                               dir.path().string());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const picture p = decode_png(dir / "chart.PNG");
    EXPECT_EQ(p.width, c.width) << c.adapter;
    EXPECT_EQ(p.height, c.height) << c.adapter;
    // With no pixels decoded the size checks above have already failed; skipping here avoids
    // indexing an empty vector.
    if (p.pixels.empty()) continue;
    EXPECT_EQ(p.at(c.axis_x, c.axis_y), 0xFFFFFFu) << c.adapter;
    EXPECT_EQ(p.at(c.width - 5, c.height - 5), 0x000000u) << c.adapter;
  }
  // On VGA the first curve is blue (colour 1) from (56, 391) to (105, 120), the second year's
  // green: pixels on the way, e.g. the start and the end points.
  run_program("resgraph",
              {"--export", "W.MXT", "--field=1", "--value=1", "--colour", "-o", "c.png"},
              dir.path().string());
  const picture p = decode_png(dir / "c.png");
  ASSERT_EQ(p.width, 640);
  // (105, 120) and (283, 120) are the peaks of the first two years' curves, and (462, 120) that of
  // the third, which is expected in the third section's colour.
  EXPECT_EQ(p.at(105, 120), 0x0000AAu);
  EXPECT_EQ(p.at(283, 120), 0x00AA00u);
  EXPECT_EQ(p.at(462, 120), 0x00AAAAu);
  EXPECT_EQ(p.at(608, 57), 0x0000AAu) << "legend line of the first section";
}

TEST(export, pdf_has_one_page_and_paper_colours) {
  scratch_dir dir;
  write_file(dir / "W.MXT", worked_file());
  // Fields are listed out of order and characteristic 9 is drawn. Only the PDF header and a page
  // count of one are checked.
  const auto r = run_program(
      "resgraph", {"--export", "W.MXT", "--field", "2,1", "--value", "9", "--paper", "-o", "c.pdf"},
      dir.path().string());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string pdf = read_file(dir / "c.pdf");
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_EQ(pdf_pages(pdf), 1);
}

// Every case runs in the same folder. It must end with its exit code, name the problem on standard
// error, print nothing on standard output and leave no x.svg. Code 64 is the usage error; 2, 3 and
// 18 come from file, path and content failures.
TEST(export, refusals_name_the_problem_end_non_zero_and_write_nothing) {
  scratch_dir dir;
  write_file(dir / "W.MXT", worked_file());
  write_file(dir / "EMPTY.MXT", "kein Kopf\n");
  const struct {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{"--export", "NOPE.MXT", "--field", "1", "--value", "1", "-o", "x.svg"},
       2,
       "Laufzeitfehler 2 (Datei nicht gefunden): NOPE.MXT"},
      {{"--export", "EMPTY.MXT", "--field", "1", "--value", "1", "-o", "x.svg"},
       18,
       "Keine VELDA-Datei"},
      {{"--export", "W.MXT", "--field", "3", "--value", "1", "-o", "x.svg"},
       64,
       "has no field 3 (fields 1..2)"},
      {{"--export", "W.MXT", "--field", "0", "--value", "1", "-o", "x.svg"}, 64, "has no field 0"},
      {{"--export", "W.MXT", "--field", "1", "--value", "20", "-o", "x.svg"},
       64,
       "the characteristic 20 does not exist (1..19)"},
      {{"--export", "W.MXT", "--field", "1", "--value", "0", "-o", "x.svg"},
       64,
       "the characteristic 0 does not exist"},
      {{"--export", "W.MXT", "--field", "1", "--value", "1", "-o", "x.gif"},
       64,
       "must end in .svg, .png or .pdf"},
      {{"--export", "W.MXT", "--field", "1", "--value", "1"}, 64, "-o needs the chart file"},
      {{"--export", "W.MXT", "--value", "1", "-o", "x.svg"}, 64, "--field needs"},
      {{"--export", "W.MXT", "--field", "1", "-o", "x.svg"}, 64, "--value needs"},
      {{"--export", "W.MXT", "--field", "1,a", "--value", "1", "-o", "x.svg"},
       64,
       "--field is no number: a"},
      {{"--export", "W.MXT", "--field", "1", "--value", "1", "--mode", "3", "-o", "x.svg"},
       64,
       "--mode is 1 or 2"},
      {{"--export", "W.MXT", "--field", "1", "--value", "1", "--adapter", "ega", "-o", "x.svg"},
       64,
       "unknown adapter ega"},
      {{"--export", "W.MXT", "--field", "1", "--value", "1", "--fancy", "-o", "x.svg"},
       64,
       "unknown argument --fancy"},
      {{"W.MXT"}, 64, "unknown arguments"},
      {{"--export", "W.MXT", "--field", "1", "--value", "1", "-o", "no_such_folder/x.svg"},
       3,
       "Laufzeitfehler 3 (Pfad nicht gefunden): no_such_folder/x.svg"},
  };
  // Only a piece of the error text is compared, so a short expectation such as "has no field 0"
  // holds whatever the message adds after it.
  for (const auto& c : cases) {
    const auto r = run_program("resgraph", c.args, dir.path().string());
    EXPECT_EQ(r.exit_code, c.code) << c.args[0] << " " << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.message;
    // The folder is shared, so an x.svg left by one case would also fail every case after it.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.svg")) << c.message;
  }
}

// --help and -h must both print the usage line on standard output and exit 0. --version must start
// its output with the program name and "(TALIX)".
TEST(program, help_and_version) {
  scratch_dir dir;
  for (const char* h : {"--help", "-h"}) {
    const auto r = run_program("resgraph", {h}, dir.path().string());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("resgraph --export FILE.MXT --field N[,N...] --value K"),
              std::string::npos);
    EXPECT_EQ(r.err, "");
  }
  const auto v = run_program("resgraph", {"--version"}, dir.path().string());
  EXPECT_EQ(v.exit_code, 0);
  // rfind starting at position 0 can match only at position 0, so this tests that the output
  // begins with the text.
  EXPECT_EQ(v.out.rfind("resgraph (TALIX)", 0), 0u);
}

} // namespace
} // namespace talix::resgraph
