#include "field_id.h"

#include <cstdint>
#include <limits>

#include "cp437.h"
#include "dbase_f.h"
#include "numtext.h"
#include "text_util.h"

namespace talix {

int make_snr(std::string_view schlag) {
  while (!schlag.empty() && schlag.front() == '_')
    schlag.remove_prefix(1);
  const std::size_t cut = schlag.find('-') != std::string_view::npos ? 2 : 1;
  schlag.remove_suffix(cut < schlag.size() ? cut : schlag.size());
  const auto n = parse_integer(schlag);
  // The number is a 16-bit integer; text that is no such number gives 0.
  if (!n || *n < std::numeric_limits<std::int16_t>::min() ||
      *n > std::numeric_limits<std::int16_t>::max())
    return 0;
  return static_cast<int>(*n);
}

int make_pnr(std::string_view schlag) {
  if (schlag.empty()) return 0;
  const char c = schlag.back();
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

namespace {

// A field or sub-field number of the current record, rounded; a value outside 16 bits (another
// tool may write 1e99 into the field) is a data error, checked before it becomes an integer.
long stored_number(db_file& fda, const char* field) {
  const double v = round_half_away(fda.get_real(field));
  if (!(v >= std::numeric_limits<std::int16_t>::min() &&
        v <= std::numeric_limits<std::int16_t>::max()))
    fda.error(cp("Wert ") + std::string(trim(fda.get_string(field))) + cp(" in ") + field +
              cp(", Satz ") + std::to_string(fda.recno()) + cp(" von ") + fda.path() +
              cp(" ist keine Feldnummer"));
  return static_cast<long>(v);
}

} // namespace

bool find_field(db_file& fda, std::string_view schlag) {
  const long snr = make_snr(schlag);
  const long pnr = make_pnr(schlag);
  for (bool ok = fda.go_to(1); ok; ok = fda.skip()) {
    if (stored_number(fda, "SNR") == snr && stored_number(fda, "UTLG") == pnr) return true;
  }
  return false;
}

} // namespace talix
