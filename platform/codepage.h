#pragma once
// Code pages at the edges: texts in tables marked with another code page, and job files written
// in UTF-8, are converted to the internal code page 437 when read and back when written.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace talix {

enum class code_page { cp437, cp850, cp1252, utf8 };

// The code page a table's language driver byte (LDID, header offset 29) names; nullopt for no
// mark (0x00) and for marks of code pages this system does not convert.
std::optional<code_page> code_page_of_ldid(unsigned char ldid);

// The code page the text of a .cpg file names ("UTF-8", "1252", "CP1252", "ISO-8859-1", "850",
// "437" and their usual spellings, any case, blanks and line ends around it); nullopt for text
// it does not know.
std::optional<code_page> code_page_of_cpg(std::string_view text);

// Text in code page `from` as code page 437; characters without a place there become '?', and
// so does every byte of a broken UTF-8 sequence.
std::string to_cp437(std::string_view text, code_page from);

// Code page 437 text in code page `to`; characters without a place there become '?'.
std::string from_cp437(std::string_view cp437, code_page to);

// The longest start of `utf8` of at most `max_bytes` bytes that cuts no character in two.
std::string_view utf8_prefix(std::string_view utf8, std::size_t max_bytes);

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF)
// holding at least one character of more than one byte.
bool is_multibyte_utf8(std::string_view text);

// The contents of a text file as code page 437: a file that is well-formed UTF-8 with at least one
// character of more than one byte is read as UTF-8 (a byte order mark at its start dropped);
// anything else is taken as code page 437 already.
std::string text_file_to_cp437(std::string_view contents);

} // namespace talix
