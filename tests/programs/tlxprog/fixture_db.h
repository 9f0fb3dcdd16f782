#pragma once
// A small database "TEST" for the prognosis: parameter and soil tables in SYSDAT, the field table
// FDATEST.dbf and the catalog S__TEST.stc. Its statuses, by element number:
//   1 ___10 crop (W-WEIZEN) on day 90, one straw fraction: fertilisation still acceptable
//   2 ___20 crop with much mineral N: no further fertilisation acceptable
//   3 ___30 crop (RAPS) at rest on day 100: reported as without crop
//   4 ___40 no crop on day 320, two fractions, 7-layer profile KURZ above field capacity
//   5 ___50 crop on day 320 (after day 304), huge N deposition
//   6 ___60 crop whose plant set 9 is missing
//   7 ___70 crop at rest whose plant set 9 is missing
//   8 ___80 no crop, a fraction whose OPS set 9 is missing
//   9 ___90 no crop, field whose IMMISSION is blank
#include <string>

namespace talix::prog::fixture {

struct options {
  bool norm = true;   // the general set is named NORM
  bool k_stab = true; // the general table has K_STAB
};

// Builds the database in the folder `dir` (which must exist).
void build(const std::string& dir, options opt = {});
// Writes only the parameter and soil tables (profiles LS1, TIEF, KURZ and the faulty BAD) into
// the folder `sysdat`, a name ending in '/'.
void parameter_tables(const std::string& sysdat, options opt = {});

// The job file for elements 1..5, CR LF lines.
std::string job_file();

} // namespace talix::prog::fixture
