#include "tlx_vars.h"

#include <memory>
#include <utility>

#include "console.h"
#include "cp437.h"
#include "dospath.h"
#include "process.h"
#include "run_state.h"

namespace talix {

tlx_vars& vars() {
  static tlx_vars v;
  return v;
}

namespace {
// The parameter tables a run opens are closed when it ends, and what was open before is back.
[[maybe_unused]] const bool per_run = register_run_state([] {
  auto before = std::make_shared<tlx_vars>(std::exchange(vars(), tlx_vars{}));
  return std::function<void()>([before] { vars() = std::move(*before); });
});
} // namespace

void VAR_INIT(std::string_view path) {
  tlx_vars& v = vars();
  v = tlx_vars{};
  v.allg_parm = std::make_unique<parmspace>(join_path(path, "TLXAPARM.DBF"));
  v.parmbez = general_set_name;
  v.parmrec = select_general_set(*v.allg_parm);
  v.parmok = true;
  v.plantparm = std::make_unique<parmspace>(join_path(path, "TLXPFLAN.DBF"));
  v.opsparm = std::make_unique<parmspace>(join_path(path, "TLXOPSPA.DBF"));
  v.pest_parm = std::make_unique<parmspace>(join_path(path, "TLXAGCHM.DBF"));
}

} // namespace talix
