#include "catlook.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "colours.h"
#include "console.h"
#include "cp437.h"
#include "gtools.h"
#include "numtext.h"
#include "process.h"
#include "run_state.h"
#include "text_util.h"
#include "tlx_util.h"
#include "tlx_vars.h"
#include "tlxstat.h"

namespace talix::catlook {

namespace {

// An element number: a whole number that fits the catalog's 16-bit links, blanks around it
// allowed.
std::optional<int> element_number(std::string_view text) {
  const auto n = parse_integer(trim_right(text));
  if (!n || *n < -32768 || *n > 32767) return std::nullopt;
  return static_cast<int>(*n);
}

// The element number typed after the prompt: a whole number, the rest of the line ignored.
std::optional<int> leading_element_number(std::string_view line) {
  std::size_t end = line.find_first_not_of(' ');
  if (end == std::string_view::npos) return std::nullopt;
  if (line[end] == '+' || line[end] == '-') ++end;
  while (end < line.size() && line[end] >= '0' && line[end] <= '9')
    ++end;
  return element_number(line.substr(0, end));
}

// Writes the lines. In a terminal a list longer than the screen is shown a screenful at a time
// (PgDn and PgUp page, Esc or Enter goes on), with the keys in the bottom row; elsewhere, and for
// a short list, the lines are written one after another.
void show_lines(const std::vector<std::string>& lines) {
  console& c = con();
  constexpr std::size_t page_rows = screen_rows - 1;
  if (!c.is_terminal() || lines.size() < page_rows) {
    for (const std::string& line : lines)
      c.writeln(line);
    return;
  }
  const std::size_t pages = (lines.size() + page_rows - 1) / page_rows;
  std::size_t page = 0;
  for (;;) {
    c.clrscr();
    const std::size_t first = page * page_rows;
    for (std::size_t k = first; k < lines.size() && k < first + page_rows; ++k) {
      c.gotoxy(1, static_cast<int>(k - first) + 1);
      c.write(lines[k]);
    }
    c.gotoxy(1, screen_rows);
    c.write(cp("Seite ") + std::to_string(page + 1) + "/" + std::to_string(pages) +
            cp("    [PGDN] - weiter    [PGUP] - zurück    [ESC] - fertig"));
    const key_press k = c.read_key_press();
    if (k.extended && k.code == key::pgdn && page + 1 < pages) {
      ++page;
    } else if (k.extended && k.code == key::pgup) {
      if (page > 0) --page;
    } else if (k.extended && k.code != key::pgdn) {
      continue;
    } else {
      break;
    }
  }
  // The page stays; the text goes on below its last line.
  c.gotoxy(1, screen_rows);
  c.clreol();
  const std::size_t shown = std::min(page_rows, lines.size() - page * page_rows);
  c.gotoxy(1, static_cast<int>(shown) + 1);
}

// One line per catalog element with its field, date and chain links, then the number of statuses.
void list_elements(const std::string& katalog) {
  console& c = con();
  std::vector<std::string> lines;
  int last = 0;
  check_catalog(katalog);
  {
    const bin_file f = s_open(katalog, bin_file::mode::read);
    last = element_count(f) - 1;
    std::uint8_t buffer[status_element_size];
    for (int k = 1; k <= last; ++k) {
      f.read_at(std::uint64_t{status_element_size} * k, buffer, sizeof buffer);
      const status_element e = decode_status(buffer);
      lines.push_back("Satz:" + format_int(k, 3) + "->" + e.info.schlag +
                      format_int(e.info.tag, 5) + format_int(e.info.jahr, 6) + cp("; Vorgänger:") +
                      format_int(e.vor, 3) + "; Nachfolger:" + format_int(e.next, 3));
    }
  }
  show_lines(lines);
  c.writeln(katalog + cp(" enthält ") + format_int(last, 3) + cp(" Sätze."));
}

void wait_for_enter() {
  console& c = con();
  const key_wait_hint hint(cp("weiter mit Enter"));
  while (c.read_key() != key::enter && !c.input_ended()) {
  }
}

// Asks for the catalog, lists it with its chains and asks for the element to show. A line that
// holds no whole number is asked again; when input ends without one, the program stops with the
// run-time error for an invalid number.
struct selection {
  std::string katalog;
  int satz = 0;
};
// A catalog named on the command line is not asked for.
selection select_interactively(const std::optional<std::string>& katalog) {
  console& c = con();
  selection sel;
  if (katalog) {
    sel.katalog = *katalog;
  } else {
    c.write("Name des Statuskataloges:");
    sel.katalog = c.read_line();
    c.writeln();
  }
  list_elements(sel.katalog);
  wait_for_enter();
  std::vector<std::string> chains;
  for (const dirrec& chain : get_cat_dir(sel.katalog))
    chains.push_back(pad_left(chain.schlag, 15) + format_int(chain.records, 4));
  show_lines(chains);
  for (;;) {
    c.write("Satznummer              :");
    const std::string line = c.read_line();
    if (const auto n = leading_element_number(line)) {
      sel.satz = *n;
      return sel;
    }
    if (c.input_ended()) io_error(io_code::invalid_numeric, "Satznummer");
    c.writeln(cp("Bitte eine ganze Zahl als Satznummer eingeben."));
  }
}

// Number of fresh organic matter fractions in use: the last one whose first carbon entry is set.
int fraction_count(const statrec& st) {
  for (int j = ops_fraction_count; j >= 1; --j)
    if (st.ops[j].c[1] != 0) return j;
  return 0;
}

struct shown_status {
  int satz = 0;
  statrec st;
  int vor = -1, next = -1;
};

shown_status read_status(const std::string& katalog, int satz) {
  shown_status s;
  s.satz = satz;
  status_element e = status_lesen(katalog, satz);
  s.st = std::move(e.info);
  s.vor = e.vor;
  s.next = e.next;
  return s;
}

// Colours of the status screen (header line, body, key line): the common scheme's defaults.
constexpr screen_colours scheme;

void draw_status(const shown_status& s, bool with_organic_n) {
  console& c = con();
  const statrec& st = s.st;
  c.window(1, 1, screen_cols, screen_rows);
  c.textattr(attr_of(scheme.stdtxtcol, scheme.stdtxtbg));
  c.clrscr();

  // The header bar is painted into the cells like the window tools do; this also makes the line
  // presenter print the whole screen at each key wait instead of streaming its lines.
  const std::uint8_t header = attr_of(scheme.winhdlcol, scheme.winhdlbg);
  paint_bar(1, 1, screen_cols, header);
  c.textattr(header);
  c.write(" Schlag:" + st.schlag + "  am " + datum(st.tag, st.jahr) +
          "       Satz: " + format_int(s.satz, 5));
  c.gotoxy(1, 2);

  c.textattr(attr_of(scheme.stdtxtcol, scheme.stdtxtbg));
  if (s.vor == -1)
    c.writeln("Startstatus:");
  else if (s.next == -1)
    c.writeln("Endstatus:");
  else
    c.writeln("Profilstatus:");
  c.writeln(" S    BTem   BFeu     NIN     AMN    uOS     aOS");

  double n_summe = 0; // kg N/ha
  for (int i = 1; i <= layer_count; ++i) {
    std::string row = format_int(i, 2) + format_fixed(st.botem[i], 8, 1) +
                      format_fixed(st.bofeu[i], 7, 1) + format_fixed(st.nin[i], 8, 1) +
                      format_fixed(st.amn[i], 8, 1);
    if (i <= 6)
      row += format_fixed(st.aos[i] + st.sos[i], 8, 0) + format_fixed(st.aos[i], 8, 0);
    else
      row += pad_left("0", 8) + pad_left("0", 8);
    c.writeln(row);
    n_summe += st.nin[i] + st.amn[i];
  }

  const int fractions = fraction_count(st);
  if (with_organic_n) {
    sysstat system;
    system.ks = st;
    system.opsanz = fractions;
    n_summe += os_n(system) + st.nobfl;
    c.writeln(" N-Summe im System :" + format_fixed(n_summe, 7, 1) + " kg/ha;  " +
              format_int(fractions, 1) + " OPS-Fraktionen");
  }

  c.textattr(attr_of(scheme.dwnlincol, scheme.dwnlinbg));
  c.write(cp("    [ESC] - Ende             [PGDN] - Nachfolger           [PGUP] - Vorgänger"));
}

} // namespace

int run(const std::vector<std::string>& args) {
  // The parameter tables are closed however the program ends.
  const run_scope scope;
  console& c = con();
  c.clrscr();

  const char* vdaten = std::getenv("VDATEN");
  const std::string dpath = vdaten ? vdaten : "";
  if (!dpath.empty()) VAR_INIT(dpath + "\\sysdat\\");

  selection sel;
  if (args.size() < 2) {
    sel = select_interactively(args.empty() ? std::nullopt : std::optional<std::string>(args[0]));
  } else {
    sel.katalog = args[0];
    const auto n = element_number(args[1]);
    if (!n) {
      const failure_output failing;
      c.writeln("Satznummer " + cp(args[1]) + " ist keine ganze Zahl");
      _halt(15);
    }
    sel.satz = *n;
  }

  if (args.size() >= 2) check_catalog(sel.katalog);
  c.writeln("Satz:" + format_int(sel.satz, 4));
  shown_status shown = read_status(sel.katalog, sel.satz);
  // A predecessor always lies before its successor in the file; a link that points forward can
  // only come from a damaged catalog and would let the walk go round in circles.
  if (args.size() == 3)
    while (shown.vor > 0 && shown.vor < shown.satz)
      shown = read_status(sel.katalog, shown.vor);

  for (;;) {
    draw_status(shown, !dpath.empty());
    int k = c.read_key();
    if (k == key::esc) break;
    int target = shown.satz;
    if (k == key::extended) {
      k = c.read_key();
      if (k == key::pgup && shown.vor > 0) target = shown.vor;
      if (k == key::pgdn && shown.next > 0) target = shown.next;
      // An extended key cut off by the end of input ends the program like Esc.
      if (c.input_ended()) break;
    }
    shown = read_status(sel.katalog, target);
  }
  return 0;
}

} // namespace talix::catlook
