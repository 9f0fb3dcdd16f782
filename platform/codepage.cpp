#include "codepage.h"

#include <array>
#include <cctype>

#include "cp437.h"

namespace talix {

namespace {

// The code page 437 byte of a character in text. The pictures code page 437 shows for control
// bytes on screen are no text: a bullet or a section sign becomes '?', never a bell or a control
// byte.
unsigned char text_byte(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  const unsigned char b = cp437_byte(cp);
  return b < 0x80 ? '?' : b;
}

// Unicode code points of bytes 128..255 in code page 850.
constexpr std::array<char16_t, 128> cp850_upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

// Unicode code points of bytes 128..159 in code page 1252; from 160 on it is ISO-8859-1, where
// every byte is its own code point. The five bytes 1252 leaves free stay their ISO-8859-1
// control characters, which have no place in code page 437.
constexpr std::array<char16_t, 32> cp1252_c1 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t code_point(unsigned char byte, code_page page) {
  if (byte < 0x80) return byte;
  switch (page) {
  case code_page::cp850:
    return cp850_upper[byte - 0x80];
  case code_page::cp1252:
    return byte < 0xA0 ? char32_t(cp1252_c1[byte - 0x80]) : char32_t(byte);
  default:
    return cp437_code_point(byte);
  }
}

// Byte for byte translations between code page 437 and a one-byte code page.
struct byte_tables {
  std::array<unsigned char, 256> to_437{};
  std::array<unsigned char, 256> from_437{};
};

byte_tables make_tables(code_page page) {
  byte_tables t;
  t.from_437.fill('?');
  std::array<bool, 256> taken{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const char32_t cp = code_point(byte, page);
    t.to_437[b] = text_byte(cp);
    for (int c = 0; c < 256; ++c) {
      if (!taken[c] && cp437_code_point(static_cast<unsigned char>(c)) == cp) {
        t.from_437[c] = byte;
        taken[c] = true;
      }
    }
  }
  return t;
}

const byte_tables& tables_of(code_page page) {
  static const byte_tables cp850 = make_tables(code_page::cp850);
  static const byte_tables cp1252 = make_tables(code_page::cp1252);
  return page == code_page::cp850 ? cp850 : cp1252;
}

// The character of well-formed UTF-8 at text[i], and its length in bytes; length 0 when the
// bytes there are no well-formed character.
struct decoded {
  char32_t cp = 0;
  std::size_t length = 0;
};

decoded decode_utf8(std::string_view text, std::size_t i) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) return {b, 1};
  std::size_t extra = 0;
  char32_t cp = 0, least = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1, cp = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2, cp = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3, cp = b & 0x07, least = 0x10000;
  } else {
    return {};
  }
  if (i + extra >= text.size()) return {};
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return {};
    cp = cp << 6 | (c & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, extra + 1};
}

// Letters and digits of a code page name in capitals, blanks, '-' and '_' left out.
std::string name_key(std::string_view text) {
  std::string key;
  for (const char c : text)
    if (std::isalnum(static_cast<unsigned char>(c)))
      key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

} // namespace

std::optional<code_page> code_page_of_ldid(unsigned char ldid) {
  switch (ldid) {
  case 0x01:
    return code_page::cp437;
  case 0x02:
    return code_page::cp850;
  case 0x03: // Windows ANSI
  case 0x57: // ANSI, as GIS programs mark the tables they write
    return code_page::cp1252;
  default:
    return std::nullopt;
  }
}

std::optional<code_page> code_page_of_cpg(std::string_view text) {
  if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
  const std::string key = name_key(text);
  for (const char* name : {"UTF8", "65001"})
    if (key == name) return code_page::utf8;
  for (const char* name :
       {"1252", "CP1252", "WINDOWS1252", "ANSI1252", "ISO88591", "88591", "LATIN1", "ISOLATIN1"})
    if (key == name) return code_page::cp1252;
  for (const char* name : {"850", "CP850", "IBM850", "OEM850"})
    if (key == name) return code_page::cp850;
  for (const char* name : {"437", "CP437", "IBM437", "OEM437"})
    if (key == name) return code_page::cp437;
  return std::nullopt;
}

std::string to_cp437(std::string_view text, code_page from) {
  switch (from) {
  case code_page::cp437:
    return std::string(text);
  case code_page::utf8: {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
      const decoded d = decode_utf8(text, i);
      if (d.length == 0) {
        out += '?';
        ++i;
        continue;
      }
      out += static_cast<char>(text_byte(d.cp));
      i += d.length;
    }
    return out;
  }
  default: {
    const auto& table = tables_of(from).to_437;
    std::string out(text);
    for (char& c : out)
      c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
  }
  }
}

std::string from_cp437(std::string_view cp437, code_page to) {
  switch (to) {
  case code_page::cp437:
    return std::string(cp437);
  case code_page::utf8:
    return to_utf8(cp437);
  default: {
    const auto& table = tables_of(to).from_437;
    std::string out(cp437);
    for (char& c : out)
      c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
  }
  }
}

std::string_view utf8_prefix(std::string_view utf8, std::size_t max_bytes) {
  if (utf8.size() <= max_bytes) return utf8;
  std::size_t end = max_bytes;
  // Step back over the continuation bytes of the character the cut falls into.
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
    --end;
  return utf8.substr(0, end);
}

bool is_multibyte_utf8(std::string_view text) {
  bool multibyte = false;
  for (std::size_t i = 0; i < text.size();) {
    const decoded d = decode_utf8(text, i);
    if (d.length == 0) return false;
    multibyte = multibyte || d.length > 1;
    i += d.length;
  }
  return multibyte;
}

std::string text_file_to_cp437(std::string_view contents) {
  if (!is_multibyte_utf8(contents)) return std::string(contents);
  if (contents.starts_with(byte_order_mark)) contents.remove_prefix(byte_order_mark.size());
  return to_cp437(contents, code_page::utf8);
}

} // namespace talix
