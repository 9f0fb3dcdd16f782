#pragma once
// The output devices of the prognosis report: the screen, a report file (*.PXT) and the printer.
// Lines come in as code page 437 text without line end.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace talix::prog {

class report_output {
public:
  virtual ~report_output() = default;
  virtual void line(std::string_view cp437) = 0;
  // Ends the output after a complete run; a failure ends the run with a run-time error.
  virtual void close() = 0;
  // Ends the output when the run stops early: what was written is kept; a failure is reported
  // and does not change how the run ends.
  virtual void close_after_stop() noexcept = 0;
};

// The screen through the console.
std::unique_ptr<report_output> open_console_output();

// A report file, code page 437 with CR LF line ends. It is written beside the file of that name
// and moved into place when it is closed, so an old report is never left half overwritten.
// A file that cannot be made ends the run with a run-time error.
std::unique_ptr<report_output> open_report_file(const std::string& name);

// The printer. The report is spooled to a file in the current folder, in UTF-8, and handed at
// the end on standard input to the print command: the program and arguments named by
// TALIX_PRINTER (split at blanks, no shell involved), by default "lp". When the command is
// missing or fails, the spool file is kept and named, and the run ends with a run-time error.
std::unique_ptr<report_output> open_printer();

// The print command TALIX_PRINTER names, split at blanks ("lp" when unset or blank).
std::vector<std::string> printer_command(const char* talix_printer);

} // namespace talix::prog
