#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "console.h"
#include "cp437.h"

namespace talix {

void end_process(int code) {
  throw process_end(code);
}

std::string io_error_text(int code) {
  switch (code) {
  case 2:
    return "Datei nicht gefunden";
  case 3:
    return "Pfad nicht gefunden";
  case 4:
    return "zu viele offene Dateien";
  case 5:
    return "Zugriff verweigert";
  case 100:
    return "Lesefehler";
  case 101:
    return "Schreibfehler";
  case 102:
    return "Datei nicht zugeordnet";
  case 103:
    return "Datei nicht offen";
  case 106:
    return "ungültiges Zahlenformat";
  case 205:
    return "Gleitkommaüberlauf";
  case 207:
    return "ungültige Gleitkommaoperation";
  default:
    return "E/A-Fehler";
  }
}

int io_code_from_errno(int err, int fallback) {
  switch (err) {
  case ENOENT:
    return io_code::file_not_found;
  case ENOTDIR:
    return io_code::path_not_found;
  case EACCES:
  case EPERM:
  case EROFS:
  case EISDIR:
    return io_code::access_denied;
  case EMFILE:
  case ENFILE:
    return 4;
  default:
    return fallback;
  }
}

void io_error(int code, std::string_view file) {
  std::fflush(stdout);
  // The file name may come from a table or a job file: its control bytes are shown, not sent.
  std::cerr << "Laufzeitfehler " << code << " (" << io_error_text(code)
            << "): " << with_visible_controls(file) << std::endl;
  end_process(code);
}

#ifndef TALIX_VERSION
#define TALIX_VERSION "unknown"
#endif

std::string_view talix_version() {
  return TALIX_VERSION;
}

int program_main(int argc, char** argv, program_run run, const program_info& info) {
  if (argc == 2) {
    const std::string_view arg = argv[1];
    if (arg == "--help" || arg == "-h") {
      std::cout << info.usage << std::flush;
      return 0;
    }
    if (arg == "--version") {
      std::cout << info.name << " (TALIX) " << talix_version() << std::endl;
      return 0;
    }
  }
  return program_main(argc, argv, run);
}

int program_main(int argc, char** argv, program_run run) {
  // A file grown beyond the user's size limit is a failed write (run-time error 101, with the
  // cleanup of the program's temporary files), not the end of the process by a signal.
  std::signal(SIGXFSZ, SIG_IGN);
  install_console(make_default_console());
  std::vector<std::string> args(argv + 1, argv + argc);
  int code = 0;
  try {
    code = run(args);
  } catch (const process_end& end) {
    code = end.code();
  } catch (const std::exception& e) {
    con().shutdown();
    std::cerr << "Laufzeitfehler 255: " << e.what() << std::endl;
    return 255;
  } catch (...) {
    con().shutdown();
    std::cerr << "Laufzeitfehler 255" << std::endl;
    return 255;
  }
  con().shutdown();
  std::fflush(stdout);
  return code;
}

} // namespace talix
