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

namespace talix::resgraph {

// Longest line the reader looks at; characters beyond it are dropped.
constexpr std::size_t max_line_length = 131;
// Column (1-based) where the numbers of a data line start, and how many there are.
constexpr std::size_t token_column = 15;
constexpr int token_count = 20;

// One data line: the real characteristics first, then the whole-number ones, which hold the
// token's value rounded halves away from zero, kept in 32 bits so values beyond the 16-bit range
// do not wrap.
struct dayrec {
  double c1 = 0;                        // days
  double c9 = 0;                        // °C
  double c10 = 0;                       // Vol.%
  double c17 = 0;                       // kg C/ha
  std::array<char, 8> date{};           // dd.mm.yy
  std::int32_t day = 0;                 // day of the year, token 1
  std::int32_t c2 = 0;                  // mm
  std::array<std::int32_t, 6> c11_16{}; // kg N/ha
  std::int32_t c3 = 0, c4 = 0, c5 = 0;  // kg N/ha
  std::int32_t c6 = 0;                  // kg C/ha
  std::int32_t c7 = 0;                  // mm
  std::int32_t c18 = 0, c19 = 0;        // kg C/ha
  std::int32_t c8 = 0;                  // kg N/ha
  std::string_view date_text() const { return {date.data(), date.size()}; }
};

// The value of characteristic k (1..19) of a day.
double value_of(const dayrec& d, int k);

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

  // Replaces the days and sections; the selection count stays until select() recounts it.
  void replace(std::vector<dayrec> days, std::vector<secrec> sections);

private:
  std::size_t first_section_of(int field) const;
  std::vector<dayrec> days_;
  std::vector<secrec> sections_;
  int nsel_ = 0;
};

// The date check: dd.mm.yy with full stops in places 3 and 6, a real day of a real month; the
// 29th of February when the year is divisible by 4 (a year that is no number counts as 0).
bool date_ch2(std::string_view date);

// Reads a print file's contents into `into`. False when the file holds no header with
// "Programmschritt :" or no data line after it; `into` is then left as it was.
bool read_print_file(std::string_view contents, print_data& into);

} // namespace talix::resgraph
