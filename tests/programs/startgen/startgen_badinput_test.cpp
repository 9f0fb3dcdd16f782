// STARTGEN as a program on hostile tables and catalogs: each row spoils the sound test database
// one way and names the exit code and the message on standard error. A refused run leaves the
// field table and the catalog as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "hostile_input.h"
#include "soil_fixture.h"

using namespace talix;
using namespace talix::test;
namespace fs = std::filesystem;

namespace {

// Wraps a spoiling step so it gets the path of FDATEST.DBF inside the run's work folder, so each
// row only says what it does to that one table.
folder_action fda(std::function<void(const fs::path&)> spoil) {
  // The closure holds its own copy of the std::function, so the action stays usable after fda has
  // returned.
  return [spoil](const fs::path& work) { spoil(work / "FDATEST.DBF"); };
}

// The sound run of ___10 (the first record) again.
void appended(const run_result& r, const fs::path& work) {
  // The program's standard output and error are printed only when the size check fails, so a wrong
  // catalog size shows what the run reported.
  EXPECT_EQ(fs::file_size(work / "S__TEST.stc"), 2u * 885) << r.out << r.err;
  // Record 1 is field ___10, and its STATUSANF reading "1" shows the run pointed the record at the
  // element it appended.
  EXPECT_EQ(field_text((work / "FDATEST.DBF").string(), 1, "STATUSANF"), "1");
}

// Failure texts show control bytes as visible placeholders: a table's text cannot steer the
// terminal.
void no_control_bytes(const run_result& r, const fs::path&) {
  // Bytes are compared as unsigned char, so 0x80 to 0xFF pass and only control bytes other than
  // newline fail; tab fails too. For example, ESC is 0x1B, which is 27 and below 0x20, so it is
  // reported as "raw byte 27".
  for (const char ch : r.err)
    EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20)
        << "raw byte " << static_cast<int>(static_cast<unsigned char>(ch)) << " in\n"
        << r.err;
}

// Every row with a nonzero exit code is marked keeping_folder, which holds the promise that a
// refused run leaves the tables as they were. The rows that end with 0, the sound one and the two
// the program tolerates, check the appended status instead.
TEST(StartgenBadInputTest, HostileTablesAndCatalogsAreRefusedWithoutChangingThem) {
  // Each work folder starts from the sound default database. S=___10 picks the first record, and
  // PTH=./ makes the tables resolve against the run's working directory, so the spoiling actions
  // find the files written here.
  const hostile_program startgen{"startgen",
                                 {"DB=TEST", "S=___10", "PTH=./"},
                                 [](const fs::path& work) { default_db().write(work.string()); }};
  // Rows that refuse a spoiled field table expect only its file name in the message, not a full
  // German text.
  const std::string fda_faulty = "FDATEST.DBF";
  check_hostile_inputs(
      startgen,
      {
          hostile_case{"sound", {}, {}, 0, ""}.checking(appended),
          hostile_case{"field table cut inside its header",
                       fda([](const fs::path& t) { cut_file(t, 100); }),
                       {},
                       18,
                       fda_faulty}
              .keeping_folder(),
          hostile_case{"field table cut inside a record",
                       fda([](const fs::path& t) {
                         // The header is read first so the cut point follows the real layout
                         // instead of a fixed offset.
                         const auto h = read_dbf_header(t);
                         // dBASE records start at header_length, so this offset keeps record 1
                         // whole and ends the file 10 bytes into record 2, while the header still
                         // counts the records that are gone.
                         cut_file(t, h.header_length + h.record_length + 10);
                       }),
                       {},
                       18,
                       fda_faulty}
              .keeping_folder(),
          hostile_case{"record count 2^31-1",
                       fda([](const fs::path& t) { set_dbf_records(t, 0x7FFFFFFF); }),
                       {},
                       18,
                       fda_faulty}
              .keeping_folder(),
          hostile_case{"record count 2^32-1",
                       fda([](const fs::path& t) { set_dbf_records(t, 0xFFFFFFFF); }),
                       {},
                       18,
                       fda_faulty}
              .keeping_folder(),
          // The descriptors and their end mark give the layout; the word is only a hint.
          hostile_case{"header length beyond the file",
                       fda([](const fs::path& t) { set_dbf_header_length(t, 65000); }),
                       {},
                       0,
                       ""}
              .checking(appended),
          hostile_case{"field length 255",
                       fda([](const fs::path& t) { set_dbf_field_length(t, "STANDORT", 255); }),
                       {},
                       18,
                       fda_faulty}
              .keeping_folder(),
          hostile_case{"field length 0",
                       fda([](const fs::path& t) { set_dbf_field_length(t, "SNR", 0); }),
                       {},
                       18,
                       fda_faulty}
              .keeping_folder(),
          hostile_case{"negative field number",
                       fda([](const fs::path& t) { put_dbf_text(t, 1, "SNR", "  -1"); }),
                       {},
                       100,
                       "FDATEST.DBF nicht vorhanden"}
              .keeping_folder(),
          hostile_case{"negative field on the command line",
                       {},
                       {"DB=TEST", "S=-5", "PTH=./"},
                       100,
                       "FDATEST.DBF nicht vorhanden"}
              .keeping_folder(),
          // A number field's bytes are its text: the site is found by them.
          hostile_case{"number field where the site name is read",
                       fda([](const fs::path& t) { set_dbf_field_type(t, "STANDORT", 'N'); }),
                       {},
                       0,
                       ""}
              .checking(appended),
          hostile_case{"date field holding text",
                       fda([](const fs::path& t) { put_dbf_text(t, 1, "STARTDAT", "heute!!!"); }),
                       {},
                       18,
                       "Fehler: heute!!! ist kein Datum (STARTDAT)"}
              .keeping_folder(),
          hostile_case{"NUL, ESC and 0xFF in the site name",
                       fda([](const fs::path& t) {
                         // The string is built with an explicit length of 8 (L, O, NUL, ESC, '[',
                         // '2', 'J', 0xFF) so that the NUL stays in it; a plain literal would end
                         // at the NUL. ESC [2J is the ANSI clear-screen sequence, which
                         // no_control_bytes must not find on standard error.
                         put_dbf_text(t, 1, "STANDORT", std::string("LO\x00\x1B[2J\xFF", 8));
                       }),
                       {},
                       24,
                       "TEC 24"}
              .keeping_folder()
              .checking(no_control_bytes),
          // Stored cut to 6 characters it would name field 12/3 instead of 123/4.
          hostile_case{"field of 7 characters",
                       {},
                       {"DB=TEST", "S=___1234", "PTH=./"},
                       64,
                       "Schlag ___1234 hat mehr als 6 Zeichen"}
              .keeping_folder(),
          hostile_case{"ESC in the field on the command line",
                       {},
                       {"DB=TEST", "S=\x1B[2J", "PTH=./"},
                       100,
                       "FDATEST.DBF nicht vorhanden"}
              .keeping_folder()
              .checking(no_control_bytes),
          hostile_case{"field table of random bytes",
                       fda([](const fs::path& t) { write_bytes(t, random_bytes()); }),
                       {},
                       18,
                       fda_faulty}
              .keeping_folder(),
          hostile_case{"empty field table",
                       fda([](const fs::path& t) { cut_file(t, 0); }),
                       {},
                       18,
                       fda_faulty}
              .keeping_folder(),
          hostile_case{"a folder in place of the field table",
                       fda(make_folder_of),
                       {},
                       1,
                       "Fehler: ./\\FDATEST.DBF nicht gefunden"}
              .keeping_folder(),
          hostile_case{"parameter table of random bytes",
                       [](const fs::path& work) {
                         // The parameter table lives in the sysdat subfolder of the work folder,
                         // so this spoils it without touching the field table or the catalog.
                         write_bytes(work / "sysdat" / "TLXAPARM.DBF", random_bytes());
                       },
                       {},
                       18,
                       "TLXAPARM.DBF"}
              .keeping_folder(),
          hostile_case{"a line of text in place of the catalog",
                       [](const fs::path& work) { write_bytes(work / "S__TEST.stc", "hello\n"); },
                       {},
                       15,
                       "S__TEST.stc ist kein Statuskatalog (kürzer als ein Element)"}
              .keeping_folder(),
          hostile_case{"a folder in place of the catalog",
                       [](const fs::path& work) { fs::create_directory(work / "S__TEST.stc"); },
                       {},
                       1,
                       "S__TEST"}
              .keeping_folder(),
      });
}

} // namespace
