// A small program for the terminal key tests: writes every key it reads to the file named by its
// argument, one line each (the key's name, or its code and "ext" for an unnamed extended key),
// and ends on 'q' or at the end of input.
#include <fstream>
#include <string>
#include <vector>

#include "console.h"
#include "process.h"

namespace {

int run(const std::vector<std::string>& args) {
  using namespace talix;
  if (args.empty()) return 64;
  std::ofstream out(args[0]);
  con().writeln("Tasten bitte");
  for (;;) {
    const key_press k = con().read_key_press();
    if (con().input_ended() || (k == key_press{'q'})) break;
    const std::string_view name = key_name_text(k.name());
    if (!name.empty())
      out << name << std::endl;
    else
      out << k.code << (k.extended ? " ext" : "") << std::endl;
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, run);
}
