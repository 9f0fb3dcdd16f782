#pragma once
// The output devices of the prognosis report: the screen, a report file (*.PXT) and the printer.
// Lines come in as code page 437 text without line end.
#include <memory>
#include <string>
#include <string_view>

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

// A report file, code page 437 with CR LF line ends, written through safe_file: an old report is
// never left half overwritten, and a report whose writing failed never replaces it. A file that
// cannot be made ends the run with a run-time error.
std::unique_ptr<report_output> open_report_file(const std::string& name);

// The printer (see printer.h): the report is spooled in UTF-8 and handed over at the end. When
// the print command is missing or fails, the spool file is kept and named, and the run ends with
// a run-time error.
std::unique_ptr<report_output> open_printer();

} // namespace talix::prog
