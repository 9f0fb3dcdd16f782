/*
 * Starts WGSYNTH by handing the arguments, run, name and usage text to program_main.
 */
#include "process.h"
#include "wgsynth.h"

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::weather::wgsynth::run,
                             {"wgsynth", talix::weather::wgsynth::usage});
}
