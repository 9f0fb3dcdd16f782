// Field and sub-field numbers of a field identifier, and finding the field's record.
#include "field_id.h"

#include <gtest/gtest.h>

#include "dbase_f.h"
#include "test_support.h"
#include "text_util.h"

namespace talix {
namespace {

// Going by these cases, the last character gives the sub-field and the digits before it give the
// field, so 1234 splits into 123 and 4. Underscores in front are skipped, an underscore between
// digits gives field 0, and a field above 16 bits, such as 99999, gives 0.
TEST(field_numbers, from_the_field_identifier) {
  const struct {
    const char* id;
    int snr, pnr;
  } cases[] = {
      {"___10", 1, 0}, {"12-3", 12, 3}, {"1234", 123, 4}, {"___12A", 12, 0},
      {"_5_7", 0, 7}, // an underscore inside is no number
      {"7", 0, 7},     {"", 0, 0},      {"____", 0, 0},   {"99999-1", 0, 1}, // beyond 16 bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(make_snr(c.id), c.snr) << c.id;
    EXPECT_EQ(make_pnr(c.id), c.pnr) << c.id;
  }
}

// SNR and UTLG are rounded before they are compared. The second record, 1.4 and 0.4, rounds to 1
// and 0 and comes before the exact 1.0 and 0.0, so ___10 finds first. 1.5 rounds up to field 2.
TEST(find_field, the_first_record_whose_rounded_numbers_match) {
  test::scratch_dir dir;
  db_file::create(dir / "FDATEST.DBF",
                  {{"SNR", 'N', 5, 1}, {"UTLG", 'N', 3, 1}, {"NAME", 'C', 8, 0}},
                  {{"1.0", "1.0", "one-one"},
                   {"1.4", "0.4", "first"}, // rounds to field 1, sub-field 0
                   {"1.0", "0.0", "second"},
                   {"12.0", "3.0", "twelve"},
                   {"1.5", "0.0", "two"}});
  db_file fda(dir / "FDATEST.DBF");
  const struct {
    const char* id;
    bool found;
    const char* name;
  } cases[] = {
      {"___10", true, "first"},   {"12-3", true, "twelve"}, {"___20", true, "two"},
      {"___11", true, "one-one"}, {"___30", false, ""},     {"", false, ""},
  };
  // A match is checked by reading NAME right after the call, so find_field has to leave the table
  // on the record it found.
  for (const auto& c : cases) {
    EXPECT_EQ(find_field(fda, c.id), c.found) << c.id;
    if (c.found) {
      EXPECT_EQ(trim_right(fda.get_string("NAME")), c.name) << c.id;
    }
  }
}

// With no records there is nothing to compare, so even a valid identifier gives false.
TEST(find_field, an_empty_table_has_no_field) {
  test::scratch_dir dir;
  db_file::create(dir / "FDATEST.DBF", {{"SNR", 'N', 5, 0}, {"UTLG", 'N', 2, 0}}, {});
  db_file fda(dir / "FDATEST.DBF");
  EXPECT_FALSE(find_field(fda, "___10"));
}

} // namespace
} // namespace talix
