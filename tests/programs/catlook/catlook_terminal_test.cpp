// The built CATLOOK in a real terminal: an 80 x 25 tmux pane with TERM=xterm-256color and LANG=C,
// driven by the keys a user presses, read back with capture-pane.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"
#include "tlxstat.h"
#include "tmux_session.h"

using namespace talix;
using talix::test::scratch_dir;
using talix::test::shell_quote;
using talix::test::tmux_available;
using talix::test::tmux_session;

namespace {

bool shows(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

} // namespace

TEST(CatlookTerminal, PagesAndEndsInARealTerminal) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  scratch_dir dir;
  const std::string catalog = dir / "S__TEST.stc";
  create(catalog);
  int n = 0;
  for (int tag = 1; tag <= 3; ++tag) {
    statrec s;
    s.schlag = "___10";
    s.tag = static_cast<std::int16_t>(tag);
    s.jahr = 1991;
    s.botem[1] = tag * 1.5;
    status_schreiben(catalog, s, n);
  }
  const std::string rc_file = dir / "rc";

  // The shell wrapper keeps the exit code, since the pane goes when the program ends.
  const std::string command = "cd " + shell_quote(dir.path().string()) +
                              " && env -u TALIX_CONSOLE -u LC_ALL -u VDATEN TERM=xterm-256color "
                              "LANG=C " +
                              shell_quote(test::program_path("catlook")) +
                              " S__TEST 2; echo $? > rc";
  tmux_session tmux("catlook-test");
  ASSERT_TRUE(tmux.start(80, 25, command));

  ASSERT_TRUE(tmux.wait_for([](const std::string& s) { return shows(s, "Satz:     2"); }))
      << tmux.capture();
  std::string screen = tmux.capture();
  EXPECT_TRUE(shows(screen, " Schlag:___10  am 02.01.91       Satz:     2")) << screen;
  EXPECT_TRUE(shows(screen, "Profilstatus:")) << screen;
  EXPECT_TRUE(shows(screen, " 1     3.0    0.0     0.0     0.0       0       0")) << screen;
  // The umlaut of the key line arrives as a character, not as a question mark, under LANG=C.
  EXPECT_TRUE(shows(screen, "[PGUP] - Vorgänger")) << screen;
  // The header line is drawn on green.
  const std::string coloured = tmux.capture(true);
  const std::string first_row = coloured.substr(0, coloured.find('\n'));
  EXPECT_TRUE(shows(first_row, "42m") || shows(first_row, "48;5;2m")) << first_row;

  tmux.send("NPage");
  ASSERT_TRUE(tmux.wait_for([](const std::string& s) { return shows(s, "Satz:     3"); }))
      << tmux.capture();
  EXPECT_TRUE(shows(tmux.capture(), "Endstatus:"));

  tmux.send("PPage");
  tmux.send("PPage");
  ASSERT_TRUE(tmux.wait_for([](const std::string& s) { return shows(s, "Satz:     1"); }))
      << tmux.capture();
  EXPECT_TRUE(shows(tmux.capture(), "Startstatus:"));

  tmux.send("Escape");
  const bool ended = test::wait_for(
      [&] { return std::filesystem::exists(rc_file) && !test::read_file(rc_file).empty(); });
  ASSERT_TRUE(ended) << tmux.capture();
  EXPECT_EQ(test::read_file(rc_file), "0\n");
}
