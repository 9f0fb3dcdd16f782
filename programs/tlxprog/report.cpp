/*
 * Builds and writes the report of each field as code page 437 lines. field_report numbers the
 * pages through rs.field_count and rs.page_no. It calls page_header at the first field of a page
 * and field_lines for the body, and may pause once a page is full.
 */
#include "report.h"

#include <cmath>

#include "clock.h"
#include "cp437.h"
#include "numtext.h"
#include "tlx_util.h"
#include "tlxprog.h"

namespace talix::prog {

namespace {

std::string repeat(std::string_view cp437_char, int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += cp437_char;
  return s;
}

std::string num(double v, int width, int decimals) {
  return format_fixed(v, width, decimals);
}

// Rounds halves to the even neighbour; values that are no number print as 0.
long round_even(double v) {
  if (!std::isfinite(v)) return 0;
  return std::lround(std::nearbyint(v));
}

} // namespace

calendar_date today() {
  const date_time now = time_now();
  return {now.day, now.month, now.year};
}

void page_header(run_settings& rs, const calendar_date& date) {
  // The page is counted on every device; only the printer gets the boxed header.
  ++rs.page_no;
  if (rs.device != "LPT1") return;
  const std::string p = rs.line_prefix;
  // The header box has 70 frame characters between its corners.
  rs.output->line(p + cp("╔") + repeat(cp("═"), 70) + cp("╗"));
  rs.output->line(p + cp("║     T A L I X - Statusauswertung     am ") + format_int(date.day, 2) +
                  "." + format_int(date.month, 2) + "." + format_int(date.year, 4) +
                  "        Seite:" + format_int(rs.page_no, 3) + cp("  ║"));
  rs.output->line(p + cp("╚") + repeat(cp("═"), 70) + cp("╝"));
  rs.output->line("");
  rs.output->line("");
}

std::vector<std::string> field_lines(const run_settings& rs, const job_entry& e,
                                     const field_result& r) {
  const std::string& p = rs.line_prefix;
  const statrec& s = r.st;
  std::vector<std::string> out;
  out.push_back("");
  out.push_back(p + "Schlag:" + e.schlag + "/" + e.schlag_name + "   -   Status am " +
                datum(s.tag, s.jahr));
  // A pnr of 0 marks a crop at rest. Such a field gets the expected supply and the leaching risk
  // instead of a fertiliser balance.
  if (s.pnr != 0) {
    out.push_back(p + "Bestand: " + r.crop + "       erwarteter N-Entzug :" + num(s.nvirt, 5, 0) +
                  " kg/ha");
    out.push_back(p + "aktueller  N-Entzug                                :" +
                  num(s.kumpflent, 5, 0) + " kg/ha");
    out.push_back(p + "erwartete Stickstoffnachlieferung                  :" +
                  num(r.n_suppl, 5, 0) + " kg/ha");
    out.push_back(p + "tolerierter N-Rest                                 :" + num(e.n_rest, 5, 1) +
                  " kg/ha");
    // Fertilisation is acceptable while n_avail + kumpflent < nvirt + n_rest. With n_avail 80,
    // kumpflent 20, nvirt 150 and n_rest 30, the amount is 180 - 100 = 80 kg/ha.
    const fertiliser_balance b = fertiliser(r.n_avail, s.kumpflent, s.nvirt, e.n_rest);
    const std::string until = datum(s.vegend, s.jahr);
    if (b.acceptable)
      out.push_back(p + cp("maximale umweltverträgliche N-Düngung bis ") + until + " :" +
                    num(b.amount, 4, 0) + " kg/ha");
    else
      out.push_back(p + cp("keine weiteren umweltverträglichen N-Gaben möglich bis ") + until);
  } else {
    out.push_back(p + cp("zur Zeit kein Bestand mit nennenswertem N-Aufnahmevermögen"));
    out.push_back(p + cp("für den kommenden Monat wird eine N-Nachlieferung von") +
                  num(r.n_avail, 4, 0) + " kg/ha erwartet");
    out.push_back(p + "Auswaschungsrisiko:");
    // The estimate moves 100 mm through the profile, one mm at a time, and its result is rounded
    // half to even.
    out.push_back(p + cp("bei 100 mm Wasserüberschuß werden voraussichtlich ") +
                  format_int(round_even(leaching_risk(r.layers, s)), 3) + " kg/ha N verlagert");
  }
  out.push_back("");
  out.push_back(p + "Schicht    AMN NIT Nan  %nFK  mm" + "   Schicht  Nan  %nFK  mm");
  out.push_back(p + repeat(cp("─"), 33) + cp("┼") + repeat(cp("─"), 24));
  for (const table_range& t : table_ranges) {
    const nmin_sum n = layer_nmin(r.layers, s, t.from, t.to);
    const water_sum w = layer_water(r.layers, s, t.from, t.to);
    std::string row = p + t.band_label + num(n.amn, 4, 0) + num(n.nit, 4, 0) +
                      num(n.amn + n.nit, 4, 0) + num(w.percent, 5, 0) + num(w.mm, 5, 0) + cp(" │");
    // The first row has no total_label, so it holds only its band.
    if (t.total_label) {
      const nmin_sum tn = layer_nmin(r.layers, s, 1, t.total_to);
      const water_sum tw = layer_water(r.layers, s, 1, t.total_to);
      row += t.total_label + num(tn.amn + tn.nit, 4, 0) + num(tw.percent, 5, 0) + num(tw.mm, 5, 0);
    }
    out.push_back(row);
  }
  out.push_back("");
  out.push_back("");
  return out;
}

void field_report(run_settings& rs, const job_entry& e, const field_result& r) {
  // The first field of each page triggers the header, since field_count was reset when the
  // previous page filled.
  if (++rs.field_count == 1) page_header(rs, today());
  for (const std::string& l : field_lines(rs, e, r))
    rs.output->line(l);
  // Once fields_per_page fields are written the count restarts. The run waits for a key only on
  // the printer or the screen, and only when pause_flag is set.
  if (rs.field_count == rs.fields_per_page) {
    rs.field_count = 0;
    if ((rs.device == "LPT1" || rs.device == "CON") && rs.pause_flag) wait_key();
  }
}

} // namespace talix::prog
