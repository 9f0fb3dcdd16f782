#include "graphics_term.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "console.h"
#include "cp437.h"
#include "graphics_cairo.h"

namespace talix::gfx {

namespace {

// The colour a picture shows for a drawing colour: two-colour adapters light every colour but 0.
int shown_index(const adapter& a, int c) {
  return a.max_colour == 1 ? (c != 0 ? 15 : 0) : (c & 15);
}

// SGR foreground of a PC colour: the PC order (blue before red) differs from the ANSI order.
std::string sgr_foreground(int c) {
  static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return "\x1b[" + std::to_string((c & 8 ? 90 : 30) + ansi[c & 7]) + "m";
}

std::string utf8_of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Braille dot bits of the 2 x 4 dots of a cell, by column and row.
constexpr int dot_bit[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

bool write_all(std::string_view bytes) {
  std::fflush(stdout);
  while (!bytes.empty()) {
    const ssize_t n = ::write(1, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Asks the terminal for its device attributes and waits a little for the answer.
std::string device_attributes() {
  if (!write_all("\x1b[c")) return {};
  std::string reply;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char ch;
    if (::read(0, &ch, 1) != 1) break;
    reply += ch;
    if (ch == 'c' && reply.find("\x1b[?") != std::string::npos) break;
  }
  return reply;
}

bool terminal_has_sixel() {
  static const bool answer = [] {
    const char* forced = std::getenv("TALIX_GRAPHICS");
    if (forced && std::string_view(forced) == "sixel") return true;
    if (forced && std::string_view(forced) == "braille") return false;
    return answers_sixel(device_attributes());
  }();
  return answer;
}

class terminal_graphics : public graphics_screen {
public:
  bool start(adapter_kind kind) override {
    page_ = std::make_unique<recording_canvas>(kind);
    return true;
  }
  canvas& page() override { return *page_; }
  void show() override {
    winsize ws{};
    int cols = 80, rows = 25, xpixel = 0, ypixel = 0;
    if (::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      cols = ws.ws_col, rows = ws.ws_row, xpixel = ws.ws_xpixel, ypixel = ws.ws_ypixel;
    }
    std::string out = "\x1b[0m\x1b[40m\x1b[2J\x1b[H";
    if (terminal_has_sixel()) {
      int w = xpixel, h = ypixel;
      const std::vector<int> raster = raster_of(page_->items(), page_->mode().kind, w, h);
      out += sixel_of(raster, w, h);
    } else {
      out += braille_text(braille_of(page_->items(), page_->mode().kind, cols, rows), cols);
    }
    out += "\x1b[0m";
    write_all(out);
  }
  void stop() override {
    page_.reset();
    // The picture covered the text screen: the console draws every cell again.
    con().view().screen_lost();
  }

private:
  std::unique_ptr<recording_canvas> page_;
};

} // namespace

bool answers_sixel(std::string_view reply) {
  const std::size_t start = reply.find("\x1b[?");
  if (start == std::string_view::npos) return false;
  const std::size_t end = reply.find('c', start);
  if (end == std::string_view::npos) return false;
  std::string_view params = reply.substr(start + 3, end - start - 3);
  while (!params.empty()) {
    const std::size_t semi = std::min(params.find(';'), params.size());
    if (params.substr(0, semi) == "4") return true;
    params.remove_prefix(std::min(semi + 1, params.size()));
  }
  return false;
}

braille_picture braille_of(const std::vector<drawn>& items, adapter_kind kind, int cols, int rows) {
  const adapter& a = adapter_of(kind);
  // Dots are about square in a terminal cell of 1 x 2; the screen keeps its 4:3 shape.
  int dots_w = 2 * std::max(cols, 1), dots_h = 4 * std::max(rows, 1);
  if (dots_w * 3 > dots_h * 4)
    dots_w = dots_h * 4 / 3;
  else
    dots_h = dots_w * 3 / 4;
  braille_picture p;
  p.cols = (dots_w + 1) / 2, p.rows = (dots_h + 3) / 4;
  p.cells.assign(static_cast<std::size_t>(p.cols) * static_cast<std::size_t>(p.rows), {});
  std::vector<int> bits(p.cells.size(), 0);
  std::vector<std::map<int, int>> votes(p.cells.size());
  const auto dot_x = [&](int x) {
    return static_cast<int>((static_cast<long>(x) * (dots_w - 1) + (a.width - 1) / 2) /
                            (a.width - 1));
  };
  const auto dot_y = [&](int y) {
    return static_cast<int>((static_cast<long>(y) * (dots_h - 1) + (a.height - 1) / 2) /
                            (a.height - 1));
  };
  const auto plot = [&](int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= dots_w || y >= dots_h) return;
    const std::size_t i = static_cast<std::size_t>((y / 4) * p.cols + x / 2);
    bits[i] |= dot_bit[x % 2][y % 4];
    ++votes[i][colour];
  };
  for (const drawn& d : items) {
    const auto* s = std::get_if<segment>(&d);
    if (!s) continue;
    // Bresenham between the end points in dots.
    int x0 = dot_x(s->x1), y0 = dot_y(s->y1);
    const int x1 = dot_x(s->x2), y1 = dot_y(s->y2);
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    const int colour = shown_index(a, s->colour);
    for (;;) {
      plot(x0, y0, colour);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  for (std::size_t i = 0; i < p.cells.size(); ++i) {
    if (bits[i] == 0) continue;
    p.cells[i].glyph = 0x2800 + static_cast<char32_t>(bits[i]);
    int best = 0;
    for (const auto& [colour, n] : votes[i])
      if (n > best) best = n, p.cells[i].colour = colour;
  }
  // Texts as characters, placed by their justification; blanks leave the dots.
  const double cell_w = 2.0 * (a.width - 1) / (dots_w - 1),
               cell_h = 4.0 * (a.height - 1) / (dots_h - 1);
  for (const drawn& d : items) {
    const auto* t = std::get_if<text_item>(&d);
    if (!t) continue;
    const text_box b = box_of(*t);
    const int n = static_cast<int>(t->text.size());
    const bool vertical = t->direction == text_direction::vertical;
    int col = 0, row = 0;
    if (vertical) {
      col = static_cast<int>((b.left + b.width / 2.0) / cell_w);
      const int bottom = static_cast<int>((b.top + b.height) / cell_h);
      const int centre = static_cast<int>((b.top + b.height / 2.0) / cell_h);
      const int top = static_cast<int>(b.top / cell_h);
      row = t->v == v_justify::bottom   ? bottom
            : t->v == v_justify::centre ? centre + n / 2
                                        : top + n - 1;
    } else {
      row = static_cast<int>((b.top + b.height / 2.0) / cell_h);
      const int left = static_cast<int>(b.left / cell_w);
      const int centre = static_cast<int>((b.left + b.width / 2.0) / cell_w);
      const int right = static_cast<int>((b.left + b.width) / cell_w);
      col = t->h == h_justify::left     ? left
            : t->h == h_justify::centre ? centre - n / 2
                                        : right - n + 1;
    }
    for (int i = 0; i < n; ++i) {
      const int c = vertical ? col : col + i, r = vertical ? row - i : row;
      const unsigned char ch = static_cast<unsigned char>(t->text[static_cast<std::size_t>(i)]);
      if (ch == ' ' || c < 0 || r < 0 || c >= p.cols || r >= p.rows) continue;
      p.cells[static_cast<std::size_t>(r * p.cols + c)] = {cp437_glyph(ch),
                                                           shown_index(a, t->colour)};
    }
  }
  return p;
}

std::string braille_text(const braille_picture& p, int cols) {
  std::string out;
  const int left = std::max((cols - p.cols) / 2, 0);
  int current = -1;
  for (int r = 0; r < p.rows; ++r) {
    out += "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(left + 1) + "H";
    for (int c = 0; c < p.cols; ++c) {
      const braille_cell& cell = p.at(c, r);
      if (cell.glyph == 0) {
        out += ' ';
        continue;
      }
      if (cell.colour != current) out += sgr_foreground(current = cell.colour);
      out += utf8_of(cell.glyph);
    }
  }
  return out;
}

std::string sixel_of(const std::vector<int>& colours, int width, int height) {
  std::string out = "\x1bPq\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (int c = 0; c < 16; ++c) {
    const rgb v = pc_colour(c);
    out += "#" + std::to_string(c) + ";2;" + std::to_string(v.r * 100 / 255) + ";" +
           std::to_string(v.g * 100 / 255) + ";" + std::to_string(v.b * 100 / 255);
  }
  for (int band = 0; band < height; band += 6) {
    std::array<bool, 16> used{};
    for (int y = band; y < std::min(band + 6, height); ++y)
      for (int x = 0; x < width; ++x)
        used[static_cast<std::size_t>(colours[static_cast<std::size_t>(y * width + x)] & 15)] =
            true;
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      if (!used[static_cast<std::size_t>(c)]) continue;
      if (!first) out += '$';
      first = false;
      out += "#" + std::to_string(c);
      // Runs of one sixel character are written as !<count><character>.
      char run_char = 0;
      int run = 0;
      const auto flush = [&] {
        if (run >= 4)
          out += "!" + std::to_string(run) + run_char;
        else
          out.append(static_cast<std::size_t>(run), run_char);
        run = 0;
      };
      for (int x = 0; x < width; ++x) {
        int bits = 0;
        for (int i = 0; i < 6 && band + i < height; ++i)
          if ((colours[static_cast<std::size_t>((band + i) * width + x)] & 15) == c) bits |= 1 << i;
        const char ch = static_cast<char>(63 + bits);
        if (run > 0 && ch != run_char) flush();
        run_char = ch, ++run;
      }
      flush();
    }
    out += '-';
  }
  return out + "\x1b\\";
}

std::vector<int> raster_of(const std::vector<drawn>& items, adapter_kind kind, int& width,
                           int& height) {
  cairo_canvas picture(kind);
  replay(items, picture);
  const std::vector<rgb> pixels = picture.pixels();
  const adapter& a = adapter_of(kind);
  // Fits into the given size keeping the 4:3 shape; the adapter's own size when none is known.
  if (width <= 0 || height <= 0) {
    width = a.width, height = a.height;
  } else if (width * 3 > height * 4) {
    width = height * 4 / 3;
  } else {
    height = width * 3 / 4;
  }
  const auto nearest = [](rgb v) {
    int best = 0, best_d = 1 << 30;
    for (int c = 0; c < 16; ++c) {
      const rgb p = pc_colour(c);
      const int d =
          (p.r - v.r) * (p.r - v.r) + (p.g - v.g) * (p.g - v.g) + (p.b - v.b) * (p.b - v.b);
      if (d < best_d) best_d = d, best = c;
    }
    return best;
  };
  std::vector<int> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int sx = x * a.width / width, sy = y * a.height / height;
      out[static_cast<std::size_t>(y * width + x)] =
          nearest(pixels[static_cast<std::size_t>(sy * a.width + sx)]);
    }
  return out;
}

std::unique_ptr<graphics_screen> make_terminal_graphics() {
  return std::make_unique<terminal_graphics>();
}

std::unique_ptr<graphics_screen> make_default_graphics() {
  if (choose_presenter(std::getenv("TALIX_CONSOLE"), ::isatty(0), ::isatty(1)) ==
      presenter_kind::terminal)
    return make_terminal_graphics();
  return make_line_graphics();
}

} // namespace talix::gfx
