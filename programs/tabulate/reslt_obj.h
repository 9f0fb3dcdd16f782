#pragma once
// Result files (*.res) of the simulation model: dated values of many characteristics of one
// variant, read whole into memory.
//
// Layout (text, columns counted from 1):
//   line 1             title, skipped
//   attribute lines    up to the first line beginning with "*": columns 1-2 the number, 5-27 the
//                      name, 28-30 the type, 65-69 the factor, 71-78 the unit
//   the "*" line       ends the attribute block
//   column header      per attribute, in order, a field ending with "]"
//   data lines         columns 1-10 the date dd.mm.yyyy, then the values: the first attribute's
//                      from column 11 up to the column of the header's first "]", each further
//                      one from the column after the previous "]" up to its own
// A value that is not exactly a number (trailing blanks included) counts as 0; the value kept
// is the number times the attribute's factor.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talix::tabulate {

// One characteristic of the result file.
struct attr_rec {
  int nr = 0;
  std::string name;
  std::string typ;
  double faktor = 0;
  std::string einheit;
  int a_pos = 0;   // first column of its values in a data line (from 1)
  int flength = 0; // number of columns
};

// One data line.
struct termin_rec {
  std::string termin; // the date text, columns 1-10
  long jday = 0;      // its day count (jul_day)
};

// The day count of day d, month m, year a, as the model's result files count days.
long jul_day(long d, long m, long a);

// The text without leading and trailing blanks (trimm), and without any blank (trimmall).
std::string trimm(std::string_view s);
std::string trimmall(std::string_view s);

// The missing value: what lfdwert gives for a characteristic the file does not carry.
constexpr double missing_value = -999.9;

class reslt_obj {
public:
  // Reads the result file fpath + fname (fpath is a plain prefix). A file that cannot be opened
  // or read ends the program with its run-time error; a file that ends before its column header,
  // or whose header has fewer fields than it has attributes, ends it with exit code 18 after a
  // message naming the file.
  reslt_obj(std::string fpath, std::string fname);
  // The same from the file's contents, for a file of that name.
  reslt_obj(std::string fpath, std::string fname, std::string contents);
  reslt_obj(const reslt_obj&) = delete; // the data lines point into contents_
  reslt_obj& operator=(const reslt_obj&) = delete;

  const std::string& fpath() const { return fpath_; }
  const std::string& fname() const { return fname_; }
  const std::string& idxline() const { return idxline_; }
  const std::vector<attr_rec>& attributes() const { return attributes_; }
  const std::vector<termin_rec>& zeitp() const { return zeitp_; }
  // The values of the n-th attribute (from 0), one per data line. A column is converted from the
  // data lines when it is first asked for, so a run that needs one characteristic converts one.
  const std::vector<double>& daten(std::size_t n) const;

  // The value of the first attribute whose name without blanks equals the characteristic
  // (exactly, case counts) in data line k (from 1); missing_value when no attribute matches.
  double lfdwert(std::string_view characteristic, std::size_t k) const;
  // The values of that attribute, or nullptr when no attribute matches.
  const std::vector<double>* column(std::string_view characteristic) const;

private:
  void read(std::string_view contents);
  [[noreturn]] void unusable(std::string_view why_utf8) const;

  std::string fpath_, fname_;
  std::string contents_;                // the file as read; the data lines point into it
  std::vector<std::string_view> lines_; // the data lines
  std::string idxline_;
  std::vector<attr_rec> attributes_;
  std::vector<std::string> keys_; // the attribute names without blanks
  std::vector<termin_rec> zeitp_;
  mutable std::vector<std::optional<std::vector<double>>> daten_;
};

} // namespace talix::tabulate
