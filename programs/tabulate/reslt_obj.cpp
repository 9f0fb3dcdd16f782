#include "reslt_obj.h"

#include "binfile.h"
#include "console.h"
#include "cp437.h"
#include "dospath.h"
#include "numtext.h"
#include "process.h"
#include "text_util.h"

namespace talix::tabulate {

namespace {

constexpr char dos_end_of_file = 0x1A; // a text file ends at this byte
constexpr int exit_unusable = 18;      // a file that fails its checks
constexpr int first_value_column = 11; // columns 1-10 hold the date

// Columns from..from+count-1 (counted from 1) of a line; fewer, or none, where the line is
// shorter.
std::string_view columns(std::string_view line, long from, long count) {
  if (from < 1 || count <= 0 || static_cast<std::size_t>(from) > line.size()) return {};
  return line.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count));
}

long integer_or_0(std::string_view text) {
  return parse_integer(text).value_or(0);
}

// The lines of a text file one after another, as a text file is read: a line ends at LF (a CR
// before it is dropped), and the file ends at its end or at a DOS end-of-file byte.
class line_reader {
public:
  explicit line_reader(std::string_view text)
      : text_(text.substr(0, std::min(text.find(dos_end_of_file), text.size()))) {}
  bool at_end() const { return pos_ >= text_.size(); }
  std::string_view next() {
    const auto nl = text_.find('\n', pos_);
    const std::size_t end = nl == std::string_view::npos ? text_.size() : nl;
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = nl == std::string_view::npos ? text_.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::string read_whole(const std::string& name) {
  int code = 0;
  auto file = bin_file::open(resolve_path(name), bin_file::mode::read, &code);
  if (!file) io_error(code, name);
  std::string bytes(static_cast<std::size_t>(file->size()), '\0');
  file->read_at(0, bytes.data(), bytes.size());
  return bytes;
}

} // namespace

long jul_day(long d, long m, long a) {
  // The months count in units of 30.6 days and the years of 365.25 days, each cut to a whole
  // day. The model holds 30.6 as an extended real, just above 30.6, so its products with whole
  // months cut exactly as tenths do: 306 * n / 10 in whole numbers (cut towards zero).
  if (m < 3) return (m + 13) * 306 / 10 + (a - 1) * 36525 / 100 + d - 621049;
  return (m + 1) * 306 / 10 + a * 36525 / 100 + d - 621049;
}

std::string trimm(std::string_view s) {
  return std::string(trim(s));
}

std::string trimmall(std::string_view s) {
  std::string out;
  for (const char c : s)
    if (c != ' ') out += c;
  return out;
}

reslt_obj::reslt_obj(std::string fpath, std::string fname)
    : fpath_(std::move(fpath)), fname_(std::move(fname)) {
  contents_ = read_whole(fpath_ + fname_);
  read(contents_);
}

reslt_obj::reslt_obj(std::string fpath, std::string fname, std::string contents)
    : fpath_(std::move(fpath)), fname_(std::move(fname)), contents_(std::move(contents)) {
  read(contents_);
}

void reslt_obj::unusable(std::string_view why_utf8) const {
  {
    const failure_output failing;
    con().writeln(cp("Fehler: Ergebnisdatei ") + fpath_ + fname_ + cp(why_utf8));
  }
  end_process(exit_unusable);
}

void reslt_obj::read(std::string_view contents) {
  line_reader in(contents);
  in.next(); // the title

  // Attribute lines up to the line that begins with "*". A file that ends first has no header
  // and no data.
  for (;;) {
    if (in.at_end()) unusable(" endet vor der Zeile mit * nach den Merkmalen");
    const std::string_view line = in.next();
    if (!line.empty() && line.front() == '*') {
      idxline_ = line;
      break;
    }
    attr_rec a;
    a.nr = static_cast<int>(integer_or_0(columns(line, 1, 2)));
    a.name = columns(line, 5, 23);
    a.typ = columns(line, 28, 3);
    a.faktor = parse_number(columns(line, 65, 5)).value_or(0);
    a.einheit = columns(line, 71, 8);
    attributes_.push_back(std::move(a));
  }

  // The column header: each attribute's values end in the column of its "]".
  if (in.at_end()) unusable(" endet vor der Kopfzeile der Werte");
  std::string_view rest = in.next();
  long start = first_value_column;
  for (std::size_t n = 0; n < attributes_.size(); ++n) {
    const auto bracket = rest.find(']');
    if (bracket == std::string_view::npos)
      unusable(": die Kopfzeile hat weniger Felder (]) als die Datei Merkmale");
    const long p = static_cast<long>(bracket) + 1; // its column in the remaining text
    attr_rec& a = attributes_[n];
    a.a_pos = static_cast<int>(start);
    a.flength = static_cast<int>(n == 0 ? p - (first_value_column - 1) : p);
    start = n == 0 ? p + 1 : start + p;
    rest.remove_prefix(bracket + 1);
  }
  keys_.reserve(attributes_.size());
  for (const attr_rec& a : attributes_)
    keys_.push_back(trimmall(a.name));

  // Data lines to the end of the file; an empty line holds no date and no values and is passed
  // over.
  while (!in.at_end()) {
    const std::string_view line = in.next();
    if (line.empty()) continue;
    lines_.push_back(line);
    zeitp_.push_back({std::string(columns(line, 1, 10)),
                      jul_day(integer_or_0(columns(line, 1, 2)), integer_or_0(columns(line, 4, 2)),
                              integer_or_0(columns(line, 7, 4)))});
  }
  daten_.assign(attributes_.size(), std::nullopt);
}

const std::vector<double>& reslt_obj::daten(std::size_t n) const {
  std::optional<std::vector<double>>& values = daten_[n];
  if (!values) {
    const attr_rec& a = attributes_[n];
    values.emplace();
    values->reserve(lines_.size());
    for (const std::string_view line : lines_)
      values->push_back(parse_number(columns(line, a.a_pos, a.flength)).value_or(0) * a.faktor);
  }
  return *values;
}

const std::vector<double>* reslt_obj::column(std::string_view characteristic) const {
  for (std::size_t n = 0; n < keys_.size(); ++n)
    if (keys_[n] == characteristic) return &daten(n);
  return nullptr;
}

double reslt_obj::lfdwert(std::string_view characteristic, std::size_t k) const {
  const std::vector<double>* values = column(characteristic);
  if (!values) return missing_value;
  return (*values)[k - 1];
}

} // namespace talix::tabulate
