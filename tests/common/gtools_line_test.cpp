// The window tools through the line presenter, as scripts and CI see them: halt_demo with its
// standard input and output in files.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

using namespace talix::test;

namespace {

const std::string top = std::string(19, ' ') + "╔════════════════ Demo ═════════════════╗\n";
const std::string side = std::string(19, ' ') + "║                                       ║\n";
const std::string bottom = std::string(19, ' ') + "╚═══════════════════════════════════════╝\n";

} // namespace

TEST(LinePresenter, WindowProgramPrintsItsScreenWhenItWaits) {
  scratch_dir dir;
  const auto r = run_program("halt_demo", {"halt", "11"}, dir.path().string(), "x");
  EXPECT_EQ(r.exit_code, 11);
  // The line before the first window streams; from the window on, the screen is printed once
  // at the key wait and not again at the end, since nothing changed after it.
  EXPECT_EQ(r.out, "Fenstertest äöü\n"
                   "Fenstertest äöü\n\n"
                   " TEC 11:  mehr als 20 Schichten angefordert\n\n"
                   " ..... weiter mit jeder Taste\n\n\n\n\n" +
                       top + std::string(19, ' ') + "║Fenster offen                          ║\n" +
                       side + side + side + bottom);
  // The numbered error is failure text: standard error gets it as it is written.
  EXPECT_EQ(r.err,
            " TEC 11:  mehr als 20 Schichten angefordert  \n\n ..... weiter mit jeder Taste\n");
}

TEST(LinePresenter, NumberedErrorAtEndOfInputDoesNotHang) {
  scratch_dir dir;
  const auto r = run_program("halt_demo", {"halt", "21"}, dir.path().string(), "");
  EXPECT_EQ(r.exit_code, 21);
  EXPECT_NE(r.out.find("\nAbbruch mit Fehlercode 21\n\n ..... weiter mit jeder Taste\n"),
            std::string::npos);
}

TEST(LinePresenter, StreamProgramPrintsLinesOnly) {
  scratch_dir dir;
  const auto r = run_program("halt_demo", {"lines"}, dir.path().string());
  std::string expected;
  for (int i = 1; i <= 40; ++i)
    expected += "Zeile " + std::to_string(i) + "\n";
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, expected);
}

TEST(LinePresenter, KeysFromAPipe) {
  scratch_dir dir;
  const auto r = run_program("halt_demo", {"keys", "keys.txt"}, dir.path().string(),
                             "\x1b[A\x1b[6~a\r\n\xc3\xa4\x1b"
                             "q");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(dir / "keys.txt"), "0\n72\n0\n81\n97\n13\n132\n27\n");
  // Printed at the wait, and once more at the end after the window was closed.
  EXPECT_EQ(r.out, "Fenstertest äöü\nFenstertest äöü\n\n\n\n\n\n\n\n\n" + top +
                       std::string(19, ' ') + "║Fenster offen                          ║\n" + side +
                       side + side + bottom + "Fenstertest äöü\n");
}

TEST(LinePresenter, EmptyingTheKeyBufferEndsAtEndOfInput) {
  scratch_dir dir;
  for (const std::string input : {"", "abc", "\x1b[A"}) {
    const auto r = run_program("halt_demo", {"flush"}, dir.path().string(), input);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "ok\n");
  }
}

TEST(LinePresenter, ReadLineAtEndOfInput) {
  scratch_dir dir;
  // ask reads a line, shows it and then waits for a key; every input ends the program.
  const std::pair<std::string, std::string> cases[] = {
      {"", "Name:\n<>\n"},
      {"abc", "Name:abc\n<abc>\n"},
      {"abc\r\n", "Name:abc\n<abc>\n"},
      {"\xc3\xa4"
       "b\nx",
       "Name:äb\n<äb>\n"},
  };
  for (const auto& [input, out] : cases) {
    const auto r = run_program("halt_demo", {"ask"}, dir.path().string(), input);
    EXPECT_EQ(r.exit_code, 0) << testing::PrintToString(input);
    EXPECT_EQ(r.out, out) << testing::PrintToString(input);
  }
}

// In a script a wait for any key takes a whole line, or the end of the input.
TEST(LinePresenter, AWaitForAnyKeyTakesAWholeLine) {
  scratch_dir dir;
  auto r = run_program("halt_demo", {"hint"}, dir.path().string(), "eins\nzwei\ndrei\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Seite 1\nSeite 2\ndrei\n<drei>\n");
  r = run_program("halt_demo", {"hint"}, dir.path().string(), "");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Seite 1\nSeite 2\n\n<>\n");
}
