#pragma once
// A chart as a file: SVG, PNG or PDF, chosen by the file name's extension.
#include <optional>
#include <string>
#include <string_view>

#include "chart.h"
#include "graphics.h"
#include "printfile.h"

namespace talix::resgraph {

enum class chart_format { svg, png, pdf };

// The format a file name asks for by its extension (any case), or nullopt.
std::optional<chart_format> format_of(std::string_view file_name);

// The bytes of the chart as the adapter's graphics screen shows it.
std::string render_chart(const print_data& data, const chart_options& options,
                         gfx::adapter_kind adapter, chart_format format, gfx::palette palette);

} // namespace talix::resgraph
