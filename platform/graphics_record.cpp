/*
 * Reads back what a recording_canvas kept: segments and texts filter the items by kind in drawing
 * order, listing writes one line per item, and replay feeds the items to another canvas through
 * its public calls, so any backend draws them as the program did.
 */
#include "graphics_record.h"

#include "cp437.h"

namespace talix::gfx {

namespace {

const char* h_name(h_justify h) {
  return h == h_justify::left ? "left" : h == h_justify::centre ? "centre" : "right";
}
const char* v_name(v_justify v) {
  return v == v_justify::bottom ? "bottom" : v == v_justify::centre ? "centre" : "top";
}

} // namespace

std::vector<segment> recording_canvas::segments() const {
  std::vector<segment> out;
  for (const drawn& d : items_)
    if (const auto* s = std::get_if<segment>(&d)) out.push_back(*s);
  return out;
}

std::vector<text_item> recording_canvas::texts() const {
  std::vector<text_item> out;
  for (const drawn& d : items_)
    if (const auto* t = std::get_if<text_item>(&d)) out.push_back(*t);
  return out;
}

std::string recording_canvas::listing() const {
  std::string out;
  for (const drawn& d : items_) {
    if (const auto* s = std::get_if<segment>(&d)) {
      out += "line " + std::to_string(s->x1) + " " + std::to_string(s->y1) + " " +
             std::to_string(s->x2) + " " + std::to_string(s->y2) + " c" +
             std::to_string(s->colour) + "\n";
    } else {
      const auto& t = std::get<text_item>(d);
      // The text is turned from code page 437 into UTF-8 and set between bars, so leading and
      // trailing blanks stay visible.
      out += "text " + std::to_string(t.x) + " " + std::to_string(t.y) + " c" +
             std::to_string(t.colour) + " " + h_name(t.h) + "/" + v_name(t.v) +
             (t.direction == text_direction::vertical ? " up" : "") + " |" + to_utf8(t.text) +
             "|\n";
    }
  }
  return out;
}

// Colour, justification and direction are set before each call because line and text take them
// from the target's current state; afterwards the target keeps the last item's settings.
void replay(const std::vector<drawn>& items, canvas& target) {
  for (const drawn& d : items) {
    if (const auto* s = std::get_if<segment>(&d)) {
      target.set_colour(s->colour);
      target.line(s->x1, s->y1, s->x2, s->y2);
    } else {
      const auto& t = std::get<text_item>(d);
      target.set_colour(t.colour);
      target.set_justify(t.h, t.v);
      target.set_direction(t.direction);
      target.text(t.x, t.y, t.text);
    }
  }
}

} // namespace talix::gfx
