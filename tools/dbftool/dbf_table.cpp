/*
 * Writes and reads dBase III tables held whole in memory. write_dbf checks the layout and builds a
 * 32-byte header, one 32-byte descriptor per field and a 0x0D terminator. Fixed-width records
 * follow, each led by a deletion flag, and the file is replaced through a temporary. read_dbf
 * parses the same layout back and checks the length words against the descriptors and the file
 * size. Values stay as stored text; dbf_right_aligned decides on which side a value sits in its
 * slot, and dbf_trim strips the padding.
 */
#include "dbf_table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace talix {

namespace {

constexpr unsigned char version_dbase3 = 0x03;
constexpr unsigned char header_end = 0x0D;  // ends the descriptor list
constexpr unsigned char end_of_file = 0x1A; // follows the last record
constexpr int header_size = 32;
constexpr int descriptor_size = 32;
constexpr int max_name = 10;

// Little-endian: put16(out, 8, 0x0141) writes 0x41, then 0x01.
void put16(std::string& out, std::size_t pos, unsigned v) {
  out[pos] = static_cast<char>(v & 0xFF);
  out[pos + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::size_t pos, std::uint32_t v) {
  put16(out, pos, v & 0xFFFF);
  put16(out, pos + 2, v >> 16);
}

unsigned get8(const std::string& in, std::size_t pos) {
  return static_cast<unsigned char>(in[pos]);
}
unsigned get16(const std::string& in, std::size_t pos) {
  return get8(in, pos) | get8(in, pos + 1) << 8;
}
std::uint32_t get32(const std::string& in, std::size_t pos) {
  return get16(in, pos) | static_cast<std::uint32_t>(get16(in, pos + 2)) << 16;
}

dbf_date today() {
  std::time_t now = std::time(nullptr);
  // SOURCE_DATE_EPOCH overrides the clock. A value that is no number parses as 0, giving 1970,
  // which write_dbf then refuses.
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch)
    now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
  std::tm tm{};
  // The date is taken in UTC, not local time.
  gmtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

void check_layout(const std::string& path, const std::vector<dbf_field>& fields) {
  for (const auto& f : fields) {
    const std::string where = path + ": field " + f.name;
    if (f.name.empty() || f.name.size() > max_name)
      throw dbf_table_error(where + ": a field name has 1 to 10 characters");
    if (f.length < 1 || f.length > 255)
      throw dbf_table_error(where + ": the length must lie between 1 and 255");
    // Nonzero decimals must stay below the length: length 5 with 2 decimals passes, length 2 with
    // 2 is refused.
    if (f.decimals < 0 || f.decimals > 255 || (f.decimals > 0 && f.decimals >= f.length))
      throw dbf_table_error(where + ": the decimal count must be smaller than the length");
  }
}

} // namespace

bool dbf_right_aligned(char type) {
  return type == 'N' || type == 'F' || type == 'D' || type == 'L';
}

std::string dbf_trim(const dbf_field& field, std::string_view stored) {
  // An all-blank value gives "". Left-aligned types keep leading blanks: N " 12.5" gives "12.5", C
  // "  ab " gives "  ab".
  std::size_t end = stored.find_last_not_of(' ');
  if (end == std::string_view::npos) return {};
  std::size_t begin = 0;
  if (dbf_right_aligned(field.type)) begin = stored.find_first_not_of(' ');
  return std::string(stored.substr(begin, end + 1 - begin));
}

void write_dbf(const std::string& path, const std::vector<dbf_field>& fields,
               const std::vector<std::vector<std::string>>& rows, std::optional<dbf_date> date) {
  check_layout(path, fields);
  const dbf_date d = date ? *date : today();
  if (d.year < 1900 || d.year > 2155 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31)
    throw dbf_table_error(path + ": the header date must lie between 1900 and 2155");

  // The 1 is the deletion flag byte; fields of length 6 and 10 give a record length of 17.
  long record_length = 1;
  for (const auto& f : fields)
    record_length += f.length;
  // Three fields give 32 + 96 + 1 = 129 bytes.
  const long header_length = header_size + descriptor_size * static_cast<long>(fields.size()) + 1;
  // Both lengths are stored in 16-bit words.
  if (record_length > 0xFFFF || header_length > 0xFFFF)
    throw dbf_table_error(path + ": too many fields for one table");
  if (rows.size() > 0xFFFFFFFFu) throw dbf_table_error(path + ": too many records");

  std::string out(static_cast<std::size_t>(header_length), '\0');
  out[0] = static_cast<char>(version_dbase3);
  // The year is one byte counted from 1900, hence the range 1900 to 2155.
  out[1] = static_cast<char>(d.year - 1900);
  out[2] = static_cast<char>(d.month);
  out[3] = static_cast<char>(d.day);
  put32(out, 4, static_cast<std::uint32_t>(rows.size()));
  put16(out, 8, static_cast<unsigned>(header_length));
  put16(out, 10, static_cast<unsigned>(record_length));
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::size_t at = header_size + descriptor_size * k;
    // The name (at most 10 bytes) goes into the zero-filled 11-byte name slot, so at least one
    // zero byte ends it. All other descriptor bytes stay zero.
    out.replace(at, fields[k].name.size(), fields[k].name);
    out[at + 11] = fields[k].type;
    out[at + 16] = static_cast<char>(fields[k].length);
    out[at + 17] = static_cast<char>(fields[k].decimals);
  }
  out[header_length - 1] = static_cast<char>(header_end);

  // Room for every record plus the end-of-file byte.
  out.reserve(out.size() + rows.size() * record_length + 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (row.size() != fields.size())
      throw dbf_table_error(path + ": record " + std::to_string(r + 1) + " has " +
                            std::to_string(row.size()) + " values for " +
                            std::to_string(fields.size()) + " fields");
    out += ' '; // not deleted
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const auto& f = fields[k];
      const std::string& v = row[k];
      if (static_cast<int>(v.size()) > f.length)
        throw dbf_table_error(path + ": record " + std::to_string(r + 1) + ": the value \"" + v +
                              "\" is longer than field " + f.name + " (" +
                              std::to_string(f.length) + ")");
      // Short values are padded with blanks: "7" in a numeric field of length 3 becomes "  7", in
      // a character field "7  ".
      const std::string fill(f.length - v.size(), ' ');
      out += dbf_right_aligned(f.type) ? fill + v : v + fill;
    }
  }
  out += static_cast<char>(end_of_file);

  // The new table goes beside the old one first, so a failed write leaves the old one whole.
  const std::string temp = path + ".new~";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) throw dbf_table_error(path + ": cannot be written");
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    file.flush();
    if (!file) {
      // The partial temporary file is removed before the error is thrown.
      std::remove(temp.c_str());
      throw dbf_table_error(path + ": cannot be written");
    }
  }
  std::error_code ec;
  // rename replaces an existing table of that name in one step.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::remove(temp.c_str());
    throw dbf_table_error(path + ": cannot be written (" + ec.message() + ")");
  }
}

dbf_contents read_dbf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw dbf_table_error(path + ": cannot be opened");
  std::ostringstream buf;
  buf << file.rdbuf();
  const std::string in = buf.str();

  // At least the header and one more byte are needed to look for the terminator.
  if (in.size() < header_size + 1) throw dbf_table_error(path + ": no dBase table (too short)");
  dbf_contents t;
  t.version = static_cast<int>(get8(in, 0));
  if (t.version != version_dbase3) throw dbf_table_error(path + ": no dBase III table");
  // Month and day are taken as stored, unchecked.
  t.date = {static_cast<int>(get8(in, 1)) + 1900, static_cast<int>(get8(in, 2)),
            static_cast<int>(get8(in, 3))};
  const std::uint32_t count = get32(in, 4);
  const std::size_t header_length = get16(in, 8);
  const std::size_t record_length = get16(in, 10);

  std::size_t at = header_size;
  // Descriptors are read until a 0x0D byte starts one. Each name runs up to the first zero in its
  // 11-byte slot.
  for (;; at += descriptor_size) {
    if (at >= in.size()) throw dbf_table_error(path + ": header cut off");
    if (get8(in, at) == header_end) break;
    // The whole descriptor must lie in the file before its bytes are read.
    if (at + descriptor_size > in.size()) throw dbf_table_error(path + ": header cut off");
    dbf_field f;
    const std::string_view raw(in.data() + at, 11);
    f.name = std::string(raw.substr(0, raw.find('\0')));
    f.type = in[at + 11];
    f.length = static_cast<int>(get8(in, at + 16));
    f.decimals = static_cast<int>(get8(in, at + 17));
    t.fields.push_back(f);
  }
  std::size_t computed_record = 1;
  for (const auto& f : t.fields)
    computed_record += f.length;
  // The record length must equal 1 plus the sum of the field lengths, as write_dbf writes it.
  if (record_length != computed_record)
    throw dbf_table_error(path + ": the record length word (" + std::to_string(record_length) +
                          ") disagrees with the fields (" + std::to_string(computed_record) + ")");
  // at points at the terminator, so the header length must reach past it. Records start at
  // header_length even when the header is longer.
  if (header_length < at + 1) throw dbf_table_error(path + ": the header length word is too small");
  // Bytes past the last record, such as the end-of-file byte, are allowed.
  if (header_length + static_cast<std::size_t>(count) * record_length > in.size())
    throw dbf_table_error(path + ": the file is shorter than its " + std::to_string(count) +
                          " records");

  t.rows.reserve(count);
  for (std::uint32_t r = 0; r < count; ++r) {
    // The + 1 skips the deletion flag unread, so records flagged as deleted are returned too.
    std::size_t pos = header_length + static_cast<std::size_t>(r) * record_length + 1;
    std::vector<std::string> row;
    row.reserve(t.fields.size());
    for (const auto& f : t.fields) {
      // Values keep their padding; dbf_trim removes it.
      row.emplace_back(in, pos, f.length);
      pos += f.length;
    }
    t.rows.push_back(std::move(row));
  }
  return t;
}

} // namespace talix
