#include "plot_grid.h"

#include <filesystem>
#include <system_error>

#include "console.h"
#include "cp437.h"
#include "dospath.h"
#include "numtext.h"
#include "process.h"
#include "safe_file.h"
#include "text_util.h"

namespace talix::rankvar {

namespace {

constexpr std::size_t cell_length = 80; // a cell holds at most this many characters
constexpr const char* cell_gap = "    ";
constexpr const char* line_end = "\r\n";

std::string number_cell(double x) {
  return format_fixed(x, 10, 4);
}

void say(std::string_view utf8) {
  con().writeln(cp(utf8));
}

// Deletes a file; a failure is a run-time error naming the file.
void remove_file(const std::string& name) {
  std::error_code ec;
  if (!std::filesystem::remove(resolve_path(name), ec) && ec)
    io_error(io_code_from_errno(ec.value(), io_code::access_denied), name);
}

} // namespace

plot_grid::plot_grid() : rows_{{"x_wert"}} {}

void plot_grid::grlist(const tfarray& f1array, int nkl, double x0, double klbreite,
                       std::string_view varname) {
  rows_.front().emplace_back(varname.substr(0, cell_length));
  const std::size_t columns_before = rows_.front().size() - 2; // variants already in the grid
  for (int r = 0; r <= nkl || static_cast<std::size_t>(r) + 1 < rows_.size(); ++r) {
    const auto row = static_cast<std::size_t>(r) + 1;
    if (row == rows_.size()) {
      // A new bound: the variants already in the grid have their whole distribution below it.
      std::vector<std::string> cells{number_cell(x0 + r * klbreite)};
      cells.insert(cells.end(), columns_before, number_cell(1));
      rows_.push_back(std::move(cells));
    }
    const double f = r == 0 ? 0 : r <= nkl ? f1array[r] : 1;
    rows_[row].push_back(number_cell(f));
  }
}

std::string grr_text(const plot_grid& liste) {
  std::string out;
  for (const auto& row : liste.rows()) {
    for (std::string cell : row) {
      if (const auto point = cell.find('.'); point != std::string::npos) cell[point] = ',';
      out += cell;
      out += cell_gap;
    }
    out += line_end;
  }
  return out;
}

std::string grr_base(std::string_view datname) {
  // The full stop is looked for in the file name only, so that "..\LISTE.dbf" keeps its folder.
  return stem_of(datname);
}

void grdat(const plot_grid& liste, std::string_view datname) {
  const std::string base = grr_base(datname);
  const std::string grr = base + ".grr", bak = base + ".bak";
  // The new plot file is complete on the disk before the old one is touched, and the old one
  // becomes the .bak under a second name instead of being moved away: at every moment the .grr
  // is the old or the whole new file, and a run that fails keeps the old one.
  int code = 0;
  auto file = safe_file::open(resolve_path(grr), &code);
  if (file && !(file->write(grr_text(liste)) && file->finish())) code = file->error_code();
  if (code == 0 && file_exists(grr)) {
    say("Datei " + grr + " existiert bereits. Sie wird in");
    say(bak + " umbenannt und danach eine neue Datei ");
    say(grr + " angelegt. Eine eventuell vorhandene alte");
    say("Datei " + bak + " wird gelöscht.");
    if (file_exists(bak)) {
      remove_file(bak);
      say("Alte Datei " + bak + " wurde gelöscht.");
    }
    if (const int kept = safe_file::keep_as(resolve_path(grr), resolve_path(bak)); kept != 0)
      io_error(kept, bak);
  }
  if (code == 0 && !file->commit()) code = file->error_code();
  if (code != 0) {
    {
      const failure_output failing;
      say("Fehler: Datei " + base + " konnte nicht geöffnet werden");
    }
    end_process(code);
  }
}

} // namespace talix::rankvar
