// PACKCAT as a program on hostile catalogs: each row spoils a sound catalog one way and names the
// exit code and the message on standard error. A refused file stays as it was, and no backup or
// list is made of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catgen.h"
#include "hostile_input.h"

using namespace talix;
using namespace talix::test;
namespace fs = std::filesystem;

namespace {

// Runs packcat as a program on a catalog rebuilt fresh for each row, after that row's spoiling,
// and checks the exit code, the message and what is left in the folder. `with` aims each spoiling
// at the catalog file. Rows that must still succeed check with `compacted`. `element` is the size
// of one catalog element, so `5 * element + 17` leaves five whole elements and 17 bytes.
constexpr std::size_t element = catalog_element_bytes;

// The spoiling is captured by value, so the returned action can run after `with` has returned. It
// always targets S__TEST.stc inside the work folder it is given.
folder_action with(std::function<void(const fs::path&)> spoil) {
  return [spoil](const fs::path& work) { spoil(work / "S__TEST.stc"); };
}

// The compaction went through: the backup and the list are there.
void compacted(const run_result& r, const fs::path& work) {
  EXPECT_TRUE(fs::exists(work / "S__TEST.bak"));
  EXPECT_TRUE(fs::exists(work / "CATALOG.$$$"));
  // Only the prefix is matched, because the status counts that follow differ from row to row.
  EXPECT_NE(r.out.find("PACKCAT: S__TEST.stc von "), std::string::npos) << r.out;
}

TEST(PackcatBadInputTest, HostileCatalogsAreRefusedUntouchedOrCompactedSafely) {
  // ___10 in elements 1-3, ___20 in 4-5.
  const hostile_program packcat{
      "packcat", {"S__TEST"}, [](const fs::path& work) {
        // Element 0 comes first, so the sound file is six elements long.
        catgen::write_chains((work / "S__TEST.stc").string(), {{"___10", 3}, {"___20", 2}});
      }};
  // Rows append their reason to this prefix. The random-bytes row checks only the prefix, since
  // its reason depends on the bytes drawn.
  const std::string no_catalog = "S__TEST.stc ist kein Statuskatalog (";
  check_hostile_inputs(
      packcat,
      {
          hostile_case{"sound", {}, {}, 0, ""}.checking(compacted),
          hostile_case{"empty file",
                       with([](const fs::path& f) { cut_file(f, 0); }),
                       {},
                       15,
                       no_catalog + "kürzer als ein Element)"}
              .keeping_folder(),
          hostile_case{"cut inside element 0",
                       with([](const fs::path& f) { cut_file(f, 884); }),
                       {},
                       15,
                       no_catalog + "kürzer als ein Element)"}
              .keeping_folder(),
          hostile_case{"cut inside the last element",
                       with([](const fs::path& f) { cut_file(f, 5 * element + 17); }),
                       {},
                       0,
                       ""}
              .checking([](const run_result& r, const fs::path& work) {
                // A partial tail is warned about, not refused, so the backup and the list must
                // still appear.
                compacted(r, work);
                EXPECT_NE(r.out.find("endet mit einem unvollständigen Element (17 Bytes)"),
                          std::string::npos)
                    << r.out;
                // The 17 stray bytes are dropped. Element 0 and the four whole statuses remain,
                // which gives exactly five elements.
                EXPECT_EQ(fs::file_size(work / "S__TEST.stc"), 5 * element);
              }),
          hostile_case{"random bytes",
                       with([](const fs::path& f) { write_bytes(f, random_bytes()); }),
                       {},
                       15,
                       no_catalog}
              .keeping_folder(),
          hostile_case{"a line of text",
                       with([](const fs::path& f) { write_bytes(f, "hello\n"); }),
                       {},
                       15,
                       no_catalog + "kürzer als ein Element)"}
              .keeping_folder(),
          hostile_case{"a folder in its place",
                       with(make_folder_of),
                       {},
                       1,
                       "Statusdatei S__TEST.stc nicht gefunden"}
              .keeping_folder(),
          hostile_case{"length byte 255",
                       with([](const fs::path& f) { patch_file(f, catalog_schlag_at(4), "\xFF"); }),
                       {},
                       15,
                       no_catalog + "Element 4 hat eine Schlaglänge von 255 Zeichen)"}
              .keeping_folder(),
          hostile_case{"links at the ends of 16 bits",
                       with([](const fs::path& f) {
                         // Writes element 2's two 16-bit little-endian links as 0x7FFF and 0x8000.
                         // Links at the extremes must not stop compaction.
                         patch_file(f, element * 2, std::string("\xFF\x7F\x00\x80", 4));
                       }),
                       {},
                       0,
                       ""}
              .checking(compacted),
          hostile_case{"NUL, ESC and 0xFF in a field identifier",
                       with([](const fs::path& f) {
                         // The length byte says 5 and the identifier holds control and high bytes.
                         // Such content alone must not get the catalog refused.
                         patch_file(f, catalog_schlag_at(4), std::string("\x05\x00\x1B[2J\xFF", 6));
                       }),
                       {},
                       0,
                       ""}
              .checking(compacted),
          hostile_case{"no name typed when asked", {}, {}, 1, "Statusdatei .stc nicht gefunden"}
              .without_arguments()
              .keeping_folder(),
      });
}

} // namespace
