/*
 * Writes and reads the generator parameter file. parameter_file_text walks the rows table and then
 * pStart, writing each value as format_fixed with width 7 and the row's decimals.
 * parse_parameter_text runs a parameter_parser, which takes numbers from a number_reader, fills
 * the twelve months of each row, skips the rest of that row's line and runs the checks whose rows
 * are now complete. The first failure fills refusal_, which is returned in the variant in place of
 * the parameters. reader_texts supply the wording of the reader that was asked for.
 */
#include "parameter_file.h"

#include <cmath>

#include "numtext.h"

namespace talix::weather {

namespace {

using gp = generator_parameters;

// Row r of the file is rows[r - 1]; the writer uses the decimals, and both writer and reader use
// the member pointer.
constexpr std::array<parameter_row, monthly_rows> rows{{
    {"ltemmitw", 4, &gp::ltemmitw},
    {"ltemmitd", 4, &gp::ltemmitd},
    {"ltemstdw", 4, &gp::ltemstdw},
    {"ltemstdd", 4, &gp::ltemstdd},
    {"globmitw", 1, &gp::globmitw},
    {"globmitd", 1, &gp::globmitd},
    {"globstdw", 1, &gp::globstdw},
    {"globstdd", 1, &gp::globstdd},
    {"pDryWet", 4, &gp::pDryWet},
    {"pWetDry", 4, &gp::pWetDry},
    {"alpha", 4, &gp::alpha},
    {"beta", 4, &gp::beta},
    {"Lag0_12", 4, &gp::Lag0_12},
    {"Lag1_11", 4, &gp::Lag1_11},
    {"Lag1_12", 4, &gp::Lag1_12},
    {"Lag1_21", 4, &gp::Lag1_21},
    {"Lag1_22", 4, &gp::Lag1_22},
}};

// pStart is the row after the 17 monthly rows and has no entry in rows, so it is handled
// separately wherever rows is indexed.
constexpr int pstart_row = 18;
constexpr const char* crlf = "\r\n";
constexpr char dos_end_of_file = 0x1A;

// Standard deviations and the Weibull constants must lie above this; the lag-0 correlation must
// keep 1 - r^2 above it.
constexpr double smallest = 1e-11;

// The texts one reader shows; the two programs word a few of them differently.
struct reader_texts {
  const char* heading; // a line before every message, or none
  const char* label_row7;
  const char* label_row8;
  const char* correlation; // the message head for row 13
};

const reader_texts& texts_of(parameter_reader reader) {
  // WGSYNTH shows no heading line and names rows 7 and 8 differently from the table.
  static const reader_texts wgsynth{nullptr, "strahlstdw", "strahlstdd",
                                    " Improper settings for the correlation values "};
  static const reader_texts wginfo{" Message of program WGINFO.EXE:", "globstdw", "globstdd",
                                   " Improper value in the correlation values "};
  return reader == parameter_reader::wgsynth ? wgsynth : wginfo;
}

std::string label_of(int row, const reader_texts& texts) {
  if (row == 7) return texts.label_row7;
  if (row == 8) return texts.label_row8;
  // Any other row takes its name from the table; row 13, for example, gives "Lag0_12".
  return rows[static_cast<std::size_t>(row - 1)].name;
}

bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Numbers in free format, with the line-end skip that follows each row.
class number_reader {
public:
  explicit number_reader(std::string_view text)
      : text_(text.substr(0, text.find(dos_end_of_file))) {}

  // The next number; nullopt at the end of the text. A token that is no number sets malformed.
  std::optional<double> next(bool& malformed) {
    malformed = false;
    while (pos_ < text_.size() && is_separator(text_[pos_]))
      ++pos_;
    // Only separators were left, which the parser treats as a file cut off.
    if (pos_ == text_.size()) return std::nullopt;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_separator(text_[pos_]))
      ++pos_;
    const auto value = parse_number(text_.substr(start, pos_ - start));
    if (!value) malformed = true;
    return value;
  }

  // Moves to the start of the next line (after CR LF, LF or a lone CR).
  void skip_line() {
    while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n')
      ++pos_;
    // At most one CR and then one LF are consumed, so CR LF counts as a single line end.
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  }

private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

class parameter_parser {
public:
  parameter_parser(std::string_view text, std::string_view file_name, parameter_reader reader)
      : numbers_(text), file_name_(file_name), texts_(texts_of(reader)) {}

  parameter_reading parse() {
    for (int row = 1; row <= monthly_rows; ++row) {
      monthly& values = p_.*rows[static_cast<std::size_t>(row - 1)].values;
      for (int m = 1; m <= 12; ++m) {
        // have is the number of months already read: if the text ends after five values of row 3,
        // the message says "after 5 of 12 values".
        const auto v = number(row, m - 1, 12);
        if (!v) return refusal_;
        values[m] = *v;
      }
      // Skipping here drops any numbers after the twelfth on the same line.
      numbers_.skip_line();
      // Because checks run after each row, a failing earlier row is reported even when the text
      // would later be cut off.
      if (!checks_after(row)) return refusal_;
    }
    const auto v = number(pstart_row, 0, 1);
    if (!v) return refusal_;
    p_.pStart = *v;
    numbers_.skip_line();
    // Written as !(x > 0), so zero, negative values and NaN all fail.
    if (!(p_.pStart > 0)) {
      refuse(parameter_refusal::kind::failed_check, pstart_row, 0,
             " Improper value for pStart. Execution terminated!");
      return refusal_;
    }
    return p_;
  }

private:
  // The next number of `row`, of which `have` of `wanted` are read; nullopt after a refusal.
  std::optional<double> number(int row, int have, int wanted) {
    bool malformed = false;
    const auto v = numbers_.next(malformed);
    if (malformed) {
      // A malformed number gets no message lines; the caller reports it as a run-time error.
      refusal_ = {parameter_refusal::kind::malformed_number, row, 0, {}};
      return std::nullopt;
    }
    if (!v) {
      // Row 18 cannot index rows, so its name is given here.
      const std::string name = row == pstart_row ? "pStart" : rows[row - 1].name;
      refuse(parameter_refusal::kind::cut_off, row, 0,
             " The generator parameter file " + std::string(file_name_) + " ends in row " +
                 std::to_string(row) + " (" + name + "), after " + std::to_string(have) + " of " +
                 std::to_string(wanted) + " values. Execution terminated!");
    }
    return v;
  }

  // The checks whose rows are complete once `row` is read; false after a refusal.
  bool checks_after(int row) {
    // Rows 3 and 4 and rows 7 and 8 hold the temperature and radiation deviations, and rows 11 and
    // 12 hold alpha and beta. The row 13 correlation is checked only once row 17 has been read.
    switch (row) {
    case 4:
      return above_smallest(3) && above_smallest(4);
    case 8:
      return above_smallest(7) && above_smallest(8);
    case 11:
      return above_smallest(11);
    case 12:
      return above_smallest(12);
    case 17:
      for (int m = 1; m <= 12; ++m) {
        const double r = p_.Lag0_12[m];
        // Example: r = 1 gives 1 - 1 = 0 and is refused, while r = 0.5 gives 0.75 and passes.
        if (!(std::abs(1 - r * r) > smallest)) {
          refuse(parameter_refusal::kind::failed_check, 13, m,
                 texts_.correlation + label_of(13, texts_) + ". Execution terminated!");
          return false;
        }
      }
      return true;
    default:
      return true;
    }
  }

  bool above_smallest(int row) {
    const monthly& values = p_.*rows[static_cast<std::size_t>(row - 1)].values;
    for (int m = 1; m <= 12; ++m)
      if (!(values[m] > smallest)) {
        refuse(parameter_refusal::kind::failed_check, row, m,
               " Improper value in field " + label_of(row, texts_) + ". Execution terminated!");
        return false;
      }
    return true;
  }

  void refuse(parameter_refusal::kind what, int row, int month, std::string line) {
    refusal_ = {what, row, month, {}};
    // Only WGINFO's texts carry a heading, which goes before the message line.
    if (texts_.heading) refusal_.lines.emplace_back(texts_.heading);
    refusal_.lines.push_back(std::move(line));
  }

  number_reader numbers_;
  std::string_view file_name_;
  const reader_texts& texts_;
  generator_parameters p_;
  parameter_refusal refusal_;
};

} // namespace

const std::array<parameter_row, monthly_rows>& parameter_rows() {
  return rows;
}

int parameter_refusal::exit_code() const {
  // A malformed number maps to run-time error 106; the other two kinds map to 18.
  return what == kind::malformed_number ? 106 : 18;
}

std::string parameter_file_text(const generator_parameters& p) {
  std::string out;
  // A row takes about 12 × 8 characters plus CR LF, so 100 per line is enough.
  out.reserve(18 * 100);
  for (const parameter_row& row : rows) {
    const monthly& values = p.*row.values;
    for (int m = 1; m <= 12; ++m) {
      out += format_fixed(values[m], 7, row.decimals);
      out += ' ';
    }
    out += crlf;
  }
  // pStart has 4 decimals and, unlike the monthly values, no blank after it.
  out += format_fixed(p.pStart, 7, 4);
  out += crlf;
  return out;
}

parameter_reading parse_parameter_text(std::string_view text, std::string_view file_name,
                                       parameter_reader reader) {
  return parameter_parser(text, file_name, reader).parse();
}

} // namespace talix::weather
