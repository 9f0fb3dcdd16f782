#pragma once
// The settings of one TLXPROG run, shared by the driver, the computation and the report.
#include <cstdint>
#include <memory>
#include <string>

#include "colours.h"
#include "outdev.h"
#include "prognose.h"

namespace talix::prog {

struct run_settings {
  std::string dpath;   // data path, empty or ending in a backslash
  std::string jobname; // job file name without extension
  std::string device;  // "LPT1", "<name>.PXT" or "CON"
  std::unique_ptr<report_output> output;
  std::string line_prefix; // starts every report line
  bool pause_flag = false; // wait for a key after each page on printer and screen
  int fields_per_page = 3;
  int page_no = 0;
  int field_count = 0;    // field reports on the current page
  obs_parms general;      // K_AOS, K_AKT, K_STAB, CNR_OBS of the general set
  screen_colours colours; // the common scheme, from TLXCOLOR.CFG when there is one
};

} // namespace talix::prog
