// TLXPROG end to end on the fixture database: whole reports on each device, and every way a run
// stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "gtools.h"
#include "prognose.h"
#include "report.h"
#include "run_state.h"
#include "test_support.h"
#include "tlx_vars.h"
#include "tlxprog.h"
#include "tlxprog_db.h"

namespace talix::prog {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

std::string fixture_file(const std::string& name) {
  return read_file(test::source_path("tests/programs/tlxprog/fixtures/" + name));
}

// The printed report as the fixture holds it, with today's date in the page headers.
std::string printed_on(const calendar_date& d) {
  std::string text = fixture_file("TEST.PRN.txt");
  char date[16];
  std::snprintf(date, sizeof date, "%2d.%2d.%4d", d.day % 100, d.month % 100, d.year % 10000);
  for (auto pos = text.find("DD.MM.YYYY"); pos != std::string::npos;
       pos = text.find("DD.MM.YYYY", pos))
    text.replace(pos, 10, date);
  return text;
}

// Whether `text` is the printed report of a day during the run.
bool is_printed_report(const std::string& text, const calendar_date& before) {
  return text == printed_on(before) || text == printed_on(today());
}

std::vector<std::string> files_in(const test::scratch_dir& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Tlxprog : public testing::Test {
protected:
  void SetUp() override {
    fixture::build(dir.path().string());
    write_file(dir / "JOB.PRO", fixture::job_file());
  }
  test::scratch_dir dir;
};

TEST_F(Tlxprog, ReportFileHoldsEveryFieldByteForByte) {
  const auto r = test::run_program("tlxprog", {"job.pro", "test.pxt"}, dir.path().string());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(dir / "TEST.PXT"), fixture_file("TEST.PXT"));
  // Nothing is left beside it.
  EXPECT_EQ(files_in(dir), (std::vector<std::string>{"FDATEST.dbf", "JOB.PRO", "SYSDAT",
                                                     "S__TEST.stc", "TEST.PXT"}));
}

// The job file written in UTF-8 (with its byte order mark, as some editors save it) prints the
// report of its code page 437 twin.
TEST_F(Tlxprog, AUtf8JobFilePrintsTheReportOfItsCodePage437Twin) {
  const std::string utf8 = to_utf8(fixture::job_file());
  ASSERT_NE(utf8, fixture::job_file());
  for (const std::string& job : {utf8, "\xEF\xBB\xBF" + utf8}) {
    write_file(dir / "JOB.PRO", job);
    const auto r = test::run_program("tlxprog", {"job.pro", "test.pxt"}, dir.path().string());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir / "TEST.PXT"), fixture_file("TEST.PXT"));
  }
}

TEST_F(Tlxprog, PrinterGetsPagesWithHeadersInUtf8) {
  const calendar_date before = today();
  const auto r = test::run_program("tlxprog", {"JOB.PRO", "prn"}, dir.path().string(), "",
                                   {"TALIX_PRINTER=tee " + (dir / "printed.txt")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(is_printed_report(read_file(dir / "printed.txt"), before));
  // The spool file is gone once the spooler has the report.
  EXPECT_EQ(files_in(dir).size(), 5u);

  // A run that stops still prints the fields reported before the stop.
  write_file(dir / "STOP.PRO", "___10 LS1 TEST 1 0.12 5 -1.2 Weizenfeld 30\r\n"
                               "___60 LS1 TEST 6 0.12 5 -1.2 Fehlfeld 30\r\n");
  const auto stop = test::run_program("tlxprog", {"stop.pro", "prn"}, dir.path().string(), "",
                                      {"TALIX_PRINTER=tee " + (dir / "stopped.txt")});
  EXPECT_EQ(stop.exit_code, 5);
  // The first page up to the report of the second field, which failed.
  auto first_field = [](const std::string& report) {
    return report.substr(0, report.find("\n        Schlag:___20"));
  };
  const std::string printed = read_file(dir / "stopped.txt");
  EXPECT_TRUE(printed == first_field(printed_on(before)) ||
              printed == first_field(printed_on(today())))
      << printed;
}

TEST_F(Tlxprog, PrinterThenReportFileWritesThePrinterLinesToTheFile) {
  const auto r = test::run_program("tlxprog", {"job.pro", "prn", "both.pxt"}, dir.path().string(),
                                   "", {"TALIX_PRINTER=tee " + (dir / "printed.txt")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The report file has every line but the empty ones behind the printer's margin, no headers.
  std::string want;
  const std::string report = fixture_file("TEST.PXT");
  for (std::size_t pos = 0; pos < report.size();) {
    const auto end = report.find("\r\n", pos) + 2;
    if (end - pos > 2) want += std::string(8, ' ');
    want += report.substr(pos, end - pos);
    pos = end;
  }
  EXPECT_EQ(read_file(dir / "BOTH.PXT"), want);
  // The printer, opened first, got nothing to print.
  EXPECT_FALSE(fs::exists(dir / "printed.txt"));
}

TEST_F(Tlxprog, PrintCommandMissingOrFailingKeepsTheSpoolFile) {
  const calendar_date before = today();
  struct {
    std::string command;
    int code;
  } cases[] = {{dir / "no-such-lp -d office", 2}, {"false", 101}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.command);
    const auto r = test::run_program("tlxprog", {"job.pro", "prn"}, dir.path().string(), "",
                                     {"TALIX_PRINTER=" + k.command});
    EXPECT_EQ(r.exit_code, k.code);
    const auto at = r.err.find("er bleibt in ");
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::string spool = r.err.substr(at + 13, r.err.find('\n', at) - at - 13);
    EXPECT_TRUE(is_printed_report(read_file(spool), before)) << spool;
    fs::remove(spool);
  }
}

TEST_F(Tlxprog, ScreenShowsEveryReportLine) {
  const auto r = test::run_program("tlxprog", {"job.pro"}, dir.path().string());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Every line of the report file appears on the screen, in order.
  const std::string report = to_utf8(fixture_file("TEST.PXT"));
  std::size_t at = 0, lines = 0;
  for (std::size_t pos = 0; pos < report.size();) {
    const auto end = report.find("\r\n", pos);
    const std::string line = report.substr(pos, end - pos);
    pos = end + 2;
    if (line.empty()) continue;
    at = r.out.find(line + "\n", at);
    ASSERT_NE(at, std::string::npos) << line;
    ++lines;
  }
  EXPECT_EQ(lines, 3u * 13 + 2 * 12);
}

TEST_F(Tlxprog, ABadColourFileStopsTheRun) {
  write_file(dir / "tlxcolor.cfg", "14\r\nblau\r\n");
  const auto r = test::run_program("tlxprog", {"job.pro", "test.pxt"}, dir.path().string());
  EXPECT_EQ(r.exit_code, 106);
  EXPECT_NE(r.err.find("TLXCOLOR.CFG"), std::string::npos);
}

struct outcome {
  int code;
  std::string screen; // everything written to the screen, code page 437
};

// Runs TLXPROG in this process with no keys typed.
outcome run_here(const std::vector<std::string>& args) {
  int returned = -1;
  const test::ending e = test::run_to_end([&] { returned = run(args); }, "");
  return {e.code == -1 ? returned : e.code, e.transcript};
}

TEST_F(Tlxprog, EveryStopEndsWithItsMessageAndCode) {
  fs::copy_file(dir / "S__TEST.stc", dir / "S__NOFDA.stc");
  const std::string tail = " 0.1 4 -1.2 Feld 20\r\n";
  struct {
    const char* what;
    std::string job;
    fixture::options opt;
    int code;
    std::string message;
  } cases[] = {
      {"general set missing",
       "___10 LS1 TEST 1" + tail,
       {false, true},
       1,
       "Fehler beim Zugriff auf die allgemeinen Parameter !"},
      {"parameter missing",
       "___10 LS1 TEST 1" + tail,
       {true, false},
       19,
       "Dem Parameter K_STAB konnte kein Wert zugewiesen werden !"},
      {"catalog missing", "___10 LS1 NONE 1" + tail, {}, 1, "Statusdatei"},
      {"record beyond the catalog",
       "___10 LS1 TEST 10" + tail,
       {},
       15,
       "Statusdatei " + dir.path().string() +
           "\\S__TEST enth\x84lt nur    9 S\x84tze !\n"
           " Zugriff auf Satz   10 nicht m\x94glich\n"},
      {"plant set missing",
       "___60 LS1 TEST 6" + tail,
       {},
       5,
       "TLXPROG: Fehler beim Lesen der Pflanzenparameter"},
      {"plant set of a crop at rest missing",
       "___70 LS1 TEST 7" + tail,
       {},
       5,
       "TLXPROG: Fehler beim Lesen der Pflanzenparameter"},
      {"OPS set missing",
       "___80 LS1 TEST 8" + tail,
       {},
       6,
       "TLXPROG: Fehler beim Lesen der OPS-Parameter"},
      {"profile missing", "___10 NIX TEST 1" + tail, {}, 24, halt_text(24)},
      {"horizon missing", "___10 BAD TEST 1" + tail, {}, 24, halt_text(24)},
      {"field table missing", "___10 LS1 NOFDA 1" + tail, {}, 1, "FDANOFDA.dbf nicht gefunden"},
      {"IMMISSION not a number", "___90 LS1 TEST 9" + tail, {}, 18, "ist keine real-Zahl"},
      {"empty job file", "", {}, 1, "Statusdatei"},
      // A curve no season can mean would take a supply step per day: refused, never run.
      {"effective time beyond 100000 days",
       "___10 LS1 TEST 1 1e8 4 -1.2 Feld 20\r\n",
       {},
       22,
       "TLXPROG: Eintrag ___10: wirksame Mineralisierungszeit \x81"
       "ber 100000 Tage"},
      {"effective time of a huge constant",
       "___20 LS1 TEST 2 1e300 4 -1.2 Feld 20\r\n",
       {},
       22,
       "TLXPROG: Eintrag ___20: wirksame Mineralisierungszeit"},
      {"status of another field",
       "___20 LS1 TEST 1" + tail,
       {},
       15,
       "Job-Eintrag Schlag ___20: Status 1 in " + dir.path().string() +
           "\\S__TEST geh\x94rt zu Schlag ___10\n ! Abbruch unvermeidbar !\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fixture::build(dir.path().string(), k.opt);
    write_file(dir / "STOP.PRO", k.job);
    const auto o = run_here({"PFAD=" + dir.path().string(), "stop.pro", dir / "stop.pxt"});
    EXPECT_EQ(o.code, k.code);
    EXPECT_NE(o.screen.find(k.message), std::string::npos) << o.screen;
    // A table error (code 18) shows its own "Fehler:" line, not the window of TEC 18.
    const std::string tec = halt_text(k.code);
    if (k.code > 1 && k.code != table_faulty && !tec.empty()) {
      EXPECT_NE(o.screen.find(tec), std::string::npos);
    }
    // No field was reported: no report file is made (an old one stays, see below).
    EXPECT_FALSE(fs::exists(dir / "STOP.PXT"));
  }
}

// Runs one after another in one process, one of them stopped from deep inside, give the same
// report and screen: the parameter tables of a run end with it.
TEST_F(Tlxprog, ASecondRunInTheProcessReportsWhatTheFirstDid) {
  write_file(dir / "STOP.PRO", "___60 LS1 TEST 6 0.1 4 -1.2 Feld 20\r\n");
  const auto report = [&] {
    const auto o = run_here({"PFAD=" + dir.path().string(), "job.pro", dir / "test.pxt"});
    return std::tuple{o.code, o.screen, read_file(dir / "TEST.PXT")};
  };
  const auto first = report();
  EXPECT_EQ(std::get<0>(first), 0);
  EXPECT_EQ(std::get<2>(first), fixture_file("TEST.PXT"));
  EXPECT_EQ(run_here({"PFAD=" + dir.path().string(), "stop.pro", dir / "stop.pxt"}).code, 5);
  EXPECT_EQ(report(), first);
  EXPECT_EQ(vars().allg_parm, nullptr);
}

TEST_F(Tlxprog, RunsWithoutJobEndWithTheirMessageAndNoReport) {
  // No job file argument: the usage text, then the end with code 64.
  auto o = run_here({"prognose", "PFAD=" + dir.path().string(), dir / "new.pxt"});
  EXPECT_EQ(o.code, 64);
  EXPECT_FALSE(fs::exists(dir / "NEW.PXT"));
  EXPECT_NE(o.screen.find("Fehler: Job-Kommando fehlt\nBeim Aufruf"), std::string::npos);
  EXPECT_NE(o.screen.find(" TLXPROG  tlx.pro prn \n"), std::string::npos);

  // A job file that is not there: it is named, the run ends with TEC 1, and no report file is
  // made or emptied.
  write_file(dir / "OLD.PXT", "old report");
  o = run_here({"PFAD=" + dir.path().string(), "none.pro", dir / "old.pxt", dir / "new.pxt"});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.screen.find("Steuerdatei " + dir.path().string() + "\\NONE.PRO nicht gefunden\n"),
            std::string::npos)
      << o.screen;
  EXPECT_NE(o.screen.find(halt_text(1)), std::string::npos);
  EXPECT_EQ(read_file(dir / "OLD.PXT"), "old report");
  EXPECT_FALSE(fs::exists(dir / "NEW.PXT"));

  // An output that cannot be made is a run-time error at once: its folder is missing (path not
  // found) or its name is a folder (access denied).
  fs::create_directory(dir / "FOLDER.PXT");
  for (const auto& [output, code] : {std::pair{dir / "nodir/x.pxt", 3}, {dir / "folder.pxt", 5}}) {
    o = run_here({"PFAD=" + dir.path().string(), "job.pro", output});
    EXPECT_EQ(o.code, code) << output;
    EXPECT_EQ(o.screen, "") << output;
  }
  EXPECT_TRUE(fs::is_directory(dir / "FOLDER.PXT"));
}

TEST_F(Tlxprog, AStopKeepsTheReportsWrittenBeforeIt) {
  write_file(dir / "JOB.PRO", "___10 LS1 TEST 1 0.12 5 -1.2 Weizenfeld 30\r\n"
                              "___60 LS1 TEST 6 0.12 5 -1.2 Fehlfeld 30\r\n"
                              "___20 LS1 TEST 2 0.12 5 -1.2 Gerstenfeld 20\r\n");
  const auto o = run_here({"PFAD=" + dir.path().string(), "job.pro", dir / "stopped.pxt"});
  EXPECT_EQ(o.code, 5);
  const std::string full = fixture_file("TEST.PXT");
  const std::string first = full.substr(0, full.find("\r\nSchlag:___20"));
  EXPECT_EQ(read_file(dir / "STOPPED.PXT"), first);

  // A stop before the first report leaves an old report of that name as it was.
  write_file(dir / "FIRST.PRO", "___60 LS1 TEST 6 0.12 5 -1.2 Fehlfeld 30\r\n");
  write_file(dir / "OLD.PXT", "old report");
  const auto stopped = run_here({"PFAD=" + dir.path().string(), "first.pro", dir / "old.pxt"});
  EXPECT_EQ(stopped.code, 5);
  EXPECT_EQ(read_file(dir / "OLD.PXT"), "old report");
}

// The deposition is the field's own whatever the order of the field table; a field the table
// lacks stops the run with TEC 100 (the search for the first record not below SNR and UTLG read
// another field's IMMISSION and ended with 0). A job entry may name its field in any case.
TEST_F(Tlxprog, TheFieldsOwnRecordGivesItsDepositionAndItsIdMayBeInAnyCase) {
  write_file(dir / "ONE.PRO", "___10 LS1 TEST 1 0.12 5 -1.2 Weizenfeld 30\r\n");
  const auto report = [&] {
    const auto o = run_here({"PFAD=" + dir.path().string(), "one.pro", dir / "one.pxt"});
    return std::pair{o.code, fs::exists(dir / "ONE.PXT") ? read_file(dir / "ONE.PXT") : ""};
  };
  const auto in_order = report();
  ASSERT_EQ(in_order.first, 0);
  const std::vector<field_spec> layout = {
      {"SNR", 'N', 4, 0}, {"UTLG", 'N', 2, 0}, {"IMMISSION", 'N', 9, 1}};
  db_file::create(dir / "FDATEST.dbf", layout, {{"2", "0", "999.0"}, {"1", "0", "30.0"}},
                  table_date{2024, 1, 1});
  EXPECT_EQ(report(), in_order);
  db_file::create(dir / "FDATEST.dbf", layout, {{"2", "0", "999.0"}, {"1", "1", "999.0"}},
                  table_date{2024, 1, 1});
  fs::remove(dir / "ONE.PXT");
  const auto o = run_here({"PFAD=" + dir.path().string(), "one.pro", dir / "one.pxt"});
  EXPECT_EQ(o.code, 100);
  EXPECT_NE(o.screen.find("Schlag ___10 ist in "), std::string::npos) << o.screen;
  EXPECT_FALSE(fs::exists(dir / "ONE.PXT"));

  // A status of ___1A (field 1, sub-field 0) named ___1a in the job file.
  db_file::create(dir / "FDATEST.dbf", layout, {{"1", "0", "30.0"}}, table_date{2024, 1, 1});
  std::string catalog = read_file(dir / "S__TEST.stc");
  const auto at = catalog.find("___10");
  ASSERT_NE(at, std::string::npos);
  catalog.replace(at, 5, "___1A");
  write_file(dir / "S__TEST.stc", catalog);
  write_file(dir / "ONE.PRO", "___1a LS1 TEST 1 0.12 5 -1.2 Weizenfeld 30\r\n");
  EXPECT_EQ(report().first, 0);
}

// A job file left from before PACKCAT: its second entry names element 1, which now holds the
// status of ___10. The first report stays; nothing of the second entry is printed.
TEST_F(Tlxprog, AStatusOfAnotherFieldStopsBeforeItsEntryIsPrinted) {
  write_file(dir / "JOB.PRO", "___10 LS1 TEST 1 0.12 5 -1.2 Weizenfeld 30\r\n"
                              "___20 LS1 TEST 1 0.12 5 -1.2 Gerstenfeld 20\r\n");
  const auto o = run_here({"PFAD=" + dir.path().string(), "job.pro", dir / "stopped.pxt"});
  EXPECT_EQ(o.code, 15);
  EXPECT_NE(o.screen.find(halt_text(15)), std::string::npos);
  const std::string full = fixture_file("TEST.PXT");
  EXPECT_EQ(read_file(dir / "STOPPED.PXT"), full.substr(0, full.find("\r\nSchlag:___20")));
  EXPECT_EQ(read_file(dir / "STOPPED.PXT").find("Gerstenfeld"), std::string::npos);
}

TEST_F(Tlxprog, AReportThatCannotBeWrittenWholeNeverReplacesTheOldOne) {
  // Files may not grow beyond 500 bytes: the report cannot be written, whether the run ends
  // normally (3.6 kB), stops at its second field (the first field's 0.9 kB), or fails while it
  // writes (a long report of 100 fields).
  const std::string field = "___10 LS1 TEST 1 0.12 5 -1.2 Weizenfeld 30\r\n";
  write_file(dir / "STOP.PRO", field + "___60 LS1 TEST 6 0.12 5 -1.2 Fehlfeld 30\r\n");
  std::string long_job;
  for (int k = 0; k < 100; ++k)
    long_job += field;
  write_file(dir / "LONG.PRO", long_job);
  for (const auto& [job, code] : {std::pair{"job.pro", 101}, {"stop.pro", 5}, {"long.pro", 101}}) {
    SCOPED_TRACE(job);
    write_file(dir / "OLD.PXT", "old report");
    const auto before = files_in(dir);
    outcome o;
    {
      const test::file_size_limit full(500);
      o = run_here({"PFAD=" + dir.path().string(), job, dir / "old.pxt"});
    }
    EXPECT_EQ(o.code, code);
    EXPECT_EQ(read_file(dir / "OLD.PXT"), "old report");
    EXPECT_EQ(files_in(dir), before);
  }
}

TEST_F(Tlxprog, SoilPhysicsFollowsTheTopsoilCarbon) {
  install_virtual_console();
  const run_scope scope;
  VAR_INIT(dir / "SYSDAT/");
  statrec s;
  s.aos = {0, 500, 500, 400, 0, 0, 0};
  s.sos = {0, 5000, 5000, 4500, 0, 0, 0};

  soilprofil ls1(dir / "SYSDAT/", "LS1", profile_variant::prognosis);
  soil_physics(ls1, s);
  EXPECT_NEAR(ls1.ct[1], 1.1293103448275863, 1e-9);
  EXPECT_NEAR(ls1.trd[1], 1.4535344827586207, 1e-9);
  EXPECT_NEAR(ls1.tsd[1], 2.6014137931034482, 1e-9);
  EXPECT_NEAR(ls1.fkap[1], 35.88225297265161, 1e-8);
  EXPECT_NEAR(ls1.pwp[1], 11.977875966111775, 1e-8);
  EXPECT_NEAR(ls1.pvol[1], 44.12521042934213, 1e-8);
  // Below the topsoil the profile keeps the values of its horizons.
  EXPECT_EQ(ls1.fkap[4], 30);
  EXPECT_EQ(ls1.pwp[4], 10);

  // A topsoil whose coefficients are all 0 keeps its physics whatever its carbon.
  soilprofil kurz(dir / "SYSDAT/", "KURZ", profile_variant::prognosis);
  ASSERT_EQ(kurz.btief, 7);
  ASSERT_EQ(kurz.kdepth, 3);
  soil_physics(kurz, s);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(kurz.fkap[i], 33);
    EXPECT_EQ(kurz.pwp[i], 11);
    EXPECT_DOUBLE_EQ(kurz.trd[i], kurz.trd_0[i]);
    EXPECT_DOUBLE_EQ(kurz.tsd[i], kurz.tsd_0[i]);
    EXPECT_NE(kurz.ct[i], kurz.ct_0[i]);
  }
}

} // namespace
} // namespace talix::prog
