/*
 * Console helpers shared by the weather programs, plus read_parameter_file. That function reads at
 * most largest bytes of a parameter file and passes the text to parse_parameter_text. It returns
 * the parameters, returns nullopt when the file cannot be opened, or ends the program on a
 * refusal.
 */
#include "weather_screen.h"

#include <algorithm>
#include <cstdint>

#include "binfile.h"
#include "console.h"
#include "cp437.h"
#include "dospath.h"
#include "process.h"

namespace talix::weather {

void write_lines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    con().writeln(line);
}

void stop(const std::vector<std::string>& lines, int code) {
  {
    failure_output failure;
    write_lines(lines);
  }
  end_process(code);
}

std::vector<std::string> usage_lines(std::string_view usage) {
  std::vector<std::string> lines;
  while (!usage.empty()) {
    const auto end = usage.find('\n');
    lines.push_back(cp(usage.substr(0, end)));
    // A final line without '\n' is kept, and a trailing '\n' adds no empty line: "a\nb\n" gives
    // two lines.
    usage = end == std::string_view::npos ? std::string_view{} : usage.substr(end + 1);
  }
  return lines;
}

std::optional<generator_parameters>
read_parameter_file(const std::string& path, parameter_reader reader, std::uint64_t largest) {
  const std::string host = resolve_path(path);
  auto file = bin_file::open(host, bin_file::mode::read);
  if (!file) return std::nullopt;
  std::string text(std::min(file->size(), largest), '\0');
  file->read_at(0, text.data(), text.size());
  // Example: a truncated text "1.0 2.3 4." becomes "1.0 2.3 ", so "4." is never read as a number.
  // With no separator at all the text becomes empty.
  if (file->size() > largest) text.resize(text.find_last_of(" \t\r\n") + 1); // npos + 1 is 0
  file->close();
  parameter_reading reading = parse_parameter_text(text, shown(path), reader);
  if (auto* p = std::get_if<generator_parameters>(&reading)) return *p;
  const auto& refusal = std::get<parameter_refusal>(reading);
  // A malformed number ends the program as an I/O error naming the path; every other refusal ends
  // it through stop with its own lines and code.
  if (refusal.what == parameter_refusal::kind::malformed_number)
    io_error(io_code::invalid_numeric, path);
  stop(refusal.lines, refusal.exit_code());
}

std::string shown(std::string_view argument) {
  return cp(argument);
}

std::string first(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, n));
}

std::string first_characters(std::string_view utf8, std::size_t n) {
  std::size_t end = 0;
  for (std::size_t count = 0; end < utf8.size(); ++end) {
    // Each byte that does not continue a character starts one.
    if ((static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80 && count++ == n) break;
  }
  return std::string(utf8.substr(0, end));
}

} // namespace talix::weather
