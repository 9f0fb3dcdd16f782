#include "process.h"
#include "resgraph.h"

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::resgraph::run);
}
