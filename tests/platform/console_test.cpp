#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "console.h"
#include "process.h"

using namespace talix;

TEST(Console, WriteWrapsAndScrollsInsideTheWindow) {
  install_virtual_console();
  auto& c = con();
  c.window(10, 5, 14, 6);
  c.clrscr();
  c.write("abcdefg");
  EXPECT_EQ(c.screen().row_text(5), std::string(9, ' ') + "abcde");
  EXPECT_EQ(c.screen().row_text(6), std::string(9, ' ') + "fg");
  c.writeln();
  c.write("xy");
  EXPECT_EQ(c.screen().row_text(5), std::string(9, ' ') + "fg");
  EXPECT_EQ(c.screen().row_text(6), std::string(9, ' ') + "xy");
  EXPECT_EQ(c.wherex(), 3);
  EXPECT_EQ(c.wherey(), 2);
}

TEST(Console, EndOfInputAnswersEscSoWaitsNeverHang) {
  auto& keys = install_virtual_console();
  keys.push_keys("a");
  EXPECT_EQ(con().read_key(), 'a');
  EXPECT_FALSE(con().input_ended());
  EXPECT_EQ(con().read_key(), key::esc);
  EXPECT_TRUE(con().input_ended());
  EXPECT_EQ(con().read_line(), "");
}

TEST(Console, ControlCharactersActAsOnTheDosConsole) {
  auto& v = install_virtual_console();
  auto& c = con();
  c.write("abc\bX\rY\nZ\a");
  EXPECT_EQ(c.screen().row_text(1), "YbX");
  EXPECT_EQ(c.screen().row_text(2), " Z"); // a line feed keeps the column
  EXPECT_EQ(v.bells, 1);
  // Impossible windows and positions are ignored.
  c.window(0, 1, 80, 25);
  c.window(10, 10, 5, 12);
  EXPECT_EQ(c.screen().win_x1, 1);
  EXPECT_EQ(c.screen().win_x2, 80);
  c.gotoxy(81, 1);
  EXPECT_EQ(c.wherex(), 3);
  c.textattr(0x07);
  c.textcolor(colour::yellow + 16);
  c.textbackground(colour::blue);
  EXPECT_EQ(c.textattr(), 0x9E);
  // Any colour above 15 blinks, the Blink constant 128 included.
  for (const int blinking : {colour::yellow + 128, 30, 47}) {
    c.textcolor(blinking);
    EXPECT_EQ(c.textattr(), 0x90 | (blinking & 0x0F)) << blinking;
  }
  c.textcolor(colour::yellow);
  EXPECT_EQ(c.textattr(), 0x1E);
  c.delay(500);
  EXPECT_EQ(v.delayed_ms, 500);
}

TEST(Console, ReadLineEchoesAndEndsTheLine) {
  auto& v = install_virtual_console();
  v.lines.push_back("S__DEMO.stc");
  con().write("Name:");
  EXPECT_EQ(con().read_line(), "S__DEMO.stc");
  EXPECT_EQ(con().screen().row_text(1), "Name:S__DEMO.stc");
  EXPECT_EQ(con().wherey(), 2);
  EXPECT_EQ(v.transcript, "Name:S__DEMO.stc\n");
}

TEST(Console, ScreenTextShowsGlyphsAndCutsBlankEnds) {
  install_virtual_console();
  auto& c = con();
  c.put_cell(3, 2, {201, 0x1F});
  c.put_cell(4, 2, {205, 0x1F});
  c.put_cell(5, 2, {0x84, 0x1F}); // ä
  c.put_cell(6, 2, {0x10, 0x1F}); // a control byte shows its picture
  c.put_cell(7, 4, {'x', 0x07});
  c.put_cell(80, 5, {' ', 0x70}); // coloured blanks still count as blank
  EXPECT_EQ(screen_text_utf8(c.screen()), "\n  ╔═ä►\n\n      x\n");
  install_virtual_console();
  EXPECT_EQ(screen_text_utf8(con().screen()), "");
}

TEST(Console, PresenterChoice) {
  struct row {
    const char* env;
    bool in, out;
    presenter_kind kind;
  };
  const row rows[] = {
      {nullptr, true, true, presenter_kind::terminal},
      {nullptr, true, false, presenter_kind::line},
      {nullptr, false, true, presenter_kind::line},
      {"", false, false, presenter_kind::line},
      {"line", true, true, presenter_kind::line},
      {"terminal", false, false, presenter_kind::terminal},
      {"other", true, true, presenter_kind::terminal},
  };
  for (const auto& [env, in, out, kind] : rows)
    EXPECT_EQ(choose_presenter(env, in, out), kind) << (env ? env : "(unset)") << in << out;
}

TEST(Console, FailureTextIsMarkedAndNests) {
  auto& v = install_virtual_console();
  con().writeln("gut");
  {
    const failure_output outer;
    con().write("Fehler: ");
    {
      const failure_output inner;
      con().write("innen");
    }
    con().writeln(" noch");
  }
  con().writeln("wieder gut");
  EXPECT_EQ(v.transcript, "gut\nFehler: innen noch\nwieder gut\n");
  EXPECT_EQ(v.failures, "Fehler: innen noch\n");
}

// Runs `program` in a child process on a line console whose standard output and error go to
// files; returns what each of the two received.
struct line_streams {
  std::string out, err;
};
line_streams run_on_line_console(const std::function<void()>& program) {
  char out_name[] = "/tmp/talix_out_XXXXXX", err_name[] = "/tmp/talix_err_XXXXXX";
  const int out = ::mkstemp(out_name), err = ::mkstemp(err_name);
  EXPECT_GE(out, 0);
  EXPECT_GE(err, 0);
  const pid_t pid = ::fork();
  EXPECT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(out, 1);
    ::dup2(err, 2);
    install_console(make_line_console());
    program();
    con().shutdown();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const auto contents = [](const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const line_streams r{contents(out_name), contents(err_name)};
  ::close(out), ::close(err);
  ::unlink(out_name), ::unlink(err_name);
  return r;
}

// The line presenter prints failure text on standard error, everything else on standard output,
// also after the program has turned to drawing whole screens.
TEST(Console, LinePresenterPrintsFailureTextOnStandardError) {
  const line_streams r = run_on_line_console([] {
    con().writeln("eins");
    con().write("zwei ");
    {
      const failure_output failing;
      con().writeln("Fehler A");
      con().write("Fehler B");
    }
    con().writeln("drei");
    con().put_cell(1, 1, {'X', 7});
    {
      const failure_output failing;
      con().writeln("Fehler C");
    }
  });
  // A line begun on one stream ends there when the other takes over. The whole screen printed
  // at the end shows the failure text where it stands on it.
  EXPECT_EQ(r.out, "eins\nzwei \ndrei\n"
                   "Xins\nzwei Fehler A\nFehler Bdrei\nFehler C\n");
  EXPECT_EQ(r.err, "Fehler A\nFehler B\nFehler C\n");
}

// Text from files and tables reaches line output with its control bytes shown, never sent: a NUL
// does not cut the line, an escape sequence does not act on the terminal; line feeds still end
// lines, and carriage return and backspace only move the cursor. Failure text and the file name
// of a run-time error line follow the same rule.
TEST(Console, LinePresenterShowsControlBytesAsPlaceholders) {
  const line_streams r = run_on_line_console([] {
    con().writeln(std::string("A\0B\x1b[2J\x7f\tC\x01", 11));
    con().writeln("x\ry\bz\nw");
    {
      const failure_output failing;
      con().writeln(std::string("Fehler: 1\0 ist keine real-Zahl", 30));
    }
    try {
      io_error(io_code::file_not_found, "WETTER\x1b]0;x\x07.dbf");
    } catch (const process_end&) {
    }
  });
  EXPECT_EQ(r.out, "A\u2400B\u2190[2J\u2302\u25CBC\u263A\nxyz\nw\n");
  EXPECT_EQ(r.err, "Fehler: 1\u2400 ist keine real-Zahl\n"
                   "Laufzeitfehler 2 (Datei nicht gefunden): "
                   "WETTER\u2190]0;x\u2022.dbf\n");
}
