// TLXPROG as a program on hostile job files, catalogs and tables: each row spoils the fixture
// database one way and names the exit code and the message on standard error. A refused run makes
// no report beside the old one and never writes outside its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "hostile_input.h"
#include "tlxprog_db.h"

namespace talix::prog {
namespace {

namespace fs = std::filesystem;
using namespace talix::test;

// A job file of one entry.
folder_action job(const std::string& text) {
  return [text](const fs::path& work) { write_bytes(work / "JOB.PRO", text); };
}

folder_action in(const std::string& name, std::function<void(const fs::path&)> spoil) {
  return [name, spoil](const fs::path& work) { spoil(work / name); };
}

void reported(const run_result& r, const fs::path& work) {
  ASSERT_TRUE(fs::exists(work / "OUT.PXT")) << r.err;
  EXPECT_NE(read_bytes(work / "OUT.PXT").find("Schlag:___10"), std::string::npos);
}

TEST(TlxprogBadInputTest, HostileJobFilesCatalogsAndTablesEndWithTheirCodes) {
  const hostile_program tlxprog{"tlxprog", {"JOB.PRO", "OUT.PXT", "PFAD=."}, [](const fs::path& w) {
                                  fixture::build(w.string());
                                  write_bytes(w / "JOB.PRO", fixture::job_file());
                                }};
  const std::string tail = " 0.1 4 -1.2 Feld 20\r\n";
  check_hostile_inputs(
      tlxprog,
      {
          hostile_case{"sound", {}, {}, 0, ""}.checking(reported),
          {"job file cut inside the database name",
           job("___10 LS1 TE"),
           {},
           1,
           "Statusdatei .\\S__TE.stc nicht gefunden"},
          {"job file cut after the element", job("___10 LS1 TEST 1"), {}, 0, ""},
          // No 16-bit number: element 0, which belongs to no field.
          {"element 2^31-1",
           job("___10 LS1 TEST 2147483647" + tail),
           {},
           15,
           "Status 0 in .\\S__TEST gehört zu Schlag \n"},
          {"negative element",
           job("___10 LS1 TEST -5" + tail),
           {},
           15,
           "Statusdatei .\\S__TEST enthält nur    9 Sätze !\n Zugriff auf Satz   -5"},
          {"database name with ..", job("___10 LS1 ../.. 1" + tail), {}, 1, "S__../.."},
          {"database name as an absolute path", job("___10 LS1 /tmp 1" + tail), {}, 1, "S__/tmp"},
          {"database name with a backslash", job("___10 LS1 ..\\T 1" + tail), {}, 1, "S__..\\T"},
          // Far below zero the supply overflows: the run ends with run-time error 205 naming the
          // job file, before anything is reported (it printed "inf" and ended with 0). A little
          // below zero the entry is reported as the curve gives it.
          {"effective time far below zero",
           job("___10 LS1 TEST 1 -1e8 4 -1.2 Feld 20\r\n"),
           {},
           205,
           "Laufzeitfehler 205 (Gleitkommaüberlauf): .\\JOB.PRO"},
          hostile_case{"effective time a little below zero",
                       job("___10 LS1 TEST 1 -0.01 0 -1.2 Feld 20\r\n"),
                       {},
                       0,
                       ""}
              .checking(reported),
          hostile_case{
              "NUL, ESC and 0xFF in the field name",
              job("___10 LS1 TEST 1 0.1 4 -1.2 W" + std::string("\x00\x1B[2J\xFF", 6) + " 20\r\n"),
              {},
              0,
              ""}
              .checking(reported),
          {"job file of random bytes", job(random_bytes()), {}, 1, "Statusdatei"},
          {"a folder in place of the job file",
           in("JOB.PRO", make_folder_of),
           {},
           1,
           "Steuerdatei .\\JOB.PRO nicht gefunden"},
          {"catalog cut inside element 1",
           in("S__TEST.stc", [](const fs::path& f) { cut_file(f, 885 + 400); }),
           {},
           15,
           "enthält nur    0 Sätze"},
          {"catalog of random bytes",
           in("S__TEST.stc", [](const fs::path& f) { write_bytes(f, random_bytes()); }),
           {},
           15,
           "Status 1 in .\\S__TEST gehört zu Schlag "},
          {"field table cut inside its header",
           in("FDATEST.dbf", [](const fs::path& t) { cut_file(t, 40); }),
           {},
           18,
           "FDATEST.dbf"},
          {"field table cut inside a record",
           in("FDATEST.dbf",
              [](const fs::path& t) {
                const auto h = read_dbf_header(t);
                cut_file(t, h.header_length + h.record_length / 2);
              }),
           {},
           18,
           "FDATEST.dbf"},
          {"record count 2^31-1 in the field table",
           in("FDATEST.dbf", [](const fs::path& t) { set_dbf_records(t, 0x7FFFFFFF); }),
           {},
           18,
           "FDATEST.dbf"},
          {"colour file cut mid-number",
           [](const fs::path& w) { write_bytes(w / "TLXCOLOR.CFG", "1\r\n14\r\n1x"); },
           {},
           106,
           "TLXCOLOR.CFG"},
          {"report in a folder that is not there",
           {},
           {"JOB.PRO", "NIX/OUT.PXT", "PFAD=."},
           3,
           "OUT.PXT"},
      });
}

} // namespace
} // namespace talix::prog
