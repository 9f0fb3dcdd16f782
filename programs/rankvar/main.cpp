/*
 * Entry point that hands the arguments and rankvar::run to program_main, whose result becomes the
 * exit status.
 */
#include "process.h"
#include "rankvar.h"

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::rankvar::run);
}
