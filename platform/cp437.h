#pragma once
// Code page 437, the encoding of every text inside the programs and of their files: one byte is
// one screen cell and one dBase character. Source literals are UTF-8 and pass through cp().
#include <string>
#include <string_view>

namespace talix {

std::string to_utf8(std::string_view cp437);
// Characters without a place in code page 437 become '?'.
std::string from_utf8(std::string_view utf8);
inline std::string cp(std::string_view utf8) {
  return from_utf8(utf8);
}
// The byte of one Unicode character ('?' when code page 437 has no place for it).
unsigned char cp437_byte(char32_t code_point);

// The Unicode character a byte stands for in text.
char32_t cp437_code_point(unsigned char byte);
// The glyph a screen cell with this byte shows (control bytes have pictures on screen).
char32_t cp437_glyph(unsigned char byte);
std::string glyph_utf8(unsigned char byte);

} // namespace talix
