/*
 * Builds an SVG document as text: each draw call appends one element to body_, and document()
 * wraps the accumulated body in the svg header, a style sheet and a background rectangle. Colours
 * pass through shown_colour and hex_colour for the canvas's mode and palette.
 */
#include "graphics_svg.h"

#include "cp437.h"

namespace talix::gfx {

namespace {

// Escapes the characters that would end element text or a double-quoted attribute; apostrophes
// stay, since every attribute here is double-quoted.
std::string escaped(std::string_view utf8) {
  std::string out;
  for (const char ch : utf8) {
    switch (ch) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out += ch;
    }
  }
  return out;
}

// Each attribute carries its leading space, so attributes can follow the element name directly:
// attr("x1", 5) gives ` x1="5"`.
std::string attr(std::string_view name, int value) {
  return std::string(" ") + std::string(name) + "=\"" + std::to_string(value) + "\"";
}
std::string attr(std::string_view name, std::string_view value) {
  return std::string(" ") + std::string(name) + "=\"" + std::string(value) + "\"";
}

// Where along the text the point lies, and where across it.
const char* anchor(const text_item& t) {
  // Upward text runs along the rotated axis, so its vertical justification chooses the anchor,
  // with bottom being where the text begins.
  if (t.direction == text_direction::vertical)
    return t.v == v_justify::bottom ? "start" : t.v == v_justify::centre ? "middle" : "end";
  return t.h == h_justify::left ? "start" : t.h == h_justify::centre ? "middle" : "end";
}
const char* baseline(const text_item& t) {
  // Upward text has its top towards the left of the screen.
  if (t.direction == text_direction::vertical)
    return t.h == h_justify::left     ? "text-before-edge"
           : t.h == h_justify::centre ? "central"
                                      : "text-after-edge";
  return t.v == v_justify::top      ? "text-before-edge"
         : t.v == v_justify::centre ? "central"
                                    : "text-after-edge";
}

} // namespace

svg_canvas::svg_canvas(adapter_kind kind, palette p) : canvas(kind), palette_(p) {}

void svg_canvas::draw(const segment& s) {
  body_ += "<line" + attr("x1", s.x1) + attr("y1", s.y1) + attr("x2", s.x2) + attr("y2", s.y2) +
           attr("stroke", hex_colour(shown_colour(mode(), palette_, s.colour))) + "/>\n";
}

void svg_canvas::draw(const text_item& t) {
  // Every character takes the 8 pixels of the default font; blanks count (xml:space).
  body_ += "<text" + attr("x", t.x) + attr("y", t.y) +
           attr("fill", hex_colour(shown_colour(mode(), palette_, t.colour))) +
           attr("text-anchor", anchor(t)) + attr("dominant-baseline", baseline(t)) +
           attr("textLength", char_size * static_cast<int>(t.text.size()));
  if (t.direction == text_direction::vertical)
    body_ +=
        attr("transform", "rotate(-90 " + std::to_string(t.x) + " " + std::to_string(t.y) + ")");
  body_ += ">" + escaped(glyphs_utf8(t.text)) + "</text>\n";
}

std::string svg_canvas::document() const {
  // The same width and height serve as size and viewBox, so one SVG unit is one adapter pixel.
  const std::string w = std::to_string(width()), h = std::to_string(height());
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
         "\" shape-rendering=\"crispEdges\" xml:space=\"preserve\">\n"
         "<style>line{stroke-width:1;stroke-linecap:square}"
         "text{font-family:monospace;font-size:10px}"
         "</style>\n"
         "<rect width=\"" +
         w + "\" height=\"" + h + "\" fill=\"" + hex_colour(background_colour(palette_)) +
         "\"/>\n" + body_ + "</svg>\n";
}

} // namespace talix::gfx
