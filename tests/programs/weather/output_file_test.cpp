// The weather programs' output files: a group of files is put in place only when the whole group
// is on the disk, and a group never needs more open files than the process may hold.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "output_file.h"
#include "test_support.h"

namespace talix::weather {
namespace {

namespace fs = std::filesystem;

std::string name_of(int i) {
  return "sim" + std::to_string(i) + ".txt";
}

std::size_t files_in(const fs::path& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
    ++n;
  return n;
}

TEST(output_group, files_replace_the_old_ones_only_when_the_group_is_closed) {
  test::scratch_dir dir;
  test::write_file(dir / name_of(1), "old");
  output_group group(1000);
  for (int i = 1; i <= 3; ++i)
    group.add(dir / name_of(i), name_of(i), "year " + std::to_string(i));
  EXPECT_EQ(test::read_file(dir / name_of(1)), "old");
  EXPECT_FALSE(fs::exists(dir / name_of(2)));
  group.close();
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(test::read_file(dir / name_of(i)), "year " + std::to_string(i));
  EXPECT_EQ(files_in(dir.path()), 3u) << "no temporary file is left";
}

TEST(output_group, a_group_larger_than_the_open_files_allowed_is_put_in_place_in_parts) {
  test::scratch_dir dir;
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  low.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  {
    output_group group(1000);
    EXPECT_NO_THROW({
      for (int i = 1; i <= 250; ++i)
        group.add(dir / name_of(i), name_of(i), std::to_string(i));
      group.close();
    });
  }
  ::setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_EQ(files_in(dir.path()), 250u);
  EXPECT_EQ(test::read_file(dir / name_of(250)), "250");
}

} // namespace
} // namespace talix::weather
