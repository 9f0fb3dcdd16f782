// Tables made by db_file::create: their bytes, read back by db_file and by shapelib, the layouts
// and values it refuses, and a write that fails.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "clock.h"
#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "process.h"
#include "test_support.h"

namespace talix {
namespace {

using test::bytes;
using test::read_file;
using test::scratch_dir;
using test::write_file;

// Records are 19 bytes: one deletion flag byte plus the field lengths 4 + 5 + 8 + 1; the header is
// 32 + 4 × 32 + 1 = 161 bytes.
const std::vector<field_spec> layout{
    {"NAME", 'C', 4, 0}, {"WERT", 'N', 5, 1}, {"DATUM", 'D', 8, 0}, {"OK", 'L', 1, 0}};
const std::vector<std::vector<std::string>> records{{cp("Öl"), "12.5", "20240307", "T"},
                                                    {"AB", "-0.5", "19991231", "F"}};

// Builds one 32-byte field descriptor: 11 name bytes padded with NULs, the type letter at 11, four
// zero bytes, length at 16, decimals at 17, then 14 zeros (11 + 1 + 4 + 2 + 14 = 32); names must
// have at most 11 characters.
std::string descriptor(const std::string& name, char type, int length, int decimals) {
  return name + std::string(11 - name.size(), '\0') + type + std::string(4, '\0') +
         bytes({length, decimals}) + std::string(14, '\0');
}

// Header bytes 12 to 31: zeros but for the code page 437 mark at 29.
std::string reserved_437() {
  // The 17 zeros cover bytes 12 to 28, so 12 + 17 puts the 0x01 at byte 29, and two zeros fill 30
  // and 31.
  return std::string(17, '\0') + bytes({0x01}) + std::string(2, '\0');
}

// The table above, dated 7 March 2024, written out by hand.
std::string expected_table() {
  // Version 0x03, then year 124 (2024 − 1900), month 3, day 7; record count 2 as a 32-bit
  // little-endian word; header length 161 and record length 19 as 16-bit little-endian words.
  std::string s = bytes({0x03, 124, 3, 7, 2, 0, 0, 0, 161, 0, 19, 0}) + reserved_437();
  // The descriptors follow in layout order from byte 32; the 0x0D lands at byte 160 and ends the
  // header.
  s += descriptor("NAME", 'C', 4, 0) + descriptor("WERT", 'N', 5, 1) +
       descriptor("DATUM", 'D', 8, 0) + descriptor("OK", 'L', 1, 0) + bytes({0x0D});
  // Record 1: a blank deletion flag, NAME left-aligned and padded to 4, then "12.5" right-aligned
  // in 5 (" 12.5"), the date, and T.
  s += " " + bytes({0x99}) + "l   12.520240307T";
  // Record 2 in the same way: "AB" plus two blanks, and "-0.5" right-aligned as " -0.5".
  s += " AB   -0.519991231F";
  s += bytes({0x1A});
  return s;
}

// Sorted, so the comparisons do not depend on directory order; it shows that a create leaves no
// other files behind.
std::vector<std::string> names_in(const scratch_dir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class dbase_f_create : public ::testing::Test {
protected:
  void SetUp() override { install_virtual_console(); }
  scratch_dir dir;
};

TEST_F(dbase_f_create, writes_the_bytes_of_the_fixture_and_replaces_an_old_table) {
  // An upper-case table already exists; the later name check shows that create replaced it under
  // its own name rather than adding t.dbf.
  write_file(dir / "T.DBF", "old");
  // A DOS-style name finds the table whatever its case.
  db_file::create(dir / "t.dbf", layout, records, table_date{2024, 3, 7});
  EXPECT_EQ(read_file(dir / "T.DBF"), expected_table());
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"T.DBF"});

  // Without records: the header and the end mark.
  db_file::create(dir / "e.dbf", {{"N", 'N', 3, 0}}, {}, table_date{1999, 12, 31});
  // Empty table: count 0, header 32 + 32 + 1 = 65, record length 1 + 3 = 4, year 99 for 1999, and
  // the 0x0D directly followed by 0x1A.
  EXPECT_EQ(read_file(dir / "e.dbf"), bytes({0x03, 99, 12, 31, 0, 0, 0, 0, 65, 0, 4, 0}) +
                                          reserved_437() + descriptor("N", 'N', 3, 0) +
                                          bytes({0x0D, 0x1A}));

  // Without a date: SOURCE_DATE_EPOCH when set, else today by the clock.
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  // Saved so the test can restore the environment it found.
  const std::optional<std::string> old_epoch =
      epoch ? std::optional<std::string>(epoch) : std::nullopt;
  ::unsetenv("SOURCE_DATE_EPOCH");
  {
    // The clock holds only inside this block, which is the only place create reads it.
    const fixed_clock clock({2031, 5, 6, 23, 59, 0, 0});
    db_file::create(dir / "e.dbf", {{"N", 'N', 3, 0}});
  }
  // 131 is 2031 − 1900, on 6 May as the clock gives it.
  EXPECT_EQ(read_file(dir / "e.dbf").substr(0, 4), bytes({0x03, 131, 5, 6}));
  ::setenv("SOURCE_DATE_EPOCH", "946684800", 1); // 1 January 2000, 00:00 UTC
  db_file::create(dir / "e.dbf", {{"N", 'N', 3, 0}});
  // The epoch value gives year 100 (2000 − 1900), 1 January.
  EXPECT_EQ(read_file(dir / "e.dbf").substr(0, 4), bytes({0x03, 100, 1, 1}));
  // Puts back the variable as it was, or removes it if it was unset.
  if (old_epoch)
    ::setenv("SOURCE_DATE_EPOCH", old_epoch->c_str(), 1);
  else
    ::unsetenv("SOURCE_DATE_EPOCH");
}

TEST_F(dbase_f_create, db_file_reads_back_what_create_wrote) {
  db_file::create(dir / "t.dbf", layout, records);
  db_file t(dir / "t.dbf");
  EXPECT_EQ(t.dbase_version(), 3);
  EXPECT_EQ(t.reccount(), 2);
  EXPECT_EQ(t.headlength(), 161);
  EXPECT_EQ(t.dbrecl(), 19);
  const std::vector<std::pair<const char*, feldatr>> types{{"NAME", feldatr::Zeichenkette},
                                                           {"WERT", feldatr::Zahlen},
                                                           {"DATUM", feldatr::db_Date},
                                                           {"OK", feldatr::Logikwert}};
  for (std::size_t k = 0; k < types.size(); ++k) {
    // field_name counts from 1, hence k + 1.
    EXPECT_EQ(t.field_name(static_cast<int>(k) + 1), types[k].first);
    EXPECT_EQ(t.is_field(types[k].first), types[k].second);
  }
  EXPECT_EQ(t.get_field_dec("WERT"), 1);
  // A C field comes back padded to its full width of 4.
  EXPECT_EQ(t.get_string("NAME"), cp("Öl  "));
  EXPECT_EQ(t.get_real("WERT"), 12.5);
  EXPECT_TRUE(t.skip());
  EXPECT_EQ(t.get_string("DATUM"), "19991231");
  EXPECT_EQ(t.get_string("OK"), "F");
  EXPECT_EQ(t.get_real("WERT"), -0.5);
  // A created table takes appends like any other.
  t.append_blank();
  t.put_value("WERT", 7);
  EXPECT_EQ(db_file(dir / "t.dbf").reccount(), 3);
}

TEST_F(dbase_f_create, shapelib_reads_back_what_create_wrote) {
  db_file::create(dir / "t.dbf", layout, records);
  // The deleter closes the handle on every exit, including an ASSERT that returns early.
  std::unique_ptr<DBFInfo, void (*)(DBFHandle)> s(DBFOpen((dir / "t.dbf").c_str(), "rb"),
                                                  [](DBFHandle h) { DBFClose(h); });
  // DBFOpen gives a null handle on failure; the ASSERT stops before any use of it.
  ASSERT_TRUE(s);
  EXPECT_EQ(DBFGetRecordCount(s.get()), 2);
  ASSERT_EQ(DBFGetFieldCount(s.get()), 4);
  for (int k = 0; k < 4; ++k) {
    // 11 name bytes plus the terminator.
    char name[12] = {};
    int width = 0, decimals = 0;
    // shapelib numbers fields from 0, db_file from 1.
    DBFGetFieldInfo(s.get(), k, name, &width, &decimals);
    EXPECT_EQ(name, layout[k].name);
    EXPECT_EQ(DBFGetNativeFieldType(s.get(), k), layout[k].type);
    EXPECT_EQ(width, layout[k].length);
    EXPECT_EQ(decimals, layout[k].decimals);
  }
  // shapelib hands the text back without the two padding blanks that get_string keeps.
  EXPECT_EQ(std::string(DBFReadStringAttribute(s.get(), 0, 0)), cp("Öl"));
  EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(s.get(), 0, 1), 12.5);
  EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(s.get(), 1, 1), -0.5);
  EXPECT_EQ(std::string(DBFReadStringAttribute(s.get(), 1, 2)), "19991231");
  EXPECT_EQ(std::string(DBFReadLogicalAttribute(s.get(), 0, 3)), "T");
}

TEST_F(dbase_f_create, refuses_layouts_and_values_and_keeps_the_old_table) {
  const table_date date{2024, 3, 7};
  struct refusal {
    const char* what;
    std::vector<field_spec> fields;
    std::vector<std::vector<std::string>> rows;
    table_date date;
    const char* message; // part of the message, code page 437
  };
  // Every case must throw table_error; the fragment names the offending field, record or rule.
  // Records are counted from 1 ("Datensatz 2" is the ABC row), and both bad dates report the 1900
  // bound.
  const std::vector<refusal> cases{
      {"no fields", {}, {}, date, "keine Felder"},
      {"name too long", {{"ELEVENCHARS", 'C', 1, 0}}, {}, date, "ELEVENCHARS"},
      {"lower case", {{"Name", 'C', 1, 0}}, {}, date, "Name"},
      {"digit first", {{"1ST", 'C', 1, 0}}, {}, date, "1ST"},
      {"twice", {{"A", 'C', 1, 0}, {"A", 'N', 2, 0}}, {}, date, "zweimal"},
      {"memo", {{"M", 'M', 10, 0}}, {}, date, "C, N, F, D oder L"},
      {"length 0", {{"A", 'C', 0, 0}}, {}, date, "1 und 255"},
      {"length 256", {{"A", 'C', 256, 0}}, {}, date, "1 und 255"},
      {"date of 6", {{"D", 'D', 6, 0}}, {}, date, "Datum"},
      {"logical of 2", {{"L", 'L', 2, 0}}, {}, date, "Logikwert"},
      {"decimals in text", {{"A", 'C', 4, 1}}, {}, date, "Dezimalstellen"},
      {"decimals not below length", {{"A", 'N', 4, 4}}, {}, date, "Dezimalstellen"},
      {"value too long", {{"A", 'C', 2, 0}}, {{"ok"}, {"ABC"}}, date, "Datensatz 2"},
      {"values missing", {{"A", 'C', 2, 0}, {"B", 'C', 2, 0}}, {{"x"}}, date, "1 Werte"},
      {"year", {{"A", 'C', 2, 0}}, {}, {1899, 12, 31}, "1900"},
      {"month", {{"A", 'C', 2, 0}}, {}, {2000, 13, 1}, "1900"},
  };
  // Written once before all the cases; after the loop it must still read "old", so no refused
  // create touched the table.
  write_file(dir / "t.dbf", "old");
  for (const auto& c : cases) {
    try {
      db_file::create(dir / "t.dbf", c.fields, c.rows, c.date);
      // Reached only when create returned normally.
      ADD_FAILURE() << c.what << ": not refused";
    } catch (const table_error& e) {
      const std::string message = e.what();
      // The message starts with the table's path.
      EXPECT_TRUE(message.starts_with(dir / "t.dbf")) << c.what << ": " << message;
      EXPECT_NE(message.find(cp(c.message)), std::string::npos) << c.what << ": " << message;
    }
  }
  EXPECT_EQ(read_file(dir / "t.dbf"), "old");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"t.dbf"});
}

// A write failure ends the process with an I/O code, unlike the table_error of a refused layout.
TEST_F(dbase_f_create, a_failed_write_is_error_101_and_keeps_the_old_table) {
  write_file(dir / "t.dbf", "old");
  // 1000 records of 1 + 8 bytes plus a 65-byte header and the end mark come to 9066 bytes, over
  // the 4096-byte limit.
  const std::vector<std::vector<std::string>> many(1000, {"ABCDEFGH"});
  int code = -1;
  try {
    // The limit holds only inside the try block, so the reads below are not affected by it.
    const test::file_size_limit full(4096); // the table would be some 9 kB
    db_file::create(dir / "t.dbf", {{"A", 'C', 8, 0}}, many);
  } catch (const process_end& e) {
    code = e.code();
  }
  EXPECT_EQ(code, io_code::disk_write);
  EXPECT_EQ(read_file(dir / "t.dbf"), "old");
  // No partial or temporary file is left next to the table.
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"t.dbf"});

  // A folder that is not there.
  code = -1;
  try {
    // A missing folder gives path_not_found, not disk_write.
    db_file::create(dir / "none/t.dbf", {{"A", 'C', 8, 0}});
  } catch (const process_end& e) {
    code = e.code();
  }
  EXPECT_EQ(code, io_code::path_not_found);
}

TEST_F(dbase_f_create, tables_opened_to_raise_throw_their_errors_and_show_nothing) {
  // A fresh console, so the transcript holds only this test's output.
  virtual_presenter& screen = install_virtual_console();
  // One record whose N(4) field is blank, which get_real refuses below.
  db_file::create(dir / "t.dbf", {{"N", 'N', 4, 0}}, {{""}});
  // A copy with version byte 5, which the open refuses.
  write_file(dir / "x.dbf", "\x05" + read_file(dir / "t.dbf").substr(1));
  const auto message_of = [](const std::function<void()>& action) {
    try {
      action();
    } catch (const table_error& e) {
      return std::string(e.what());
    }
    return std::string("<nothing thrown>");
  };
  EXPECT_EQ(message_of([&] { db_file(dir / "none.dbf", table_errors::raise); }),
            (dir / "none.dbf") + " nicht gefunden");
  EXPECT_EQ(message_of([&] { db_file(dir / "x.dbf", table_errors::raise); }),
            (dir / "x.dbf") + " ist keine dBase-Datei");
  db_file t(dir / "t.dbf", table_errors::raise);
  EXPECT_EQ(message_of([&] { t.get_real("N"); }),
            "     in N ist keine real-Zahl\nFeld N, Datensatz 1, in " + (dir / "t.dbf"));
  // With raise, errors are thrown without being shown on the console.
  EXPECT_EQ(screen.transcript, "");
}

} // namespace
} // namespace talix
