// A small program for the terminal tests: it opens a framed window and then
//   halt_demo halt <code>       stops with the numbered error <code>
//   halt_demo keys <file>       writes the code of every key read to <file>, one per line, and
//                               ends on 'q' (or at end of input)
//   halt_demo lines             writes 40 numbered lines and ends (a stream program)
//   halt_demo ioerr             stops with a run-time error for a missing file
//   halt_demo ask               reads a line, shows it in brackets and waits for a key
//   halt_demo flush             empties the keyboard buffer, waits for a key and writes "ok"
//   halt_demo hint              waits twice for any key with a hint, then reads a line and
//                               writes it in brackets
#include <fstream>
#include <string>
#include <vector>

#include "console.h"
#include "cp437.h"
#include "gtools.h"
#include "process.h"

namespace {

int run(const std::vector<std::string>& args) {
  using namespace talix;
  const std::string mode = args.empty() ? "" : args[0];
  if (mode == "lines") {
    for (int i = 1; i <= 40; ++i)
      con().writeln("Zeile " + std::to_string(i));
    return 0;
  }
  if (mode == "flush") {
    while (con().key_pressed())
      con().read_key();
    con().read_key();
    con().writeln("ok");
    return 0;
  }
  if (mode == "hint") {
    con().writeln("Seite 1");
    con().wait_any_key(cp("weiter mit jeder Taste"));
    con().writeln("Seite 2");
    con().wait_any_key(cp("weiter mit jeder Taste"));
    con().writeln("<" + con().read_line() + ">");
    return 0;
  }
  if (mode == "ask") {
    con().write("Name:");
    const std::string name = con().read_line();
    con().writeln("<" + name + ">");
    con().read_key();
    return 0;
  }
  con().textattr(0x07);
  con().clrscr();
  con().writeln(cp("Fenstertest äöü"));
  open_window(20, 10, 60, 15, colour::yellow, colour::blue, "Demo", 1);
  con().write("Fenster offen");
  if (mode == "ioerr") io_error(io_code::file_not_found, "GIBTSNICHT.DBF");
  if (mode == "halt") _halt(args.size() > 1 ? std::stoi(args[1]) : 1);
  if (mode == "keys" && args.size() > 1) {
    std::ofstream out(args[1]);
    for (;;) {
      const int k = con().read_key();
      if (con().input_ended() || k == 'q') break;
      out << k << std::endl;
    }
  }
  close_window();
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  return talix::program_main(argc, argv, run);
}
