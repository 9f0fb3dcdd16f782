/*
 * Checks conversion between UTF-8 and code page 437: German letters and box characters become one
 * byte each and convert back unchanged, while characters 437 lacks and bytes that are not valid
 * UTF-8 become '?'.
 */
#include <gtest/gtest.h>

#include "cp437.h"

using namespace talix;

TEST(Cp437, RoundTripsGermanTextAndBoxCharacters) {
  const std::string utf8 = "Öffnen Maßnahme verfügbar ╔═╗║╚╝";
  const std::string bytes = from_utf8(utf8);
  EXPECT_EQ(bytes.size(), 32u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x99); // Ö
  EXPECT_EQ(static_cast<unsigned char>(bytes[26]), 201); // ╔
  EXPECT_EQ(to_utf8(bytes), utf8);
  EXPECT_EQ(from_utf8("€"), "?");
  EXPECT_EQ(from_utf8(std::string("a\xff"
                                  "b")),
            "a?b");
}
