#pragma once
// The plot grid of RANKVAR: the cumulative distributions of the plotted variants side by side,
// one row per class bound, and the plot file (.grr) written from it for a charting program.
//
// Plot file: text with CR LF line ends. The first line is "x_wert" and the name of every
// plotted variant (its VARIANTE text as the table holds it), then one line per class bound
// x0 + r * klbreite, r = 0, 1, ...: the bound and, per variant, its cumulative relative frequency
// up to that bound. Every cell is followed by four blanks; numbers are right-aligned in 10
// characters with 4 decimals and a decimal comma.
#include <string>
#include <string_view>
#include <vector>

#include "cumfunc.h"

namespace talix::rankvar {

class plot_grid {
public:
  // A grid of the head cell "x_wert" alone.
  plot_grid();
  // The rows: first the header, then one per class bound. Every row has one cell for the bound
  // and one per plotted variant.
  const std::vector<std::vector<std::string>>& rows() const { return rows_; }

  // grlist: adds the column of one variant with nkl classes and the cumulative frequencies
  // f1array[1..nkl]: 0 at bound 0, f1array[r] at bound r, 1 beyond its last class. Rows the
  // grid lacks yet are added, with 1 for every variant already in it.
  void grlist(const tfarray& f1array, int nkl, double x0, double klbreite,
              std::string_view varname);

private:
  std::vector<std::vector<std::string>> rows_;
};

// The bytes of the plot file: every cell with its first full stop turned into a comma.
std::string grr_text(const plot_grid& liste);

// The plot file's name for the variant list datname: the list's name without its extension
// (up to the first full stop of its file name) and ".grr"; base_name gives it without ".grr".
std::string grr_base(std::string_view datname);

// grdat: writes the plot file of the variant list datname. An existing plot file is kept as
// the .bak file (an older .bak is deleted), saying so. The new file is written beside its place
// and moved there complete; the old one is kept as the .bak only once the new one is on the
// disk, so the .grr is never missing. When it cannot be written the program ends after "Fehler:
// Datei <base> konnte nicht geöffnet werden" with the run-time code of the failure, and the old
// plot file and .bak stay as they were.
void grdat(const plot_grid& liste, std::string_view datname);

} // namespace talix::rankvar
