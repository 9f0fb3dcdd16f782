/*
 * Turns the text of a job file into job_entry records. read_job_list cuts the text at the first
 * end-of-file byte and splits it into lines at CR, LF or CR LF. Each line holding a non-blank goes
 * to entry_of, which pulls nine words in turn through read_word and converts or cuts them with the
 * helpers.
 */
#include "jobfile.h"

#include "numtext.h"

namespace talix::prog {

namespace {

double real_word(const std::string& w) {
  // Any word parse_number rejects becomes 0.0.
  return parse_number(w).value_or(0.0);
}

// recno is a 16-bit integer: a fraction, an exponent or a value out of range is no number.
int int_word(const std::string& w) {
  const auto v = parse_integer(w);
  // For example "40000" parses as a whole number but lies above 32767, so it gives 0.
  if (!v || *v < -32768 || *v > 32767) return 0;
  return static_cast<int>(*v);
}

job_entry entry_of(std::string_view line) {
  std::size_t pos = 0;
  // Each call moves pos past one word. Once the line is used up, every further call yields "", so
  // later fields get empty text.
  auto next = [&] { return read_word(line, pos); };
  job_entry e;
  // The words come in file order (schlag first), not in the order of the struct's members. A
  // 9-character field id keeps only its first 6.
  e.schlag = next().substr(0, 6);
  e.profil = next().substr(0, 255);
  e.daba = next().substr(0, 5);
  e.recno = int_word(next());
  e.wmz_const = real_word(next());
  e.wmz_ampl = real_word(next());
  e.wmz_phase = real_word(next());
  e.schlag_name = next().substr(0, 255);
  e.n_rest = real_word(next());
  return e;
}

} // namespace

std::string read_word(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && line[pos] == ' ')
    ++pos;
  const std::size_t start = pos;
  while (pos < line.size() && line[pos] != ' ')
    ++pos;
  std::string word(line.substr(start, pos - start));
  // Only the one separator after the word is consumed; further blanks are skipped by the first
  // loop on the next call.
  if (pos < line.size()) ++pos;
  return word;
}

std::vector<job_entry> read_job_list(std::string_view text) {
  // Everything after the first end-of-file byte is ignored, including any further lines.
  const auto end_mark = text.find(eof_char);
  if (end_mark != std::string_view::npos) text = text.substr(0, end_mark);

  std::vector<job_entry> list;
  // A text that begins with the end-of-file byte is also empty after the cut and takes this path.
  if (text.empty()) {
    // Reading an empty file yields the end-of-file character for every word.
    const std::string w(1, eof_char);
    job_entry e;
    e.schlag = e.profil = e.daba = e.schlag_name = w;
    list.push_back(e);
    return list;
  }

  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find_first_of("\r\n", pos);
    if (eol == std::string_view::npos) eol = text.size();
    const std::string_view line = text.substr(pos, eol - pos);
    pos = eol;
    // A CR followed by LF ends one line, not two, and a lone CR also ends a line.
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
    // Empty lines and lines of blanks only give no entry.
    if (line.find_first_not_of(' ') != std::string_view::npos) list.push_back(entry_of(line));
  }
  return list;
}

} // namespace talix::prog
