// The colour file TLXCOLOR.CFG.
#include <string_view>

#include "colours.h"
#include "fuzz_support.h"

using namespace talix;

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::silence_streams();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The view keeps every byte, zero bytes included, and copies nothing.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The parse result is dropped; only the parsing itself runs on the text.
  fuzz::quietly([&] { parse_colours(text); });
  return 0;
}
