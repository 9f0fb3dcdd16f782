// The built CATLOOK in a real terminal: an 80 x 25 tmux pane with TERM=xterm-256color and LANG=C,
// driven by the keys a user presses, read back with capture-pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "test_support.h"
#include "tlxstat.h"

using namespace talix;
using talix::test::scratch_dir;

namespace {

std::string shell_output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
      out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

std::string quoted(const std::string& text) {
  std::string q = "'";
  for (const char c : text)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool tmux_available() {
  return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// A tmux server of its own (private socket), ended with the test.
class tmux_session {
public:
  tmux_session()
      : tmux_("tmux -L " + quoted("catlook-test-" + std::to_string(::getpid())) + " -f /dev/null") {
  }
  ~tmux_session() { std::system((tmux_ + " kill-server >/dev/null 2>&1").c_str()); }

  // The server itself runs in a UTF-8 locale so that capture-pane hands back what the program
  // drew; the program gets its own environment through the command.
  bool start(const std::string& command) {
    return std::system(("LANG=C.UTF-8 LC_ALL= " + tmux_ +
                        " new-session -d -s catlook -x 80 -y 25 " + quoted(command))
                           .c_str()) == 0;
  }
  void send(const std::string& key) {
    std::system((tmux_ + " send-keys -t catlook " + key).c_str());
  }
  std::string capture(bool with_colours = false) {
    return shell_output(tmux_ + " capture-pane -p " + (with_colours ? "-e " : "") +
                        "-t catlook 2>/dev/null");
  }
  // Waits until the pane shows what `ready` looks for; gives up after ten seconds.
  bool wait_for(const std::function<bool(const std::string&)>& ready) {
    for (int i = 0; i < 200; ++i) {
      if (ready(capture())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

private:
  std::string tmux_;
};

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
  const std::string command = "cd " + quoted(dir.path().string()) +
                              " && env -u TALIX_CONSOLE -u LC_ALL -u VDATEN TERM=xterm-256color "
                              "LANG=C " +
                              quoted(test::program_path("catlook")) + " S__TEST 2; echo $? > rc";
  tmux_session tmux;
  ASSERT_TRUE(tmux.start(command));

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
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {
    ended = std::filesystem::exists(rc_file) && !test::read_file(rc_file).empty();
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(ended) << tmux.capture();
  EXPECT_EQ(test::read_file(rc_file), "0\n");
}
