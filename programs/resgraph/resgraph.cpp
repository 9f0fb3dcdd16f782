/*
 * Entry point of RESGRAPH. run() answers --help and --version, sends any command line that
 * contains --export to the scripted export, and otherwise accepts nothing but "--adapter NAME"
 * before it installs the default graphics and starts the interactive viewer. The export parses its
 * arguments into an export_request and reads the print file, converting only the one
 * characteristic the chart shows. It then checks the field numbers against the file, selects those
 * fields and writes the rendered chart as one piece. Every command-line error goes through refuse,
 * so a bad command line always ends with code 64.
 */
#include "resgraph.h"

#include <iostream>
#include <optional>
#include <string_view>

#include "binfile.h"
#include "characteristics.h"
#include "chart_file.h"
#include "cp437.h"
#include "dospath.h"
#include "graphics.h"
#include "graphics_term.h"
#include "numtext.h"
#include "printfile.h"
#include "process.h"
#include "safe_file.h"
#include "viewer.h"

namespace talix::resgraph {

namespace {

// Printed on standard output for --help, and on standard error after every refusal.
constexpr std::string_view usage_text =
    "Usage: resgraph [--adapter vga|cga|herc]\n"
    "       resgraph --export FILE.MXT --field N[,N...] --value K [--mode 2] [--grid] [--frame]\n"
    "                [--marks] [--colour] [--adapter vga|cga|herc] [--paper]\n"
    "                -o CHART.svg|.png|.pdf\n"
    "       resgraph --help | -h | --version\n"
    "\n"
    "Without arguments RESGRAPH is the interactive graph viewer: load a print file (*.MXT),\n"
    "choose fields (ZEITRAUM), a characteristic (MERKMAL) and options, and show the chart on\n"
    "the screen or print it.\n"
    "\n"
    "--export draws the chart the menus would draw for the same choices into a file:\n"
    "  --field N,...  the fields by their number in the print file (1 = the first field)\n"
    "  --value K      the characteristic, 1..19 (1..8 cumulative, 9..19 current values)\n"
    "  --mode 2       all years over one calendar year (default 1: years side by side)\n"
    "  --grid, --frame, --marks, --colour   the chart options (all off by default)\n"
    "  --adapter      the graphics screen: vga 640x480 (default), cga 640x200, herc 720x348\n"
    "  --paper        black on white, as printed (default: the screen's colours on black)\n"
    "  -o FILE        the output; its extension chooses SVG, PNG or PDF\n";

// A command line that cannot run: the reason and the usage on standard error, code 64. The
// reason repeats what was given, control bytes shown, not sent.
[[noreturn]] void refuse(const std::string& reason) {
  std::cerr << "resgraph: " << with_visible_controls(reason) << "\n" << usage_text;
  end_process(64);
}

// What parse_export collects; fields keep the order and repeats they were given in, and the
// adapter and palette start as VGA and screen colours.
struct export_request {
  std::string input, output;
  std::vector<int> fields;
  chart_options options;
  gfx::adapter_kind adapter = gfx::adapter_kind::vga;
  gfx::palette palette = gfx::palette::screen;
};

// Only values in the signed 16-bit range pass; "40000" or text that parse_integer rejects ends the
// run through refuse, naming the option in `what`.
int whole_number(const std::string& text, const char* what) {
  const auto n = parse_integer(text);
  if (!n || *n < -32768 || *n > 32767) refuse(std::string(what) + " is no number: " + text);
  return static_cast<int>(*n);
}

// Each option is given either as "--name=value" or as "--name value". A repeated option overwrites
// the earlier one, except --field, whose lists are appended. The checks after the loop run in a
// fixed order, so only the first missing piece is reported.
export_request parse_export(const std::vector<std::string>& args) {
  export_request r;
  bool have_value = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool inline_value = false;
    // Only arguments that start with "--" are split at '=', so "-o=x" stays whole and is refused
    // as an unknown argument.
    if (const std::size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1), name = name.substr(0, eq), inline_value = true;
    }
    // Gives the inline value, or takes the next argument and advances i past it so the loop does
    // not read it as an option.
    const auto take = [&]() -> std::string {
      if (inline_value) return value;
      if (i + 1 >= args.size()) refuse(name + " needs a value");
      return args[++i];
    };
    if (name == "--export") {
      r.input = take();
    } else if (name == "-o" || name == "--output") {
      r.output = take();
    } else if (name == "--field") {
      const std::string list = take();
      std::size_t pos = 0;
      // Splits the list at commas: "2,5" gives "2" (pos 0, end 1), then "5" (pos 2, end 3), and
      // pos 4 ends the loop. The test is <= so the last piece is read too, and an empty piece, as
      // after a trailing comma, still goes through whole_number.
      while (pos <= list.size()) {
        const std::size_t end = std::min(list.find(',', pos), list.size());
        r.fields.push_back(whole_number(list.substr(pos, end - pos), "--field"));
        pos = end + 1;
      }
    } else if (name == "--value") {
      r.options.characteristic = whole_number(take(), "--value");
      have_value = true;
    } else if (name == "--mode") {
      r.options.mode = whole_number(take(), "--mode");
      if (r.options.mode != 1 && r.options.mode != 2) refuse("--mode is 1 or 2");
    } else if (name == "--adapter") {
      const std::string a = take();
      const auto kind = gfx::adapter_named(a);
      if (!kind) refuse("unknown adapter " + a + " (vga, cga or herc)");
      r.adapter = *kind;
    } else if (name == "--grid" && !inline_value) {
      r.options.grid = true;
    } else if (name == "--frame" && !inline_value) {
      r.options.frame = true;
    } else if (name == "--marks" && !inline_value) {
      r.options.marks = true;
    } else if ((name == "--colour" || name == "--color") && !inline_value) {
      r.options.colour = true;
    } else if (name == "--paper" && !inline_value) {
      r.palette = gfx::palette::paper;
    } else {
      refuse("unknown argument " + args[i]);
    }
  }
  if (r.input.empty()) refuse("--export needs the print file");
  if (r.output.empty()) refuse("-o needs the chart file");
  if (r.fields.empty()) refuse("--field needs at least one field number");
  // have_value is needed because the default characteristic in chart_options does not show whether
  // --value was given.
  if (!have_value) refuse("--value needs the characteristic 1..19");
  if (!valid_characteristic(r.options.characteristic))
    refuse("the characteristic " + std::to_string(r.options.characteristic) +
           " does not exist (1..19)");
  // format_of is checked here, so export_chart can dereference it later.
  if (!format_of(r.output)) refuse("the chart file must end in .svg, .png or .pdf: " + r.output);
  return r;
}

// Reads the print file with the one characteristic the chart shows; a file that cannot be read
// ends the run with its I/O code.
bool read_for_chart(const std::string& name, print_data& data, int characteristic) {
  int code = io_code::file_not_found;
  const auto f = bin_file::open(resolve_path(name), bin_file::mode::read, &code);
  if (!f) io_error(code, name);
  // The characteristic was checked in parse_export, so only() gets a number in 1..19.
  return read_print_file(*f, data, characteristic_set::only(characteristic));
}

// The chart file is replaced whole or not at all.
void write_whole(const std::string& name, const std::string& bytes) {
  int code = io_code::disk_write;
  auto f = safe_file::open(resolve_path(name), &code);
  if (!f) io_error(code, name);
  // If write fails, commit is not tried, and the error code is taken from the open file.
  if (!f->write(bytes) || !f->commit()) io_error(f->error_code(), name);
}

// Returns 18 when the input is no print file, 64 for a field number the file does not have, and 0
// after the chart is written. Parse and I/O errors end the process before any return.
int export_chart(const std::vector<std::string>& args) {
  const export_request r = parse_export(args);
  print_data data;
  // A file name may come from a wildcard: its control bytes are shown, not sent.
  const std::string input = with_visible_controls(r.input);
  // The file is opened under the name as given; only the message shows it with visible control
  // bytes.
  if (!read_for_chart(r.input, data, r.options.characteristic)) {
    std::cerr
        << "resgraph: " << input
        << ": Keine VELDA-Datei (kein Kopf mit \"Programmschritt :\" oder keine Datenzeile)\n";
    return 18;
  }
  // The field numbers are checked before select. For a file of 3 fields, "--field 4" prints
  // "fields 1..3" and returns 64; duplicates are not rejected.
  for (const int f : r.fields)
    if (f < 1 || f > data.field_count()) {
      std::cerr << "resgraph: " << input << " has no field " << f << " (fields 1.."
                << data.field_count() << ")\n";
      return 64;
    }
  data.select(r.fields);
  write_whole(r.output, render_chart(data, r.options, r.adapter, *format_of(r.output), r.palette));
  return 0;
}

} // namespace

// Any argument can ask for the export, so "--grid --export F.MXT ..." goes to the export too.
bool wants_export(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--export" || a.starts_with("--export=")) return true;
  return false;
}

int run(const std::vector<std::string>& args) {
  // --help and --version count only as the sole argument; beside others they go on to the checks
  // below.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << usage_text;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "resgraph (TALIX) " << talix_version() << "\n";
    return 0;
  }
  // Checked before the adapter parsing, so the export never installs the graphics screen.
  if (wants_export(args)) return export_chart(args);
  gfx::adapter_kind adapter = gfx::adapter_kind::vga;
  // The viewer takes exactly "--adapter NAME" as two arguments; "--adapter=cga" is refused as
  // unknown arguments.
  if (args.size() == 2 && args[0] == "--adapter") {
    const auto kind = gfx::adapter_named(args[1]);
    if (!kind) refuse("unknown adapter " + args[1] + " (vga, cga or herc)");
    adapter = *kind;
  } else if (!args.empty()) {
    refuse("unknown arguments");
  }
  gfx::install_graphics(gfx::make_default_graphics());
  return run_viewer(adapter);
}

} // namespace talix::resgraph
