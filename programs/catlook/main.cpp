#include "catlook.h"
#include "process.h"

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, talix::catlook::run);
}
