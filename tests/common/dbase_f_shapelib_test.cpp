// Tables made by shapelib are read with db_file, and tables changed by db_file are read back
// with shapelib.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <memory>

#include "codepage.h"
#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "test_support.h"

namespace talix {
namespace {

using test::scratch_dir;

// Deleter for shp_table, so every shapelib handle is closed when it leaves scope.
struct dbf_closer {
  void operator()(DBFHandle h) const { DBFClose(h); }
};
using shp_table = std::unique_ptr<DBFInfo, dbf_closer>;

// On failure the test is marked failed but a null handle is still returned, so callers ASSERT on
// it.
shp_table shp_open(const std::string& path) {
  shp_table t(DBFOpen(path.c_str(), "rb"));
  if (!t) ADD_FAILURE() << "shapelib cannot open " << path;
  return t;
}

// Text as shapelib's tables hold it: they are marked ANSI (language driver byte 0x57), code page
// 1252.
std::string ansi(std::string_view utf8) {
  // Returns the text from_cp437 gives for code page 1252, for comparison with what shapelib
  // stores.
  return from_cp437(cp(utf8), code_page::cp1252);
}

// NAME C(10), WERT N(8,2), ANZ N(5,0), DATUM D(8), OK L(1), made by shapelib.
std::string make_weather_like(const scratch_dir& dir, int records) {
  const std::string path = dir / "peer.dbf";
  shp_table t(DBFCreate(path.c_str()));
  EXPECT_TRUE(t);
  // The return value is the new field's index, so the fields get indexes 0 to 4 in order.
  EXPECT_EQ(DBFAddField(t.get(), "NAME", FTString, 10, 0), 0);
  EXPECT_EQ(DBFAddField(t.get(), "WERT", FTDouble, 8, 2), 1);
  EXPECT_EQ(DBFAddField(t.get(), "ANZ", FTInteger, 5, 0), 2);
  EXPECT_EQ(DBFAddNativeFieldType(t.get(), "DATUM", 'D', 8, 0), 3);
  EXPECT_EQ(DBFAddNativeFieldType(t.get(), "OK", 'L', 1, 0), 4);
  for (int r = 0; r < records; ++r) {
    // Only record 0 has non-ASCII text; the others are R1, R2, and so on.
    const std::string name = r == 0 ? ansi("Größe") : "R" + std::to_string(r);
    DBFWriteStringAttribute(t.get(), r, 0, name.c_str());
    // WERT steps by 0.25: -1.5, -1.25, -1.0 for r = 0, 1, 2.
    DBFWriteDoubleAttribute(t.get(), r, 1, -1.5 + r * 0.25);
    // The modulus keeps ANZ within its 5 digits.
    DBFWriteIntegerAttribute(t.get(), r, 2, r % 100000);
    char date[] = "19970301";
    // The date goes in as raw field bytes.
    DBFWriteAttributeDirectly(t.get(), r, 3, date);
    DBFWriteLogicalAttribute(t.get(), r, 4, r % 2 ? 'T' : 'F');
  }
  // t closes the table when the function returns, before any caller opens the file.
  return path;
}

class dbase_f_shapelib : public ::testing::Test {
protected:
  void SetUp() override { install_virtual_console(); }
  scratch_dir dir;
};

TEST_F(dbase_f_shapelib, reads_tables_that_shapelib_made) {
  const std::string path = make_weather_like(dir, 3);
  // Byte 29 holds the language driver mark.
  ASSERT_EQ(test::read_file(path)[29], '\x57');
  db_file t(path);
  EXPECT_EQ(t.text_code_page(), code_page::cp1252);
  EXPECT_EQ(t.reccount(), 3);
  EXPECT_EQ(t.fieldcount(), 5);
  EXPECT_EQ(t.is_field("WERT"), feldatr::Zahlen);
  EXPECT_EQ(t.is_field("DATUM"), feldatr::db_Date);
  EXPECT_EQ(t.is_field("OK"), feldatr::Logikwert);
  EXPECT_EQ(t.get_field_dec("WERT"), 2);
  // The C(10) field comes back padded to 10.
  EXPECT_EQ(t.get_string("NAME"), cp("Größe     "));
  EXPECT_EQ(t.get_real("WERT"), -1.5);
  EXPECT_EQ(t.get_string("OK"), "F");
  // Record 3 is r = 2: name R2, WERT -1.0, ANZ 2.
  EXPECT_TRUE(t.go_to(3));
  EXPECT_EQ(t.get_string("NAME"), "R2        ");
  EXPECT_EQ(t.get_real("WERT"), -1.0);
  EXPECT_EQ(t.get_real("ANZ"), 2);
  EXPECT_EQ(t.get_string("DATUM"), "19970301");
  EXPECT_TRUE(t.go_to(1));
  // From record 1: -1.5 is below -1.3, and record 2's -1.25 is the first value not below it.
  EXPECT_TRUE(t.locate("WERT", "-1.3"));
  EXPECT_EQ(t.recno(), 2);
}

TEST_F(dbase_f_shapelib, shapelib_reads_what_db_file_changed) {
  const std::string path = make_weather_like(dir, 3);
  {
    db_file t(path);
    // db_file's record 2 is shapelib's row 1.
    EXPECT_TRUE(t.go_to(2));
    t.replace("NAME", cp("Öl"));
    t.put_value("WERT", 12.345);
    t.append_blank();
    t.replace("NAME", "NEU");
    t.put_value("ANZ", 42);
    t.replace("DATUM", "20000229");
  }
  shp_table s = shp_open(path);
  ASSERT_TRUE(s);
  // The three records plus the appended one.
  EXPECT_EQ(DBFGetRecordCount(s.get()), 4);
  EXPECT_EQ(DBFGetFieldCount(s.get()), 5);
  EXPECT_EQ(std::string(DBFReadStringAttribute(s.get(), 1, 0)), ansi("Öl"));
  EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(s.get(), 1, 1), 12.35);
  // Row 2 was not touched and keeps -1.0.
  EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(s.get(), 2, 1), -1.0);
  EXPECT_EQ(std::string(DBFReadStringAttribute(s.get(), 3, 0)), "NEU");
  EXPECT_EQ(DBFReadIntegerAttribute(s.get(), 3, 2), 42);
  EXPECT_EQ(std::string(DBFReadStringAttribute(s.get(), 3, 3)), "20000229");
  EXPECT_TRUE(DBFIsAttributeNULL(s.get(), 3, 1)); // the blank number of the appended record
}

// 70000 records need more than 16 bits for the count.
TEST_F(dbase_f_shapelib, record_counts_above_65535_agree) {
  const std::string path = make_weather_like(dir, 70000);
  {
    db_file t(path);
    EXPECT_EQ(t.reccount(), 70000);
    EXPECT_TRUE(t.go_to(70000));
    // Record 70000 is r = 69999, whose ANZ is 69999.
    EXPECT_EQ(t.get_real("ANZ"), 69999);
    EXPECT_EQ(t.get_real("WERT"), -1.5 + 69999 * 0.25);
    t.append_blank();
    t.put_value("ANZ", 7);
  }
  shp_table s = shp_open(path);
  ASSERT_TRUE(s);
  EXPECT_EQ(DBFGetRecordCount(s.get()), 70001);
  // shapelib's row 70000 is the record that db_file appended.
  EXPECT_EQ(DBFReadIntegerAttribute(s.get(), 70000, 2), 7);
  EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(s.get(), 69999, 1), -1.5 + 69999 * 0.25);
}

} // namespace
} // namespace talix
