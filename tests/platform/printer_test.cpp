// The printer with TALIX_PRINTER set to a small script that stands in for the print command.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "printer.h"
#include "process.h"
#include "test_support.h"

using namespace talix;
using test::read_file;
using test::scratch_dir;
using test::write_file;
namespace fs = std::filesystem;

namespace {

// A null or blank setting falls back to lp; otherwise spaces and tabs both split, and runs of them
// give no empty words.
TEST(Printer, CommandIsSplitAtBlanks) {
  EXPECT_EQ(printer_command(nullptr), std::vector<std::string>{"lp"});
  EXPECT_EQ(printer_command("  "), std::vector<std::string>{"lp"});
  EXPECT_EQ(printer_command(" lp  -d office\t-o raw "),
            (std::vector<std::string>{"lp", "-d", "office", "-o", "raw"}));
}

// Runs in a scratch folder (spool files are made in the current one) with TALIX_PRINTER naming
// a script that copies standard input to printed.txt and ends with the code it is given.
class PrintSpool : public testing::Test {
protected:
  // The current folder is switched because the spool is created there; the old folder and any old
  // TALIX_PRINTER are saved so TearDown puts both back for later tests.
  void SetUp() override {
    old_dir_ = fs::current_path();
    fs::current_path(dir.path());
    if (const char* p = std::getenv("TALIX_PRINTER")) old_printer_ = p;
    // The script writes its standard input to the file named by its first argument and exits with
    // its second.
    write_file(dir / "lp.sh", "#!/bin/sh\ncat > \"$1\"\nexit \"$2\"\n");
    ASSERT_EQ(::chmod((dir / "lp.sh").c_str(), 0755), 0);
  }
  void TearDown() override {
    if (old_printer_)
      ::setenv("TALIX_PRINTER", old_printer_->c_str(), 1);
    else
      ::unsetenv("TALIX_PRINTER");
    fs::current_path(old_dir_);
  }
  // Builds the setting as script, output file and code, so the script gets printed.txt as its
  // first argument and the code as its second.
  void printer_ends_with(int code) {
    const std::string command =
        (dir / "lp.sh") + " " + (dir / "printed.txt") + " " + std::to_string(code);
    ::setenv("TALIX_PRINTER", command.c_str(), 1);
  }
  // Sorted so a comparison with an expected list does not depend on the order in which the folder
  // lists its entries.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  scratch_dir dir;

private:
  fs::path old_dir_;
  std::optional<std::string> old_printer_;
};

TEST_F(PrintSpool, HandsTheTextToTheCommandAndRemovesTheSpool) {
  printer_ends_with(0);
  print_spool spool("PROG");
  // The spool is named after the given program name and the process id, in the current folder.
  EXPECT_EQ(spool.path(), (dir / "PROG-") + std::to_string(::getpid()) + ".PRN");
  EXPECT_TRUE(spool.write("Seite 1\n"));
  EXPECT_TRUE(spool.write("Seite 2\n"));
  // hand_over gives an empty optional on success and a failure record otherwise; on success the
  // text has reached the command and the spool is gone.
  EXPECT_FALSE(spool.hand_over());
  EXPECT_EQ(read_file(dir / "printed.txt"), "Seite 1\nSeite 2\n");
  EXPECT_FALSE(fs::exists(spool.path()));
  EXPECT_FALSE(spool.hand_over()); // once only
}

TEST_F(PrintSpool, AFailingOrMissingCommandKeepsTheSpoolForTheCaller) {
  printer_ends_with(3);
  {
    print_spool spool("PROG");
    EXPECT_TRUE(spool.write("Bericht\n"));
    const auto failure = spool.hand_over();
    ASSERT_TRUE(failure);
    // A command that runs but exits with a non-zero code gives disk_write, and the spool keeps its
    // text so the caller can still reach it.
    EXPECT_EQ(failure->code, io_code::disk_write);
    EXPECT_EQ(failure->what, "Druckbefehl " + (dir / "lp.sh") + " endete mit Code 3");
    EXPECT_EQ(read_file(spool.path()), "Bericht\n");
  }
  ::setenv("TALIX_PRINTER", (dir / "no-such-lp -d office").c_str(), 1);
  print_spool second("PROG");
  // The first spool is still there, so the second takes the next free name.
  EXPECT_EQ(second.path(), (dir / "PROG-") + std::to_string(::getpid()) + "-1.PRN");
  EXPECT_TRUE(second.write("Bericht 2\n"));
  const auto failure = second.hand_over();
  ASSERT_TRUE(failure);
  // A command that cannot be started gives file_not_found, and the message names only the program,
  // without its arguments.
  EXPECT_EQ(failure->code, io_code::file_not_found);
  EXPECT_EQ(failure->what, "Druckbefehl " + (dir / "no-such-lp"));
  EXPECT_EQ(read_file(second.path()), "Bericht 2\n");
}

TEST_F(PrintSpool, NothingToPrintOrNoHandOverRemovesTheSpool) {
  printer_ends_with(0);
  {
    // A spool never written but handed over, and one written but never handed over, both leave no
    // file once they go out of scope.
    print_spool empty("PROG");
    EXPECT_FALSE(empty.hand_over());
    print_spool dropped("PROG");
    EXPECT_TRUE(dropped.write("nie gedruckt\n"));
  }
  EXPECT_EQ(files(), std::vector<std::string>{"lp.sh"});
}

TEST_F(PrintSpool, AFinishedFileIsHandedOverAndStays) {
  printer_ends_with(0);
  write_file(dir / "chart.pdf", "%PDF-1.4 ...");
  // print_file hands an existing file to the same command and leaves it in place, whether the
  // command succeeds or, with code 1, fails.
  EXPECT_FALSE(print_file(dir / "chart.pdf"));
  EXPECT_EQ(read_file(dir / "printed.txt"), "%PDF-1.4 ...");
  EXPECT_EQ(read_file(dir / "chart.pdf"), "%PDF-1.4 ...");
  printer_ends_with(1);
  const auto failure = print_file(dir / "chart.pdf");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, io_code::disk_write);
  EXPECT_TRUE(fs::exists(dir / "chart.pdf"));
}

} // namespace
