#include "process.h"
#include "sunrad.h"

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::sunrad::run);
}
