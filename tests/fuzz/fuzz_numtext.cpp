// Numbers as text: the reading rule, and fixed-point output read back. The first byte chooses
// width and decimals of the output; the rest is the text read.
#include <cmath>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "numtext.h"

using namespace talix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int width = data[0] & 0x1F;
  const int decimals = data[0] >> 5 & 0x07;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  if (const auto whole = parse_integer(text)) {
    const auto again = parse_number(text);
    fuzz::expect(again && *again == static_cast<double>(*whole),
                 "a whole number reads differently as a real number");
    fuzz::expect(parse_integer(format_int(*whole, width)) == whole,
                 "format_int does not read back");
  }
  if (const auto x = parse_number(text)) {
    fuzz::expect(!std::isnan(*x), "a number text read as NaN");
    if (std::isfinite(*x)) {
      const std::string fixed = format_fixed(*x, width, decimals);
      fuzz::expect(static_cast<int>(fixed.size()) >= width, "format_fixed cut below its width");
      const auto back = parse_number(fixed);
      fuzz::expect(back.has_value(), "format_fixed wrote text that is no number");
      // Rounded to the decimals written: off by at most half a unit of the last place, with
      // room for the double's own precision.
      const double unit = std::pow(10.0, -decimals);
      fuzz::expect(std::fabs(*back - *x) <= unit / 2 + std::fabs(*x) * 1e-15,
                   "format_fixed read back is not the value rounded");
      // Below 2^52 every half is exact, so rounding the text and rounding the double agree.
      if (std::fabs(*x) < 4503599627370496.0)
        fuzz::expect(parse_number(format_fixed(*x, width, 0)) == round_half_away(*x),
                     "format_fixed without decimals is not round_half_away");
    }
  }
  pad_left(text, width);
  pad_right(text, width);
  return 0;
}
