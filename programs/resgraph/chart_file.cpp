/*
 * Turns a chart into file bytes. format_of maps a file name's extension to one of three formats,
 * and render_chart draws the chart with draw_chart onto the canvas for that format and returns its
 * output. SVG and PNG come straight from their canvas; for PDF the drawing is recorded first and
 * the recorded items go to pdf_document.
 */
#include "chart_file.h"

#include "graphics_cairo.h"
#include "graphics_record.h"
#include "graphics_svg.h"
#include "text_util.h"

namespace talix::resgraph {

std::optional<chart_format> format_of(std::string_view file_name) {
  // The last dot counts: "chart.svg.pdf" gives PDF, and "chart." gives an empty extension and
  // nullopt.
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string ext = CAPITAL(file_name.substr(dot + 1));
  if (ext == "SVG") return chart_format::svg;
  if (ext == "PNG") return chart_format::png;
  if (ext == "PDF") return chart_format::pdf;
  return std::nullopt;
}

std::string render_chart(const print_data& data, const chart_options& options,
                         gfx::adapter_kind adapter, chart_format format, gfx::palette palette) {
  switch (format) {
  case chart_format::svg: {
    gfx::svg_canvas svg(adapter, palette);
    draw_chart(svg, data, options);
    return svg.document();
  }
  case chart_format::png: {
    gfx::cairo_canvas picture(adapter, palette);
    draw_chart(picture, data, options);
    return picture.png();
  }
  case chart_format::pdf: {
    // The page is scaled to the paper, so the chart is drawn once and replayed there.
    gfx::recording_canvas chart(adapter);
    draw_chart(chart, data, options);
    return gfx::pdf_document(chart.items(), adapter, palette);
  }
  }
  // Reached only for a value outside the three enumerators; the result is then empty.
  return {};
}

} // namespace talix::resgraph
