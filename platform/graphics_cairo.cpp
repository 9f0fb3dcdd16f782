#include "graphics_cairo.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <stdexcept>

#include "cp437.h"

namespace talix::gfx {

namespace {

void set_source(cairo_t* cr, rgb c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Lines of one pixel between pixel centres, end points included (square caps), without
// smoothing, as the adapter drew them.
void prepare(cairo_t* cr) {
  cairo_set_line_width(cr, 1.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // A monospaced face stretched so that every character advances the 8 pixels of the default
  // font, 10 pixels high.
  cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 1.0);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  const double advance = fe.max_x_advance > 0 ? fe.max_x_advance : 0.6;
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, char_size / advance, 10.0);
  cairo_set_font_matrix(cr, &m);
}

void paint_background(cairo_t* cr, palette p, int w, int h) {
  set_source(cr, background_colour(p));
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
}

void paint(cairo_t* cr, const adapter& a, palette p, const segment& s) {
  set_source(cr, shown_colour(a, p, s.colour));
  cairo_move_to(cr, s.x1 + 0.5, s.y1 + 0.5);
  cairo_line_to(cr, s.x2 + 0.5, s.y2 + 0.5);
  cairo_stroke(cr);
}

void paint(cairo_t* cr, const adapter& a, palette p, const text_item& t) {
  const text_box b = box_of(t);
  const std::string utf8 = to_utf8(t.text);
  set_source(cr, shown_colour(a, p, t.colour));
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  // The baseline lies 7 pixels into the 8-pixel cell; upward text turns about its start.
  if (t.direction == text_direction::vertical) {
    cairo_translate(cr, b.left + 7, b.top + b.height);
    cairo_rotate(cr, -1.5707963267948966);
  } else {
    cairo_translate(cr, b.left, b.top + 7);
  }
  cairo_move_to(cr, 0, 0);
  cairo_show_text(cr, utf8.c_str());
  cairo_restore(cr);
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Draws replayed items onto a cairo context prepared by the caller.
class context_canvas : public canvas {
public:
  context_canvas(adapter_kind kind, palette p, cairo_t* cr) : canvas(kind), palette_(p), cr_(cr) {}

protected:
  void draw(const segment& s) override { paint(cr_, mode(), palette_, s); }
  void draw(const text_item& t) override { paint(cr_, mode(), palette_, t); }

private:
  palette palette_;
  cairo_t* cr_;
};

} // namespace

cairo_canvas::cairo_canvas(adapter_kind kind, palette p)
    : canvas(kind), palette_(p),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width(), height())),
      cr_(cairo_create(surface_)) {
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    throw std::runtime_error("cairo: cannot create a picture");
  }
  prepare(cr_);
  paint_background(cr_, palette_, width(), height());
}

cairo_canvas::~cairo_canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void cairo_canvas::draw(const segment& s) {
  paint(cr_, mode(), palette_, s);
}
void cairo_canvas::draw(const text_item& t) {
  paint(cr_, mode(), palette_, t);
}

std::string cairo_canvas::png() const {
  cairo_surface_flush(surface_);
  std::string out;
  if (cairo_surface_write_to_png_stream(surface_, append_bytes, &out) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cairo: cannot encode PNG");
  return out;
}

rgb cairo_canvas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) throw std::out_of_range("pixel");
  cairo_surface_flush(surface_);
  const unsigned char* row =
      cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  std::uint32_t v;
  std::copy(row + 4 * x, row + 4 * x + 4, reinterpret_cast<unsigned char*>(&v));
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

std::vector<rgb> cairo_canvas::pixels() const {
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  std::vector<rgb> out;
  out.reserve(static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()));
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) {
      std::uint32_t v;
      std::copy(data + y * stride + 4 * x, data + y * stride + 4 * x + 4,
                reinterpret_cast<unsigned char*>(&v));
      out.push_back({static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                     static_cast<std::uint8_t>(v)});
    }
  return out;
}

std::string pdf_document(const std::vector<drawn>& items, adapter_kind kind, palette p) {
  // A4 landscape in points, with a margin of half an inch.
  constexpr double page_w = 841.89, page_h = 595.28, margin = 36;
  const adapter& a = adapter_of(kind);
  std::string out;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(append_bytes, &out, page_w, page_h);
  cairo_t* cr = cairo_create(surface);
  const double scale = std::min((page_w - 2 * margin) / a.width, (page_h - 2 * margin) / a.height);
  cairo_translate(cr, (page_w - scale * a.width) / 2, (page_h - scale * a.height) / 2);
  cairo_scale(cr, scale, scale);
  prepare(cr);
  paint_background(cr, p, a.width, a.height);
  context_canvas target(kind, p, cr);
  replay(items, target);
  cairo_show_page(cr);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t finished = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cairo: cannot write PDF");
  return out;
}

} // namespace talix::gfx
