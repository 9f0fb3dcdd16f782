/*
 * Selects named parameter sets in a table and reads their number fields. When the general set
 * cannot be selected, or a parameter has no number field, a message is written and the program
 * ends.
 */
#include "dbparm.h"

#include "console.h"
#include "cp437.h"
#include "gtools.h"
#include "process.h"

namespace talix {

parmspace::parmspace(std::string_view datei) : db_file(datei) {
  // feld1_ stays empty when the table reports no name for its first field.
  if (auto name = field_name(1)) feld1_ = *name;
}

bool parmspace::select(long& satz, std::string& name) {
  if (satz != 0) {
    if (!go_to(satz)) return false;
    name = get_string(feld1_);
    return true;
  }
  // A table without records cannot hold the set; locate would have nothing to examine.
  if (!go_to(1)) return false;
  const bool ok = locate(feld1_, name);
  // Set even when locate fails, so satz then holds the last record examined.
  satz = recno();
  return ok;
}

double parmspace::parm(std::string_view prm) {
  // no_parm_value does not return, so get_real runs only for number fields.
  if (is_field(prm) != feldatr::Zahlen) no_parm_value(prm);
  return get_real(prm);
}

long select_general_set(parmspace& table) {
  long rec = 0;
  std::string name = general_set_name;
  if (!table.select(rec, name)) {
    const failure_output failing;
    con().writeln(cp("Fehler beim Zugriff auf die allgemeinen Parameter !"));
    end_process(1);
  }
  return rec;
}

void no_parm_value(std::string_view prm) {
  const failure_output failing;
  con().write(cp("Dem Parameter ") + std::string(prm) +
              cp(" konnte kein Wert zugewiesen werden !"));
  _halt(19);
}

} // namespace talix
