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
  EXPECT_EQ(resolve_path(base + "\\DATA\\sysdat\\TLXAPARM.DBF"), base + "/Data/SYSDAT/tlxaparm.dbf");
  EXPECT_EQ(resolve_path("C:" + base + "\\\\data\\\\Sysdat\\\\"), base + "/Data/SYSDAT/");
  // A new file keeps the case typed; existing folders above it are still matched.
  EXPECT_EQ(resolve_path(base + "/data/New.TXT"), base + "/Data/New.TXT");
  EXPECT_TRUE(file_exists(base + "/DATA/sysdat/TlxAparm.Dbf"));
  EXPECT_FALSE(file_exists(base + "/DATA/none.dbf"));
}
