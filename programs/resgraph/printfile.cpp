#include "printfile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "binfile.h"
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

// The characteristic each token of a data line holds (token 0 is the day of the year), and
// which characteristics keep their token as it reads instead of rounded.
constexpr int characteristic_of_token[token_count] = {0,  1, 2, 9, 10, 11, 12, 13, 14, 15,
                                                      16, 3, 4, 7, 5,  6,  17, 18, 19, 8};
constexpr bool is_real(int k) {
  return k == 1 || k == 9 || k == 10 || k == 17;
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

print_reader::print_reader(characteristic_set wanted) {
  read_.want(wanted);
  kind_[0] = token_kind::day;
  for (int t = 1; t < token_count; ++t) {
    const int k = characteristic_of_token[t];
    kind_[t] = !wanted.has(k) ? token_kind::unused
               : is_real(k)   ? token_kind::real
                              : token_kind::whole;
    if (wanted.has(k)) last_token_ = t;
  }
}

void print_reader::expect_days(std::size_t n) {
  read_.days_.reserve(n);
  read_.real_.reserve(n * read_.reals_per_day_);
  read_.whole_.reserve(n * read_.wholes_per_day_);
}

void print_reader::feed(std::string_view bytes) {
  if (ended_) return;
  // A DOS text file ends at its end-of-file byte.
  if (const std::size_t eof = bytes.find(dos_eof); eof != std::string_view::npos) {
    bytes = bytes.substr(0, eof);
    ended_ = true;
  }
  // Only the first max_line_length characters of a line count, and a CR after them, so no more
  // of a cut-off line is kept.
  const auto keep = [this](std::string_view part) {
    if (carry_.size() <= max_line_length)
      carry_.append(part.substr(0, max_line_length + 1 - carry_.size()));
  };
  std::size_t pos = 0;
  if (!carry_.empty()) {
    const std::size_t end = bytes.find('\n');
    keep(bytes.substr(0, end));
    if (end == std::string_view::npos) return;
    line(carry_);
    carry_.clear();
    pos = end + 1;
  }
  while (pos < bytes.size()) {
    const std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) {
      keep(bytes.substr(pos));
      return;
    }
    line(bytes.substr(pos, end - pos));
    pos = end + 1;
  }
}

void print_reader::line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  line = line.substr(0, max_line_length);

  if (!started_) {
    if (line.find("Programmschritt :") == std::string_view::npos) return;
    started_ = true, skip_ = 2, header_seen_ = true;
    year_ = header_year(line), name_ = header_field(line);
    return;
  }
  if (skip_ > 0) {
    --skip_;
    return;
  }
  char date[8];
  const std::size_t n = date_text(line, year_, date);
  if (date_ch2({date, n})) {
    std::vector<secrec>& sections = read_.sections_;
    // A field gets its number with its first section: a header whose field has no data line
    // uses up no number, so every number from 1 to the last owns at least one section. A name
    // that comes back after another field's header is a new field, even when that other field
    // had no data line.
    if (header_seen_) {
      if (sections.empty() || other_field_since_section_) ++field_;
      sections.push_back({read_.days_.size(), 0, field_, 0, name_});
      header_seen_ = false;
      other_field_since_section_ = false;
    }
    dayrec& d = read_.days_.emplace_back();
    std::copy(date, date + 8, d.date.begin());
    scan_tokens(line);
    ++sections.back().count;
  } else if (line.find("Programmschritt") != std::string_view::npos) {
    year_ = header_year(line), name_ = header_field(line);
    header_seen_ = true;
    if (!read_.sections_.empty() && read_.sections_.back().name != name_)
      other_field_since_section_ = true;
  }
}

// The numbers from column 15 on, separated by blanks; missing ones are 0. Tokens after the last
// wanted one are not looked at, and those before it that no wanted characteristic needs are
// passed over unconverted: every token ends at the next blank, converted or not.
void print_reader::scan_tokens(std::string_view line) {
  // Room for this day's characteristics, 0 until their tokens are read.
  std::vector<double>& reals = read_.real_;
  std::vector<std::int32_t>& wholes = read_.whole_;
  reals.resize(reals.size() + read_.reals_per_day_);
  wholes.resize(wholes.size() + read_.wholes_per_day_);
  double* real = reals.data() + reals.size() - read_.reals_per_day_;
  std::int32_t* whole_number = wholes.data() + wholes.size() - read_.wholes_per_day_;
  std::int32_t& day = read_.days_.back().day;
  std::size_t pos = token_column - 1;
  for (int t = 0; t <= last_token_; ++t) {
    while (pos < line.size() && line[pos] == ' ')
      ++pos;
    if (pos >= line.size()) break;
    switch (kind_[t]) {
    case token_kind::day:
      day = whole(next_token(line, pos));
      break;
    case token_kind::real:
      *real++ = next_token(line, pos);
      break;
    case token_kind::whole:
      *whole_number++ = whole(next_token(line, pos));
      break;
    case token_kind::unused:
      while (pos < line.size() && line[pos] != ' ')
        ++pos;
      break;
    }
  }
}

bool print_reader::finish(print_data& into) {
  if (!carry_.empty()) line(carry_);
  carry_.clear();
  if (read_.sections_.empty()) return false;
  const int nsel = into.nsel_;
  into = std::move(read_);
  into.nsel_ = nsel;
  return true;
}

bool read_print_file(std::string_view contents, print_data& into, characteristic_set wanted) {
  print_reader reader(wanted);
  reader.expect_days(contents.size() / 100);
  reader.feed(contents);
  return reader.finish(into);
}

bool read_print_file(const bin_file& file, print_data& into, characteristic_set wanted) {
  print_reader reader(wanted);
  reader.expect_days(file.size() / 100);
  std::string piece(std::size_t{1} << 18, '\0');
  std::uint64_t pos = 0;
  while (const std::size_t n = file.read_some_at(pos, piece.data(), piece.size())) {
    reader.feed({piece.data(), n});
    pos += n;
  }
  return reader.finish(into);
}

double print_data::value(std::size_t i, int k) const {
  if (!wanted_.has(k)) throw std::out_of_range("characteristic " + std::to_string(k));
  const std::size_t slot = slot_[static_cast<std::size_t>(k)];
  return is_real(k) ? real_[i * reals_per_day_ + slot] : whole_[i * wholes_per_day_ + slot];
}

void print_data::want(characteristic_set wanted) {
  wanted_ = wanted;
  reals_per_day_ = wholes_per_day_ = 0;
  for (int t = 1; t < token_count; ++t) {
    const int k = characteristic_of_token[t];
    if (wanted.has(k))
      slot_[static_cast<std::size_t>(k)] =
          static_cast<std::uint8_t>(is_real(k) ? reals_per_day_++ : wholes_per_day_++);
  }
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

} // namespace talix::resgraph
