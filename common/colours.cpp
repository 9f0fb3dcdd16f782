#include "colours.h"

#include <algorithm>
#include <string>

#include "numtext.h"
#include "process.h"

namespace talix {

namespace {
constexpr char end_of_file = '\x1A';
}

screen_colours parse_colours(std::string_view text) {
  if (const auto end = text.find(end_of_file); end != std::string_view::npos)
    text = text.substr(0, end);
  screen_colours c;
  std::uint8_t* const values[] = {
      &c.toplincol, &c.toplinbg,  &c.dwnlincol, &c.dwnlinbg,  &c.buttonbg, &c.stdtxtcol,
      &c.stdtxtbg,  &c.errtxtcol, &c.errtxtbg,  &c.winhdlcol, &c.winhdlbg, &c.nprof_nin,
      &c.nprof_amn, &c.wprof,     &c.pflnges,   &c.pfldiff,   &c.bodn,     &c.rootn};
  std::size_t pos = 0;
  for (std::uint8_t* value : values) {
    // A number may stand after blanks and empty lines; the rest of its line is skipped.
    pos = text.find_first_not_of(" \t\r\n", pos);
    if (pos == std::string_view::npos) break;
    const auto end = std::min(text.find_first_of(" \t\r\n", pos), text.size());
    const auto number = parse_integer(text.substr(pos, end - pos));
    if (!number || *number < 0 || *number > 255)
      io_error(io_code::invalid_numeric, colour_file_name);
    *value = static_cast<std::uint8_t>(*number);
    pos = text.find('\n', end);
    if (pos == std::string_view::npos) {
      // A line ended by CR alone, or the last line.
      pos = text.find('\r', end);
      if (pos == std::string_view::npos) break;
    }
    ++pos;
  }
  return c;
}

} // namespace talix
