#include "outdev.h"

#include <iostream>
#include <optional>

#include "console.h"
#include "cp437.h"
#include "dospath.h"
#include "printer.h"
#include "process.h"
#include "safe_file.h"

namespace talix::prog {

namespace {

class console_output : public report_output {
public:
  void line(std::string_view text) override { con().writeln(text); }
  void close() override {}
  void close_after_stop() noexcept override {}
};

// The report file, written through safe_file: an old report of that name stays whole until the
// new one is complete on the disk.
class report_file : public report_output {
public:
  report_file(safe_file file, std::string shown)
      : file_(std::move(file)), shown_(std::move(shown)) {}
  void line(std::string_view text) override {
    if (!file_.write(text) || !file_.write("\r\n")) {
      failed_ = true;
      io_error(io_code::disk_write, shown_);
    }
  }
  void close() override {
    if (!file_.commit()) io_error(file_.error_code(), shown_);
  }
  void close_after_stop() noexcept override {
    // A report that could not be written whole never replaces the old one; its failure has been
    // reported already. A run that stopped before its first line replaces it with nothing.
    if (failed_ || file_.written() == 0) {
      file_.discard();
      return;
    }
    if (!file_.commit()) std::cerr << "Laufzeitfehler 101 (Schreibfehler): " << shown_ << std::endl;
  }

private:
  safe_file file_;
  std::string shown_;
  bool failed_ = false;
};

class printer_output : public report_output {
public:
  printer_output() : spool_("TLXPROG") {}
  void line(std::string_view text) override {
    if (!spool_.write(to_utf8(text)) || !spool_.write("\n"))
      io_error(io_code::disk_write, spool_.path());
  }
  void close() override {
    const auto failure = hand_over();
    if (failure) io_error(failure->code, failure->what);
  }
  void close_after_stop() noexcept override {
    try {
      const auto failure = hand_over();
      if (failure)
        std::cerr << "Laufzeitfehler " << failure->code << " (" << io_error_text(failure->code)
                  << "): " << failure->what << std::endl;
    } catch (...) {
    }
  }

private:
  // Hands the spool to the print command; when that fails the spool file is kept and named on
  // standard error.
  std::optional<print_failure> hand_over() {
    auto failure = spool_.hand_over();
    if (failure)
      std::cerr << "TLXPROG: Der Bericht wurde nicht gedruckt; er bleibt in " << spool_.path()
                << std::endl;
    return failure;
  }

  print_spool spool_;
};

} // namespace

std::unique_ptr<report_output> open_console_output() {
  return std::make_unique<console_output>();
}

std::unique_ptr<report_output> open_report_file(const std::string& name) {
  int code = 0;
  auto file = safe_file::open(resolve_path(name), &code);
  if (!file) io_error(code, name);
  return std::make_unique<report_file>(std::move(*file), name);
}

std::unique_ptr<report_output> open_printer() {
  return std::make_unique<printer_output>();
}

} // namespace talix::prog
