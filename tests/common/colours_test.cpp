// The colour scheme and the colour file's contents.
#include <gtest/gtest.h>

#include <string>

#include "colours.h"
#include "process.h"

namespace talix {
namespace {

TEST(Colours, NumbersLineByLineMissingOnesKeepTheirDefaults) {
  const screen_colours defaults;
  EXPECT_EQ(parse_colours(""), defaults);
  screen_colours c = parse_colours("1\r\n2 comment\r\n3\r\n4\r\n5\r\n15\r\n4\r\n");
  EXPECT_EQ(c.toplincol, 1);
  EXPECT_EQ(c.buttonbg, 5);
  EXPECT_EQ(c.stdtxtcol, 15);
  EXPECT_EQ(c.stdtxtbg, 4);
  EXPECT_EQ(c.errtxtcol, defaults.errtxtcol);
  EXPECT_EQ(c.rootn, defaults.rootn);
  c = parse_colours("0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n255\n17\n99\n");
  EXPECT_EQ(c.bodn, 255);
  EXPECT_EQ(c.rootn, 17);
  for (const char* bad : {"x\n", "1\n256\n", "-1\n", "3.5\n"}) {
    try {
      parse_colours(bad);
      ADD_FAILURE() << bad;
    } catch (const process_end& e) {
      EXPECT_EQ(e.code(), 106) << bad;
    }
  }
}

TEST(Colours, ShapesOfTheFile) {
  struct {
    std::string text;
    int toplincol, toplinbg, dwnlincol;
  } cases[] = {
      {"1\r\n2\r\n3\r\n", 1, 2, 3},
      {"1\n2\n3", 1, 2, 3},                  // the last line without its line end
      {"1\r2\r3\r", 1, 2, 3},                // lines ended by CR alone
      {"  1  \r\n\r\n\r\n 2\n3\n", 1, 2, 3}, // blanks and empty lines before a number
      {"1 blau\n2\tgruen 9\n3\n", 1, 2, 3},  // the rest of a line is not read
      {"1\n2\n\x1A"
       "9\n",
       1, 2, 15}, // the end-of-file byte ends the file
      {"+1\n002\n3\n", 1, 2, 3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.text));
    const screen_colours c = parse_colours(k.text);
    EXPECT_EQ(c.toplincol, k.toplincol);
    EXPECT_EQ(c.toplinbg, k.toplinbg);
    EXPECT_EQ(c.dwnlincol, k.dwnlincol);
    EXPECT_EQ(c.dwnlinbg, screen_colours{}.dwnlinbg);
  }
  // A bad value names the file in its message.
  testing::internal::CaptureStderr();
  try {
    parse_colours("14\r\nblau\r\n");
    ADD_FAILURE();
  } catch (const process_end& e) {
    EXPECT_EQ(e.code(), 106);
  }
  EXPECT_NE(testing::internal::GetCapturedStderr().find("TLXCOLOR.CFG"), std::string::npos);
}

} // namespace
} // namespace talix
