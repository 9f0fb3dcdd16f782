#pragma once
// Whole-table reading and writing of dBase III files, for the table tool, for test fixtures and
// for the demo database. Programs work on tables through db_file; this is the simple
// all-at-once way to make a table from rows of text and to read one back.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace talix {

struct dbf_field {
  std::string name; // at most 10 bytes
  char type;        // C, N, F, D, L (other letters are stored as given)
  int length;       // 1..255
  int decimals;
};

// The date the header carries as "last change".
struct dbf_date {
  int year;  // 1900..2155
  int month; // 1..12
  int day;   // 1..31
};

// A bad layout, a value that does not fit its field, a file that cannot be read or written, or
// a file that is no dBase III table. The message names the file or the field.
class dbf_table_error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Writes a dBase III table (version byte 3, no memo). Values are code page 437 text (pass
// cp("...") for umlauts), one per field in layout order. Character fields (C and every letter
// other than N, F, D, L) are left-aligned and filled with blanks; N, F, D and L fields are
// right-aligned. The text is stored as given, not reformatted: write numbers with the field's
// decimals. A value longer than its field is refused, never cut. The header date is `date` when
// given, else the date of SOURCE_DATE_EPOCH when that is set, else today.
void write_dbf(const std::string& path, const std::vector<dbf_field>& fields,
               const std::vector<std::vector<std::string>>& rows,
               std::optional<dbf_date> date = std::nullopt);

struct dbf_contents {
  int version = 3;
  dbf_date date{};
  std::vector<dbf_field> fields;
  // Each field's bytes exactly as stored (blanks included), code page 437.
  std::vector<std::vector<std::string>> rows;
};

// Reads a whole dBase III table. Records marked deleted are read like any other.
dbf_contents read_dbf(const std::string& path);

// A stored value without its filling: trailing blanks for character fields, blanks on both
// sides for N, F, D and L fields.
std::string dbf_trim(const dbf_field& field, std::string_view stored);

// True for the types whose values are right-aligned.
bool dbf_right_aligned(char type);

} // namespace talix
