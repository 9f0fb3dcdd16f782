// TABULATE as a program on hostile variant lists and result files: each row spoils a sound data
// set one way and names the exit code and the message on standard error. The value tables land in
// the working folder, the list and the result files lie in its subfolder DATEN.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dbase_f.h"
#include "hostile_input.h"
#include "result_files.h"

using namespace talix;
using namespace talix::test;
using namespace talix::tabulate::test_files;
namespace fs = std::filesystem;

namespace {

const fs::path list = "DATEN/stdmlst.dbf";
const fs::path var1 = "DATEN/VAR1.res", var2 = "DATEN/VAR2.res";

// VAR1 has the sample file's three lines, VAR2 one line. The names are wide enough for a path.
void prepare(const fs::path& work) {
  fs::create_directory(work / "DATEN");
  db_file::create((work / list).string(), {{"VARIANTE", 'C', 100, 0}}, {{"VAR1"}, {"VAR2"}},
                  table_date{2024, 1, 1});
  write_bytes(work / var1, sample_file());
  write_bytes(work / var2, result_file(sample_attributes(), {{"01.01.2001", "1", "2", "3", "4"}}));
}

folder_action with(const fs::path& file, std::function<void(const fs::path&)> spoil) {
  return [file, spoil](const fs::path& work) { spoil(work / file); };
}

// The second variant's result file replaced by these bytes.
folder_action var2_is(std::string bytes) {
  return [bytes](const fs::path& work) { write_bytes(work / var2, bytes); };
}

// The second variant's one data line with these value texts.
folder_action var2_values(std::vector<std::string> line) {
  return var2_is(result_file(sample_attributes(), {line}));
}

// A title line of a megabyte, a million attribute lines and a header with one field.
std::string huge_result_file() {
  std::string bytes = std::string(1 << 20, 'T') + "\n";
  for (int i = 0; i < 1000000; ++i)
    bytes += " 1  A\n";
  return bytes + "*\nDatum     A]\n01.01.2001 1\n";
}

// Nmin0-90 of the sample file, byte for byte.
const std::string var1_fixture = "tests/programs/tabulate/fixtures/VAR1.dbf";

// The values of WERT in a value table.
std::vector<double> values_of(const fs::path& table) {
  db_file t(table.string());
  std::vector<double> out;
  for (long r = 1; r <= t.reccount(); ++r) {
    t.go_to(r);
    out.push_back(t.get_real("WERT"));
  }
  return out;
}

// The first variant was converted before the second one failed: its table stands complete, and
// nothing else is left in the working folder (no table of the second, no temporary file).
void only_var1_written(const run_result& r, const fs::path& work) {
  EXPECT_EQ(read_bytes(work / "VAR1.dbf"), read_bytes(source_path(var1_fixture))) << r.err;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(work))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DATEN", "VAR1.dbf"}));
}

// Both tables written: VAR2's single value is `v`.
std::function<void(const run_result&, const fs::path&)> var2_holds(double v) {
  return [v](const run_result& r, const fs::path& work) {
    EXPECT_EQ(read_bytes(work / "VAR1.dbf"), read_bytes(source_path(var1_fixture))) << r.err;
    EXPECT_EQ(values_of(work / "VAR2.dbf"), std::vector<double>{v});
  };
}

// Failure texts show no raw control byte: a file's bytes cannot steer the terminal.
void no_control_bytes(const run_result& r, const fs::path&) {
  for (const char ch : r.err)
    EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20)
        << "raw byte " << static_cast<int>(static_cast<unsigned char>(ch)) << " in\n"
        << r.err;
}

// The variant name of the second record.
folder_action second_variant(std::function<std::string(const fs::path& work)> name) {
  return [name](const fs::path& work) { put_dbf_text(work / list, 2, "VARIANTE", name(work)); };
}

TEST(TabulateBadInputTest, HostileListsAndResultFilesAreRefused) {
  const hostile_program tabulate{"tabulate", {"Nmin0-90", "DATEN/"}, prepare};
  const std::string faulty_list = "DATEN/stdmlst.dbf";
  check_hostile_inputs(
      tabulate,
      {
          hostile_case{"sound", {}, {}, 0, ""}.checking(var2_holds(1)),

          // The variant list.
          hostile_case{"list cut inside its header",
                       with(list, [](const fs::path& f) { cut_file(f, 40); }),
                       {},
                       18,
                       faulty_list}
              .keeping_folder(),
          hostile_case{"list cut inside its second record",
                       with(list, [](const fs::path& f) { cut_file(f, fs::file_size(f) - 60); }),
                       {},
                       18,
                       faulty_list}
              .keeping_folder(),
          hostile_case{"an empty list",
                       with(list, [](const fs::path& f) { cut_file(f, 0); }),
                       {},
                       18,
                       faulty_list}
              .keeping_folder(),
          hostile_case{"list of random bytes",
                       with(list, [](const fs::path& f) { write_bytes(f, random_bytes()); }),
                       {},
                       18,
                       "keine dBase-Datei"}
              .keeping_folder(),
          hostile_case{"a folder for the list",
                       with(list, make_folder_of),
                       {},
                       1,
                       "stdmlst.dbf nicht gefunden"}
              .keeping_folder(),
          hostile_case{"list counting 2^32-1 records",
                       with(list, [](const fs::path& f) { set_dbf_records(f, 0xFFFFFFFF); }),
                       {},
                       18,
                       faulty_list}
              .keeping_folder(),
          // The records start after the field descriptors, whatever the length word says.
          hostile_case{"list header length beyond the file",
                       with(list, [](const fs::path& f) { set_dbf_header_length(f, 65000); }),
                       {},
                       0,
                       ""}
              .checking(var2_holds(1)),
          hostile_case{
              "VARIANTE 255 long in a list of 100-byte names",
              with(list, [](const fs::path& f) { set_dbf_field_length(f, "VARIANTE", 255); }),
              {},
              18,
              faulty_list}
              .keeping_folder(),
          // Every name reads empty.
          hostile_case{
              "VARIANTE of length 0",
              with(list, [](const fs::path& f) { set_dbf_field_length(f, "VARIANTE", 0); }),
              {},
              18,
              "Variante  in DATEN/stdmlst.dbf ist kein Dateiname ohne Ordner"}
              .keeping_folder(),
          // A field's bytes are its text whatever its type letter says.
          hostile_case{
              "VARIANTE a number field",
              with(list, [](const fs::path& f) { set_dbf_field_type(f, "VARIANTE", 'N'); }),
              {},
              0,
              ""}
              .checking(var2_holds(1)),

          // Names from the list become names of files: one with a folder in it is refused before
          // anything of that variant is read or written.
          hostile_case{"a variant name that climbs out of the folder",
                       second_variant([](const fs::path&) { return "../VAR2"; }),
                       {},
                       18,
                       "Variante ../VAR2 in DATEN/stdmlst.dbf ist kein Dateiname ohne Ordner"}
              .checking(only_var1_written),
          hostile_case{"an absolute variant name",
                       second_variant([](const fs::path& work) {
                         return (work.parent_path() / "VAR2").string();
                       }),
                       {},
                       18,
                       "in DATEN/stdmlst.dbf ist kein Dateiname ohne Ordner"}
              .checking(only_var1_written),
          hostile_case{"a variant name with a DOS folder",
                       second_variant([](const fs::path&) { return "DATEN\\VAR2"; }),
                       {},
                       18,
                       "in DATEN/stdmlst.dbf ist kein Dateiname ohne Ordner"}
              .checking(only_var1_written),
          hostile_case{"a variant name of dots",
                       second_variant([](const fs::path&) { return ".."; }),
                       {},
                       18,
                       "in DATEN/stdmlst.dbf ist kein Dateiname ohne Ordner"}
              .checking(only_var1_written),
          hostile_case{"NUL in a variant name",
                       second_variant([](const fs::path&) { return std::string("VAR1\0X", 6); }),
                       {},
                       18,
                       "in DATEN/stdmlst.dbf ist kein Dateiname ohne Ordner"}
              .checking(only_var1_written),
          hostile_case{"ESC and 0xFF in a variant name",
                       second_variant([](const fs::path&) { return "\x1B[2J\xFF"; }),
                       {},
                       18,
                       "in DATEN/stdmlst.dbf ist kein Dateiname ohne Ordner"}
              .checking(only_var1_written)
              .checking(no_control_bytes),
          hostile_case{"0xFF alone in a variant name: no such result file",
                       second_variant([](const fs::path&) { return "VAR\xFF"; }),
                       {},
                       2,
                       "DATEN/VAR"}
              .checking(only_var1_written),

          // The result files.
          hostile_case{"a result file without its * line",
                       var2_is("Titel\r\n 1  A\r\n"),
                       {},
                       18,
                       "Ergebnisdatei DATEN/VAR2.res endet vor der Zeile mit *"}
              .checking(only_var1_written),
          hostile_case{"a result file cut after its * line",
                       with(var2,
                            [](const fs::path& f) {
                              const std::string b = read_bytes(f);
                              cut_file(f, b.find("*\r\n") + 3);
                            }),
                       {},
                       18,
                       "Ergebnisdatei DATEN/VAR2.res endet vor der Kopfzeile"}
              .checking(only_var1_written),
          hostile_case{"a header with fewer fields than attributes",
                       with(var2,
                            [](const fs::path& f) {
                              std::string b = read_bytes(f);
                              b.replace(b.rfind(']'), 1, " ");
                              write_bytes(f, b);
                            }),
                       {},
                       18,
                       "die Kopfzeile hat weniger Felder"}
              .checking(only_var1_written),
          hostile_case{"an empty result file", var2_is(""), {}, 18, "DATEN/VAR2.res endet vor"}
              .checking(only_var1_written),
          hostile_case{
              "a result file of random bytes", var2_is(random_bytes()), {}, 18, "DATEN/VAR2.res"}
              .checking(only_var1_written),
          hostile_case{
              "a folder for the result file", with(var2, make_folder_of), {}, 5, "DATEN/VAR2.res"}
              .checking(only_var1_written),
          // The last line cut off inside its first value, without its line end: the columns
          // that are there count.
          hostile_case{"a result file cut in its data line",
                       var2_is(result_file(sample_attributes(), {}) + "01.01.2001    45.2"),
                       {},
                       0,
                       ""}
              .checking(var2_holds(45.2)),
          hostile_case{"a DOS end byte before the * line",
                       with(var2, [](const fs::path& f) { patch_file(f, 30, "\x1A"); }),
                       {},
                       18,
                       "endet vor der Zeile mit *"}
              .checking(only_var1_written),
          hostile_case{"a title of a megabyte, a million attributes, a header of one field",
                       var2_is(huge_result_file()),
                       {},
                       18,
                       "die Kopfzeile hat weniger Felder"}
              .checking(only_var1_written),
          hostile_case{"NUL, ESC and 0xFF in a value",
                       var2_values({"01.01.2001", std::string("\0\x1B\xFF", 3), "2"}),
                       {},
                       0,
                       ""}
              .checking(var2_holds(0)),
          hostile_case{"a negative value", var2_values({"01.01.2001", "-12.5"}), {}, 0, ""}
              .checking(var2_holds(-12.5)),
          hostile_case{
              "a value beyond the double range", var2_values({"01.01.2001", "1e999"}), {}, 0, ""}
              .checking(var2_holds(0)),
          hostile_case{"a value too wide for WERT",
                       var2_values({"01.01.2001", "1e12"}),
                       {},
                       18,
                       "passt nicht in das Feld WERT (12 Zeichen) von VAR2.dbf"}
              .checking(only_var1_written),
          hostile_case{"a value times its factor beyond the double range",
                       var2_is(result_file({{1, "Nmin 0-90", "(F)", "9e99", "kg N/ha", 9}},
                                           {{"01.01.2001", "1e300"}})),
                       {},
                       18,
                       "passt nicht in das Feld WERT (12 Zeichen) von VAR2.dbf"}
              .checking(only_var1_written),

          // The command line and the output.
          hostile_case{"a data path to a missing folder",
                       {},
                       {"Nmin0-90", "NOPE/"},
                       1,
                       "NOPE/stdmlst.dbf nicht gefunden"}
              .keeping_folder(),
          hostile_case{
              "a folder where the second value table goes",
              [](const fs::path& work) { fs::create_directories(work / "VAR2.dbf" / "x"); },
              {},
              5,
              "VAR2.dbf"}
              .checking([](const run_result& r, const fs::path& work) {
                EXPECT_EQ(read_bytes(work / "VAR1.dbf"), read_bytes(source_path(var1_fixture)))
                    << r.err;
                EXPECT_TRUE(fs::is_directory(work / "VAR2.dbf" / "x"));
              }),
      });
}

} // namespace
