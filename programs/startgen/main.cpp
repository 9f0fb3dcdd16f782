#include "process.h"
#include "startgen.h"

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::startgen::run);
}
