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
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// One data line: its date text, columns 1-10 (fewer on a shorter line).
class termin_rec {
public:
  explicit termin_rec(std::string_view line);
  std::string_view termin() const { return {text_.data(), length_}; }
  // The day count (jul_day) of the day (columns 1-2), month (4-5) and year (7-10); a part that
  // is no number counts as 0.
  long jday() const;

private:
  std::array<char, 10> text_{};
  std::size_t length_ = 0;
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
  // Reads the result file fpath + fname (fpath is a plain prefix), line by line. The values of
  // every characteristic are kept, or with `only` those of the characteristics whose name
  // without blanks is `only` (a run that needs one characteristic converts one column). A file
  // that cannot be opened or read ends the program with its run-time error; a file that ends
  // before its column header, or whose header has fewer fields than it has attributes, ends it
  // with exit code 18 after a message naming the file.
  reslt_obj(std::string fpath, std::string fname, std::optional<std::string> only = std::nullopt);
  // The same from the file's contents, for a file of that name.
  static reslt_obj from_text(std::string fpath, std::string fname, std::string_view contents,
                             std::optional<std::string> only = std::nullopt);

  const std::string& fpath() const { return fpath_; }
  const std::string& fname() const { return fname_; }
  const std::string& idxline() const { return idxline_; }
  const std::vector<attr_rec>& attributes() const { return attributes_; }
  const std::vector<termin_rec>& zeitp() const { return zeitp_; }
  // The values of the n-th attribute (from 0), one per data line. Asking for a column that was
  // not kept is a fault of the caller (std::logic_error).
  const std::vector<double>& daten(std::size_t n) const;

  // The value of the first attribute whose name without blanks equals the characteristic
  // (exactly, case counts) in data line k (from 1); missing_value when no attribute matches.
  double lfdwert(std::string_view characteristic, std::size_t k) const;
  // The values of that attribute, or nullptr when no attribute matches.
  const std::vector<double>* column(std::string_view characteristic) const;

  // The lines of a text file one after another, as a text file is read: a line ends at LF (a
  // CR before it is dropped), and the file ends at its end or at a DOS end-of-file byte (0x1A).
  // `fill` puts up to n further bytes of the file into the buffer and returns how many, 0 at
  // the end.
  class line_reader {
  public:
    using filler = std::function<std::size_t(char* buffer, std::size_t n)>;
    explicit line_reader(filler fill);
    bool at_end();
    // The next line without its end; it stays valid until the next call.
    std::string_view next();

  private:
    bool refill();
    filler fill_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    bool eof_ = false;
  };

private:
  reslt_obj() = default;
  // `file_size` [bytes] sizes the value columns before the first data line goes in.
  void read(line_reader& in, const std::optional<std::string>& only, std::uint64_t file_size);
  [[noreturn]] void unusable(std::string_view why_utf8) const;

  std::string fpath_, fname_;
  std::string idxline_;
  std::vector<attr_rec> attributes_;
  std::vector<std::string> keys_; // the attribute names without blanks
  std::vector<termin_rec> zeitp_;
  std::vector<std::optional<std::vector<double>>> daten_; // the kept columns
};

} // namespace talix::tabulate
