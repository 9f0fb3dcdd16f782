/*
 * Shows recorded drawing in a terminal. show() either renders the items through cairo, reduces
 * them to the 16 PC colours at the window's pixel size and sends them as sixel data, or prints
 * coloured braille text sized in character cells. The choice is made once per process, from
 * TALIX_GRAPHICS or from the terminal's device attributes reply. stop drops the page and has the
 * console redraw every cell.
 */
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

bool write_all(std::string_view bytes) {
  // Buffered stdio output goes first, so it reaches the terminal before these raw bytes.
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
  // The reply is read a byte at a time from standard input for at most 300 ms, polling in 50 ms
  // steps. It stops early at a 'c' once ESC [ ? has been seen; whatever arrived by then is
  // returned.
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
      // One text row stays free below the picture, so the terminal does not scroll it.
      int w = xpixel, h = ypixel > 0 ? ypixel - ypixel / rows : 0;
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
  // The parameters lie between the 3-byte ESC [ ? and the first 'c'; each ';' field is compared
  // whole, so "62;4;22" matches and "42" does not.
  std::string_view params = reply.substr(start + 3, end - start - 3);
  while (!params.empty()) {
    const std::size_t semi = std::min(params.find(';'), params.size());
    if (params.substr(0, semi) == "4") return true;
    params.remove_prefix(std::min(semi + 1, params.size()));
  }
  return false;
}

std::string sixel_of(const std::vector<int>& colours, int width, int height) {
  // Raster attributes 1;1 give square pixels; registers 0..15 are set in RGB percent, so a channel
  // of 170 becomes 170*100/255 = 66.
  std::string out = "\x1bPq\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (int c = 0; c < 16; ++c) {
    const rgb v = pc_colour(c);
    out += "#" + std::to_string(c) + ";2;" + std::to_string(v.r * 100 / 255) + ";" +
           std::to_string(v.g * 100 / 255) + ";" + std::to_string(v.b * 100 / 255);
  }
  // A band covers six pixel rows. Each colour present in it gets its own pass, with '$' returning
  // to the band's start between passes and '-' moving down one band.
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
        // From four repeats on, the count form is shorter: twelve '?' become "!12?".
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
        // Bit i marks pixel row band+i in colour c; 63 ('?') sets no pixel and 126 ('~') all six.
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
    // Squared RGB distance picks the closest colour; on a tie the lower number stays, since only a
    // strictly smaller distance wins.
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
      // Nearest-neighbour sampling: x=400 of width 800 on a 640-wide adapter reads sx=320.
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
