// SUNRAD as a program on hostile weather tables: each row spoils a sound table one way and names
// the exit code and the message on standard error. A table refused before its first record stays
// as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dbase_f.h"
#include "hostile_input.h"

using namespace talix;
using namespace talix::test;
namespace fs = std::filesystem;

namespace {

const fs::path table = "W.DBF";

folder_action with(std::function<void(const fs::path&)> spoil) {
  return [spoil](const fs::path& work) { spoil(work / table); };
}

// Three days; GLOB (N 6.1) is filled by the run.
void prepare(const fs::path& work) {
  db_file::create(
      (work / table).string(),
      {{"DATUM", 'D', 8, 0}, {"LTEM", 'N', 5, 1}, {"SONN", 'N', 5, 2}, {"GLOB", 'N', 6, 1}},
      {{"19960110", "  4.5", " 2.07", ""},
       {"19970622", " 17.9", "16.42", ""},
       {"19961231", "  2.1", " 8.06", ""}},
      table_date{1997, 3, 1});
}

// GLOB of the three days at 50.5 degrees north (tested against the reference tables elsewhere).
// The records start after the descriptors, whatever the header's length word says.
// GLOB of record `record` without its blanks: a number field holds it right-aligned, a text field
// left-aligned.
std::string glob(const fs::path& work, int record) {
  auto h = read_dbf_header(work / table);
  h.header_length = 32 + 32 * h.fields.size() + 1;
  const std::string value = read_bytes(work / table).substr(h.at(record, "GLOB"), 6);
  const auto first = value.find_first_not_of(' ');
  return first == std::string::npos ? ""
                                    : value.substr(first, value.find_last_not_of(' ') + 1 - first);
}

void filled(const run_result& r, const fs::path& work) {
  EXPECT_EQ(glob(work, 1), "249.0") << r.out << r.err;
  EXPECT_EQ(glob(work, 2), "3116.0");
  EXPECT_EQ(glob(work, 3), "522.0");
}

// Failure texts show no raw control byte: a table's bytes cannot steer the terminal.
void no_control_bytes(const run_result& r, const fs::path&) {
  for (const char ch : r.err)
    EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20)
        << "raw byte " << static_cast<int>(static_cast<unsigned char>(ch)) << " in\n"
        << r.err;
}

TEST(SunradBadInputTest, HostileWeatherTablesAreRefusedWithoutDamage) {
  const hostile_program sunrad{"sunrad", {"./", "W", "50.5"}, prepare};
  const std::string faulty = "W.dbf";
  check_hostile_inputs(
      sunrad,
      {
          hostile_case{"sound", {}, {}, 0, ""}.checking(filled),
          hostile_case{"cut inside the header",
                       with([](const fs::path& t) { cut_file(t, 100); }),
                       {},
                       18,
                       faulty}
              .keeping_folder(),
          hostile_case{"cut inside a record",
                       with([](const fs::path& t) {
                         const auto h = read_dbf_header(t);
                         cut_file(t, h.header_length + h.record_length + 10);
                       }),
                       {},
                       18,
                       faulty}
              .keeping_folder(),
          hostile_case{"record count 2^31-1",
                       with([](const fs::path& t) { set_dbf_records(t, 0x7FFFFFFF); }),
                       {},
                       18,
                       faulty}
              .keeping_folder(),
          hostile_case{"record count 2^32-1",
                       with([](const fs::path& t) { set_dbf_records(t, 0xFFFFFFFF); }),
                       {},
                       18,
                       faulty}
              .keeping_folder(),
          hostile_case{"header length beyond the file",
                       with([](const fs::path& t) { set_dbf_header_length(t, 65000); }),
                       {},
                       0,
                       ""}
              .checking(filled),
          hostile_case{"field length 255",
                       with([](const fs::path& t) { set_dbf_field_length(t, "LTEM", 255); }),
                       {},
                       18,
                       faulty}
              .keeping_folder(),
          hostile_case{"field length 0",
                       with([](const fs::path& t) { set_dbf_field_length(t, "GLOB", 0); }),
                       {},
                       18,
                       faulty}
              .keeping_folder(),
          // A field's bytes are its text whatever its type letter says.
          hostile_case{"GLOB a text field",
                       with([](const fs::path& t) { set_dbf_field_type(t, "GLOB", 'C'); }),
                       {},
                       0,
                       ""}
              .checking(filled),
          hostile_case{"DATUM a number field",
                       with([](const fs::path& t) { set_dbf_field_type(t, "DATUM", 'N'); }),
                       {},
                       0,
                       ""}
              .checking(filled),
          // SONN is taken as it stands; a negative one gives a radiation below the diffuse part.
          hostile_case{"negative sunshine",
                       with([](const fs::path& t) { put_dbf_text(t, 1, "SONN", "-2.00"); }),
                       {},
                       0,
                       ""}
              .checking([](const run_result& r, const fs::path& work) {
                EXPECT_EQ(glob(work, 1), "39.0") << r.out << r.err;
                EXPECT_EQ(glob(work, 2), "3116.0");
              }),
          hostile_case{"NUL, ESC and 0xFF in SONN",
                       with([](const fs::path& t) {
                         put_dbf_text(t, 1, "SONN", std::string("\x00\x1B[\xFF", 4));
                       }),
                       {},
                       18,
                       "Feld SONN, Datensatz 1"}
              .keeping_folder()
              .checking(no_control_bytes),
          hostile_case{"ESC and 0xFF in DATUM",
                       with([](const fs::path& t) {
                         put_dbf_text(t, 1, "DATUM", std::string("1997\x1B[\xFF\x00", 8));
                       }),
                       {},
                       18,
                       "DATUM"}
              .keeping_folder()
              .checking(no_control_bytes),
          hostile_case{"random bytes",
                       with([](const fs::path& t) { write_bytes(t, random_bytes()); }),
                       {},
                       18,
                       faulty}
              .keeping_folder(),
          hostile_case{
              "empty file", with([](const fs::path& t) { cut_file(t, 0); }), {}, 18, faulty}
              .keeping_folder(),
          hostile_case{"a folder in its place", with(make_folder_of), {}, 1, "W.dbf nicht gefunden"}
              .keeping_folder(),
      });
}

} // namespace
