// Directories for the file dialogs: masks with DOS wildcards, the entries in their order, the
// directory above.
#include <gtest/gtest.h>

#include <filesystem>

#include "directory.h"
#include "test_support.h"

namespace talix {
namespace {

TEST(matches_mask, wildcards_without_regard_to_case) {
  const struct {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"DEMO.MXT", "*.MXT", true},
      {"demo.mxt", "*.MXT", true},
      {"DEMO.MXT", "*.mxt", true},
      {"DEMO.TXT", "*.MXT", false},
      {"A.B.MXT", "*.MXT", true},
      {"DEMO.MXT", "TEST.*", false},
      {"TEST.MXT", "TEST.*", true},
      {"TEST", "TEST.*", false},
      {"F01.MXT", "F??.MXT", true},
      {"F1.MXT", "F??.MXT", false},
      {"DEMO.MXT", "*", true},
      {"", "*", true},
      {"DEMO.MXT", "DEMO.MXT", true},
      {"DEMO.MXTX", "DEMO.MXT", false},
      {"ab", "*b*", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matches_mask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

// Names beginning with a dot are left out. ".." comes first, then folders, then files, each group
// sorted by name.
TEST(list_directory, up_first_then_subdirectories_then_plain_files_each_sorted) {
  test::scratch_dir dir;
  std::filesystem::create_directories(dir.path() / "zeta");
  std::filesystem::create_directories(dir.path() / "alpha");
  std::filesystem::create_directories(dir.path() / ".hidden_dir");
  test::write_file(dir / "b.mxt", "");
  test::write_file(dir / "a.txt", "");
  test::write_file(dir / ".hidden", "");
  std::string got;
  for (const dir_entry& e : list_directory(dir.path().string() + "/"))
    got += e.name + (e.directory ? "/ " : " ");
  EXPECT_EQ(got, "../ alpha/ zeta/ a.txt b.mxt ");
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(list_directory(dir / "missing").empty());
  const auto root = list_directory("/");
  ASSERT_FALSE(root.empty());
  EXPECT_NE(root.front().name, "..") << "the root has nothing above it";
}

// A trailing slash is optional on input and always present on output; the root has no parent and
// comes back as itself.
TEST(parent_directory, one_level_up_and_the_root_stays) {
  EXPECT_EQ(parent_directory("/data/demo/"), "/data/");
  EXPECT_EQ(parent_directory("/data/"), "/");
  EXPECT_EQ(parent_directory("/"), "/");
  EXPECT_EQ(parent_directory("/data/demo"), "/data/");
}

// current_directory gives the canonical path with a trailing slash. The old folder is restored at
// the end so later tests start where they expect.
TEST(change_directory, into_an_existing_folder_only) {
  const std::string before = current_directory();
  test::scratch_dir dir;
  ASSERT_TRUE(change_directory(dir.path().string()));
  EXPECT_EQ(current_directory(), std::filesystem::canonical(dir.path()).string() + "/");
  EXPECT_FALSE(change_directory(dir / "missing"));
  EXPECT_FALSE(change_directory(""));
  ASSERT_TRUE(change_directory(before));
}

} // namespace
} // namespace talix
