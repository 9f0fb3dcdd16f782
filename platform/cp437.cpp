/*
 * Converts between code page 437 bytes and UTF-8. Two fixed tables give the Unicode character for
 * each byte from 128 up and the screen picture for each control byte. Forward conversions look a
 * byte up through one of two mappings and encode the result with append_utf8. from_utf8 decodes
 * each UTF-8 sequence and maps it back through a reverse table built on first use, which holds
 * both mappings, so text converted either way comes back as the same bytes.
 */
#include "cp437.h"

#include <array>
#include <unordered_map>

namespace talix {

namespace {
// Unicode code points of bytes 128..255.
constexpr std::array<char16_t, 128> upper_half = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
// Screen glyphs of the control bytes 0..31, used when a screen cell is shown.
constexpr std::array<char16_t, 32> control_glyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Picks 1 to 4 bytes by the code point's range; for example 0xE9 is below 0x800, so it becomes
// 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Built once, by the first call, as a function-local static; later calls only read it.
const std::unordered_map<char32_t, unsigned char>& reverse_table() {
  static const auto table = [] {
    std::unordered_map<char32_t, unsigned char> t;
    for (int i = 0; i < 128; ++i)
      t.emplace(upper_half[i], static_cast<unsigned char>(128 + i));
    // Starts at 1 because byte 0 needs no entry: code point 0 is below 0x80 and cp437_byte returns
    // it without looking here.
    for (int i = 1; i < 32; ++i)
      t.emplace(control_glyphs[i], static_cast<unsigned char>(i));
    // The same code point cp437_glyph gives byte 127, so a shown DEL reads back as 127.
    t.emplace(0x2302, 127); // house
    return t;
  }();
  return table;
}
} // namespace

char32_t cp437_code_point(unsigned char byte) {
  return byte < 128 ? char32_t(byte) : char32_t(upper_half[byte - 128]);
}

// Unlike cp437_code_point, bytes below 32 and 127 get pictures here; NUL is a blank because an
// empty cell holds it.
char32_t cp437_glyph(unsigned char byte) {
  if (byte == 0) return U' ';
  if (byte < 32) return control_glyphs[byte];
  if (byte == 127) return 0x2302;
  return cp437_code_point(byte);
}

namespace {
// Every byte of a code page 437 text as the character `map` gives it, in UTF-8.
std::string utf8_of(std::string_view cp437, char32_t (*map)(unsigned char)) {
  std::string out;
  // Each byte gives at least one output byte, so the input size is a lower bound for the output.
  out.reserve(cp437.size());
  for (unsigned char b : cp437)
    append_utf8(out, map(b));
  return out;
}
} // namespace

std::string to_utf8(std::string_view cp437) {
  return utf8_of(cp437, cp437_code_point);
}

std::string glyph_utf8(unsigned char byte) {
  std::string out;
  append_utf8(out, cp437_glyph(byte));
  return out;
}

std::string glyphs_utf8(std::string_view cp437) {
  return utf8_of(cp437, cp437_glyph);
}

// NUL gets the null symbol rather than the blank cp437_glyph gives it, so that it stays visible in
// line output.
std::string control_placeholder(unsigned char byte) {
  if (byte == 0) return "\u2400";
  return glyph_utf8(byte);
}

std::string with_visible_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    // Only bytes below 32 and 127 are replaced, so the bytes of UTF-8 sequences, all 0x80 or
    // above, pass unchanged.
    if (is_control_byte(b))
      out += control_placeholder(b);
    else
      out += ch;
  }
  return out;
}

std::string from_utf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  // The lead byte gives the sequence length: 0xxxxxxx one byte, 110xxxxx two, 1110xxxx three,
  // 11110xxx four. For "é" (C3 A9), cp starts as 0x03, then becomes (0x03<<6)|0x29 = 0xE9 and i
  // advances by 2.
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0;
    int extra = 0;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F, extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F, extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07, extra = 3;
    } else {
      // A stray continuation byte or a lead from 0xF8 up becomes '?' and only that byte is
      // skipped.
      out += '?';
      ++i;
      continue;
    }
    bool valid = true;
    for (int k = 1; valid && k <= extra; ++k) {
      // Checked before reading, so a sequence cut off at the end of the text never reads past it.
      if (i + k >= utf8.size()) {
        valid = false;
        break;
      }
      const auto c = static_cast<unsigned char>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!valid) {
      out += '?';
      // Only the lead byte is skipped, so the bytes after it are tried again as leads of their
      // own.
      ++i;
      continue;
    }
    i += extra + 1;
    out += static_cast<char>(cp437_byte(cp));
  }
  return out;
}

unsigned char cp437_byte(char32_t code_point) {
  // ASCII passes through without the table; everything else that the table lacks becomes '?'.
  if (code_point < 0x80) return static_cast<unsigned char>(code_point);
  const auto& rev = reverse_table();
  const auto it = rev.find(code_point);
  return it != rev.end() ? it->second : '?';
}

} // namespace talix
