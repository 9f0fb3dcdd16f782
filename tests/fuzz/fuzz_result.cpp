// TABULATE's result file (*.res): attributes, column header and data lines from any bytes,
// every column read, and the same file read for its first characteristic alone (which must give
// the same values).
#include <cmath>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "reslt_obj.h"

using namespace talix;
using namespace talix::tabulate;

// Runs once before any input: run-time error lines from the reader would otherwise flood the
// fuzzer's output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::silence_streams();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A process_end or table_error thrown while reading counts as a refused file and ends this
  // lambda early; only a broken expectation or a sanitizer report is a finding.
  fuzz::quietly([&] {
    const reslt_obj all = reslt_obj::from_text("", "FZ.res", text);
    const auto& attrs = all.attributes();
    // Each time point is one data line, so every column must hold exactly this many values.
    const std::size_t lines = all.zeitp().size();
    for (std::size_t n = 0; n < attrs.size(); ++n)
      fuzz::expect(all.daten(n).size() == lines, "a column with a value count unlike the lines");
    // The result of jday is dropped; each time point is only checked to compute it without a
    // crash.
    for (const termin_rec& t : all.zeitp())
      t.jday();
    if (attrs.empty()) return;
    const std::string key = trimmall(attrs.front().name);
    const std::vector<double>* column = all.column(key);
    fuzz::expect(column != nullptr, "the first characteristic is not found by its name");
    // lfdwert counts lines from 1, so line k is column index k - 1; NaN never equals NaN, so two
    // NaNs count as agreeing.
    for (std::size_t k = 1; k <= lines; ++k)
      fuzz::expect(all.lfdwert(key, k) == (*column)[k - 1] ||
                       (std::isnan(all.lfdwert(key, k)) && std::isnan((*column)[k - 1])),
                   "lfdwert and the column disagree");
    // The fourth argument reads the file for this one characteristic; its column must match the
    // full reading value for value.
    const reslt_obj one = reslt_obj::from_text("", "FZ.res", text, key);
    const std::vector<double>* alone = one.column(key);
    fuzz::expect(alone != nullptr && alone->size() == column->size(),
                 "the characteristic read alone has other lines");
    for (std::size_t k = 0; k < column->size(); ++k)
      fuzz::expect((*alone)[k] == (*column)[k] ||
                       (std::isnan((*alone)[k]) && std::isnan((*column)[k])),
                   "the characteristic read alone has other values");
  });
  return 0;
}
