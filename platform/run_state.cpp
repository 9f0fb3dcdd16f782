#include "run_state.h"

#include <utility>

namespace talix {

namespace {

// Filled while the program starts up, before any run.
std::vector<run_state_begin>& registry() {
  static std::vector<run_state_begin> units;
  return units;
}

} // namespace

bool register_run_state(run_state_begin begin) {
  registry().push_back(std::move(begin));
  return true;
}

run_scope::run_scope() {
  restore_.reserve(registry().size());
  for (const run_state_begin& begin : registry())
    restore_.push_back(begin());
}

run_scope::~run_scope() {
  for (auto it = restore_.rbegin(); it != restore_.rend(); ++it)
    (*it)();
}

} // namespace talix
