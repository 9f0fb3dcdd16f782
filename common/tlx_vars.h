#pragma once
// The model variables several programs share: the system-wide parameter tables and the model
// system state.
#include <memory>
#include <string>
#include <string_view>

#include "dbparm.h"
#include "tlxstat.h"

namespace talix {

// The model system state: the status being built or evaluated, and working values beside it.
struct sysstat {
  statrec ks;
  int opsanz = 0; // number of fresh organic matter fractions in use
};

struct tlx_vars {
  std::unique_ptr<parmspace> allg_parm; // TLXAPARM.DBF, the general set "NORM" selected
  std::unique_ptr<parmspace> plantparm; // TLXPFLAN.DBF, crop parameters
  std::unique_ptr<parmspace> opsparm;   // TLXOPSPA.DBF, fresh organic matter fractions
  std::unique_ptr<parmspace> pest_parm; // TLXAGCHM.DBF, agrochemical parameters
  long parmrec = 0;                     // record of the general set
  std::string parmbez;                  // name of the general set
  bool parmok = false;
};
tlx_vars& vars();

// Opens TLXAPARM, TLXPFLAN, TLXOPSPA and TLXAGCHM in the sysdat folder `path` (ending in a
// separator) and selects the general set "NORM"; ends with code 1 when it is missing. Tables
// opened before are closed first. The tables belong to the run: its run_scope closes them.
void VAR_INIT(std::string_view path);

} // namespace talix
