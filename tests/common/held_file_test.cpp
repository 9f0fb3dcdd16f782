// The retry on a file another program holds: only such an open is tried again, 20 times.
#include "held_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "console.h"
#include "test_support.h"

namespace talix {
namespace {

TEST(retry_while_held, waits_only_for_a_file_held_by_another_program) {
  struct retry_case {
    std::vector<int> results; // errno of each attempt, 0 = opened; the last one repeats
    bool found;
    int attempts;
  };
  const retry_case cases[] = {
      {{0}, true, 1},         {{ENOENT}, false, 1},
      {{EACCES}, false, 1},   {{EAGAIN, EBUSY, 0}, true, 3},
      {{ETXTBSY}, false, 20}, {{EISDIR}, false, 1},
  };
  for (const auto& c : cases) {
    int attempts = 0, waits = 0;
    const bool found = retry_while_held(
        [&] {
          const auto i =
              std::min<std::size_t>(static_cast<std::size_t>(attempts), c.results.size() - 1);
          ++attempts;
          return c.results[i];
        },
        [&] { ++waits; });
    EXPECT_EQ(found, c.found) << c.results.front();
    EXPECT_EQ(attempts, c.attempts) << c.results.front();
    EXPECT_EQ(waits, c.attempts - 1) << c.results.front();
  }
}

TEST(can_open_for_reading, a_file_yes_a_folder_or_a_missing_name_no_and_without_waiting) {
  virtual_presenter& screen = install_virtual_console();
  test::scratch_dir dir;
  test::write_file(dir / "JOB.PRO", "abc");
  std::filesystem::create_directory(dir.path() / "SUB.PRO");
  EXPECT_TRUE(can_open_for_reading(dir / "job.pro")); // DOS names match in any case
  EXPECT_FALSE(can_open_for_reading(dir / "none.pro"));
  EXPECT_FALSE(can_open_for_reading(dir / "SUB.PRO"));
  EXPECT_FALSE(can_open_for_reading(dir / "none\\x.pro"));
  EXPECT_EQ(screen.delayed_ms, 0) << "a final failure is not waited for";
}

} // namespace
} // namespace talix
