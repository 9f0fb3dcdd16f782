// RANKVAR as a program on hostile variant lists and value tables: each row spoils a sound data set
// one way and names the exit code and the message on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbase_f.h"
#include "hostile_input.h"

using namespace talix;
using namespace talix::test;
namespace fs = std::filesystem;

namespace {

// One date for every table written here, so each file depends only on its fields and rows.
constexpr table_date fixed_date{2024, 1, 1};

// Each string goes into the WERT field as written, not formatted from a number, so a case can
// store any text there.
void values(const fs::path& work, const std::string& name, const std::vector<std::string>& v) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& x : v)
    rows.push_back({x});
  db_file::create((work / name).string(), {{"WERT", 'N', 12, 5}}, rows, fixed_date);
}

// STD is the standard; VAR1 and VAR2 are compared with it.
void prepare(const fs::path& work) {
  // STD is the standard and is plotted; VAR1 is compared and plotted, VAR2 compared only. DOMINANZ
  // and SUMME start empty for the run to fill.
  db_file::create(
      (work / "VARLIST.dbf").string(),
      {{"VARIANTE", 'C', 10, 0},
       {"STATUS", 'C', 3, 0},
       {"DOMINANZ", 'C', 4, 0},
       {"SUMME", 'N', 10, 2},
       {"GRAFIK", 'C', 1, 0}},
      {{"STD", "S", "", "", "T"}, {"VAR1", "B", "", "", "T"}, {"VAR2", "B", "", "", ""}},
      fixed_date);
  values(work, "STD.dbf", {"0", "0", "2", "2"});
  values(work, "VAR1.dbf", {"1", "1", "1", "1"});
  values(work, "VAR2.dbf", {"1", "1", "3", "3"});
}

// The lambda captures the file name and the spoiling function by value, so the action stays usable
// after with() returns; it spoils only that one file inside the work folder.
folder_action with(const std::string& file, std::function<void(const fs::path&)> spoil) {
  return [file, spoil](const fs::path& work) { spoil(work / file); };
}

TEST(RankvarBadInputTest, HostileListsAndValueTablesAreRefused) {
  // Every case starts from the folder prepare builds and runs the program with these arguments,
  // unless the case gives its own.
  const hostile_program rankvar{"rankvar", {"D=VARLIST", "F=WERT", "K=1"}, prepare};
  // Each case names its damage, the folder action, replacement arguments (empty keeps the default
  // ones), the expected exit code and a piece of the message on standard error. A broken or
  // unreadable table ends with 18, a list or table that is not found ends with 1, and a class
  // width of 0 or below ends with 64.
  check_hostile_inputs(
      rankvar,
      {
          hostile_case{"sound", {}, {}, 0, ""},
          hostile_case{"list cut inside its header",
                       with("VARLIST.dbf", [](const fs::path& f) { cut_file(f, 40); }),
                       {},
                       18,
                       "VARLIST.dbf"}
              .keeping_folder(),
          hostile_case{
              "list of random bytes",
              with("VARLIST.dbf", [](const fs::path& f) { write_bytes(f, random_bytes()); }),
              {},
              18,
              "keine dBase-Datei"}
              .keeping_folder(),
          hostile_case{
              "a folder for the list", with("VARLIST.dbf", make_folder_of), {}, 1, "nicht gefunden"}
              .keeping_folder(),
          hostile_case{
              "list counting 2^31-1 records",
              with("VARLIST.dbf", [](const fs::path& f) { set_dbf_records(f, 0x7FFFFFFF); }),
              {},
              18,
              "VARLIST.dbf"}
              .keeping_folder(),
          hostile_case{"a variant name that climbs out of the folder",
                       with("VARLIST.dbf",
                            [](const fs::path& f) { put_dbf_text(f, 2, "VARIANTE", "../VAR1"); }),
                       {},
                       1,
                       "nicht gefunden"},
          hostile_case{"a value table of random bytes",
                       with("VAR1.dbf", [](const fs::path& f) { write_bytes(f, random_bytes()); }),
                       {},
                       18,
                       "keine dBase-Datei"},
          hostile_case{"text where a value stands",
                       with("VAR2.dbf",
                            [](const fs::path& f) { put_dbf_text(f, 2, "WERT", "\x1B[2J\xFF"); }),
                       {},
                       18,
                       "VAR2.dbf"},
          hostile_case{
              "a value table cut inside a record",
              with("STD.dbf", [](const fs::path& f) { cut_file(f, fs::file_size(f) - 8); }),
              {},
              18,
              "STD.dbf"},
          hostile_case{"a class width of 0", {}, {"D=VARLIST", "F=WERT", "K=0"}, 64, ""}
              .keeping_folder(),
          hostile_case{"a negative class width", {}, {"D=VARLIST", "F=WERT", "K=-1"}, 64, ""}
              .keeping_folder(),
      });
}

} // namespace
