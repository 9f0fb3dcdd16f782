// The keys of a real terminal: key_echo runs in a tmux pane and writes the keys it reads. tmux
// sends the xterm sequences; under TERM=vt100, whose description knows neither F5..F10 nor the
// editing keys in that form, they are recognised through the key table alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "tmux_session.h"

using namespace talix::test;

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    lines.push_back(l);
  return lines;
}

std::string contents(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0 ? read_file(path) : std::string{};
}

} // namespace

TEST(KeysTerminal, FunctionAndEditingKeysArriveByName) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  const std::vector<std::string> sent = {"F1", "F2",    "F3",    "F4",    "F5",  "F6", "F7",
                                         "F8", "F9",    "F10",   "Home",  "End", "IC", "DC",
                                         "Up", "NPage", "PPage", "Enter", "C-e", "a"};
  const std::vector<std::string> want = {"F1", "F2",   "F3",   "F4",    "F5",  "F6",  "F7",
                                         "F8", "F9",   "F10",  "Home",  "End", "Ins", "Del",
                                         "Up", "PgDn", "PgUp", "Enter", "5",   "97"};
  for (const std::string term : {"xterm-256color", "vt100"}) {
    SCOPED_TRACE(term);
    scratch_dir dir;
    const std::string command = "cd " + shell_quote(dir.path().string()) +
                                " && env -u TALIX_CONSOLE -u LC_ALL TERM=" + term + " LANG=C " +
                                shell_quote(program_path("key_echo")) +
                                " keys.txt; echo $? > rc; sleep 60";
    tmux_session tmux("keys-test");
    ASSERT_TRUE(tmux.start(80, 25, command));
    ASSERT_TRUE(tmux.wait_for([](const std::string& s) {
      return s.find("Tasten bitte") != std::string::npos;
    })) << tmux.capture();
    for (const auto& k : sent) {
      tmux.send(k);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    tmux.send("q");
    ASSERT_TRUE(wait_for([&] { return contents(dir / "rc") == "0\n"; })) << contents(dir / "rc");
    EXPECT_EQ(lines_of(contents(dir / "keys.txt")), want);
  }
}
