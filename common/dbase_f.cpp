#include "dbase_f.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "binfile.h"
#include "console.h"
#include "cp437.h"
#include "dospath.h"
#include "numtext.h"
#include "process.h"
#include "run_state.h"
#include "text_util.h"

namespace talix {

namespace {

constexpr unsigned char header_end = 0x0D;  // ends the descriptor list
constexpr unsigned char end_of_file = 0x1A; // follows the last record
constexpr long max_name = 16;               // characters collected for a field name
// Address space mapped beyond the end of a table we may write, so appends seldom need a new
// mapping: half the file again, and at least this much.
constexpr std::size_t append_room = 256 * 1024;

// Where the header keeps its parts, by version byte.
struct header_layout {
  int anzahlptr;     // record count
  int count_bytes;   // width of the record count
  int anfangptr;     // first field descriptor
  int offset;        // size of one descriptor
  int artoffset;     // type letter within a descriptor
  int laengenoffset; // length byte within a descriptor; the decimal count follows it
};
constexpr header_layout layout_dbase3{4, 4, 32, 32, 11, 16};
constexpr header_layout layout_dbase2{1, 2, 8, 16, 11, 12};

number_message message_style = number_message::with_field_name;
bool mapping_wanted = true;

// A mapped page that the file no longer backs (another program made the file shorter, or a file
// system found no room for a changed page) raises SIGBUS at the access. Copies to and from the
// mapping catch it and report failure, so the table ends with the run-time error a failed read
// or write gives; a SIGBUS anywhere else goes to the handler that was there before.
// volatile, and fenced below: the handler reads it, so the compiler must not drop or move the
// stores around the copy (it sees no other reader and would remove the first one).
thread_local sigjmp_buf* volatile copy_fault = nullptr;
struct sigaction bus_before {};

extern "C" void on_bus_error(int, siginfo_t*, void*) {
  if (copy_fault) siglongjmp(*copy_fault, 1);
  // Not a table copy: with the former handler back, the faulting access repeats and meets it.
  ::sigaction(SIGBUS, &bus_before, nullptr);
}

void catch_bus_errors() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction sa {};
    sa.sa_sigaction = on_bus_error;
    // SA_NODEFER leaves SIGBUS unblocked after the jump out of the handler.
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGBUS, &sa, &bus_before);
  });
}

// memcpy that reports false instead of dying when the mapping under `to` or `from` faults.
bool mapped_copy(void* to, const void* from, std::size_t n) {
  sigjmp_buf here;
  if (sigsetjmp(here, 0) != 0) {
    copy_fault = nullptr;
    return false;
  }
  copy_fault = &here;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  copy_fault = nullptr;
  return true;
}

bool alpha_numerisch(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_';
}

feldatr type_of(char letter) {
  switch (letter) {
  case 'N':
  case 'F':
    return feldatr::Zahlen;
  case 'L':
    return feldatr::Logikwert;
  case 'D':
    return feldatr::db_Date;
  default:
    return feldatr::Zeichenkette; // C, M and anything unknown
  }
}

// The bytes of field `f` in the record image; empty for no field.
std::string_view field_bytes(std::string_view record, const strlist* f) {
  return f ? record.substr(static_cast<std::size_t>(f->anfang), static_cast<std::size_t>(f->laenge))
           : std::string_view{};
}

// The system's number rule, without allocating for the plain forms that fill numeric fields
// (blanks, sign, up to 19 digits with a point). A value made of at most 2^53 as whole digits
// and at most 22 decimals is exact as mantissa / 10^decimals, which is the correctly rounded
// value the general reader gives. Every other text goes to the general reader.
std::optional<double> field_number(std::string_view t) {
  static constexpr double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const std::size_t n = t.size();
  std::size_t i = 0;
  while (i < n && t[i] == ' ')
    ++i;
  bool negative = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::uint64_t mantissa = 0;
  int digits = 0, decimals = 0;
  for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i, ++digits)
    mantissa = mantissa * 10 + static_cast<unsigned>(t[i] - '0');
  if (i < n && t[i] == '.')
    for (++i; i < n && t[i] >= '0' && t[i] <= '9'; ++i, ++digits, ++decimals)
      mantissa = mantissa * 10 + static_cast<unsigned>(t[i] - '0');
  if (i != n || digits == 0 || digits > 19 || mantissa > (std::uint64_t{1} << 53) || decimals > 22)
    return parse_number(t);
  const double value = static_cast<double>(mantissa) / pow10[decimals];
  return negative ? -value : value;
}

} // namespace

void set_number_message(number_message style) {
  message_style = style;
}

namespace {
// The wording of the number message is set for one run.
[[maybe_unused]] const bool per_run = register_run_state([] {
  const number_message style = std::exchange(message_style, number_message::with_field_name);
  return std::function<void()>([=] { message_style = style; });
});
} // namespace

void set_table_mapping(bool on) {
  mapping_wanted = on;
}

// The table file is seen through a shared mapping of the whole file: a record is read from the
// page cache, where every write of this or any other program is at once, and a field is written
// into it without a system call of its own. Bytes beyond the end of the file go with pwrite,
// which makes the file longer. Where the system cannot map the file, every record is read and
// every field written with a call of its own at its position.
struct db_file::impl {
  bin_file df;
  bool writable = true;
  char* map = nullptr;
  std::size_t map_len = 0;   // may reach beyond the end of the file
  std::uint64_t size = 0;    // the file's length at opening, grown by our own appends
  bool wrote_mapped = false; // the modification time is then set on closing
  // First field of each name, and the field found last (callers read fields in turn).
  std::unordered_map<std::string_view, std::size_t> by_name;
  std::vector<bool> first_of_name;
  mutable std::size_t last = 0;

  explicit impl(bin_file file) : df(std::move(file)), size(df.size()) {}
  impl(const impl&) = delete;
  impl& operator=(const impl&) = delete;
  ~impl() {
    unmap();
    // A change through the mapping dates the file only at its first write to a page.
    if (wrote_mapped) ::futimens(df.fd(), nullptr);
  }

  void map_file() {
    unmap();
    if (!mapping_wanted || size == 0) return;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t len = static_cast<std::size_t>(size);
    if (writable) len += std::max(len / 2, append_room);
    len = (len + page - 1) / page * page;
    void* p = ::mmap(nullptr, len, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, df.fd(), 0);
    if (p == MAP_FAILED) return;
    catch_bus_errors();
    map = static_cast<char*>(p);
    map_len = len;
  }

  void unmap() {
    if (map) ::munmap(map, map_len);
    map = nullptr;
    map_len = 0;
  }
};

db_file::db_file(std::string_view name) : path_(name) {
  const std::string host = resolve_path(name);
  int code = 0;
  auto file = bin_file::open(host, bin_file::mode::read_write, &code);
  bool writable = true;
  if (!file && code == io_code::access_denied) {
    // A table the user may only read can still be read; a write to it is a run-time error.
    file = bin_file::open(host, bin_file::mode::read, &code);
    writable = false;
  }
  if (!file) error(path_ + " nicht gefunden", table_missing);
  impl_ = std::make_unique<impl>(std::move(*file));
  impl_->writable = writable;
  analyse_header();
  impl_->map_file();
  buffer_.assign(static_cast<std::size_t>(dbrecl_), ' ');
  go_to(1);
}

db_file::~db_file() = default;

void db_file::analyse_header() {
  const std::uint64_t size = impl_->df.size();
  const auto cut_off = [this] {
    error(cp("Tabelle ") + path_ + cp(" ist abgeschnitten (Dateikopf unvollständig)"));
  };
  if (size < 1) cut_off();
  unsigned char version = 0;
  impl_->df.read_at(0, &version, 1);
  dbase_version_ = version;
  if (version != 3 && version != 2) {
    con().writeln(cp("Keine dBase-Datei!"));
    error(path_ + cp(" ist keine dBase-Datei"));
  }
  const header_layout& h = version == 3 ? layout_dbase3 : layout_dbase2;
  anzahlptr_ = h.anzahlptr;
  if (size < static_cast<std::uint64_t>(h.anfangptr) + 1) cut_off();

  unsigned char count[4] = {};
  impl_->df.read_at(static_cast<std::uint64_t>(h.anzahlptr), count, h.count_bytes);
  std::uint64_t header_count = count[0] | count[1] << 8;
  if (h.count_bytes == 4)
    header_count |= std::uint64_t{count[2]} << 16 | std::uint64_t{count[3]} << 24;

  std::vector<unsigned char> d(static_cast<std::size_t>(h.offset));
  dbrecl_ = 1;
  for (long k = 0;; ++k) {
    const std::uint64_t at = h.anfangptr + static_cast<std::uint64_t>(h.offset) * k;
    if (at >= size) cut_off();
    const std::size_t got = impl_->df.read_some_at(at, d.data(), d.size());
    if (d[0] == header_end) {
      headlength_ = static_cast<long>(at) + 1;
      break;
    }
    if (got < d.size()) cut_off();
    strlist f;
    // The first byte always counts; the name goes on while the bytes are capitals, digits or
    // the underscore (normally up to the first NUL).
    f.name += static_cast<char>(d[0]);
    for (long j = 1; j < max_name && alpha_numerisch(d[j]); ++j)
      f.name += static_cast<char>(d[j]);
    f.typ = type_of(static_cast<char>(d[h.artoffset]));
    f.laenge = d[h.laengenoffset];
    f.decims = d[h.laengenoffset + 1];
    f.index = static_cast<int>(k) + 1;
    dbrecl_ += f.laenge;
    f.anfang = dbrecl_ - f.laenge;
    fields_.push_back(std::move(f));
  }

  // Every record the header counts must be there; the end mark after them may be missing.
  const std::uint64_t data =
      size > static_cast<std::uint64_t>(headlength_) ? size - headlength_ : 0;
  if (const std::uint64_t whole = data / dbrecl_; whole < header_count)
    error(cp("Tabelle ") + path_ + cp(" ist abgeschnitten (") + std::to_string(header_count) +
          cp(" Datensätze angegeben, ") + std::to_string(whole) + cp(" vorhanden)"));
  reccount_ = static_cast<long>(header_count);

  impl_->first_of_name.resize(fields_.size());
  for (std::size_t k = 0; k < fields_.size(); ++k)
    impl_->first_of_name[k] = impl_->by_name.emplace(fields_[k].name, k).second;
}

const strlist* db_file::find(std::string_view feld) const {
  // Fields are mostly read in turn: try the last one found and its successor before the index.
  const std::size_t n = fields_.size();
  if (n == 0) return nullptr;
  for (std::size_t k : {impl_->last, impl_->last + 1 < n ? impl_->last + 1 : 0}) {
    if (fields_[k].name == feld && impl_->first_of_name[k]) {
      impl_->last = k;
      return &fields_[k];
    }
  }
  const auto it = impl_->by_name.find(feld);
  if (it == impl_->by_name.end()) return nullptr;
  impl_->last = it->second;
  return &fields_[it->second];
}

bool db_file::go_to(long rno) {
  if (rno < 1 || rno > reccount_) return false;
  const long pos = headlength_ + (rno - 1) * dbrecl_;
  const auto len = static_cast<std::size_t>(dbrecl_);
  impl& m = *impl_;
  if (m.map) {
    buffer_.resize(len);
    if (!mapped_copy(buffer_.data(), m.map + pos, len)) io_error(io_code::disk_read, path_);
  } else {
    buffer_.resize(len);
    // A short read (the file has become shorter since it was opened) is a run-time error.
    m.df.read_at(static_cast<std::uint64_t>(pos), buffer_.data(), len);
  }
  fpos_ = pos;
  a_rec_ = rno;
  return true;
}

bool db_file::skip() {
  return go_to(a_rec_ + 1);
}

std::optional<std::string> db_file::field_name(int nr) const {
  if (nr < 1 || nr > static_cast<int>(fields_.size())) return std::nullopt;
  return fields_[nr - 1].name;
}

std::optional<feldatr> db_file::is_field(std::string_view feld) const {
  const strlist* f = find(feld);
  if (!f) return std::nullopt;
  return f->typ;
}

std::string db_file::get_field(std::string_view feld, feldatr& typ) const {
  const strlist* f = find(feld);
  if (!f) return {};
  typ = f->typ;
  return std::string(field_bytes(buffer_, f));
}

std::string db_file::get_string(std::string_view feld) const {
  feldatr typ{};
  return get_field(feld, typ);
}

int db_file::get_field_len(std::string_view feld) const {
  const strlist* f = find(feld);
  return f ? f->laenge : 0;
}

int db_file::get_field_dec(std::string_view feld) const {
  const strlist* f = find(feld);
  return f ? f->decims : 0;
}

double db_file::get_real(std::string_view feld) const {
  const strlist* f = find(feld);
  const std::string_view text = field_bytes(buffer_, f);
  if (const auto x = field_number(text)) return *x;
  if (message_style == number_message::with_field_name)
    error(std::string(text) + " in " + std::string(feld) + " ist keine real-Zahl");
  error(std::string(text) + " ist keine real-Zahl");
}

bool db_file::locate(std::string_view feld, std::string_view inhalt) {
  const std::optional<double> x0 = field_number(inhalt);
  const std::string_view key = x0 ? inhalt : trim_right(inhalt);
  const strlist* f = find(feld);
  for (long r = std::max(a_rec_, 1L); r <= reccount_; ++r) {
    go_to(r);
    const std::string_view text = field_bytes(buffer_, f);
    if (f && f->typ == feldatr::Zahlen) {
      // The first value not below the search value; text that is no number counts as 0, and so
      // does a search text that is none.
      const double x = field_number(text).value_or(0.0);
      if (1e-10 > x0.value_or(0.0) - x) return true;
    } else if (trim_right(text) == key) {
      return true;
    }
  }
  return false;
}

void db_file::write_to_file(long pos, std::string_view bytes) {
  impl& m = *impl_;
  if (!m.writable) io_error(io_code::access_denied, path_);
  const std::uint64_t end = static_cast<std::uint64_t>(pos) + bytes.size();
  if (m.map && end <= m.size) {
    if (!mapped_copy(m.map + pos, bytes.data(), bytes.size())) io_error(io_code::disk_write, path_);
    m.wrote_mapped = true;
    return;
  }
  m.df.write_at(static_cast<std::uint64_t>(pos), bytes.data(), bytes.size());
  if (end > m.size) {
    m.size = end;
    if (m.map && end > m.map_len) m.map_file();
  }
}

void db_file::replace(std::string_view feld, std::string_view inhalt) {
  const strlist* f = find(feld);
  if (f && a_rec_ >= 1) {
    // Texts are left-aligned, numbers, dates and logicals right-aligned; too long is cut.
    const std::size_t len = static_cast<std::size_t>(f->laenge);
    std::string value(inhalt.substr(0, len));
    if (value.size() < len) {
      const std::string fill(len - value.size(), ' ');
      value = f->typ == feldatr::Zeichenkette ? value + fill : fill + value;
    }
    write_to_file(fpos_ + f->anfang, value);
  }
  go_to(a_rec_);
}

void db_file::put_value(std::string_view feld, double value) {
  const strlist* f = find(feld);
  if (!f || f->typ != feldatr::Zahlen) return;
  std::string text = format_fixed(value, f->laenge, f->decims);
  for (int dec = f->decims - 1; static_cast<int>(text.size()) > f->laenge && dec >= 0; --dec)
    text = format_fixed(value, f->laenge, dec);
  if (!std::isfinite(value) || static_cast<int>(text.size()) > f->laenge)
    error(cp("Wert ") + text + cp(" passt nicht in das Feld ") + std::string(feld) + " (" +
          std::to_string(f->laenge) + cp(" Zeichen) von ") + path_);
  replace(feld, text);
}

void db_file::inc_reccount() {
  const bool dbase3 = dbase_version_ == 3;
  const std::uint64_t limit = dbase3 ? 0xFFFFFFFFu : 0xFFFFu;
  if (static_cast<std::uint64_t>(reccount_) + 1 > limit)
    error(path_ + cp(" kann keine weiteren Datensätze aufnehmen"));
  ++reccount_;
  const auto count = static_cast<std::uint32_t>(reccount_);
  // Low byte first; a dBase III count has 32 bits.
  const char bytes[4] = {static_cast<char>(count & 0xFF), static_cast<char>(count >> 8 & 0xFF),
                         static_cast<char>(count >> 16 & 0xFF),
                         static_cast<char>(count >> 24 & 0xFF)};
  write_to_file(anzahlptr_, std::string_view(bytes, dbase3 ? 4 : 2));
}

void db_file::append_blank() {
  // The record goes in before the count, so an append that fails half way leaves the table as
  // it was, with bytes after its end that nobody reads.
  std::string record(static_cast<std::size_t>(dbrecl_), ' '); // deletion flag and fields blank
  record += static_cast<char>(end_of_file);
  write_to_file(headlength_ + reccount_ * dbrecl_, record);
  inc_reccount();
  go_to(reccount_);
}

void db_file::warning(std::string_view message) const {
  const failure_output failing;
  console& c = con();
  c.gotoxy(1, 24);
  c.write("\a");
  c.write(cp("Fehler: ") + std::string(message));
  // Wait for Enter; at the end of the input there is nobody to press it.
  while (!c.input_ended()) {
    const int key = c.read_key();
    if (key == key::extended) {
      c.read_key();
      continue;
    }
    if (key == key::enter) break;
  }
}

void db_file::error(std::string_view message, int code) const {
  warning(message);
  end_process(code);
}

} // namespace talix
