#include "dbase_f.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "clock.h"
#include "codepage.h"
#include "console.h"
#include "cp437.h"
#include "dospath.h"
#include "mapped_file.h"
#include "numtext.h"
#include "process.h"
#include "run_state.h"
#include "safe_file.h"
#include "text_util.h"

namespace talix {

namespace {

constexpr unsigned char header_end = 0x0D;    // ends the descriptor list
constexpr unsigned char line_feed_end = 0x0A; // ends it in tables of some older GIS programs
constexpr int header_length_word = 8;         // dBase III: where the header length is kept
constexpr unsigned char end_of_file = 0x1A;   // follows the last record
constexpr long max_name = 16;                 // characters collected for a field name
constexpr int language_driver = 29;           // dBase III: the code page mark (LDID)
constexpr unsigned char ldid_cp437 = 0x01;    // the mark of the tables we make
constexpr std::size_t max_cpg = 256;          // bytes of a .cpg file that can name a code page
constexpr std::uint64_t max_header = 0xFFFF;  // the header length word has 16 bits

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

// The .cpg file that goes with the table at the host path `table`: the same name with the
// extension .cpg (found in any case, like every name).
std::string cpg_name(const std::string& table) {
  const std::size_t slash = table.rfind('/');
  const std::size_t dot = table.rfind('.');
  const bool has_extension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return resolve_path((has_extension ? table.substr(0, dot) : table) + ".cpg");
}

// The code page the .cpg file beside the table names; nullopt when there is none, it cannot be
// read or its text names no code page we know.
std::optional<code_page> cpg_code_page(const std::string& table) {
  std::ifstream in(cpg_name(table), std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(max_cpg, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return code_page_of_cpg(text);
}

// Whether the character fields of `records` read the same beside a .cpg file naming `page` as
// they do as code page 437 (no page, code page 437, plain ASCII texts, characters that both code
// pages keep at the same byte).
bool texts_read_alike(const std::vector<field_spec>& fields,
                      const std::vector<std::vector<std::string>>& records,
                      std::optional<code_page> page) {
  if (!page || *page == code_page::cp437) return true;
  for (const auto& values : records)
    for (std::size_t k = 0; k < fields.size() && k < values.size(); ++k)
      if (fields[k].type == 'C' && to_cp437(values[k], *page) != values[k]) return false;
  return true;
}

// The header of a table we make (dBase III, no memo).
constexpr unsigned char version_dbase3 = 0x03;
constexpr std::size_t header_size = 32;      // before the first descriptor
constexpr std::size_t descriptor_size = 32;  // one field descriptor
constexpr std::size_t max_created_name = 10; // name bytes before the NUL that ends them
constexpr std::size_t max_word = 0xFFFF;     // header and record length words

void put16(std::string& out, std::size_t pos, std::uint32_t v) {
  out[pos] = static_cast<char>(v & 0xFF);
  out[pos + 1] = static_cast<char>(v >> 8 & 0xFF);
}

void put32(std::string& out, std::size_t pos, std::uint32_t v) {
  put16(out, pos, v & 0xFFFF);
  put16(out, pos + 2, v >> 16);
}

// The date a new table carries: the date of SOURCE_DATE_EPOCH when set (reproducible builds of
// the demo tables), else today by the clock.
table_date creation_date() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    const auto at = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    std::tm tm{};
    gmtime_r(&at, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
  }
  const date_time now = time_now();
  return {now.year, now.month, now.day};
}

// A name the reader collects back unchanged: capitals, digits and the underscore, a letter first.
bool valid_field_name(std::string_view name) {
  if (name.empty() || name.size() > max_created_name || name[0] < 'A' || name[0] > 'Z')
    return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return alpha_numerisch(static_cast<unsigned char>(c)); });
}

// Checks a layout for create; returns the refusal, or "" when it is sound.
std::string layout_fault(const std::vector<field_spec>& fields) {
  if (fields.empty()) return cp("die Tabelle hat keine Felder");
  std::size_t record = 1;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const field_spec& f = fields[k];
    const std::string field = cp("Feld ") + f.name + ": ";
    if (!valid_field_name(f.name))
      return cp("Feldname \"") + f.name +
             cp("\" ist ungültig (1 bis 10 Zeichen A-Z, 0-9, _, vorn ein Buchstabe)");
    for (std::size_t j = 0; j < k; ++j)
      if (fields[j].name == f.name) return field + cp("der Name kommt zweimal vor");
    if (std::string_view("CNFDL").find(f.type) == std::string_view::npos)
      return field + cp("der Typ ist C, N, F, D oder L");
    if (f.length < 1 || f.length > 255) return field + cp("die Länge liegt zwischen 1 und 255");
    if ((f.type == 'D' && f.length != 8) || (f.type == 'L' && f.length != 1))
      return field + cp("ein Datum hat die Länge 8, ein Logikwert die Länge 1");
    const bool numeric = f.type == 'N' || f.type == 'F';
    if (f.decimals < 0 || (f.decimals > 0 && (!numeric || f.decimals >= f.length)))
      return field + cp("Dezimalstellen hat nur ein Zahlenfeld, und weniger als seine Länge");
    record += static_cast<std::size_t>(f.length);
  }
  if (record > max_word || header_size + descriptor_size * fields.size() + 1 > max_word)
    return cp("zu viele Felder für eine Tabelle");
  return {};
}

// What a table with a version byte other than 2 or 3 seems to be, for the line that tells the
// user to save it as dBase III.
std::string foreign_version(unsigned char version) {
  const char* kind = nullptr;
  switch (version) {
  case 0x83:
    kind = "dBase III mit Memo-Datei";
    break;
  case 0x04:
  case 0x8B:
    kind = "dBase IV";
    break;
  case 0x30:
  case 0x31:
  case 0xF5:
    kind = "FoxPro";
    break;
  default:
    return {};
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", version);
  return cp(" (Versionsbyte ") + hex + cp(": eine ") + kind +
         cp("-Tabelle; als dBase III ohne Memo speichern)");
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

// The table file is read through mapped_file, so a record comes from the page cache where every
// write of this or any other program is at once.
struct db_file::impl {
  mapped_file df;
  // First field of each name, and the field found last (callers read fields in turn).
  std::unordered_map<std::string_view, std::size_t> by_name;
  std::vector<bool> first_of_name;
  mutable std::size_t last = 0;

  explicit impl(mapped_file file) : df(std::move(file)) {}
};

db_file::db_file(std::string_view name, table_errors on_error)
    : path_(name), raise_(on_error == table_errors::raise) {
  int code = 0;
  auto file = mapped_file::open(resolve_path(name), path_, mapping_wanted, &code);
  if (!file) error(path_ + " nicht gefunden", table_missing);
  impl_ = std::make_unique<impl>(std::move(*file));
  analyse_header();
  buffer_.assign(static_cast<std::size_t>(dbrecl_), ' ');
  go_to(1);
}

db_file::~db_file() = default;

void db_file::create(std::string_view name, const std::vector<field_spec>& fields,
                     const std::vector<std::vector<std::string>>& records,
                     std::optional<table_date> date) {
  const std::string shown(name);
  const auto refuse = [&](const std::string& why) { throw table_error(shown + ": " + why); };
  if (const std::string fault = layout_fault(fields); !fault.empty()) refuse(fault);
  const table_date d = date ? *date : creation_date();
  if (d.year < 1900 || d.year > 2155 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31)
    refuse(cp("das Datum ") + std::to_string(d.year) + "-" + std::to_string(d.month) + "-" +
           std::to_string(d.day) + cp(" im Dateikopf ist kein Tag zwischen 1900 und 2155"));
  if (records.size() > 0xFFFFFFFFu) refuse(cp("zu viele Datensätze"));

  std::size_t record_length = 1;
  for (const field_spec& f : fields)
    record_length += static_cast<std::size_t>(f.length);
  const std::size_t header_length = header_size + descriptor_size * fields.size() + 1;

  std::string out(header_length, '\0');
  out[0] = static_cast<char>(version_dbase3);
  out[1] = static_cast<char>(d.year - 1900);
  out[2] = static_cast<char>(d.month);
  out[3] = static_cast<char>(d.day);
  put32(out, 4, static_cast<std::uint32_t>(records.size()));
  put16(out, 8, static_cast<std::uint32_t>(header_length));
  put16(out, 10, static_cast<std::uint32_t>(record_length));
  out[language_driver] = static_cast<char>(ldid_cp437);
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::size_t at = header_size + descriptor_size * k;
    const field_spec& f = fields[k];
    out.replace(at, f.name.size(), f.name);
    out[at + layout_dbase3.artoffset] = f.type;
    out[at + layout_dbase3.laengenoffset] = static_cast<char>(f.length);
    out[at + layout_dbase3.laengenoffset + 1] = static_cast<char>(f.decimals);
  }
  out[header_length - 1] = static_cast<char>(header_end);

  out.reserve(header_length + records.size() * record_length + 1);
  for (std::size_t r = 0; r < records.size(); ++r) {
    const auto& values = records[r];
    const std::string where = cp("Datensatz ") + std::to_string(r + 1) + ": ";
    if (values.size() != fields.size())
      refuse(where + std::to_string(values.size()) + cp(" Werte für ") +
             std::to_string(fields.size()) + cp(" Felder"));
    out += ' '; // not deleted
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const field_spec& f = fields[k];
      const std::string& v = values[k];
      const auto length = static_cast<std::size_t>(f.length);
      if (v.size() > length)
        refuse(where + cp("der Wert \"") + v + cp("\" ist länger als das Feld ") + f.name + " (" +
               std::to_string(f.length) + cp(" Zeichen)"));
      const std::string fill(length - v.size(), ' ');
      out += f.type == 'C' ? v + fill : fill + v;
    }
  }
  out += static_cast<char>(end_of_file);

  // The table and the .cpg file beside it are two files, and no write replaces both at once.
  // A .cpg file left beside the name described the table replaced; it is rewritten to name code
  // page 437 (or it would make the new texts read in the old table's code page), in an order that
  // never pairs a table with a .cpg file that misreads it:
  // - where the new texts read the same beside the old .cpg file (it names 437 or a code page we
  //   do not know, or the texts keep their bytes in its code page), the table goes in first;
  // - otherwise the old .cpg file is removed before the table goes in: up to the removal the old
  //   table has its .cpg file, after it the new table has none (its own mark says 437) and then
  //   the new one. A run stopped between the removal and the table leaves the old table without
  //   its .cpg file, read by its own language driver byte.
  // Both files are written and on the disk before either replaces anything, so a full disk or a
  // .cpg file that may not be written leaves everything as it was.
  const std::string host = resolve_path(name);
  const std::string cpg = cpg_name(host);
  std::error_code ignored;
  const bool has_cpg = std::filesystem::exists(cpg, ignored);
  int code = 0;
  auto file = safe_file::open(host, &code);
  if (!file) io_error(code, shown);
  std::optional<safe_file> mark;
  if (has_cpg) {
    mark = safe_file::open(cpg, &code);
    if (!mark) io_error(code, cpg);
  }
  if (!file->write(out) || !file->finish()) io_error(file->error_code(), shown);
  if (mark && (!mark->write("437") || !mark->finish())) io_error(mark->error_code(), cpg);

  std::optional<std::string> old_mark; // the removed .cpg file, put back if the table fails
  if (has_cpg && !texts_read_alike(fields, records, cpg_code_page(host))) {
    std::ifstream in(cpg, std::ios::binary);
    old_mark.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (const int failed = safe_file::remove(cpg)) io_error(failed, cpg);
  }
  if (!file->commit()) {
    if (auto back = old_mark ? safe_file::open(cpg) : std::nullopt; back && back->write(*old_mark))
      back->commit();
    io_error(file->error_code(), shown);
  }
  if (mark && !mark->commit()) io_error(mark->error_code(), cpg);
}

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
    if (!raise_) {
      const failure_output failing;
      con().writeln(cp("Keine dBase-Datei!"));
    }
    error(path_ + cp(" ist keine dBase-Datei") + foreign_version(version));
  }
  const header_layout& h = version == 3 ? layout_dbase3 : layout_dbase2;
  anzahlptr_ = h.anzahlptr;
  if (size < static_cast<std::uint64_t>(h.anfangptr) + 1) cut_off();

  unsigned char count[4] = {};
  impl_->df.read_at(static_cast<std::uint64_t>(h.anzahlptr), count, h.count_bytes);
  std::uint64_t header_count = count[0] | count[1] << 8;
  if (h.count_bytes == 4)
    header_count |= std::uint64_t{count[2]} << 16 | std::uint64_t{count[3]} << 24;

  // Some older GIS programs end the descriptor list with 0x0A instead of 0x0D; their header
  // length word points just past it. Where no 0x0D ends the list, such a byte at a descriptor
  // boundary ends it, so a table whose list ends with 0x0D reads as before.
  std::uint64_t stated_header = 0;
  if (version == 3) {
    unsigned char w[2] = {};
    impl_->df.read_at(header_length_word, w, 2);
    stated_header = w[0] | w[1] << 8;
  }
  std::optional<std::size_t> line_feed_fields; // fields before such a byte

  // A header is at most max_header bytes long, so its end byte lies before that: the scan
  // stops there as at the end of the file, and a file without one in reach is cut off however
  // long it is (the scan collects a descriptor every 32 bytes).
  std::vector<unsigned char> d(static_cast<std::size_t>(h.offset));
  for (long k = 0;; ++k) {
    const std::uint64_t at = h.anfangptr + static_cast<std::uint64_t>(h.offset) * k;
    const bool in_reach = at < size && at < max_header;
    const std::size_t got = in_reach ? impl_->df.read_some_at(at, d.data(), d.size()) : 0;
    if (got > 0 && d[0] == header_end) {
      headlength_ = static_cast<long>(at) + 1;
      break;
    }
    if (got > 0 && d[0] == line_feed_end && at + 1 == stated_header && !line_feed_fields)
      line_feed_fields = fields_.size();
    if (got < d.size()) {
      if (!line_feed_fields) cut_off();
      fields_.resize(*line_feed_fields);
      headlength_ = static_cast<long>(stated_header);
      break;
    }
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
    fields_.push_back(std::move(f));
  }
  dbrecl_ = 1;
  for (strlist& f : fields_) {
    f.anfang = dbrecl_;
    dbrecl_ += f.laenge;
  }

  // Some writers leave bytes between the end byte of the list and the first record; their
  // header length word says where the records start. The word is believed where the file from
  // there holds exactly the counted records (then the end mark, or the record and end mark an
  // append stopped before counting it left) and the start after the end byte does not fit the
  // file so: a sound table with a wrong word reads as it always did.
  const auto fits = [&](std::uint64_t start) {
    if (start > size) return false;
    const std::uint64_t rest = size - start;
    const std::uint64_t records = header_count * static_cast<std::uint64_t>(dbrecl_);
    if (rest == records) return true;
    if (rest != records + 1 && rest != records + static_cast<std::uint64_t>(dbrecl_) + 1)
      return false;
    unsigned char last = 0;
    impl_->df.read_at(size - 1, &last, 1);
    return last == end_of_file;
  };
  if (version == 3 && stated_header > static_cast<std::uint64_t>(headlength_) &&
      fits(stated_header) && !fits(static_cast<std::uint64_t>(headlength_)))
    headlength_ = static_cast<long>(stated_header);

  // Every record the header counts must be there; the end mark after them may be missing.
  const std::uint64_t data =
      size > static_cast<std::uint64_t>(headlength_) ? size - headlength_ : 0;
  if (const std::uint64_t whole = data / dbrecl_; whole < header_count)
    error(cp("Tabelle ") + path_ + cp(" ist abgeschnitten (") + std::to_string(header_count) +
          cp(" Datensätze angegeben, ") + std::to_string(whole) + cp(" vorhanden)"));
  reccount_ = static_cast<long>(header_count);

  unsigned char ldid = 0;
  if (version == 3) impl_->df.read_at(language_driver, &ldid, 1);
  learn_code_page(ldid);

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
  buffer_.resize(len);
  impl_->df.read_at(static_cast<std::uint64_t>(pos), buffer_.data(), len);
  if (code_page_ != code_page::cp437) texts_to_cp437();
  fpos_ = pos;
  a_rec_ = rno;
  return true;
}

void db_file::learn_code_page(unsigned char ldid) {
  if (const auto page = cpg_code_page(resolve_path(path_)))
    code_page_ = *page;
  else
    code_page_ = code_page_of_ldid(ldid).value_or(code_page::cp437);
}

void db_file::texts_to_cp437() {
  for (const strlist& f : fields_) {
    if (f.typ != feldatr::Zeichenkette) continue;
    const auto at = static_cast<std::size_t>(f.anfang);
    const auto len = static_cast<std::size_t>(f.laenge);
    std::string text = to_cp437(std::string_view(buffer_).substr(at, len), code_page_);
    text.resize(len, ' '); // UTF-8 needs more bytes than code page 437 for the same text
    buffer_.replace(at, len, text);
  }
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
    error(std::string(text) + " in " + std::string(feld) + " ist keine real-Zahl" + place(feld) +
          cp(", in ") + path_);
  error(std::string(text) + " ist keine real-Zahl" + place(feld) + cp(", in ") + path_);
}

std::string db_file::place(std::string_view feld) const {
  std::string where = cp("\nFeld ") + std::string(feld);
  if (!find(feld)) where += cp(" (fehlt)");
  where += cp(", Datensatz ") + std::to_string(a_rec_);
  // Weather tables name their days; the date finds the record faster than its number.
  if (feld != "DATUM" && a_rec_ >= 1)
    if (const strlist* datum = find("DATUM"))
      where += cp(", DATUM ") + std::string(trim_right(field_bytes(buffer_, datum)));
  return where;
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

bool db_file::writable() const {
  return impl_->df.writable();
}

// One system call per write, never a copy into the mapping: a program killed at any moment
// leaves each written record (or header count) all old or all new.
void db_file::write_to_file(long pos, std::string_view bytes) {
  impl_->df.write_whole_at(static_cast<std::uint64_t>(pos), bytes.data(), bytes.size());
}

void db_file::replace(std::string_view feld, std::string_view inhalt) {
  replace_fields({{feld, std::string(inhalt)}});
}

void db_file::replace_fields(const std::vector<std::pair<std::string_view, std::string>>& changes) {
  if (a_rec_ < 1) return;
  // The whole record as the file holds it now, with the fields changed, in one write.
  std::string record;
  for (const auto& [feld, inhalt] : changes) {
    const strlist* f = find(feld);
    if (!f) continue;
    if (record.empty()) {
      record.assign(static_cast<std::size_t>(dbrecl_), ' ');
      impl_->df.read_at(static_cast<std::uint64_t>(fpos_), record.data(), record.size());
    }
    // Texts are left-aligned, numbers, dates and logicals right-aligned; too long is cut.
    const std::size_t len = static_cast<std::size_t>(f->laenge);
    std::string value(std::string_view(inhalt).substr(0, len));
    if (value.size() < len) {
      const std::string fill(len - value.size(), ' ');
      value = f->typ == feldatr::Zeichenkette ? value + fill : fill + value;
    }
    // Texts go into the table's code page; UTF-8 may need more bytes, and what no longer fits
    // is cut before the first character that does not fit whole.
    if (f->typ == feldatr::Zeichenkette && code_page_ != code_page::cp437) {
      value = std::string(utf8_prefix(from_cp437(value, code_page_), len));
      value.resize(len, ' ');
    }
    record.replace(static_cast<std::size_t>(f->anfang), len, value);
  }
  if (!record.empty()) write_to_file(fpos_, record);
  go_to(a_rec_);
}

std::optional<std::string> db_file::value_text(std::string_view feld, double value) const {
  const strlist* f = find(feld);
  if (!f || f->typ != feldatr::Zahlen) return std::nullopt;
  const std::optional<std::string> text = number_field_text(value, f->laenge, f->decims);
  if (!text)
    error(cp("Wert ") + format_fixed(value, f->laenge, 0) + cp(" passt nicht in das Feld ") +
          std::string(feld) + " (" + std::to_string(f->laenge) + cp(" Zeichen) von ") + path_ +
          place(feld));
  return text;
}

void db_file::put_value(std::string_view feld, double value) {
  if (const std::optional<std::string> text = value_text(feld, value)) replace(feld, *text);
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
  table_warning(message);
}

void db_file::error(std::string_view message, int code) const {
  if (raise_) throw table_error(std::string(message));
  end_on_table_error(message, code);
}

void table_warning(std::string_view message) {
  const failure_output failing;
  console& c = con();
  c.gotoxy(1, 24);
  c.write("\a");
  // A message of two lines names the value's place on the second one.
  const std::size_t nl = message.find('\n');
  c.write(cp("Fehler: ") + std::string(message.substr(0, nl)));
  if (nl != std::string_view::npos) {
    c.writeln();
    c.write(message.substr(nl + 1));
  }
  // Wait for Enter; at the end of the input there is nobody to press it.
  const key_wait_hint hint(cp("weiter mit Enter"));
  while (!c.input_ended()) {
    const int key = c.read_key();
    if (key == key::extended) {
      c.read_key();
      continue;
    }
    if (key == key::enter) break;
  }
}

void end_on_table_error(std::string_view message, int code) {
  table_warning(message);
  end_process(code);
}

std::optional<std::string> number_field_text(double value, int length, int decimals) {
  if (!std::isfinite(value)) return std::nullopt;
  std::string text = format_fixed(value, length, decimals);
  for (int dec = decimals - 1; static_cast<int>(text.size()) > length && dec >= 0; --dec)
    text = format_fixed(value, length, dec);
  if (static_cast<int>(text.size()) > length) return std::nullopt;
  return text;
}

} // namespace talix
