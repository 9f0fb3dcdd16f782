// TLXPROG's job file (*.PRO): entries split from any bytes.
#include <string_view>

#include "fuzz_support.h"
#include "jobfile.h"

using namespace talix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto entries = prog::read_job_list(text);
  // An empty file is read past its end: one entry of end-of-file characters.
  if (text.substr(0, text.find(prog::eof_char)).empty())
    fuzz::expect(entries.size() == 1, "an empty job file without its one entry");
  for (const prog::job_entry& e : entries) {
    fuzz::expect(e.schlag.size() <= 6 && e.daba.size() <= 5, "schlag or daba not cut");
    fuzz::expect(e.recno >= -32768 && e.recno <= 32767, "recno outside 16 bits");
  }
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t before = pos;
    prog::read_word(text, pos);
    fuzz::expect(pos > before && pos <= text.size(), "read_word does not move on");
  }
  return 0;
}
