#pragma once
// The field report of the prognosis: page header on the printer, the N balance of the field,
// and the layer table.
#include <string>
#include <vector>

#include "jobfile.h"
#include "layertab.h"
#include "runset.h"
#include "tlxstat.h"

namespace talix::prog {

// What the computation hands to the report of one field.
struct field_result {
  statrec st;         // working status; pnr is 0 for a crop at rest
  std::string crop;   // name of the plant set (blanks included)
  double n_avail = 0; // mineral N of the root zone + supply + deposition [kg N/ha]
  double n_suppl = 0; // supply + deposition [kg N/ha]
  layer_figures layers;
};

struct calendar_date {
  int day, month, year;
};
// The computer's date today, from the clock in place.
calendar_date today();

// Counts the page; on the printer writes the boxed header with the date and page number.
void page_header(run_settings& rs, const calendar_date& date);

// The report lines of one field (code page 437), without the page handling.
std::vector<std::string> field_lines(const run_settings& rs, const job_entry& e,
                                     const field_result& r);

// Writes the report of one field to the output, starting and ending pages as they fill.
void field_report(run_settings& rs, const job_entry& e, const field_result& r);

} // namespace talix::prog
