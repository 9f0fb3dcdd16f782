// The window tools on a real terminal: halt_demo runs in a tmux pane with TERM=xterm-256color and
// LANG=C, and the pane's contents and modes are read back with tmux.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "tmux_session.h"

using namespace talix::test;

namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    l.erase(l.find_last_not_of(' ') + 1);
    lines.push_back(l);
  }
  return lines;
}

bool exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

// A tmux server of its own with one pane of the given size running `command` in sh. The shell
// records the tty modes before and after the program and its exit code, then stays alive so the
// pane can be read after the program ended. The modes after the run are written under another
// name and then renamed, so a test never reads a file the shell has created but not yet filled.
class tmux_pane {
public:
  tmux_pane(int cols, int rows, const std::string& program_args, const scratch_dir& dir)
      : session_("talix-console"), dir_(dir) {
    const std::string program =
        "env -u LC_ALL -u LC_CTYPE -u TALIX_CONSOLE TERM=xterm-256color LANG=C " +
        program_path("halt_demo") + " " + program_args;
    const std::string script =
        "trap : INT; cd " + shell_quote(dir.path().string()) + " && stty -g > before; " + program +
        "; echo $? > code; stty -g > after.new; mv after.new after; " + "sleep 120";
    session_.start(cols, rows, script);
  }

  std::string tmux(const std::string& args) const { return session_.tmux(args); }
  std::vector<std::string> capture() const { return split_lines(session_.capture()); }
  std::string flag(const std::string& name) const { return session_.flag(name); }
  bool shows(const std::string& text) const {
    for (const auto& l : capture())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  void send(const std::string& key) const { session_.send(key); }
  // The exit code the shell saw, once the program has ended.
  std::string exit_code() const {
    if (!wait_for([&] { return exists(dir_ / "code") && exists(dir_ / "after"); })) return "none";
    std::string c = read_file(dir_ / "code");
    while (!c.empty() && c.back() == '\n')
      c.pop_back();
    return c;
  }
  // The exit code if the program has ended by now, "none" otherwise.
  std::string exit_code_now() const {
    if (!exists(dir_ / "code")) return "none";
    return exit_code();
  }
  bool tty_modes_restored() const {
    return read_file(dir_ / "before") == read_file(dir_ / "after");
  }

private:
  tmux_session session_;
  const scratch_dir& dir_;
};

class TerminalTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  }
};

} // namespace

TEST_F(TerminalTest, NumberedErrorInAWindowProgram) {
  scratch_dir dir;
  tmux_pane pane(80, 25, "halt 11", dir);
  ASSERT_TRUE(wait_for([&] { return pane.shows("weiter mit jeder Taste"); }));
  EXPECT_EQ(pane.flag("alternate_on"), "1");
  const auto rows = pane.capture();
  ASSERT_GE(rows.size(), 15u);
  // LANG=C must not cost the umlauts or the box characters.
  EXPECT_EQ(rows[0], "Fenstertest äöü");
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(rows[2], " TEC 11:  mehr als 20 Schichten angefordert");
  EXPECT_EQ(rows[3], "");
  EXPECT_EQ(rows[4], " ..... weiter mit jeder Taste");
  EXPECT_EQ(rows[5], "");
  EXPECT_EQ(rows[9], std::string(19, ' ') + "╔════════════════ Demo ═════════════════╗");
  EXPECT_EQ(rows[10], std::string(19, ' ') + "║Fenster offen                          ║");
  EXPECT_EQ(rows[14], std::string(19, ' ') + "╚═══════════════════════════════════════╝");
  // Yellow on blue in the window, dark grey on black in its shadow.
  const auto coloured = split_lines(pane.tmux("capture-pane -e -p"));
  ASSERT_GE(coloured.size(), 11u);
  EXPECT_NE(coloured[9].find("\x1b[93m\x1b[44m╔"), std::string::npos);
  EXPECT_NE(coloured[10].find("\x1b[90m\x1b[40m"), std::string::npos);

  pane.send("x");
  EXPECT_EQ(pane.exit_code(), "11");
  EXPECT_TRUE(pane.tty_modes_restored());
  EXPECT_EQ(pane.flag("alternate_on"), "0");
  EXPECT_EQ(pane.flag("cursor_flag"), "1");
  EXPECT_EQ(pane.flag("keypad_cursor_flag"), "0");
  // The last screen stays readable in the shell.
  EXPECT_TRUE(pane.shows(" TEC 11:  mehr als 20 Schichten angefordert"));
  EXPECT_TRUE(pane.shows("╚═══"));
}

TEST_F(TerminalTest, KeysDecodeToPcCodesAndCtrlCRestoresTheTerminal) {
  scratch_dir dir;
  tmux_pane pane(80, 25, "keys keys.txt", dir);
  ASSERT_TRUE(wait_for([&] { return pane.shows("Fenster offen"); }));
  const std::vector<std::string> keys = {"Up",     "Down", "Left", "Right", "PPage", "NPage",
                                         "IC",     "DC",   "Home", "End",   "Enter", "Escape",
                                         "BSpace", "C-e",  "C-x",  "C-s",   "C-d",   "C-g",
                                         "C-v",    "C-y",  "F1",   "a",     "ä"};
  for (const auto& k : keys) {
    pane.send(k);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  const std::string expected = "0 72 0 80 0 75 0 77 0 73 0 81 0 82 0 83 0 71 0 79 13 27 8 5 24 "
                               "19 4 7 22 25 0 59 97 132 ";
  std::string got;
  wait_for([&] {
    got.clear();
    if (exists(dir / "keys.txt"))
      for (const auto& l : split_lines(read_file(dir / "keys.txt")))
        got += l + " ";
    return got.size() >= expected.size();
  });
  EXPECT_EQ(got, expected);

  pane.send("C-c");
  EXPECT_EQ(pane.exit_code(), "130");
  EXPECT_TRUE(pane.tty_modes_restored());
  EXPECT_EQ(pane.flag("alternate_on"), "0");
  EXPECT_EQ(pane.flag("cursor_flag"), "1");
  EXPECT_EQ(pane.flag("keypad_cursor_flag"), "0");
}

TEST_F(TerminalTest, TermSignalRestoresTheTerminal) {
  scratch_dir dir;
  tmux_pane pane(80, 25, "keys keys.txt", dir);
  ASSERT_TRUE(wait_for([&] { return pane.shows("Fenster offen"); }));
  // The pane's shell runs the program as its only child.
  const std::string shell = pane.flag("pane_pid");
  std::string children;
  wait_for([&] {
    children = shell_output("cat /proc/" + shell + "/task/" + shell + "/children 2>/dev/null");
    return !children.empty();
  });
  const int program = std::atoi(children.c_str());
  ASSERT_GT(program, 0);
  ASSERT_EQ(::kill(program, SIGTERM), 0);
  EXPECT_EQ(pane.exit_code(), "143");
  EXPECT_TRUE(pane.tty_modes_restored());
  EXPECT_EQ(pane.flag("alternate_on"), "0");
  EXPECT_EQ(pane.flag("cursor_flag"), "1");
}

TEST_F(TerminalTest, ALargerTerminalKeepsTheScreenAtTheTopLeft) {
  scratch_dir dir;
  tmux_pane pane(100, 30, "halt 21", dir);
  ASSERT_TRUE(wait_for([&] { return pane.shows("weiter mit jeder Taste"); }));
  const auto lines = pane.capture();
  ASSERT_GE(lines.size(), 11u);
  EXPECT_EQ(lines[2], "Abbruch mit Fehlercode 21");
  EXPECT_EQ(lines[9], std::string(19, ' ') + "╔════════════════ Demo ═════════════════╗");
  for (const auto& l : lines)
    EXPECT_LE(l.size(), 80u * 3);
  pane.send("Enter");
  EXPECT_EQ(pane.exit_code(), "21");
  EXPECT_TRUE(pane.tty_modes_restored());
}

// A terminal smaller than 80 x 25 shows a notice instead of a cut screen; keys wait until it is
// large enough, then the screen is drawn and the program goes on.
TEST_F(TerminalTest, ASmallTerminalShowsANoticeUntilItIsMadeLarger) {
  scratch_dir dir;
  tmux_pane pane(60, 20, "halt 21", dir);
  ASSERT_TRUE(wait_for([&] { return pane.shows("Das Terminal ist zu klein: 60 x 20"); }));
  EXPECT_TRUE(pane.shows("TALIX braucht 80 x 25 Zeichen."));
  EXPECT_FALSE(pane.shows("Abbruch mit Fehlercode 21"));
  pane.send("Enter"); // not for the program: the user cannot see what it asks
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(pane.exit_code_now(), "none");

  pane.tmux("resize-window -x 80 -y 25");
  ASSERT_TRUE(wait_for([&] { return pane.shows("Abbruch mit Fehlercode 21"); }));
  EXPECT_FALSE(pane.shows("zu klein"));
  pane.send("Enter");
  EXPECT_EQ(pane.exit_code(), "21");
  EXPECT_TRUE(pane.tty_modes_restored());
}

// A wait that nothing on the screen announces shows its hint below the 80 x 25 area, and the hint
// goes when the wait ends.
TEST_F(TerminalTest, ASilentWaitShowsItsHintBelowTheScreen) {
  scratch_dir dir;
  tmux_pane pane(80, 30, "hint", dir);
  ASSERT_TRUE(wait_for([&] { return pane.shows("Seite 1"); }));
  auto rows = pane.capture();
  ASSERT_GE(rows.size(), 26u);
  EXPECT_EQ(rows[25], "weiter mit jeder Taste");
  for (int y = 1; y < 25; ++y)
    EXPECT_EQ(rows[y], "") << y;
  pane.send("x");
  ASSERT_TRUE(wait_for([&] { return pane.shows("Seite 2"); }));
  pane.send("F5"); // an extended key is one key
  ASSERT_TRUE(wait_for([&] { return !pane.shows("weiter mit jeder Taste"); }));
  pane.send("abc");
  pane.send("Enter");
  EXPECT_EQ(pane.exit_code(), "0");
  EXPECT_TRUE(pane.shows("<abc>"));
}

TEST_F(TerminalTest, StreamProgramLeavesItsLinesOnTheScreen) {
  scratch_dir dir;
  tmux_pane pane(80, 25, "lines", dir);
  EXPECT_EQ(pane.exit_code(), "0");
  EXPECT_TRUE(pane.shows("Zeile 40"));
  EXPECT_TRUE(pane.shows("Zeile 17"));
  EXPECT_TRUE(pane.tty_modes_restored());
}

TEST_F(TerminalTest, RunTimeErrorMessageSurvivesTheScreen) {
  scratch_dir dir;
  tmux_pane pane(80, 25, "ioerr", dir);
  EXPECT_EQ(pane.exit_code(), "2");
  EXPECT_TRUE(pane.shows("Laufzeitfehler 2 (Datei nicht gefunden): GIBTSNICHT.DBF"));
  EXPECT_TRUE(pane.shows("║Fenster offen"));
}

TEST_F(TerminalTest, TypedLineIsShownAndRead) {
  scratch_dir dir;
  tmux_pane pane(80, 25, "ask", dir);
  ASSERT_TRUE(wait_for([&] { return pane.shows("Name:"); }));
  pane.send("abx");
  pane.send("BSpace");
  pane.send("c");
  ASSERT_TRUE(wait_for([&] { return pane.shows("Name:abc"); }));
  pane.send("Enter");
  ASSERT_TRUE(wait_for([&] { return pane.shows("<abc>"); }));
  pane.send("x");
  EXPECT_EQ(pane.exit_code(), "0");
}
