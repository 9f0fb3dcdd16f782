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

// The entries of a job file's contents, in file order. Words are separated by blanks and line
// ends; an entry is nine words: schlag (cut to 6), profil, daba (cut to 5), recno, wmz_const,
// wmz_ampl, wmz_phase, schlag_name, n_rest. Every entry line is one entry whatever its line end
// (CR LF, LF or CR) and whatever blanks trail it; blank lines are skipped; a 0x1A byte ends the
// file. An entry goes on over a line ending in LF alone until it has its nine words, and a line
// may hold more than one entry, so LF files read as they always did; a line ending in CR LF or
// CR, a blank line and the end of the file end an entry early, its missing words empty (0 for a
// number). A word that is not a number gives 0 for a number. An empty file gives one entry read
// past the end: the end-of-file character as schlag, profil and daba, zeros for the numbers.
std::vector<job_entry> read_job_list(std::string_view text);

// The next word of `line` from `pos` on: blanks before it are skipped, the blank after it is
// consumed. Returns "" when the line holds no further word.
std::string read_word(std::string_view line, std::size_t& pos);

} // namespace talix::prog
