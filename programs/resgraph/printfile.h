#pragma once
// The print file (*.MXT) of the simulation model as RESGRAPH reads it, and the series it holds:
// one record per printed day and one per section (the days after one header: one year of one
// field), with the selection numbers by which a chart finds the fields to draw.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talix {
class bin_file;
}

namespace talix::resgraph {

// Longest line the reader looks at; characters beyond it are dropped.
constexpr std::size_t max_line_length = 131;
// Column (1-based) where the numbers of a data line start, and how many there are.
constexpr std::size_t token_column = 15;
constexpr int token_count = 20;

// Which characteristics a reading converts: bit k stands for characteristic k (1..19). The
// export draws one of them and leaves the other numbers of a line unconverted.
class characteristic_set {
public:
  static characteristic_set all() { return characteristic_set(0xFFFFEu); }
  static characteristic_set only(int k) { return characteristic_set(1u << k); }
  bool has(int k) const { return k >= 1 && k <= 19 && (bits_ >> k & 1u) != 0; }

private:
  explicit characteristic_set(std::uint32_t bits) : bits_(bits) {}
  std::uint32_t bits_;
};

// One data line: its date and its day of the year; the characteristics read from it are kept by
// print_data beside the day list (their units: unit_text in characteristics.h).
struct dayrec {
  std::array<char, 8> date{}; // dd.mm.yy
  std::int32_t day = 0;       // day of the year, token 1, rounded halves away from zero
  std::string_view date_text() const { return {date.data(), date.size()}; }
};

// One section: the data lines after one header. Sections are kept in file order and their days
// are consecutive in the day list.
struct secrec {
  std::size_t first = 0; // index of the first day
  int count = 0;         // number of days
  int field = 0;         // 1 for the field of the first section
  int sel = 0;           // 0, or k when the section's field is the k-th selected field
  std::string name;      // field name as the header gives it (8 characters, blanks kept)
};

// Everything read from one print file, and the selection made on it.
class print_data {
public:
  const std::vector<dayrec>& days() const { return days_; }
  // The value of characteristic k (1..19) on day i. The real characteristics (1, 9, 10, 17) hold
  // their token as it reads, the others the token rounded halves away from zero, kept in 32 bits
  // so values beyond the 16-bit range do not wrap. A characteristic the reading left out is
  // out_of_range.
  double value(std::size_t i, int k) const;
  const std::vector<secrec>& sections() const { return sections_; }
  bool empty() const { return sections_.empty(); }
  // Number of fields: the field number of the last section (0 when nothing is read).
  int field_count() const;
  // The first and last day of field f (1..field_count()).
  const dayrec& first_day(int field) const;
  const dayrec& last_day(int field) const;
  // The name of field f.
  const std::string& field_name(int field) const;
  // The sections of the k-th selected field, in file order.
  std::span<const secrec> selected_sections(int k) const;
  // Whether field f carries a selection number.
  bool is_selected(int field) const;
  // Gives the chosen fields (by field number) the selection numbers 1, 2, ... in field order,
  // all others 0; nsel becomes the number of chosen fields.
  void select(const std::vector<int>& fields);
  int nsel() const { return nsel_; }
  // The largest selection number over all sections (0: nothing selected).
  int highest_selection() const;

private:
  friend class print_reader;
  std::size_t first_section_of(int field) const;
  void want(characteristic_set wanted);
  std::vector<dayrec> days_;
  std::vector<secrec> sections_;
  // The characteristics read, day after day: the real ones in real_, the others in whole_, each
  // day's in the order of their tokens; characteristic k is number slot_[k] of its day's.
  std::vector<double> real_;
  std::vector<std::int32_t> whole_;
  characteristic_set wanted_ = characteristic_set::all();
  std::array<std::uint8_t, 20> slot_{};
  std::size_t reals_per_day_ = 0, wholes_per_day_ = 0;
  int nsel_ = 0;
};

// Reads a print file piece by piece, in pieces of any size (a line may be cut anywhere).
class print_reader {
public:
  explicit print_reader(characteristic_set wanted = characteristic_set::all());
  // Room for about this many days, when the size of the file is known.
  void expect_days(std::size_t n);
  void feed(std::string_view bytes);
  // Reads what is left of the last line and hands the days and sections over to `into`. False
  // when the file held no header with "Programmschritt :" or no data line after it; `into` is
  // then left as it was. The selection count stays until select() recounts it.
  bool finish(print_data& into);

private:
  void line(std::string_view line);
  void scan_tokens(std::string_view line);
  print_data read_;
  std::string carry_;  // the start of a line cut off at the end of the last piece
  bool ended_ = false; // the end-of-file byte was seen
  int last_token_ = 0; // the last token a wanted characteristic comes from (0-based)
  // What each token of a data line is read for.
  enum class token_kind : std::uint8_t { unused, day, real, whole };
  std::array<token_kind, token_count> kind_{};
  bool started_ = false; // the first header ("Programmschritt :") is behind us
  int skip_ = 0;         // lines still to skip after the first header
  bool header_seen_ = false;
  // A header of a field other than the last section's came after that section.
  bool other_field_since_section_ = false;
  std::string year_ = "  "; // two digits of the year of the last header
  std::string name_;        // field name of the last header
  int field_ = 0;           // field counter
};

// The date check: dd.mm.yy with full stops in places 3 and 6, a real day of a real month; the
// 29th of February when the year is divisible by 4 (a year that is no number counts as 0).
bool date_ch2(std::string_view date);

// Reads a print file's contents into `into`. False when the file holds no header with
// "Programmschritt :" or no data line after it; `into` is then left as it was.
bool read_print_file(std::string_view contents, print_data& into,
                     characteristic_set wanted = characteristic_set::all());
// The same for an open file, read piece by piece.
bool read_print_file(const bin_file& file, print_data& into, characteristic_set wanted);

} // namespace talix::resgraph
