// The print file reader: headers, the skipped lines, data lines and their numbers, sections and
// field numbers, the failure on files without data, and the selection numbering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characteristics.h"
#include "numtext.h"
#include "printfile.h"
#include "printfile_samples.h"

namespace talix::resgraph {
namespace {

using sample::data_line;
using sample::header;

// Joins the date text of every day read, in reading order, each followed by a blank.
std::string dates(const print_data& d) {
  std::string s;
  for (const dayrec& r : d.days())
    s += std::string(r.date_text()) + " ";
  return s;
}

// Per the cases, a date needs a two-digit day and month, full stops after each, exactly two year
// characters, and a day that exists in that month. So 29.02 passes for the years 84, 00 and 24 but
// not 85.
TEST(date_ch2, days_of_the_month_leap_years_and_the_full_stops) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"01.01.84", true},  {"31.01.84", true},  {"32.01.84", false},  {"30.04.84", true},
      {"31.04.84", false}, {"00.05.84", false}, {"15.13.84", false},  {"15.00.84", false},
      {"28.02.85", true},  {"29.02.85", false}, {"29.02.84", true},   {"29.02.00", true},
      {"29.02.24", true},  {"30.02.84", false}, {"31.12.99", true},   {"15.06.  ", true},
      {"29.02.  ", true}, // a year that is no number counts as 0, a leap year
      {"15-06-84", false}, {"15.06.8", false},  {"15.06.841", false}, {"1 .06.84", false},
      {"xx.06.84", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(date_ch2(c.text), c.ok) << c.text;
}

// Text before the first header and the undated line between sections are ignored. The two lines
// right after the first header are skipped, while the blank lines after the second header are
// simply not data.
TEST(read_print_file, two_fields_with_sections_counts_names_and_dates) {
  const std::string file =
      "Kopfzeile des Modells\n" + header(84, "  ___10 ") + "Spalten\n" + "Einheiten\n" +
      data_line("01.01.", {1, 1.5}) + data_line("02.01.", {2, 2.5}) + "Zwischentext ohne Datum\n" +
      header(85, "  ___10 ") + "\n\n" + data_line("01.01.", {1, 3}) + header(84, "  ___20 ") +
      data_line("05.01.", {5, 4}) + data_line("06.01.", {6, 5}) + data_line("07.01.", {7, 6});
  print_data d;
  ASSERT_TRUE(read_print_file(file, d));
  // Each date takes its year from the header above it, so 01.01. becomes 01.01.84 in the first
  // section and 01.01.85 in the second.
  EXPECT_EQ(dates(d), "01.01.84 02.01.84 01.01.85 05.01.84 06.01.84 07.01.84 ");
  ASSERT_EQ(d.sections().size(), 3u);
  const struct {
    std::size_t first;
    int count, field;
    const char* name;
  } want[] = {{0, 2, 1, "  ___10 "}, {2, 1, 1, "  ___10 "}, {3, 3, 2, "  ___20 "}};
  for (std::size_t s = 0; s < 3; ++s) {
    EXPECT_EQ(d.sections()[s].first, want[s].first) << s;
    EXPECT_EQ(d.sections()[s].count, want[s].count) << s;
    EXPECT_EQ(d.sections()[s].field, want[s].field) << s;
    EXPECT_EQ(d.sections()[s].name, want[s].name) << s;
    EXPECT_EQ(d.sections()[s].sel, 0) << s;
  }
  EXPECT_EQ(d.field_count(), 2);
  // first_day and last_day of a field span all its sections: field 1 runs from 1984 into 1985.
  EXPECT_EQ(d.first_day(1).date_text(), "01.01.84");
  EXPECT_EQ(d.last_day(1).date_text(), "01.01.85");
  EXPECT_EQ(d.first_day(2).date_text(), "05.01.84");
  EXPECT_EQ(d.last_day(2).date_text(), "07.01.84");
  EXPECT_EQ(d.field_name(2), "  ___20 ");
  // Day index 1 is 02.01.84. Its characteristic 1 is read from token 2, the 2.5.
  EXPECT_EQ(d.value(1, 1), 2.5);
}

TEST(read_print_file, tokens_go_to_their_characteristics) {
  // Token t holds t + 0.25, so every place shows where it came from (and the line stays within
  // 131 columns).
  std::vector<double> tokens;
  for (int t = 1; t <= token_count; ++t)
    tokens.push_back(t + 0.25);
  print_data d;
  ASSERT_TRUE(read_print_file(header(84, "A") + "\n\n" + data_line("01.02.", tokens), d));
  const dayrec& r = d.days().at(0);
  // day is token 1 rounded (1.25 gives 1), not the day of the year of 01.02., which would be 32.
  EXPECT_EQ(r.day, 1);
  // Characteristic k comes from token_of[k - 1]; the real ones keep their fraction.
  const int token_of[characteristic_count] = {2, 3, 12, 13, 15, 16, 14, 20, 4, 5,
                                              6, 7, 8,  9,  10, 11, 17, 18, 19};
  const bool real[characteristic_count] = {true,  false, false, false, false, false, false,
                                           false, true,  true,  false, false, false, false,
                                           false, false, true,  false, false};
  for (int k = 1; k <= characteristic_count; ++k)
    EXPECT_EQ(d.value(0, k), token_of[k - 1] + (real[k - 1] ? 0.25 : 0)) << k;
}

// Real characteristics keep the number as read. Whole ones round halves away from zero and clamp
// to the int range, so 123456789012.345 gives 2147483647 and -3e9 gives the lowest int. Text that
// is no number, such as 1,5 or abc, counts as 0 in both.
TEST(read_print_file, token_texts_rounding_and_missing_numbers) {
  const struct {
    const char* token;
    double c1; // real: the number as it reads
    int c2;    // whole: rounded halves away from zero
  } cases[] = {
      {"2.5", 2.5, 3},
      {"-2.5", -2.5, -3},
      {"0.1", 0.1, 0},
      {"1e3", 1000, 1000},
      {"+3", 3, 3},
      {"1,5", 0, 0},
      {"abc", 0, 0},
      {"-0.49", -0.49, 0},
      {"123456789012.345", 123456789012.345, 2147483647},
      {"12.", 12, 12},
      {"1E-2", 0.01, 0},
      {"99999.99", 99999.99, 100000},
      {"-3e9", -3e9, -2147483647 - 1},
  };
  for (const auto& c : cases) {
    // The line holds the date, the day token 1 and the token twice. Characteristic 1 (token 2,
    // real) and characteristic 2 (token 3, whole) therefore read the same text.
    const std::string line = std::string(7, ' ') + "01.01. 1 " + c.token + " " + c.token + "\n";
    print_data d;
    ASSERT_TRUE(read_print_file(header(84, "A") + "\n\n" + line, d)) << c.token;
    EXPECT_EQ(d.value(0, 1), c.c1) << c.token;
    EXPECT_EQ(d.value(0, 2), c.c2) << c.token;
    // Whatever the fast path reads must equal the system's number rule.
    EXPECT_EQ(d.value(0, 1), parse_number(c.token).value_or(0.0)) << c.token;
    // Characteristic 8 comes from token 20, which this short line lacks.
    EXPECT_EQ(d.value(0, 8), 0) << "missing tokens are 0";
  }
}

// A blank in front of a day or month digit reads as 0, so " 5. 3." shows as 05.03.84. Four-digit
// header years keep their last two digits, so 2000 shows as 00 and 2023 as 23.
TEST(read_print_file, dates_with_blanks_years_of_both_centuries_and_the_leap_day) {
  print_data d;
  const std::string file =
      header(84, "A") + "\n\n" + data_line(" 5. 3.", {65}) + data_line("29.02.", {60}) +
      header(85, "A") + data_line("29.02.", {60}) + data_line("01.03.", {60}) + header(2000, "A") +
      data_line("29.02.", {60}) + header(2024, "A") + data_line("29.02.", {60}) +
      header(2023, "A") + data_line("29.02.", {60}) + data_line("31.12.", {365});
  ASSERT_TRUE(read_print_file(file, d));
  // The 29th of February is a day in 84, 00 and 24 and no data line in 85 and 23.
  EXPECT_EQ(dates(d), "05.03.84 29.02.84 01.03.85 29.02.00 29.02.24 31.12.23 ");
}

// Without "Jahr:" the two year characters stay blank, so the date reads "01.01.  " followed by the
// separator blank from dates().
TEST(read_print_file, a_header_without_a_year_leaves_the_year_blank) {
  print_data d;
  ASSERT_TRUE(read_print_file(sample::header_line("  Programmschritt :   1   Schlag: A") + "\n\n" +
                                  data_line("01.01.", {1}),
                              d));
  EXPECT_EQ(dates(d), "01.01.   ");
}

// The two lines after the first header are dropped even though they are data lines. The second
// header skips nothing, so 04.01. and 05.01. both count.
TEST(read_print_file, the_two_lines_after_the_first_header_are_skipped_whatever_they_hold) {
  print_data d;
  ASSERT_TRUE(read_print_file(header(84, "A") + data_line("01.01.", {1}) +
                                  data_line("02.01.", {2}) + data_line("03.01.", {3}) +
                                  header(84, "A") + data_line("04.01.", {4}) +
                                  data_line("05.01.", {5}),
                              d));
  EXPECT_EQ(dates(d), "03.01.84 04.01.84 05.01.84 ");
}

TEST(read_print_file, field_numbers_follow_the_names) {
  // Same name twice: one field, two sections. Another name: the next number. The first name
  // again: a third number. A header whose field has no data line uses up no number.
  const std::string file = header(84, "A") + "\n\n" + data_line("01.01.", {1}) + header(85, "A") +
                           data_line("01.01.", {1}) + header(84, "B") + data_line("01.01.", {1}) +
                           header(84, "C") + header(84, "A") + data_line("01.01.", {1}) +
                           header(84, "D") + "Fusszeile\n";
  print_data d;
  ASSERT_TRUE(read_print_file(file, d));
  std::vector<int> fields;
  for (const secrec& s : d.sections())
    fields.push_back(s.field);
  // Header C has no data line, so it gives neither a section nor a number. The A after B becomes
  // field 3, and its name is A padded to 8 characters.
  EXPECT_EQ(fields, (std::vector<int>{1, 1, 2, 3}));
  EXPECT_EQ(d.field_count(), 3);
  EXPECT_EQ(d.field_name(3), "A       ");

  // A name back after another field's header without data is a new field all the same; the
  // same name's header without data between two sections is not.
  const std::string back = header(84, "A") + "\n\n" + data_line("01.01.", {1}) + header(85, "B") +
                           header(86, "A") + data_line("01.01.", {2}) + header(87, "A") +
                           header(88, "A") + data_line("01.01.", {3});
  // The same print_data is read again, and the old sections are replaced, not added to: only the
  // three new ones remain.
  ASSERT_TRUE(read_print_file(back, d));
  fields.clear();
  for (const secrec& s : d.sections())
    fields.push_back(s.field);
  EXPECT_EQ(fields, (std::vector<int>{1, 2, 2}));
}

TEST(read_print_file, files_without_data_are_refused_and_keep_what_was_read) {
  const std::string good = header(84, "A") + "\n\n" + data_line("01.01.", {1, 7});
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"no header", data_line("01.01.", {1}) + data_line("02.01.", {2})},
      {"header without blank and colon",
       sample::header_line("  Programmschritt:  1   Jahr: 1984   Schlag: A") + "\n\n" +
           data_line("01.01.", {1})},
      {"no data line after the header", header(84, "A") + "\n\n" + "Text\n" + header(85, "A")},
      {"data only in the skipped lines",
       header(84, "A") + data_line("01.01.", {1}) + data_line("02.01.", {2})},
      {"only bad dates", header(84, "A") + "\n\n" + data_line("31.04.", {1}) +
                             data_line("00.05.", {1}) + data_line("15.13.", {1})},
  };
  // Each case first fills d from the good file and selects field 1. After the failed read the
  // checks can then tell that the day, its value and the selection stayed as they were.
  for (const auto& c : cases) {
    print_data d;
    ASSERT_TRUE(read_print_file(good, d));
    d.select({1});
    EXPECT_FALSE(read_print_file(c.file, d)) << c.what;
    ASSERT_EQ(d.days().size(), 1u) << c.what;
    EXPECT_EQ(d.value(0, 1), 7) << c.what;
    EXPECT_EQ(d.highest_selection(), 1) << c.what;
  }
}

TEST(read_print_file, a_single_data_line_at_the_end_of_the_file_is_read) {
  for (const char* end : {"", "\n", "\r\n"}) {
    std::string file = header(84, "A") + "\n\n" + data_line("01.01.", {1, 2});
    // Drops the data line's "\n" so the file can end with no line end, LF or CR LF.
    file.resize(file.size() - 1);
    file += end;
    print_data d;
    ASSERT_TRUE(read_print_file(file, d)) << "line end '" << end << "'";
    EXPECT_EQ(d.days().size(), 1u);
    EXPECT_EQ(d.value(0, 1), 2);
  }
}

TEST(read_print_file, dos_line_ends_long_lines_and_the_end_of_file_byte) {
  std::string line = data_line("01.01.", {1, 2, 3});
  line.pop_back();
  // Column 131 ends the line: "45" at columns 130..131 is read as 45, the "6" after it is lost.
  line.resize(129, ' ');
  line += "456\r\n";
  // The 0x1A byte ends the reading, so the 03.01. line after it gives no day.
  const std::string file = header(84, "A") + "\r\n\r\n" + line + data_line("02.01.", {2}) + "\x1A" +
                           data_line("03.01.", {3});
  print_data d;
  ASSERT_TRUE(read_print_file(file, d));
  EXPECT_EQ(dates(d), "01.01.84 02.01.84 ");
  // Characteristic 9 comes from token 4, the "45" cut at column 131. Characteristic 2 comes from
  // token 3, the 3.
  EXPECT_EQ(d.value(0, 9), 45);
  EXPECT_EQ(d.value(0, 2), 3);
}

// Everything read, as text: dates and days, sections, and the characteristics in `wanted`.
std::string contents(const print_data& d, characteristic_set wanted) {
  std::string s;
  for (const secrec& sec : d.sections())
    s += "[" + std::to_string(sec.field) + " " + sec.name + " " + std::to_string(sec.count) + "]";
  for (std::size_t i = 0; i < d.days().size(); ++i) {
    s += "\n" + std::string(d.days()[i].date_text()) + " " + std::to_string(d.days()[i].day);
    for (int k = 1; k <= characteristic_count; ++k)
      if (wanted.has(k)) s += " " + std::to_string(d.value(i, k));
  }
  return s;
}

TEST(print_reader, pieces_of_any_size_and_single_characteristics_read_the_same) {
  // CR LF and LF lines, a line longer than 131 columns (cut, with a CR at column 132 on another),
  // numbers off the fast path, missing numbers, and text after the end-of-file byte.
  std::vector<double> tokens;
  for (int t = 1; t <= token_count; ++t)
    tokens.push_back(t * 1.5 - 7);
  std::string long_line = data_line("03.01.", tokens);
  long_line.pop_back();
  long_line.resize(129, ' ');
  // Columns 130 and 131 take "45"; the "67 8" beyond column 131 is not read.
  long_line += "4567 8\n";
  std::string cr_at_132 = data_line("04.01.", {4, 2});
  cr_at_132.pop_back();
  cr_at_132.resize(131, ' ');
  cr_at_132 += "\r 9\r\n";
  const std::string file = "Vorspann\r\n" + header(84, "A") + "\r\n\r\n" +
                           data_line("01.01.", tokens) + data_line("02.01.", {2, 1e3, -0.5}) +
                           long_line + cr_at_132 + "       05.01. 5 abc 2,5 +3 1E1 12.\r\n" +
                           header(85, "B") + data_line("01.01.", {1, -2.5, 99999.99, 7}) +
                           "       02.01. 2 8\x1A" + data_line("03.01.", {3});
  print_data whole;
  ASSERT_TRUE(read_print_file(file, whole));
  const std::string expected = contents(whole, characteristic_set::all());
  // Five days of field A and two of B; the line after the 0x1A byte is not read.
  ASSERT_EQ(whole.days().size(), 7u);

  // Feeding the text in pieces of 1 to 4096 bytes, including sizes around the 131-column limit,
  // must give exactly what the whole-file read gives.
  for (const std::size_t size : {1, 2, 7, 64, 131, 132, 133, 4096}) {
    print_reader reader;
    for (std::size_t pos = 0; pos < file.size(); pos += size)
      reader.feed(std::string_view(file).substr(pos, size));
    print_data d;
    ASSERT_TRUE(reader.finish(d)) << size;
    EXPECT_EQ(contents(d, characteristic_set::all()), expected) << "pieces of " << size;
  }
  for (int k = 1; k <= characteristic_count; ++k) {
    print_data d;
    ASSERT_TRUE(read_print_file(file, d, characteristic_set::only(k)));
    EXPECT_EQ(contents(d, characteristic_set::only(k)),
              contents(whole, characteristic_set::only(k)))
        << k;
    // With only characteristic k read, asking for any other one throws.
    EXPECT_THROW(d.value(0, k == 1 ? 2 : 1), std::out_of_range) << k;
  }
}

TEST(print_data, selection_numbers_follow_the_field_order) {
  const std::string file = header(84, "F1") + "\n\n" + data_line("01.01.", {1}) + header(85, "F1") +
                           data_line("01.01.", {1}) + header(84, "F2") + data_line("01.01.", {1}) +
                           header(84, "F3") + data_line("01.01.", {1}) + header(85, "F3") +
                           data_line("01.01.", {1}) + data_line("02.01.", {2});
  print_data d;
  ASSERT_TRUE(read_print_file(file, d));
  EXPECT_EQ(d.highest_selection(), 0);
  // Selection numbers follow field order, not argument order. Field 1 gets 1 and field 3 gets 2 in
  // both its sections, while field 2 stays 0.
  d.select({3, 1});
  std::vector<int> sel;
  for (const secrec& s : d.sections())
    sel.push_back(s.sel);
  EXPECT_EQ(sel, (std::vector<int>{1, 1, 0, 2, 2}));
  EXPECT_EQ(d.nsel(), 2);
  EXPECT_EQ(d.highest_selection(), 2);
  EXPECT_TRUE(d.is_selected(3));
  EXPECT_FALSE(d.is_selected(2));
  ASSERT_EQ(d.selected_sections(2).size(), 2u);
  // Selection 2 is field 3, whose second section holds two days. Selection 3 does not exist, so it
  // yields no sections.
  EXPECT_EQ(d.selected_sections(2)[1].count, 2);
  EXPECT_EQ(d.selected_sections(1).size(), 2u);
  EXPECT_TRUE(d.selected_sections(3).empty());

  // A new file starts unselected; the count stays until the next selection recounts it.
  ASSERT_TRUE(read_print_file(file, d));
  EXPECT_EQ(d.highest_selection(), 0);
  EXPECT_EQ(d.nsel(), 2);
  d.select({});
  EXPECT_EQ(d.nsel(), 0);
}

} // namespace
} // namespace talix::resgraph
