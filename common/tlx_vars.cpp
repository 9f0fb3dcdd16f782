#include "tlx_vars.h"

#include "console.h"
#include "cp437.h"
#include "dospath.h"
#include "process.h"

namespace talix {

tlx_vars& vars() {
  static tlx_vars v;
  return v;
}

void VAR_INIT(std::string_view path) {
  VAR_DONE();
  tlx_vars& v = vars();
  v.allg_parm = std::make_unique<parmspace>(join_path(path, "TLXAPARM.DBF"));
  v.parmrec = 0;
  v.parmbez = "NORM";
  v.parmok = v.allg_parm->select(v.parmrec, v.parmbez);
  if (!v.parmok) {
    con().writeln(cp("Fehler beim Zugriff auf die allgemeinen Parameter !"));
    end_process(1);
  }
  v.plantparm = std::make_unique<parmspace>(join_path(path, "TLXPFLAN.DBF"));
  v.opsparm = std::make_unique<parmspace>(join_path(path, "TLXOPSPA.DBF"));
  v.pest_parm = std::make_unique<parmspace>(join_path(path, "TLXAGCHM.DBF"));
}

void VAR_DONE() {
  vars() = tlx_vars{};
}

} // namespace talix
