// The weather generator's parameter file (*.per), read with the checks of both readers. A set
// that passes is written and read again; that reading written and read once more is unchanged.
#include <string>
#include <string_view>
#include <variant>

#include "fuzz_support.h"
#include "parameter_file.h"

using namespace talix;
using namespace talix::weather;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const parameter_reader reader : {parameter_reader::wgsynth, parameter_reader::wginfo}) {
    const parameter_reading r = parse_parameter_text(text, "FZ.per", reader);
    if (const auto* refusal = std::get_if<parameter_refusal>(&r)) {
      fuzz::expect(refusal->row >= 1 && refusal->row <= 18, "a refusal outside the 18 rows");
      fuzz::expect(refusal->month >= 0 && refusal->month <= 12, "a refusal outside the months");
      fuzz::expect(refusal->exit_code() != 0, "a refusal that ends with 0");
      continue;
    }
    const std::string written = parameter_file_text(std::get<generator_parameters>(r));
    const parameter_reading again = parse_parameter_text(written, "FZ.per", reader);
    // Written values are rounded to their row's decimals once; writing and reading what was read
    // gives the same values again (as numbers: "-0.0" from a small negative value reads as 0).
    if (const auto* p = std::get_if<generator_parameters>(&again)) {
      const parameter_reading third =
          parse_parameter_text(parameter_file_text(*p), "FZ.per", reader);
      const auto* q = std::get_if<generator_parameters>(&third);
      fuzz::expect(q && *q == *p, "a written parameter file reads otherwise");
    } else
      // Values rounded to the decimals of their row may fail a check, nothing else may.
      fuzz::expect(std::get<parameter_refusal>(again).what == parameter_refusal::kind::failed_check,
                   "a written parameter file is cut off or holds a malformed number");
  }
  return 0;
}
