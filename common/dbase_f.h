#pragma once
// dBase III tables (.DBF): the one way the programs read and change their tables. A table is
// opened shared, its field layout learnt from the header; a current record is read on
// positioning; single fields are written straight into the file; blank records are appended.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talix {

enum class feldatr { db_Date = 0, Zeichenkette = 1, Zahlen = 2, Logikwert = 3 };

// One field of the table, in descriptor order.
struct strlist {
  std::string name;
  int index = 0;        // counted from 1
  long anfang = 0;      // offset within the record; the deletion flag is byte 0
  int decims = 0;
  int laenge = 0;
  feldatr typ = feldatr::Zeichenkette;
};

// How get_real words its message for a field that holds no number. STARTGEN leaves out the
// field name.
enum class number_message { with_field_name, without_field_name };
void set_number_message(number_message style);

class db_file {
public:
  // Opens and analyses the table `name` (DOS-style or host path) and reads record 1.
  explicit db_file(std::string_view name);
  virtual ~db_file();
  db_file(const db_file&) = delete;
  db_file& operator=(const db_file&) = delete;

  bool go_to(long rno);
  bool skip();
  long recno() const;
  // Name of the nr-th field (from 1), or nullopt.
  std::optional<std::string> field_name(int nr) const;
  // The field's type when the table has it.
  std::optional<feldatr> is_field(std::string_view feld) const;
  // The field's bytes of the current record, unchanged; "" for a name the table lacks.
  // typ is set when the field exists.
  std::string get_field(std::string_view feld, feldatr& typ) const;
  std::string get_string(std::string_view feld) const;
  int get_field_len(std::string_view feld) const;
  int get_field_dec(std::string_view feld) const;
  // The field as a number; ends the program through error() when it holds none.
  double get_real(std::string_view feld) const;
  bool locate(std::string_view feld, std::string_view inhalt);
  void replace(std::string_view feld, std::string_view inhalt);
  void put_value(std::string_view feld, double value);
  void append_blank();
  void inc_reccount();
  // "Fehler: " + message in row 24 with a bell; waits for Enter.
  void warning(std::string_view message) const;
  // warning, then ends the program with exit code 0.
  [[noreturn]] void error(std::string_view message) const;

  long reccount() const { return reccount_; }
  long fieldcount() const { return static_cast<long>(fields_.size()); }
  long dbrecl() const { return dbrecl_; }
  long headlength() const { return headlength_; }
  int dbase_version() const { return dbase_version_; }
  const std::vector<strlist>& fields() const { return fields_; }
  const std::string& path() const { return path_; }

private:
  const strlist* find(std::string_view feld) const;
  struct impl;
  impl* impl_ = nullptr; // file handle and read-ahead, kept out of the header
  std::string path_;
  std::vector<strlist> fields_;
  long dbrecl_ = 1;
  long headlength_ = 0;
  long fpos_ = 0;
  long a_rec_ = 0;
  long reccount_ = 0;
  int dbase_version_ = 0;
  int anzahlptr_ = 4;
  std::string buffer_; // image of the current record; buffer_[0] is the deletion flag
};

} // namespace talix
