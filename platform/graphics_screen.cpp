/*
 * Keeps one process-wide graphics screen behind graphics(), creating the line screen on first use
 * unless install_graphics put another there first. Both screens here create a fresh
 * recording_canvas in start, and page() hands that canvas out for drawing. On show, the line
 * screen prints what was recorded as braille lines, while the recording screen keeps a copy of it
 * in shown.
 */
#include "graphics_screen.h"

#include <cstdio>
#include <iostream>

#include "console.h"
#include "graphics_braille.h"

namespace talix::gfx {

namespace {

std::unique_ptr<graphics_screen>& installed() {
  static std::unique_ptr<graphics_screen> screen;
  return screen;
}

class line_graphics : public graphics_screen {
public:
  bool start(adapter_kind kind) override {
    page_ = std::make_unique<recording_canvas>(kind);
    return true;
  }
  canvas& page() override { return *page_; }
  void show() override {
    std::fflush(stdout);
    std::cout << braille_lines(
                     braille_of(page_->items(), page_->mode().kind, screen_cols, screen_rows))
              << std::flush;
  }
  void stop() override { page_.reset(); }

private:
  std::unique_ptr<recording_canvas> page_;
};

} // namespace

graphics_screen& graphics() {
  if (!installed()) installed() = make_line_graphics();
  return *installed();
}

void install_graphics(std::unique_ptr<graphics_screen> screen) {
  installed() = std::move(screen);
}

bool recording_screen::start(adapter_kind kind) {
  ++starts;
  // starts also counts refused calls; on refusal page_ keeps whatever page it held before.
  if (!refuse.empty()) return false;
  page_ = std::make_unique<recording_canvas>(kind);
  return true;
}

void recording_screen::show() {
  // Replaying into a fresh canvas keeps each shown page unchanged by later drawing on page_.
  auto copy = std::make_unique<recording_canvas>(page_->mode().kind);
  replay(page_->items(), *copy);
  shown.push_back(std::move(copy));
}

recording_screen& install_recording_graphics() {
  auto screen = std::make_unique<recording_screen>();
  // The reference is taken before the move, because once moved the installed slot owns the screen.
  recording_screen& r = *screen;
  install_graphics(std::move(screen));
  return r;
}

std::unique_ptr<graphics_screen> make_line_graphics() {
  return std::make_unique<line_graphics>();
}

} // namespace talix::gfx
