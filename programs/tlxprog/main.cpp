#include "process.h"
#include "tlxprog.h"

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::prog::run);
}
