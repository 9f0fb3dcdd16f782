#pragma once
// The job file (*.PRO) the menu shell writes for TLXPROG: one line per field to evaluate, nine
// words separated by blanks.
#include <string>
#include <string_view>
#include <vector>

namespace talix::prog {

struct job_entry {
  std::string profil;      // soil profile name in the profile table
  std::string schlag;      // field id, at most 6 characters
  std::string daba;        // database name, at most 5 characters
  std::string schlag_name; // descriptive name of the field
  double wmz_const = 0;    // effective mineralisation time: constant term [d/d]
  double wmz_ampl = 0;     // amplitude of its yearly cosine term [d]
  double wmz_phase = 0;    // phase of the cosine term [rad]
  int recno = 0;           // element number of the status in the catalog
  double n_rest = 0;       // tolerated N rest of the field [kg N/ha]

  bool operator==(const job_entry&) const = default;
};

// The end-of-file character a read past the end of the file yields.
constexpr char eof_char = 26;

// The entries of a job file's contents, in file order. Every line that holds a word is one
// entry, whatever its line end (CR LF, LF or CR) and whatever blanks trail it; lines of blanks
// only are skipped; a 0x1A byte ends the file. Words are, in this order: schlag (cut to 6),
// profil, daba (cut to 5), recno, wmz_const, wmz_ampl, wmz_phase, schlag_name, n_rest. A word
// that is missing or not a number gives 0 for a number. An empty file gives one entry read past
// the end: the end-of-file character as schlag, profil and daba, zeros for the numbers.
std::vector<job_entry> read_job_list(std::string_view text);

// The next word of `line` from `pos` on: blanks before it are skipped, the blank after it is
// consumed. Returns "" when the line holds no further word.
std::string read_word(std::string_view line, std::size_t& pos);

} // namespace talix::prog
