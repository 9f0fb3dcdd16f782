// Every program that rewrites a user's file, killed at each write of the file layer in turn
// (TALIX_KILL_AT_WRITE, see platform/write_fault.h), and at a full disk (a file size limit).
// After each kill the folder is checked against the bytes it held before the run and after a
// clean run:
// - a file replaced as a whole (catalog, report, value table, plot file, parameter and weather
//   files) is the old or the new file, never missing, empty or cut;
// - a table changed in place (SUNRAD's GLOB, RANKVAR's DOMINANZ and SUMME, STARTGEN's STATUSANF
//   and STATUSEND) has its old header and length, every record all old or all new, and opens
//   with db_file;
// - the catalog STARTGEN appends to is the old catalog followed by nothing or by the whole new
//   element (a catalog the run makes may be missing, empty, or hold element 0 alone): an orphan
//   element may stay, but the field table points at the new element only once it is complete;
// - a backup is the old backup, gone, or the old file, and the file it saves is new only once
//   the backup holds the old one;
// - a table replaced beside a .cpg file reads right beside whatever .cpg file is there: the new
//   table never beside the old .cpg file, the old one never beside the new;
// - every other file is untouched. A killed run may leave its temporary file; the next run of
//   a program on that target removes it (safe_file's own tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catgen.h"
#include "codepage.h"
#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "parameter_file.h"
#include "result_files.h"
#include "soil_fixture.h"
#include "test_support.h"
#include "tlxprog_db.h"
#include "tlxstat.h"
#include "weather_fixture.h"

namespace talix {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::run_program;
using test::scratch_dir;
using test::write_file;

// The regular files of a folder and its subfolders by their relative names; the temporaries of
// safe_file are left out.
using snapshot = std::map<std::string, std::string>;

bool is_temporary(const std::string& name) {
  return name.find(".tlx-") != std::string::npos && name.ends_with(".tmp");
}

snapshot take(const fs::path& dir) {
  snapshot s;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file() || is_temporary(e.path().filename().string())) continue;
    s[fs::relative(e.path(), dir).string()] = read_file(e.path().string());
  }
  return s;
}

// The files of a snapshot, all with one modification time: programs that compare times (catapply
// refuses a list older than its catalog) see them as made together, whatever order they are
// written in.
void lay_out(const snapshot& s, const fs::path& dir) {
  const auto moment = fs::file_time_type::clock::now();
  for (const auto& [name, bytes] : s) {
    fs::create_directories((dir / name).parent_path());
    write_file((dir / name).string(), bytes);
    fs::last_write_time(dir / name, moment);
  }
}

std::optional<std::string> file_in(const snapshot& s, const std::string& name) {
  const auto found = s.find(name);
  if (found == s.end()) return std::nullopt;
  return found->second;
}

std::string shown(const std::optional<std::string>& bytes) {
  return bytes ? std::to_string(bytes->size()) + " bytes" : "missing";
}

// How a file the run changes must look at every moment.
enum class kept {
  whole,    // the old file or the whole new one
  records,  // a table changed in place: every record old or new, and it opens
  appended, // a status catalog: the old bytes and whole elements of the new ones
};

struct watched {
  std::string name;
  kept how = kept::whole;
  bool may_vanish = false; // a backup that is deleted before the new one is made
};

struct program_case {
  std::string label;
  std::string program;
  std::vector<std::string> args;
  std::function<void(const scratch_dir&)> prepare;
  std::vector<watched> files;
  // (a, b): file a is new only once file b is new (a backup, a status a pointer points at).
  std::vector<std::pair<std::string, std::string>> new_only_with;
  // The file size limit of the full-disk run, below the size of what the program writes first;
  // 0 where the program's own tests run it on a full disk (PACKCAT, TLXPROG, WGESTIM, WGSYNTH).
  unsigned long full_at = 0;
  // Checks what the files left in the folder read as together, where that matters.
  std::function<void(const fs::path&)> reads = nullptr;
};

std::uint16_t word_at(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

void expect_records_old_or_new(const std::string& path, const std::string& now,
                               const std::string& before, const std::string& after) {
  ASSERT_EQ(now.size(), before.size());
  ASSERT_EQ(after.size(), before.size());
  const std::size_t header = word_at(before, 8), length = word_at(before, 10);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(now.substr(0, header), before.substr(0, header)) << "header";
  for (std::size_t at = header; at + length <= now.size(); at += length) {
    const std::string record = now.substr(at, length);
    EXPECT_TRUE(record == before.substr(at, length) || record == after.substr(at, length))
        << "record " << (at - header) / length + 1 << ": " << record;
  }
  install_virtual_console();
  try {
    db_file table(path, table_errors::raise);
    for (long r = 1; r <= table.reccount(); ++r)
      EXPECT_TRUE(table.go_to(r)) << r;
  } catch (const table_error& e) {
    ADD_FAILURE() << "the table does not open: " << e.what();
  }
}

void expect_appended(const std::optional<std::string>& now,
                     const std::optional<std::string>& before, const std::string& after) {
  if (!now) {
    EXPECT_FALSE(before) << "the catalog is gone";
    return;
  }
  EXPECT_GE(now->size(), before ? before->size() : 0u);
  EXPECT_EQ(now->size() % status_element_size, 0u) << "a piece of an element";
  EXPECT_EQ(after.compare(0, now->size(), *now), 0) << "the catalog is no prefix of the new one";
}

// What a run that was killed at some write, or failed, left in `dir`, against `before` and
// `after`.
void check_left(const program_case& c, const fs::path& dir, const snapshot& before,
                const snapshot& after) {
  const snapshot now = take(dir);
  for (const watched& w : c.files) {
    SCOPED_TRACE(w.name);
    const auto was = file_in(before, w.name), is = file_in(now, w.name);
    const std::string will = *file_in(after, w.name);
    switch (w.how) {
    case kept::whole:
      EXPECT_TRUE(is == was || is == will || (w.may_vanish && !is))
          << shown(is) << ", before " << shown(was) << ", after " << will.size() << " bytes";
      break;
    case kept::records:
      ASSERT_TRUE(is);
      expect_records_old_or_new((dir / w.name).string(), *is, *was, will);
      break;
    case kept::appended:
      expect_appended(is, was, will);
      break;
    }
  }
  if (c.reads) c.reads(dir);
  for (const auto& [a, b] : c.new_only_with)
    if (file_in(now, a) == file_in(after, a)) {
      EXPECT_TRUE(file_in(now, b) == file_in(after, b))
          << a << " is new, " << b << " is not (" << shown(file_in(now, b)) << ")";
    }
  // Nothing else was touched.
  for (const auto& [name, bytes] : now) {
    if (std::none_of(c.files.begin(), c.files.end(),
                     [&](const watched& w) { return w.name == name; })) {
      EXPECT_TRUE(file_in(before, name) == bytes) << name << " changed";
    }
  }
  for (const auto& [name, bytes] : before)
    EXPECT_TRUE(now.count(name) ||
                std::any_of(c.files.begin(), c.files.end(),
                            [&](auto& w) { return w.name == name && w.may_vanish; }))
        << name << " is gone";
}

constexpr int killed = 128 + SIGKILL; // the exit code run_program gives a killed process

// --- the inputs, small so that the whole matrix runs in seconds ---

using rows = std::vector<std::vector<std::string>>;
constexpr table_date fixed_date{2024, 1, 1};

void packcat_inputs(const scratch_dir& d) {
  catgen::write_mix(d / "S__DEMO.stc", {40, 4, 3, 7});
  write_file(d / "S__DEMO.bak", "an earlier backup");
  write_file(d / "CATALOG.$$$", "   alt,   1,   1\r\n");
}

void startgen_inputs(const scratch_dir& d) {
  test::default_db().write(d.path().string());
}

void startgen_inputs_with_catalog(const scratch_dir& d) {
  startgen_inputs(d);
  ASSERT_EQ(run_program("startgen", {"DB=TEST", "S=___20"}, d.path().string()).exit_code, 0);
}

void catapply_inputs(const scratch_dir& d) {
  startgen_inputs_with_catalog(d);
  ASSERT_EQ(run_program("startgen", {"DB=TEST", "S=___10"}, d.path().string()).exit_code, 0);
  write_file(d / "JOB.PRO", "___10 LS1 TEST 2 0.1 4 -1.2 Feld 20\r\n"
                            "___20 LS1 TEST 1 0.1 4 -1.2 Feld 20\r\n");
  // The list of a compaction that swapped the two chains; it is newer than the catalog.
  write_file(d / "CATALOG.$$$", " ___10,   1,   1\r\n ___20,   2,   2\r\n");
}

void tlxprog_inputs(const scratch_dir& d) {
  prog::fixture::build(d.path().string());
  write_file(d / "JOB.PRO", prog::fixture::job_file());
  write_file(d / "OUT.PXT", "the last report\r\n");
}

// A weather table with sunshine, GLOB empty but in one record.
void sunrad_inputs(const scratch_dir& d) {
  db_file::create(
      d / "W.dbf",
      {{"DATUM", 'D', 8, 0}, {"LTEM", 'N', 5, 1}, {"SONN", 'N', 5, 2}, {"GLOB", 'N', 6, 1}},
      {{"19960110", "  4.5", " 2.07", ""},
       {"19960229", " -1.0", " 0.00", ""},
       {"19960622", " 17.9", "16.42", "  99.9"},
       {"19961001", "  9.3", " 5.10", ""},
       {"19961231", "  2.1", " 8.06", ""}},
      fixed_date);
}

void tabulate_inputs(const scratch_dir& d) {
  using namespace tabulate::test_files;
  db_file::create(d / "stdmlst.dbf", {{"VARIANTE", 'C', 10, 0}}, {{"VAR1"}, {"VAR2"}}, fixed_date);
  write_file(d / "VAR1.res", sample_file());
  write_file(d / "VAR2.res",
             result_file(sample_attributes(), {{"01.01.2001", "1", "2", "3", "4"}}));
  // VAR1's table is there from an earlier run; VAR2's is new.
  db_file::create(d / "VAR1.dbf", {{"WERT", 'N', 12, 5}}, {{"    -1.00000"}}, fixed_date);
}

void rankvar_values(const scratch_dir& d, const std::string& name,
                    const std::vector<std::string>& values) {
  rows r;
  for (const std::string& v : values)
    r.push_back({v});
  db_file::create(d / name, {{"WERT", 'N', 12, 5}}, r, fixed_date);
}

// STD is the standard; VAR1 dominates it in the second degree, VAR2 in the first. The plot file
// of an earlier run and its backup are there.
void rankvar_inputs(const scratch_dir& d) {
  db_file::create(d / "VARLIST.dbf",
                  {{"VARIANTE", 'C', 10, 0},
                   {"STATUS", 'C', 3, 0},
                   {"DOMINANZ", 'C', 4, 0},
                   {"SUMME", 'N', 10, 2},
                   {"GRAFIK", 'C', 1, 0}},
                  {{"STD", "S", "??", "", "T"},
                   {"VAR1", "B", "??", "     -1.00", "T"},
                   {"VAR2", "B", "", "", ""}},
                  fixed_date);
  rankvar_values(d, "STD.dbf", {"0", "0", "2", "2"});
  rankvar_values(d, "VAR1.dbf", {"1", "1", "1", "1"});
  rankvar_values(d, "VAR2.dbf", {"1", "1", "3", "3"});
  write_file(d / "VARLIST.grr", "the last plot\r\n");
  write_file(d / "VARLIST.bak", "the plot before\r\n");
}

// A table of one text field whose old record holds Größe in the code page `page` its .cpg file
// names (`ldid` its language driver byte); the row of the new table, Müller, has a character
// that code page keeps elsewhere.
void cpg_table_inputs(const scratch_dir& d, const std::string& cpg, unsigned char ldid,
                      code_page page) {
  const std::string old_name = from_cp437(cp("Größe"), page);
  db_file::create(d / "T.DBF", {{"NAME", 'C', 8, 0}}, {{"x"}}, fixed_date);
  std::string file = read_file(d / "T.DBF");
  file[29] = static_cast<char>(ldid);
  file.replace(66, old_name.size(), old_name); // header 65 bytes, then the deletion flag
  write_file(d / "T.DBF", file);
  write_file(d / "T.cpg", cpg);
  write_file(d / "rows.csv", "NAME\nM\xC3\xBCller\n");
}

// The table reads as the old one (Größe) or the new one (Müller), with whatever .cpg file lies
// beside it. Where the old table's language driver byte names no code page of its texts (UTF-8
// has none), the old table alone is not checked: create removes the old .cpg file before the new
// table takes the name, and the two files cannot be replaced at once.
std::function<void(const fs::path&)> reads_old_or_new(bool old_alone_reads_right) {
  return [=](const fs::path& dir) {
    install_virtual_console();
    try {
      db_file t((dir / "T.DBF").string(), table_errors::raise);
      const std::string name = t.get_string("NAME");
      const bool old_table = read_file(dir / "T.DBF")[29] != '\x01'; // the mark of a new table
      if (old_table && !fs::exists(dir / "T.cpg") && !old_alone_reads_right) return;
      EXPECT_TRUE(name == cp("Größe   ") || name == cp("Müller  ")) << name;
    } catch (const table_error& e) {
      ADD_FAILURE() << "the table does not open: " << e.what();
    }
  };
}

// Two years of weather made from the stored synthetic years, listed in datlst.dbf; the
// parameter file of an earlier estimation.
void wgestim_inputs(const scratch_dir& d) {
  std::vector<std::string> names;
  for (int j = 1; j <= 2; ++j) {
    const std::string name = "W" + std::to_string(1996 + j);
    weather::test::write_weather_table(
        d / (name + ".DBF"),
        weather::test::days_of_sim(
            read_file(weather::test::fixture_path("sim" + std::to_string(j) + ".txt")), 1996 + j));
    names.push_back(name);
  }
  weather::test::write_name_list(d / "datlst.dbf", names);
  write_file(d / "EST.per", "the last estimation\r\n");
}

void station_inputs(const scratch_dir& d) {
  write_file(d / "STATION.per", read_file(weather::test::fixture_path("STATION.per")));
}

void wgsynth_inputs(const scratch_dir& d) {
  station_inputs(d);
  write_file(d / "sim1.txt", "a year of an earlier run\r\n");
}

void wginfo_inputs(const scratch_dir& d) {
  station_inputs(d);
  write_file(d / "info.txt", "the last report\r\n");
}

const std::vector<program_case>& cases() {
  static const std::vector<program_case> all = {
      {"PACKCAT",
       "packcat",
       {"S__DEMO"},
       packcat_inputs,
       {{"S__DEMO.stc"}, {"CATALOG.$$$"}, {"S__DEMO.bak", kept::whole, true}},
       {{"S__DEMO.stc", "S__DEMO.bak"}}},
      {"STARTGEN making the catalog",
       "startgen",
       {"DB=TEST", "S=___10"},
       startgen_inputs,
       {{"S__TEST.stc", kept::appended}, {"FDATEST.DBF", kept::records}},
       {{"FDATEST.DBF", "S__TEST.stc"}},
       500}, // element 0 is cut
      {"STARTGEN appending",
       "startgen",
       {"DB=TEST", "S=___10"},
       startgen_inputs_with_catalog,
       {{"S__TEST.stc", kept::appended}, {"FDATEST.DBF", kept::records}},
       {{"FDATEST.DBF", "S__TEST.stc"}},
       2000}, // the catalog holds 1770 bytes, the new element is cut

      {"catapply",
       "catapply",
       {"DB=TEST", "JOB=JOB.PRO"},
       catapply_inputs,
       {{"FDATEST.DBF", kept::records}, {"JOB.PRO"}},
       {}},
      {"TLXPROG", "tlxprog", {"JOB.PRO", "OUT.PXT"}, tlxprog_inputs, {{"OUT.PXT"}}, {}},
      // Records of 25 bytes from byte 161: the second one is cut within GLOB (bytes 205-210).
      {"SUNRAD", "sunrad", {"./", "W", "50.5"}, sunrad_inputs, {{"W.dbf", kept::records}}, {}, 208},
      // VAR1.dbf has 106 bytes.
      {"TABULATE",
       "tabulate",
       {"Ertrag", "."},
       tabulate_inputs,
       {{"VAR1.dbf"}, {"VAR2.dbf"}},
       {},
       80},
      {"RANKVAR",
       "rankvar",
       {"D=VARLIST", "F=WERT", "K=1"},
       rankvar_inputs,
       {{"VARLIST.dbf", kept::records}, {"VARLIST.grr"}, {"VARLIST.bak", kept::whole, true}},
       {{"VARLIST.grr", "VARLIST.bak"}},
       215}, // records of 29 bytes from byte 193: the first is cut after DOMINANZ (207-210)
      {"WGESTIM", "wgestim", {"./", "./", "EST"}, wgestim_inputs, {{"EST.per"}}, {}},
      {"WGSYNTH",
       "wgsynth",
       {"./", "STATION", "2", "5"},
       wgsynth_inputs,
       {{"sim1.txt"}, {"sim2.txt"}},
       {}},
      {"WGINFO", "wginfo", {"./", "STATION"}, wginfo_inputs, {{"info.txt"}}, {}, 10}, // 23 bytes
      // The new table has 75 bytes.
      {"dbftool create beside a .cpg file naming 1252",
       "dbftool",
       {"create", "--date=20240101", "T.DBF", "NAME,C,8", "rows.csv"},
       [](const scratch_dir& d) { cpg_table_inputs(d, "1252", 0x57, code_page::cp1252); },
       {{"T.DBF"}, {"T.cpg", kept::whole, true}},
       {{"T.cpg", "T.DBF"}},
       40,
       reads_old_or_new(true)},
      {"dbftool create beside a .cpg file naming UTF-8",
       "dbftool",
       {"create", "--date=20240101", "T.DBF", "NAME,C,8", "rows.csv"},
       [](const scratch_dir& d) { cpg_table_inputs(d, "UTF-8", 0x00, code_page::utf8); },
       {{"T.DBF"}, {"T.cpg", kept::whole, true}},
       {{"T.cpg", "T.DBF"}},
       40,
       reads_old_or_new(false)},
  };
  return all;
}

// The inputs of a case and the files after a clean run of it.
struct baseline {
  snapshot before, after;
};

// Nullopt when the clean run fails or leaves a watched file as it was (its check would show
// nothing).
std::optional<baseline> clean_run(const program_case& c) {
  baseline b;
  {
    scratch_dir proto;
    c.prepare(proto);
    b.before = take(proto.path());
  }
  scratch_dir d;
  lay_out(b.before, d.path());
  const auto r = run_program(c.program, c.args, d.path().string());
  b.after = take(d.path());
  bool usable = r.exit_code == 0;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const watched& w : c.files) {
    const bool changed = file_in(b.before, w.name) != file_in(b.after, w.name);
    EXPECT_TRUE(changed) << w.name << " is the same after the run";
    usable = usable && changed && file_in(b.after, w.name);
  }
  if (!usable) return std::nullopt;
  return b;
}

TEST(kill_matrix, every_write_position_leaves_each_file_old_or_new) {
  for (const program_case& c : cases()) {
    SCOPED_TRACE(c.label);
    const std::optional<baseline> clean = clean_run(c);
    if (!clean) continue;
    const baseline& b = *clean;
    int kills = 0;
    for (int n = 1;; ++n) {
      ASSERT_LT(n, 500) << "the run never ends";
      SCOPED_TRACE("killed before write " + std::to_string(n));
      scratch_dir d;
      lay_out(b.before, d.path());
      const auto r = run_program(c.program, c.args, d.path().string(), "",
                                 {"TALIX_KILL_AT_WRITE=" + std::to_string(n)});
      if (r.exit_code != killed) {
        // Fewer writes than n: the run went through as the clean one did.
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(take(d.path()), b.after);
        break;
      }
      ++kills;
      check_left(c, d.path(), b.before, b.after);
    }
    // Each file the run changes takes a write at least.
    EXPECT_GE(kills, static_cast<int>(c.files.size()));
  }
}

// A full disk: run-time error 101 naming the file, every file the program replaces as a whole
// as it was (a catalog without a piece of the element that did not fit), a table changed in
// place with its records old or new, and no temporary file left.
TEST(full_disk, a_clear_error_the_old_files_and_no_temporary_files) {
  for (const program_case& c : cases()) {
    if (c.full_at == 0) continue;
    SCOPED_TRACE(c.label);
    const std::optional<baseline> clean = clean_run(c);
    if (!clean) continue;
    scratch_dir d;
    lay_out(clean->before, d.path());
    const auto r = test::run_program_on_full_disk(c.program, c.args, d.path().string(), c.full_at);
    EXPECT_EQ(r.exit_code, 101) << r.out << r.err;
    EXPECT_NE(r.err.find("Laufzeitfehler 101 (Schreibfehler): "), std::string::npos) << r.err;
    check_left(c, d.path(), clean->before, clean->after);
    const snapshot now = take(d.path());
    for (const watched& w : c.files)
      if (w.how != kept::records) {
        EXPECT_TRUE(file_in(now, w.name) == file_in(clean->before, w.name))
            << w.name << ": " << shown(file_in(now, w.name)) << ", before "
            << shown(file_in(clean->before, w.name));
      }
    for (const auto& e : fs::recursive_directory_iterator(d.path()))
      EXPECT_FALSE(is_temporary(e.path().filename().string())) << e.path();
  }
}

// On a file system that keeps no locks, the programs that append to a catalog or compact it
// (runs on other fields would go on at the same time) stop with the run-time error the lock
// request gave, naming the catalog, before they change anything.
TEST(no_locks, the_catalog_writers_stop_before_they_write) {
  for (const program_case& c : cases()) {
    if (c.program != "packcat" && c.program != "startgen") continue;
    SCOPED_TRACE(c.label);
    scratch_dir d;
    c.prepare(d);
    const snapshot before = take(d.path());
    const auto r = run_program(c.program, c.args, d.path().string(), {}, test::without_locks());
    EXPECT_NE(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("Laufzeitfehler "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.program == "packcat" ? "S__DEMO.stc" : "S__TEST.stc"), std::string::npos)
        << r.err;
    EXPECT_TRUE(take(d.path()) == before) << "a file changed";
  }
}

} // namespace
} // namespace talix
