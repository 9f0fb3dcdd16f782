// Capitals, blanks around a text and the stem of a file name.
#include "text_util.h"

#include <gtest/gtest.h>

#include "cp437.h"

namespace talix {
namespace {

// The symbols next to the letters are checked too: @ and [ lie on either side of A to Z, and ` and
// { on either side of a to z. A range that is one character too wide would change them, while the
// umlauts and ß stay as they are.
TEST(CAPITAL, turns_only_a_to_z_into_capitals) {
  EXPECT_EQ(CAPITAL("db=demo"), "DB=DEMO");
  const std::string umlauts = cp("äöüß Äx{~`@[");
  EXPECT_EQ(CAPITAL(umlauts), cp("äöüß ÄX{~`@["));
}

TEST(trim, removes_the_given_characters_at_the_ends_only) {
  const struct {
    const char* text;
    const char* blanks;
    const char* both;
    const char* right;
  } cases[] = {
      {"  a b  ", " ", "a b", "  a b"},
      {"a", " ", "a", "a"},
      {"", " ", "", ""},
      {"    ", " ", "", ""},
      {"\t a\r", " ", "\t a\r", "\t a\r"}, // only blanks unless told otherwise
      {"\t a \r", " \t\r", "a", "\t a"},
  };
  // Each row checks both ends and the right end alone, and quoting the text in a failure makes
  // blanks at its ends visible.
  for (const auto& c : cases) {
    EXPECT_EQ(trim(c.text, c.blanks), c.both) << '"' << c.text << '"';
    EXPECT_EQ(trim_right(c.text, c.blanks), c.right) << '"' << c.text << '"';
  }
  EXPECT_EQ(trim("  x  "), "x");
  EXPECT_EQ(trim_right("  x  "), "  x");
}

TEST(stem_of, cuts_before_the_first_full_stop_of_the_last_name) {
  const struct {
    const char* path;
    const char* stem;
    bool has_dot;
  } cases[] = {
      {"S__DEMO.STC", "S__DEMO", true},
      {"S__DEMO", "S__DEMO", false},
      {"a.b.c", "a", true},
      {"..\\DATA\\S__DEMO.stc", "..\\DATA\\S__DEMO", true},
      {"..\\DATA\\S__DEMO", "..\\DATA\\S__DEMO", false}, // ".." is no extension
      {".\\tlx.pro", ".\\tlx", true},
      {"dir.x/name", "dir.x/name", false},
      {"C:TLX.PRO", "C:TLX", true},
      {"/tmp/x/.hidden", "/tmp/x/", true},
      {"", "", false},
  };
  // name_dot looks for a full stop only after the last / or \, so a dot in a folder name gives
  // npos while a leading dot, as in .hidden, still counts.
  for (const auto& c : cases) {
    EXPECT_EQ(stem_of(c.path), c.stem) << c.path;
    EXPECT_EQ(name_dot(c.path) != std::string_view::npos, c.has_dot) << c.path;
  }
}

} // namespace
} // namespace talix
