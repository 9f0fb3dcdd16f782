// WGESTIM as a program on hostile name lists and weather tables: each row spoils a sound set of
// four years one way and names the exit code and the message on standard error. A refused run
// writes no parameter file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "hostile_input.h"
#include "test_support.h"
#include "weather_fixture.h"

using namespace talix;
using namespace talix::test;
namespace fs = std::filesystem;
namespace wt = talix::weather::test;

namespace {

// Four years of weather tables made from the stored sim files, listed in datlst.dbf.
void prepare(const fs::path& work) {
  std::vector<std::string> names;
  // Tables W1997 to W2000 come from sim1.txt to sim4.txt, each dated into its own year, so W2000
  // gets a 29 February.
  for (int j = 1; j <= 4; ++j) {
    const std::string name = "W" + std::to_string(1996 + j);
    wt::write_weather_table(
        (work / (name + ".DBF")).string(),
        wt::days_of_sim(read_file(wt::fixture_path("sim" + std::to_string(j) + ".txt")), 1996 + j));
    names.push_back(name);
  }
  // The name list is written last and holds the bare names without .DBF, in year order.
  wt::write_name_list((work / "datlst.dbf").string(), names);
}

folder_action list(std::function<void(const fs::path&)> spoil) {
  // Each spoiler gets the path, inside the work folder, of the file it breaks: list aims at
  // datlst.dbf, and year aims at W1998.DBF, the second name in the list.
  return [spoil](const fs::path& work) { spoil(work / "datlst.dbf"); };
}
folder_action year(std::function<void(const fs::path&)> spoil) {
  return [spoil](const fs::path& work) { spoil(work / "W1998.DBF"); };
}
// The name list holding `names`.
folder_action listing(std::vector<std::string> names) {
  // Rather than editing bytes, listing rewrites the whole name list as a valid table holding
  // exactly `names`, so only the names themselves are hostile.
  return
      [names](const fs::path& work) { wt::write_name_list((work / "datlst.dbf").string(), names); };
}

// Failure texts show no raw control byte: a table's bytes cannot steer the terminal.
void no_control_bytes(const run_result& r, const fs::path&) {
  // Only newline and bytes from 0x20 up pass. ESC (0x1B), NUL or a carriage return fail, while
  // 0xFF, read as an unsigned byte, is at least 0x20 and is allowed.
  for (const char ch : r.err)
    EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20)
        << "raw byte " << static_cast<int>(static_cast<unsigned char>(ch)) << " in\n"
        << r.err;
}

TEST(WgestimBadInputTest, HostileListsAndTablesAreRefusedWithoutWriting) {
  // Every run gets ./ and ./ as its two folders and EST as the parameter name, starting from the
  // folder that prepare fills.
  const hostile_program wgestim{"wgestim", {"./", "./", "EST"}, prepare};
  // Refusals of the name list are expected to name datlst.dbf, and those of a table to name W1998.
  const std::string list_faulty = "datlst.dbf";
  const std::string year_faulty = "W1998";
  check_hostile_inputs(
      wgestim,
      {
          hostile_case{"sound", {}, {}, 0, ""}.checking([](const run_result&, const fs::path& w) {
            // Unspoiled, the run must reproduce the stored EST.per byte for byte.
            EXPECT_EQ(read_bytes(w / "EST.per"), read_bytes(wt::fixture_path("EST.per")));
          }),
          hostile_case{"name list cut inside its header",
                       list([](const fs::path& t) { cut_file(t, 40); }),
                       {},
                       18,
                       list_faulty}
              .keeping_folder(),
          hostile_case{"name list cut inside a record",
                       list([](const fs::path& t) {
                         const auto h = read_dbf_header(t);
                         // The first record is left whole and the file ends 5 bytes into the
                         // second.
                         cut_file(t, h.header_length + h.record_length + 5);
                       }),
                       {},
                       18,
                       list_faulty}
              .keeping_folder(),
          hostile_case{"name list with 2^32-1 records",
                       list([](const fs::path& t) { set_dbf_records(t, 0xFFFFFFFF); }),
                       {},
                       18,
                       list_faulty}
              .keeping_folder(),
          hostile_case{"name list of random bytes",
                       list([](const fs::path& t) { write_bytes(t, random_bytes()); }),
                       {},
                       18,
                       list_faulty}
              .keeping_folder(),
          hostile_case{"empty name list",
                       list([](const fs::path& t) { cut_file(t, 0); }),
                       {},
                       18,
                       list_faulty}
              .keeping_folder(),
          hostile_case{"a folder in place of the name list",
                       list(make_folder_of),
                       {},
                       1,
                       "datlst.dbf nicht gefunden"}
              .keeping_folder(),
          hostile_case{"a table name climbing out with ..",
                       listing({"W1997", "../W1998"}),
                       {},
                       1,
                       "../W1998.dbf nicht gefunden"}
              .keeping_folder(),
          hostile_case{"an absolute table name",
                       listing({"/no/W1998"}),
                       {},
                       1,
                       "/no/W1998.dbf nicht gefunden"}
              .keeping_folder(),
          hostile_case{
              "ESC, 0xFF in a table name", listing({"W\x1B[2J\xFF"}), {}, 1, "nicht gefunden"}
              .keeping_folder()
              .checking(no_control_bytes),
          hostile_case{"weather table cut inside a record",
                       year([](const fs::path& t) {
                         const auto h = read_dbf_header(t);
                         // Forty records stay whole, and the file ends 7 bytes into the 41st
                         // record.
                         cut_file(t, h.header_length + 40 * h.record_length + 7);
                       }),
                       {},
                       18,
                       year_faulty}
              .keeping_folder(),
          hostile_case{"weather table with 2^31-1 records",
                       year([](const fs::path& t) { set_dbf_records(t, 0x7FFFFFFF); }),
                       {},
                       18,
                       year_faulty}
              .keeping_folder(),
          hostile_case{"NUL, ESC and 0xFF in LTEM",
                       year([](const fs::path& t) {
                         // Record 3's LTEM gets 4 bytes: NUL, ESC, '[' and 0xFF. The explicit
                         // length keeps the leading NUL from ending the literal.
                         put_dbf_text(t, 3, "LTEM", std::string("\x00\x1B[\xFF", 4));
                       }),
                       {},
                       18,
                       "ist keine real-Zahl"}
              .keeping_folder()
              .checking(no_control_bytes),
          // A day at or below 0.1 mm counts as dry, a negative amount included.
          hostile_case{"negative precipitation",
                       year([](const fs::path& t) { put_dbf_text(t, 3, "NIED", " -4.0"); }),
                       {},
                       0,
                       ""}
              .checking([](const run_result&, const fs::path& w) {
                // A negative amount is not refused: the run ends with 0 and writes EST.per.
                EXPECT_TRUE(fs::exists(w / "EST.per"));
              }),
          hostile_case{"a folder where the parameter file goes",
                       [](const fs::path& work) { fs::create_directory(work / "EST.per"); },
                       {},
                       5,
                       "EST.per"}
              .keeping_folder(),
      });
}

} // namespace
