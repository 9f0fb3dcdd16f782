// RANKVAR: the command line, the codes of the variant list, and whole runs on variant lists
// with their result tables, in-process and through the built program: what is written back,
// the plot file byte for byte, and every failure with its message and exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "cp437.h"
#include "dbase_f.h"
#include "numtext.h"
#include "rankvar.h"
#include "test_support.h"
#include "text_util.h"

namespace talix::rankvar {
namespace {

using test::read_file;
using test::scratch_dir;

// Each argument is chosen by its first two characters; "x" matches no option and is skipped, and a
// later "D=" replaces an earlier one, so LISTE wins over ALT. class_width takes a comma or a dot
// as the decimal mark and allows a leading blank; a trailing blank, two separators or letters give
// 0, while -1 comes back unchanged and is refused only later.
TEST(rankvar_command_line, two_characters_select_the_value_the_last_one_counts) {
  const options o = read_command_line({"D=ALT", "F=WERT", "x", "d=klein", "K=0,5", "D=LISTE"});
  EXPECT_EQ(o.datname, "LISTE");
  EXPECT_EQ(o.feld, "WERT");
  EXPECT_EQ(o.zahl, "0,5");
  EXPECT_EQ(read_command_line({}).datname, "");
  const struct {
    const char* zahl;
    double kl;
  } widths[] = {{"1", 1}, {"0.5", 0.5}, {"0,5", 0.5}, {" 2.5e1", 25}, {"abc", 0},
                {"", 0},  {"1,5,2", 0}, {"1.5,2", 0}, {"-1", -1},     {"1 ", 0}};
  for (const auto& w : widths)
    EXPECT_EQ(class_width(w.zahl), w.kl) << w.zahl;
}

// A match needs the whole text, trimmed of blanks and compared without case, to equal the code; an
// empty code matches any text, and a blank-only text matches no non-empty code.
TEST(is_string, codes_match_without_case_and_surrounding_blanks) {
  const struct {
    const char *code, *text;
    bool match;
  } cases[] = {
      {"S", "S", true},    {"S", " s ", true},      {"B", "  b", true},   {"T", "t", true},
      {"S", "SB", false},  {"S", "xS", false},      {"S", "S S", false},  {"S", "", false},
      {"S", "   ", false}, {"", "irgendwas", true}, {"AB", " ab ", true}, {"B", "S", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_string(c.code, c.text), c.match) << c.code << " in '" << c.text << "'";
}

using test::in_folder;

// The full list layout; write_demo keeps the columns of any shorter layout by matching field names
// against this order.
const std::vector<field_spec> list_layout = {{"VARIANTE", 'C', 10, 0},
                                             {"STATUS", 'C', 3, 0},
                                             {"DOMINANZ", 'C', 4, 0},
                                             {"SUMME", 'N', 10, 2},
                                             {"GRAFIK", 'C', 1, 0}};
constexpr table_date fixed_date{2024, 1, 1};
using rows = std::vector<std::vector<std::string>>;

// Numbers are written with format_fixed into a 12.5 field, as the result tables hold them.
void write_values(const std::string& path, const std::vector<double>& values) {
  rows r;
  for (const double v : values)
    r.push_back({format_fixed(v, 12, 5)});
  db_file::create(path, {{"WERT", 'N', 12, 5}}, r, table_date{1996, 11, 9});
}

// The demo of the tests: STD 0 0 2 2 is the standard (its code in small letters with blanks);
// VAR1 1 1 1 1 dominates it in the second degree, VAR2 1 1 3 3 in the first; VAR3 is marked
// neither S nor B; VAR4 0 0 0 2 is dominated in the first degree. STD, VAR1 and VAR4 are
// plotted.
void write_demo(const scratch_dir& dir, const std::vector<field_spec>& layout = list_layout) {
  rows r = {{"STD", " s ", "", "", "T"},
            {"VAR1", "B", "", "", "T"},
            {"VAR2", "b", "", "", ""},
            {"VAR3", "X", "??", "    -99.00", "T"},
            {"VAR4", " B", "", "", "t"}};
  // Without some of the fields, their columns go too.
  rows cut;
  // Columns are taken in list_layout order, so a shorter layout must name its fields in that same
  // order for each value to land in its own field.
  for (const auto& row : r) {
    std::vector<std::string> c;
    for (std::size_t f = 0; f < list_layout.size(); ++f)
      for (const field_spec& kept : layout)
        if (kept.name == list_layout[f].name) c.push_back(row[f]);
    cut.push_back(c);
  }
  db_file::create(dir / "VARLIST.dbf", layout, cut, fixed_date);
  write_values(dir / "STD.dbf", {0, 0, 2, 2});
  write_values(dir / "VAR1.dbf", {1, 1, 1, 1});
  write_values(dir / "VAR2.dbf", {1, 1, 3, 3});
  write_values(dir / "VAR3.dbf", {5});
  write_values(dir / "VAR4.dbf", {0, 0, 0, 2});
}

// A field of every record of the list, without the blanks around it.
std::vector<std::string> column(const std::string& table, const std::string& field) {
  // Records are read from 1 to reccount, and each value loses the blanks around it.
  db_file t(table);
  std::vector<std::string> out;
  for (long r = 1; r <= t.reccount(); ++r) {
    t.go_to(r);
    out.emplace_back(trim(t.get_string(field)));
  }
  return out;
}

struct outcome {
  int code;
  std::string text, failures; // UTF-8
};

outcome run_here(const scratch_dir& dir, const std::vector<std::string>& args) {
  // The run happens with dir as the current folder, so the bare names in the arguments resolve
  // there. A code of -1 from run_to_end means run returned normally, and its return value is
  // taken; otherwise the program's exit code is. The text is the whole console transcript, the
  // failures only the failure messages.
  const in_folder here(dir.path());
  int returned = -1;
  const test::ending e = test::run_to_end([&] { returned = run(args); });
  return {e.code == -1 ? returned : e.code, to_utf8(e.transcript),
          to_utf8(test::failure_transcript())};
}

const std::vector<std::string> demo_args = {"D=VARLIST", "F=WERT", "K=1"};

// STD is compared with itself and gets 0; VAR1 gets +2, VAR2 +1 and VAR4 -1. The sums are 0+0+2+2
// = 4, 4 * 1 = 4, 1+1+3+3 = 8 and 0+0+0+2 = 2; VAR3 keeps -99.00.
TEST(rankvar_run, ranks_every_variant_writes_the_sums_and_the_plot_file) {
  scratch_dir dir;
  write_demo(dir);
  const outcome o = run_here(dir, demo_args);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.text, "");
  EXPECT_EQ(column(dir / "VARLIST.dbf", "DOMINANZ"),
            (std::vector<std::string>{"0", "+2", "+1", "??", "-1"}));
  EXPECT_EQ(column(dir / "VARLIST.dbf", "SUMME"),
            (std::vector<std::string>{"4.00", "4.00", "8.00", "-99.00", "2.00"}));
  EXPECT_EQ(read_file(dir / "VARLIST.grr"),
            read_file(test::source_path("tests/programs/rankvar/fixtures/VARLIST.grr")));
  // A second run gives the same table and plot file, the first one kept as .bak.
  const std::string table = read_file(dir / "VARLIST.dbf");
  // The list name with its extension and the width "1,0" with a decimal comma lead to the same
  // ranking; the only new text is the notice about the .bak rename.
  const outcome again = run_here(dir, {"D=VARLIST.DBF", "F=WERT", "K=1,0"});
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.failures, "");
  EXPECT_NE(again.text.find("VARLIST.bak umbenannt"), std::string::npos);
  EXPECT_EQ(read_file(dir / "VARLIST.dbf"), table);
  EXPECT_EQ(read_file(dir / "VARLIST.bak"), read_file(dir / "VARLIST.grr"));
}

// The numbers in the messages are record numbers: 1, 2, 3 and 5 are compared, record 4 (VAR3,
// marked X) is not. Each of them leaves a message, and the run ends with 18, yet the plot file is
// still written in full.
TEST(rankvar_run, without_DOMINANZ_every_compared_record_says_so_and_the_plot_is_written) {
  scratch_dir dir;
  write_demo(dir, {{"VARIANTE", 'C', 10, 0}, {"STATUS", 'C', 3, 0}, {"GRAFIK", 'C', 1, 0}});
  const outcome o = run_here(dir, demo_args);
  EXPECT_EQ(o.code, 18);
  std::string expected;
  for (const char* i : {"1", "2", "3", "5"})
    expected += std::string("Fehler: Variante ") + i +
                " zu berücksichtigen, \n        aber ohne Feld DOMINANZ\n";
  EXPECT_EQ(o.failures, expected);
  EXPECT_EQ(o.text, expected);
  EXPECT_EQ(read_file(dir / "VARLIST.grr"),
            read_file(test::source_path("tests/programs/rankvar/fixtures/VARLIST.grr")));
}

// Every way the run can fail: its message (failure text), its code, and what stays written.
TEST(rankvar_run, failures_end_with_their_message_and_code) {
  const std::vector<field_spec> no_status = {{"VARIANTE", 'C', 10, 0}, {"DOMINANZ", 'C', 4, 0}};
  const std::vector<field_spec> no_name = {{"STATUS", 'C', 3, 0}, {"DOMINANZ", 'C', 4, 0}};
  const std::vector<field_spec> no_grafik = {
      {"VARIANTE", 'C', 10, 0}, {"STATUS", 'C', 3, 0}, {"DOMINANZ", 'C', 4, 0}};
  // Every row expects no plot file afterwards, so none of these failures leaves a .grr behind.
  const struct {
    const char* what;
    std::function<void(const scratch_dir&)> prepare;
    std::vector<std::string> args;
    int code;
    std::string failures;
    std::vector<std::string> dominanz; // afterwards; empty: not looked at
    bool plot;
  } rows_[] = {
      {"a list without records",
       [](const scratch_dir& d) {
         db_file::create(d / "VARLIST.dbf", list_layout, {}, fixed_date);
       },
       demo_args,
       18,
       "Fehler: keine Varianten angegeben\n",
       {},
       false},
      {"two standards",
       [](const scratch_dir& d) {
         write_demo(d);
         // "S  " with trailing blanks also counts as a standard, so two records claim the role and
         // neither gets a ranking.
         db_file::create(d / "VARLIST.dbf", list_layout,
                         {{"STD", " s ", "", "", "T"}, {"VAR1", "S  ", "", "", "T"}}, fixed_date);
       },
       demo_args,
       18,
       "Fehler: Mehrere Varianten als Standard bezeichnet\n",
       {"", ""},
       false},
      {"no standard",
       [](const scratch_dir& d) {
         write_demo(d);
         db_file::create(d / "VARLIST.dbf", list_layout, {{"VAR1", "B", "", "", "T"}}, fixed_date);
       },
       demo_args,
       18,
       "Fehler: keine Variante als Standard bezeichnet\n",
       {""},
       false},
      {"no STATUS field",
       [&](const scratch_dir& d) {
         // The message names the record by its number, 1, since STATUS is missing.
         db_file::create(d / "VARLIST.dbf", no_status, {{"STD", ""}}, fixed_date);
       },
       demo_args,
       18,
       "Fehler: bei Variante 1 kein Status gefunden\n",
       {""},
       false},
      {"a standard without name",
       [&](const scratch_dir& d) {
         db_file::create(d / "VARLIST.dbf", no_name, {{"S", ""}}, fixed_date);
       },
       demo_args,
       18,
       "Fehler: Namenlose Variante als Standard bezeichnet\n",
       {""},
       false},
      {"no GRAFIK field: the first compared record is written, then the run stops",
       [&](const scratch_dir& d) { write_demo(d, no_grafik); },
       demo_args,
       18,
       "Fehler: Variante 1 zu berücksichtigen, \n        aber ohne Feld GRAFIK\n",
       {"0", "", "", "??", ""},
       false},
      {"values beyond the classes: that variant stays unranked, its plot stops the run",
       [](const scratch_dir& d) {
         write_demo(d);
         // 300 lies past the last class at width 1. The message comes twice, once from the
         // dominance test and once from the plot, and the plot ends the run; VAR1 stays unranked
         // while STD already holds 0.
         write_values(d / "VAR1.dbf", {1, 1, 1, 300});
       },
       demo_args,
       18,
       "Fehler: Variante VAR1.dbf enthält Werte außerhalb\n        der Klasseneinteilung\n"
       "Fehler: Variante VAR1.dbf enthält Werte außerhalb\n        der Klasseneinteilung\n",
       {"0", "", "", "??", ""},
       false},
      // The sum comes first, and a field the table lacks holds no number.
      {"a field the result tables lack",
       [](const scratch_dir& d) { write_demo(d); },
       {"D=VARLIST", "F=ERTRAG", "K=1"},
       18,
       "Fehler:  in ERTRAG ist keine real-Zahl\nFeld ERTRAG (fehlt), Datensatz 1, in STD.dbf",
       {"", "", "", "??", ""},
       false},
      {"a field the result tables lack, without SUMME",
       [](const scratch_dir& d) {
         write_demo(d, {{"VARIANTE", 'C', 10, 0},
                        {"STATUS", 'C', 3, 0},
                        {"DOMINANZ", 'C', 4, 0},
                        {"GRAFIK", 'C', 1, 0}});
       },
       {"D=VARLIST", "F=ERTRAG", "K=1"},
       18,
       "Feld existiert nicht\nFeld existiert nicht\n" // degree 1 of STD: both tables
       "Feld existiert nicht\n",                      // its plot, which ends the run
       {"", "", "", "??", ""},
       false},
      {"a missing result table ends as a table error; what was written stays",
       [](const scratch_dir& d) {
         write_demo(d);
         // STD and VAR1 are ranked before VAR2 is reached; their entries stay written, and the
         // missing table ends the run with code 1.
         std::filesystem::remove(d / "VAR2.dbf");
       },
       demo_args,
       1,
       "Fehler: VAR2.dbf nicht gefunden",
       {"0", "+2", "", "??", ""},
       false},
      {"a value that is no number",
       [](const scratch_dir& d) {
         write_demo(d);
         // The empty second value appears in the message as its twelve blanks, followed by the
         // field, the record number and the table.
         db_file::create(d / "VAR1.dbf", {{"WERT", 'N', 12, 5}}, {{"  1.00000"}, {""}}, fixed_date);
       },
       demo_args,
       18,
       "Fehler: " + std::string(12, ' ') +
           " in WERT ist keine real-Zahl\nFeld WERT, Datensatz 2, in VAR1.dbf",
       {"0", "", "", "??", ""},
       false},
      {"a missing variant list",
       [](const scratch_dir&) {},
       {"D=NOPE", "F=WERT", "K=1"},
       1,
       "Fehler: NOPE.dbf nicht gefunden",
       {},
       false},
      {"a class width of 0",
       [](const scratch_dir& d) { write_demo(d); },
       {"D=VARLIST", "F=WERT", "K=0"},
       64,
       "Unzulässige Klassenbreite\n",
       {"", "", "", "??", ""},
       false},
      {"a class width that is no number",
       [](const scratch_dir& d) { write_demo(d); },
       {"D=VARLIST", "F=WERT", "K=eins"},
       64,
       "Unzulässige Klassenbreite\n",
       {},
       false},
  };
  // Each row gets a fresh folder, so no file from an earlier row can change its result.
  for (const auto& r : rows_) {
    scratch_dir dir;
    r.prepare(dir);
    const outcome o = run_here(dir, r.args);
    EXPECT_EQ(o.code, r.code) << r.what;
    EXPECT_EQ(o.failures, r.failures) << r.what;
    if (!r.dominanz.empty()) {
      EXPECT_EQ(column(dir / "VARLIST.dbf", "DOMINANZ"), r.dominanz) << r.what;
    }
    EXPECT_EQ(std::filesystem::exists(dir / "VARLIST.grr"), r.plot) << r.what;
  }
}

// Each missing option, D and then K, gets its own message before the usage, and the code is 64.
// --help shows the usage as plain text with code 0, even with D= given.
TEST(rankvar_run, an_incomplete_command_line_gives_the_usage_and_64) {
  scratch_dir dir;
  const outcome o = run_here(dir, {"F=WERT"});
  EXPECT_EQ(o.code, 64);
  EXPECT_TRUE(o.failures.starts_with("Fehler: D=<Variantenliste> fehlt\n"
                                     "Fehler: K=<Klassenbreite> fehlt\n"
                                     "Aufruf: rankvar D=<Variantenliste>"))
      << o.failures;
  const outcome help = run_here(dir, {"D=X", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.failures, "");
  EXPECT_EQ(help.text.substr(0, 30), "Aufruf: rankvar D=<Variantenli");
}

// As a built program, the failure messages go to standard error and every other text to standard
// output; a sound run writes nothing to either.
TEST(rankvar_program, failure_text_on_standard_error_results_on_standard_output) {
  scratch_dir dir;
  write_demo(dir);
  test::run_result r = test::run_program("rankvar", demo_args, dir.path().string());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(dir / "VARLIST.grr"),
            read_file(test::source_path("tests/programs/rankvar/fixtures/VARLIST.grr")));
  // The second run says on standard output that it keeps the old plot file.
  r = test::run_program("rankvar", demo_args, dir.path().string());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("VARLIST.grr existiert bereits"), std::string::npos);
  EXPECT_EQ(r.err, "");

  // An empty list replaces the demo list here, so the run stops with 18 before any variant is
  // compared.
  db_file::create(dir / "VARLIST.dbf", list_layout, {}, fixed_date);
  r = test::run_program("rankvar", demo_args, dir.path().string());
  EXPECT_EQ(r.exit_code, 18);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Fehler: keine Varianten angegeben\n");

  r = test::run_program("rankvar", {"D=NOPE", "F=WERT", "K=1"}, dir.path().string());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Fehler: NOPE.dbf nicht gefunden\n");

  r = test::run_program("rankvar", {}, dir.path().string());
  EXPECT_EQ(r.exit_code, 64);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Aufruf: rankvar D="), std::string::npos);

  // Both help options print the usage on standard output and end with 0.
  for (const char* help : {"--help", "-h"}) {
    r = test::run_program("rankvar", {help}, dir.path().string());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.substr(0, 18), "Aufruf: rankvar D=");
    EXPECT_EQ(r.err, "");
  }
  r = test::run_program("rankvar", {"--version"}, dir.path().string());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.substr(0, 16), "rankvar (TALIX) ");
}

} // namespace
} // namespace talix::rankvar
