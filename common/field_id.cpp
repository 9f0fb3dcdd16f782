/*
 * Turns an identifier text into a field number and a sub-field number, and scans the field table
 * for the record carrying both.
 */
#include "field_id.h"

#include <cstdint>
#include <limits>

#include "dbase_f.h"
#include "numtext.h"

namespace talix {

int make_snr(std::string_view schlag) {
  while (!schlag.empty() && schlag.front() == '_')
    schlag.remove_prefix(1);
  // With "12-3", two characters are cut, leaving "12" (12); with "___10", the underscores go and
  // one character is cut, leaving "1".
  const std::size_t cut = schlag.find('-') != std::string_view::npos ? 2 : 1;
  // An identifier no longer than the cut becomes empty; when that parse fails, the result is 0.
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

bool find_field(db_file& fda, std::string_view schlag) {
  const long snr = make_snr(schlag);
  const long pnr = make_pnr(schlag);
  // The loop ends at once on an empty table and after the last record when skip fails.
  for (bool ok = fda.go_to(1); ok; ok = fda.skip()) {
    // Rounding lets stored reals such as 2.9999 match 3.
    if (static_cast<long>(round_half_away(fda.get_real("SNR"))) == snr &&
        static_cast<long>(round_half_away(fda.get_real("UTLG"))) == pnr)
      return true;
  }
  return false;
}

} // namespace talix
