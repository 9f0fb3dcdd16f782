// Code pages at the edges: table code pages to and from code page 437, the names in .cpg files,
// cutting UTF-8 and job files that may be UTF-8.
#include <gtest/gtest.h>

#include "codepage.h"
#include "cp437.h"

namespace talix {
namespace {

TEST(codepage, one_byte_code_pages_convert_to_and_from_code_page_437) {
  struct row {
    code_page page;
    std::string stored;   // in the table's code page
    std::string internal; // the same text in code page 437
  };
  const row rows[] = {
      {code_page::cp1252, "G\xF6ttingen \xC4\xD6\xDC\xE4\xFC\xDF", cp("Göttingen ÄÖÜäüß")},
      {code_page::cp850, "G\x94ttingen \x8E\x99\x9A\x84\x81\xE1", cp("Göttingen ÄÖÜäüß")},
      {code_page::cp1252, "\xB0\xB5\xBD", cp("°µ½")},
      {code_page::cp850, "\xF8\xE6\xAB", cp("°µ½")},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(to_cp437(r.stored, r.page), r.internal) << r.stored;
    EXPECT_EQ(from_cp437(r.internal, r.page), r.stored) << r.stored;
  }
  // Characters the other side lacks become '?': the euro sign and the bullet of 1252 (never the
  // bell byte whose screen picture is a bullet), the o with stroke of 850, a box line of 437 in
  // 1252. The cent sign has other places in all three.
  EXPECT_EQ(to_cp437("\x80\x95x", code_page::cp1252), "??x");
  EXPECT_EQ(to_cp437("\x9B", code_page::cp850), "?");
  EXPECT_EQ(from_cp437(cp("═¢"), code_page::cp1252), "?\xA2");
  EXPECT_EQ(from_cp437(cp("¢"), code_page::cp850), "\xBD");

  // Every code page 437 character the other code page has comes back unchanged.
  for (const code_page page : {code_page::cp850, code_page::cp1252, code_page::utf8}) {
    for (int b = 0; b < 256; ++b) {
      const std::string one(1, static_cast<char>(b));
      const std::string there = from_cp437(one, page);
      if (there != "?") {
        EXPECT_EQ(to_cp437(there, page), one) << b;
      }
    }
  }
}

TEST(codepage, utf8_reads_strictly_and_cuts_between_characters) {
  EXPECT_EQ(to_cp437("G\xC3\xB6ttingen", code_page::utf8), cp("Göttingen"));
  // Not in code page 437 (euro sign, bullet); broken sequences: every byte a '?'.
  EXPECT_EQ(to_cp437("\xE2\x82\xAC\xE2\x80\xA2", code_page::utf8), "??");
  EXPECT_EQ(to_cp437("a\xC3", code_page::utf8), "a?");
  EXPECT_EQ(to_cp437("\xC0\xAF\xED\xA0\x80", code_page::utf8), "?????");
  EXPECT_EQ(from_cp437(cp("Fuß!"), code_page::utf8), "Fu\xC3\x9F!");

  const std::string s = "G\xC3\xB6\xE2\x82\xAC!"; // G, o umlaut, euro sign, !
  EXPECT_EQ(utf8_prefix(s, 1), "G");
  EXPECT_EQ(utf8_prefix(s, 2), "G");
  EXPECT_EQ(utf8_prefix(s, 3), "G\xC3\xB6");
  EXPECT_EQ(utf8_prefix(s, 5), "G\xC3\xB6");
  EXPECT_EQ(utf8_prefix(s, 6), "G\xC3\xB6\xE2\x82\xAC");
  EXPECT_EQ(utf8_prefix(s, 99), s);
  EXPECT_EQ(utf8_prefix(s, 0), "");
}

TEST(codepage, marks_name_their_code_pages) {
  EXPECT_EQ(code_page_of_ldid(0x01), code_page::cp437);
  EXPECT_EQ(code_page_of_ldid(0x02), code_page::cp850);
  EXPECT_EQ(code_page_of_ldid(0x03), code_page::cp1252);
  EXPECT_EQ(code_page_of_ldid(0x57), code_page::cp1252);
  EXPECT_EQ(code_page_of_ldid(0x00), std::nullopt);
  EXPECT_EQ(code_page_of_ldid(0x64), std::nullopt); // a code page not converted

  const std::pair<std::string, std::optional<code_page>> cpg[] = {
      {"UTF-8", code_page::utf8},
      {"utf8\r\n", code_page::utf8},
      {"\xEF\xBB\xBFUTF-8\n", code_page::utf8},
      {"1252", code_page::cp1252},
      {" CP1252 ", code_page::cp1252},
      {"windows-1252", code_page::cp1252},
      {"ISO-8859-1", code_page::cp1252},
      {"ISO 8859-1", code_page::cp1252},
      {"850", code_page::cp850},
      {"437", code_page::cp437},
      {"", std::nullopt},
      {"1250", std::nullopt},
      {"UTF-16", std::nullopt},
      {"ISO-8859-15", std::nullopt},
  };
  for (const auto& [text, page] : cpg)
    EXPECT_EQ(code_page_of_cpg(text), page) << text;
}

TEST(codepage, a_text_file_is_utf8_only_when_it_is_valid_and_has_a_multibyte_character) {
  const std::pair<std::string, std::string> files[] = {
      // Plain ASCII and code page 437 stay as they are.
      {"___10 LS1 TEST 1\r\n", "___10 LS1 TEST 1\r\n"},
      {"M\x81hle", "M\x81hle"},
      // UTF-8 with umlauts; a byte order mark is dropped.
      {"M\xC3\xBChle M\xC3\xBCllers_\xC3\x84pfel", cp("Mühle Müllers_Äpfel")},
      {"\xEF\xBB\xBF___10 M\xC3\xBChle", cp("___10 Mühle")},
      // Characters code page 437 lacks become '?'.
      {"Feld \xE2\x82\xAC 5", "Feld ? 5"},
      // Code page 437 bytes that only look like UTF-8 in part: one byte that breaks it is enough.
      {"\xC3\xBC \x94", "\xC3\xBC \x94"},
      // An overlong form or a surrogate is no UTF-8.
      {"\xC0\xBC x", "\xC0\xBC x"},
      {"\xED\xA0\x80", "\xED\xA0\x80"},
  };
  for (const auto& [contents, read] : files)
    EXPECT_EQ(text_file_to_cp437(contents), read) << contents;
}

} // namespace
} // namespace talix
