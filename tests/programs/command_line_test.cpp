// The command-line contract of every executable of the suite, run as the shell runs them (line
// mode): exit codes with their messages on standard error, --help and --version.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"
#include "tlxprog_db.h"

namespace talix {
namespace {

namespace fs = std::filesystem;
using test::run_program;
using test::scratch_dir;

const std::vector<std::string> executables = {
    "startgen", "tlxprog", "catlook", "packcat", "sunrad", "tabulate", "rankvar", "resgraph",
    "wgestim",  "wgsynth", "wginfo",  "dbftool", "catgen", "tlxsim",   "catapply"};

TEST(command_line, help_and_version_answer_on_standard_output_with_0_and_no_wait) {
  scratch_dir dir;
  for (const std::string& name : executables) {
    SCOPED_TRACE(name);
    for (const char* help : {"--help", "-h"}) {
      // No input at all: a program that waited would end at the end of input, but it must not
      // read anything, nor write anything but the usage.
      const auto r = run_program(name, {help}, dir.path().string());
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_NE(r.out.find(name), std::string::npos) << r.out;
      EXPECT_TRUE(r.out.ends_with("\n"));
    }
    const auto v = run_program(name, {"--version"}, dir.path().string());
    EXPECT_EQ(v.exit_code, 0);
    EXPECT_EQ(v.out, name + " (TALIX) 1.0.0\n");
    EXPECT_EQ(v.err, "");
    // Nothing was created or read in the folder.
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// The manual pages the build made from the programs' own usage texts.
TEST(command_line, every_executable_has_its_manual_page) {
  scratch_dir dir;
  const fs::path man = fs::path(test::program_path("")).parent_path().parent_path() / "man";
  for (const std::string& name : executables) {
    SCOPED_TRACE(name);
    const std::string page = test::read_file((man / (name + ".1")).string());
    EXPECT_TRUE(page.starts_with(".TH ")) << page.substr(0, 40);
    const auto help = run_program(name, {"--help"}, dir.path().string());
    // The first line of the usage stands in the page as it is.
    EXPECT_NE(page.find(help.out.substr(0, help.out.find('\n'))), std::string::npos);
  }
}

// Each failure row: the program, its arguments, the exit code and a piece of the message, which
// in line mode stands on standard error and not on standard output.
TEST(command_line, failures_end_with_their_code_and_their_message_on_standard_error) {
  scratch_dir dir;
  prog::fixture::build(dir.path().string());
  const std::string pth = "PTH=" + dir.path().string();
  const struct {
    std::string program;
    std::vector<std::string> args;
    int code;
    std::string message;
  } rows[] = {
      {"startgen", {"DB=TEST"}, 64, "Aufruf: STARTGEN DB=DEMO S=___10"},
      {"startgen", {"DB=NONE", "S=___10", pth}, 1, "FDANONE.DBF nicht gefunden"},
      {"startgen", {"DB=TEST", "S=___99", pth}, 100, "Schlag ___99 ist in "},
      {"startgen", {"DB=TEST", "S=___99", pth}, 100, " TEC 100: Fehler bei der Auswertung"},
      {"tlxprog", {}, 64, "Fehler: Job-Kommando fehlt"},
      {"tlxprog", {"none.pro", "out.pxt"}, 1, "Steuerdatei NONE.PRO nicht gefunden"},
      {"tlxprog", {"none.pro", "out.pxt"}, 1, " TEC  1:  Fehler beim Öffnen einer Datei"},
      {"catlook", {"S__NONE", "1"}, 1, "Statusdatei S__NONE.stc nicht gefunden"},
      {"catlook", {"S__TEST", "99"}, 15, " Zugriff auf Satz   99 nicht möglich"},
      {"catlook", {"S__TEST", "x"}, 15, "Satznummer x ist keine ganze Zahl"},
      {"packcat", {"S__NONE"}, 1, "Statusdatei S__NONE.stc nicht gefunden"},
      {"sunrad", {"./", "W"}, 64, " Falsche Anzahl Parameter (<>3)"},
      {"sunrad", {"./", "W", "60"}, 3, " Falscher Eingabebereich für geographische Breite."},
      {"sunrad", {"./", "W", "Nord"}, 3, " Falscher Eingabewert für geographische Breite."},
      {"sunrad", {"./", "NONE", "51"}, 1, "Fehler: ./NONE.dbf nicht gefunden"},
      {"sunrad", {"./", "FDATEST", "51"}, 18, "ist das Feld DATUM nicht vorhanden"},
      {"dbftool", {}, 64, "dbftool create"},
      {"dbftool", {"frobnicate"}, 64, "unknown command frobnicate"},
      {"catgen", {}, 64, "catgen"},
      {"tlxsim", {}, 64, "DB=, S= and BIS= are needed"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.program + " " + (row.args.empty() ? "" : row.args.back()));
    const auto r = run_program(row.program, row.args, dir.path().string());
    EXPECT_EQ(r.exit_code, row.code) << r.out << r.err;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find(row.message), std::string::npos) << r.out;
  }
  // TLXPROG refused its job before it opened the output: no report file.
  EXPECT_FALSE(fs::exists(dir / "OUT.PXT"));
  EXPECT_FALSE(fs::exists(dir / "out.pxt"));
}

} // namespace
} // namespace talix
