// resgraph --export as a program on hostile print files and command lines: each row spoils a
// sound print file (the worked chart's) or the command line one way and names the exit code and
// the message on standard error. A refused export leaves no chart file, whole or in part.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "hostile_input.h"
#include "printfile_samples.h"

using namespace talix::test;
using namespace talix::resgraph::sample;
namespace fs = std::filesystem;

namespace {

const fs::path print_file = "W.MXT";

void prepare(const fs::path& work) {
  write_bytes(work / print_file, worked_file());
}

folder_action with(std::function<void(const fs::path&)> spoil) {
  return [spoil](const fs::path& work) { spoil(work / print_file); };
}

// The print file replaced by these bytes.
folder_action print_file_is(std::string bytes) {
  return [bytes](const fs::path& work) { write_bytes(work / print_file, bytes); };
}

// The worked file with `from` (its first occurrence) replaced by `to`.
folder_action worked_with(std::string from, std::string to) {
  return with([from, to](const fs::path& f) {
    std::string b = read_bytes(f);
    b.replace(b.find(from), from.size(), to);
    write_bytes(f, b);
  });
}

// The worked file cut `back` bytes before `text` (its first occurrence) begins.
folder_action cut_before(std::string text, std::size_t back = 0) {
  return with([text, back](const fs::path& f) { cut_file(f, read_bytes(f).find(text) - back); });
}

// The worked chart's command line with another field list, characteristic or output.
std::vector<std::string> export_args(std::string fields, std::string value,
                                     std::string output = "chart.svg") {
  return {"--export", "W.MXT", "--field", fields, "--value", value, "--colour", "-o", output};
}

const std::string fixture = "tests/programs/resgraph/fixtures/worked_chart.svg";

// The chart is the worked chart, byte for byte.
void worked_chart(const run_result& r, const fs::path& work) {
  EXPECT_EQ(read_bytes(work / "chart.svg"), read_bytes(source_path(fixture))) << r.err;
}

// The chart was written and is a well-formed text: no control byte a reader of XML refuses, no
// number that is none.
void sound_chart(const run_result& r, const fs::path& work) {
  ASSERT_TRUE(fs::exists(work / "chart.svg")) << r.err;
  const std::string svg = read_bytes(work / "chart.svg");
  EXPECT_TRUE(svg.starts_with("<svg") || svg.starts_with("<?xml")) << svg.substr(0, 80);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  for (const char ch : svg) {
    const auto c = static_cast<unsigned char>(ch);
    EXPECT_TRUE(c >= 0x20 || c == '\n' || c == '\t') << "byte " << static_cast<int>(c);
  }
  EXPECT_FALSE(std::regex_search(svg, std::regex("[\">]-?(nan|inf)"))) << svg;
}

// Failure texts show no raw control byte.
void no_control_bytes(const run_result& r, const fs::path&) {
  for (const char ch : r.err)
    EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20)
        << "raw byte " << static_cast<int>(static_cast<unsigned char>(ch)) << " in\n"
        << r.err;
}

// A print file of one field and one year whose second data line holds these tokens.
std::string one_year(const std::string& tokens) {
  return "TALIX Druckausgabe\n" + header(1984, "___10") + "Datum  Tag  Werte\n-----\n" +
         data_line("01.01.", {1, 5}) + "       09.04. " + tokens + "\n" +
         data_line("18.07.", {200, 10});
}

TEST(ResgraphBadInputTest, HostilePrintFilesAndCommandLinesAreRefused) {
  const hostile_program resgraph{"resgraph", export_args("1", "1"), prepare};
  const std::string not_ours = "W.MXT: Keine VELDA-Datei";
  check_hostile_inputs(
      resgraph,
      {
          hostile_case{"sound", {}, {}, 0, ""}.checking(worked_chart),

          // Cut-off and foreign files.
          hostile_case{"cut inside the first header", cut_before("Jahr: 1984"), {}, 18, not_ours}
              .keeping_folder(),
          hostile_case{
              "cut inside the first data line", cut_before("01.01. 1 -5"), {}, 18, not_ours}
              .keeping_folder(),
          // What stands before the cut is drawn: the second field is gone, the first whole.
          hostile_case{
              "cut inside the header of the second field", cut_before("Jahr: 1990"), {}, 0, ""}
              .checking(worked_chart),
          hostile_case{"cut inside the date of the last data line",
                       with([](const fs::path& f) { cut_file(f, fs::file_size(f) - 8); }),
                       {},
                       0,
                       ""}
              .checking(worked_chart),
          hostile_case{"an empty file", print_file_is(""), {}, 18, not_ours}.keeping_folder(),
          hostile_case{"random bytes", print_file_is(random_bytes()), {}, 18, not_ours}
              .keeping_folder(),
          hostile_case{"NUL bytes", print_file_is(std::string(4096, '\0')), {}, 18, not_ours}
              .keeping_folder(),
          hostile_case{"a folder in its place", with(make_folder_of), {}, 5, "W.MXT"}
              .keeping_folder(),
          hostile_case{"a DOS end byte inside the first header",
                       worked_with("Jahr", "\x1A"),
                       {},
                       18,
                       not_ours}
              .keeping_folder(),

          // Huge lengths and numbers.
          hostile_case{"a line of a megabyte before the first header",
                       worked_with("TALIX Druckausgabe", std::string(1 << 20, 'x')),
                       {},
                       0,
                       ""}
              .checking(worked_chart),
          hostile_case{"a data line of a megabyte",
                       worked_with("01.01. 1 -5", "01.01. 1 -5 " + std::string(1 << 20, '7')),
                       {},
                       0,
                       ""}
              .checking(worked_chart),
          hostile_case{"a value of 1e300", print_file_is(one_year("100 1e300")), {}, 0, ""}
              .checking(sound_chart),
          hostile_case{"a value of -1e300", print_file_is(one_year("100 -1e300")), {}, 0, ""}
              .checking(sound_chart),
          hostile_case{
              "a value beyond the double range", print_file_is(one_year("100 1e999")), {}, 0, ""}
              .checking(sound_chart),
          hostile_case{"a day of 9999999999", print_file_is(one_year("9999999999 7")), {}, 0, ""}
              .checking(sound_chart),
          hostile_case{"a negative day and value", print_file_is(one_year("-100 -7")), {}, 0, ""}
              .checking(sound_chart),
          hostile_case{"a whole characteristic beyond 32 bits",
                       print_file_is(one_year("100 1 1e12")), export_args("1", "2"), 0, ""}
              .checking(sound_chart),
          hostile_case{
              "words where numbers stand", print_file_is(one_year("Tag hundert")), {}, 0, ""}
              .checking(sound_chart),

          // Bytes outside the code page: the year of a header is drawn in the legend.
          hostile_case{"NUL and ESC as the year",
                       worked_with("Jahr: 1984", std::string("Jahr: 19\0\x1B", 10)),
                       {},
                       0,
                       ""}
              .checking([](const run_result& r, const fs::path& work) {
                sound_chart(r, work);
                // As the screen draws them: NUL a blank, ESC its arrow.
                EXPECT_NE(read_bytes(work / "chart.svg").find("> \u2190</text>"),
                          std::string::npos);
              }),
          hostile_case{"0xFF and ESC in the data",
                       worked_with("01.01. 1 -5", "01.01. \xFF\x1B -5"),
                       {},
                       0,
                       ""}
              .checking(sound_chart),

          // The command line.
          hostile_case{"a field beyond 16 bits",
                       {},
                       export_args("70000", "1"),
                       64,
                       "--field is no number: 70000"}
              .keeping_folder(),
          hostile_case{"a negative field", {}, export_args("-1", "1"), 64, "has no field -1"}
              .keeping_folder(),
          hostile_case{
              "an empty field in the list", {}, export_args("1,", "1"), 64, "--field is no number"}
              .keeping_folder(),
          hostile_case{"a characteristic of 20",
                       {},
                       export_args("1", "20"),
                       64,
                       "the characteristic 20 does not exist (1..19)"}
              .keeping_folder(),
          hostile_case{"a negative characteristic",
                       {},
                       export_args("1", "-1"),
                       64,
                       "the characteristic -1 does not exist"}
              .keeping_folder(),
          hostile_case{"a characteristic beyond 32 bits",
                       {},
                       export_args("1", "4294967297"),
                       64,
                       "--value is no number"}
              .keeping_folder(),
          hostile_case{"a characteristic that is text",
                       {},
                       export_args("1", "\x1B[2J"),
                       64,
                       "--value is no number"}
              .keeping_folder()
              .checking(no_control_bytes),
          hostile_case{
              "a print file named with ESC that is none",
              [](const fs::path& work) { write_bytes(work / "\x1B[2J.MXT", "kein Kopf\n"); },
              {"--export", "\x1B[2J.MXT", "--field", "1", "--value", "1", "-o", "c.svg"},
              18,
              "Keine VELDA-Datei"}
              .keeping_folder()
              .checking(no_control_bytes),

          // The chart file.
          hostile_case{"an output in a missing folder",
                       {},
                       export_args("1", "1", "NOPE/chart.svg"),
                       3,
                       "NOPE/chart.svg"}
              .keeping_folder(),
          hostile_case{"an output below the print file",
                       {},
                       export_args("1", "1", "W.MXT/chart.svg"),
                       3,
                       "W.MXT/chart.svg"}
              .keeping_folder(),
          hostile_case{
              "a folder where the chart goes",
              [](const fs::path& work) { fs::create_directories(work / "chart.svg" / "x"); },
              {},
              5,
              "chart.svg"}
              .keeping_folder(),
          hostile_case{"an output in a folder named with ESC",
                       {},
                       export_args("1", "1", "\x1B[2J/chart.svg"),
                       3,
                       "chart.svg"}
              .keeping_folder()
              .checking(no_control_bytes),
      });
}

} // namespace
