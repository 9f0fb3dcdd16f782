// The job file reader: every entry line is one entry, whatever its line end and trailing blanks,
// and the files the earlier reader took correctly give the same entries as before, entries that
// wrap over LF lines included.
#include <gtest/gtest.h>

#include "jobfile.h"
#include "numtext.h"

namespace talix::prog {
namespace {

// The reader as it was: words end at a blank, CR or LF; a word that is a single LF is empty; an
// entry whose first word is empty makes the reader skip the rest of the current line.
std::vector<job_entry> earlier_reader(std::string_view text) {
  std::size_t pos = 0;
  auto eof = [&] { return pos >= text.size(); };
  auto get = [&] { return eof() ? eof_char : text[pos++]; };
  auto is_end = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
  auto word = [&] {
    char c;
    do
      c = get();
    while (c == ' ');
    std::string w(1, c);
    while (!is_end(c) && !eof()) {
      c = get();
      if (!is_end(c)) w += c;
    }
    return w == "\n" ? std::string{} : w;
  };
  auto number = [](const std::string& w) { return parse_number(w).value_or(0.0); };
  std::vector<job_entry> list;
  do {
    job_entry e;
    e.schlag = word().substr(0, 6);
    if (e.schlag.empty()) {
      while (!eof() && get() != '\n') {
      }
      continue;
    }
    e.profil = word();
    e.daba = word().substr(0, 5);
    e.recno = static_cast<int>(parse_integer(word()).value_or(0));
    e.wmz_const = number(word());
    e.wmz_ampl = number(word());
    e.wmz_phase = number(word());
    e.schlag_name = word();
    e.n_rest = number(word());
    list.push_back(e);
  } while (!eof());
  return list;
}

const std::string line1 = "___10 LS1 DEMO 3 0.12 5.5 -1.2 Weizenfeld 30";
const std::string line2 = "___11 SL2 DEMO 7 0.1 4 0.5 Rapsfeld 20.5";
const std::string line3 = "12-3 T3 DEMO 12 0.09 3 0 Wiese 10";

std::vector<std::string> names(const std::vector<job_entry>& list) {
  std::vector<std::string> out;
  for (const auto& e : list)
    out.push_back(e.schlag_name);
  return out;
}

TEST(JobFile, ReadsEveryWordOfAnEntry) {
  const auto list = read_job_list(line1 + "\r\n");
  ASSERT_EQ(list.size(), 1u);
  const job_entry& e = list[0];
  EXPECT_EQ(e.schlag, "___10");
  EXPECT_EQ(e.profil, "LS1");
  EXPECT_EQ(e.daba, "DEMO");
  EXPECT_EQ(e.recno, 3);
  EXPECT_DOUBLE_EQ(e.wmz_const, 0.12);
  EXPECT_DOUBLE_EQ(e.wmz_ampl, 5.5);
  EXPECT_DOUBLE_EQ(e.wmz_phase, -1.2);
  EXPECT_EQ(e.schlag_name, "Weizenfeld");
  EXPECT_DOUBLE_EQ(e.n_rest, 30);
}

TEST(JobFile, FilesTheEarlierReaderTookGiveTheSameEntries) {
  const std::vector<std::string> files = {
      line1 + "\n" + line2 + "\n" + line3 + "\n",               // LF lines
      line1 + "\n" + line2 + "\n" + line3,                      // LF lines, last without end
      line1 + "\r\n\r\n" + line2 + "\r\n\r\n" + line3 + "\r\n", // CR LF, empty lines between
      line1 + "\r\n\r\n" + line2 + "\r\n\r\n" + line3 + "\r\n\x1A",
      "", // empty file
      // LF lines: a line end is a blank inside an entry, so entries may wrap or share a line
      "___10 LS1 DEMO 3\n0.12 5.5 -1.2\nWeizenfeld 30\n" + line2 + "\n",
      line1 + " " + line2 + "\n" + line3 + "\n",
      "___10 LS1 DEMO 3 0.12 5.5 -1.2 Weizenfeld 30 ___11 SL2\nDEMO 7 0.1 4 0.5 Rapsfeld 20.5\n",
  };
  for (const auto& text : files) {
    SCOPED_TRACE(testing::PrintToString(text));
    const auto before = earlier_reader(text);
    EXPECT_EQ(read_job_list(text), before);
  }
  EXPECT_EQ(read_job_list(files[0]).size(), 3u);
  EXPECT_EQ(read_job_list(files[2]).size(), 3u);
  EXPECT_EQ(names(read_job_list(files[5])), (std::vector<std::string>{"Weizenfeld", "Rapsfeld"}));
  EXPECT_EQ(read_job_list(files[7]).size(), 2u);
}

TEST(JobFile, EveryEntryLineIsOneEntryWhateverItsLineEnd) {
  const std::vector<std::string> want = {"Weizenfeld", "Rapsfeld", "Wiese"};
  const std::vector<std::string> files = {
      line1 + "\r\n" + line2 + "\r\n" + line3 + "\r\n",           // as the menu shell writes
      line1 + " \r\n" + line2 + "  \r\n" + line3 + " \r\n",       // trailing blanks
      line1 + "  \n" + line2 + " \n" + line3 + " ",               // LF with trailing blanks
      line1 + "\r" + line2 + "\r" + line3 + "\r",                 // CR alone
      "\r\n  \r\n" + line1 + "\r\n\n" + line2 + "\n\r\n" + line3, // blank lines anywhere
  };
  for (const auto& text : files) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(names(read_job_list(text)), want);
  }
  // What the earlier reader made of the shell's files: every second entry lost, or an entry
  // made of a carriage return.
  EXPECT_EQ(names(earlier_reader(files[0])), (std::vector<std::string>{"Weizenfeld", "Wiese"}));
  EXPECT_EQ(earlier_reader(files[1])[1].schlag, "\r");
}

TEST(JobFile, AShortEntryEndsAtACarriageReturnABlankLineOrTheEnd) {
  for (const std::string end : {"\r\n", "\r", "\n\n", "\n \n"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    const auto list = read_job_list("___10 LS1 DEMO 3 0.12" + end + line2 + end + "___12 LS1");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].recno, 3);
    EXPECT_EQ(list[0].wmz_const, 0.12);
    EXPECT_EQ(list[0].wmz_ampl, 0);
    EXPECT_EQ(list[0].schlag_name, "");
    EXPECT_EQ(list[1].schlag_name, "Rapsfeld");
    EXPECT_EQ(list[2].profil, "LS1");
    EXPECT_EQ(list[2].daba, "");
  }
}

TEST(JobFile, WordsAreCutAndNumbersThatAreNoneGiveZero) {
  const auto list = read_job_list("ABCDEFGH P DATABASE x1 1e2 abc 2,5 N 7.5.1\n"
                                  "___10 P DEMO 2.5 0 0 0 N\n");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].schlag, "ABCDEF");
  EXPECT_EQ(list[0].daba, "DATAB");
  EXPECT_EQ(list[0].recno, 0);
  EXPECT_DOUBLE_EQ(list[0].wmz_const, 100);
  EXPECT_EQ(list[0].wmz_ampl, 0);
  EXPECT_EQ(list[0].wmz_phase, 0);
  EXPECT_EQ(list[0].n_rest, 0);
  // A record number with a fraction is no integer; a word missing at the end counts as 0.
  EXPECT_EQ(list[1].recno, 0);
  EXPECT_EQ(list[1].n_rest, 0);
}

TEST(JobFile, AnEmptyFileGivesOneEntryReadPastTheEnd) {
  for (const std::string text : {"", "\x1A"}) {
    const auto list = read_job_list(text);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].schlag, "\x1A");
    EXPECT_EQ(list[0].daba, "\x1A");
    EXPECT_EQ(list[0].recno, 0);
  }
  EXPECT_TRUE(read_job_list("\r\n \r\n").empty());
}

} // namespace
} // namespace talix::prog
