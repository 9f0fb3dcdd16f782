#include <gtest/gtest.h>

#include <filesystem>

#include "dospath.h"
#include "test_support.h"

using namespace talix;

TEST(ResolvePath, MatchesExistingComponentsWithoutRegardToCase) {
  test::scratch_dir dir;
  std::filesystem::create_directories(dir.path() / "Data" / "SYSDAT");
  test::write_file(dir / "Data/SYSDAT/tlxaparm.dbf", "x");
  const std::string base = dir.path().string();
  EXPECT_EQ(resolve_path(base + "\\DATA\\sysdat\\TLXAPARM.DBF"),
            base + "/Data/SYSDAT/tlxaparm.dbf");
  EXPECT_EQ(resolve_path("C:" + base + "\\\\data\\\\Sysdat\\\\"), base + "/Data/SYSDAT/");
  // A new file keeps the case typed; existing folders above it are still matched.
  EXPECT_EQ(resolve_path(base + "/data/New.TXT"), base + "/Data/New.TXT");
  EXPECT_TRUE(file_exists(base + "/DATA/sysdat/TlxAparm.Dbf"));
  EXPECT_FALSE(file_exists(base + "/DATA/none.dbf"));
}

TEST(ResolvePath, FullStopsTrailingSeparatorsAndFilesNamedLikeFolders) {
  test::scratch_dir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir.path() / "Data" / "SUB");
  fs::create_directories(dir.path() / "SYSDAT");
  test::write_file(dir / "Data/x.dbf", "x");
  test::write_file(dir / "SYSDAT/A.DBF", "a");
  // A file whose name differs from a folder's only in case.
  test::write_file(dir / "sysdat", "not a folder");
  const std::string base = dir.path().string();
  const std::pair<std::string, std::string> cases[] = {
      {"\\DATA\\sub\\..\\X.DBF", "/Data/SUB/../x.dbf"},
      {"/./data/./X.DBF", "/./Data/./x.dbf"},
      // A folder that does not exist followed by ".." names the folder above it, as on DOS.
      {"\\DATA\\NEU\\..\\X.DBF", "/Data/x.dbf"},
      {"/data/neu/alt/../../SUB/", "/Data/SUB/"},
      {"\\DATA\\NEU\\.\\..\\X.DBF", "/Data/x.dbf"},
      {"/data/sub/", "/Data/SUB/"},
      {"/data/x.dbf/", "/Data/x.dbf/"},
      // The way to a file leads through folders: a file of the same name does not block it.
      {"/sysdat/a.dbf", "/SYSDAT/A.DBF"},
      {"/SYSDAT/a.dbf", "/SYSDAT/A.DBF"},
      // As the last component, the exact name wins.
      {"/sysdat", "/sysdat"},
      {"/SYSDAT/", "/SYSDAT/"},
  };
  for (const auto& [given, resolved] : cases)
    EXPECT_EQ(resolve_path(base + given), base + resolved) << given;
  EXPECT_EQ(test::read_file(resolve_path(base + "\\Sysdat\\a.dbf")), "a");

  // Several case variants of a name: the same one is taken whatever order the folder lists.
  for (const char* variant : {"liste.txt", "Liste.txt", "LISTE.TXT", "LiStE.tXt"})
    test::write_file(dir / variant, variant);
  EXPECT_EQ(resolve_path(base + "/liste.TXT"), base + "/LISTE.TXT");
}

TEST(FolderNames, ResolveNamesInOneFolderAsResolvePathDoes) {
  test::scratch_dir dir;
  std::filesystem::create_directories(dir.path() / "Data");
  for (const char* name : {"SIM1.TXT", "sim2.txt", "Sim2.TXT", "info.TXT"})
    test::write_file(dir / ("Data/" + std::string(name)), "x");
  const std::string base = dir.path().string();
  const folder_names names(base + "\\DATA");
  for (const char* name : {"sim1.txt", "SIM2.TXT", "sim2.txt", "Info.txt", "sim3.txt", "New.Txt"})
    EXPECT_EQ(names.path_of(name), resolve_path(base + "/DATA/" + name)) << name;
  EXPECT_EQ(names.path_of("sim3.txt"), base + "/Data/sim3.txt");
  // The current folder, and a folder that does not exist.
  EXPECT_EQ(folder_names("").path_of("X.TXT"), "X.TXT");
  EXPECT_EQ(folder_names(base + "/none/").path_of("a.txt"), base + "/none/a.txt");
}

TEST(PlainFileName, OnlyANameWithinAFolder) {
  const struct {
    std::string name;
    bool plain;
  } cases[] = {
      {"VAR1", true},
      {"N 120.x", true},
      {"Müller", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../x", false},
      {"a/b", false},
      {"SUB\\VAR", false},
      {"/tmp/x", false},
      {"C:VAR", false},
      {"a\x1b[2J", false},
      {std::string("a\0b", 3), false},
      {"a\x7f", false},
      {"...", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(talix::is_plain_file_name(c.name), c.plain) << '"' << c.name << '"';
}
