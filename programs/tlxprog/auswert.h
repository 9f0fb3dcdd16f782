#pragma once
// The evaluation of one job entry: its status, crop, soil profile and N deposition, turned into
// the N balance of its prognosis period, then reported.
#include "jobfile.h"
#include "report.h"
#include "runset.h"

namespace talix::prog {

// Reads what the entry names, computes its prognosis and leaves the report's inputs.
field_result evaluate(const run_settings& rs, const job_entry& e);

// evaluate, then the field report.
void evaluate_field(run_settings& rs, const job_entry& e);

} // namespace talix::prog
