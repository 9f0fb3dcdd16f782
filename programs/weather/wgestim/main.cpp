#include "process.h"
#include "wgestim.h"

// Hands the arguments to program_main with WGESTIM's run and usage text.
int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::weather::wgestim::run,
                             {"wgestim", talix::weather::wgestim::usage});
}
