/*
 * Hands the command line to dbftool_run through program_main, with the usage text.
 */
#include "dbftool.h"
#include "process.h"

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::dbftool_run, {"dbftool", talix::dbftool_usage()});
}
