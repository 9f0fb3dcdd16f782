#pragma once
// The printer. What a program prints is spooled to a file and handed over at the end, on
// standard input, to the print command: the program and arguments named by TALIX_PRINTER (split
// at blanks, no shell involved), by default "lp". A file that is finished already (a PDF, say) is
// handed over the same way. When the command is missing or fails, the file is kept and the
// caller learns what went wrong, to name the file to the user.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talix {

// The print command TALIX_PRINTER names, split at blanks ("lp" when unset or blank).
std::vector<std::string> printer_command(const char* talix_printer);

// Why a file did not reach the printer.
struct print_failure {
  int code;         // run-time error code: 2 command not found, 101 command failed, ...
  std::string what; // "Druckbefehl lp endete mit Code 1", or the spool file that failed
};

// Hands the existing file `path` to the print command of TALIX_PRINTER and waits for it. The file
// stays where it is, whatever the outcome. Returns what went wrong, if anything.
std::optional<print_failure> print_file(const std::string& path);

// A spool file for text to print, made in the current folder as <prefix>-<pid>.PRN (with -1,
// -2, ... before the extension when that name is taken).
class print_spool {
public:
  // Makes the spool file; one that cannot be made ends the program with its run-time error.
  explicit print_spool(std::string_view prefix);
  print_spool(const print_spool&) = delete;
  print_spool& operator=(const print_spool&) = delete;
  // A spool that was never handed over is removed.
  ~print_spool();

  // Appends bytes to the spool; false when this or an earlier write failed.
  bool write(std::string_view bytes);
  // Closes the spool and hands it to the print command. On success the spool file is removed;
  // an empty spool is removed without printing. On failure (a write to the spool failed, or the
  // command is missing or failed) the spool file is kept and the failure returned; path() names
  // it. A second call does nothing.
  std::optional<print_failure> hand_over();

  // Full path of the spool file.
  const std::string& path() const { return path_; }

private:
  struct sink;
  std::unique_ptr<sink> sink_;
  std::string path_;
  bool done_ = false;
};

} // namespace talix
