/*
 * Checks the binary status record and the status catalog made of it. A record is encoded into 881
 * bytes at fixed offsets and decoded back from them. A catalog element puts two 16-bit links,
 * predecessor then successor, in front of the record, making 885 bytes, and the file begins with
 * an all-zero element 0. status_schreiben appends elements and passes the new number back through
 * its last argument, while status_lesen and get_cat_dir read single elements and whole chains.
 * Errors end the run with a code and a message, which run_to_end captures.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console.h"
#include "cp437.h"
#include "dospath.h"
#include "test_support.h"
#include "tlxstat.h"

using namespace talix;
using talix::test::read_file;
using talix::test::run_to_end;
using talix::test::scratch_dir;
using talix::test::write_file;

namespace {

using bytes881 = std::array<std::uint8_t, 881>;

void set(bytes881& b, int offset, std::initializer_list<std::uint8_t> v) {
  std::copy(v.begin(), v.end(), b.begin() + offset);
}

// A status with a few fields set, written down byte by byte from the record layout.
bytes881 fixture_bytes() {
  // Zero-initialised, so each field not set here is stored as zero bytes, which is what a default
  // statrec encodes to.
  bytes881 b{};
  set(b, 0, {0x2D, 0x01});                       // tag 301
  set(b, 2, {0xCC, 0x07});                       // jahr 1996
  set(b, 4, {5, '_', '_', '_', '1', '0', 0});    // schlag "___10"
  set(b, 29, {0x82, 0, 0, 0, 0, 0x20});          // botem[1] = 2.5
  set(b, 29 + 19 * 6, {0x81, 0, 0, 0, 0, 0x80}); // botem[20] = -1.0
  set(b, 587 + 5 * 38 + 36, {0x03, 0x02});       // ops[6].nr = 515
  set(b, 876, {1});                              // besruh
  set(b, 879, {0xFE, 0xFF});                     // pic_point = -2
  return b;
}

statrec fixture_record() {
  statrec s;
  s.tag = 301;
  s.jahr = 1996;
  s.schlag = "___10";
  s.botem[1] = 2.5;
  s.botem[20] = -1.0;
  s.ops[6].nr = 515;
  s.besruh = true;
  s.pic_point = -2;
  return s;
}

// One catalog element as the file holds it.
std::string element(int vor, int next, const statrec& s) {
  // The links are encoded along with the record, so a catalog slot can be compared with the file
  // as one 885-byte string.
  std::array<std::uint8_t, 885> b{};
  status_element e;
  e.vor = static_cast<std::int16_t>(vor);
  e.next = static_cast<std::int16_t>(next);
  e.info = s;
  encode_status(e, b.data());
  return std::string(b.begin(), b.end());
}

statrec status_of(const std::string& schlag, int tag) {
  statrec s;
  s.schlag = schlag;
  s.tag = static_cast<std::int16_t>(tag);
  return s;
}

// Element k starts at byte 885 * k, counting element 0, so element 3 starts at byte 2655.
std::string element_bytes(const std::string& file, int k) {
  return file.substr(885 * k, 885);
}
// which 0 reads the predecessor link at the start of the element, and which 1 reads the successor
// two bytes later.
int link_at(const std::string& file, int k, int which) {
  return get_int16(reinterpret_cast<const std::uint8_t*>(file.data()) + 885 * k + 2 * which);
}

class CatalogTest : public ::testing::Test {
protected:
  // The catalog routines write their messages to the console, so a virtual one is installed for
  // each test; the error tests read its screen.
  void SetUp() override { install_virtual_console(); }
  std::string path(const std::string& name) const { return dir / name; }
  scratch_dir dir;
};

} // namespace

TEST(StatrecTest, DecodesAndEncodesFieldsAtTheirOffsets) {
  const bytes881 fixture = fixture_bytes();
  const statrec s = decode_statrec(fixture.data());
  EXPECT_EQ(s.tag, 301);
  EXPECT_EQ(s.jahr, 1996);
  EXPECT_EQ(s.schlag, "___10");
  EXPECT_EQ(s.botem[1], 2.5);
  EXPECT_EQ(s.botem[20], -1.0);
  EXPECT_EQ(s.botem[2], 0.0);
  EXPECT_EQ(s.ops[6].nr, 515);
  EXPECT_EQ(s.ops[5].nr, 0);
  EXPECT_TRUE(s.besruh);
  EXPECT_FALSE(s.legans);
  EXPECT_EQ(s.pic_point, -2);

  bytes881 out{};
  out.fill(0xAA); // every byte must be written, none left over
  encode_statrec(fixture_record(), out.data());
  EXPECT_EQ(out, fixture);
}

// Every field of the record on its own: set it alone and find its bytes at its offset, and
// nowhere else. The offsets are those of the record layout, written down once more here.
TEST(StatrecTest, EveryFieldLiesAtItsOffset) {
  // Each entry gives a field's name, its start, the exact bytes it is stored as, and how to set it
  // so that it gives those bytes.
  struct field {
    std::string name;
    int offset;
    std::vector<std::uint8_t> bytes; // the field as stored
    std::function<void(statrec&)> set;
  };
  const std::vector<std::uint8_t> r6{0x81, 0, 0, 0, 0, 0x40}; // 1.5
  // 258 is 0x0102, so its two bytes differ and a swapped byte order would show as a mismatch.
  const std::vector<std::uint8_t> i16{0x02, 0x01};            // 258
  const std::vector<std::uint8_t> yes{1};
  std::vector<field> fields = {
      {"tag", 0, i16, [](statrec& s) { s.tag = 258; }},
      {"jahr", 2, i16, [](statrec& s) { s.jahr = 258; }},
      {"schlag", 4, {2, 'A', 'B', 0, 0, 0, 0}, [](statrec& s) { s.schlag = "AB"; }},
      {"snow", 11, r6, [](statrec& s) { s.snow = 1.5; }},
      {"speisch", 17, r6, [](statrec& s) { s.speisch = 1.5; }},
      {"szep", 23, r6, [](statrec& s) { s.szep = 1.5; }},
      {"nobfl", 509, r6, [](statrec& s) { s.nobfl = 1.5; }},
      {"pnr", 815, i16, [](statrec& s) { s.pnr = 258; }},
      {"veganf", 817, i16, [](statrec& s) { s.veganf = 258; }},
      {"vegend", 819, i16, [](statrec& s) { s.vegend = 258; }},
      {"tempanf", 821, i16, [](statrec& s) { s.tempanf = 258; }},
      {"dbgmax", 823, i16, [](statrec& s) { s.dbgmax = 258; }},
      {"matanf", 825, i16, [](statrec& s) { s.matanf = 258; }},
      {"apool", 827, r6, [](statrec& s) { s.apool = 1.5; }},
      {"nvirt", 833, r6, [](statrec& s) { s.nvirt = 1.5; }},
      {"maxpflent", 839, r6, [](statrec& s) { s.maxpflent = 1.5; }},
      {"kumpflent", 845, r6, [](statrec& s) { s.kumpflent = 1.5; }},
      {"legans", 851, yes, [](statrec& s) { s.legans = true; }},
      {"mtna", 852, r6, [](statrec& s) { s.mtna = 1.5; }},
      {"wutief", 858, r6, [](statrec& s) { s.wutief = 1.5; }},
      {"bedgrd", 864, r6, [](statrec& s) { s.bedgrd = 1.5; }},
      {"bestho", 870, r6, [](statrec& s) { s.bestho = 1.5; }},
      {"besruh", 876, yes, [](statrec& s) { s.besruh = true; }},
      {"forts", 877, i16, [](statrec& s) { s.forts = 258; }},
      {"pic_point", 879, i16, [](statrec& s) { s.pic_point = 258; }},
  };
  const std::pair<const char*, layers<layer_count> statrec::*> layer_arrays[] = {
      {"botem", &statrec::botem},
      {"bofeu", &statrec::bofeu},
      {"nin", &statrec::nin},
      {"amn", &statrec::amn}};
  // The four layer arrays lie back to back from byte 29, each 120 bytes, which is 20 six-byte
  // values. So botem[20] starts at 29 + 114 = 143 and bofeu[1] at 149.
  for (int a = 0; a < 4; ++a)
    for (int i = 1; i <= layer_count; ++i)
      fields.push_back({std::string(layer_arrays[a].first) + "[" + std::to_string(i) + "]",
                        29 + 120 * a + 6 * (i - 1), r6,
                        [=](statrec& s) { (s.*layer_arrays[a].second)[i] = 1.5; }});
  for (int i = 1; i <= 6; ++i) {
    fields.push_back({"aos[" + std::to_string(i) + "]", 515 + 6 * (i - 1), r6,
                      [=](statrec& s) { s.aos[i] = 1.5; }});
    fields.push_back({"sos[" + std::to_string(i) + "]", 551 + 6 * (i - 1), r6,
                      [=](statrec& s) { s.sos[i] = 1.5; }});
  }
  // Each fraction takes 38 bytes from 587: six values c[1..6] and then its 2-byte number at offset
  // 36, so ops[2].nr lies at 587 + 38 + 36 = 661.
  for (int f = 1; f <= ops_fraction_count; ++f) {
    for (int i = 1; i <= 6; ++i)
      fields.push_back({"ops[" + std::to_string(f) + "].c[" + std::to_string(i) + "]",
                        587 + 38 * (f - 1) + 6 * (i - 1), r6,
                        [=](statrec& s) { s.ops[f].c[i] = 1.5; }});
    fields.push_back({"ops[" + std::to_string(f) + "].nr", 587 + 38 * (f - 1) + 36, i16,
                      [=](statrec& s) { s.ops[f].nr = 258; }});
  }

  // The fields cover the 881 bytes without gap or overlap.
  std::vector<int> owner(881, 0);
  // Counts how many fields claim each byte. A gap leaves a 0 and an overlap a 2, and either one
  // makes the count of ones fall short of 881.
  for (const auto& f : fields)
    for (std::size_t b = 0; b < f.bytes.size(); ++b)
      ++owner[static_cast<std::size_t>(f.offset) + b];
  EXPECT_EQ(std::count(owner.begin(), owner.end(), 1), 881);

  for (const auto& f : fields) {
    // A default record with only this field set must encode to zeros everywhere except the field's
    // own bytes.
    statrec s;
    f.set(s);
    bytes881 expected{};
    std::copy(f.bytes.begin(), f.bytes.end(), expected.begin() + f.offset);
    bytes881 out{};
    encode_statrec(s, out.data());
    EXPECT_EQ(out, expected) << f.name;
    // Reading gives the field back, and only it.
    bytes881 again{};
    // Decoding and encoding again must give the same bytes, so the decoder must take the field
    // from its offset and set nothing else.
    encode_statrec(decode_statrec(expected.data()), again.data());
    EXPECT_EQ(again, expected) << f.name;
  }
}

TEST(StatrecTest, ElementCarriesLinksBeforeTheStatus) {
  std::array<std::uint8_t, 885> b{};
  // Links 3 and -1 come out as 03 00 and FF FF, little-endian with -1 in two's complement, and the
  // record bytes follow unchanged.
  encode_status({3, -1, fixture_record()}, b.data());
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 0xFF);
  EXPECT_EQ(b[3], 0xFF);
  EXPECT_TRUE(std::equal(b.begin() + 4, b.end(), fixture_bytes().begin()));
  const status_element e = decode_status(b.data());
  EXPECT_EQ(e.vor, 3);
  EXPECT_EQ(e.next, -1);
  EXPECT_EQ(e.info.schlag, "___10");
}

TEST(StatrecTest, FieldIdentifierIsAtMostSixCharacters) {
  statrec s;
  s.schlag = "ABCDEFGH";
  bytes881 b{};
  encode_statrec(s, b.data());
  EXPECT_EQ(b[4], 6);
  EXPECT_EQ(std::string(b.begin() + 5, b.begin() + 11), "ABCDEF");
  // A damaged length byte reads no more than the six characters there are.
  b[4] = 200;
  EXPECT_EQ(decode_statrec(b.data()).schlag, "ABCDEF");
  // decode_schlag must read the identifier from the same record bytes and cap its length the same
  // way.
  EXPECT_EQ(decode_schlag(b.data()), "ABCDEF");
}

TEST(CatalogNameTest, StcIsAppendedWhenTheLastComponentHasNoFullStop) {
  // Only the last path component is searched for an extension, so the full stop in the folder
  // alt.d does not count. An existing extension of any case, .bak included, is kept.
  const std::pair<const char*, const char*> cases[] = {
      {"S__DEMO", "S__DEMO.stc"},
      {"S__DEMO.STC", "S__DEMO.STC"},
      {"..\\DATEN\\S__DEMO", "..\\DATEN\\S__DEMO.stc"},
      {"alt.d/S__DEMO", "alt.d/S__DEMO.stc"},
      {"S__DEMO.bak", "S__DEMO.bak"},
  };
  for (const auto& [given, opened] : cases)
    EXPECT_EQ(catalog_file_name(given), opened) << given;
}

TEST_F(CatalogTest, AppendsStartChainsAndContinuesThem) {
  const std::string cat = path("S__DEMO.stc");
  // create makes a catalog holding element 0 alone.
  create(cat);
  EXPECT_EQ(read_file(cat), std::string(885, '\0'));

  // -1 asks for a new chain. On return n holds the number of the element written, and passing n
  // back links the next status after that element.
  int n = -1;
  status_schreiben(cat, status_of("___10", 1), n);
  EXPECT_EQ(n, 1);
  int m = 0;
  status_schreiben(cat, status_of("___20", 1), m); // 0 starts a chain as well
  EXPECT_EQ(m, 2);
  status_schreiben(cat, status_of("___10", 2), n);
  EXPECT_EQ(n, 3);
  const std::string before = read_file(cat);
  status_schreiben(cat, status_of("___10", 3), n);
  EXPECT_EQ(n, 4);

  const std::string file = read_file(cat);
  ASSERT_EQ(file.size(), 5u * 885);
  // Element 1 starts the ___10 chain with predecessor -1 and points on to 3, while element 2 forms
  // a chain of its own with no links.
  EXPECT_EQ(element_bytes(file, 1), element(-1, 3, status_of("___10", 1)));
  EXPECT_EQ(element_bytes(file, 2), element(-1, -1, status_of("___20", 1)));
  EXPECT_EQ(element_bytes(file, 4), element(3, -1, status_of("___10", 3)));
  // Element 3 changed only in its next link.
  EXPECT_EQ(link_at(file, 3, 0), 1);
  EXPECT_EQ(link_at(file, 3, 1), 4);
  EXPECT_EQ(element_bytes(file, 3).substr(4), element_bytes(before, 3).substr(4));

  const status_element read = status_lesen(cat, 3);
  EXPECT_EQ(read.info.tag, 2);
  EXPECT_EQ(read.vor, 1);
  EXPECT_EQ(read.next, 4);

  // An emptied file gets its element 0 back before the first status.
  const std::string emptied = path("S__LEER.stc");
  write_file(emptied, "");
  int first = -1;
  status_schreiben(emptied, status_of("___10", 1), first);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(read_file(emptied), std::string(885, '\0') + element(-1, -1, status_of("___10", 1)));
}

TEST_F(CatalogTest, ReadingBeyondTheLastElementStopsWithError15) {
  const std::string cat = path("S__DEMO.stc");
  create(cat);
  int n = -1;
  // The statuses with tags 0, 1 and 2 become elements 1 to 3 of one chain, so element 3 holds tag
  // 2.
  for (int i = 0; i < 3; ++i)
    status_schreiben(cat, status_of("___10", i), n);
  const status_element last = status_lesen(cat, 3);
  EXPECT_EQ(last.info.tag, 2);
  EXPECT_EQ(last.vor, 2);
  EXPECT_EQ(last.next, -1);

  const auto beyond = run_to_end([&] { status_lesen(cat, 4); });
  EXPECT_EQ(beyond.code, 15);
  // Numbers are right-aligned in four columns, so 3 appears as three blanks and then 3. The TEC
  // line that follows is checked on its own.
  EXPECT_EQ(beyond.transcript.substr(0, beyond.transcript.find(" TEC")),
            cp("Statusdatei " + cat + " enthält nur    3 Sätze !\n" +
               " Zugriff auf Satz    4 nicht möglich\n ! Abbruch unvermeidbar !\n"));
  EXPECT_NE(beyond.transcript.find(cp(" TEC 15:  Fehler beim Zugriff auf einen Status im Katalog")),
            std::string::npos);

  // A negative element number is refused with the same code, and -2 fills its four columns as two
  // blanks and -2.
  const auto below = run_to_end([&] { status_lesen(cat, -2); });
  EXPECT_EQ(below.code, 15);
  EXPECT_NE(below.transcript.find(cp(" Zugriff auf Satz   -2 nicht möglich")), std::string::npos);

  // The catalog is named as the caller gave it, without the extension it was opened with, when
  // reading and when appending to an element beyond the end.
  const std::string given = path("S__DEMO");
  const auto read = run_to_end([&] { status_lesen(given, 5); });
  EXPECT_EQ(read.code, 15);
  EXPECT_EQ(read.transcript.substr(0, read.transcript.find(" TEC")),
            cp("Statusdatei " + given + " enthält nur    3 Sätze !\n" +
               " Zugriff auf Satz    5 nicht möglich\n ! Abbruch unvermeidbar !\n"));
  // Appending after element 7 of a three-element catalog is refused the same way a read is, with 7
  // in the message.
  int after = 7;
  const auto append = run_to_end([&] { status_schreiben(given, status_of("___10", 3), after); });
  EXPECT_EQ(append.code, 15);
  EXPECT_EQ(append.transcript.substr(0, append.transcript.find(" TEC")),
            cp("Statusdatei " + given + " enthält nur    3 Sätze !\n" +
               " Zugriff auf Satz    7 nicht möglich\n ! Abbruch unvermeidbar !\n"));
}

TEST_F(CatalogTest, NamesWithoutFullStopOpenTheStcFileWhateverItsCase) {
  const std::string stored = path("S__DEMO.stc");
  write_file(stored, std::string(885, '\0') + element(-1, -1, status_of("___10", 7)));
  // On a file system that tells case apart, the upper-case extension and the lower-case name must
  // still find S__DEMO.stc.
  for (const char* given : {"S__DEMO", "S__DEMO.STC", "s__demo"}) {
    EXPECT_EQ(status_lesen(path(given), 1).info.tag, 7) << given;
    EXPECT_EQ(get_cat_dir(path(given)).size(), 1u) << given;
  }
}

TEST_F(CatalogTest, MissingCatalogStopsWithError1) {
  const std::string cat = path("S__NIX");
  const auto missing = run_to_end([&] { get_cat_dir(cat); });
  EXPECT_EQ(missing.code, 1);
  // Unlike the messages of error 15, this message names the file together with the .stc that was
  // looked for.
  EXPECT_EQ(missing.transcript.substr(0, missing.transcript.find(" TEC")),
            cp("Statusdatei " + cat + ".stc nicht gefunden \n ! Abbruch unvermeidbar !\n"));
  // The error line also appears on row 3 of the virtual console.
  EXPECT_EQ(con().screen().row_text(3),
            cp(" TEC  1:  Fehler beim Öffnen einer Datei / Datei nicht gefunden"));
  EXPECT_FALSE(file_exists(cat + ".stc"));
}

TEST_F(CatalogTest, RefusedAppendLeavesTheFileAsItWas) {
  const std::string cat = path("S__DEMO.stc");
  create(cat);
  int n = -1;
  status_schreiben(cat, status_of("___10", 1), n);
  const std::string before = read_file(cat);
  // Element 2 does not exist yet, because the catalog holds only element 1.
  int beyond = 2;
  EXPECT_EQ(run_to_end([&] { status_schreiben(cat, status_of("___10", 2), beyond); }).code, 15);
  EXPECT_EQ(beyond, 2);
  EXPECT_EQ(read_file(cat), before);

  // A catalog that already holds element 32767 cannot take a number that fits 16 bits.
  const std::string full = path("S__FULL.stc");
  write_file(full, "");
  // Extending an empty file with zeros gives 32768 elements, numbers 0 to 32767, so a new element
  // would need number 32768, which is beyond the 16-bit range.
  ASSERT_EQ(::truncate(full.c_str(), 885L * 32768), 0);
  int start = -1;
  const auto refused = run_to_end([&] { status_schreiben(full, status_of("___10", 1), start); });
  EXPECT_EQ(refused.code, 15);
  EXPECT_EQ(std::filesystem::file_size(full), 885u * 32768);
  EXPECT_NE(refused.transcript.find(cp("Statusdatei " + full + " ist voll (32767 Sätze)")),
            std::string::npos);
}

TEST_F(CatalogTest, DirectoryListsEveryChainAndCountsOnlyTheFirstOfAField) {
  const std::string cat = path("S__DEMO.stc");
  create(cat);
  EXPECT_TRUE(get_cat_dir(cat).empty());

  // Each variable holds the last element of its own chain, so a and c build two separate chains
  // for the same field.
  int a = -1, b = -1, c = -1;
  status_schreiben(cat, status_of("___10", 1), a); // 1
  status_schreiben(cat, status_of("___20", 1), b); // 2
  status_schreiben(cat, status_of("___10", 2), a); // 3
  status_schreiben(cat, status_of("___10", 1), c); // 4: second chain of ___10
  status_schreiben(cat, status_of("___10", 2), c); // 5: continues the second chain
  status_schreiben(cat, status_of("___10", 3), a); // 6
  // A cut-off element at the end (a write that did not finish) is not an element.
  write_file(cat, read_file(cat) + std::string(100, '\x7F'));

  const std::vector<dirrec> d = get_cat_dir(cat);
  // Three chains start with a predecessor of -1, at elements 1, 2 and 4. Each entry gives the
  // field, the length of the chain and, in nextrec, the link the count stopped at, which is -1 at
  // a proper chain end.
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].schlag, "___10");
  EXPECT_EQ(d[0].records, 3);
  EXPECT_EQ(d[0].nextrec, -1);
  EXPECT_EQ(d[1].schlag, "___20");
  EXPECT_EQ(d[1].records, 1);
  EXPECT_EQ(d[2].schlag, "___10");
  EXPECT_EQ(d[2].records, 1); // its successor 5 is looked for in the first chain only
  EXPECT_EQ(d[2].nextrec, 5);
}

TEST_F(CatalogTest, DirectoryOfDamagedLinksEndsAndCountsWhatIsLinked) {
  const std::string cat = path("S__BAD.stc");
  // 1 -> 2 -> back to 1 (a loop), 3 points past the end, 4 has a negative predecessor.
  write_file(cat, std::string(885, '\0') + element(-1, 2, status_of("___10", 1)) +
                      element(1, 1, status_of("___10", 2)) +
                      element(-1, 999, status_of("___20", 1)) +
                      element(-7, -7, status_of("___20", 2)));
  // The count stops at the link back to 1 after two elements and at the link to 999 after one.
  // Element 4, with predecessor -7, begins no chain, so two entries remain.
  const std::vector<dirrec> d = get_cat_dir(cat);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].records, 2);
  EXPECT_EQ(d[0].nextrec, 1);
  EXPECT_EQ(d[1].records, 1);
  EXPECT_EQ(d[1].nextrec, 999);
}
