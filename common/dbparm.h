#pragma once
// Named parameter sets: a table whose first field names the set and whose numeric fields are the
// parameters.
#include <string>
#include <string_view>

#include "dbase_f.h"

namespace talix {

class parmspace : public db_file {
public:
  explicit parmspace(std::string_view datei);

  // satz != 0: selects record satz and sets name to its key; satz == 0: searches the set by
  // name from record 1 and sets satz. Returns whether a set was selected.
  bool select(long& satz, std::string& name);
  // The parameter of the selected set; numbered error 19 when the table has no such number
  // field.
  double parm(std::string_view prm);
  const std::string& feld1() const { return feld1_; }

private:
  std::string feld1_;
};

} // namespace talix
