#include "tlxprog.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "auswert.h"
#include "codepage.h"
#include "console.h"
#include "cp437.h"
#include "dospath.h"
#include "gtools.h"
#include "held_file.h"
#include "key_args.h"
#include "numtext.h"
#include "process.h"
#include "run_state.h"
#include "text_util.h"
#include "tlx_util.h"
#include "tlx_vars.h"

namespace talix::prog {

namespace {

constexpr int printer_prefix_width = 8;

// The three characters after the name's first full stop, or the first three without one.
std::string extension_of(const std::string& arg) {
  const auto dot = name_dot(arg);
  return dot == std::string::npos ? arg.substr(0, 3) : arg.substr(dot + 1, 3);
}

// The argument up to the name's first full stop; nothing when it has none.
std::string name_stem(const std::string& arg) {
  return name_dot(arg) == std::string::npos ? std::string{} : stem_of(arg);
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

void select_screen(run_settings& rs) {
  rs.device = "CON";
  con().clrscr();
  rs.output = open_console_output();
  con().textcolor(colour::white);
  con().textbackground(colour::black);
  con().clrscr();
  rs.pause_flag = true;
  rs.fields_per_page = 1;
}

void usage() {
  con().clrscr();
  const failure_output failing;
  con().writeln("\x07"
                "Fehler: Job-Kommando fehlt");
  con().writeln("Beim Aufruf dieses Programms sind Parameter anzugeben:");
  con().writeln(" 1.Parameter: Name der Steuerdatei                   z.B.: tlx.pro");
  con().writeln(" 2.Parameter: Ausgabeeinheit                         z.B.: PRN oder *.PXT");
  con().writeln(cp(" für dieses Beispiel:"));
  con().writeln(" TLXPROG  tlx.pro prn ");
  const key_wait_hint hint(cp("weiter mit Enter"));
  while (con().read_key() != key::enter && !con().input_ended()) {
  }
}

std::string job_file_name(const run_settings& rs) {
  return rs.dpath + rs.jobname + ".PRO";
}

// Reads the job file and evaluates its entries, one report each.
void run_job(run_settings& rs) {
  rs.page_no = 0;
  const std::string job = job_file_name(rs);
  // The menu shell writes job files in code page 437; one written in UTF-8 is read as such.
  const std::vector<job_entry> entries = read_job_list(text_file_to_cp437(open_or_abort(job)));

  VAR_INIT(rs.dpath + "SYSDAT\\");
  parmspace& g = *vars().allg_parm;
  rs.general.k_aos = g.parm("K_AOS");
  rs.general.k_akt = g.parm("K_AKT");
  rs.general.k_stab = g.parm("K_STAB");
  rs.general.cnr_obs = g.parm("CNR_OBS");

  for (const job_entry& e : entries)
    evaluate_field(rs, e);
}

} // namespace

command_line parse_command_line(const std::vector<std::string>& args) {
  command_line cl;
  for (const std::string& raw : args) {
    const std::string arg = CAPITAL(raw);
    if (arg == "W+") cl.pause_flag = true;
    if (arg == "PRN") {
      cl.line_prefix = std::string(printer_prefix_width, ' ');
      cl.pause_flag = true;
      cl.outputs.push_back("LPT1");
    }
    const std::string ext = extension_of(arg);
    if (ext == "PRO") cl.jobname = name_stem(arg);
    if (ext == "PXT") cl.outputs.push_back(name_stem(arg) + ".PXT");
  }
  // The data path in capitals and without blanks; "PFAD=" alone is the root folder.
  if (const auto path = key_value(args, "PFAD")) {
    for (const char c : CAPITAL(*path))
      if (c != ' ') cl.dpath += c;
    if (!cl.dpath.ends_with('\\')) cl.dpath += '\\';
  }
  return cl;
}

std::string data_path_on_disk(std::string_view dpath) {
  const std::string host = resolve_path(dpath);
  struct stat st {};
  if (dpath.empty() || ::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return std::string(dpath);
  // The names of the host path, in order; they stand for the names of dpath one by one.
  std::vector<std::string_view> names;
  for (std::size_t pos = 0; pos < host.size();) {
    const auto end = std::min(host.find('/', pos), host.size());
    if (end > pos) names.push_back(std::string_view(host).substr(pos, end - pos));
    pos = end + 1;
  }
  const bool drive =
      dpath.size() >= 2 && dpath[1] == ':' && std::isalpha(static_cast<unsigned char>(dpath[0]));
  std::size_t pos = drive ? 2 : 0, k = 0;
  std::string out(dpath.substr(0, pos));
  while (pos < dpath.size()) {
    if (is_separator(dpath[pos])) {
      out += dpath[pos++];
      continue;
    }
    auto end = pos;
    while (end < dpath.size() && !is_separator(dpath[end]))
      ++end;
    const std::string_view name = dpath.substr(pos, end - pos);
    if (k == names.size() || name.size() != names[k].size() ||
        ::strncasecmp(name.data(), names[k].data(), name.size()) != 0)
      return std::string(dpath);
    out += names[k++];
    pos = end;
  }
  return k == names.size() ? out : std::string(dpath);
}

bool file_exists(std::string_view name) {
  return can_open_for_reading(name);
}

std::string open_or_abort(std::string_view name) {
  std::ifstream in(resolve_path(name), std::ios::binary);
  if (!in) {
    const failure_output failing;
    con().writeln(cp("Datei ") + std::string(name) + cp(" kann nicht geöffnet werden!"));
    con().writeln("    .... weiter mit jeder Taste");
    con().read_key();
    end_process(1);
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) io_error(io_code::disk_read, name);
  return text.str();
}

void wait_key() {
  while (con().key_pressed())
    con().read_key();
  con().wait_any_key(cp("weiter mit jeder Taste"));
}

int run(const std::vector<std::string>& args) {
  // The parameter tables are closed after the output, however the run ends.
  const run_scope scope;
  run_settings rs;
  if (file_exists(colour_file_name))
    rs.colours = parse_colours(open_or_abort(colour_file_open_name));
  con().textcolor(rs.colours.stdtxtcol);
  con().textbackground(rs.colours.stdtxtbg);

  const command_line cl = parse_command_line(args);
  rs.dpath = data_path_on_disk(cl.dpath);
  rs.jobname = cl.jobname;
  rs.line_prefix = cl.line_prefix;
  rs.pause_flag = cl.pause_flag;
  // A run without a job is refused before any output is opened, so no report file is left behind.
  if (rs.jobname.empty()) {
    usage();
    return usage_exit_code;
  }
  if (!file_exists(job_file_name(rs))) {
    const failure_output failing;
    con().writeln(cp("Steuerdatei ") + job_file_name(rs) + cp(" nicht gefunden"));
    _halt(1);
  }
  for (const std::string& device : cl.outputs) {
    // An output named earlier is left as it is: an empty report file, no print job.
    if (rs.output) rs.output->close();
    rs.device = device;
    rs.output = device == "LPT1" ? open_printer() : open_report_file(device);
  }
  if (!rs.output) select_screen(rs);

  try {
    run_job(rs);
  } catch (...) {
    // The reports written before the stop stay: the file is kept, the printer gets them.
    rs.output->close_after_stop();
    throw;
  }
  rs.output->close();
  cursor_on();
  return 0;
}

} // namespace talix::prog
