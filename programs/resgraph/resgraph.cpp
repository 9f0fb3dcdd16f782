#include "resgraph.h"

#include <iostream>
#include <string_view>

namespace talix::resgraph {

namespace {

constexpr std::string_view usage_text =
    "Usage: resgraph\n"
    "       resgraph --export FILE.MXT --field N[,N...] --value K [--mode 2] [--grid] [--frame]\n"
    "                [--marks] [--colour] [--adapter vga|cga|herc] -o CHART.svg|.png|.pdf\n"
    "       resgraph --help | -h | --version\n"
    "\n"
    "Without arguments RESGRAPH is the interactive graph viewer: load a print file (*.MXT),\n"
    "choose fields (ZEITRAUM), a characteristic (MERKMAL) and options, and show the chart on\n"
    "the screen or print it.\n";

} // namespace

int run(const std::vector<std::string>& args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << usage_text;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "resgraph (TALIX)\n";
    return 0;
  }
  std::cerr << usage_text;
  return 64;
}

} // namespace talix::resgraph
