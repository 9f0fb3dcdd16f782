#include "run_state.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

using namespace talix;

namespace {

// Two units of per-run state as a unit of the library keeps them: defaults for a run, and what
// was there before given back afterwards. `log` records the order of the restores.
int edition = 0;
std::string wording = "long";
std::string log;

[[maybe_unused]] const bool edition_registered = register_run_state([] {
  const int before = std::exchange(edition, 0);
  return std::function<void()>([before] {
    edition = before;
    log += "edition ";
  });
});
[[maybe_unused]] const bool wording_registered = register_run_state([] {
  const std::string before = std::exchange(wording, "long");
  return std::function<void()>([before] {
    wording = before;
    log += "wording ";
  });
});

} // namespace

TEST(RunScope, EveryRunStartsFromTheDefaultsAndLeavesWhatWasThereBefore) {
  edition = 2, wording = "short", log.clear();
  {
    const run_scope first;
    EXPECT_EQ(edition, 0);
    EXPECT_EQ(wording, "long");
    edition = 1, wording = "short";
    {
      // A run inside a run (a test running a program) starts clean too.
      const run_scope inner;
      EXPECT_EQ(edition, 0);
      EXPECT_EQ(wording, "long");
      edition = 3;
    }
    EXPECT_EQ(edition, 1);
    EXPECT_EQ(wording, "short");
  }
  EXPECT_EQ(edition, 2);
  EXPECT_EQ(wording, "short");
  // Restored in the reverse order of registration, each scope once.
  EXPECT_EQ(log, "wording edition wording edition ");
}

TEST(RunScope, ARunEndedByAnExceptionLeavesNothingBehind) {
  edition = 0, wording = "long";
  const auto stopped_run = [] {
    const run_scope scope;
    edition = 1;
    wording = "short";
    throw std::runtime_error("stop");
  };
  EXPECT_THROW(stopped_run(), std::runtime_error);
  EXPECT_EQ(edition, 0);
  EXPECT_EQ(wording, "long");
}
