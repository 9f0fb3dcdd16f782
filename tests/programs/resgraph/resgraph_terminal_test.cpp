// The built RESGRAPH in a real terminal (tmux, TERM=xterm-256color, LANG=C): load a print file,
// choose a field and a value, show the chart in braille cells, come back to the menus exactly as
// they were, and leave with Beenden.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "printfile_samples.h"
#include "test_support.h"
#include "tmux_session.h"

namespace talix::resgraph {
namespace {

using test::scratch_dir;
using test::shell_quote;
using test::tmux_session;

bool shows(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

TEST(resgraph_terminal, load_choose_show_the_chart_and_leave) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  scratch_dir dir;
  test::write_file(dir / "DEMO.MXT", sample::worked_file());
  const std::string rc_file = dir / "rc";
  const std::string command = "cd " + shell_quote(dir.path().string()) +
                              " && env -u TALIX_CONSOLE -u LC_ALL TALIX_GRAPHICS=braille "
                              "TERM=xterm-256color LANG=C " +
                              shell_quote(test::program_path("resgraph")) + "; echo $? > rc";
  tmux_session tmux("resgraph-test");
  ASSERT_TRUE(tmux.start(80, 25, command));
  ASSERT_TRUE(tmux.wait_for([](const std::string& s) { return shows(s, "OPTIONEN"); }))
      << tmux.capture();

  // DATEI, Laden, DEMO.
  tmux.send("Enter");
  tmux.send("Enter");
  ASSERT_TRUE(tmux.wait_for([](const std::string& s) { return shows(s, "Dateiname : *.MXT"); }))
      << tmux.capture();
  tmux.send("C-y");
  tmux.send("DEMO");
  tmux.send("Enter");
  // ZEITRAUM: mark the first field.
  tmux.send("Right");
  ASSERT_TRUE(tmux.wait_for([](const std::string& s) { return shows(s, "___20"); }))
      << tmux.capture();
  tmux.send("Enter");
  ASSERT_TRUE(tmux.wait_for([](const std::string& s) { return shows(s, "►__10"); }))
      << tmux.capture();
  // MERKMAL: the cumulative values, the first one.
  tmux.send("Right");
  tmux.send("Enter");
  ASSERT_TRUE(tmux.wait_for([](const std::string& s) {
    return shows(s, "kumulativ wirksame Mineralisierungszeit");
  })) << tmux.capture();
  tmux.send("Enter");
  // AUSGABE: Bildschirm.
  tmux.send("Right");
  tmux.send("Right");
  ASSERT_TRUE(tmux.wait_for([](const std::string& s) { return shows(s, "Bildschirm"); }))
      << tmux.capture();
  const std::string menus = tmux.capture();
  tmux.send("Enter");
  ASSERT_TRUE(tmux.wait_for([](const std::string& s) { return shows(s, "Jahre"); }))
      << tmux.capture();
  const std::string chart = tmux.capture();
  EXPECT_TRUE(shows(chart, "kumulativ wirksame Mineralisierungszeit")) << chart;
  EXPECT_TRUE(shows(chart, "84")) << chart;
  EXPECT_TRUE(shows(chart, "⠤⠤")) << "braille dots of the axes\n" << chart;
  EXPECT_FALSE(shows(chart, "OPTIONEN")) << chart;

  // ESC: back to the output menu, the text screen as it was.
  tmux.send("Escape");
  ASSERT_TRUE(tmux.wait_for([](const std::string& s) { return shows(s, "OPTIONEN"); }))
      << tmux.capture();
  EXPECT_EQ(tmux.capture(), menus);

  // ESC to the bar, DATEI, Beenden.
  tmux.send("Escape");
  for (int i = 0; i < 4; ++i)
    tmux.send("Left");
  tmux.send("Enter");
  tmux.send("Up");
  tmux.send("Enter");
  const bool ended = test::wait_for(
      [&] { return std::filesystem::exists(rc_file) && !test::read_file(rc_file).empty(); });
  ASSERT_TRUE(ended) << tmux.capture();
  EXPECT_EQ(test::read_file(rc_file), "0\n");
}

} // namespace
} // namespace talix::resgraph
