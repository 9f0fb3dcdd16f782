#include "tlx_vars.h"

#include "dospath.h"

namespace talix {

tlx_vars& vars() {
  static tlx_vars v;
  return v;
}

void VAR_INIT(std::string_view path) {
  VAR_DONE();
  tlx_vars& v = vars();
  v.allg_parm = std::make_unique<parmspace>(join_path(path, "TLXAPARM.DBF"));
  v.parmbez = general_set_name;
  v.parmrec = select_general_set(*v.allg_parm);
  v.parmok = true;
  v.plantparm = std::make_unique<parmspace>(join_path(path, "TLXPFLAN.DBF"));
  v.opsparm = std::make_unique<parmspace>(join_path(path, "TLXOPSPA.DBF"));
  v.pest_parm = std::make_unique<parmspace>(join_path(path, "TLXAGCHM.DBF"));
}

void VAR_DONE() {
  vars() = tlx_vars{};
}

} // namespace talix
