// Reading result files: attributes, value columns from the "]" of the header, data lines, the
// day count; and the files that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "cp437.h"
#include "reslt_obj.h"
#include "result_files.h"
#include "test_support.h"

namespace talix::tabulate {
namespace {

using namespace test_files;

TEST(reslt_obj, attributes_columns_and_values_times_their_factor) {
  const reslt_obj r = reslt_obj::from_text("C:\\DATEN\\", "VAR1.res", sample_file());
  ASSERT_EQ(r.attributes().size(), 4u);
  const attr_rec& a = r.attributes()[0];
  EXPECT_EQ(a.nr, 1);
  EXPECT_EQ(a.name, "Nmin 0-90              ");
  EXPECT_EQ(a.typ, "(F)");
  EXPECT_EQ(a.faktor, 1.0);
  EXPECT_EQ(a.einheit, "kg N/ha");
  EXPECT_EQ(r.idxline(), std::string(40, '*'));
  // Columns 11-19, 20-29, 30-40, 41-48.
  const int a_pos[] = {11, 20, 30, 41}, flength[] = {9, 10, 11, 8};
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(r.attributes()[n].a_pos, a_pos[n]) << n;
    EXPECT_EQ(r.attributes()[n].flength, flength[n]) << n;
  }
  EXPECT_EQ(r.attributes()[1].faktor, 0.1);
  EXPECT_EQ(r.attributes()[3].faktor, 0); // blank

  ASSERT_EQ(r.zeitp().size(), 3u);
  EXPECT_EQ(r.zeitp()[0].termin(), "01.01.2001");
  EXPECT_EQ(r.zeitp()[0].jday(), 109880);
  EXPECT_EQ(r.zeitp()[2].jday(), 109882);
  EXPECT_EQ(termin_rec("1.1.2001").termin(), "1.1.2001");
  EXPECT_EQ(termin_rec("xx.01.2001").jday(), jul_day(0, 1, 2001));
  EXPECT_EQ(r.daten(0), (std::vector<double>{45.2, 0, -3.25}));
  EXPECT_EQ(r.daten(1), (std::vector<double>{1234 * 0.1, 0, 0})); // "12345 " is no number
  EXPECT_EQ(r.daten(2), (std::vector<double>{55, 0, 0}));         // the short line has none
  EXPECT_EQ(r.daten(3), (std::vector<double>{0, 0, 0}));          // factor blank
}

TEST(reslt_obj, lfdwert_compares_names_without_blanks_exactly) {
  const reslt_obj r = reslt_obj::from_text("", "VAR1.res", sample_file());
  EXPECT_EQ(r.lfdwert("Nmin0-90", 1), 45.2);
  EXPECT_EQ(r.lfdwert("Nmin0-90", 3), -3.25);
  EXPECT_EQ(r.lfdwert("Ertrag", 1), 55);
  EXPECT_EQ(r.lfdwert("NAuswaschung", 2), 0);
  // An inner blank never matches, nor does another letter case.
  EXPECT_EQ(r.lfdwert("Nmin 0-90", 1), missing_value);
  EXPECT_EQ(r.lfdwert("ertrag", 1), missing_value);
  EXPECT_EQ(r.lfdwert("Ertra", 1), missing_value);
  EXPECT_EQ(r.column("Sickerwasser"), &r.daten(1));
  EXPECT_EQ(r.column("NMIN"), nullptr);
}

TEST(reslt_obj, the_first_of_two_attributes_of_one_name_counts) {
  const std::vector<attribute> twice = {{1, "N min", "(F)", "1", "", 6},
                                        {2, "Nmin", "(F)", "2", "", 6}};
  const reslt_obj r =
      reslt_obj::from_text("", "X.res", result_file(twice, {{"01.01.2001", "1", "1"}}));
  EXPECT_EQ(r.lfdwert("Nmin", 1), 1);
}

TEST(reslt_obj, line_ends_end_of_file_byte_empty_lines_and_many_lines) {
  const std::vector<attribute> one = {{1, "W", "(F)", "1", "", 6}};
  std::vector<std::vector<std::string>> lines;
  for (int k = 1; k <= 1000; ++k)
    lines.push_back({"01.01.2001", std::to_string(k)});
  for (const char* end : {"\r\n", "\n"}) {
    const reslt_obj r = reslt_obj::from_text("", "X.res", result_file(one, lines, end));
    ASSERT_EQ(r.zeitp().size(), 1000u) << end;
    EXPECT_EQ(r.lfdwert("W", 256), 256);
    EXPECT_EQ(r.lfdwert("W", 1000), 1000);
  }
  // A DOS end-of-file byte ends the file; empty lines carry no data; the last line may lack its
  // line end.
  std::string text = result_file(one, {{"01.01.2001", "1"}, {"02.01.2001", "2"}});
  text.insert(text.size() - 2, "\r\n\r\n");
  EXPECT_EQ(reslt_obj::from_text("", "X.res", text).daten(0), (std::vector<double>{1, 2}));
  EXPECT_EQ(reslt_obj::from_text("", "X.res", text + "\x1A" + "03.01.2001     3\r\n").daten(0),
            (std::vector<double>{1, 2}));
  std::string unended = result_file(one, {{"01.01.2001", "1"}, {"02.01.2001", "2"}});
  unended.erase(unended.size() - 2);
  EXPECT_EQ(reslt_obj::from_text("", "X.res", unended).daten(0), (std::vector<double>{1, 2}));
  // Room for the values is made from the file size once; a short first line does not make it
  // many times what the file holds.
  std::vector<std::vector<std::string>> full(1000, {"01.01.2001", "45.20", "1234", "5.5", "7.5"});
  full.insert(full.begin(), {"x"});
  const reslt_obj wide = reslt_obj::from_text("", "X.res", result_file(sample_attributes(), full));
  EXPECT_EQ(wide.daten(0).size(), 1001u);
  EXPECT_LT(wide.daten(0).capacity(), 2 * 1001u);
  // A file that ends after its header has no data lines.
  EXPECT_EQ(reslt_obj::from_text("", "X.res", result_file(one, {})).zeitp().size(), 0u);
}

// Lines read through fill calls of any size: split anywhere (between CR and LF too), longer than
// the reader's buffer, ended by the end-of-file byte.
TEST(reslt_obj, the_line_reader_gives_the_same_lines_however_the_file_comes_in) {
  const std::string long_line(600 * 1024, 'x');
  const std::string text = "eins\r\nzwei\n\r\n" + long_line + "\r\nletzte\x1A" + "danach\n";
  const std::vector<std::string> expected = {"eins", "zwei", "", long_line, "letzte"};
  for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{4096}, text.size()}) {
    std::size_t pos = 0;
    reslt_obj::line_reader in([&](char* buffer, std::size_t n) {
      const std::size_t got = std::min({n, piece, text.size() - pos});
      std::copy_n(text.data() + pos, got, buffer);
      pos += got;
      return got;
    });
    std::vector<std::string> lines;
    while (!in.at_end())
      lines.emplace_back(in.next());
    EXPECT_EQ(lines, expected) << piece;
  }
}

TEST(reslt_obj, with_one_characteristic_only_its_values_are_kept) {
  const reslt_obj r = reslt_obj::from_text("", "VAR1.res", sample_file(), "Ertrag");
  EXPECT_EQ(r.daten(2), (std::vector<double>{55, 0, 0}));
  EXPECT_EQ(r.lfdwert("Ertrag", 1), 55);
  EXPECT_EQ(r.lfdwert("Unbekannt", 1), missing_value);
  EXPECT_EQ(r.zeitp().size(), 3u);
  EXPECT_THROW(r.daten(0), std::logic_error);
}

TEST(reslt_obj, files_without_header_or_with_too_few_columns_fail_their_checks) {
  const std::vector<attribute> two = {{1, "A", "(F)", "1", "", 6}, {2, "B", "(F)", "1", "", 6}};
  std::string good = result_file(two, {{"01.01.2001", "1", "2"}}, "\n");
  std::string few = good;
  few.replace(few.find("B]"), 2, "B ");
  const struct {
    std::string text, message;
  } cases[] = {
      {"", " endet vor der Zeile mit * nach den Merkmalen"},
      {"Titel\n 1  A\n", " endet vor der Zeile mit * nach den Merkmalen"},
      {"Titel\n 1  A\n****\n", " endet vor der Kopfzeile der Werte"},
      {few, ": die Kopfzeile hat weniger Felder (]) als die Datei Merkmale"},
  };
  for (const auto& c : cases) {
    const test::ending e = test::run_to_end([&] { reslt_obj::from_text("D/", "X.res", c.text); });
    EXPECT_EQ(e.code, 18) << c.text;
    EXPECT_EQ(to_utf8(test::failure_transcript()),
              "Fehler: Ergebnisdatei D/X.res" + c.message + "\n")
        << c.text;
  }
}

TEST(jul_day, counts_every_day_once_across_months_years_and_leap_days) {
  EXPECT_EQ(jul_day(1, 1, 1900), 72989);
  EXPECT_EQ(jul_day(28, 2, 2024), 118338);
  EXPECT_EQ(jul_day(29, 2, 2024), 118339);
  EXPECT_EQ(jul_day(1, 3, 2024), 118340);
  EXPECT_EQ(jul_day(31, 12, 2023), 118279);
  EXPECT_EQ(jul_day(1, 1, 2024), 118280);
  // Every day from 1 January 1901 to 31 December 2099 (every fourth year a leap year) is one
  // more than the day before.
  const int length[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  long before = jul_day(31, 12, 1900);
  for (long a = 1901; a <= 2099; ++a)
    for (long m = 1; m <= 12; ++m)
      for (long d = 1; d <= length[m - 1] + (m == 2 && a % 4 == 0); ++d) {
        const long day = jul_day(d, m, a);
        ASSERT_EQ(day, before + 1) << d << "." << m << "." << a;
        before = day;
      }
}

TEST(trimm, removes_blanks_around_and_all_blanks) {
  EXPECT_EQ(trimm("  VAR 1  "), "VAR 1");
  EXPECT_EQ(trimm("    "), "");
  EXPECT_EQ(trimm(""), "");
  EXPECT_EQ(trimmall(" N min 0-90 "), "Nmin0-90");
  EXPECT_EQ(trimmall("   "), "");
}

} // namespace
} // namespace talix::tabulate
