#pragma once
// State that belongs to one program run. A few units keep settings or open tables between calls
// (the edition of the error table, the wording of a number message, the parameter tables, the
// window tools' colours and last key). Each of them registers its state here; a run_scope gives
// every registered unit its defaults for the run and hands back what it held before when the
// run ends, however it ends. Programs and tools open one at the top of their run function, so
// runs one after another in one process (tests, benchmarks) never inherit each other's state.
#include <functional>
#include <vector>

namespace talix {

// What a unit does when a run begins: puts its defaults in place and returns how to bring back
// the state it held before.
using run_state_begin = std::function<std::function<void()>()>;

// Registers the per-run state of a unit. Called once per unit while the program starts up (from
// the initialiser of a variable in the unit's source, so a unit that is not linked registers
// nothing); the result only serves that initialiser.
bool register_run_state(run_state_begin begin);

class run_scope {
public:
  // Every registered unit starts from its defaults.
  run_scope();
  // Every registered unit gets back what it held before, in the reverse order.
  ~run_scope();
  run_scope(const run_scope&) = delete;
  run_scope& operator=(const run_scope&) = delete;

private:
  std::vector<std::function<void()>> restore_;
};

} // namespace talix
