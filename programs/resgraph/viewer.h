#pragma once
// The interactive RESGRAPH: title screen, menu bar with five menus, the dialogs that choose the
// print file, the directory, the fields and the characteristic, the chart options, a shell
// escape, and the chart on the screen or the printer.
#include "graphics.h"

namespace talix::resgraph {

// Runs the menus on the console and the chart on the installed graphics screen; ends through
// "Beenden" (or when the input ends) with exit code 0.
int run_viewer(gfx::adapter_kind adapter);

} // namespace talix::resgraph
