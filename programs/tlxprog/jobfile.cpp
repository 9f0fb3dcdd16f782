#include "jobfile.h"

#include "numtext.h"

namespace talix::prog {

namespace {

double real_word(const std::string& w) {
  return parse_number(w).value_or(0.0);
}

// recno is a 16-bit integer: a fraction, an exponent or a value out of range is no number.
int int_word(const std::string& w) {
  const auto v = parse_integer(w);
  if (!v || *v < -32768 || *v > 32767) return 0;
  return static_cast<int>(*v);
}

constexpr std::size_t words_per_entry = 9;

// The entry of up to nine words; missing words are empty.
job_entry entry_of(const std::vector<std::string>& words) {
  auto word = [&](std::size_t i) { return i < words.size() ? words[i] : std::string{}; };
  job_entry e;
  e.schlag = word(0).substr(0, 6);
  e.profil = word(1).substr(0, 255);
  e.daba = word(2).substr(0, 5);
  e.recno = int_word(word(3));
  e.wmz_const = real_word(word(4));
  e.wmz_ampl = real_word(word(5));
  e.wmz_phase = real_word(word(6));
  e.schlag_name = word(7).substr(0, 255);
  e.n_rest = real_word(word(8));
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
  if (pos < line.size()) ++pos;
  return word;
}

std::vector<job_entry> read_job_list(std::string_view text) {
  const auto end_mark = text.find(eof_char);
  if (end_mark != std::string_view::npos) text = text.substr(0, end_mark);

  std::vector<job_entry> list;
  if (text.empty()) {
    // Reading an empty file yields the end-of-file character for every word.
    const std::string w(1, eof_char);
    job_entry e;
    e.schlag = e.profil = e.daba = e.schlag_name = w;
    list.push_back(e);
    return list;
  }

  // Words are read line by line into the entry being built; nine words make an entry, and a
  // tenth word on the line starts the next one. A line ending in LF alone lets an entry go on
  // over the next line, as LF files always could; CR LF, CR, a blank line and the end of the
  // file end it, its missing words empty.
  std::vector<std::string> words;
  auto finish = [&] {
    if (!words.empty()) list.push_back(entry_of(words));
    words.clear();
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find_first_of("\r\n", pos);
    if (eol == std::string_view::npos) eol = text.size();
    const std::string_view line = text.substr(pos, eol - pos);
    const bool lf_alone = eol < text.size() && text[eol] == '\n';
    pos = eol;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;

    std::size_t at = 0;
    for (std::string w = read_word(line, at); !w.empty(); w = read_word(line, at)) {
      words.push_back(std::move(w));
      if (words.size() == words_per_entry) finish();
    }
    if (!lf_alone || line.find_first_not_of(' ') == std::string_view::npos) finish();
  }
  finish();
  return list;
}

} // namespace talix::prog
