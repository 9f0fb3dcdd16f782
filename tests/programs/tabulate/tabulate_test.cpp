// TABULATE: value tables byte for byte, whole runs over a variant list, and every failure with
// its message and exit code, in-process and through the built program.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "cp437.h"
#include "dbase_f.h"
#include "result_files.h"
#include "tabulate.h"
#include "test_support.h"

namespace talix::tabulate {
namespace {

using namespace test_files;
using test::read_file;
using test::scratch_dir;
using test::write_file;

const std::string fixture = "tests/programs/tabulate/fixtures/VAR1.dbf";

TEST(value_table, the_exact_header_then_one_record_per_value_and_the_end_byte) {
  // Three values give the fixture file exactly: the header, three 13-byte records and the end
  // byte.
  EXPECT_EQ(value_table({45.2, 0, -3.25}, "VAR1.dbf"), read_file(test::source_path(fixture)));
  // An empty table is the header alone.
  EXPECT_EQ(
      value_table({}, "LEER.dbf"),
      read_file(test::source_path(fixture)).substr(0, 65).replace(4, 1, std::string(1, '\0')));
  // More records than 16 bits count: the count has 32 bits.
  const std::string big = value_table(std::vector<double>(70000, 1), "GROSS.dbf");
  // Bytes 4 to 7 hold the count little-endian: 0x00011170 = 65536 + 4464 = 70000. A 16-bit count
  // would have wrapped.
  EXPECT_EQ(big.substr(4, 4), test::bytes({0x70, 0x11, 0x01, 0x00}));
  // Each record is 13 bytes, a deletion flag plus the 12-character WERT field. So the size is 65 +
  // 70000 × 13 + 1 for the end byte.
  EXPECT_EQ(big.size(), 65u + 70000u * 13u + 1u);
  // Missing values and wide values as put_value writes them.
  EXPECT_EQ(value_table({-999.9, 1234567.891}, "X.dbf").substr(65, 26),
            "   -999.90000 1234567.8910");
}

TEST(value_table, a_value_too_wide_for_the_field_is_a_table_error) {
  // 1e13 prints as 14 digits, more than the 12 characters of WERT, so the run ends with code 18
  // instead of writing a table.
  const test::ending e = test::run_to_end([] { value_table({1, 1e13}, "VAR1.dbf"); });
  EXPECT_EQ(e.code, 18);
  EXPECT_EQ(to_utf8(test::failure_transcript()),
            "Fehler: Wert 10000000000000 passt nicht in das Feld WERT (12 Zeichen) von VAR1.dbf");
}

using test::in_folder;

// The exit code, then the screen transcript and the failure transcript, both converted to UTF-8.
struct outcome {
  int code;
  std::string text, failures; // UTF-8
};

// Runs run(args) with cwd held as the folder for the call.
outcome run_here(const std::string& cwd, const std::vector<std::string>& args) {
  const in_folder here(cwd);
  int returned = -1;
  const test::ending e = test::run_to_end([&] { returned = run(args); });
  // e.code of -1 means the run returned rather than ended, so run's own return value is taken as
  // the code.
  return {e.code == -1 ? returned : e.code, to_utf8(e.transcript),
          to_utf8(test::failure_transcript())};
}

// A data folder DATEN with the variant list and two result files; the program runs in OUT.
struct data_folder {
  // dir is declared first so it is initialised before daten and out, which are built from it.
  scratch_dir dir;
  std::string daten = dir / "DATEN", out = dir / "OUT";
  data_folder() {
    std::filesystem::create_directories(daten);
    std::filesystem::create_directories(out);
    // The blanks around VAR2 must be dropped, since the table expected later is VAR2.dbf.
    write_list({"VAR1", " VAR2   "});
    write_file(daten + "/VAR1.res", sample_file());
    write_file(daten + "/VAR2.res",
               result_file(sample_attributes(), {{"01.01.2001", "1", "2", "3", "4"}}));
  }
  void write_list(const std::vector<std::string>& names) const {
    std::vector<std::vector<std::string>> rows;
    for (const auto& n : names)
      rows.push_back({n});
    // A 10-character VARIANTE field, dated with a fixed date like the other test tables.
    db_file::create(daten + "/STDMLST.DBF", {{"VARIANTE", 'C', 10, 0}}, rows,
                    table_date{2024, 1, 1});
  }
};

// Reads WERT from every record; record numbers start at 1.
std::vector<double> values_of(const std::string& table) {
  db_file t(table);
  std::vector<double> out;
  for (long r = 1; r <= t.reccount(); ++r) {
    t.go_to(r);
    out.push_back(t.get_real("WERT"));
  }
  return out;
}

TEST(tabulate_run, writes_one_value_table_per_variant_into_the_current_directory) {
  const data_folder d;
  // The path ends in its separator, and the program runs in OUT, away from the data.
  const outcome o = run_here(d.out, {"Nmin0-90", d.daten + "/"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.text, "");
  EXPECT_EQ(read_file(d.out + "/VAR1.dbf"), read_file(test::source_path(fixture)));
  EXPECT_EQ(values_of(d.out + "/VAR2.dbf"), std::vector<double>{1});
  // Tables go into the current folder and never into the data folder.
  EXPECT_FALSE(std::filesystem::exists(d.daten + "/VAR1.dbf"));
  // The path without its separator, another characteristic with blanks around it.
  EXPECT_EQ(run_here(d.out, {" Sickerwasser ", d.daten}).code, 0);
  EXPECT_EQ(values_of(d.out + "/VAR1.dbf"), (std::vector<double>{123.4, 0, 0}));
  EXPECT_EQ(values_of(d.out + "/VAR2.dbf"), std::vector<double>{0.2});
  // A characteristic no result file carries gives the missing value in every record.
  EXPECT_EQ(run_here(d.out, {"Nmin 0-90", d.daten}).code, 0);
  EXPECT_EQ(values_of(d.out + "/VAR1.dbf"), (std::vector<double>{-999.9, -999.9, -999.9}));
  // Only the two tables are there: nothing was left beside them.
  int files = 0;
  // The three runs wrote over the same two files, so exactly two entries means no temporary file
  // was left.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(d.out))
    ++files;
  EXPECT_EQ(files, 2);
}

TEST(tabulate_run, without_a_path_the_current_directory_holds_everything) {
  const data_folder d;
  // With no path, the list and the result files are read from the current folder, and the tables
  // are written there too.
  EXPECT_EQ(run_here(d.daten, {"Ertrag"}).code, 0);
  EXPECT_EQ(values_of(d.daten + "/VAR1.dbf"), (std::vector<double>{55, 0, 0}));
}

TEST(tabulate_run, an_empty_variant_list_converts_nothing) {
  const data_folder d;
  d.write_list({});
  const outcome o = run_here(d.out, {"Ertrag", d.daten});
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(std::filesystem::is_empty(d.out));
}

// VAR1 is converted before VAR2, so var1_written says whether the failure came before or after the
// first table.
TEST(tabulate_run, failures_end_with_their_message_and_code_tables_written_before_stay) {
  const struct {
    const char* what;
    std::function<void(const data_folder&)> prepare;
    std::vector<std::string> args; // "<daten>" stands for the data path
    int code;
    std::string failures;
    bool var1_written;
  } rows[] = {
      {"no variant list",
       [](const data_folder& d) { std::filesystem::remove(d.daten + "/STDMLST.DBF"); },
       {"Ertrag", "<daten>/"},
       1,
       "Fehler: <daten>/stdmlst.dbf nicht gefunden",
       false},
      {"a list without the field VARIANTE",
       [](const data_folder& d) {
         // The list has only a NAME field and no VARIANTE.
         db_file::create(d.daten + "/STDMLST.DBF", {{"NAME", 'C', 8, 0}}, {{"VAR1"}},
                         table_date{2024, 1, 1});
       },
       {"Ertrag", "<daten>/"},
       18,
       "Fehler: <daten>/stdmlst.dbf hat kein Feld VARIANTE",
       false},
      {"the second result file is missing",
       [](const data_folder& d) { std::filesystem::remove(d.daten + "/VAR2.res"); },
       {"Ertrag", "<daten>/"},
       2,
       "",
       true},
      {"the second result file has no header",
       [](const data_folder& d) { write_file(d.daten + "/VAR2.res", "Titel\r\n 1  A\r\n"); },
       {"Ertrag", "<daten>/"},
       18,
       "Fehler: Ergebnisdatei <daten>/VAR2.res endet vor der Zeile mit * nach den Merkmalen\n",
       true},
      {"a value too wide for the value table",
       [](const data_folder& d) {
         write_file(d.daten + "/VAR2.res",
                    result_file(sample_attributes(), {{"01.01.2001", "1", "2", "1e12", "4"}}));
       },
       {"Ertrag", "<daten>/"},
       18,
       "Fehler: Wert 10000000000000 passt nicht in das Feld WERT (12 Zeichen) von VAR2.dbf",
       true},
      {"the value table of the first variant cannot be written",
       [](const data_folder& d) { std::filesystem::create_directories(d.out + "/VAR1.dbf/x"); },
       {"Ertrag", "<daten>/"},
       5,
       "",
       true},
      // Names from the list become names of files written here: a folder in one is refused
      // before anything of that variant is read or written.
      {"a variant name that climbs out of the folder",
       [](const data_folder& d) {
         // The second name leads out of the folder; VAR1 is still converted first.
         d.write_list({"VAR1", "../VAR2"});
       },
       {"Ertrag", "<daten>/"},
       18,
       "Fehler: Variante ../VAR2 in <daten>/stdmlst.dbf ist kein Dateiname ohne Ordner\nFeld "
       "VARIANTE, Datensatz 2",
       true},
      {"an absolute variant name",
       [](const data_folder& d) {
         d.write_list({"VAR1", "/tmp/VAR2"});
       },
       {"Ertrag", "<daten>/"},
       18,
       "Fehler: Variante /tmp/VAR2 in <daten>/stdmlst.dbf ist kein Dateiname ohne Ordner\nFeld "
       "VARIANTE, Datensatz 2",
       true},
      {"a variant name with a DOS folder",
       [](const data_folder& d) { d.write_list({"SUB\\VAR2"}); },
       {"Ertrag", "<daten>/"},
       18,
       "Fehler: Variante SUB\\VAR2 in <daten>/stdmlst.dbf ist kein Dateiname ohne Ordner\nFeld "
       "VARIANTE, Datensatz 1",
       false},
      {"an empty variant name",
       [](const data_folder& d) { d.write_list({"   "}); },
       {"Ertrag", "<daten>/"},
       18,
       "Fehler: Variante  in <daten>/stdmlst.dbf ist kein Dateiname ohne Ordner\nFeld VARIANTE, "
       "Datensatz 1",
       false},
      {"no characteristic",
       [](const data_folder&) {},
       {},
       64,
       "Fehler: das Merkmal fehlt\n",
       false},
      {"three arguments",
       [](const data_folder&) {},
       {"N", "min", "<daten>"},
       64,
       "Fehler: mehr als zwei Angaben (Merkmal und Pfad)\n",
       false},
  };
  // Each row gets a fresh data folder, so no row sees what another row left.
  for (const auto& r : rows) {
    const data_folder d;
    r.prepare(d);
    // A value table of VAR2 from an earlier run is kept when its new one cannot be made.
    write_file(d.out + "/VAR2.dbf", "alt");
    std::vector<std::string> args;
    for (std::string a : r.args) {
      // Only the first "<daten>" in each argument is replaced; 7 is the length of "<daten>".
      if (const auto at = a.find("<daten>"); at != std::string::npos) a.replace(at, 7, d.daten);
      args.push_back(a);
    }
    const outcome o = run_here(d.out, args);
    std::string failures = r.failures;
    if (const auto at = failures.find("<daten>"); at != std::string::npos)
      failures.replace(at, 7, d.daten);
    EXPECT_EQ(o.code, r.code) << r.what;
    // Usage errors, code 64, print the usage text after the message, so only the start is
    // compared.
    if (r.code == 64) {
      EXPECT_TRUE(o.failures.starts_with(failures + "Aufruf: tabulate <Merkmal>")) << r.what;
    } else {
      EXPECT_EQ(o.failures, failures) << r.what;
    }
    EXPECT_EQ(std::filesystem::exists(d.out + "/VAR1.dbf"), r.var1_written) << r.what;
    EXPECT_EQ(read_file(d.out + "/VAR2.dbf"), "alt") << r.what;
    // A table given up on half way takes its temporary file along.
    for (const auto& e : std::filesystem::directory_iterator(d.out)) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name == "VAR1.dbf" || name == "VAR2.dbf") << r.what << ": " << name;
    }
    // The parent of OUT and /tmp are where the names ../VAR2 and /tmp/VAR2 would have led.
    EXPECT_FALSE(std::filesystem::exists(d.dir / "VAR2.dbf")) << r.what;
    EXPECT_FALSE(std::filesystem::exists("/tmp/VAR2.dbf")) << r.what;
  }
}

// The built program runs as a separate process, and its standard output and standard error are
// compared apart.
TEST(tabulate_program, messages_on_standard_error_codes_as_documented) {
  const data_folder d;
  test::run_result r = test::run_program("tabulate", {"Nmin0-90", d.daten}, d.out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(d.out + "/VAR1.dbf"), read_file(test::source_path(fixture)));

  std::filesystem::remove(d.daten + "/VAR2.res");
  // A missing result file ends with run-time error 2, naming the file on standard error.
  r = test::run_program("tabulate", {"Nmin0-90", d.daten + "/"}, d.out);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Laufzeitfehler 2 (Datei nicht gefunden): " + d.daten + "/VAR2.res\n");

  // OUT has no variant list, so the run ends with code 1.
  r = test::run_program("tabulate", {"Nmin0-90", d.out + "/"}, d.out);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Fehler: " + d.out + "/stdmlst.dbf nicht gefunden\n");

  r = test::run_program("tabulate", {}, d.out);
  EXPECT_EQ(r.exit_code, 64);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("Fehler: das Merkmal fehlt\nAufruf: tabulate")) << r.err;

  // Both help forms print the usage on standard output and end with 0.
  for (const char* help : {"--help", "-h"}) {
    r = test::run_program("tabulate", {help}, d.out);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(r.out.starts_with("Aufruf: tabulate <Merkmal> [<Pfad>]\n")) << r.out;
    EXPECT_EQ(r.err, "");
  }
  r = test::run_program("tabulate", {"--version"}, d.out);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.out.starts_with("tabulate (TALIX) ")) << r.out;
}

} // namespace
} // namespace talix::tabulate
