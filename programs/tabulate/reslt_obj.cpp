#include "reslt_obj.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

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

constexpr std::size_t chunk = 256 * 1024; // bytes read at a time

} // namespace

long jul_day(long d, long m, long a) {
  // The months count in units of 30.6 days and the years of 365.25 days, each cut to a whole
  // day. The model holds 30.6 as an extended real, just above 30.6, so its products with whole
  // months cut exactly as tenths do: 306 * n / 10 in whole numbers (cut towards zero).
  if (m < 3) return (m + 13) * 306 / 10 + (a - 1) * 36525 / 100 + d - 621049;
  return (m + 1) * 306 / 10 + a * 36525 / 100 + d - 621049;
}

termin_rec::termin_rec(std::string_view line) {
  const std::string_view date = columns(line, 1, 10);
  length_ = date.size();
  std::copy(date.begin(), date.end(), text_.begin());
}

long termin_rec::jday() const {
  const std::string_view date = termin();
  return jul_day(integer_or_0(columns(date, 1, 2)), integer_or_0(columns(date, 4, 2)),
                 integer_or_0(columns(date, 7, 4)));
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

reslt_obj::line_reader::line_reader(filler fill) : fill_(std::move(fill)), buffer_(chunk) {}

bool reslt_obj::line_reader::refill() {
  if (eof_) return false;
  if (begin_ > 0) {
    // Keep the line begun so far at the front.
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_),
              buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2); // a line longer than a chunk
  const std::size_t n = fill_(buffer_.data() + end_, buffer_.size() - end_);
  if (n == 0) {
    eof_ = true;
    return false;
  }
  const char* const start = buffer_.data() + end_;
  if (const void* stop = std::memchr(start, dos_end_of_file, n)) {
    end_ += static_cast<std::size_t>(static_cast<const char*>(stop) - start);
    eof_ = true;
  } else {
    end_ += n;
  }
  return true;
}

bool reslt_obj::line_reader::at_end() {
  while (begin_ == end_)
    if (!refill()) return true;
  return false;
}

std::string_view reslt_obj::line_reader::next() {
  std::size_t searched = begin_;
  for (;;) {
    const char* const from = buffer_.data() + searched;
    if (const void* nl = std::memchr(from, '\n', end_ - searched)) {
      const std::size_t at =
          static_cast<std::size_t>(static_cast<const char*>(nl) - buffer_.data());
      std::string_view line(buffer_.data() + begin_, at - begin_);
      begin_ = at + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      return line;
    }
    const std::size_t scanned = end_ - begin_;
    if (!refill()) break;
    searched = begin_ + scanned;
  }
  // The last line has no line end.
  std::string_view line(buffer_.data() + begin_, end_ - begin_);
  begin_ = end_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

reslt_obj::reslt_obj(std::string fpath, std::string fname, std::optional<std::string> only)
    : fpath_(std::move(fpath)), fname_(std::move(fname)) {
  const std::string name = fpath_ + fname_;
  int code = 0;
  auto file = bin_file::open(resolve_path(name), bin_file::mode::read, &code);
  if (!file) io_error(code, name);
  std::uint64_t pos = 0;
  line_reader in([&](char* buffer, std::size_t n) {
    const std::size_t got = file->read_some_at(pos, buffer, n);
    pos += got;
    return got;
  });
  read(in, only, file->size());
}

reslt_obj reslt_obj::from_text(std::string fpath, std::string fname, std::string_view contents,
                               std::optional<std::string> only) {
  reslt_obj r;
  r.fpath_ = std::move(fpath);
  r.fname_ = std::move(fname);
  line_reader in([&](char* buffer, std::size_t n) {
    const std::size_t got = std::min(n, contents.size());
    std::copy_n(contents.data(), got, buffer);
    contents.remove_prefix(got);
    return got;
  });
  r.read(in, only, contents.size());
  return r;
}

void reslt_obj::unusable(std::string_view why_utf8) const {
  {
    const failure_output failing;
    con().writeln(cp("Fehler: Ergebnisdatei ") + fpath_ + fname_ + cp(why_utf8));
  }
  end_process(exit_unusable);
}

void reslt_obj::read(line_reader& in, const std::optional<std::string>& only,
                     std::uint64_t file_size) {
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

  // The columns kept, then the data lines to the end of the file; an empty line holds no date
  // and no values and is passed over.
  daten_.assign(attributes_.size(), std::nullopt);
  std::vector<std::size_t> kept;
  for (std::size_t n = 0; n < attributes_.size(); ++n)
    if (!only || keys_[n] == *only) {
      daten_[n].emplace();
      kept.push_back(n);
    }
  while (!in.at_end()) {
    const std::string_view line = in.next();
    if (line.empty()) continue;
    if (zeitp_.empty()) {
      // As many data lines as the file holds lines like the first, room made once: a vector
      // grown by doubling would copy its values again and again. A first line cut short counts
      // as wide as the columns, or a file of long lines would get room for many times its lines.
      std::size_t width = line.size();
      for (const attr_rec& a : attributes_)
        width = std::max(width, static_cast<std::size_t>(std::max(0, a.a_pos + a.flength - 1)));
      const std::uint64_t lines = file_size / (width + 1) + 1;
      zeitp_.reserve(lines);
      for (const std::size_t n : kept)
        daten_[n]->reserve(lines);
    }
    zeitp_.emplace_back(line);
    for (const std::size_t n : kept) {
      const attr_rec& a = attributes_[n];
      daten_[n]->push_back(parse_number(columns(line, a.a_pos, a.flength)).value_or(0) * a.faktor);
    }
  }
}

const std::vector<double>& reslt_obj::daten(std::size_t n) const {
  if (!daten_.at(n)) throw std::logic_error("the values of " + keys_[n] + " were not kept");
  return *daten_[n];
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
