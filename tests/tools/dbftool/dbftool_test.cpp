/*
 * Tests dbftool's two commands end to end and its two parsers directly. create turns a layout,
 * given inline or in a file, plus a CSV into a dBase table; dump turns a table back into CSV, on
 * standard output or into a named file. Most tests start the built program in a scratch folder
 * through run_program and check its exit code, streams and files; one test calls dbftool_run in
 * process. A table built by hand byte for byte serves as the fixture. create must reproduce it,
 * and the other tests alter it to reach each refusal and each code page mark.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cp437.h"
#include "dbase_f.h"
#include "dbftool.h"
#include "test_support.h"

namespace talix {
namespace {

using test::bytes;
using test::read_file;
using test::run_program;
using test::scratch_dir;
using test::write_file;

// The table NAME C(4), WERT N(5,1) with the records ("Öl", "12.5") and ("AB", "-0.5"), dated
// 7 March 2024, marked code page 437, written out by hand.
std::string expected_table() {
  // The header and each of the two descriptors take 32 bytes and the 0x0D adds one, which makes
  // 97. A record is one flag byte plus 4 plus 5, which makes 10. These are the 97 and 10 held in
  // bytes 8 and 10.
  std::string s = bytes({0x03, 124, 3, 7, 2, 0, 0, 0, 97, 0, 10, 0});
  s += std::string(17, '\0') + bytes({0x01}) + std::string(2, '\0'); // code page 437 mark
  // Each descriptor holds the name padded to 11 bytes, the type letter, four zero bytes, then
  // length and decimals, and 14 more zeros to fill 32 bytes.
  s += "NAME" + std::string(7, '\0') + "C" + std::string(4, '\0') + bytes({4, 0});
  s += std::string(14, '\0');
  s += "WERT" + std::string(7, '\0') + "N" + std::string(4, '\0') + bytes({5, 1});
  s += std::string(14, '\0');
  s += bytes({0x0D});
  // Each record starts with a blank. 0x99 is the code page 437 byte that dump shows as Ö; text is
  // padded right to 4 and the number right-aligned in 5.
  s += " " + bytes({0x99}) + "l   12.5";
  s += " AB   -0.5";
  s += bytes({0x1A});
  return s;
}

TEST(dbftool, dump_refuses_what_is_no_whole_table_and_reads_by_the_descriptors) {
  scratch_dir dir;
  const std::string good = expected_table();
  // The length words are not consulted: the descriptors give the layout, as db_file reads it.
  std::string odd_words = good;
  // Bytes 8 and 10 hold the 97 and 10 counted above. Setting them to 7 and 11 would mislead a
  // reader that trusted them, yet dump must still succeed.
  odd_words[8] = 7;
  odd_words[10] = 11;
  write_file(dir / "odd.dbf", odd_words);
  const auto odd = run_program("dbftool", {"dump", "odd.dbf"}, dir.path().string());
  EXPECT_EQ(odd.exit_code, 0) << odd.err;
  // Without an output file the CSV goes to standard output, with the pad blanks of NAME and the
  // leading blanks of WERT dropped.
  EXPECT_EQ(odd.out, "NAME,WERT\nÖl,12.5\nAB,-0.5\n");

  // 90 bytes stop before the 0x0D at offset 96. 110 of the 118 bytes cut into the second record. A
  // first byte of 0x05 is a version dump refuses.
  const std::vector<std::pair<const char*, std::string>> cases{
      {"no header end", good.substr(0, 90)},
      {"records cut off", good.substr(0, 110)},
      {"version", "\x05" + good.substr(1)},
  };
  for (const auto& [what, content] : cases) {
    write_file(dir / "t.dbf", content);
    // An output file is named here, so a refusal must also leave no CSV behind and print nothing.
    const auto r = run_program("dbftool", {"dump", "t.dbf", "t.csv"}, dir.path().string());
    EXPECT_EQ(r.exit_code, 1) << what;
    EXPECT_TRUE(r.err.starts_with("dbftool: ")) << what << ": " << r.err;
    EXPECT_NE(r.err.find("t.dbf"), std::string::npos) << what << ": " << r.err;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_FALSE(std::filesystem::exists(dir / "t.csv")) << what;
  }
}

TEST(parse_layout, reads_items_and_refuses_bad_ones) {
  // Items part at ';' or line ends, and blanks around their parts are dropped. '#' runs to the
  // line end, so the ';' inside the comment starts no fourth item.
  const auto fields = parse_layout("NAME,C,10;K_STAB, N, 10, 5\n# comment; X,C,1\nDATUM,D,8 # day");
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[1].name, "K_STAB");
  EXPECT_EQ(fields[1].length, 10);
  EXPECT_EQ(fields[1].decimals, 5);
  EXPECT_EQ(fields[2].type, 'D');
  // Each string breaks one rule: empty input, a lower-case name, an unknown type, a zero length,
  // too many decimals for length 4, decimals on text, a date not 8 long, a logical field of 2, a
  // duplicate name, an 11-letter name, a missing length.
  for (const char* bad : {"", "name,C,4", "NAME,X,4", "NAME,C,0", "NAME,N,4,3", "NAME,C,4,1",
                          "DATUM,D,6", "OK,L,2", "A,C,1;A,C,2", "ELEVENCHARS,C,1", "NAME,C"})
    EXPECT_THROW(parse_layout(bad), std::runtime_error) << bad;
}

TEST(parse_csv, handles_quotes_comments_and_line_ends) {
  const auto rows = parse_csv("# units\nA,B\r\n\n\"x,1\",\"say \"\"hi\"\"\"\n\"two\nlines\",\n");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].line, 2);
  EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"x,1", "say \"hi\""}));
  EXPECT_EQ(rows[2].line, 5);
  EXPECT_EQ(rows[2].cells, (std::vector<std::string>{"two\nlines", ""}));
  // A quote left open to the end of the text is an error, not a cell.
  EXPECT_THROW(parse_csv("\"open"), std::runtime_error);
}

TEST(dbftool, create_writes_the_fixture_and_dump_reads_it_back) {
  scratch_dir dir;
  // The comment line is skipped and the blanks around -0.5 are dropped. With the fixed date, the
  // result must match the hand-made table byte for byte.
  write_file(dir / "rows.csv", "# NAME text, WERT in kg/ha\nNAME,WERT\nÖl,12.5\nAB, -0.5 \n");
  const auto made = run_program(
      "dbftool", {"create", "--date=20240307", "t.dbf", "NAME,C,4;WERT,N,5,1", "rows.csv"},
      dir.path().string());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_EQ(read_file(dir / "t.dbf"), expected_table());

  // The name is given in capitals although create wrote t.dbf.
  const auto shown = run_program("dbftool", {"dump", "T.DBF"}, dir.path().string());
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_EQ(shown.out, "NAME,WERT\nÖl,12.5\nAB,-0.5\n");
}

// A table marked ANSI (as GIS programs write it) and one with a .cpg file saying UTF-8 dump their
// umlauts right; the same bytes without a mark are code page 437.
TEST(dbftool, dump_honours_the_code_page_marks) {
  scratch_dir dir;
  std::string ansi = expected_table();
  // Offset 29 is the byte the fixture sets to 0x01. 0x57 is the mark this test calls ANSI, under
  // which the 1252 byte 0xD6 must dump as Ö.
  ansi[29] = 0x57;
  ansi[ansi.find('\x99')] = '\xD6'; // 1252 capital O umlaut
  write_file(dir / "ansi.dbf", ansi);
  std::string utf8 = expected_table();
  // The three bytes Ö, l and a pad blank become the two-byte UTF-8 Ö and the l, so the record
  // keeps its length of 10. The .cpg beside it, named in capitals, declares UTF-8.
  utf8.replace(utf8.find('\x99'), 3, "\xC3\x96l");
  write_file(dir / "utf8.dbf", utf8);
  write_file(dir / "UTF8.CPG", "UTF-8\n");
  std::string unmarked = ansi;
  // With the mark cleared the same byte is read as code page 437, where 0xD6 is ╓.
  unmarked[29] = 0;
  write_file(dir / "none.dbf", unmarked);

  for (const auto& [table, out] : {std::pair{"ansi.dbf", "NAME,WERT\nÖl,12.5\nAB,-0.5\n"},
                                   {"utf8.dbf", "NAME,WERT\nÖl,12.5\nAB,-0.5\n"},
                                   {"none.dbf", "NAME,WERT\n╓l,12.5\nAB,-0.5\n"}}) {
    const auto shown = run_program("dbftool", {"dump", table}, dir.path().string());
    EXPECT_EQ(shown.exit_code, 0) << table << shown.err;
    EXPECT_EQ(shown.out, out) << table;
  }
}

// Number fields of '*' hold no value: the dump leaves them empty, like blank ones. Text fields
// of '*' keep their text.
TEST(dbftool, dump_shows_numbers_of_stars_as_empty) {
  scratch_dir dir;
  // Stars in the number field SONN come out empty, stars in the text field TEXT stay as they are,
  // and " 1.50" loses its leading blank.
  db_file::create(dir / "s.dbf", {{"DATUM", 'D', 8, 0}, {"SONN", 'N', 5, 2}, {"TEXT", 'C', 3, 0}},
                  {{"19970101", "*****", "***"}, {"19970102", " 1.50", ""}, {"19970103", "", "*"}},
                  table_date{2024, 3, 7});
  const auto r = run_program("dbftool", {"dump", "s.dbf"}, dir.path().string());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "DATUM,SONN,TEXT\n19970101,,***\n19970102,1.50,\n19970103,,*\n");
}

TEST(dbftool, dump_and_create_round_trip_awkward_text) {
  scratch_dir dir;
  // '#1' is quoted, or it would read as a comment. The empty row, the doubled quotes, the line
  // break and the umlauts of Größe must all survive create and dump unchanged.
  const std::string csv = "NAME,NOTE,N\n"
                          "\"#1\",\"a,b \"\"c\"\"\",3\n"
                          ",,\n"
                          "Größe,\"two\nlines\",-1.25\n";
  write_file(dir / "layout.txt", "# the test table\nNAME,C,8\nNOTE,C,20\nN,N,6,2\n");
  write_file(dir / "rows.csv", csv);
  ASSERT_EQ(dbftool_run({"create", dir / "a.dbf", dir / "layout.txt", dir / "rows.csv"}), 0);
  ASSERT_EQ(dbftool_run({"dump", dir / "a.dbf", dir / "a.csv"}), 0);
  // dump must write exactly the quoting the input used, or the comparison fails.
  EXPECT_EQ(read_file(dir / "a.csv"), csv);
  // A second create from the dumped CSV shows the dump is valid input again.
  ASSERT_EQ(dbftool_run({"create", dir / "b.dbf", dir / "layout.txt", dir / "a.csv"}), 0);
  // The same table, whatever the date in the header.
  EXPECT_EQ(read_file(dir / "b.dbf").substr(4), read_file(dir / "a.dbf").substr(4));
}

TEST(dbftool, refuses_bad_rows_naming_the_line_and_writes_nothing) {
  scratch_dir dir;
  const std::vector<std::pair<std::string, std::string>> cases{
      {"A,N\nx,1\nlonger,2\n", "rows.csv:3"}, {"A,N\nx,1\ny,zwei\n", "not a number"},
      {"A,N\nx,12345\n", "longer"},           {"A,N\nx\n", "1 values for 2 fields"},
      {"A,X\nx,1\n", "the first row names"},  {"A,N\n\xe2\x82\xac,1\n", "code page 437"},
  };
  for (const auto& [csv, message] : cases) {
    write_file(dir / "rows.csv", csv);
    const auto r = run_program("dbftool", {"create", "t.dbf", "A,C,4;N,N,4,1", "rows.csv"},
                               dir.path().string());
    EXPECT_EQ(r.exit_code, 1) << csv;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    // Every refusal exits 1 and leaves no t.dbf behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "t.dbf")) << csv;
  }
  // Missing arguments and an unknown command exit 64, a missing table exits 1, and --help exits 0
  // with the usage text on standard output.
  EXPECT_EQ(run_program("dbftool", {"create", "t.dbf"}, dir.path().string()).exit_code, 64);
  const auto unknown = run_program("dbftool", {"frobnicate"}, dir.path().string());
  EXPECT_EQ(unknown.exit_code, 64);
  EXPECT_NE(unknown.err.find("unknown command frobnicate"), std::string::npos) << unknown.err;
  EXPECT_EQ(run_program("dbftool", {"dump", "none.dbf"}, dir.path().string()).exit_code, 1);
  const auto help = run_program("dbftool", {"--help"}, dir.path().string());
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("dbftool create"), std::string::npos);
}

} // namespace
} // namespace talix
