/*
 * Makes a new dBase table from a field layout and CSV text, and writes a table back out as CSV;
 * these are the tool's two commands. For create, the layout becomes field specs and the CSV
 * becomes rows that carry their line numbers. The header row must repeat the layout's names, and
 * every cell is checked and turned into code page 437 before db_file::create writes the table. For
 * dump, records are read from record 1 until go_to fails; each field's slice loses its fill, is
 * turned into UTF-8 and is joined by csv_line. Errors travel as exceptions to dbftool_run, which
 * turns them into exit code 1.
 */
#include "dbftool.h"

#include <cctype>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "cp437.h"
#include "dospath.h"
#include "numtext.h"
#include "process.h"
#include "safe_file.h"
#include "text_util.h"

namespace talix {

namespace {

// Shown on standard output for --help and on standard error for an empty command line;
// dbftool_usage also hands it to program_main.
const char* const usage_text =
    R"(dbftool - makes dBase III tables from text and shows tables as text

  dbftool create [--date=YYYYMMDD] <table.dbf> <layout> <rows.csv>
  dbftool dump <table.dbf> [<out.csv>]

create  writes a new table (version 3, no memo) with the fields of <layout> and one record
        per CSV row. An existing table of that name is replaced.
  <layout>  either the layout itself or the name of a file holding it: fields separated by
            ';' or line ends, each NAME,TYPE,LENGTH[,DECIMALS]. NAME has 1 to 10 characters
            A-Z, 0-9, _ and starts with a letter. TYPE is C (text, left-aligned), N or F
            (number, right-aligned), D (date YYYYMMDD, length 8) or L (logical, length 1).
            In a layout file, text from '#' to the end of the line is a comment.
            Example: "NAME,C,10;K_STAB,N,10,5;DATUM,D,8"
  <rows.csv> UTF-8 text, stored in code page 437. Lines starting with # are comments, empty
            lines are skipped. The first row names the fields, in layout order; each further
            row is one record. Cells with commas, quotes or line ends are quoted ("a,b",
            "say ""hi"""). Numbers are stored as written (give them the field's decimals);
            blanks around numbers, dates and logicals are dropped; an empty cell leaves the
            field blank. A value that is too long, not a number in an N field or has no place
            in code page 437 is refused with its line number, and no table is written.
  --date    the "last change" date in the header (default today, or SOURCE_DATE_EPOCH).

dump    writes the table as CSV in UTF-8: a first row of field names, then one row per
        record, blanks that fill the fields removed; a number field of '*' is empty. To standard output, or to <out.csv>.
        Texts are read in the table's code page: the one a .cpg file beside it names (UTF-8,
        1252, ISO-8859-1, 850, 437), else its language driver byte (0x01 437, 0x02 850,
        0x03 and 0x57 1252), else code page 437.

Tables made by create carry the code page 437 mark (language driver byte 0x01).

Exit code: 0 done, 1 a file or value was refused, 2 wrong command line; a file that
cannot be written ends with its run-time error (3 folder missing, 5 access denied, 101
write error), and the old file stays as it was.
)";

// What may stand around a CSV cell or an item of the layout.
constexpr std::string_view cell_blanks = " \t\r";

// Numbers, dates and logicals are right-aligned in their fields, texts left-aligned.
bool right_aligned(char type) {
  // Used only for CSV cells on create, where the layout allows just C, N, F, D and L. Every type
  // but C has its surrounding blanks dropped before it is checked.
  return type != 'C';
}

// A stored value without its filling: trailing blanks for text fields, blanks on both sides for
// the others. A number field filled with '*' holds no value (other programs write it so for a
// value that does not fit, or for none), and comes out empty like a blank one.
std::string without_fill(feldatr typ, std::string_view stored) {
  // An empty or all-blank value has no last non-blank, so it comes out empty whatever the type.
  const std::size_t end = stored.find_last_not_of(' ');
  if (end == std::string_view::npos) return {};
  // Text fields keep their leading blanks, so " ab  " becomes " ab"; other types lose them too and
  // give "ab". begin is never npos here, because end already found a non-blank.
  const std::size_t begin = typ == feldatr::Zeichenkette ? 0 : stored.find_first_not_of(' ');
  const std::string_view value = stored.substr(begin, end + 1 - begin);
  // Only feldatr::Zahlen gets the star rule: "****" becomes empty, while "12*" is returned as it
  // stands.
  if (typ == feldatr::Zahlen && value.find_first_not_of('*') == std::string_view::npos) return {};
  return std::string(value);
}

// Writes `text` as the whole new content of the file `name`.
void write_whole(const std::string& name, const std::string& text) {
  int code = 0;
  // A failed open or write goes to io_error with safe_file's code; the usage text gives the
  // resulting exit codes and says the old file stays as it was until commit.
  auto file = safe_file::open(resolve_path(name), &code);
  if (!file) io_error(code, name);
  if (!file->write(text) || !file->commit()) io_error(file->error_code(), name);
}

// Keeps empty parts: "a;;b" gives "a", "", "b", an empty text gives one empty part, and a trailing
// separator gives a trailing empty part. At npos, substr takes the rest of the text.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto pos = s.find(sep, start);
    parts.emplace_back(s.substr(start, pos - start));
    if (pos == std::string_view::npos) break;
    start = pos + 1;
  }
  return parts;
}

// Upper case only: "name" is refused and "NAME_2" passes. The first character must be A-Z, and 11
// characters are too many.
bool valid_name(std::string_view name) {
  if (name.empty() || name.size() > 10 || name[0] < 'A' || name[0] > 'Z') return false;
  for (const char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Reads bytes with no line-end conversion, so a CR before LF reaches the parsers, which drop it as
// a blank or as part of CR LF. Returns false only when the file cannot be opened.
bool read_text(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  // Left in place, a UTF-8 byte order mark would become part of the first field name or the first
  // layout item.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3); // byte order mark
  return true;
}

// Checks one CSV cell against its field and turns it into the code page 437 value to store.
std::string field_value(const field_spec& f, const std::string& cell, const std::string& where) {
  std::string value = from_utf8(cell);
  // A cell counts as code page 437 only when converting it back gives the same UTF-8 bytes; any
  // difference refuses it. The message quotes the cell as given.
  if (to_utf8(value) != cell)
    throw std::runtime_error(where + ": \"" + cell + "\" has characters outside code page 437");
  // Text cells keep their blanks, leading ones included, because a C field stores them. The other
  // types lose spaces, tabs and CRs around them.
  if (right_aligned(f.type)) value = std::string(trim(value, cell_blanks));
  // An empty value passes for every type and leaves the field blank, so "  " in an N field is
  // accepted.
  if (value.empty()) return value;
  const auto refuse = [&](const std::string& why) {
    throw std::runtime_error(where + ": field " + f.name + ": \"" + cell + "\" " + why);
  };
  // The length counts code page 437 bytes, one per character, so "Müller" is 6 and fits a C,6
  // field.
  if (static_cast<int>(value.size()) > f.length)
    refuse("is longer than " + std::to_string(f.length) + " characters");
  switch (f.type) {
  case 'N':
  case 'F':
    // parse_number decides what a number is, but the text is stored as written: "1.5" in an N,10,2
    // field stays "1.5" and gets no second decimal.
    if (!parse_number(value)) refuse("is not a number");
    break;
  case 'D':
    // Only the shape is checked, eight digits; no calendar check is made.
    if (value.size() != 8 || value.find_first_not_of("0123456789") != std::string::npos)
      refuse("is not a date YYYYMMDD");
    break;
  case 'L':
    // An L field has length 1 and longer values were refused above, so value[0] is the whole
    // value.
    if (std::string("TtFfYyNn?").find(value[0]) == std::string::npos)
      refuse("is not T, F, Y, N or ?");
    break;
  default:
    break;
  }
  return value;
}

// Options and table arguments may be mixed. Each argument starting with --date= sets the date, a
// later one replacing an earlier one, and exactly three others must remain.
int create(const std::vector<std::string>& args) {
  std::optional<table_date> date;
  std::vector<std::string> rest;
  for (const auto& a : args) {
    if (a.starts_with("--date=")) {
      const std::string d = a.substr(7);
      if (d.size() != 8 || d.find_first_not_of("0123456789") != std::string::npos) {
        std::cerr << "dbftool: --date needs YYYYMMDD, not " << d << "\n";
        return usage_exit_code;
      }
      // The eight digits are split 4-2-2: "20240315" gives year 2024, month 3, day 15.
      date = table_date{std::stoi(d.substr(0, 4)), std::stoi(d.substr(4, 2)),
                        std::stoi(d.substr(6, 2))};
    } else {
      rest.push_back(a);
    }
  }
  if (rest.size() != 3) {
    std::cerr << "dbftool create: needs <table.dbf> <layout> <rows.csv> (see dbftool --help)\n";
    return usage_exit_code;
  }
  // rest[1] is taken as the layout itself unless a file of that name exists, in which case the
  // file's content is read instead. So "NAME,C,10" works as long as no file has that name.
  std::string layout_text = rest[1];
  if (const std::string layout_file = resolve_path(rest[1]); file_exists(rest[1])) {
    if (!read_text(layout_file, layout_text))
      throw std::runtime_error(rest[1] + ": cannot be read");
  }
  // parse_layout throws on the first bad item, before the CSV is read.
  const std::vector<field_spec> fields = parse_layout(layout_text);

  std::string csv_text;
  if (!read_text(resolve_path(rest[2]), csv_text))
    throw std::runtime_error(rest[2] + ": cannot be read");
  // Row line numbers count every physical line, comments and blank lines included, so messages
  // point at the line in the file.
  const std::vector<csv_row> csv = parse_csv(csv_text);
  if (csv.empty()) throw std::runtime_error(rest[2] + ": the first row must name the fields");
  std::vector<std::string> names;
  for (const auto& f : fields)
    names.push_back(f.name);
  std::vector<std::string> given;
  // Header cells are trimmed before the comparison, so "NAME, K_STAB" matches; case and order must
  // match exactly.
  for (const auto& c : csv[0].cells)
    given.push_back(std::string(trim(c, cell_blanks)));
  if (given != names)
    throw std::runtime_error(rest[2] + ":" + std::to_string(csv[0].line) +
                             ": the first row names " + csv_line(given) + ", the layout " +
                             csv_line(names));

  std::vector<std::vector<std::string>> rows;
  // Every row is checked and converted before db_file::create is called, so one bad cell means no
  // table is written.
  for (std::size_t r = 1; r < csv.size(); ++r) {
    const std::string where = rest[2] + ":" + std::to_string(csv[r].line);
    // A row with a different number of cells is refused rather than padded or cut.
    if (csv[r].cells.size() != fields.size())
      throw std::runtime_error(where + ": " + std::to_string(csv[r].cells.size()) + " values for " +
                               std::to_string(fields.size()) + " fields");
    std::vector<std::string> row;
    for (std::size_t k = 0; k < fields.size(); ++k)
      row.push_back(field_value(fields[k], csv[r].cells[k], where));
    rows.push_back(std::move(row));
  }
  db_file::create(rest[0], fields, rows, date);
  return 0;
}

int dump(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    std::cerr << "dbftool dump: needs <table.dbf> [<out.csv>] (see dbftool --help)\n";
    return usage_exit_code;
  }
  // Whatever opening or reading throws, as table_error or runtime_error, is reported by
  // dbftool_run with exit code 1.
  db_file t(args[0], table_errors::raise);
  std::string out;
  std::vector<std::string> names;
  // Field names are stored in the table's code page and are turned into UTF-8 like the values.
  for (const strlist& f : t.fields())
    names.push_back(to_utf8(f.name));
  out += csv_line(names) + "\n";
  // Records are numbered from 1, and go_to failing after the last one ends the loop, so an empty
  // table gives only the header row.
  for (long r = 1; t.go_to(r); ++r) {
    std::vector<std::string> cells;
    for (const strlist& f : t.fields())
      cells.push_back(
          to_utf8(without_fill(f.typ, t.record().substr(static_cast<std::size_t>(f.anfang),
                                                        static_cast<std::size_t>(f.laenge)))));
    std::string line = csv_line(cells);
    // An empty line or a leading # would be skipped when the dump is read back.
    if (line.empty() || line[0] == '#')
      line = "\"" + cells[0] + "\"" + line.substr(cells[0].size());
    out += line + "\n";
  }
  // Without <out.csv> the CSV goes to standard output; with it, the file is replaced whole through
  // write_whole.
  if (args.size() == 2)
    write_whole(args[1], out);
  else
    std::cout << out << std::flush;
  return 0;
}

} // namespace

std::vector<field_spec> parse_layout(std::string_view text) {
  std::vector<field_spec> fields;
  std::string items;
  // Each line loses its '#' comment and then gets a ';', so line ends and semicolons separate
  // items alike. "A,C,5 # name\nB,N,4" becomes "A,C,5 ;B,N,4;".
  for (const auto& line : split(text, '\n')) {
    items += line.substr(0, line.find('#'));
    items += ';';
  }
  for (const auto& raw : split(items, ';')) {
    const std::string item(trim(raw, cell_blanks));
    // Empty items, from ";;", blank lines or the added separators, are skipped.
    if (item.empty()) continue;
    const auto parts = split(item, ',');
    const auto bad = [&](const std::string& why) {
      throw std::runtime_error("layout item \"" + item + "\": " + why);
    };
    if (parts.size() < 3 || parts.size() > 4) bad("needs NAME,TYPE,LENGTH[,DECIMALS]");
    // The name is trimmed and must then pass valid_name; type and numbers are filled in only after
    // their checks.
    field_spec f{std::string(trim(parts[0], cell_blanks)), 0, 0, 0};
    if (!valid_name(f.name)) bad("the name needs 1 to 10 characters A-Z, 0-9, _, a letter first");
    const std::string type(trim(parts[1], cell_blanks));
    if (type.size() != 1 || std::string("CNFDL").find(type[0]) == std::string::npos)
      bad("the type is one of C, N, F, D, L");
    f.type = type[0];
    // Length and decimals are whole numbers after trimming; a missing DECIMALS part counts as 0.
    const auto length = parse_integer(trim(parts[2], cell_blanks));
    const auto decimals =
        parts.size() == 4 ? parse_integer(trim(parts[3], cell_blanks)) : std::optional(0L);
    if (!length || *length < 1 || *length > 254) bad("the length is a whole number from 1 to 254");
    // Decimals must leave room for the point and a digit before it: for length 10 at most 8, so
    // "X,N,10,9" is refused. Zero decimals are allowed at any length.
    if (!decimals || *decimals < 0 || (*decimals > 0 && *decimals >= *length - 1))
      bad("the decimals are a whole number, at least 2 below the length");
    f.length = static_cast<int>(*length);
    f.decimals = static_cast<int>(*decimals);
    // D and L have fixed lengths, and only N and F may carry decimals.
    if (f.decimals > 0 && f.type != 'N' && f.type != 'F') bad("only N and F fields have decimals");
    if (f.type == 'D' && f.length != 8) bad("a date field has length 8");
    if (f.type == 'L' && f.length != 1) bad("a logical field has length 1");
    // A name used twice is refused; names are compared exactly, and they are all upper case.
    for (const auto& other : fields)
      if (other.name == f.name) bad("the name is already used");
    fields.push_back(f);
  }
  // A layout of nothing but comments and blanks is refused.
  if (fields.empty()) throw std::runtime_error("the layout names no field");
  return fields;
}

std::vector<csv_row> parse_csv(std::string_view text) {
  std::vector<csv_row> rows;
  // i walks the text. line counts physical lines, including those inside quoted cells, so each row
  // keeps the number of the line it starts on.
  std::size_t i = 0;
  int line = 1;
  while (i < text.size()) {
    // Comment and empty lines are whole lines outside any quoted cell.
    if (text[i] == '#' || text[i] == '\n' ||
        (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      const auto end = text.find('\n', i);
      i = end == std::string_view::npos ? text.size() : end + 1;
      ++line;
      continue;
    }
    csv_row row;
    row.line = line;
    std::string cell;
    bool quoted = false, was_quoted = false;
    // Reads one cell after another until a line end outside quotes, or the end of the text, ends
    // the row.
    for (;;) {
      // The end of the text closes the last cell, so a final line without a line end still makes a
      // row. A quote still open here is reported with the row's first line.
      if (i >= text.size()) {
        if (quoted)
          throw std::runtime_error("line " + std::to_string(row.line) + ": a quote is not closed");
        row.cells.push_back(std::move(cell));
        break;
      }
      const char c = text[i++];
      if (quoted) {
        // Inside quotes, "" stands for one quote, and a single quote ends the quoted part.
        if (c == '"') {
          if (i < text.size() && text[i] == '"')
            cell += '"', ++i;
          else
            quoted = false;
        } else {
          if (c == '\n') ++line;
          cell += c;
        }
      } else if (c == '"' && (cell.empty() && !was_quoted)) {
        quoted = was_quoted = true;
      } else if (c == ',') {
        row.cells.push_back(std::move(cell));
        cell.clear();
        was_quoted = false;
      } else if (c == '\n' || (c == '\r' && i < text.size() && text[i] == '\n')) {
        if (c == '\r') ++i;
        ++line;
        row.cells.push_back(std::move(cell));
        break;
      } else {
        cell += c;
      }
    }
    // Every row has at least one cell, and a line holding only "," gives two empty cells.
    rows.push_back(std::move(row));
  }
  return rows;
}

// Quotes only the cells that need it: a,b becomes "a,b" and say "hi" becomes "say ""hi""". A
// leading '#' is not quoted here; dump deals with it.
std::string csv_line(const std::vector<std::string>& cells) {
  std::string out;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (k) out += ',';
    const std::string& c = cells[k];
    if (c.find_first_of(",\"\r\n") == std::string::npos) {
      out += c;
      continue;
    }
    out += '"';
    for (const char ch : c) {
      if (ch == '"') out += '"';
      out += ch;
    }
    out += '"';
  }
  return out;
}

int dbftool_run(const std::vector<std::string>& args) {
  // --help or -h alone goes to standard output with exit 0. An empty command line prints the usage
  // on standard error with the usage code.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << usage_text << std::flush;
    return 0;
  }
  if (args.empty()) {
    std::cerr << usage_text;
    return usage_exit_code;
  }
  if (args[0] != "create" && args[0] != "dump") {
    std::cerr << "dbftool: unknown command " << args[0] << " (dbftool --help lists the commands)\n";
    return usage_exit_code;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  try {
    // Only create and dump get this far, so the choice between the two is complete.
    return args[0] == "create" ? create(rest) : dump(rest);
  } catch (const table_error& e) {
    std::cerr << "dbftool: " << to_utf8(e.what()) << "\n";
    return 1;
  } catch (const std::runtime_error& e) {
    std::cerr << "dbftool: " << e.what() << "\n";
    return 1;
  }
}

// Hands the usage text to main for program_main.
const char* dbftool_usage() {
  return usage_text;
}

} // namespace talix
