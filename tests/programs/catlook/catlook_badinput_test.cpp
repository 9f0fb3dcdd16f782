// CATLOOK as a program on hostile catalogs and arguments: each row spoils a sound catalog one way
// and names the exit code and the message on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catgen.h"
#include "hostile_input.h"

using namespace talix;
using namespace talix::test;
namespace fs = std::filesystem;

namespace {

// Size of one catalog element in bytes. Cutting the file at 3 * element + 400 keeps elements 0 to
// 2 whole and part of element 3, so the program reports only 2 elements.
constexpr std::size_t element = catalog_element_bytes;

// This is a relative name, joined to each case's work folder, so each case spoils its own copy of
// the catalog.
const fs::path catalog = "S__TEST.stc";

// The catalog spoiled by `spoil`.
folder_action with(std::function<void(const fs::path&)> spoil) {
  // The lambda holds spoil by value, so the action can run after with returns; it applies spoil to
  // the catalog inside whatever work folder it is handed.
  return [spoil](const fs::path& work) { spoil(work / catalog); };
}

// Line-mode output shows no raw control byte: a catalog's texts cannot steer the terminal.
void no_control_bytes(const run_result& r, const fs::path&) {
  // Every output byte must be a newline or at least 0x20; a failure shows the byte's value and the
  // whole output.
  for (const char ch : r.out)
    EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20)
        << "raw byte " << static_cast<int>(static_cast<unsigned char>(ch)) << " in\n"
        << r.out;
}

// Each row gives a name, a spoiling action or none, arguments that replace the default ones, the
// exit code, and a piece of the text on standard error. The "sound" row sets the baseline of exit
// 0 with empty text.
TEST(CatlookBadInputTest, HostileCatalogsAndArgumentsAreRefusedOrShownSafely) {
  // ___10 in elements 1-3, ___20 in element 4.
  const hostile_program catlook{
      "catlook", {"S__TEST", "1"}, [](const fs::path& work) {
        // Each pair gives a field and its element count, so there are four statuses in all, which
        // the "nur 4 Sätze" row relies on.
        catgen::write_chains((work / catalog).string(), {{"___10", 3}, {"___20", 1}});
      }};
  // The prefix stops at the open parenthesis; most rows append the reason, but the random-bytes
  // row matches the prefix alone.
  const std::string no_catalog = "S__TEST.stc ist kein Statuskatalog (";
  check_hostile_inputs(
      catlook,
      {
          {"sound", {}, {}, 0, ""},
          {"empty file",
           with([](const fs::path& f) { cut_file(f, 0); }),
           {},
           15,
           no_catalog + "kürzer als ein Element)"},
          {"cut inside element 0",
           with([](const fs::path& f) { cut_file(f, 500); }),
           {},
           15,
           no_catalog + "kürzer als ein Element)"},
          {"cut inside the element asked for",
           with([](const fs::path& f) { cut_file(f, 3 * element + 400); }),
           {"S__TEST", "3"},
           15,
           "Statusdatei S__TEST enthält nur    2 Sätze !"},
          {"random bytes",
           with([](const fs::path& f) { write_bytes(f, random_bytes()); }),
           {},
           15,
           no_catalog},
          {"a folder in its place",
           with(make_folder_of),
           {},
           1,
           "Statusdatei S__TEST.stc nicht gefunden"},
          {"length byte 255",
           with([](const fs::path& f) { patch_file(f, catalog_schlag_at(2), "\xFF"); }),
           {},
           15,
           no_catalog + "Element 2 hat eine Schlaglänge von 255 Zeichen)"},
          {"length byte 0 is an empty field identifier",
           with([](const fs::path& f) {
             // A length byte of 0 yields an empty field identifier, which still ends with exit 0.
             patch_file(f, catalog_schlag_at(1), std::string(1, '\0'));
           }),
           {},
           0,
           ""},
          hostile_case{"NUL, ESC and 0xFF in the field identifier",
                       with([](const fs::path& f) {
                         // The length is given explicitly so that the embedded NUL stays in the
                         // string; ESC and NUL must not reach the output.
                         patch_file(f, catalog_schlag_at(1), std::string("\x05\x00\x1B[2J\xFF", 6));
                       }),
                       {},
                       0,
                       ""}
              .checking(no_control_bytes),
          {"element 2^31-1",
           {},
           {"S__TEST", "2147483647"},
           15,
           "Satznummer 2147483647 ist keine ganze Zahl"},
          {"element 32767 beyond the end",
           {},
           {"S__TEST", "32767"},
           15,
           "Statusdatei S__TEST enthält nur    4 Sätze !"},
          {"negative element", {}, {"S__TEST", "-3"}, 15, "Zugriff auf Satz   -3 nicht möglich"},
          {"element that is no number",
           {},
           {"S__TEST", "1e3"},
           15,
           "Satznummer 1e3 ist keine ganze Zahl"},
          hostile_case{"no number typed when asked", {}, {"S__TEST"}, 106, "Satznummer"}.typing(
              "\n\nabc\n"),
          {"links pointing backwards, out of the file and negative",
           with([](const fs::path& f) {
             // The link fields lie at the start of the element as little-endian 16-bit values.
             patch_file(f, element * 2, std::string("\x03\x00\x90\x01", 4)); // vor 3, next 400
             // Read as signed 16-bit values these links are negative. With a third argument the
             // program still walks back from element 3 and must end with exit 0.
             patch_file(f, element * 3, std::string("\xFB\xFF\xF7\xFF", 4)); // vor -5, next -9
           }),
           {"S__TEST", "3", "x"},
           0,
           ""},
      });
}

} // namespace
