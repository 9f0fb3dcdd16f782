/*
 * Starts WGINFO by handing the arguments, run, name and usage text to program_main.
 */
#include "process.h"
#include "wginfo.h"

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::weather::wginfo::run,
                             {"wginfo", talix::weather::wginfo::usage});
}
