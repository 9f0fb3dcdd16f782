/*
 * Runs each bad-input case in its own scratch folder and snapshots the folder's surroundings
 * before and after running the built program. Comparing the two snapshots finds writes outside
 * `work`, or inside it when the case asks for that. The remaining helpers spoil files byte by
 * byte. The dBase helpers parse the header as it stands and derive file offsets from it. Each
 * setter re-reads the header, so it sees any earlier patch.
 */
#include "hostile_input.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <stdexcept>

namespace talix::test {

namespace fs = std::filesystem;

namespace {

// A run that takes longer than this has hung: the bad inputs are all small.
constexpr unsigned time_limit_s = 60;

// Every file and folder below `root` outside `skip`, with the contents of the files.
std::map<std::string, std::string> snapshot(const fs::path& root, const fs::path& skip) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path() == skip) {
      // The working folder is skipped with all its contents, since the program may write there.
      it.disable_recursion_pending();
      continue;
    }
    const std::string name = fs::relative(it->path(), root).string();
    // Folders, symlinks and other non-regular entries keep only a marker, so only their presence
    // is compared.
    files[name] = it->is_regular_file() && !it->is_symlink() ? read_bytes(it->path()) : "<folder>";
  }
  return files;
}

// The names whose entries differ between two snapshots.
std::string changed(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after) {
  std::string names;
  for (const auto& [name, bytes] : before)
    if (!after.contains(name) || after.at(name) != bytes) names += " " + name;
  for (const auto& [name, bytes] : after)
    if (!before.contains(name)) names += " " + name + " (new)";
  return names;
}

} // namespace

void check_hostile_inputs(const hostile_program& program, const std::vector<hostile_case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(program.name + ": " + c.what);
    scratch_dir root;
    const fs::path work = root.path() / "work";
    fs::create_directory(work);
    if (program.prepare) program.prepare(work);
    if (c.spoil) c.spoil(work);
    // Snapshots are taken after prepare and spoil, so files the spoil made count as part of the
    // starting state.
    const auto before = snapshot(root.path(), work);
    const auto work_before = snapshot(work, {});

    // `bare` wins over everything; an empty case command line falls back to the program's usual
    // one.
    const auto args = c.bare ? std::vector<std::string>{} : c.args.empty() ? program.args : c.args;
    const auto r = run_program(program.name, args, work.string(), c.input, c.env, time_limit_s);
    // run_program gives 128 + the signal for a process a signal ended; codes above those (205)
    // are the program's own.
    EXPECT_FALSE(r.exit_code > 128 && r.exit_code <= 128 + 64) << "ended by a signal or hung\n"
                                                               << r.err;
    EXPECT_EQ(r.exit_code, c.code) << r.out << r.err;
    if (!c.message.empty()) {
      EXPECT_NE(c.code, 0) << "a refusal must not end with 0";
      EXPECT_NE(r.err.find(c.message), std::string::npos) << "standard error:\n" << r.err;
    }
    EXPECT_EQ(changed(before, snapshot(root.path(), work)), "")
        << "changed outside the working folder";
    if (c.keeps_folder) {
      EXPECT_EQ(changed(work_before, snapshot(work, {})), "") << "changed in the working folder";
    }
    if (c.check) c.check(r, work);
  }
}

std::string read_bytes(const fs::path& file) {
  return read_file(file.string());
}

void write_bytes(const fs::path& file, const std::string& bytes) {
  write_file(file.string(), bytes);
}

void cut_file(const fs::path& file, std::size_t size) {
  fs::resize_file(file, size);
}

void patch_file(const fs::path& file, std::size_t offset, const std::string& bytes) {
  std::string all = read_bytes(file);
  // An offset past the end grows the file with zero bytes. For example, a 10-byte file patched
  // with 2 bytes at offset 12 becomes 14 bytes, with bytes 10 and 11 zero.
  if (all.size() < offset + bytes.size()) all.resize(offset + bytes.size(), '\0');
  all.replace(offset, bytes.size(), bytes);
  write_bytes(file, all);
}

void make_folder_of(const fs::path& file) {
  fs::remove(file);
  fs::create_directory(file);
}

std::string random_bytes() {
  // The fixed seed gives the same 4096 bytes on every run, so failures repeat.
  std::mt19937 gen(20240315);
  std::string b(4096, '\0');
  for (auto& ch : b)
    ch = static_cast<char>(gen() & 0xFF);
  return b;
}

const dbf_field& dbf_header::field(const std::string& name) const {
  for (const auto& f : fields)
    if (f.name == name) return f;
  throw std::runtime_error("no field " + name);
}

std::size_t dbf_header::at(int record, const std::string& name) const {
  // The extra 1 skips the record's deletion flag. For example, with header length 97, record
  // length 20, record 2 and field offset 5, the result is 97 + 20 + 1 + 5 = 123.
  return header_length + static_cast<std::size_t>(record - 1) * record_length + 1 +
         field(name).offset;
}

dbf_header read_dbf_header(const fs::path& table) {
  const std::string b = read_bytes(table);
  const auto u8 = [&](std::size_t i) { return static_cast<unsigned char>(b.at(i)); };
  dbf_header h;
  // The record count is little-endian in bytes 4 to 7. The top byte is widened first so its shift
  // by 24 cannot overflow int.
  h.records = u8(4) | u8(5) << 8 | u8(6) << 16 | static_cast<std::uint32_t>(u8(7)) << 24;
  h.header_length = u8(8) | u8(9) << 8;
  h.record_length = u8(10) | u8(11) << 8;
  std::size_t offset = 0;
  // Descriptors are 32 bytes each from byte 32 on. Parsing stops at the 0x0D terminator or when
  // the next descriptor would pass the header length.
  for (std::size_t d = 32; d + 32 <= h.header_length && u8(d) != 0x0D; d += 32) {
    dbf_field f;
    // c_str cuts the 11-byte name at its first NUL.
    f.name = b.substr(d, 11).c_str();
    f.type = b[d + 11];
    f.length = u8(d + 16);
    f.descriptor = d;
    f.offset = offset;
    // Field offsets add up in descriptor order, whatever the record length field says.
    offset += static_cast<std::size_t>(f.length);
    h.fields.push_back(f);
  }
  return h;
}

void set_dbf_records(const fs::path& table, std::uint32_t records) {
  patch_file(table, 4,
             {static_cast<char>(records & 0xFF), static_cast<char>(records >> 8 & 0xFF),
              static_cast<char>(records >> 16 & 0xFF), static_cast<char>(records >> 24)});
}

void set_dbf_header_length(const fs::path& table, unsigned header_length) {
  patch_file(table, 8,
             {static_cast<char>(header_length & 0xFF), static_cast<char>(header_length >> 8)});
}

void put_dbf_text(const fs::path& table, int record, const std::string& field,
                  const std::string& text) {
  const dbf_header h = read_dbf_header(table);
  std::string value = text;
  // The value is padded with blanks or cut to the field's stored length.
  value.resize(static_cast<std::size_t>(h.field(field).length), ' ');
  patch_file(table, h.at(record, field), value);
}

void set_dbf_field_type(const fs::path& table, const std::string& field, char type) {
  patch_file(table, read_dbf_header(table).field(field).descriptor + 11, std::string(1, type));
}

void set_dbf_field_length(const fs::path& table, const std::string& field, int length) {
  // Only the low 8 bits of `length` are written.
  patch_file(table, read_dbf_header(table).field(field).descriptor + 16,
             std::string(1, static_cast<char>(length)));
}

} // namespace talix::test
