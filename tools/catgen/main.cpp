/*
 * Hands the command line to program_main with catgen's run and usage text.
 */
#include "catgen.h"
#include "process.h"

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::catgen::run, {"catgen", talix::catgen::usage()});
}
