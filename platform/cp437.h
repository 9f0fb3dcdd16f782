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
// The glyphs of a text as a graphics screen draws it, in UTF-8: control bytes as their pictures,
// NUL as a blank. Text in a picture file (SVG, PNG, PDF) never carries a control character, which
// an SVG reader refuses and which cuts the text where a NUL stands.
std::string glyphs_utf8(std::string_view cp437);

// Control bytes (0..31 and 127) never reach a terminal as controls from text that came out of a
// file or a table: line output shows each as a visible placeholder, the glyph the DOS screen
// shows for it (ESC as U+2190, TAB as U+25CB, DEL as U+2302), and NUL, an empty cell on the
// screen, as U+2400 (the symbol for null), so that it is seen and cuts nothing.
inline bool is_control_byte(unsigned char byte) {
  return byte < 32 || byte == 127;
}
std::string control_placeholder(unsigned char byte);
// The text with every control byte replaced by its placeholder; other bytes stay as they are.
std::string with_visible_controls(std::string_view text);

} // namespace talix
