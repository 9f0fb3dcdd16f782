#include "real6.h"

#include <cmath>

#include "process.h"

namespace talix {

namespace {
constexpr int exponent_bias = 129;
constexpr double fraction_scale = 549755813888.0; // 2^39
} // namespace

real6_bytes encode_real6(double value) {
  real6_bytes out{};
  // Not a number is the trace of a failed computation (0/0); storing it as 0 would hide that.
  if (std::isnan(value)) io_error(io_code::invalid_float, "real");
  if (value == 0.0) return out;
  const bool negative = value < 0;
  int exp2 = 0;
  // frexp gives m in [0.5, 1); the format wants 1.f, so the exponent is one lower.
  const double m = std::frexp(std::fabs(value), &exp2);
  int exponent = exp2 - 1 + exponent_bias;
  double fraction = std::nearbyint((2.0 * m - 1.0) * fraction_scale);
  if (fraction >= fraction_scale) {
    fraction = 0;
    ++exponent;
  }
  if (exponent < 1) return out;
  if (exponent > 255 || std::isinf(value)) io_error(io_code::float_overflow, "real");
  auto f = static_cast<std::uint64_t>(fraction);
  out[0] = static_cast<std::uint8_t>(exponent);
  for (int i = 1; i <= 5; ++i) {
    out[i] = static_cast<std::uint8_t>(f & 0xFF);
    f >>= 8;
  }
  if (negative) out[5] |= 0x80;
  return out;
}

double decode_real6(const std::uint8_t* b) {
  if (b[0] == 0) return 0.0;
  std::uint64_t f = 0;
  for (int i = 5; i >= 1; --i)
    f = (f << 8) | (i == 5 ? (b[i] & 0x7F) : b[i]);
  const double mantissa = 1.0 + static_cast<double>(f) / fraction_scale;
  const double v = std::ldexp(mantissa, b[0] - exponent_bias);
  return (b[5] & 0x80) ? -v : v;
}

double round_real6(double value) {
  return decode_real6(encode_real6(value));
}

} // namespace talix
