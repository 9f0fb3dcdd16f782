#pragma once
// The colour scheme of the text screen that the programs share, as the colour file TLXCOLOR.CFG
// lists it: 18 PC colour numbers (bytes) in a fixed order, one per line, each with a default.
// TLXPROG reads the file from the current folder when it is there and writes in stdtxtcol on
// stdtxtbg; CATLOOK shows its status screen in the scheme's default colours.
#include <cstdint>
#include <string_view>

namespace talix {

struct screen_colours {
  // Text and background of the screen's lines and texts.
  std::uint8_t toplincol = 0, toplinbg = 7;  // top line
  std::uint8_t dwnlincol = 15, dwnlinbg = 2; // bottom line (the keys)
  std::uint8_t buttonbg = 10;                // buttons, background only
  std::uint8_t stdtxtcol = 14, stdtxtbg = 1; // standard text
  std::uint8_t errtxtcol = 14, errtxtbg = 1; // error texts
  std::uint8_t winhdlcol = 15, winhdlbg = 2; // window and screen headings
  // The colours of the profile charts, kept for the common scheme.
  std::uint8_t nprof_nin = 12, nprof_amn = 4, wprof = 9, pflnges = 11, pfldiff = 3, bodn = 6,
               rootn = 14;
  bool operator==(const screen_colours&) const = default;
};

// The colour file in the current folder: tested for under this name, opened under the second.
constexpr std::string_view colour_file_name = "TLXCOLOR.CFG";
constexpr std::string_view colour_file_open_name = "tlxcolor.cfg";

// The scheme of a colour file's contents. One number per line in the order of screen_colours;
// blanks and empty lines before a number are passed over, the rest of its line is not read, and
// the file ends at its end or at an end-of-file byte (26). Colours the file does not reach keep
// their defaults. A value that is no whole number from 0 to 255 ends the run with run-time
// error 106 naming TLXCOLOR.CFG.
screen_colours parse_colours(std::string_view text);

} // namespace talix
