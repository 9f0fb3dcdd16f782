#pragma once
// A canvas that keeps what is drawn on it, in order: for tests (every segment and text with its
// coordinates and colour), and as a picture that other canvases can draw again.
#include <string>
#include <variant>
#include <vector>

#include "graphics.h"

namespace talix::gfx {

using drawn = std::variant<segment, text_item>;

class recording_canvas : public canvas {
public:
  using canvas::canvas;
  const std::vector<drawn>& items() const { return items_; }
  std::vector<segment> segments() const;
  std::vector<text_item> texts() const;
  // One line per item: "line x1 y1 x2 y2 c<colour>" or
  // "text x y c<colour> <h>/<v>[ up] |<text as UTF-8>|".
  std::string listing() const;
  void clear() { items_.clear(); }

protected:
  void draw(const segment& s) override { items_.emplace_back(s); }
  void draw(const text_item& t) override { items_.emplace_back(t); }

private:
  std::vector<drawn> items_;
};

// Draws the recorded items again on `target`, each in its own colour and justification.
void replay(const std::vector<drawn>& items, canvas& target);

} // namespace talix::gfx
