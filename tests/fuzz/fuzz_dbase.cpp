// dBase tables: the header analysis, positioning on every record and every way of reading a
// field, through the memory mapping and through plain reads (which must agree), and one
// rewrite of each field with its own value (which must leave the record as it was).
#include <optional>
#include <string>
#include <vector>

#include "dbase_f.h"
#include "fuzz_support.h"

using namespace talix;

namespace {

// What one table yields when read through: the layout and, per record and field, the bytes and
// the number (or none).
struct reading {
  long records = 0;
  std::vector<std::string> fields;
  std::vector<std::string> bytes;
  std::vector<std::optional<double>> numbers;
  bool operator==(const reading&) const = default;
};

constexpr long max_records = 32; // records read through per input

std::optional<reading> read_through(const std::string& path, bool mapped) {
  set_table_mapping(mapped);
  std::optional<reading> out;
  fuzz::quietly([&] {
    db_file t(path, table_errors::raise);
    reading r;
    r.records = t.reccount();
    for (int k = 1; const auto name = t.field_name(k); ++k) {
      r.fields.push_back(*name);
      fuzz::expect(t.is_field(*name).has_value(), "a listed field is not found by its name");
      fuzz::expect(t.get_field_len(*name) >= 0 && t.get_field_dec(*name) >= 0,
                   "negative field length or decimals");
    }
    for (long rec = 1; rec <= std::min(t.reccount(), max_records); ++rec) {
      fuzz::expect(t.go_to(rec), "a counted record cannot be reached");
      fuzz::expect(t.record().size() == static_cast<std::size_t>(t.dbrecl()),
                   "record image of the wrong length");
      for (const std::string& name : r.fields) {
        feldatr typ{};
        r.bytes.push_back(t.get_field(name, typ));
        // Text fields are read as numbers in the first record only: a refusal builds its
        // message and throws, which costs far more than the reading, and it is the same path
        // in every record.
        if (rec > 1 && typ != feldatr::Zahlen) {
          r.numbers.push_back(std::nullopt);
          continue;
        }
        try {
          r.numbers.push_back(t.get_real(name));
        } catch (const table_error&) {
          r.numbers.push_back(std::nullopt);
        }
      }
    }
    fuzz::expect(!t.go_to(t.reccount() + 1), "a record beyond the count was reached");
    if (!r.fields.empty()) {
      t.go_to(1);
      t.locate(r.fields.front(), "1");
    }
    out = std::move(r);
  });
  return out;
}

// Writes every field of record 1 back with its own bytes and, for number fields, its value.
void rewrite_first_record(const std::string& path) {
  set_table_mapping(true);
  fuzz::quietly([&] {
    db_file t(path, table_errors::raise);
    if (!t.go_to(1)) return;
    const std::string before(t.record());
    for (const strlist& f : t.fields()) {
      feldatr typ{};
      const std::string text = t.get_field(f.name, typ);
      if (text.size() != static_cast<std::size_t>(f.laenge)) continue; // a doubled name
      t.replace(f.name, text);
    }
    fuzz::expect(t.record() == before, "rewriting fields with their own bytes changed the record");
    for (const strlist& f : t.fields())
      if (f.typ == feldatr::Zahlen) {
        try {
          t.put_value(f.name, t.get_real(f.name));
        } catch (const table_error&) {
        }
      }
    t.append_blank();
    fuzz::expect(t.recno() == t.reccount(), "the appended record is not current");
  });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::silence_streams();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::memory_file file;
  file.fill(data, size);
  const auto mapped = read_through(file.path(), true);
  const auto plain = read_through(file.path(), false);
  fuzz::expect(mapped == plain, "mapped and plain reading disagree");
  rewrite_first_record(file.path());
  return 0;
}
