/*
 * Checks the three texts each characteristic carries. Menu label and chart title differ only for
 * characteristics 3, 4 and 7, unit texts hold code page 437 bytes where needed, and the indexes 0
 * and 20 throw std::out_of_range.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "characteristics.h"
#include "cp437.h"

namespace talix::resgraph {
namespace {

TEST(characteristics, label_title_and_unit_differ_where_the_places_need_their_own_text) {
  EXPECT_EQ(menu_label(3), cp("kum. N-Verlagerung unter 200 cm bzw Smax"));
  EXPECT_EQ(chart_title(3), cp("kumulative N-Verlagerung unter 200 cm bzw Smax"));
  EXPECT_EQ(menu_label(4), cp("kumulative gasförmige N-Verluste"));
  EXPECT_EQ(chart_title(4), cp("kumulative gasfoermige N-Verluste"));
  EXPECT_EQ(menu_label(7), cp("kumulative Wasserverlagerung aus Smax"));
  EXPECT_EQ(chart_title(7), cp("Wasserperkolation aus der Bodensäule"));
  for (int k = 1; k <= characteristic_count; ++k) {
    if (k != 3 && k != 4 && k != 7) {
      EXPECT_EQ(menu_label(k), chart_title(k)) << k;
    }
  }
  // Code page 437 bytes: ä 0x84, ° 0xF8.
  EXPECT_EQ(chart_title(2), "j\x84hrliche Wasserbilanz in mm");
  // The literal is split in two because in "\xF8C" the C would be read as one more hex digit of
  // the escape; adjacent literals are joined only after their escapes are read.
  EXPECT_EQ(unit_text(9), "\xF8"
                          "C");
  EXPECT_EQ(unit_text(10), "Vol.%");
  EXPECT_EQ(unit_text(1), "Tage");
  EXPECT_EQ(unit_text(19), "kg C/ha");
  EXPECT_THROW(menu_label(0), std::out_of_range);
  EXPECT_THROW(unit_text(20), std::out_of_range);
}

} // namespace
} // namespace talix::resgraph
