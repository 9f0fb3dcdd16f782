// SUNRAD: the reference tables and their interpolation, the day of the year, the radiation of
// one day, and whole runs on weather tables, in-process and through the built program.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "cp437.h"
#include "dbase_f.h"
#include "sunrad.h"
#include "test_support.h"

namespace talix::sunrad {
namespace {

using test::read_file;
using test::scratch_dir;

// Each case reads entry k of the S0 and Q0 rows, counted from 1 (hence k - 1). It checks the
// tabulated columns 50.5, 52.5 and 54.5 at entries 1, 16 and 32 and at a few inside. 49 and 55 lie
// outside the columns and must give the outer columns unchanged; for example, 49 at k=1 gives 805
// and 650, like 50.5.
TEST(table_for_latitude, tabulated_latitudes_and_the_values_beyond_them) {
  const struct {
    double phi;
    int k;
    int s0, q0;
  } cases[] = {
      {49, 1, 805, 650},      {50.5, 1, 805, 650},    {50.5, 16, 1642, 3895}, {50.5, 32, 807, 655},
      {52.5, 1, 772, 545},    {52.5, 16, 1679, 3886}, {52.5, 32, 774, 549},   {54.5, 1, 735, 444},
      {54.5, 16, 1721, 3875}, {54.5, 32, 737, 448},   {55, 1, 735, 444},      {55, 16, 1721, 3875},
      {50.5, 7, 1221, 2233},  {52.5, 24, 1190, 1968}, {54.5, 27, 873, 762},
  };
  for (const auto& c : cases) {
    const reference_table t = table_for_latitude(c.phi);
    EXPECT_EQ(t.s0[c.k - 1], c.s0) << c.phi << " k=" << c.k;
    EXPECT_EQ(t.q0[c.k - 1], c.q0) << c.phi << " k=" << c.k;
  }
  // Beyond single entries, the whole S0 row for 49 must equal that of 50.5, and the whole Q0 row
  // for 55 that of 54.5.
  EXPECT_EQ(table_for_latitude(49).s0, table_for_latitude(50.5).s0);
  EXPECT_EQ(table_for_latitude(55).q0, table_for_latitude(54.5).q0);
}

// Between two columns two degrees apart, the weight is (phi - 50.5) / 2 or (phi - 52.5) / 2. For
// 51.0 at k=1 that is 0.25, so S0 = 805 - 0.25 * (805 - 772) = 796.75, which rounds to 797.
TEST(table_for_latitude, interpolates_between_neighbours_and_rounds_halves_away_from_zero) {
  const struct {
    double phi;
    int k;
    int s0, q0;
  } cases[] = {
      {51.5, 1, 789, 598},    // 788.5 and 597.5 round up
      {53.5, 1, 754, 495},    // 753.5, 494.5
      {51.5, 7, 1222, 2183},  // 1221.5, 2183
      {53.5, 16, 1700, 3881}, // 1700, 3880.5
      {51.0, 1, 797, 624},    // 796.75, 623.75
      {54.0, 1, 744, 469},    // 744.25, 469.25
  };
  for (const auto& c : cases) {
    const reference_table t = table_for_latitude(c.phi);
    EXPECT_EQ(t.s0[c.k - 1], c.s0) << c.phi << " k=" << c.k;
    EXPECT_EQ(t.q0[c.k - 1], c.q0) << c.phi << " k=" << c.k;
  }
}

TEST(day_of_year, months_and_the_two_digit_leap_year) {
  const struct {
    int day, month, year2, n;
  } cases[] = {
      {29, 2, 96, 60}, {1, 3, 97, 60}, {1, 3, 96, 61}, {31, 12, 96, 366}, {31, 12, 97, 365},
      {31, 2, 97, 62}, {1, 3, 0, 61},  {5, 0, 97, 5},  {1, 1, 97, 1},     {22, 6, 97, 173},
  };
  for (const auto& c : cases)
    EXPECT_EQ(day_of_year(c.day, c.month, c.year2), c.n)
        << c.day << "." << c.month << "." << c.year2;
}

// S0 is held in hundredths of an hour. With n=10, S0 828 stands for 8.28 h, so s/S0 = 0.25 and Q0
// * (0.2 + 0.6 * 0.25) = 711 * 0.35 = 248.85, compared after rounding to 249. A sunshine of 0
// gives 0.2 * Q0, and a sunshine equal to S0 gives 0.8 * Q0.
TEST(global_radiation, angstroem_relation_interpolated_in_time) {
  const reference_table t = table_for_latitude(50.5);
  const struct {
    int n;
    double s, glob;
  } cases[] = {
      {10, 2.07, 249},    // S0 828, Q0 711: 248.85
      {1, 0, 130},        // first breakpoint, 0.2 * 650
      {173, 16.42, 3116}, // sunshine of S0: 0.8 * 3895
      {50, 10.31, 1127},  // halfway between 45 and 55: S0 1031, Q0 1409
      {60, 0, 335},       // Q0 1673: 334.6
      {365, 0, 130},      // Q0 649.36
      {366, 8.06, 522},   // between 356 and 367: S0 806, Q0 652.18
      {200, 5.5, 1508},
  };
  for (const auto& c : cases)
    EXPECT_EQ(global_radiation(t, c.n, c.s), c.glob) << c.n;
}

// Weather tables as the menu shell makes them, with SONN beside.
const std::vector<field_spec> weather_layout = {
    {"DATUM", 'D', 8, 0}, {"LTEM", 'N', 5, 1}, {"SONN", 'N', 5, 2}, {"GLOB", 'N', 6, 1}};
// Every table, whether expected or run on, carries this one date. The byte comparisons below can
// hold only if a run leaves the header's date as written.
constexpr table_date fixed_date{1997, 3, 1};

using rows = std::vector<std::vector<std::string>>;

// Expected tables and run tables both come from this call, so their bytes differ only where a run
// has changed them.
void write_weather(const std::string& path, const rows& r,
                   const std::vector<field_spec>& layout = weather_layout) {
  db_file::create(path, layout, r, fixed_date);
}

// A run in this process with a virtual console: the exit code and the text on the screen.
struct outcome {
  int code;
  std::string text;
};

outcome run_here(const std::vector<std::string>& args) {
  int returned = -1;
  const test::ending e = test::run_to_end([&] { returned = run(args); });
  // run_to_end reports -1 when the body returned normally; then the code is what run returned,
  // otherwise it is the code the run ended with. The transcript passes through to_utf8, so
  // messages compare with literals such as "für".
  return {e.code == -1 ? returned : e.code, to_utf8(e.transcript)};
}

// The rows cover several edge cases: the leap day 29.2.96, a SONN of "  .00" without a leading
// digit, 31.12.96 as day 366, the impossible 31.2.97 taken as day 62, month 0 taken as day 5, and
// a GLOB of 99.9 that a run must overwrite.
const rows days_in = {
    {"19960110", "  4.5", " 2.07", ""},       {"19960229", " -1.0", " 0.00", ""},
    {"19971231", "  0.3", "  .00", ""},       {"19961231", "  2.1", " 8.06", ""},
    {"19970622", " 17.9", "16.42", ""},       {"19970231", "  3.3", " 0.00", ""},
    {"19970005", "  1.1", " 0.00", "  99.9"},
};
// These are the GLOB values each row of days_in gets at 50.5 degrees, right-aligned in six
// characters with one decimal.
const std::vector<std::string> glob_50_5 = {" 249.0", " 335.0", " 130.0", " 522.0",
                                            "3116.0", " 346.0", " 135.0"};

// Takes the rows by value and sets column 3, GLOB, of the first glob.size() rows; any later rows
// keep what they had.
rows with_glob(rows r, const std::vector<std::string>& glob) {
  for (std::size_t i = 0; i < glob.size(); ++i)
    r[i][3] = glob[i];
  return r;
}

TEST(sunrad_run, fills_GLOB_of_every_record_and_leaves_everything_else) {
  scratch_dir dir;
  write_weather(dir / "expect.dbf", with_glob(days_in, glob_50_5));
  const std::string expected = read_file(dir / "expect.dbf");
  // 49 and 50 lie below the first column, so they take the 50.5 values, and all three runs must
  // write the same bytes. The table is written afresh each time, so no run sees the previous run's
  // GLOB.
  for (const char* phi : {"50.5", "49", "50"}) {
    write_weather(dir / "WETTER.DBF", days_in);
    const outcome o = run_here({dir.path().string() + "/", "WETTER", phi});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.text, "");
    EXPECT_EQ(read_file(dir / "WETTER.DBF"), expected) << phi;
  }
  // A second run finds the same values.
  EXPECT_EQ(run_here({dir.path().string() + "/", "WETTER", "50.5"}).code, 0);
  EXPECT_EQ(read_file(dir / "WETTER.DBF"), expected);
}

// Runs one after another in one process, one of them stopped by a table error, fill the same
// values; the short number message of a run ends with it.
TEST(sunrad_run, a_second_run_in_the_process_fills_what_the_first_filled) {
  scratch_dir dir;
  // Writes the table anew and returns code, screen text and resulting bytes together, so one
  // comparison covers all three.
  const auto fill = [&] {
    write_weather(dir / "WETTER.DBF", days_in);
    const outcome o = run_here({dir.path().string() + "/", "WETTER", "50.5"});
    return std::tuple{o.code, o.text, read_file(dir / "WETTER.DBF")};
  };
  const auto first = fill();
  EXPECT_EQ(std::get<0>(first), 0);
  // A blank SONN stops this run with the number message, whose short form quotes the five blanks.
  // The next fill must still match the first in code, text and bytes.
  write_weather(dir / "W.DBF", {{"19970101", "  1.0", "     ", ""}});
  EXPECT_NE(run_here({dir.path().string() + "/", "W", "50.5"}).text.find("Fehler:       ist"),
            std::string::npos);
  EXPECT_EQ(fill(), first);
  // Outside a run a number message names its field again.
  db_file w(dir / "W.DBF");
  // The failing read ends inside run_to_end, so its message can be inspected here without a run.
  const test::ending e = test::run_to_end([&] { w.get_real("SONN"); });
  EXPECT_NE(e.transcript.find("in SONN ist keine real-Zahl"), std::string::npos) << e.transcript;
}

TEST(sunrad_run, latitudes_beyond_the_outer_columns_take_them_unchanged) {
  scratch_dir dir;
  const rows r = {{"19970705", " 20.0", " 9.50", ""}, {"19971101", "  5.0", " 1.25", ""}};
  write_weather(dir / "A.DBF", r);
  write_weather(dir / "B.DBF", r);
  const std::string prefix = dir.path().string() + "/";
  EXPECT_EQ(run_here({prefix, "A", "55"}).code, 0);
  EXPECT_EQ(run_here({prefix, "B", "54.5"}).code, 0);
  // 55 takes the 54.5 column, so A and B, written alike, must end byte-equal.
  EXPECT_EQ(read_file(dir / "A.DBF"), read_file(dir / "B.DBF"));
  // and a latitude between the columns gives other values than either
  EXPECT_EQ(run_here({prefix, "B", "53.5"}).code, 0);
  // The 53.5 run has rewritten B's GLOB with values between the 52.5 and 54.5 columns.
  EXPECT_NE(read_file(dir / "A.DBF"), read_file(dir / "B.DBF"));
}

TEST(sunrad_run, names_differ_in_case_and_only_8_characters_of_the_table_name_count) {
  scratch_dir dir;
  std::filesystem::create_directory(dir.path() / "DATEN");
  write_weather(dir / "DATEN/WETTER19.DBF", days_in);
  write_weather(dir / "expect.dbf", with_glob(days_in, glob_50_5));
  // The folder comes in lower case with a closing backslash, and the name has ten characters. The
  // run must find DATEN/WETTER19.DBF through the name's first eight characters, "wetter19",
  // matched without regard to case.
  const outcome o = run_here({dir.path().string() + "/daten\\", "wetter1996", "50.5"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.text, "");
  EXPECT_EQ(read_file(dir / "DATEN/WETTER19.DBF"), read_file(dir / "expect.dbf"));
}

TEST(sunrad_run, a_table_without_GLOB_stays_untouched) {
  scratch_dir dir;
  // The layout drops its last field, GLOB, and every row drops its last value to match.
  const std::vector<field_spec> layout(weather_layout.begin(), weather_layout.end() - 1);
  rows r = days_in;
  for (auto& row : r)
    row.pop_back();
  write_weather(dir / "W.DBF", r, layout);
  const std::string before = read_file(dir / "W.DBF");
  const outcome o = run_here({dir.path().string() + "/", "W", "52.5"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.text, "");
  // With no GLOB to fill, the run succeeds silently and the bytes stay as written.
  EXPECT_EQ(read_file(dir / "W.DBF"), before);
}

// Runs elsewhere succeed with 49 and with 55, so both ends of the range are accepted. A trailing
// blank or an empty argument counts as a wrong value, not as a wrong range.
TEST(sunrad_run, refuses_the_command_line) {
  const std::string count = "\n Falsche Anzahl Parameter (<>3) fuer den Programmlauf zur\n"
                            " Umrechnung Sonnenscheindauer in Globalstrahlung.\n"
                            " Programmabbruch!\n";
  const std::string value =
      "\n Falscher Eingabewert für geographische Breite.\n Programmabbruch!\n";
  const std::string range =
      "\n Falscher Eingabebereich für geographische Breite.\n Programmabbruch!\n";
  // A wrong count cannot run (64); a latitude refused ends with TEC 3's code.
  const struct {
    std::vector<std::string> args;
    std::string text;
    int code;
  } cases[] = {
      {{}, count, 64},
      {{"x/", "W"}, count, 64},
      {{"x/", "W", "50.5", "1"}, count, 64},
      {{"x/", "W", "nord"}, value, 3},
      {{"x/", "W", "50.5 "}, value, 3},
      {{"x/", "W", ""}, value, 3},
      {{"x/", "W", "48.9"}, range, 3},
      {{"x/", "W", "55.1"}, range, 3},
      {{"x/", "W", "-52"}, range, 3},
  };
  for (const auto& c : cases) {
    const outcome o = run_here(c.args);
    EXPECT_EQ(o.code, c.code);
    // The last argument identifies the failing case; with no arguments, nothing is shown.
    EXPECT_EQ(o.text, c.text) << (c.args.empty() ? "" : c.args.back());
  }
}

TEST(sunrad_run, a_missing_table_ends_with_the_table_error_naming_it_as_given) {
  scratch_dir dir;
  // In the message, the folder keeps its backslashes and the name its case, with ".dbf" appended
  // in lower case. A missing table ends with code 1, not the 18 of a faulty table.
  const std::string prefix = dir.path().string() + "\\DATEN\\";
  const outcome o = run_here({prefix, "FEHLT", "50.5"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.text, "Fehler: " + prefix + "FEHLT.dbf nicht gefunden");
}

TEST(sunrad_run, a_table_without_DATUM_is_refused) {
  scratch_dir dir;
  db_file::create(dir / "W.DBF", {{"TAG", 'D', 8, 0}, {"SONN", 'N', 5, 2}, {"GLOB", 'N', 6, 1}},
                  {{"19970101", " 1.00", ""}}, fixed_date);
  const std::string before = read_file(dir / "W.DBF");
  // Asked for as "w", the table is found as W.DBF, but the message names it as given. The run
  // refuses before any record, so the bytes stay.
  const outcome o = run_here({dir.path().string() + "/", "w", "50.5"});
  EXPECT_EQ(o.code, 18);
  EXPECT_EQ(o.text,
            "\n In der Datei w.dbf ist das Feld DATUM nicht vorhanden\n Programmabbruch!\n");
  EXPECT_EQ(read_file(dir / "W.DBF"), before);
}

// A faulty record stops the run; the records before it keep their new values and the ones from
// it on stay as they were.
TEST(sunrad_run, a_faulty_record_stops_the_run_after_the_records_before_it) {
  const std::string conversion =
      "\n Konvertierungsfehler im Feld DATUM in Datei W.dbf. Programmabbruch!\n";
  const std::string day = "\n Fehler in der Datumsangabe für die Tagesnummer in Datei W.dbf.\n"
                          " Programmabbruch!\n";
  const std::string month = "\n Fehler in der Datumsangabe für die Monatsnummer in Datei W.dbf.\n"
                            " Programmabbruch!\n";
  // A blank DATUM, a letter O and a trailing blank fail the conversion. Days 00 and 32 fail the
  // day check, and months 13 and "-1" fail the month check, while 31 February passes, as in
  // days_in. A SONN of blanks or with a decimal comma ends with the number message quoting the
  // field's five characters.
  const struct {
    std::string datum, sonn, text;
  } cases[] = {
      {"        ", " 1.00", conversion},
      {"1997O101", " 1.00", conversion},
      {"1997010 ", " 1.00", conversion},
      {"19970100", " 1.00", day},
      {"19970132", " 1.00", day},
      {"19971301", " 1.00", month},
      {"1997-101", " 1.00", month},
      {"19970101", "     ", "Fehler:       ist keine real-Zahl"},
      {"19970101", " 1,50", "Fehler:  1,50 ist keine real-Zahl"},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    // The faulty row sits third and carries GLOB 77.7, so the comparison shows it is not
    // overwritten. The fourth row is valid but is never reached, so it keeps its blank GLOB.
    rows in = {days_in[0], days_in[1], {c.datum, "  1.0", c.sonn, "  77.7"}, days_in[4]};
    write_weather(dir / "W.DBF", in);
    // Only the first two rows get values from glob_50_5; every other row must stay as written.
    rows expect = in;
    expect[0][3] = glob_50_5[0];
    expect[1][3] = glob_50_5[1];
    write_weather(dir / "expect.dbf", expect);
    const outcome o = run_here({dir.path().string() + "/", "W", "50.5"});
    EXPECT_EQ(o.code, 18);
    EXPECT_NE(o.text.find(c.text), std::string::npos) << c.datum << "|" << o.text;
    EXPECT_EQ(read_file(dir / "W.DBF"), read_file(dir / "expect.dbf")) << c.datum;
  }
}

TEST(sunrad_run, a_table_without_SONN_ends_with_the_number_message) {
  scratch_dir dir;
  db_file::create(dir / "W.DBF", {{"DATUM", 'D', 8, 0}, {"GLOB", 'N', 6, 1}}, {{"19970101", ""}},
                  fixed_date);
  const outcome o = run_here({dir.path().string() + "/", "W", "50.5"});
  EXPECT_EQ(o.code, 18);
  // With no SONN field, the quoted value is empty, leaving two blanks between "Fehler:" and "ist".
  EXPECT_NE(o.text.find("Fehler:  ist keine real-Zahl"), std::string::npos) << o.text;
}

// A weather table from another program, with a day whose SONN is '*' (no value): the run stops
// there with the number message and a second line naming field, record and day.
TEST(sunrad_program, a_sunshine_of_stars_is_named_by_field_record_and_day) {
  scratch_dir dir;
  write_weather(dir / "W.DBF", {{"19970101", "  1.0", " 1.00", ""},
                                {"19970102", "  2.0", "*****", ""},
                                {"19970103", "  3.0", " 2.00", ""}});
  // The built program runs in the scratch folder, so "./" reaches W.DBF. Output and error are
  // joined because only the text is checked here.
  const auto r = test::run_program("sunrad", {"./", "W", "50.5"}, dir.path().string());
  const std::string shown = r.out + r.err;
  // The row with stars is the second, so the second line names record 2 and its DATUM, and gives
  // the path as passed with ".dbf" appended.
  EXPECT_NE(shown.find("Fehler: ***** ist keine real-Zahl\n"
                       "Feld SONN, Datensatz 2, DATUM 19970102, in ./W.dbf"),
            std::string::npos)
      << shown;
}

TEST(sunrad_program, runs_on_a_table_named_in_another_case) {
  scratch_dir dir;
  write_weather(dir / "WETTER.DBF", days_in);
  write_weather(dir / "expect.dbf", with_glob(days_in, glob_50_5));
  const auto r = test::run_program("sunrad", {".\\", "Wetter", "50.5"}, dir.path().string());
  EXPECT_EQ(r.exit_code, 0);
  // On success, standard output gives the count of records filled and the name as passed,
  // "Wetter", with ".dbf".
  EXPECT_EQ(r.out, "SUNRAD: GLOB in 7 Sätzen von Wetter.dbf berechnet\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(dir / "WETTER.DBF"), read_file(dir / "expect.dbf"));
}

// Where the old rule could only fail: a name that already ends in .dbf, a folder without its
// closing separator, a latitude with a decimal comma.
TEST(sunrad_program, friendlier_names_and_numbers) {
  const struct {
    std::vector<std::string> args; // run in the scratch folder, which holds daten/WETTER.DBF
  } cases[] = {
      {{"daten/", "WETTER.DBF", "50.5"}}, {{"daten/", "wetter.dbf", "50,5"}},
      {{"daten", "Wetter", "50.5"}},      {{"./daten", "WETTER.Dbf", "50,5"}},
      {{".\\daten", "wetter", "50.5"}},
  };
  // Each case gets a fresh scratch folder, so every run starts from blank GLOB values and must end
  // in the same bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
    scratch_dir dir;
    std::filesystem::create_directory(dir / "daten");
    write_weather(dir / "daten/WETTER.DBF", days_in);
    write_weather(dir / "expect.dbf", with_glob(days_in, glob_50_5));
    const auto r = test::run_program("sunrad", c.args, dir.path().string());
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(read_file(dir / "daten/WETTER.DBF"), read_file(dir / "expect.dbf"));
  }
}

TEST(sunrad_program, messages_and_exit_codes) {
  scratch_dir dir;
  // The second record's month 13 makes the "51.3" run stop with the month message after the first
  // record.
  write_weather(dir / "W.DBF",
                {{"19970101", "  1.0", " 1.00", ""}, {"19971301", "  1.0", " 1.00", ""}});
  // The refusals go to standard error, nothing to standard output.
  const struct {
    std::vector<std::string> args;
    std::string err;
    int code;
  } cases[] = {
      {{"./", "W"},
       "\n Falsche Anzahl Parameter (<>3) fuer den Programmlauf zur\n"
       " Umrechnung Sonnenscheindauer in Globalstrahlung.\n Programmabbruch!\n",
       64},
      {{"./", "W", "x"},
       "\n Falscher Eingabewert für geographische Breite.\n Programmabbruch!\n",
       3},
      {{"./", "W", "56"},
       "\n Falscher Eingabebereich für geographische Breite.\n Programmabbruch!\n",
       3},
      {{"./", "w", "51.3"},
       "\n Fehler in der Datumsangabe für die Monatsnummer in Datei w.dbf.\n Programmabbruch!\n",
       18},
  };
  // For every refusal, standard output stays empty and standard error holds exactly the whole
  // text.
  for (const auto& c : cases) {
    const auto r = test::run_program("sunrad", c.args, dir.path().string());
    EXPECT_EQ(r.exit_code, c.code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  const auto missing =
      test::run_program("sunrad", {"./", "NIX", "50.5"}, dir.path().string(), "\n");
  // The missing table ends with code 1, and the message gives the name as passed with ".dbf"
  // appended.
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("NIX.dbf nicht gefunden"), std::string::npos) << missing.err;
}

// A value too wide for GLOB is refused with the field and the record named, never cut: cut, it
// would be another number. The records before it keep their new values, the rest stays.
TEST(sunrad_run, a_value_too_wide_for_GLOB_is_refused_not_cut) {
  // In the first case, a SONN of 1e300 makes the third record's GLOB far too wide for six
  // characters. In the second case GLOB is five wide, so 3116.0 from the 22.6.97 row fails at
  // record 2, while 249.0 still fits.
  const struct {
    const char* what;
    std::vector<field_spec> layout;
    rows in;
    std::string message;
  } cases[] = {
      {"sunshine of another tool's making",
       weather_layout,
       {days_in[0], days_in[1], {"19960301", "  4.5", "1e300", ""}, days_in[3]},
       " passt nicht in das Feld GLOB (6 Zeichen), Satz 3 von W.dbf"},
      {"a narrower field",
       {{"DATUM", 'D', 8, 0}, {"LTEM", 'N', 5, 1}, {"SONN", 'N', 5, 2}, {"GLOB", 'N', 5, 1}},
       {days_in[0], days_in[4], days_in[1]},
       "Fehler: Wert 3116 passt nicht in das Feld GLOB (5 Zeichen), Satz 2 von W.dbf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    write_weather(dir / "W.DBF", c.in, c.layout);
    rows expect = c.in;
    // Both cases start with days_in[0], which fits and gets 249.0 before the failing record.
    expect[0][3] = "249.0";
    // Only in the first case is the second row days_in[1], which precedes the failure and gets
    // 335.0. In the second case the second row is the failing one and stays blank.
    if (c.in[1] == days_in[1]) expect[1][3] = "335.0";
    write_weather(dir / "expect.dbf", expect, c.layout);
    const outcome o = run_here({dir.path().string() + "/", "W", "50.5"});
    EXPECT_NE(o.text.find(c.message), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("Fehler: Wert "), std::string::npos) << o.text;
    EXPECT_EQ(read_file(dir / "W.DBF"), read_file(dir / "expect.dbf"));
  }
}

} // namespace
} // namespace talix::sunrad
