// The table tool dumps the tables shapelib writes with the values shapelib reads from them:
// varied layouts, numbers of '*' (no value), a deleted record, an empty table, and a descriptor
// list ended by 0x0A as older GIS programs write it.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <functional>
#include <memory>

#include "codepage.h"
#include "cp437.h"
#include "dbftool.h"
#include "test_support.h"

namespace talix {
namespace {

using test::read_file;
using test::scratch_dir;
using test::write_file;

struct dbf_closer {
  void operator()(DBFHandle h) const { DBFClose(h); }
};
using shp_table = std::unique_ptr<DBFInfo, dbf_closer>;

// What shapelib reads: the field names, then one row per record. A number field shapelib takes
// for no value ('*' or blanks) is the empty text; every other value is its text, blanks around
// it removed, converted from code page 1252 (shapelib marks the tables it makes as ANSI).
std::vector<std::vector<std::string>> shapelib_reading(const std::string& path) {
  shp_table t(DBFOpen(path.c_str(), "rb"));
  if (!t) {
    ADD_FAILURE() << "shapelib cannot open " << path;
    return {};
  }
  const int fields = DBFGetFieldCount(t.get());
  std::vector<std::vector<std::string>> rows(1);
  for (int k = 0; k < fields; ++k) {
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    DBFGetFieldInfo(t.get(), k, name, nullptr, nullptr);
    rows[0].push_back(name);
  }
  for (int r = 0; r < DBFGetRecordCount(t.get()); ++r) {
    std::vector<std::string> row;
    for (int k = 0; k < fields; ++k) {
      const char type = DBFGetNativeFieldType(t.get(), k);
      const bool number = type == 'N' || type == 'F';
      if (number && DBFIsAttributeNULL(t.get(), r, k))
        row.emplace_back();
      else
        row.push_back(to_utf8(to_cp437(DBFReadStringAttribute(t.get(), r, k), code_page::cp1252)));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Text as shapelib's tables hold it: code page 1252.
std::string ansi(std::string_view utf8) {
  return from_cp437(cp(utf8), code_page::cp1252);
}

// What the table tool's dump holds, cell by cell.
std::vector<std::vector<std::string>> dump_reading(const scratch_dir& dir,
                                                   const std::string& path) {
  EXPECT_EQ(dbftool_run({"dump", path, dir / "dump.csv"}), 0) << path;
  std::vector<std::vector<std::string>> rows;
  for (auto& row : parse_csv(read_file(dir / "dump.csv")))
    rows.push_back(std::move(row.cells));
  return rows;
}

// Makes a table with shapelib: `fill` adds the fields and writes the records.
std::string make(const scratch_dir& dir, const std::string& name,
                 const std::function<void(DBFHandle)>& fill) {
  const std::string path = dir / name;
  shp_table t(DBFCreate(path.c_str()));
  EXPECT_TRUE(t) << path;
  if (t) fill(t.get());
  return path;
}

TEST(dbftool_shapelib, dumps_every_table_shapelib_reads_with_the_same_values) {
  scratch_dir dir;
  std::vector<std::string> tables;

  // A weather table with days whose values did not fit or were missing ('*').
  tables.push_back(make(dir, "wetter.dbf", [](DBFHandle t) {
    DBFAddNativeFieldType(t, "DATUM", 'D', 8, 0);
    DBFAddField(t, "LTEM", FTDouble, 5, 1);
    DBFAddField(t, "SONN", FTDouble, 5, 2);
    DBFAddField(t, "NIED", FTDouble, 6, 1);
    DBFAddField(t, "STATION", FTString, 12, 0);
    for (int r = 0; r < 40; ++r) {
      const std::string date = "199701" + std::string(r < 9 ? "0" : "") + std::to_string(r + 1);
      DBFWriteStringAttribute(t, r, 0, date.substr(0, 8).c_str());
      DBFWriteDoubleAttribute(t, r, 1, -5.5 + r * 0.7);
      if (r % 7 == 3)
        DBFWriteNULLAttribute(t, r, 2); // '*' over the whole field
      else
        DBFWriteDoubleAttribute(t, r, 2, r * 0.31);
      if (r % 5 == 0)
        DBFWriteNULLAttribute(t, r, 3);
      else
        DBFWriteDoubleAttribute(t, r, 3, r * 1.25);
      DBFWriteStringAttribute(t, r, 4, r % 2 ? ansi("Müncheberg").c_str() : "Dahlem, \"Ost\"");
    }
  }));

  // Whole numbers, a float field, logicals with their no-value '?', a long text, a deleted record.
  tables.push_back(make(dir, "gemischt.dbf", [](DBFHandle t) {
    DBFAddField(t, "SNR", FTInteger, 10, 0);
    DBFAddNativeFieldType(t, "FAKTOR", 'F', 12, 4);
    DBFAddField(t, "OK", FTLogical, 1, 0);
    DBFAddField(t, "TEXT", FTString, 254, 0);
    const char logic[] = {'T', 'F', '?', 'Y', 'N'};
    for (int r = 0; r < 25; ++r) {
      DBFWriteIntegerAttribute(t, r, 0, r % 3 ? -1234567 * r : r);
      if (r == 4)
        DBFWriteNULLAttribute(t, r, 1);
      else
        DBFWriteDoubleAttribute(t, r, 1, 1.0 / (r + 1) - 0.5);
      DBFWriteLogicalAttribute(t, r, 2, logic[r % 5]);
      DBFWriteStringAttribute(t, r, 3, std::string(static_cast<std::size_t>(r * 10), 'x').c_str());
    }
    DBFMarkRecordDeleted(t, 6, 1);
  }));

  // Many fields, and a table of no records.
  tables.push_back(make(dir, "breit.dbf", [](DBFHandle t) {
    for (int k = 0; k < 60; ++k)
      DBFAddField(t, ("F" + std::to_string(k)).c_str(), FTDouble, 8, k % 4);
    for (int r = 0; r < 10; ++r)
      for (int k = 0; k < 60; ++k)
        DBFWriteDoubleAttribute(t, r, k, (r - 5) * 3.7 + k);
  }));
  tables.push_back(make(dir, "leer.dbf", [](DBFHandle t) {
    DBFAddField(t, "NAME", FTString, 10, 0);
    DBFAddField(t, "WERT", FTDouble, 8, 2);
  }));

  // The weather table again, its descriptor list ended by 0x0A; the header length word stays.
  std::string lf = read_file(tables[0]);
  const std::size_t header_length =
      static_cast<unsigned char>(lf[8]) | static_cast<unsigned char>(lf[9]) << 8;
  ASSERT_EQ(lf[header_length - 1], '\x0D');
  lf[header_length - 1] = '\x0A';
  write_file(dir / "wetter_lf.dbf", lf);
  tables.push_back(dir / "wetter_lf.dbf");

  // The mark of ANSI tables; the table tool reads their texts as 1252.
  EXPECT_EQ(read_file(tables[0])[29], '\x57');
  for (const std::string& path : tables) {
    const auto expected = shapelib_reading(path);
    ASSERT_FALSE(expected.empty()) << path;
    EXPECT_EQ(dump_reading(dir, path), expected) << path;
  }
  // The '*' fields are there, and the 0x0A table reads like the 0x0D one.
  EXPECT_NE(read_file(tables[0]).find("*****"), std::string::npos);
  EXPECT_EQ(shapelib_reading(tables[0]), shapelib_reading(dir / "wetter_lf.dbf"));
  EXPECT_EQ(shapelib_reading(tables[0])[4][2], "");
}

} // namespace
} // namespace talix
