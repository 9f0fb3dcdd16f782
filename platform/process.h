#pragma once
// Ending a program from deep inside. A numbered error, a table error or a run-time I/O error
// shows its message and then throws process_end; only the program wrapper catches it, so
// destructors close files and tests can check the exit code.
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace talix {

class process_end : public std::exception {
public:
  explicit process_end(int code) : code_(code), text_("process end " + std::to_string(code)) {}
  int code() const { return code_; }
  const char* what() const noexcept override { return text_.c_str(); }

private:
  int code_;
  std::string text_;
};

[[noreturn]] void end_process(int code);

// The exit code of a command line the program cannot run (wrong count of arguments, a value out
// of range): its usage text or refusal has been shown.
constexpr int usage_exit_code = 64;

// Classic run-time error codes of the I/O layer.
namespace io_code {
constexpr int file_not_found = 2;
constexpr int path_not_found = 3;
constexpr int access_denied = 5;
constexpr int disk_read = 100;
constexpr int disk_write = 101;
constexpr int invalid_numeric = 106;
constexpr int float_overflow = 205;
constexpr int invalid_float = 207;
} // namespace io_code

// The text of a run-time error code ("Datei nicht gefunden", ...).
std::string io_error_text(int code);
// Maps an errno value from a failed open/read/write to the classic code.
int io_code_from_errno(int err, int fallback);
// Writes one line "Laufzeitfehler <code> (<text>): <file>" on stderr and ends with the code.
[[noreturn]] void io_error(int code, std::string_view file);

// How many files this process may hold open at once (its soft limit of descriptors).
std::size_t open_file_limit();

// The body of a program: arguments without the program name; returns the exit code.
using program_run = int (*)(const std::vector<std::string>& args);

// Sets up the console for this process (terminal or line presenter), runs the program, and turns
// process_end into the exit code. The terminal is restored whichever way the program ends.
int program_main(int argc, char** argv, program_run run);

// The release of the suite, as --version shows it.
std::string_view talix_version();

// What a program answers to --help and --version.
struct program_info {
  std::string_view name;  // the executable's name
  std::string_view usage; // the usage text, each line ended by '\n'
};

// program_main for a program that answers --help (or -h) and --version given as its only
// argument: the usage text or the line "<name> (TALIX) <version>" goes to standard output and the
// program ends with 0, before any console is set up and without waiting.
int program_main(int argc, char** argv, program_run run, const program_info& info);

} // namespace talix
