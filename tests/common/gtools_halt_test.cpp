/*
 * Tests _halt and halt_text on the virtual console. halt_text looks up a code's message in the
 * error table of the edition chosen by set_halt_edition. _halt shows that message, or a code line
 * with a beep when the message is empty, then waits for one key unless
 * gtools().no_wait_after_error is set. It ends by throwing process_end with the code. A run_scope
 * sets the edition and the gtools settings back when it closes, so each test starts from the same
 * state.
 */
#include <gtest/gtest.h>

#include "console.h"
#include "cp437.h"
#include "gtools.h"
#include "process.h"
#include "run_state.h"

using namespace talix;

namespace {

// Runs _halt(code) on a fresh virtual console with one key waiting; returns the exit code.
int halt_with_key(int code, virtual_presenter*& keys) {
  // One waiting key lets _halt finish its wait. keys is returned through the reference so that the
  // caller can check bells and the keys that were left.
  keys = &install_virtual_console();
  keys->push_keys("x");
  // _halt ends only by throwing process_end, so reaching the line after the catch means it
  // returned normally, which counts as a failure.
  try {
    _halt(code);
  } catch (const process_end& end) {
    return end.code();
  }
  ADD_FAILURE() << "_halt returned";
  return -1;
}

class HaltTest : public ::testing::Test {
protected:
  // A new scope is made for each test, so an edition or wait setting changed in one test does not
  // reach the next.
  const run_scope scope; // the edition and the wait setting of a test end with it
};

} // namespace

// The window and attribute set before the halt do not matter: the message is written to full-width
// rows 3 to 7 in attribute 0x07. Row 1 keeps the earlier output.
TEST_F(HaltTest, KnownCodeShowsItsTextInRowsThreeToSevenAndEndsWithTheCode) {
  virtual_presenter* keys = nullptr;
  install_virtual_console();
  con().writeln("vorher");
  con().window(10, 10, 20, 20);
  con().textattr(0x1F);
  // Two keys are pushed and one must remain afterwards, so the test shows that _halt reads exactly
  // one key.
  keys = &static_cast<virtual_presenter&>(con().view());
  keys->push_keys("xy");
  int code = -1;
  try {
    _halt(11);
  } catch (const process_end& end) {
    code = end.code();
  }
  EXPECT_EQ(code, 11);
  const auto& s = con().screen();
  EXPECT_EQ(s.row_text(1), "vorher");
  EXPECT_EQ(s.row_text(3), " TEC 11:  mehr als 20 Schichten angefordert");
  EXPECT_EQ(s.row_text(4), "");
  EXPECT_EQ(s.row_text(5), " ..... weiter mit jeder Taste");
  // The text window is rows 3..7 in the attribute of program start.
  EXPECT_EQ(s.at(1, 3).attr, 0x07);
  EXPECT_EQ(s.at(80, 7).attr, 0x07);
  EXPECT_TRUE(s.cursor_visible);
  EXPECT_EQ(keys->bells, 0);
  // Exactly one key is read.
  EXPECT_EQ(keys->keys.size(), 1u);
  // The transcript keeps the two trailing blanks of the table text, which row_text(3) leaves out.
  EXPECT_EQ(keys->transcript,
            "vorher\n TEC 11:  mehr als 20 Schichten angefordert  \n\n ..... weiter mit jeder "
            "Taste\n");
}

// Code 21 has an empty text, so _halt beeps once and writes the code line instead. It still waits,
// which uses up the single key.
TEST_F(HaltTest, CodeWithoutTextBeepsAndNamesTheCode) {
  virtual_presenter* keys = nullptr;
  EXPECT_EQ(halt_with_key(21, keys), 21);
  EXPECT_EQ(keys->bells, 1);
  EXPECT_EQ(con().screen().row_text(3), "Abbruch mit Fehlercode 21");
  EXPECT_EQ(con().screen().row_text(5), " ..... weiter mit jeder Taste");
  EXPECT_TRUE(keys->keys.empty());
}

// With the current edition, code 100 has a text and gives no beep. packcat has none for 100 and
// falls back to the code line with a beep, but it still has a text for 24.
TEST_F(HaltTest, Code100EndsWith100AndEditionsDropTexts) {
  virtual_presenter* keys = nullptr;
  EXPECT_EQ(halt_with_key(100, keys), 100);
  EXPECT_EQ(to_utf8(con().screen().row_text(3)),
            " TEC 100: Fehler bei der Auswertung der FDA-Datei");
  EXPECT_EQ(keys->bells, 0);

  set_halt_edition(halt_edition::packcat);
  EXPECT_EQ(halt_with_key(100, keys), 100);
  EXPECT_EQ(con().screen().row_text(3), "Abbruch mit Fehlercode 100");
  EXPECT_EQ(keys->bells, 1);
  EXPECT_EQ(halt_text(24), cp(" TEC 24:  Dateninkonsistenz aufgetreten"));
}

TEST_F(HaltTest, ErrorTableTextsWithTheirBlanks) {
  struct row {
    halt_edition edition;
    int code;
    const char* text;
  };
  const row rows[] = {
      {halt_edition::current, 1,
       " TEC  1:  Fehler beim Öffnen einer Datei / Datei nicht gefunden "},
      {halt_edition::current, 2,
       " TEC  2:  zu wenig Hauptspeicher verfügbar - entfernen Sie residente Programme"},
      {halt_edition::current, 4, " TEC  4:  Fehler beim Lesen von Maßnahme-Daten  "},
      {halt_edition::current, 13, " TEC 13:  falsch strukturierte Wetterdatei (zu viele Sätze)  "},
      {halt_edition::current, 15, " TEC 15:  Fehler beim Zugriff auf einen Status im Katalog  "},
      {halt_edition::current, 20, " TEC 20:  Fehler beim Einstellen der ums. OS"},
      {halt_edition::current, 21, ""},
      {halt_edition::current, 22, " TEC 22:  Fehler in der Jobsteuerung "},
      {halt_edition::current, 25, ""},
      {halt_edition::current, 0, ""},
      {halt_edition::resgraph, 15, " TEC 15:  Fehler beim Zugriff auf einen Status im Catalog  "},
      {halt_edition::resgraph, 24, ""},
      {halt_edition::resgraph, 100, ""},
      {halt_edition::resgraph, 23, " TEC 23:  kein geeigneter Startstatus zu finden  "},
      {halt_edition::packcat, 100, ""},
      {halt_edition::packcat, 15, " TEC 15:  Fehler beim Zugriff auf einen Status im Katalog  "},
  };
  // An empty expected string marks a code with no text in that edition, for example 21, 25 and 0.
  // resgraph spells Catalog where the other editions spell Katalog.
  for (const auto& [edition, code, text] : rows) {
    set_halt_edition(edition);
    EXPECT_EQ(to_utf8(halt_text(code)), text) << "code " << code;
  }
  // The edition is set back so that the byte check below reads the current table.
  set_halt_edition(halt_edition::current);
  // Umlauts are single code page 437 bytes.
  EXPECT_EQ(halt_text(1)[22], '\x99');
}

// When no_wait_after_error is set, _halt never waits, so the pushed key is still there.
TEST_F(HaltTest, NoWaitAfterErrorReadsNoKey) {
  auto& keys = install_virtual_console();
  keys.push_keys("k");
  gtools().no_wait_after_error = true;
  EXPECT_THROW(_halt(3), process_end);
  EXPECT_EQ(keys.waits, 0);
  EXPECT_EQ(keys.keys.size(), 1u);
}

// No key is pushed, so _halt waits once, finds no input and still throws with code 8.
TEST_F(HaltTest, EndOfInputDoesNotHang) {
  auto& keys = install_virtual_console();
  try {
    _halt(8);
    FAIL();
  } catch (const process_end& end) {
    EXPECT_EQ(end.code(), 8);
  }
  EXPECT_EQ(keys.waits, 1);
}

// The edition of the error table and the window tools' settings hold for one run only.
TEST_F(HaltTest, EditionAndWindowSettingsHoldForOneRun) {
  // These outer values are set before the inner scope. That scope must show the defaults (Katalog,
  // 0x1F, waiting on). When it closes, these values must come back, and the packcat edition and
  // the esc key set inside it must be dropped.
  set_halt_edition(halt_edition::resgraph);
  gtools().normal = 0x70;
  gtools().no_wait_after_error = true;
  {
    const run_scope run;
    EXPECT_EQ(halt_text(15), cp(" TEC 15:  Fehler beim Zugriff auf einen Status im Katalog  "));
    EXPECT_EQ(gtools().normal, 0x1F);
    EXPECT_FALSE(gtools().no_wait_after_error);
    set_halt_edition(halt_edition::packcat);
    gtools().last_key = key::esc;
  }
  EXPECT_EQ(halt_text(15), cp(" TEC 15:  Fehler beim Zugriff auf einen Status im Catalog  "));
  EXPECT_EQ(gtools().normal, 0x70);
  EXPECT_TRUE(gtools().no_wait_after_error);
  EXPECT_EQ(gtools().last_key, 0);
}
