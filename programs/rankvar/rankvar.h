#pragma once
// RANKVAR: ranks result variants against the standard variant by stochastic dominance. For one
// number field of the variants' result tables it decides, degree by degree (1, 2, 3), whether a
// variant dominates the standard or is dominated by it, writes the outcome into DOMINANZ and the
// field's sum into SUMME of the variant list, and writes the cumulative distributions of the
// variants marked for plotting into the plot file beside the list.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talix::rankvar {

struct options {
  std::string datname; // D=, the variant list without ".dbf"
  std::string feld;    // F=, the number field compared
  std::string zahl;    // K=, the class width as given
};

// Every argument whose first two characters are "D=", "F=" or "K=" sets that value; a later one
// overrides an earlier one, other arguments are ignored.
options read_command_line(const std::vector<std::string>& args);

// The class width of a K= value: a decimal number (a decimal comma is taken for the point), 0
// when it is none.
double class_width(std::string_view zahl);

// True when s1 is empty, or when s1 occurs in s2 with nothing but blanks before and after that
// first occurrence; letter case does not count (a-z).
bool is_string(std::string s1, std::string s2);

struct domtest_result {
  // False after an error that ended the comparison (no plot file then).
  bool ok = true;
  // Compared variants whose DOMINANZ could not be written (their test was impossible, or the
  // list has no DOMINANZ field).
  int unranked = 0;
};

// The whole comparison for the variant list table datname (with its extension): find the
// standard, test and write back every variant marked "S" or "B", write the plot file.
domtest_result domtest(std::string_view datname, std::string_view feldname, double x0,
                       double klbreite);

// The program: arguments D=, F=, K=. Exit code 0 when every variant was ranked and the plot
// file written, 18 when the list or a result table failed its checks, 64 for a command line that
// cannot run; table and run-time errors end with their own codes.
int run(const std::vector<std::string>& args);

} // namespace talix::rankvar
