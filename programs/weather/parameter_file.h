#pragma once
// The generator parameter file (*.per): one parameter set of the stochastic daily weather
// generator. WGESTIM writes it; WGSYNTH and WGINFO read it with their checks.
//
// Layout: 18 lines, CR LF. Lines 1 to 17 hold one row of 12 monthly values each (January
// first), every value right-aligned in 7 characters with the row's decimals and one blank after
// it; a wider value is written in full and shifts the rest of the line. Line 18 holds pStart,
// 7 characters with 4 decimals, nothing after it.
//
// Reading is free format: numbers are separated by blanks, tabs and line ends (CR LF, LF or a
// lone CR), so a row may run over several lines; after the 12th number of a row the rest of its
// line is skipped, so extra numbers there are ignored. A 0x1A byte ends the text as in a DOS
// text file. The checks run as soon as their rows are read, and the first failing month stops
// the reading.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace talix::weather {

// Twelve monthly values, indexed 1 (January) to 12 (December).
class monthly {
public:
  double& operator[](int month) { return values_[static_cast<std::size_t>(month - 1)]; }
  double operator[](int month) const { return values_[static_cast<std::size_t>(month - 1)]; }
  bool operator==(const monthly&) const = default;

private:
  std::array<double, 12> values_{};
};

// A wet day has more than 0.01 mm precipitation.
struct generator_parameters {
  monthly ltemmitw;  // °C, mean air temperature on wet days
  monthly ltemmitd;  // °C, mean air temperature on dry days
  monthly ltemstdw;  // °C, standard deviation of air temperature on wet days
  monthly ltemstdd;  // °C, standard deviation of air temperature on dry days
  monthly globmitw;  // J/cm² per day, mean global radiation on wet days
  monthly globmitd;  // J/cm² per day, mean global radiation on dry days
  monthly globstdw;  // J/cm² per day, standard deviation of global radiation on wet days
  monthly globstdd;  // J/cm² per day, standard deviation of global radiation on dry days
  monthly pDryWet;   // probability that a dry day is followed by a wet day
  monthly pWetDry;   // probability that a wet day is followed by a dry day
  monthly alpha;     // factor of the Weibull distribution of wet-day amounts, 1/mm^beta
  monthly beta;      // shape of that Weibull distribution
  monthly Lag0_12;   // correlation of temperature and radiation residuals of one day
  monthly Lag1_11;   // temperature residual of a day with that of the next day
  monthly Lag1_12;   // temperature residual of a day with the radiation residual of the next
  monthly Lag1_21;   // radiation residual of a day with the temperature residual of the next
  monthly Lag1_22;   // radiation residual of a day with that of the next day
  double pStart = 0; // probability that the day before the simulation start is wet
  bool operator==(const generator_parameters&) const = default;
};

// The 17 monthly rows in file order.
struct parameter_row {
  const char* name;
  int decimals;
  monthly generator_parameters::*values;
};
constexpr int monthly_rows = 17;
const std::array<parameter_row, monthly_rows>& parameter_rows();

// The file's bytes.
std::string parameter_file_text(const generator_parameters& p);

// Whose labels and messages a reader uses.
enum class parameter_reader { wgsynth, wginfo };

// Why a parameter file was refused.
struct parameter_refusal {
  enum class kind {
    failed_check,     // a value failed its check (exit code 18)
    cut_off,          // the text ended before its last number, the 205th (exit code 18)
    malformed_number, // a number that is none: the run-time error 106 naming the file
  };
  kind what = kind::failed_check;
  int row = 0;                    // 1..18, the row whose value failed or is missing or malformed
  int month = 0;                  // 1..12 for a failed monthly check, 0 otherwise
  std::vector<std::string> lines; // the message, one text per screen line (none for 106)
  int exit_code() const;
};

using parameter_reading = std::variant<generator_parameters, parameter_refusal>;

// Reads a parameter file's text. `file_name` is the name the cut-off message shows.
parameter_reading parse_parameter_text(std::string_view text, std::string_view file_name,
                                       parameter_reader reader);

} // namespace talix::weather
