// The run driver's pieces: command line, colour file, file tests, key waits, print command.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "console.h"
#include "dbase_f.h"
#include "process.h"
#include "test_support.h"
#include "tlx_util.h"
#include "tlxprog.h"

namespace talix::prog {
namespace {

TEST(CommandLine, EachArgumentIsTestedAgainstEveryForm) {
  const std::string prefix(8, ' ');
  struct {
    std::vector<std::string> args;
    command_line want;
  } cases[] = {
      {{"tlx.pro"}, {"", "TLX", "", false, {}}},
      {{"pfad=c:\\daten"}, {"C:\\DATEN\\", "", "", false, {}}},
      {{"PFAD= c:\\my data\\"}, {"C:\\MYDATA\\", "", "", false, {}}},
      {{"PFAD="}, {"\\", "", "", false, {}}},
      // No full stop: the first three letters count as extension, the name before it is empty.
      {{"prognose"}, {"", "", "", false, {}}},
      {{"w+", "job.pro"}, {"", "JOB", "", true, {}}},
      {{"prn"}, {"", "", prefix, true, {"LPT1"}}},
      {{"job.pro", "prn", "out.pxt"}, {"", "JOB", prefix, true, {"LPT1", "OUT.PXT"}}},
      {{"report.pxt.txt"}, {"", "", "", false, {"REPORT.PXT"}}},
      {{"pxt"}, {"", "", "", false, {".PXT"}}},
      // One argument matching two forms.
      {{"pfad=d.pro"}, {"D.PRO\\", "PFAD=D", "", false, {}}},
      {{"prn.txt", "W", "job.pr"}, {"", "", "", false, {}}},
      // Full stops in the folders of a path do not end the name.
      {{"..\\out\\bericht.pxt", "./job.pro"}, {"", "./JOB", "", false, {"..\\OUT\\BERICHT.PXT"}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.args));
    EXPECT_EQ(parse_command_line(k.args), k.want);
  }
}

TEST(ColourFile, TheRunWritesInTheTextColoursOfTheFile) {
  // TLXCOLOR.CFG is looked for in the current folder.
  test::scratch_dir dir;
  const auto home = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  struct {
    const char* file; // nullptr: no colour file
    std::uint8_t attr;
  } cases[] = {
      {nullptr, 0x1E}, // yellow on blue, the defaults
      {"0\r\n7\r\n15\r\n2\r\n10\r\n12\r\n4\r\n", 0x4C},
      {"0\n7\n15\n2\n10\n13\n", 0x1D}, // the background is not in the file
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file ? k.file : "(none)");
    std::filesystem::remove("tlxcolor.cfg");
    if (k.file) test::write_file("tlxcolor.cfg", k.file);
    // An empty job file and no SYSDAT: the run ends with the table error right after it has set
    // up its colours and its output.
    test::write_file("empty.pro", "");
    const auto e = test::run_to_end([] { run({"empty.pro", "out.pxt"}); }, "");
    EXPECT_EQ(e.code, table_missing);
    EXPECT_EQ(con().textattr(), k.attr);
  }
  std::filesystem::current_path(home);
}

TEST(Files, ExistenceAndOpening) {
  test::scratch_dir dir;
  test::write_file(dir / "JOB.PRO", "abc");
  EXPECT_TRUE(file_exists(dir / "job.pro"));
  EXPECT_FALSE(file_exists(dir / "none.pro"));
  EXPECT_FALSE(file_exists(dir.path().string()));
  EXPECT_EQ(open_or_abort(dir / "Job.Pro"), "abc");

  virtual_presenter& screen = install_virtual_console();
  try {
    open_or_abort(dir / "none.pro");
    ADD_FAILURE();
  } catch (const process_end& e) {
    EXPECT_EQ(e.code(), 1);
  }
  EXPECT_EQ(screen.failures, screen.transcript);
  EXPECT_EQ(screen.transcript, "Datei " + (dir / "none.pro") +
                                   " kann nicht ge\x94"
                                   "ffnet werden!\n    .... weiter mit jeder "
                                   "Taste\n");
  EXPECT_EQ(screen.waits, 1);
}

TEST(DataPath, TakesTheCaseOfTheFoldersOnDisk) {
  test::scratch_dir dir;
  std::filesystem::create_directories(dir / "Daten/sysdat");
  const std::string host = dir / "Daten";
  std::string dos = "C:" + host + "\\";
  for (char& c : dos)
    c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Drive, separators and the trailing backslash stay; only the letters take the folders' case.
  std::string want = "C:" + host + "\\";
  for (char& c : want)
    if (c == '/') c = '\\';
  EXPECT_EQ(data_path_on_disk(dos), want);
  EXPECT_EQ(data_path_on_disk(CAPITAL(host) + "//"), host + "//");
  EXPECT_EQ(data_path_on_disk(""), "");
  // A folder that is not there leaves the path as it was given.
  EXPECT_EQ(data_path_on_disk(CAPITAL(host) + "\\NONE\\"), CAPITAL(host) + "\\NONE\\");
  EXPECT_EQ(data_path_on_disk(CAPITAL(dir / "Daten/sysdat/x")), CAPITAL(dir / "Daten/sysdat/x"));
}

TEST(WaitKey, KeysTypedAheadAreThrownAway) {
  virtual_presenter& screen = install_virtual_console();
  screen.terminal = true;
  screen.push_keys("abc");
  screen.push_extended(72);
  wait_key();
  EXPECT_TRUE(screen.keys.empty());
  EXPECT_EQ(screen.waits, 6); // five thrown away, then one waited for
}

} // namespace
} // namespace talix::prog
