#include "graphics_cairo.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "cp437.h"

namespace talix::gfx {

namespace {

void set_source(cairo_t* cr, rgb c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Cairo and fontconfig keep the fonts they loaded until the process ends. They are handed back at
// the end, after every picture is gone, so that a leak checker sees nothing left over.
void release_fonts() {
  cairo_debug_reset_static_data();
  FcFini();
}

// Lines of one pixel between pixel centres, end points included (square caps), without
// smoothing, as the adapter drew them.
void prepare(cairo_t* cr) {
  static std::once_flag release_once;
  std::call_once(release_once, [] { std::atexit(release_fonts); });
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

} // namespace

// Lines of one colour are gathered into one path and stroked together: every line is a sub-path
// with its own caps, so the pixels are those of stroking each line alone, at a fraction of the
// cost for the many short lines of a chart.
void line_batch::add(cairo_t* cr, const adapter& a, palette p, const segment& s) {
  if (count > 0 && s.colour != colour) flush(cr);
  if (count == 0) {
    colour = s.colour;
    set_source(cr, shown_colour(a, p, s.colour));
  }
  cairo_move_to(cr, s.x1 + 0.5, s.y1 + 0.5);
  cairo_line_to(cr, s.x2 + 0.5, s.y2 + 0.5);
  if (++count == 4096) flush(cr);
}

void line_batch::flush(cairo_t* cr) {
  if (count == 0) return;
  cairo_stroke(cr);
  count = 0;
}

namespace {

void paint(cairo_t* cr, const adapter& a, palette p, const text_item& t) {
  const text_box b = box_of(t);
  const std::string utf8 = glyphs_utf8(t.text);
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
  void finish() { lines_.flush(cr_); }

protected:
  void draw(const segment& s) override { lines_.add(cr_, mode(), palette_, s); }
  void draw(const text_item& t) override {
    lines_.flush(cr_);
    paint(cr_, mode(), palette_, t);
  }

private:
  palette palette_;
  cairo_t* cr_;
  line_batch lines_;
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

// Lines go straight into the pixels, as the adapter drew them: Bresenham's steps from one end
// point to the other, both included.
void cairo_canvas::draw(const segment& s) {
  if (!direct_) {
    cairo_surface_flush(surface_);
    direct_ = true;
  }
  const rgb c = shown_colour(mode(), palette_, s.colour);
  const std::uint32_t value =
      0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const int w = width(), h = height();
  int x = s.x1, y = s.y1;
  const int dx = std::abs(s.x2 - x), dy = -std::abs(s.y2 - y);
  const int sx = x < s.x2 ? 1 : -1, sy = y < s.y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    if (x >= 0 && y >= 0 && x < w && y < h)
      std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, &value, 4);
    if (x == s.x2 && y == s.y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

void cairo_canvas::draw(const text_item& t) {
  to_cairo();
  paint(cr_, mode(), palette_, t);
}

void cairo_canvas::to_cairo() const {
  if (direct_) cairo_surface_mark_dirty(surface_);
  direct_ = false;
}

std::string cairo_canvas::png() const {
  to_cairo();
  cairo_surface_flush(surface_);
  std::string out;
  if (cairo_surface_write_to_png_stream(surface_, append_bytes, &out) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cairo: cannot encode PNG");
  return out;
}

rgb cairo_canvas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) throw std::out_of_range("pixel");
  to_cairo();
  cairo_surface_flush(surface_);
  const unsigned char* row =
      cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  std::uint32_t v;
  std::copy(row + 4 * x, row + 4 * x + 4, reinterpret_cast<unsigned char*>(&v));
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

std::vector<rgb> cairo_canvas::pixels() const {
  to_cairo();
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
  target.finish();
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
