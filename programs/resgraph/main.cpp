#include <cstdlib>

#include "process.h"
#include "resgraph.h"

int main(int argc, char** argv) {
  // An export draws into a file: the console stays in plain lines, the terminal untouched.
  if (talix::resgraph::wants_export({argv + 1, argv + argc})) ::setenv("TALIX_CONSOLE", "line", 1);
  return talix::program_main(argc, argv, talix::resgraph::run);
}
