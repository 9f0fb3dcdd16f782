#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <random>
#include <thread>

#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "numtext.h"
#include "process.h"
#include "run_state.h"
#include "test_support.h"

namespace talix {
namespace {

using test::bytes;
using test::read_file;
using test::scratch_dir;
using test::write_file;

// What a program shows when a table error stops it.
struct stop {
  int code = -1;
  std::string row24; // row 24 of the screen, code page 437
  std::string transcript;
  std::string failures; // the part of the transcript written as failure text
  int bells = 0;
  int waits = 0;
};

stop expect_stop(const std::function<void()>& action, std::string_view keys = "\r") {
  virtual_presenter& v = install_virtual_console();
  v.push_keys(keys);
  stop s;
  try {
    action();
    ADD_FAILURE() << "the program did not stop";
  } catch (const process_end& e) {
    s.code = e.code();
  }
  s.row24 = con().screen().row_text(24);
  s.transcript = v.transcript;
  s.failures = v.failures;
  s.bells = v.bells;
  s.waits = v.waits;
  return s;
}

class dbase_f : public ::testing::Test {
protected:
  void SetUp() override { install_virtual_console(); }
  void TearDown() override { set_table_mapping(true); }
  const run_scope scope; // the number message a test sets ends with it
  std::string table(const std::vector<field_spec>& fields,
                    const std::vector<std::vector<std::string>>& rows,
                    const std::string& name = "t.dbf") {
    db_file::create(dir / name, fields, rows, table_date{2024, 1, 2});
    return dir / name;
  }
  // Overwrites bytes of the descriptor of field k (from 0), for what create does not write:
  // names the reader cuts, type letters other than C, N, F, D, L.
  static void patch_descriptor(const std::string& path, int k, int offset, std::string_view bytes) {
    std::string file = read_file(path);
    file.replace(static_cast<std::size_t>(32 + 32 * k + offset), bytes.size(), bytes);
    write_file(path, file);
  }
  scratch_dir dir;
};

TEST_F(dbase_f, learns_the_layout_and_hands_out_fields_unchanged) {
  const auto path = table({{"NAME", 'C', 6, 0},
                           {"K_STAB", 'N', 8, 3},
                           {"FAKTOR", 'F', 5, 1},
                           {"DATUM", 'D', 8, 0},
                           {"OK", 'L', 1, 0},
                           {"NOTIZ", 'C', 10, 0}},
                          {{cp("Böden"), "   0.125", "  1.5", "19960229", "T", "0000000012"}});
  patch_descriptor(path, 5, 11, "M");
  db_file t(path);
  EXPECT_EQ(t.dbase_version(), 3);
  EXPECT_EQ(t.fieldcount(), 6);
  EXPECT_EQ(t.headlength(), 32 + 6 * 32 + 1);
  EXPECT_EQ(t.dbrecl(), 1 + 6 + 8 + 5 + 8 + 1 + 10);
  EXPECT_EQ(t.reccount(), 1);
  EXPECT_EQ(t.recno(), 1);
  EXPECT_EQ(t.fields()[1].anfang, 7);
  EXPECT_EQ(t.fields()[5].anfang, 29);
  EXPECT_EQ(t.fields()[5].index, 6);

  EXPECT_EQ(t.field_name(2), "K_STAB");
  EXPECT_EQ(t.field_name(7), std::nullopt);
  EXPECT_EQ(t.field_name(0), std::nullopt);
  const std::vector<std::pair<const char*, feldatr>> types{
      {"NAME", feldatr::Zeichenkette}, {"K_STAB", feldatr::Zahlen},
      {"FAKTOR", feldatr::Zahlen},     {"DATUM", feldatr::db_Date},
      {"OK", feldatr::Logikwert},      {"NOTIZ", feldatr::Zeichenkette}};
  for (const auto& [name, typ] : types)
    EXPECT_EQ(t.is_field(name), typ) << name;
  EXPECT_EQ(t.is_field("name"), std::nullopt); // names are compared exactly
  EXPECT_EQ(t.get_field_len("K_STAB"), 8);
  EXPECT_EQ(t.get_field_dec("K_STAB"), 3);
  EXPECT_EQ(t.get_field_len("NONE"), 0);
  EXPECT_EQ(t.get_field_dec("NONE"), 0);

  feldatr typ = feldatr::Logikwert;
  EXPECT_EQ(t.get_field("NAME", typ), cp("Böden "));
  EXPECT_EQ(typ, feldatr::Zeichenkette);
  typ = feldatr::Logikwert;
  EXPECT_EQ(t.get_field("NONE", typ), "");
  EXPECT_EQ(typ, feldatr::Logikwert);
  EXPECT_EQ(t.get_string("DATUM"), "19960229");
  EXPECT_DOUBLE_EQ(t.get_real("K_STAB"), 0.125);
  EXPECT_DOUBLE_EQ(t.get_real("FAKTOR"), 1.5);
}

TEST_F(dbase_f, positions_only_on_records_that_exist) {
  db_file t(table({{"N", 'N', 3, 0}}, {{"1"}, {"2"}, {"3"}}));
  EXPECT_TRUE(t.skip());
  EXPECT_EQ(t.get_real("N"), 2);
  for (long bad : {0L, -1L, 4L}) {
    EXPECT_FALSE(t.go_to(bad)) << bad;
    EXPECT_EQ(t.recno(), 2);
    EXPECT_EQ(t.get_real("N"), 2);
  }
  EXPECT_TRUE(t.go_to(3));
  EXPECT_FALSE(t.skip());
  EXPECT_EQ(t.recno(), 3);
  EXPECT_EQ(t.get_real("N"), 3);
  EXPECT_TRUE(t.go_to(1));
  EXPECT_EQ(t.get_real("N"), 1);

  db_file empty(table({{"N", 'N', 3, 0}}, {}, "e.dbf"));
  EXPECT_EQ(empty.reccount(), 0);
  EXPECT_EQ(empty.recno(), 0);
  EXPECT_FALSE(empty.go_to(1));
  EXPECT_FALSE(empty.skip());
  EXPECT_FALSE(empty.locate("N", "0"));
}

TEST_F(dbase_f, get_real_follows_the_number_rule) {
  const std::vector<std::pair<std::string, std::optional<double>>> cases{
      {"     12.50", 12.5},  {"      -0.5", -0.5}, {"        +3", 3.0},  {"     1.5E2", 150.0},
      {"      2e-3", 0.002}, {"        .5", 0.5},  {"       12.", 12.0}, {"  -1.25E+1", -12.5},
      {"          ", {}},    {"      12.5", 12.5}, {"     1 2.5", {}},   {"       abc", {}},
      {"    1e5000", {}},    {"       --1", {}},   {"     1.2.3", {}},   {"        e5", {}},
      {"        1e", {}},    {"         -", {}},   {"      1,5 ", {}},
  };
  std::vector<std::vector<std::string>> rows;
  for (const auto& c : cases)
    rows.push_back({c.first});
  db_file t(table({{"X", 'N', 10, 2}}, rows));
  for (std::size_t r = 0; r < cases.size(); ++r) {
    ASSERT_TRUE(t.go_to(static_cast<long>(r) + 1));
    const auto& [text, want] = cases[r];
    if (want) {
      EXPECT_EQ(t.get_real("X"), *want) << text;
    } else {
      const stop s = expect_stop([&] { t.get_real("X"); });
      EXPECT_EQ(s.code, table_faulty) << text;
      EXPECT_EQ(s.row24, "Fehler: " + text + " in X ist keine real-Zahl") << text;
    }
  }
}

TEST_F(dbase_f, get_real_agrees_with_the_general_number_reader) {
  // Number texts of every shape the fast reading path meets or hands on, compared bit for bit.
  db_file t(table({{"X", 'N', 30, 0}}, {{"0"}}));
  std::mt19937 rng(20240102);
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int i = 0; i < 3000; ++i) {
    std::string s;
    if (pick(3) == 0) s += "+-"[pick(2)];
    for (int k = pick(21); k > 0; --k)
      s += static_cast<char>('0' + pick(10));
    if (pick(2)) s += '.';
    for (int k = pick(24); k > 0 && s.size() < 28; --k)
      s += static_cast<char>('0' + pick(10));
    if (pick(6) == 0) s += "e" + std::to_string(pick(40) - 20);
    if (pick(20) == 0) s += " x."[pick(3)];
    if (s.size() > 30) s.resize(30);
    t.replace("X", s);
    const std::string stored = t.get_string("X");
    const auto want = parse_number(stored);
    if (want) {
      const double got = t.get_real("X");
      EXPECT_EQ(got, *want) << stored;
      EXPECT_EQ(std::signbit(got), std::signbit(*want)) << stored;
    } else {
      EXPECT_EQ(expect_stop([&] { t.get_real("X"); }).code, table_faulty) << stored;
    }
  }
}

TEST_F(dbase_f, table_errors_show_in_row_24_ring_wait_for_enter_and_end_with_1_or_18) {
  db_file t(table({{"SONN", 'N', 4, 1}}, {{""}}));
  stop s = expect_stop([&] { t.get_real("SONN"); }, "x\r");
  EXPECT_EQ(s.code, 18);
  EXPECT_EQ(s.row24, "Fehler:      in SONN ist keine real-Zahl");
  EXPECT_EQ(s.transcript, "Fehler:      in SONN ist keine real-Zahl\nFeld SONN, Datensatz 1, in " +
                              (dir / "t.dbf"));
  EXPECT_EQ(s.failures, s.transcript); // for standard error in line mode
  EXPECT_EQ(s.bells, 1);
  EXPECT_EQ(s.waits, 2); // the x is passed over, Enter ends the wait

  set_number_message(number_message::without_field_name);
  s = expect_stop([&] { t.get_real("SONN"); }, "");
  EXPECT_EQ(s.code, 18);
  EXPECT_EQ(s.row24, "Fehler:      ist keine real-Zahl");
  EXPECT_EQ(s.waits, 1); // at the end of the input nobody waits
  set_number_message(number_message::with_field_name);

  // Row 24 of the current text window.
  virtual_presenter& v = install_virtual_console();
  con().window(5, 2, 70, 25);
  t.warning("Achtung");
  EXPECT_EQ(con().screen().row_text(25), "    Fehler: Achtung");
  EXPECT_EQ(v.bells, 1);

  s = expect_stop([&] { db_file missing(dir / "fehlt.dbf"); });
  EXPECT_EQ(s.code, 1); // TEC 1: file not found
  EXPECT_EQ(s.row24, "Fehler: " + (dir / "fehlt.dbf") + " nicht gefunden");
}

TEST_F(dbase_f, table_errors_end_with_1_for_a_missing_table_and_18_otherwise) {
  const std::string bad = table({{"SONN", 'N', 4, 1}}, {{""}});
  write_file(dir / "text.dbf", "kein dBase");
  stop s = expect_stop([&] { db_file missing(dir / "fehlt.dbf"); });
  EXPECT_EQ(s.code, table_missing);
  EXPECT_EQ(s.row24, "Fehler: " + (dir / "fehlt.dbf") + " nicht gefunden");
  // The message is failure text; the bell and the wait stay.
  EXPECT_EQ(s.failures, s.transcript);
  EXPECT_EQ(s.bells, 1);
  EXPECT_EQ(s.waits, 1);

  db_file t(bad);
  s = expect_stop([&] { t.get_real("SONN"); });
  EXPECT_EQ(s.code, table_faulty);
  EXPECT_EQ(s.failures,
            "Fehler:      in SONN ist keine real-Zahl\nFeld SONN, Datensatz 1, in " + bad);
  s = expect_stop([&] { t.put_value("SONN", 12345); });
  EXPECT_EQ(s.code, table_faulty);
  s = expect_stop([&] { db_file text(dir / "text.dbf"); });
  EXPECT_EQ(s.code, table_faulty);
  EXPECT_EQ(s.failures,
            "Keine dBase-Datei!\nFehler: " + (dir / "text.dbf") + " ist keine dBase-Datei");
  s = expect_stop([&] { end_on_table_error("eigene Meldung"); });
  EXPECT_EQ(s.code, table_faulty);
  EXPECT_EQ(s.failures, "Fehler: eigene Meldung");
}

TEST_F(dbase_f, number_field_text_is_what_put_value_writes) {
  const struct {
    double value;
    int length, decimals;
    std::optional<std::string> text;
  } cases[] = {
      {3.14159, 6, 2, "  3.14"},
      {-999.9, 12, 5, "  -999.90000"},
      {123456.789, 12, 5, "123456.78900"},
      {1234567.891, 12, 5, "1234567.8910"},
      {99999999999.4, 12, 5, " 99999999999"},
      {999999999999.7, 12, 5, std::nullopt},
      {NAN, 12, 5, std::nullopt},
      {INFINITY, 12, 5, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(number_field_text(c.value, c.length, c.decimals), c.text) << c.value;
}

// The short number message a program sets holds for its run only.
TEST_F(dbase_f, number_message_holds_for_one_run) {
  db_file t(table({{"SONN", 'N', 4, 1}}, {{""}}));
  const auto row24 = [&] { return expect_stop([&] { t.get_real("SONN"); }, "").row24; };
  {
    const run_scope run;
    set_number_message(number_message::without_field_name);
    EXPECT_EQ(row24(), "Fehler:      ist keine real-Zahl");
  }
  EXPECT_EQ(row24(), "Fehler:      in SONN ist keine real-Zahl");
  // Left set outside a run, it is not seen inside one, and is back after it.
  set_number_message(number_message::without_field_name);
  {
    const run_scope run;
    EXPECT_EQ(row24(), "Fehler:      in SONN ist keine real-Zahl");
  }
  EXPECT_EQ(row24(), "Fehler:      ist keine real-Zahl");
}

TEST_F(dbase_f, locate_searches_forward_from_the_current_record) {
  db_file t(table({{"KEY", 'C', 6, 0}, {"WERT", 'N', 5, 1}},
                  {{"10", "3.0"}, {"NORM", "7.0"}, {"NORM", "5.0"}, {"", ""}}));
  // A number field takes the first value not below the search value: 7 for 5.
  EXPECT_TRUE(t.locate("WERT", "5"));
  EXPECT_EQ(t.recno(), 2);
  EXPECT_TRUE(t.locate("WERT", "5")); // from the current record on
  EXPECT_EQ(t.recno(), 2);
  EXPECT_TRUE(t.go_to(1));
  EXPECT_TRUE(t.locate("WERT", "6.99999999999")); // within 1e-10 counts as reached
  EXPECT_EQ(t.recno(), 2);
  // A blank number field counts as 0.
  EXPECT_TRUE(t.go_to(3));
  EXPECT_TRUE(t.locate("WERT", "-1"));
  EXPECT_EQ(t.recno(), 3);
  EXPECT_TRUE(t.locate("WERT", "-0.5"));
  EXPECT_TRUE(t.go_to(4));
  EXPECT_TRUE(t.locate("WERT", "0"));
  EXPECT_FALSE(t.locate("WERT", "100"));
  EXPECT_EQ(t.recno(), 4);

  // "10" followed by blanks is no number, but locate finds it by its text.
  EXPECT_TRUE(t.go_to(1));
  EXPECT_EQ(expect_stop([&] { t.get_real("KEY"); }).row24,
            "Fehler: 10     in KEY ist keine real-Zahl");
  EXPECT_TRUE(t.locate("KEY", "10"));
  EXPECT_EQ(t.recno(), 1);
  EXPECT_TRUE(t.locate("KEY", "NORM   ")); // trailing blanks of the search text do not count
  EXPECT_EQ(t.recno(), 2);
  EXPECT_TRUE(t.skip());
  EXPECT_TRUE(t.locate("KEY", "NORM"));
  EXPECT_EQ(t.recno(), 3);
  EXPECT_TRUE(t.go_to(1));
  EXPECT_FALSE(t.locate("KEY", "norm"));
  EXPECT_EQ(t.recno(), 4); // the last record examined stays current
  EXPECT_TRUE(t.go_to(1));
  EXPECT_FALSE(t.locate("KEY", " 10")); // a number text keeps its leading blanks
}

TEST_F(dbase_f, writes_exactly_the_bytes_of_the_field) {
  // NAME C(4), WERT N(6,2), DATUM D(8), OK L(1): header 161 bytes, records of 20 bytes.
  const auto path =
      table({{"NAME", 'C', 4, 0}, {"WERT", 'N', 6, 2}, {"DATUM", 'D', 8, 0}, {"OK", 'L', 1, 0}},
            {{"WXYZ", "  1.00", "20240101", "T"}, {"QQ", "2.00", "20240102", "F"}});
  std::string want = read_file(path);
  ASSERT_EQ(want.size(), 161u + 2 * 20 + 1);
  {
    db_file t(path);
    t.replace("NAME", "AB");
    t.put_value("WERT", 3.14159);
    EXPECT_EQ(t.get_string("NAME"), "AB  "); // the record is read again
    EXPECT_EQ(t.get_real("WERT"), 3.14);
    ASSERT_TRUE(t.skip());
    t.replace("NAME", "ABCDEFG"); // cut to the field length
    t.replace("DATUM", "2024");   // anything but text is right-aligned
    t.replace("OK", "");
    t.replace("NONE", "X");          // no such field: nothing is written
    t.put_value("NAME", 1.0);        // not a number field: nothing is written
    t.put_value("WERT", -12345.678); // too wide: decimals give way
    EXPECT_EQ(t.recno(), 2);
  }
  want.replace(162, 4, "AB  ");
  want.replace(166, 6, "  3.14");
  want.replace(182, 4, "ABCD");
  want.replace(186, 6, "-12346");
  want.replace(192, 8, "    2024");
  want.replace(200, 1, " ");
  EXPECT_EQ(read_file(path), want);

  db_file t(path);
  const stop s = expect_stop([&] { t.put_value("WERT", 1234567.0); });
  EXPECT_EQ(s.code, table_faulty);
  EXPECT_EQ(s.transcript, "Fehler: Wert 1234567 passt nicht in das Feld WERT (6 Zeichen) von " +
                              path + "\nFeld WERT, Datensatz 1, DATUM 20240101");
  EXPECT_EQ(expect_stop([&] { t.put_value("WERT", NAN); }).code, table_faulty);
  EXPECT_EQ(read_file(path), want);
}

TEST_F(dbase_f, append_blank_writes_a_blank_record_and_the_end_mark) {
  const auto path =
      table({{"NAME", 'C', 4, 0}, {"WERT", 'N', 6, 2}}, {{"AAAA", "  1.00"}, {"BBBB", "  2.00"}});
  std::string want = read_file(path); // header 97 bytes, records of 11 bytes
  {
    db_file t(path);
    t.append_blank();
    EXPECT_EQ(t.reccount(), 3);
    EXPECT_EQ(t.recno(), 3);
    EXPECT_EQ(t.get_string("NAME"), "    ");
    t.append_blank();
    t.replace("NAME", "D");
    t.put_value("WERT", 4);
    EXPECT_TRUE(t.go_to(2));
    EXPECT_EQ(t.get_string("NAME"), "BBBB");
  }
  want[4] = 4;
  want.resize(97 + 2 * 11);
  want += std::string(11, ' ') + " D     4.00" + bytes({0x1A});
  EXPECT_EQ(read_file(path), want);

  // Header 65 bytes, records of 4 bytes; no record is current before the append.
  const std::string empty_path = table({{"N", 'N', 3, 0}}, {}, "e.dbf");
  std::string want_empty = read_file(empty_path).substr(0, 65);
  {
    db_file empty(empty_path);
    empty.replace("N", "1"); // no current record: nothing is written
    empty.append_blank();
    empty.replace("N", "7");
  }
  want_empty[4] = 1;
  want_empty += "   7" + bytes({0x1A});
  EXPECT_EQ(read_file(empty_path), want_empty);
}

TEST_F(dbase_f, reads_the_dbase2_layout) {
  // Version 2: count at byte 1, descriptors of 16 bytes from byte 8, length at 12, decimals at 13.
  std::string file = bytes({2, 2, 0, 0, 0, 0, 0, 0});
  file += "SNR" + std::string(8, '\0') + "C" + bytes({3, 0, 0, 0});
  file += "WERT" + std::string(7, '\0') + "N" + bytes({5, 1, 0, 0});
  file += bytes({0x0D}) + " ab   1.5" + " cd  -2.0" + bytes({0x1A});
  write_file(dir / "v2.dbf", file);
  {
    db_file t(dir / "v2.dbf");
    EXPECT_EQ(t.dbase_version(), 2);
    EXPECT_EQ(t.headlength(), 41);
    EXPECT_EQ(t.dbrecl(), 9);
    EXPECT_EQ(t.reccount(), 2);
    EXPECT_EQ(t.get_string("SNR"), "ab ");
    EXPECT_EQ(t.get_field_dec("WERT"), 1);
    EXPECT_TRUE(t.skip());
    EXPECT_EQ(t.get_real("WERT"), -2.0);
    t.append_blank();
    t.put_value("WERT", 7.25);
  }
  file[1] = 3;
  file.resize(41 + 18);
  file += "      7.3" + bytes({0x1A});
  EXPECT_EQ(read_file(dir / "v2.dbf"), file);
}

TEST_F(dbase_f, collects_field_names_by_the_name_rule) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"ab_C", "a"}, {"SNR", "SNR"}, {"A1_Z", "A1_Z"}, {"Xy", "X"}, {"1ST", "1ST"}, {"K-STAB", "K"},
  };
  for (const auto& [stored, name] : cases) {
    const auto path = table({{"X", 'C', 2, 0}}, {{"ok"}});
    patch_descriptor(path, 0, 0, stored + std::string(11 - stored.size(), '\0'));
    db_file t(path);
    EXPECT_EQ(t.field_name(1), name) << stored;
    EXPECT_EQ(t.get_string(name), "ok") << stored;
  }
  // Eleven name bytes without NUL run into the type letter, and at most 16 characters count.
  std::string file = read_file(table({{"X", 'C', 2, 0}}, {{"ok"}}));
  file.replace(32, 11, "ABCDEFGHIJK");
  file.replace(44, 4, "LMNO"); // field data address, normally 0
  write_file(dir / "long.dbf", file);
  db_file t(dir / "long.dbf");
  EXPECT_EQ(t.field_name(1), "ABCDEFGHIJKCLMNO");
}

TEST_F(dbase_f, computes_header_and_record_length_from_the_descriptors) {
  std::string file =
      read_file(table({{"A", 'C', 3, 0}, {"B", 'N', 4, 0}}, {{"x", "1"}, {"y", "2"}}));
  file[8] = static_cast<char>(200); // header length word
  file[10] = 99;                    // record length word
  write_file(dir / "odd.dbf", file);
  db_file t(dir / "odd.dbf");
  EXPECT_EQ(t.headlength(), 97);
  EXPECT_EQ(t.dbrecl(), 8);
  EXPECT_TRUE(t.go_to(2));
  EXPECT_EQ(t.get_string("A"), "y  ");
  EXPECT_EQ(t.get_real("B"), 2);
}

// Some writers leave bytes between the 0x0D and the first record, and their header length word
// says where the records start. Such a table reads and changes like the same table without them.
TEST_F(dbase_f, takes_the_header_length_word_where_bytes_follow_the_header_end) {
  const std::vector<field_spec> layout{{"NAME", 'C', 8, 0}, {"WERT", 'N', 6, 1}};
  const auto plain =
      table(layout, {{"Alpha", "  12.5"}, {"Beta", "   7.0"}}); // header 97, records 15
  const auto padded = [](std::string file) {
    file.insert(97, 2, '\0');
    file[8] = 99;
    return file;
  };
  const auto fields_of = [](const std::string& path) {
    db_file t(path);
    std::vector<std::string> v;
    for (long r = 1; t.go_to(r); ++r)
      for (const strlist& f : t.fields())
        v.push_back(t.get_string(f.name));
    return v;
  };
  const std::vector<std::string> want = fields_of(plain);
  const std::string with_mark = read_file(plain);
  const std::string without_mark = with_mark.substr(0, with_mark.size() - 1);
  // An append stopped before it counted its record leaves the record and the end mark after them.
  const std::string stopped_append = without_mark + std::string(15, ' ') + bytes({0x1A});
  for (const std::string& file : {with_mark, without_mark, stopped_append}) {
    write_file(dir / "pad.dbf", padded(file));
    EXPECT_EQ(db_file(dir / "pad.dbf").headlength(), 99) << file.size();
    EXPECT_EQ(fields_of(dir / "pad.dbf"), want) << file.size();
  }

  // The same changes in both tables change the same bytes.
  write_file(dir / "pad.dbf", padded(with_mark));
  for (const std::string& path : {plain, dir / "pad.dbf"}) {
    db_file t(path);
    ASSERT_TRUE(t.go_to(2));
    t.replace_fields({{"NAME", "Gamma"}, {"WERT", "   3.5"}});
    t.append_blank();
    t.replace("NAME", "Delta");
  }
  EXPECT_EQ(read_file(dir / "pad.dbf"), padded(read_file(plain)));
  EXPECT_EQ(fields_of(dir / "pad.dbf"), fields_of(plain));

  // A word one past the 0x0D of a sound table fits the file too (its records without the end
  // mark); the start after the 0x0D fits it as well and is kept.
  std::string off_by_one = with_mark;
  off_by_one[8] = 98;
  write_file(dir / "odd.dbf", off_by_one);
  EXPECT_EQ(db_file(dir / "odd.dbf").headlength(), 97);
}

TEST_F(dbase_f, handles_tables_beyond_the_old_limits) {
  // More than 65535 records: the count has 32 bits, and append_blank keeps them right.
  std::vector<std::vector<std::string>> rows;
  for (int r = 1; r <= 70000; ++r)
    rows.push_back({std::to_string(r % 1000)});
  const auto path = table({{"N", 'N', 3, 0}}, rows);
  {
    db_file t(path);
    EXPECT_EQ(t.reccount(), 70000);
    EXPECT_TRUE(t.go_to(69999));
    EXPECT_EQ(t.get_real("N"), 999);
    t.append_blank();
    EXPECT_EQ(t.recno(), 70001);
  }
  EXPECT_EQ(read_file(path).substr(4, 4), bytes({0x71, 0x11, 0x01, 0x00}));

  // 300 fields, records of 3001 bytes.
  std::vector<field_spec> fields;
  std::vector<std::string> row;
  for (int k = 1; k <= 300; ++k) {
    fields.push_back({"F" + std::to_string(k), 'N', 10, 0});
    row.push_back(std::to_string(k * 3));
  }
  db_file wide(table(fields, {row, row}, "wide.dbf"));
  EXPECT_EQ(wide.dbrecl(), 3001);
  EXPECT_EQ(wide.get_real("F300"), 900);
  EXPECT_TRUE(wide.go_to(2));
  wide.put_value("F250", 1.0);
  EXPECT_EQ(wide.get_real("F250"), 1);
  EXPECT_EQ(wide.get_real("F249"), 747);
  EXPECT_TRUE(wide.go_to(1));
  EXPECT_EQ(wide.get_real("F250"), 750);
}

TEST_F(dbase_f, refuses_files_that_are_no_tables_or_cut_off) {
  const std::string good = read_file(table({{"A", 'C', 3, 0}}, {{"x"}, {"y"}, {"z"}}));
  const std::string cut_header =
      "Fehler: Tabelle " + (dir / "bad.dbf") + cp(" ist abgeschnitten (Dateikopf unvollständig)");
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", cut_header},
      {good.substr(0, 64), cut_header},
      {good.substr(0, 50), cut_header},
      {"\x05" + good.substr(1),
       "Keine dBase-Datei!\nFehler: " + (dir / "bad.dbf") + " ist keine dBase-Datei"},
      {good.substr(0, 65 + 2 * 4 + 2),
       "Fehler: Tabelle " + (dir / "bad.dbf") +
           cp(" ist abgeschnitten (3 Datensätze angegeben, 2 vorhanden)")},
  };
  for (const auto& [content, message] : cases) {
    write_file(dir / "bad.dbf", content);
    const stop s = expect_stop([&] { db_file t(dir / "bad.dbf"); });
    EXPECT_EQ(s.code, table_faulty) << content.size();
    EXPECT_EQ(s.transcript, message) << content.size();
  }

  // Every record there but the end mark missing: a whole table.
  write_file(dir / "short.dbf", good.substr(0, good.size() - 1));
  db_file t(dir / "short.dbf");
  EXPECT_EQ(t.reccount(), 3);
  EXPECT_TRUE(t.go_to(3));
  EXPECT_EQ(t.get_string("A"), "z  ");
}

// A header has at most 65535 bytes (its length word has 16 bits): the scan for the 0x0D stops
// there, and a table whose 0x0D lies beyond is refused as cut off.
TEST_F(dbase_f, looks_for_the_header_end_within_65535_bytes) {
  std::vector<field_spec> fields;
  std::vector<std::string> row;
  for (int k = 1; k <= 2046; ++k) {
    fields.push_back({"F" + std::to_string(k), 'C', 1, 0});
    row.push_back("x");
  }
  const std::string most = read_file(table(fields, {row}, "most.dbf")); // 0x0D at 65504
  EXPECT_EQ(db_file(dir / "most.dbf").fieldcount(), 2046);

  // One descriptor more, and a byte more in the record for its field: the 0x0D lies at 65536.
  std::string file = most;
  file.insert(65504, most.substr(32, 32));
  file.insert(file.size() - 1, "y");
  write_file(dir / "over.dbf", file);
  EXPECT_EQ(expect_stop([&] { db_file t(dir / "over.dbf"); }).transcript,
            "Fehler: Tabelle " + (dir / "over.dbf") +
                cp(" ist abgeschnitten (Dateikopf unvollständig)"));
}

// A field update goes to the file as one write of the whole record, not as a copy into the
// mapping that a kill can stop halfway: killed at random moments while it rewrites long fields,
// the writer leaves every record old or new. Not checked: a field that straddles a page
// boundary, which the kernel may still cut when the kill arrives between its two pages.
TEST_F(dbase_f, a_killed_writer_leaves_every_record_old_or_new) {
  constexpr int records = 40;
  constexpr std::size_t width = 250;
  const auto path =
      table({{"T", 'C', static_cast<int>(width), 0}},
            std::vector<std::vector<std::string>>(records, {std::string(width, 'x')}));
  const long page = ::sysconf(_SC_PAGESIZE);
  std::mt19937 random(20240102);
  for (int kill = 0; kill < 100; ++kill) {
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      db_file t(path);
      for (char fill = 'a';; fill = fill == 'a' ? 'b' : 'a')
        for (long r = 1; r <= records; ++r)
          if (t.go_to(r)) t.replace("T", std::string(width, fill));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    db_file t(path);
    ASSERT_EQ(t.reccount(), records);
    for (long r = 1; r <= records; ++r) {
      ASSERT_TRUE(t.go_to(r));
      const long first = t.headlength() + (r - 1) * t.dbrecl() + 1; // the field's first byte
      if (first / page != (first + static_cast<long>(width) - 1) / page) continue;
      const std::string v = t.get_string("T");
      ASSERT_EQ(v.find_first_not_of(v[0]), std::string::npos)
          << "record " << r << " torn after kill " << kill << ": " << v;
      ASSERT_EQ(t.record()[0], ' ');
    }
  }
}

// Headers as other programs write them: the end of the descriptor list, told by 0x0D or, where
// there is none, by a 0x0A that the header length word points just past.
TEST_F(dbase_f, reads_descriptor_lists_ended_by_line_feed_where_the_header_length_says_so) {
  // A C(3), B N(4): descriptors at 32 and 64, the end byte at 96, records from 97.
  const std::string good =
      read_file(table({{"A", 'C', 3, 0}, {"B", 'N', 4, 0}}, {{"x", "1"}, {"y", "2"}}));
  const std::string cut_header =
      "Fehler: Tabelle " + (dir / "h.dbf") + cp(" ist abgeschnitten (Dateikopf unvollständig)");
  const struct {
    const char* what;
    int end_byte;    // at 96
    int header_word; // at 8
    int second;      // first byte of the second descriptor (at 64), 0 to keep 'B'
    int fields;      // -1: refused with cut_header
  } cases[] = {
      {"0x0A, word past it", 0x0A, 97, 0, 2},
      {"0x0D, word past it", 0x0D, 97, 0, 2},
      {"0x0D, word elsewhere", 0x0D, 200, 0, 2},
      {"0x0D, word past a 0x0A at 64", 0x0D, 65, 0x0A, 2}, // 0x0D ends the list: a field "\n"
      {"0x0A, word elsewhere", 0x0A, 200, 0, -1},
      {"0x0A, word at it", 0x0A, 96, 0, -1},
      {"0x0A, word past a byte off the boundary", 0x0A, 90, 0, -1},
      {"0x0A at 64 and 96, word past the first", 0x0A, 65, 0x0A, 1},
      {"0x0A at 64 and 96, word past the second", 0x0A, 97, 0x0A, 2},
  };
  for (const auto& c : cases) {
    std::string file = good;
    file[96] = static_cast<char>(c.end_byte);
    file[8] = static_cast<char>(c.header_word);
    if (c.second) file[64] = static_cast<char>(c.second);
    write_file(dir / "h.dbf", file);
    if (c.fields < 0) {
      EXPECT_EQ(expect_stop([&] { db_file t(dir / "h.dbf"); }).transcript, cut_header) << c.what;
      continue;
    }
    db_file t(dir / "h.dbf");
    EXPECT_EQ(t.fieldcount(), c.fields) << c.what;
    EXPECT_EQ(t.headlength(), c.header_word == 65 && c.fields == 1 ? 65 : 97) << c.what;
    if (c.fields == 2 && !c.second) {
      EXPECT_TRUE(t.go_to(2)) << c.what;
      EXPECT_EQ(t.get_string("A"), "y  ") << c.what;
      EXPECT_EQ(t.get_real("B"), 2) << c.what;
    }
  }
}

// Version bytes of other dBase writers keep "Keine dBase-Datei!" and say what the file seems to
// be, so the user knows to save it as dBase III.
TEST_F(dbase_f, names_what_a_table_of_another_version_seems_to_be) {
  const std::string good = read_file(table({{"A", 'C', 3, 0}}, {{"x"}}));
  const std::string head =
      "Keine dBase-Datei!\nFehler: " + (dir / "v.dbf") + " ist keine dBase-Datei";
  const auto seems = [&](const char* hex, const char* kind) {
    return head + " (Versionsbyte " + hex + ": eine " + kind +
           "-Tabelle; als dBase III ohne Memo speichern)";
  };
  const std::vector<std::pair<int, std::string>> cases{
      {0x83, seems("0x83", "dBase III mit Memo-Datei")},
      {0x04, seems("0x04", "dBase IV")},
      {0x8B, seems("0x8B", "dBase IV")},
      {0x30, seems("0x30", "FoxPro")},
      {0x31, seems("0x31", "FoxPro")},
      {0xF5, seems("0xF5", "FoxPro")},
      {0x05, head},
      {0x00, head},
  };
  for (const auto& [version, message] : cases) {
    write_file(dir / "v.dbf", static_cast<char>(version) + good.substr(1));
    EXPECT_EQ(expect_stop([&] { db_file t(dir / "v.dbf"); }).transcript, message) << version;
  }
}

// A number field of '*' (how other programs write a value that does not fit, or none) is no
// number; the message names field, record and the record's DATUM on a second line, in row 25.
TEST_F(dbase_f, a_number_of_stars_is_no_number_and_the_error_names_its_place) {
  db_file t(table({{"DATUM", 'D', 8, 0}, {"SONN", 'N', 5, 2}},
                  {{"19970101", "1.00"}, {"19970102", "*****"}}));
  EXPECT_TRUE(t.go_to(2));
  set_number_message(number_message::without_field_name);
  const stop s = expect_stop([&] { t.get_real("SONN"); });
  EXPECT_EQ(s.row24, "Fehler: ***** ist keine real-Zahl");
  EXPECT_EQ(con().screen().row_text(25),
            "Feld SONN, Datensatz 2, DATUM 19970102, in " + (dir / "t.dbf"));
  EXPECT_EQ(s.transcript, s.row24 + "\n" + con().screen().row_text(25));
  EXPECT_EQ(s.waits, 1);
  // A field the table lacks, in a table without DATUM.
  db_file plain(table({{"N", 'N', 3, 0}}, {{"1"}}, "p.dbf"));
  EXPECT_EQ(expect_stop([&] { plain.get_real("SONN"); }).transcript,
            "Fehler:  ist keine real-Zahl\nFeld SONN (fehlt), Datensatz 1, in " + (dir / "p.dbf"));
}

TEST_F(dbase_f, an_append_that_fails_leaves_a_table_that_opens) {
  const auto path = table({{"N", 'N', 4, 0}}, {{"1"}, {"2"}});
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The file may not grow: the blank record cannot be written.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int code = 1;
    try {
      db_file t(path);
      t.append_blank();
    } catch (const process_end& e) {
      code = e.code();
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), io_code::disk_write);
  db_file t(path);
  EXPECT_EQ(t.reccount(), 2);
  EXPECT_TRUE(t.go_to(2));
  EXPECT_EQ(t.get_real("N"), 2);
}

TEST_F(dbase_f, writes_reach_the_file_and_other_readers_at_once) {
  const auto path = table({{"N", 'N', 4, 0}}, {{"1"}, {"2"}});
  db_file writer(path);
  db_file reader(path); // has read ahead before the write
  writer.replace("N", "11");
  EXPECT_EQ(read_file(path).substr(66, 4), "  11");
  EXPECT_TRUE(reader.go_to(1));
  EXPECT_EQ(reader.get_real("N"), 11);
  writer.append_blank();
  EXPECT_EQ(db_file(path).reccount(), 3);

  // A table the user may only read is read; writing to it is a run-time error.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  if (::geteuid() != 0) {
    db_file read_only(path);
    EXPECT_EQ(read_only.get_real("N"), 11);
    EXPECT_EQ(expect_stop([&] { read_only.replace("N", "5"); }).code, io_code::access_denied);
  }
}

TEST_F(dbase_f, an_open_table_sees_what_another_program_wrote) {
  const auto path = table({{"N", 'N', 4, 0}}, {{"1"}, {"2"}, {"3"}});
  db_file reader(path); // record 1 read, and its neighbours with it
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    int code = 1;
    try {
      db_file writer(path);
      if (writer.go_to(2)) writer.replace("N", "22");
      code = 0;
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(reader.go_to(2));
  EXPECT_EQ(reader.get_real("N"), 22);
  reader.replace("N", "9");
  EXPECT_EQ(read_file(path).substr(65 + 5 + 1, 4), "   9");
}

TEST_F(dbase_f, reads_and_writes_alike_with_and_without_the_mapping) {
  std::string file[2];
  for (const bool mapped : {false, true}) {
    set_table_mapping(mapped);
    // Records of 100 bytes.
    const auto path = table({{"NAME", 'C', 90, 0}, {"N", 'N', 9, 2}},
                            {{"eins", "1.00"}, {"zwei", "2.00"}}, mapped ? "m.dbf" : "p.dbf");
    db_file a(path);
    db_file b(path);
    EXPECT_TRUE(a.go_to(2));
    a.replace("NAME", "ZWEI");
    EXPECT_TRUE(b.go_to(2));
    EXPECT_EQ(b.get_string("NAME").substr(0, 5), "ZWEI ") << mapped;
    // Appends that take the file far beyond the length it had at opening.
    for (int r = 3; r <= 5000; ++r) {
      a.append_blank();
      a.put_value("N", r);
    }
    EXPECT_TRUE(a.go_to(4321));
    EXPECT_EQ(a.get_real("N"), 4321) << mapped;
    a.replace("NAME", "X");
    EXPECT_EQ(db_file(path).reccount(), 5000) << mapped;
    file[mapped] = read_file(path);
  }
  EXPECT_EQ(file[0], file[1]);
  ASSERT_EQ(file[1].size(), 97u + 5000 * 100 + 1);
  EXPECT_EQ(file[1].substr(97 + 4320 * 100, 100), " X" + std::string(89, ' ') + "  4321.00");
  EXPECT_EQ(file[1].back(), 0x1A);
}

TEST_F(dbase_f, a_record_the_file_no_longer_holds_is_a_read_error) {
  for (const bool mapped : {false, true}) {
    set_table_mapping(mapped);
    // 3000 records of 9 bytes, many pages; another program cuts the file to 10 records.
    const auto path = table({{"A", 'C', 8, 0}}, std::vector(3000, std::vector<std::string>{"ABC"}));
    db_file t(path);
    ASSERT_EQ(::truncate(path.c_str(), 65 + 10 * 9), 0);
    EXPECT_TRUE(t.go_to(10));
    EXPECT_EQ(t.get_string("A"), "ABC     ");
    EXPECT_EQ(expect_stop([&] { t.go_to(2999); }).code, io_code::disk_read) << mapped;
  }
}

TEST_F(dbase_f, opens_dos_style_names_without_regard_to_case) {
  table({{"N", 'N', 4, 0}}, {{"1"}}, "WETTER.DBF");
  db_file t(dir / "wetter.dbf");
  EXPECT_EQ(t.get_real("N"), 1);
}

} // namespace
} // namespace talix
