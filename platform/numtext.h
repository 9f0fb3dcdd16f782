#pragma once
// Numbers as text: the system's rule for reading numbers, and fixed-point output that never cuts.
#include <optional>
#include <string>
#include <string_view>

namespace talix {

// Reads a decimal number: leading blanks, optional sign, digits with optional point and fraction,
// optional exponent (E or e, optional sign, digits, magnitude below 4999). Nothing may follow,
// not even a blank; empty or all-blank text is no number.
std::optional<double> parse_number(std::string_view text);

// A number given on a command line: parse_number, where a German decimal comma ("51,3") stands
// for the point when the text has no point and one comma.
std::optional<double> parse_argument_number(std::string_view text);

// Reads a whole number: leading blanks, optional sign, digits, nothing after.
std::optional<long> parse_integer(std::string_view text);

// Rounds halves away from zero.
double round_half_away(double value);

// value in fixed point with `decimals` digits after the point (none and no point for 0),
// right-aligned in `width`; a wider value widens the text. The value is rounded halves away from
// zero as its shortest decimal text reads (2.675 gives 2.68 with two decimals, although the
// double nearest 2.675 lies just below it). A negative value keeps its minus sign also when it
// rounds to zero (-0.04 with one decimal is "-0.0"); zero itself has none.
std::string format_fixed(double value, int width, int decimals);

// Appends to `out` exactly what format_fixed(value, width, decimals) gives. For the columns of
// data files written by the hundred thousand: no allocation of its own, no decimal conversion.
void append_fixed(std::string& out, double value, int width, int decimals);

// A whole number right-aligned in `width`; never cut.
std::string format_int(long value, int width);

// Appends format_int(value, width) to `out`.
void append_int(std::string& out, long value, int width);

// Pads `text` on the left with blanks to `width` (right-aligned); never cuts.
std::string pad_left(std::string_view text, int width);
// Pads `text` on the right with blanks to `width` (left-aligned); never cuts.
std::string pad_right(std::string_view text, int width);

} // namespace talix
