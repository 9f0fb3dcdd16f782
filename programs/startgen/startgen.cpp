#include "startgen.h"

#include <filesystem>
#include <limits>
#include <optional>

#include "calendar.h"
#include "console.h"
#include "cp437.h"
#include "dbase_f.h"
#include "dbparm.h"
#include "dospath.h"
#include "field_id.h"
#include "file_lock.h"
#include "gtools.h"
#include "key_args.h"
#include "numtext.h"
#include "process.h"
#include "run_state.h"
#include "soilprf3.h"
#include "text_util.h"
#include "tlx_vars.h"
#include "tlxstat.h"

namespace talix::startgen {

namespace {

void show_usage() {
  const failure_output failing;
  console& c = con();
  c.window(1, 1, screen_cols, screen_rows);
  c.clrscr();
  c.writeln(cp("Aufruf: STARTGEN DB=DEMO S=___10  PTH=C:\\TALIX\\TALIX_DA"));
  c.writeln();
  c.write(cp("              weiter mit <ENTER>"));
  while (c.read_key() != key::enter && !c.input_ended()) {
  }
}

// The number of the element the next append will get: the catalog's element count, 1 for a
// catalog still empty. Asked under the catalog lock, so no other run can take the same number.
long next_element(const std::string& catalog) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(resolve_path(catalog), ec);
  if (ec) return 1;
  const long count = static_cast<long>(size / status_element_size);
  return count < 1 ? 1 : count;
}

// The field record must be able to take the element number, or the new chain would be lost.
void check_pointer_field(db_file& fda, const char* field, long n) {
  if (fda.is_field(field) != feldatr::Zahlen)
    fda.error(cp("Zahlenfeld ") + field + cp(" fehlt in ") + fda.path());
  const int len = fda.get_field_len(field);
  if (static_cast<int>(format_fixed(static_cast<double>(n), len, fda.get_field_dec(field)).size()) >
      len)
    fda.error(cp("Statusnummer ") + std::to_string(n) + cp(" passt nicht in das Feld ") + field +
              cp(" von ") + fda.path());
}

// Removes the catalog on leaving when it was made by this run and is still empty, so a refused
// run leaves the folder as it was. Runs while the lock is still held.
struct empty_catalog_removal {
  std::string path;
  bool made_here = false;
  ~empty_catalog_removal() {
    std::error_code ec;
    if (made_here && std::filesystem::file_size(path, ec) == 0 && !ec)
      std::filesystem::remove(path, ec);
  }
};

} // namespace

command_line read_command_line(const std::vector<std::string>& args) {
  command_line cl;
  cl.db_name = CAPITAL(key_value(args, "DB").value_or(""));
  cl.schlag = CAPITAL(key_value(args, "S").value_or(""));
  cl.dpath = key_path(args, "PTH");
  return cl;
}

int run(const std::vector<std::string>& args) {
  // The general table and the short number message belong to this run only.
  const run_scope scope;
  const command_line cl = read_command_line(args);
  if (cl.db_name.empty() || cl.schlag.empty()) {
    show_usage();
    return usage_exit_code;
  }
  // A status holds 6 characters of the field: a longer one would be stored cut, under the name
  // of another field (___1234, field 123/4, as ___123, field 12/3), and PACKCAT would then take
  // the two fields' chains for one.
  if (cp(cl.schlag).size() > static_cast<std::size_t>(schlag_length)) {
    const failure_output failing;
    con().writeln(cp("Schlag ") + cp(cl.schlag) + cp(" hat mehr als ") +
                  std::to_string(schlag_length) + cp(" Zeichen"));
    return usage_exit_code;
  }
  set_number_message(number_message::without_field_name);
  const std::string& dpath = cl.dpath;

  // Without a data path the tables are sought below the current directory.
  const std::string aparm =
      dpath.empty() ? "sysdat\\TLXAPARM.DBF" : dpath + "\\sysdat\\TLXAPARM.DBF";
  vars().allg_parm = std::make_unique<parmspace>(aparm);
  select_general_set(*vars().allg_parm);

  db_file fda(dpath + "FDA" + cl.db_name + ".DBF");
  if (!find_field(fda, cl.schlag)) {
    // Nothing to build a start status from: the field table cannot serve the field asked for.
    const failure_output failing;
    con().writeln(cp("Schlag ") + cl.schlag + cp(" ist in ") + fda.path() + cp(" nicht vorhanden"));
    _halt(100);
  }

  const double nlevel = fda.get_real("NLEVEL");
  const double crep = fda.get_real("CREP");
  fda.get_real("IMMISSION"); // must hold a number, although the start status does not use it
  const double nied = fda.get_real("NIED");
  const double ltem = fda.get_real("LTEM");
  const double nfk0 = fda.get_real("NFK0");
  const std::string standort = fda.get_string("STANDORT");
  // Date texts count with their first 8 characters, whatever the field's width.
  const std::string startdat = fda.get_string("STARTDAT").substr(0, 8);
  if (!read_date_text(startdat, leap_rule::gregorian))
    fda.error(startdat + cp(" ist kein Datum (STARTDAT)"));

  const soilprofil prfl(dpath + "sysdat\\", standort);
  sysstat s;
  cums_init(nied, ltem, crep, prfl, s);
  temp_init(0, ltem, startdat, s);
  moist_init(nfk0 / 100, prfl, s);
  nmin_init(nlevel, prfl, s);
  allg_init(startdat, cl.schlag, prfl, s);

  // A field table we may not write would leave the new status without a field pointing at it.
  if (!fda.writable()) io_error(io_code::access_denied, fda.path());

  // Parallel runs on one database: the element number, the append and the field-table update
  // of this run happen under the catalog lock, so no two runs take the same number and no run
  // makes the catalog anew over another's statuses.
  const std::string catalog = dpath + "S__" + cl.db_name + ".stc";
  const std::string catalog_path = resolve_path(catalog);
  const bool catalog_was_there = file_exists(catalog);
  int lock_code = 0;
  std::optional<file_lock> lock =
      file_lock::acquire(catalog_path, file_lock::missing::create, &lock_code);
  // Without the lock: a catalog we cannot open is reported as the append reports it; one that
  // opens but takes no lock (a file system without locks) ends the run before it writes, as
  // running on unlocked would lose statuses of parallel runs.
  // A run refused before its append leaves no empty catalog behind that it made for itself.
  const empty_catalog_removal removal{catalog_path, !catalog_was_there};
  if (!lock) {
    s_open(catalog);
    io_error(lock_code, catalog);
  }
  const long next = next_element(catalog);
  if (next > std::numeric_limits<std::int16_t>::max()) {
    const failure_output failing;
    con().writeln(cp("Statusdatei ") + catalog + cp(" ist voll"));
    _halt(15);
  }
  check_pointer_field(fda, "STATUSANF", next);
  check_pointer_field(fda, "STATUSEND", next);
  int n = -1;
  status_schreiben(catalog, s.ks, n);
  // Both pointers in one write of the record: a run stopped in between would leave the field
  // with a chain start and a chain end that belong to different chains.
  fda.replace_fields({{"STATUSANF", *fda.value_text("STATUSANF", n)},
                      {"STATUSEND", *fda.value_text("STATUSEND", n)}});
  con().report(cp("STARTGEN: Status ") + std::to_string(n) + cp(" für Schlag ") + cl.schlag +
               cp(" an ") + catalog + cp(" angehängt"));
  return 0;
}

} // namespace talix::startgen
