#pragma once
// A canvas that writes SVG: the adapter's pixel coordinates unchanged, every line one <line>,
// every text one <text> at the point it was drawn from, its justification as text-anchor and
// dominant-baseline and upward text as a rotation about that point; colours of the PC palette.
#include <string>

#include "graphics.h"

namespace talix::gfx {

class svg_canvas : public canvas {
public:
  svg_canvas(adapter_kind kind, palette p = palette::screen);
  // The whole document, UTF-8.
  std::string document() const;

protected:
  void draw(const segment& s) override;
  void draw(const text_item& t) override;

private:
  palette palette_;
  std::string body_;
};

} // namespace talix::gfx
