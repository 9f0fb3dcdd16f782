/*
 * Tests catgen's catalog files of 885-byte elements: element 0 is all zeros, and each later
 * element starts with two 16-bit links, to the previous and the next element of its chain (-1 at
 * either end), with the schlag stored from byte 4. The tests check the chains written from a
 * command line, that write_mix gives the same bytes for the same layout and links every chain both
 * ways, and that wrong command lines exit with 64 and leave the folder empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "catgen.h"
#include "test_support.h"
#include "tlxstat.h"

using namespace talix;
using talix::test::read_file;
using talix::test::run_program;
using talix::test::scratch_dir;

namespace {

int link_of(const std::string& file, std::size_t k, int which) {
  // Element k starts at byte 885 * k; which = 0 reads the link at its start and which = 1 the one
  // two bytes on, so k = 2, which = 1 reads from byte 1772.
  return get_int16(reinterpret_cast<const std::uint8_t*>(file.data()) + 885 * k + 2 * which);
}

std::string schlag_of(const std::string& file, std::size_t k) {
  return decode_schlag(reinterpret_cast<const std::uint8_t*>(file.data()) + 885 * k + 4);
}

} // namespace

TEST(CatgenTest, ChainsAreWrittenOneAfterAnother) {
  scratch_dir dir;
  const auto r =
      run_program("catgen", {"S__DEMO", "___10:3", "___10:2", "___20:2"}, dir.path().string());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string file = read_file(dir / "S__DEMO.stc");
  ASSERT_EQ(file.size(), 8u * 885);
  EXPECT_EQ(file.substr(0, 885), std::string(885, '\0'));
  // "___10:3" and "___10:2" give two chains of ___10 in elements 1-3 and 4-5, and "___20:2" one in
  // 6-7; element 1 has no predecessor and links on to 2, and element 3 ends its chain with -1.
  const std::vector<std::pair<int, int>> links = {{-1, 2}, {1, 3},  {2, -1}, {-1, 5},
                                                  {4, -1}, {-1, 7}, {6, -1}};
  for (std::size_t k = 1; k <= links.size(); ++k) {
    EXPECT_EQ(link_of(file, k, 0), links[k - 1].first) << k;
    EXPECT_EQ(link_of(file, k, 1), links[k - 1].second) << k;
    EXPECT_EQ(schlag_of(file, k), k <= 5 ? "___10" : "___20") << k;
  }
}

TEST(CatgenTest, MixedCatalogIsDeterministicAndConsistentlyLinked) {
  scratch_dir dir;
  const catgen::mix_layout mix{2000, 120, 4, 3};
  // The same layout written twice must give identical bytes, while changing only its last value
  // must give different ones.
  const int chains = catgen::write_mix(dir / "A.stc", mix);
  catgen::write_mix(dir / "B.stc", mix);
  catgen::write_mix(dir / "C.stc", {2000, 120, 4, 4});
  const std::string a = read_file(dir / "A.stc");
  EXPECT_EQ(a, read_file(dir / "B.stc"));
  EXPECT_NE(a, read_file(dir / "C.stc"));
  ASSERT_EQ(a.size(), 2001u * 885);

  // Each chain starts at exactly one element whose back link is -1, so counting those must give
  // the chain count write_mix returned.
  int starts = 0;
  for (std::size_t k = 1; k <= 2000; ++k) {
    const int vor = link_of(a, k, 0), next = link_of(a, k, 1);
    if (vor == -1) {
      ++starts;
    } else {
      // A back link points to an earlier element whose forward link returns to k and that carries
      // the same schlag.
      ASSERT_GT(vor, 0);
      ASSERT_LT(vor, static_cast<int>(k));
      EXPECT_EQ(link_of(a, static_cast<std::size_t>(vor), 1), static_cast<int>(k));
      EXPECT_EQ(schlag_of(a, static_cast<std::size_t>(vor)), schlag_of(a, k));
    }
    if (next != -1) {
      // A forward link must be answered by a back link to k from the element it names.
      EXPECT_EQ(link_of(a, static_cast<std::size_t>(next), 0), static_cast<int>(k));
    }
  }
  EXPECT_EQ(starts, chains);
  // Most fields have several chains.
  EXPECT_GT(chains, 2 * 120);
  EXPECT_LT(chains, 2000 / 2);
}

TEST(CatgenTest, WrongCommandLinesAreRefused) {
  scratch_dir dir;
  const std::vector<std::vector<std::string>> wrong = {
      {"X"},          {"X", "N=10"},      {"X", "N=0", "M=2"},           {"X", "N=40000", "M=2"},
      {"X", "___10"}, {"X", "1234567:2"}, {"X", "___10:2", "N=5", "M=1"}};
  for (const auto& args : wrong) {
    const auto r = run_program("catgen", args, dir.path().string());
    EXPECT_EQ(r.exit_code, 64) << args.back();
    // A refused command line prints nothing on standard output.
    EXPECT_TRUE(r.out.empty()) << args.back(); // the refusal goes to standard error
    EXPECT_FALSE(r.err.empty()) << args.back();
  }
  const auto none = run_program("catgen", {}, dir.path().string());
  EXPECT_EQ(none.exit_code, 64);
  EXPECT_TRUE(none.out.empty());
  EXPECT_NE(none.err.find("885-byte elements"), std::string::npos) << none.err;
  // Neither the refused runs nor the run without arguments left any file in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  const auto help = run_program("catgen", {"--help"}, dir.path().string());
  EXPECT_EQ(help.exit_code, 0);
  // --help prints the usage on standard output and exits with 0, while the bare run prints it on
  // standard error with 64.
  EXPECT_NE(help.out.find("885-byte elements"), std::string::npos);
}
