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

// Lines waiting to be stroked together.
struct line_batch {
  int colour = 0;
  int count = 0;
  void add(cairo_t* cr, const adapter& a, palette p, const segment& s);
  void flush(cairo_t* cr);
};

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
  // Hands the pixels written directly back to cairo before it draws or reads.
  void to_cairo() const;
  palette palette_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  mutable bool direct_ = false; // pixels written directly since cairo last drew
};

// A PDF document of one page (A4 landscape) with the drawn items scaled to fit, as bytes.
std::string pdf_document(const std::vector<drawn>& items, adapter_kind kind,
                         palette p = palette::paper);

} // namespace talix::gfx
