#include "printfile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "numtext.h"

namespace talix::resgraph {

namespace {

// A DOS text file ends at its end-of-file byte.
constexpr char dos_eof = 0x1A;

// Rounded halves away from zero, held within the 32-bit range. The fraction is taken exactly
// (v - trunc(v) has no rounding error), so 0.49999999999999994 stays 0.
std::int32_t whole(double v) {
  constexpr double low = std::numeric_limits<std::int32_t>::min(),
                   high = std::numeric_limits<std::int32_t>::max();
  if (!(v > low - 1)) return std::numeric_limits<std::int32_t>::min();
  if (v > high) return std::numeric_limits<std::int32_t>::max();
  long long t = static_cast<long long>(v);
  const double f = v - static_cast<double>(t);
  if (f >= 0.5) ++t;
  if (f <= -0.5) --t;
  return static_cast<std::int32_t>(std::clamp<long long>(
      t, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Reads the number token starting at `pos` (not a blank) and moves `pos` past it. Only the blank
// ends a token. Plain decimals (digits with an optional fraction) are the bulk of a print file
// and are converted here in one pass: the digits as a whole number divided by a power of ten,
// both exact in a double, give the correctly rounded value, the same as the general rule.
// Anything else goes through the general rule; what is no number there counts 0.
double next_token(std::string_view line, std::size_t& pos) {
  static constexpr double pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const std::size_t start = pos;
  std::size_t i = pos;
  const bool negative = line[i] == '-';
  if (negative) ++i;
  std::uint64_t mantissa = 0;
  int digits = 0, fraction = 0;
  bool point = false;
  for (; i < line.size(); ++i) {
    const char ch = line[i];
    if (ch >= '0' && ch <= '9') {
      mantissa = mantissa * 10 + static_cast<unsigned>(ch - '0');
      ++digits;
      fraction += point;
    } else if (ch == '.' && !point && digits > 0) {
      point = true;
    } else {
      break;
    }
  }
  if ((i == line.size() || line[i] == ' ') && digits > 0 && digits <= 15 &&
      !(point && fraction == 0)) {
    pos = i;
    const double v = static_cast<double>(mantissa) / pow10[fraction];
    return negative ? -v : v;
  }
  while (i < line.size() && line[i] != ' ')
    ++i;
  pos = i;
  return parse_number(line.substr(start, i - start)).value_or(0.0);
}

// The 20 numbers from column 15 on, separated by blanks; missing ones are 0.
void scan_tokens(std::string_view line, dayrec& d) {
  double v[token_count] = {};
  std::size_t pos = token_column - 1;
  for (int n = 0; n < token_count; ++n) {
    while (pos < line.size() && line[pos] == ' ')
      ++pos;
    if (pos >= line.size()) break;
    v[n] = next_token(line, pos);
  }
  d.day = whole(v[0]);
  d.c1 = v[1];
  d.c2 = whole(v[2]);
  d.c9 = v[3];
  d.c10 = v[4];
  for (int i = 0; i < 6; ++i)
    d.c11_16[i] = whole(v[5 + i]);
  d.c3 = whole(v[11]);
  d.c4 = whole(v[12]);
  d.c7 = whole(v[13]);
  d.c5 = whole(v[14]);
  d.c6 = whole(v[15]);
  d.c17 = v[16];
  d.c18 = whole(v[17]);
  d.c19 = whole(v[18]);
  d.c8 = whole(v[19]);
}

// The two-digit year of a header: the two characters after "Jahr: 19" or "Jahr: 20", whichever
// comes first; two blanks when the header names no year.
std::string header_year(std::string_view line) {
  const std::size_t p19 = line.find("Jahr: 19"), p20 = line.find("Jahr: 20");
  const std::size_t p = std::min(p19, p20);
  if (p == std::string_view::npos) return "  ";
  return std::string(line.substr(p + 8, 2));
}

// The eight characters after "Schlag:", leading blanks included.
std::string header_field(std::string_view line) {
  const std::size_t p = line.find("Schlag:");
  if (p == std::string_view::npos) return {};
  return std::string(line.substr(p + 7, 8));
}

// Columns 8..13 with the year appended; a blank in column 8 or 11 (a one-digit day or month)
// reads as 0.
std::size_t date_text(std::string_view line, std::string_view year, char* out) {
  std::size_t n = 0;
  for (std::size_t i = 7; i < 13 && i < line.size(); ++i)
    out[n++] = line[i];
  if (n > 0 && out[0] == ' ') out[0] = '0';
  if (n > 3 && out[3] == ' ') out[3] = '0';
  for (const char ch : year)
    if (n < 8) out[n++] = ch;
  return n;
}

} // namespace

double value_of(const dayrec& d, int k) {
  switch (k) {
  case 1:
    return d.c1;
  case 2:
    return d.c2;
  case 3:
    return d.c3;
  case 4:
    return d.c4;
  case 5:
    return d.c5;
  case 6:
    return d.c6;
  case 7:
    return d.c7;
  case 8:
    return d.c8;
  case 9:
    return d.c9;
  case 10:
    return d.c10;
  case 11:
  case 12:
  case 13:
  case 14:
  case 15:
  case 16:
    return d.c11_16[k - 11];
  case 17:
    return d.c17;
  case 18:
    return d.c18;
  case 19:
    return d.c19;
  default:
    throw std::out_of_range("characteristic " + std::to_string(k));
  }
}

// A field of two characters as a whole number; two digits are the common case.
std::optional<long> two_char_number(std::string_view t) {
  if (t[0] >= '0' && t[0] <= '9' && t[1] >= '0' && t[1] <= '9')
    return (t[0] - '0') * 10 + (t[1] - '0');
  return parse_integer(t);
}

bool date_ch2(std::string_view date) {
  if (date.size() != 8 || date[2] != '.' || date[5] != '.') return false;
  const auto day = two_char_number(date.substr(0, 2));
  const auto month = two_char_number(date.substr(3, 2));
  if (!day || !month) return false;
  const int year = static_cast<int>(two_char_number(date.substr(6, 2)).value_or(0));
  switch (*month) {
  case 1:
  case 3:
  case 5:
  case 7:
  case 8:
  case 10:
  case 12:
    return *day >= 1 && *day <= 31;
  case 4:
  case 6:
  case 9:
  case 11:
    return *day >= 1 && *day <= 30;
  case 2:
    return (*day >= 1 && *day <= 28) || (*day == 29 && year % 4 == 0);
  default:
    return false;
  }
}

bool read_print_file(std::string_view contents, print_data& into) {
  contents = contents.substr(0, contents.find(dos_eof));
  std::vector<dayrec> days;
  std::vector<secrec> sections;
  days.reserve(contents.size() / 100);

  bool started = false; // the first header ("Programmschritt :") is behind us
  int skip = 0;         // lines still to skip after the first header
  bool header_seen = false;
  std::string year = "  ";
  std::string name; // field name of the last header
  int field = 0;    // field counter

  std::size_t pos = 0;
  while (pos < contents.size()) {
    std::size_t end = contents.find('\n', pos);
    if (end == std::string_view::npos) end = contents.size();
    std::string_view line = contents.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = line.substr(0, max_line_length);

    if (!started) {
      if (line.find("Programmschritt :") == std::string_view::npos) continue;
      started = true, skip = 2, header_seen = true;
      year = header_year(line), name = header_field(line);
      continue;
    }
    if (skip > 0) {
      --skip;
      continue;
    }
    char date[8];
    const std::size_t n = date_text(line, year, date);
    if (date_ch2({date, n})) {
      // A field gets its number with its first section: a header whose field has no data line
      // uses up no number, so every number from 1 to the last owns at least one section.
      if (header_seen) {
        if (sections.empty() || sections.back().name != name) ++field;
        sections.push_back({days.size(), 0, field, 0, name});
        header_seen = false;
      }
      dayrec& d = days.emplace_back();
      std::copy(date, date + 8, d.date.begin());
      scan_tokens(line, d);
      ++sections.back().count;
    } else if (line.find("Programmschritt") != std::string_view::npos) {
      year = header_year(line), name = header_field(line);
      header_seen = true;
    }
  }
  if (sections.empty()) return false;
  into.replace(std::move(days), std::move(sections));
  return true;
}

int print_data::field_count() const {
  return sections_.empty() ? 0 : sections_.back().field;
}

std::size_t print_data::first_section_of(int field) const {
  for (std::size_t s = 0; s < sections_.size(); ++s)
    if (sections_[s].field == field) return s;
  throw std::out_of_range("field " + std::to_string(field));
}

const dayrec& print_data::first_day(int field) const {
  return days_[sections_[first_section_of(field)].first];
}

const dayrec& print_data::last_day(int field) const {
  std::size_t s = first_section_of(field);
  const std::size_t first = sections_[s].first;
  std::size_t total = 0;
  for (; s < sections_.size() && sections_[s].field == field; ++s)
    total += static_cast<std::size_t>(sections_[s].count);
  return days_[first + total - 1];
}

const std::string& print_data::field_name(int field) const {
  return sections_[first_section_of(field)].name;
}

std::span<const secrec> print_data::selected_sections(int k) const {
  const auto first =
      std::find_if(sections_.begin(), sections_.end(), [k](const secrec& s) { return s.sel == k; });
  const auto last =
      std::find_if(first, sections_.end(), [k](const secrec& s) { return s.sel != k; });
  return {first, last};
}

bool print_data::is_selected(int field) const {
  return sections_[first_section_of(field)].sel != 0;
}

void print_data::select(const std::vector<int>& fields) {
  std::vector<int> chosen;
  for (const int f : fields)
    if (f >= 1 && f <= field_count()) chosen.push_back(f);
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  for (secrec& s : sections_) {
    const auto it = std::find(chosen.begin(), chosen.end(), s.field);
    s.sel = it == chosen.end() ? 0 : static_cast<int>(it - chosen.begin()) + 1;
  }
  nsel_ = static_cast<int>(chosen.size());
}

int print_data::highest_selection() const {
  int h = 0;
  for (const secrec& s : sections_)
    h = std::max(h, s.sel);
  return h;
}

void print_data::replace(std::vector<dayrec> days, std::vector<secrec> sections) {
  days_ = std::move(days);
  sections_ = std::move(sections);
}

} // namespace talix::resgraph
