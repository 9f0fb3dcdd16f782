// RESGRAPH's print file (*.MXT): sections and days read from any bytes, every field selected,
// the value range of every characteristic, and one chart drawn in both modes on a recording
// canvas (values of any size become pixel positions there).
#include <numeric>
#include <string_view>
#include <vector>

#include "characteristics.h"
#include "chart.h"
#include "fuzz_support.h"
#include "graphics_record.h"
#include "printfile.h"

using namespace talix;
using namespace talix::resgraph;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  date_ch2(text.substr(0, 8));
  print_data pd;
  if (!read_print_file(text, pd)) {
    fuzz::expect(pd.empty(), "a refused print file left data behind");
    return 0;
  }
  fuzz::expect(!pd.empty() && pd.field_count() >= 1, "a print file read without a field");
  std::size_t days = 0;
  for (const secrec& s : pd.sections()) {
    fuzz::expect(s.count >= 1 && s.first + static_cast<std::size_t>(s.count) <= pd.days().size(),
                 "a section outside the day list");
    days += static_cast<std::size_t>(s.count);
  }
  fuzz::expect(days == pd.days().size(), "days outside every section");
  std::vector<int> all(static_cast<std::size_t>(pd.field_count()));
  std::iota(all.begin(), all.end(), 1);
  for (int f = 1; f <= pd.field_count(); ++f) {
    pd.first_day(f);
    pd.last_day(f);
    pd.field_name(f);
  }
  pd.select(all);
  fuzz::expect(pd.nsel() == pd.field_count(), "not every field selected");
  for (int k = 1; k <= pd.nsel(); ++k)
    fuzz::expect(!pd.selected_sections(k).empty(), "a selected field without sections");
  for (int c = 1; c <= characteristic_count; ++c) {
    const value_range r = range_of(pd, c);
    scale_for(r.minimum, r.maximum);
  }
  fuzz::quietly([&] {
    chart_options o;
    o.characteristic = static_cast<int>(size % characteristic_count) + 1;
    o.grid = o.frame = o.marks = o.colour = true;
    for (const int mode : {1, 2}) {
      o.mode = mode;
      gfx::recording_canvas g(gfx::adapter_kind::vga);
      draw_chart(g, pd, o);
    }
  });
  return 0;
}
