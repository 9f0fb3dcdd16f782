#pragma once
// RESGRAPH, the result graph viewer: draws the time series of a print file (*.MXT) as charts,
// interactively through menus or, for scripts, straight into an SVG, PNG or PDF file.
#include <string>
#include <vector>

namespace talix::resgraph {

// Without arguments the interactive program; --export draws one chart into a file.
int run(const std::vector<std::string>& args);

// Whether the arguments ask for an export, which needs no screen.
bool wants_export(const std::vector<std::string>& args);

} // namespace talix::resgraph
