#pragma once
// What the three weather programs share on the screen and at their end: lines of text, a stop
// with a failure text and its exit code, and reading a parameter file with its checks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parameter_file.h"
#include "process.h"

namespace talix::weather {

// Exit codes beside the run-time errors.
constexpr int exit_missing_file = 1; // a file to read is not there (TEC 1's meaning)
constexpr int exit_bad_data = 18;    // a parameter file or table fails its checks (TEC 18)

// Writes each text as one line on the console (code page 437 texts).
void write_lines(const std::vector<std::string>& lines);

// Writes the lines as failure text (standard error in line mode) and ends the program with
// `code`.
[[noreturn]] void stop(const std::vector<std::string>& lines, int code);

// The usage text as lines: for a wrong command line, stop(usage_lines(usage), usage_exit_code).
std::vector<std::string> usage_lines(std::string_view usage);

// Reads and checks the parameter file `path` (DOS-style or host name). nullopt when the file
// cannot be opened, so the caller can say so in its own words. A refused file ends the program:
// its message with code 18, a malformed number with run-time error 106 naming the file.
// A parameter file has under 2 KB; of anything else only the first `largest` bytes are read, up
// to the last blank or line end among them, so a number is never read cut in two, and a file
// whose numbers do not fit is refused as cut off.
std::optional<generator_parameters> read_parameter_file(const std::string& path,
                                                        parameter_reader reader,
                                                        std::uint64_t largest = 64u << 20);

// An argument as the console shows it (arguments arrive in UTF-8).
std::string shown(std::string_view argument);

// The first `n` characters of a text in the code page (one byte each).
std::string first(std::string_view text, std::size_t n);
// The first `n` characters of a command-line argument (UTF-8, where a character may take several
// bytes); a character is never cut in two.
std::string first_characters(std::string_view utf8, std::size_t n);

} // namespace talix::weather
