/*
 * Entry point of tabulate: passes the command line and tabulate::run to program_main, returning
 * its result as the exit code.
 */
#include "process.h"
#include "tabulate.h"

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::tabulate::run);
}
