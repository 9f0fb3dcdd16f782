#pragma once
// Canvases rendered with cairo: a picture of the adapter's pixel size (PNG, and the raster the
// terminal shows), and a PDF page for printing and export.
#include <string>
#include <vector>

#include "graphics.h"
#include "graphics_record.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace talix::gfx {

class cairo_canvas : public canvas {
public:
  cairo_canvas(adapter_kind kind, palette p = palette::screen);
  ~cairo_canvas() override;

  // The picture as PNG bytes.
  std::string png() const;
  // The colour of one pixel.
  rgb pixel(int x, int y) const;
  // All pixels, row by row.
  std::vector<rgb> pixels() const;

protected:
  void draw(const segment& s) override;
  void draw(const text_item& t) override;

private:
  palette palette_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// A PDF document of one page (A4 landscape) with the drawn items scaled to fit, as bytes.
std::string pdf_document(const std::vector<drawn>& items, adapter_kind kind,
                         palette p = palette::paper);

} // namespace talix::gfx
