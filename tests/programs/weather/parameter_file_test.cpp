// The generator parameter file: the writer's layout byte for byte, free-format reading, the
// checks in their order with both programs' labels, and files that end too early.
#include <gtest/gtest.h>

#include "parameter_file.h"
#include "test_support.h"
#include "weather_fixture.h"
#include "weather_screen.h"

namespace talix::weather {
namespace {

using test::station;

const generator_parameters& read_ok(const parameter_reading& r) {
  if (const auto* refusal = std::get_if<parameter_refusal>(&r)) {
    ADD_FAILURE() << "refused in row " << refusal->row;
    static const generator_parameters none;
    return none;
  }
  return std::get<generator_parameters>(r);
}

parameter_refusal refused(const parameter_reading& r) {
  if (const auto* refusal = std::get_if<parameter_refusal>(&r)) return *refusal;
  ADD_FAILURE() << "accepted";
  return {};
}

parameter_reading parse(std::string_view text,
                        parameter_reader reader = parameter_reader::wgsynth) {
  return parse_parameter_text(text, "DIR/X.per", reader);
}

// The rows of a file text, without their line ends.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

TEST(parameter_file_text, the_station_file_byte_for_byte) {
  EXPECT_EQ(parameter_file_text(station()),
            talix::test::read_file(test::fixture_path("STATION.per")));
}

TEST(parameter_file_text, eighteen_lines_of_8_character_cells_and_pStart_alone) {
  const std::vector<std::string> lines = lines_of(parameter_file_text(station()));
  ASSERT_EQ(lines.size(), 18u);
  for (int row = 0; row < 17; ++row) {
    EXPECT_EQ(lines[row].size(), 96u) << row + 1;
    EXPECT_EQ(lines[row].back(), ' ') << row + 1;
  }
  EXPECT_EQ(lines[0].substr(0, 16), "-1.0000  0.0000 ");
  EXPECT_EQ(lines[4].substr(0, 16), "  160.3   270.8 "); // radiation rows: one decimal
  EXPECT_EQ(lines[17], " 0.4000");
}

TEST(parameter_file_text, rounds_to_the_rows_decimals_and_never_cuts_a_wide_value) {
  generator_parameters p = station();
  p.ltemmitd[1] = -12.25;    // eight characters
  p.globstdw[2] = 56.44;     // one decimal
  p.alpha[3] = 0.123456;     // four decimals, half up
  p.globmitd[6] = 123456.66; // eight characters in a radiation row
  const std::vector<std::string> lines = lines_of(parameter_file_text(p));
  EXPECT_EQ(lines[1].substr(0, 17), "-12.2500 -0.8000 ");
  EXPECT_EQ(lines[1].size(), 97u);
  EXPECT_EQ(lines[6].substr(8, 8), "   56.4 ");
  EXPECT_EQ(lines[10].substr(16, 8), " 0.1235 ");
  EXPECT_EQ(lines[5].substr(39, 10), " 123456.7 ");
  EXPECT_EQ(lines[5].size(), 97u);

  // The wide values read back; radiation keeps its one decimal.
  const generator_parameters back = read_ok(parse(parameter_file_text(p)));
  EXPECT_EQ(back.ltemmitd[1], -12.25);
  EXPECT_EQ(back.ltemmitd[2], -0.8);
  EXPECT_EQ(back.globstdw[2], 56.4);
  EXPECT_EQ(back.globmitd[6], 123456.7);
  EXPECT_EQ(back.globmitd[7], 1800.3);
}

TEST(parse_parameter_text, reads_back_what_the_writer_wrote) {
  const generator_parameters p = station();
  EXPECT_EQ(read_ok(parse(parameter_file_text(p))), p);
  EXPECT_EQ(read_ok(parse(parameter_file_text(p), parameter_reader::wginfo)), p);
}

// Line ends, separators and layouts that must all read as the written file.
TEST(parse_parameter_text, free_format_reads_the_same_values) {
  const std::string written = parameter_file_text(station());
  std::string lf, cr, tabs, eof_mark;
  for (const char c : written) {
    if (c != '\r') lf += c;
    if (c != '\n') cr += c;
    tabs += c == ' ' ? '\t' : c;
  }
  eof_mark = written.substr(0, written.size() - 2) + "\x1a" + "garbage";

  // Row 1 over two lines (the rest of the second line is skipped), extra numbers after row 2's
  // twelfth value, and no line end after pStart.
  std::vector<std::string> lines = lines_of(written);
  std::string reshaped = lines[0].substr(0, 40) + "\n" + lines[0].substr(40) + " \r\n";
  reshaped += lines[1] + " 99 98 97\r\n";
  for (std::size_t i = 2; i < 17; ++i)
    reshaped += lines[i] + "\r\n";
  reshaped += "  0.4";

  const generator_parameters p = station();
  for (const std::string& text : {lf, cr, tabs, eof_mark, reshaped})
    EXPECT_EQ(read_ok(parse(text)), p);
}

TEST(parse_parameter_text, the_rest_of_a_rows_last_line_is_skipped) {
  // Row 1 ends in the middle of the first line; the numbers after it would be row 2 if they
  // were not skipped.
  std::vector<std::string> lines = lines_of(parameter_file_text(station()));
  std::string text = lines[0] + " 5 5 5 5\r\n";
  for (std::size_t i = 1; i < 18; ++i)
    text += lines[i] + "\r\n";
  EXPECT_EQ(read_ok(parse(text)), station());
}

struct check_case {
  const char* what;
  int row;
  int month;
  double value;
  const char* wgsynth;
  const char* wginfo;
};

const char* const wginfo_heading = " Message of program WGINFO.EXE:";

TEST(parse_parameter_text, each_check_with_both_programs_labels) {
  const check_case cases[] = {
      {"row 3 zero", 3, 1, 0.0, " Improper value in field ltemstdw. Execution terminated!",
       " Improper value in field ltemstdw. Execution terminated!"},
      {"row 4 negative", 4, 12, -1, " Improper value in field ltemstdd. Execution terminated!",
       " Improper value in field ltemstdd. Execution terminated!"},
      {"row 7", 7, 5, 0.0, " Improper value in field strahlstdw. Execution terminated!",
       " Improper value in field globstdw. Execution terminated!"},
      {"row 8", 8, 6, 0.0, " Improper value in field strahlstdd. Execution terminated!",
       " Improper value in field globstdd. Execution terminated!"},
      {"row 11", 11, 2, 0.0, " Improper value in field alpha. Execution terminated!",
       " Improper value in field alpha. Execution terminated!"},
      {"row 12", 12, 9, 1e-12, " Improper value in field beta. Execution terminated!",
       " Improper value in field beta. Execution terminated!"},
      {"row 13 one", 13, 3, 1.0,
       " Improper settings for the correlation values Lag0_12. Execution terminated!",
       " Improper value in the correlation values Lag0_12. Execution terminated!"},
      {"row 13 minus one", 13, 12, -1.0,
       " Improper settings for the correlation values Lag0_12. Execution terminated!",
       " Improper value in the correlation values Lag0_12. Execution terminated!"},
      {"pStart zero", 18, 0, 0.0, " Improper value for pStart. Execution terminated!",
       " Improper value for pStart. Execution terminated!"},
  };
  for (const auto& c : cases) {
    generator_parameters p = station();
    if (c.row == 18)
      p.pStart = c.value;
    else
      (p.*parameter_rows()[c.row - 1].values)[c.month] = c.value;
    const std::string text = parameter_file_text(p);
    const parameter_refusal s = refused(parse(text));
    EXPECT_EQ(s.what, parameter_refusal::kind::failed_check) << c.what;
    EXPECT_EQ(s.exit_code(), 18) << c.what;
    EXPECT_EQ(s.row, c.row) << c.what;
    EXPECT_EQ(s.month, c.month) << c.what;
    EXPECT_EQ(s.lines, std::vector<std::string>{c.wgsynth}) << c.what;
    const parameter_refusal i = refused(parse(text, parameter_reader::wginfo));
    EXPECT_EQ(i.lines, (std::vector<std::string>{wginfo_heading, c.wginfo})) << c.what;
  }
}

TEST(parse_parameter_text, values_just_inside_the_checks_pass) {
  generator_parameters p = station();
  p.ltemstdw[1] = 0.0001;
  p.globstdd[4] = 0.1;
  p.Lag0_12[12] = 0.9999;
  p.Lag0_12[1] = -0.9999;
  p.pStart = 1.5; // above 1 is not checked
  p.ltemmitw[1] = -40;
  EXPECT_EQ(read_ok(parse(parameter_file_text(p))), p);
}

TEST(parse_parameter_text, checks_run_in_file_order_and_stop_at_the_first_month) {
  generator_parameters p = station();
  p.ltemstdd[2] = 0; // row 4, checked after row 3
  p.ltemstdw[7] = 0; // row 3: found first
  p.ltemstdw[9] = 0;
  p.Lag0_12[1] = 1; // row 13, checked only after row 17
  p.alpha[4] = 0;   // row 11: found before row 13
  parameter_refusal r = refused(parse(parameter_file_text(p)));
  EXPECT_EQ(r.row, 3);
  EXPECT_EQ(r.month, 7);

  p.ltemstdw = station().ltemstdw;
  p.ltemstdd = station().ltemstdd;
  r = refused(parse(parameter_file_text(p)));
  EXPECT_EQ(r.row, 11);

  // Row 13 is checked after row 17 is read: a file that ends in row 15 is cut off, not refused
  // for its correlation.
  p.alpha = station().alpha;
  const std::string text = parameter_file_text(p);
  const std::vector<std::string> lines = lines_of(text);
  std::string cut;
  for (int i = 0; i < 14; ++i)
    cut += lines[i] + "\r\n";
  r = refused(parse(cut));
  EXPECT_EQ(r.what, parameter_refusal::kind::cut_off);
  EXPECT_EQ(r.row, 15);
  EXPECT_EQ(refused(parse(text)).row, 13);
}

// Every place a file can end before its last number (17 x 12 + 1 = 205) is refused, naming the
// file and the row.
TEST(parse_parameter_text, a_file_cut_off_anywhere_names_the_row) {
  const std::string text = parameter_file_text(station());
  std::vector<std::size_t> number_ends; // the offset after each of the 205 numbers
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != ' ' && text[i] != '\r' && text[i] != '\n' &&
        (i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\r'))
      number_ends.push_back(i + 1);
  ASSERT_EQ(number_ends.size(), 205u);
  for (std::size_t have = 0; have < 205; ++have) {
    // Cut right after the number, and inside the blanks after it.
    const std::size_t at = have == 0 ? 0 : number_ends[have - 1];
    const int row = static_cast<int>(have / 12) + 1;
    const std::size_t in_row = have % 12;
    const std::string name = row == 18 ? "pStart" : parameter_rows()[row - 1].name;
    const std::string line = " The generator parameter file DIR/X.per ends in row " +
                             std::to_string(row) + " (" + name + "), after " +
                             std::to_string(in_row) + " of " + (row == 18 ? "1" : "12") +
                             " values. Execution terminated!";
    for (const std::size_t cut : {at, have == 0 ? at : at + 1}) {
      const parameter_refusal r = refused(parse(text.substr(0, cut)));
      EXPECT_EQ(r.what, parameter_refusal::kind::cut_off) << have;
      EXPECT_EQ(r.exit_code(), 18);
      EXPECT_EQ(r.lines, std::vector<std::string>{line}) << have;
    }
  }
  const parameter_refusal info = refused(parse("", parameter_reader::wginfo));
  ASSERT_EQ(info.lines.size(), 2u);
  EXPECT_EQ(info.lines[0], wginfo_heading);
}

// Of a file beyond the reading limit, a number across the limit is not read cut in two (pStart
// 0.4000 read as 0.40 would pass): the file is refused as cut off before it.
TEST(read_parameter_file, a_number_across_the_reading_limit_is_not_read_in_part) {
  talix::test::scratch_dir dir;
  const std::string text = parameter_file_text(station());
  talix::test::write_file(dir / "X.per", text);
  const std::string path = dir / "X.per";
  const auto read_with_limit = [&](std::uint64_t limit) {
    std::optional<generator_parameters> p;
    const auto e = talix::test::run_to_end(
        [&] { p = read_parameter_file(path, parameter_reader::wgsynth, limit); });
    return std::pair{e.code, p};
  };
  const auto whole = read_with_limit(text.size());
  EXPECT_EQ(whole.first, -1);
  ASSERT_TRUE(whole.second);
  EXPECT_EQ(whole.second->pStart, 0.4);
  const std::size_t inside_p_start = text.rfind("0.4000") + 4;
  const auto cut = read_with_limit(inside_p_start);
  EXPECT_EQ(cut.first, 18);
  EXPECT_FALSE(cut.second);
}

TEST(parse_parameter_text, a_malformed_number_is_the_run_time_error_with_its_row) {
  std::string text = parameter_file_text(station());
  for (const char* bad : {"1,5", "x", "1.0.0", "--1", "1e"}) {
    std::string t = text;
    t.replace(t.find("\r\n") + 2 + 8 * 3, 7, std::string(7 - std::string(bad).size(), ' ') + bad);
    const parameter_refusal r = refused(parse(t));
    EXPECT_EQ(r.what, parameter_refusal::kind::malformed_number) << bad;
    EXPECT_EQ(r.row, 2) << bad;
    EXPECT_EQ(r.exit_code(), 106);
  }
}

} // namespace
} // namespace talix::weather
