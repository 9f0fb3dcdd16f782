#pragma once
// The 6-byte real of the status catalog: byte 0 the exponent biased by 129 (0 means the value 0),
// bytes 1..5 a 39-bit fraction, least significant byte first, with the sign in the top bit of
// byte 5. Computations run in double; values are rounded to this format when stored.
#include <array>
#include <cstdint>

namespace talix {

using real6_bytes = std::array<std::uint8_t, 6>;

// Rounds to the nearest value the format can hold (ties to even). Values too small for the
// format become 0; values too large end the process with run-time error 205, not a number with
// run-time error 207.
real6_bytes encode_real6(double value);
double decode_real6(const std::uint8_t* bytes);
inline double decode_real6(const real6_bytes& bytes) {
  return decode_real6(bytes.data());
}

// The double that storing and reading back would give.
double round_real6(double value);

} // namespace talix
