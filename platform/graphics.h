#pragma once
// The graphics screen the programs draw on, as the PC's graphics adapters gave it: a pixel grid
// of the adapter's size (y grows downwards), lines in 16 colours, text in the 8 x 8 default font
// written horizontally or upwards with a justification, and the current drawing colour. A canvas
// is this seam; its backends record (tests), write SVG, render with cairo (PNG, PDF, the
// terminal) and show the result on the terminal.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talix::gfx {

enum class adapter_kind { cga, hercules, vga };

// One adapter in its highest mode: pixel size, the factors that turn text columns and rows into
// pixels, and the highest colour number of the mode (the colour graphics starts with).
struct adapter {
  adapter_kind kind;
  int code; // the code detection reports: CGA 1, Hercules 7, VGA 9
  int width, height;
  double col_factor, row_factor;
  int max_colour;
  std::string_view name;
  // Pixel x of text column c and pixel y of text row r (fractions allowed), rounded halves away
  // from zero.
  int x(double col) const;
  int y(double row) const;
};

const adapter& adapter_of(adapter_kind kind);
// "vga", "cga" or "herc" (any case).
std::optional<adapter_kind> adapter_named(std::string_view name);

// Justification of text against the point it is drawn from, as the graphics library has it:
// horizontally the point is the text's left edge, centre or right edge; vertically its bottom,
// centre or top. For upward text the same settings hold in screen directions: horizontal for
// the column the text stands in, vertical along the text (bottom: the text starts at the point
// and runs upwards).
enum class h_justify { left, centre, right };
enum class v_justify { bottom, centre, top };
enum class text_direction { horizontal, vertical };

// The default font: every character is a cell of 8 x 8 pixels.
constexpr int char_size = 8;

struct rgb {
  std::uint8_t r, g, b;
  bool operator==(const rgb&) const = default;
};
// The 16 colours of the PC palette.
rgb pc_colour(int c);
// How colour numbers look in a picture: as on the screen (black background, the PC palette;
// a two-colour adapter shows every colour but 0 in white), or as on paper (white background,
// every colour but 0 in black, as a screen print puts it on the printer).
enum class palette { screen, paper };
rgb shown_colour(const adapter& a, palette p, int c);
rgb background_colour(palette p);
// "#rrggbb".
std::string hex_colour(rgb c);

struct segment {
  int x1, y1, x2, y2;
  int colour;
  bool operator==(const segment&) const = default;
};

struct text_item {
  int x, y;
  std::string text; // code page 437
  int colour;
  h_justify h;
  v_justify v;
  text_direction direction;
  bool operator==(const text_item&) const = default;
};

// The box a text covers, in pixels (left, top and size), by the justification and direction.
struct text_box {
  int left, top, width, height;
};
text_box box_of(const text_item& t);

class canvas {
public:
  explicit canvas(adapter_kind kind);
  virtual ~canvas() = default;
  canvas(const canvas&) = delete;
  canvas& operator=(const canvas&) = delete;

  const adapter& mode() const { return *adapter_; }
  int width() const { return adapter_->width; }
  int height() const { return adapter_->height; }

  void set_colour(int c) { colour_ = c; }
  int colour() const { return colour_; }
  void set_justify(h_justify h, v_justify v) { h_ = h, v_ = v; }
  h_justify h() const { return h_; }
  v_justify v() const { return v_; }
  void set_direction(text_direction d) { direction_ = d; }
  text_direction direction() const { return direction_; }

  // A line from (x1, y1) to (x2, y2), both end points included, in the current colour.
  void line(int x1, int y1, int x2, int y2);
  // Text (code page 437) at (x, y) with the current justification, direction and colour.
  void text(int x, int y, std::string_view cp437);

protected:
  virtual void draw(const segment& s) = 0;
  virtual void draw(const text_item& t) = 0;

private:
  const adapter* adapter_;
  int colour_;
  h_justify h_ = h_justify::left;
  v_justify v_ = v_justify::top;
  text_direction direction_ = text_direction::horizontal;
};

} // namespace talix::gfx
