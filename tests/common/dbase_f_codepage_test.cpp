// Tables in other code pages: the language driver byte and the .cpg file decide how character
// fields are read and written; numbers are left alone; tables we make are marked code page 437.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "test_support.h"

namespace talix {
namespace {

using test::read_file;
using test::scratch_dir;
using test::write_file;

constexpr std::size_t ldid_at = 29;

// NAME C 10, ORT C 8, WERT N 5.1: the header is 129 bytes, a record 24.
const std::vector<field_spec> layout{{"NAME", 'C', 10, 0}, {"ORT", 'C', 8, 0}, {"WERT", 'N', 5, 1}};
constexpr std::size_t record_1 = 129, record_length = 24;
constexpr std::size_t name_at = 1, ort_at = 11, wert_at = 19;

class dbase_f_codepage : public ::testing::Test {
protected:
  void SetUp() override { install_virtual_console(); }

  // A table of two records whose language driver byte is `ldid` and whose first record holds
  // `name` and `ort` as stored bytes (filled with blanks).
  std::string table(unsigned char ldid, const std::string& name, const std::string& ort = "") {
    const std::string path = dir / "t.dbf";
    db_file::create(path, layout, {{"", "", "1.0"}, {"ZWEI", "", "2.0"}}, table_date{2024, 1, 2});
    std::string file = read_file(path);
    file[ldid_at] = static_cast<char>(ldid);
    file.replace(record_1 + name_at, name.size(), name);
    file.replace(record_1 + ort_at, ort.size(), ort);
    write_file(path, file);
    return path;
  }
  // The bytes of the first record's field at `at`, `length` long, as the file holds them.
  std::string stored(std::size_t at, std::size_t length) {
    return read_file(dir / "t.dbf").substr(record_1 + at, length);
  }
  scratch_dir dir;
};

TEST_F(dbase_f_codepage, the_cpg_file_or_else_the_language_driver_byte_names_the_code_page) {
  struct row {
    unsigned char ldid;
    std::optional<std::string> cpg; // file name and contents
    std::string stored;
    std::string read; // code page 437, without the blanks that fill the field
  };
  const std::string g437 = cp("Göttingen");
  const row rows[] = {
      // No mark, the code page 437 mark and marks we do not convert: read as they are.
      {0x00, {}, "G\x94ttingen", g437},
      {0x01, {}, "G\x94ttingen", g437},
      {0x64, {}, "G\x94ttingen", g437},
      // 850, 1252 (both marks), with characters the code pages do not share.
      {0x02, {}, "G\x94tt\x9B", cp("Gött?")},
      {0x03, {}, "G\xF6ttingen", g437},
      {0x57, {}, "G\xF6tt\x80", cp("Gött?")},
      // A .cpg file wins over the byte, in any case of its extension and its text.
      {0x57, "UTF-8\r\n", "G\xC3\xB6ttingen", g437},
      {0x00, "cp1252", "G\xF6ttingen", g437},
      {0x57, "437", "G\x94ttingen", g437},
      // A .cpg naming a code page we do not convert leaves the choice to the byte.
      {0x57, "1250", "G\xF6ttingen", g437},
  };
  int n = 0;
  for (const row& r : rows) {
    std::filesystem::remove(dir / "T.CPG");
    std::filesystem::remove(dir / "t.Cpg");
    const std::string path = table(r.ldid, r.stored);
    if (r.cpg) write_file(dir / (n++ % 2 ? "T.CPG" : "t.Cpg"), *r.cpg);
    db_file t(path);
    const std::string want = r.read + std::string(10 - r.read.size(), ' ');
    EXPECT_EQ(t.get_string("NAME"), want) << r.stored;
    EXPECT_EQ(t.record().substr(name_at, 10), want) << r.stored;
  }
}

TEST_F(dbase_f_codepage, an_ansi_table_is_read_and_written_in_its_code_page) {
  db_file t(table(0x57, "M\xFCller", "\x80uro"));
  EXPECT_EQ(t.text_code_page(), code_page::cp1252);
  EXPECT_EQ(t.get_string("NAME"), cp("Müller    "));
  EXPECT_TRUE(t.locate("NAME", cp("Müller")));
  EXPECT_EQ(t.recno(), 1);

  t.replace("NAME", cp("Göttingen"));
  EXPECT_EQ(stored(name_at, 10), "G\xF6ttingen ");
  EXPECT_EQ(t.get_string("NAME"), cp("Göttingen "));
  // The other text of the record keeps its bytes, euro sign included.
  EXPECT_EQ(stored(ort_at, 8), "\x80uro    ");
  // A character 1252 lacks is stored as '?'.
  t.replace("ORT", cp("═Bühl"));
  EXPECT_EQ(stored(ort_at, 8), "?B\xFChl   ");
  // Numbers are not touched.
  t.put_value("WERT", 12.5);
  EXPECT_EQ(stored(wert_at, 5), " 12.5");
  EXPECT_EQ(t.get_real("WERT"), 12.5);
}

TEST_F(dbase_f_codepage, a_utf8_table_is_cut_between_characters_when_written) {
  // "Müller" and "Żółw": the Ż and the ł of the place have no code page 437 form.
  const std::string place = "\xC5\xBB\xC3\xB3\xC5\x82w";
  const std::string path = table(0x57, "M\xC3\xBCller", place);
  write_file(dir / "t.cpg", "UTF-8");
  db_file t(path);
  EXPECT_EQ(t.text_code_page(), code_page::utf8);
  EXPECT_EQ(t.get_string("NAME"), cp("Müller    "));
  EXPECT_EQ(t.get_string("ORT"), cp("?ó?w    "));

  // Köln-Süd takes all 10 bytes.
  t.replace("NAME", cp("Köln-Süd"));
  EXPECT_EQ(stored(name_at, 10), std::string("K\xC3\xB6ln-S\xC3\xBC") + "d");
  EXPECT_EQ(t.get_string("NAME"), cp("Köln-Süd  "));
  // Übergröße needs 12 bytes; the cut would fall into the ß, which is left out whole.
  t.replace("NAME", cp("Übergröße"));
  EXPECT_EQ(stored(name_at, 10), std::string("\xC3\x9C") + "bergr\xC3\xB6 ");
  EXPECT_EQ(t.get_string("NAME"), cp("Übergrö   "));
  EXPECT_EQ(stored(ort_at, 8), place + " ");

  // Another record, and a table opened again, read the same.
  ASSERT_TRUE(t.go_to(2));
  EXPECT_EQ(t.get_string("NAME"), "ZWEI      ");
  db_file again(dir / "T.DBF");
  EXPECT_EQ(again.get_string("NAME"), cp("Übergrö   "));
}

TEST_F(dbase_f_codepage, a_table_we_make_is_marked_code_page_437_and_so_is_its_old_cpg_file) {
  write_file(dir / "N.CPG", "UTF-8");
  db_file::create(dir / "n.dbf", layout, {{cp("Müller"), "", "1.0"}}, table_date{2024, 1, 2});
  EXPECT_EQ(read_file(dir / "n.dbf")[ldid_at], '\x01');
  EXPECT_EQ(read_file(dir / "N.CPG"), "437");
  db_file t(dir / "n.dbf");
  EXPECT_EQ(t.text_code_page(), code_page::cp437);
  EXPECT_EQ(t.get_string("NAME"), cp("Müller    "));
}

} // namespace
} // namespace talix
