#pragma once
// dBase III tables (.DBF): the one way the programs read and change their tables. A table is
// opened shared, its field layout learnt from the header; a current record is read on
// positioning; single fields are written straight into the file; blank records are appended.
//
// How tables are read:
// - Version byte 3 (dBase III) and 2 (dBase II) are understood; any other byte shows
//   "Keine dBase-Datei!" and ends the program like error() does, naming the file and, for the
//   version bytes of dBase III with memo, dBase IV and FoxPro, what the file seems to be.
// - A dBase III descriptor list ends with 0x0D, or with 0x0A where the header length word
//   points just past that byte (as some older GIS programs write it).
// - The data start and the record length are computed from the field descriptors; the header's
//   own length words are consulted only to recognise a list ended by 0x0A (below), and bytes
//   between the 0x0D and the first record: a header length word beyond the 0x0D is the data
//   start where the file from there holds exactly the counted records (and the end mark, or an
//   uncounted record with it that a stopped append left) and the computed start does not.
// - A dBase III record count is read from all 32 bits at offset 4 and kept right by
//   append_blank; tables may have any number of fields and records of any length.
// - A header whose descriptor list runs into the end of the file or past 65 535 bytes (no 0x0D
//   end mark in reach), and a file that holds fewer records than its header counts, end the
//   program through error(), naming the file.
// - Every write goes to the file at once, and positioning reads the record as the file holds it
//   then, written by this program or another one. The file is seen through mapped_file, a shared
//   memory mapping where the system offers one (see set_table_mapping). A record that can no
//   longer be read (another program made the file shorter) or written is a run-time error (100,
//   101).
//
// Code pages: the texts of character fields are code page 437 inside the programs. A table may
// say that its texts are in another code page: by a .cpg file beside it (same name, extension
// .cpg in any case, text such as "UTF-8", "1252" or "850"), or by its language driver byte at
// header offset 29 (0x01 code page 437, 0x02 code page 850, 0x03 and 0x57 code page 1252); the
// .cpg file wins when both name a code page we know. Character fields of such a table are
// converted to code page 437 when a record is read, filled with blanks to their length, and back
// to the table's code page when written; characters without a place in the other code page
// become '?'. A UTF-8 text too long for its field is cut at a character boundary, as too long
// texts are cut. Number, date and logical fields are never converted. A table without a mark, or
// with a mark we do not know, is code page 437.
//
// How tables are made: db_file::create writes a dBase III table (version byte 3, no memo) whose
// header words agree with what the reader computes: the header length is 32 + 32 per field + 1,
// the record length 1 + the field lengths, the record count has 32 bits. It carries the code
// page 437 mark (language driver byte 0x01), so other programs show its umlauts without being
// told. The table is written through safe_file, so a table of that name is replaced as a whole
// or not at all.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codepage.h"

namespace talix {

// Exit codes of a table error: the meanings of TEC 1 (file not found) and TEC 18 (read or
// conversion error).
constexpr int table_missing = 1;
constexpr int table_faulty = 18;

enum class feldatr { db_Date = 0, Zeichenkette = 1, Zahlen = 2, Logikwert = 3 };

// One field of the table, in descriptor order.
struct strlist {
  std::string name;
  int index = 0;   // counted from 1
  long anfang = 0; // offset within the record; the deletion flag is byte 0
  int decims = 0;
  int laenge = 0;
  feldatr typ = feldatr::Zeichenkette;
};

// How get_real words its message for a field that holds no number. STARTGEN, SUNRAD and
// WGESTIM leave out the field name.
enum class number_message { with_field_name, without_field_name };
void set_number_message(number_message style);

// "Fehler: " + message in row 24 of the text window with a bell; waits for Enter (not at end of
// input).
void table_warning(std::string_view message);
// table_warning, then ends the program with the given code.
[[noreturn]] void end_on_table_error(std::string_view message, int code = table_faulty);

// The text put_value writes for a value into a number field of this length and decimal count:
// right-aligned, with fewer decimals while it is too wide; nullopt when the value does not fit
// even without decimals or is not finite.
std::optional<std::string> number_field_text(double value, int length, int decimals);

// Whether tables opened from now on are seen through a memory mapping (the default) or read
// and written with a system call per record and field; the results are the same.
void set_table_mapping(bool on);

// A table error for callers that report errors their own way (tools, tests): the message that
// error() would show after "Fehler: ", in code page 437.
class table_error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What a table error does: stop the program the way the programs do (the "Fehler: " line, the
// wait for Enter, the end), or throw table_error and show nothing.
enum class table_errors { stop, raise };

// One field of a table to be made, in layout order.
struct field_spec {
  std::string name; // 1 to 10 characters A-Z, 0-9 and _, a letter first
  char type = 'C';  // C text, N or F number, D date YYYYMMDD, L logical
  int length = 1;   // bytes, 1 to 255
  int decimals = 0; // below the length; only N and F fields have decimals
};

// The date a new table's header carries as its last change.
struct table_date {
  int year;  // 1900..2155
  int month; // 1..12
  int day;   // 1..31
};

class db_file {
public:
  // Opens and analyses the table `name` (DOS-style or host path) and reads record 1. A table
  // that cannot be opened ends the program: error(name + " nicht gefunden").
  explicit db_file(std::string_view name, table_errors on_error = table_errors::stop);

  // Makes the table `name` (DOS-style or host path) with the fields and records given, replacing
  // a table of that name. Values are code page 437 text, one per field in layout order, stored
  // as given, not reformatted: C fields left-aligned, N, F, D and L fields right-aligned, filled
  // with blanks; a value longer than its field is refused, never cut. The header date is `date`
  // when given, else the date of SOURCE_DATE_EPOCH when that is set, else today by the clock.
  // A layout or value it refuses throws table_error naming the file and the field or record,
  // before anything is written; a file that cannot be written is a run-time error (3, 5, 101),
  // and the old table stays as it was. The table is marked code page 437; a .cpg file left beside
  // the name by the table replaced is rewritten to say 437, in an order that never leaves the new
  // table beside a .cpg file that misreads its texts (the old .cpg file is removed before the
  // table goes in where it would).
  static void create(std::string_view name, const std::vector<field_spec>& fields,
                     const std::vector<std::vector<std::string>>& records = {},
                     std::optional<table_date> date = std::nullopt);
  virtual ~db_file();
  db_file(const db_file&) = delete;
  db_file& operator=(const db_file&) = delete;

  // Makes record rno (from 1) current; false, and nothing changes, when there is no such record.
  bool go_to(long rno);
  // go_to(recno() + 1).
  bool skip();
  // The current record; 0 before the first successful positioning.
  long recno() const { return a_rec_; }
  // Name of the nr-th field (from 1), or nullopt.
  std::optional<std::string> field_name(int nr) const;
  // The field's type when the table has it.
  std::optional<feldatr> is_field(std::string_view feld) const;
  // The field's bytes of the current record, unchanged; "" for a name the table lacks.
  // typ is set when the field exists and left alone otherwise.
  std::string get_field(std::string_view feld, feldatr& typ) const;
  std::string get_string(std::string_view feld) const;
  // Length and decimal count of the field, 0 for a name the table lacks.
  int get_field_len(std::string_view feld) const;
  int get_field_dec(std::string_view feld) const;
  // The field as a number; ends the program through error() when it holds none (a name the
  // table lacks holds the empty text, which is no number; a field of '*' is no number). The
  // message gets a second line naming field, record, DATUM (where the table has it) and table.
  double get_real(std::string_view feld) const;
  // Searches forward from the current record: a number field takes the first record whose value
  // is not below the search value, any other field the first whose text without trailing
  // blanks equals inhalt. The found record becomes current; when none is found the last record
  // examined stays current and the result is false.
  bool locate(std::string_view feld, std::string_view inhalt);
  // Writes inhalt into the field of the current record on disk (texts left-aligned, other types
  // right-aligned, cut to the field length) and reads the record again. The record, as the file
  // holds it then with the field changed, goes to the file in one write call, so a program
  // stopped at any moment leaves it old or new (a field that straddles a page boundary excepted:
  // the system may cut a write between pages when the process is killed). Nothing is written for
  // a name the table lacks, nor when there is no current record.
  void replace(std::string_view feld, std::string_view inhalt);
  // replace for several fields of the current record at once (field name, text): the record goes
  // to the file in one write call with all of them changed, so a program stopped at any moment
  // leaves it with all of them old or all of them new. Names the table lacks are left out.
  void replace_fields(const std::vector<std::pair<std::string_view, std::string>>& changes);
  // The text put_value writes for the value into the number field `feld`; nullopt for other
  // types and names the table lacks. A value that does not fit ends the program through error(),
  // as in put_value.
  std::optional<std::string> value_text(std::string_view feld, double value) const;
  // Writes a number, right-aligned with the field's decimals, into a number field; does nothing
  // for other types or names the table lacks. A value too wide for the field loses decimals
  // until it fits; one that does not fit even without decimals ends the program through error().
  void put_value(std::string_view feld, double value);
  // Appends a record of blanks followed by the 0x1A end mark and makes it current.
  void append_blank();
  // Counts one more record and writes the count into the header.
  void inc_reccount();
  // "Fehler: " + message in row 24 of the text window with a bell; waits for Enter (not at end
  // of input). A line end in message starts a second line.
  void warning(std::string_view message) const;
  // end_on_table_error(message, code): table_missing when the table cannot be opened,
  // table_faulty for anything wrong inside it. For a table opened with table_errors::raise,
  // throws table_error(message) instead and shows nothing.
  [[noreturn]] void error(std::string_view message, int code = table_faulty) const;
  // The second line of a table error about a value: field, record and DATUM where the table
  // has one; it starts with the line end.
  std::string place(std::string_view feld) const;

  long reccount() const { return reccount_; }
  long fieldcount() const { return static_cast<long>(fields_.size()); }
  long dbrecl() const { return dbrecl_; }
  long headlength() const { return headlength_; }
  int dbase_version() const { return dbase_version_; }
  const std::vector<strlist>& fields() const { return fields_; }
  // The image of the current record: the deletion flag, then every field at its `anfang`.
  std::string_view record() const { return buffer_; }
  const std::string& path() const { return path_; }
  // Whether the table was opened for writing (a write-protected table is opened for reading).
  bool writable() const;
  // The code page the table's character fields are stored in (code page 437 without a mark).
  code_page text_code_page() const { return code_page_; }

private:
  const strlist* find(std::string_view feld) const;
  void analyse_header();
  void write_to_file(long pos, std::string_view bytes);
  // The code page a .cpg file beside the table or the language driver byte names.
  void learn_code_page(unsigned char ldid);
  // The character fields of buffer_ as code page 437, each filled with blanks to its length.
  void texts_to_cp437();
  struct impl;
  std::unique_ptr<impl> impl_; // file handle, mapping and name index
  std::string path_;           // the name as given, for messages
  bool raise_ = false;         // table errors throw table_error
  std::vector<strlist> fields_;
  long dbrecl_ = 1;
  long headlength_ = 0;
  long fpos_ = 0;
  long a_rec_ = 0;
  long reccount_ = 0;
  int dbase_version_ = 0;
  int anzahlptr_ = 4;
  code_page code_page_ = code_page::cp437;
  std::string buffer_; // image of the current record; buffer_[0] is the deletion flag
};

} // namespace talix
