// KEY=value arguments: keys in any case, the last one of a key wins, values as typed.
#include "key_args.h"

#include <gtest/gtest.h>

#include "cp437.h"

namespace talix {
namespace {

TEST(key_value, any_order_any_case_the_last_of_a_key_wins) {
  const std::vector<std::string> args = {"pth=C:\\Daten\\x", "s=___10", "egal", "Db=demo",
                                         "DB=test",          "S=12-3",  "BIS=", "dbx=no",
                                         "JOB=a=b",          "=x"};
  EXPECT_EQ(key_value(args, "DB"), "test"); // the value keeps its case
  EXPECT_EQ(key_value(args, "S"), "12-3");
  EXPECT_EQ(key_value(args, "PTH"), "C:\\Daten\\x");
  EXPECT_EQ(key_value(args, "BIS"), "");    // given, but empty
  EXPECT_EQ(key_value(args, "JOB"), "a=b"); // the key ends at the first "="
  EXPECT_EQ(key_value(args, "DBX"), "no");
  EXPECT_EQ(key_value(args, "EGAL"), std::nullopt); // no "=": no key
  EXPECT_EQ(key_value(args, "D"), std::nullopt);
  EXPECT_EQ(key_value(args, ""), "x");
  EXPECT_EQ(key_value({}, "DB"), std::nullopt);
  // An empty value later still replaces an earlier one.
  EXPECT_EQ(key_value({"DB=demo", "db="}, "DB"), "");
}

TEST(split_key_arg, key_in_capitals_value_as_typed) {
  const auto kv = split_key_arg("Seed=Ab=c");
  ASSERT_TRUE(kv);
  EXPECT_EQ(kv->key, "SEED");
  EXPECT_EQ(kv->value, "Ab=c");
  EXPECT_EQ(split_key_arg(cp("schlüssel=x"))->key, cp("SCHLüSSEL")); // only a-z change
  EXPECT_FALSE(split_key_arg("___10:3"));
}

TEST(key_path, appends_a_backslash_but_keeps_an_empty_path_empty) {
  EXPECT_EQ(key_path({"PTH=C:\\TALIX\\TALIX_DA"}, "PTH"), "C:\\TALIX\\TALIX_DA\\");
  EXPECT_EQ(key_path({"pth=data"}, "PTH"), "data\\");
  // An empty path stays the current folder instead of becoming the root.
  EXPECT_EQ(key_path({"PTH="}, "PTH"), "");
  EXPECT_EQ(key_path({"DB=A"}, "PTH"), "");
  EXPECT_EQ(key_path({"PTH=a", "PTH="}, "PTH"), "");
}

} // namespace
} // namespace talix
