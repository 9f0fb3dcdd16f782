/*
 * Hands the command line to program_main with catapply's run and usage text.
 */
#include "catapply.h"
#include "process.h"

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::catapply::run,
                             {"catapply", talix::catapply::usage()});
}
