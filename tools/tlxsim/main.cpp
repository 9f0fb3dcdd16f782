/*
 * Hands the command line to tlxsim::run through program_main, with the help text.
 */
#include "process.h"
#include "tlxsim.h"

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::tlxsim::run, {"tlxsim", talix::tlxsim::usage()});
}
