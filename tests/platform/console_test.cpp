#include <gtest/gtest.h>

#include "console.h"

using namespace talix;

TEST(Console, WriteWrapsAndScrollsInsideTheWindow) {
  install_virtual_console();
  auto& c = con();
  c.window(10, 5, 14, 6);
  c.clrscr();
  c.write("abcdefg");
  EXPECT_EQ(c.screen().row_text(5), std::string(9, ' ') + "abcde");
  EXPECT_EQ(c.screen().row_text(6), std::string(9, ' ') + "fg");
  c.writeln();
  c.write("xy");
  EXPECT_EQ(c.screen().row_text(5), std::string(9, ' ') + "fg");
  EXPECT_EQ(c.screen().row_text(6), std::string(9, ' ') + "xy");
  EXPECT_EQ(c.wherex(), 3);
  EXPECT_EQ(c.wherey(), 2);
}

TEST(Console, EndOfInputAnswersEscSoWaitsNeverHang) {
  auto& keys = install_virtual_console();
  keys.push_keys("a");
  EXPECT_EQ(con().read_key(), 'a');
  EXPECT_FALSE(con().input_ended());
  EXPECT_EQ(con().read_key(), key::esc);
  EXPECT_TRUE(con().input_ended());
  EXPECT_EQ(con().read_line(), "");
}
