#pragma once
// Named parameter sets: a table whose first field names the set and whose numeric fields are the
// parameters.
#include <string>
#include <string_view>

#include "dbase_f.h"

namespace talix {

class parmspace : public db_file {
public:
  // Opens the table (ends the program with " nicht gefunden" when it cannot) and remembers the
  // name of its first field, the key of the sets.
  explicit parmspace(std::string_view datei);

  // satz != 0: selects record satz and sets name to its key, blanks included; name is left alone
  // when the record does not exist. satz == 0: searches from record 1 for the first set whose
  // key without trailing blanks equals name, and sets satz to the record reached (the last one
  // examined when none matched). Returns whether a set was selected.
  bool select(long& satz, std::string& name);
  // The parameter of the selected set. A table without a number field of that name stops the
  // program with numbered error 19; a field that holds no number ends it as a table error.
  double parm(std::string_view prm);
  const std::string& feld1() const { return feld1_; }

private:
  std::string feld1_;
};

// The name of the general parameter set the programs compute with (in TLXAPARM.DBF).
inline constexpr const char* general_set_name = "NORM";

// Selects the general set "NORM" in the general parameter table and returns its record. When the
// table has no such set, writes "Fehler beim Zugriff auf die allgemeinen Parameter !" on a line
// and ends the run with code 1.
long select_general_set(parmspace& table);

// Writes "Dem Parameter <prm> konnte kein Wert zugewiesen werden !" and stops with numbered
// error 19.
[[noreturn]] void no_parm_value(std::string_view prm);

} // namespace talix
