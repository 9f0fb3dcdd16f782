#pragma once
// Switching between the text screen and the graphics screen. A program starts graphics on an
// adapter, draws on the page, shows it, waits for a key on the console and stops graphics; the
// text screen then comes back exactly as it was.
#include <memory>
#include <string>
#include <vector>

#include "graphics.h"
#include "graphics_record.h"

namespace talix::gfx {

class graphics_screen {
public:
  virtual ~graphics_screen() = default;
  // Starts graphics with an empty page of the adapter's size; false when graphics cannot be
  // started (error_text() then says why).
  virtual bool start(adapter_kind kind) = 0;
  // The page of the started graphics.
  virtual canvas& page() = 0;
  // Shows what was drawn on the page.
  virtual void show() = 0;
  // Back to the text screen.
  virtual void stop() = 0;
  virtual std::string error_text() const { return {}; }
};

// The graphics screen of this process; until one is installed, the line graphics screen.
graphics_screen& graphics();
void install_graphics(std::unique_ptr<graphics_screen> screen);

// For tests: keeps every page shown, as recorded items.
class recording_screen : public graphics_screen {
public:
  bool start(adapter_kind kind) override;
  canvas& page() override { return *page_; }
  void show() override;
  void stop() override { ++stops; }
  // The pages shown, in order, and how often graphics was started and stopped.
  std::vector<std::unique_ptr<recording_canvas>> shown;
  int starts = 0, stops = 0;
  // When set, start() fails with this text.
  std::string refuse;
  std::string error_text() const override { return refuse; }

private:
  std::unique_ptr<recording_canvas> page_;
};
recording_screen& install_recording_graphics();

// For scripts and pipes: show() writes the page as lines of braille cells (80 x 25, texts as
// characters, no colours) on standard output.
std::unique_ptr<graphics_screen> make_line_graphics();

} // namespace talix::gfx
