#include <gtest/gtest.h>

#include <algorithm>

#include "console.h"
#include "cp437.h"
#include "gtools.h"
#include "run_state.h"

using namespace talix;

namespace {

constexpr unsigned char tl = 201, tr = 187, bl = 200, br = 188, hz = 205, vt = 186;

// A screen where every cell differs from its neighbours, so a wrong restore shows.
void fill_pattern() {
  for (int y = 1; y <= screen_rows; ++y)
    for (int x = 1; x <= screen_cols; ++x)
      con().put_cell(x, y,
                     {static_cast<unsigned char>('!' + (x + y) % 90),
                      static_cast<std::uint8_t>((x * 7 + y) & 0x7F)});
}

class WindowTest : public ::testing::Test {
protected:
  void SetUp() override { keys = &install_virtual_console(); }
  const run_scope scope; // each test starts with the default colours and no last key
  virtual_presenter* keys = nullptr;
  const screen_model& screen() { return con().screen(); }
};

} // namespace

TEST_F(WindowTest, FramedWindowWithTitleAndShadow) {
  fill_pattern();
  const auto before = screen().cells;
  open_window(10, 5, 40, 10, colour::yellow, colour::blue, "ABC", 1);
  ASSERT_EQ(open_window_count(), 1);
  const std::uint8_t a = 0x1E;
  EXPECT_EQ(screen().at(10, 5), (cell{tl, a}));
  EXPECT_EQ(screen().at(40, 5), (cell{tr, a}));
  EXPECT_EQ(screen().at(10, 10), (cell{bl, a}));
  EXPECT_EQ(screen().at(40, 10), (cell{br, a}));
  EXPECT_EQ(screen().at(11, 10), (cell{hz, a}));
  EXPECT_EQ(screen().at(10, 7), (cell{vt, a}));
  EXPECT_EQ(screen().at(40, 9), (cell{vt, a}));
  EXPECT_EQ(screen().at(20, 7), (cell{' ', a}));
  // Title at column (30 - 3) div 2 = 13 of the window, framed by blanks.
  std::string top;
  for (int x = 10; x <= 40; ++x)
    top += static_cast<char>(screen().at(x, 5).ch);
  EXPECT_EQ(top, std::string("\xC9") + std::string(11, '\xCD') + " ABC " + std::string(13, '\xCD') +
                     "\xBB");
  // Shadow: two columns right of the window from row y1+1, and the row below from x1+2; the
  // characters stay.
  for (int y = 5; y <= 11; ++y)
    for (int x = 41; x <= 42; ++x) {
      EXPECT_EQ(screen().at(x, y).ch, before[y - 1][x - 1].ch);
      EXPECT_EQ(screen().at(x, y).attr, y == 5 ? before[y - 1][x - 1].attr : 0x08) << x << "," << y;
    }
  for (int x = 10; x <= 43; ++x) {
    const bool shadowed = x >= 12 && x <= 42;
    EXPECT_EQ(screen().at(x, 11).attr, shadowed ? 0x08 : before[10][x - 1].attr) << x;
  }
  // Inner area is the text window; the cursor starts at its top-left.
  EXPECT_EQ(screen().win_x1, 11);
  EXPECT_EQ(screen().win_y1, 6);
  EXPECT_EQ(screen().win_x2, 39);
  EXPECT_EQ(screen().win_y2, 9);
  EXPECT_EQ(screen().cursor_x, 11);
  EXPECT_EQ(screen().cursor_y, 6);

  con().write("Hallo");
  close_window();
  EXPECT_EQ(open_window_count(), 0);
  EXPECT_TRUE(screen().cells == before);
}

TEST_F(WindowTest, SavedRectangleCoversWindowAndShadowExactly) {
  fill_pattern();
  const auto before = screen().cells;
  open_window(10, 5, 40, 10, colour::white, colour::blue, "", 1);
  // Cells the window leaves alone but that lie inside the saved area come back as they were
  // before the window; cells just outside it keep what was drawn meanwhile.
  const cell mark{'#', 0x4F};
  const int inside[][2] = {{41, 5}, {42, 5}, {10, 11}, {11, 11}};
  const int outside[][2] = {{43, 5}, {43, 11}, {42, 12}, {9, 5}, {10, 4}};
  for (const auto& [x, y] : inside)
    con().put_cell(x, y, mark);
  for (const auto& [x, y] : outside)
    con().put_cell(x, y, mark);
  close_window();
  for (const auto& [x, y] : inside)
    EXPECT_EQ(screen().at(x, y), before[y - 1][x - 1]) << x << "," << y;
  for (const auto& [x, y] : outside)
    EXPECT_EQ(screen().at(x, y), mark) << x << "," << y;
}

TEST_F(WindowTest, WindowAtTheRightEdgeHasNoShadow) {
  fill_pattern();
  const auto before = screen().cells;
  open_window(70, 5, 80, 10, colour::white, colour::blue, "", 1);
  ASSERT_EQ(open_window_count(), 1);
  EXPECT_EQ(screen().at(80, 5).ch, tr);
  for (int x = 70; x <= 80; ++x)
    EXPECT_EQ(screen().at(x, 11), before[10][x - 1]) << x;
  EXPECT_EQ(screen().at(69, 7), before[6][68]);
  // Nothing outside the window was saved: a change there survives the close.
  con().put_cell(72, 11, {'#', 0x4F});
  close_window();
  EXPECT_EQ(screen().at(72, 11), (cell{'#', 0x4F}));
  for (int y = 5; y <= 10; ++y)
    for (int x = 70; x <= 80; ++x)
      EXPECT_EQ(screen().at(x, y), before[y - 1][x - 1]);
}

TEST_F(WindowTest, WindowEndingInColumn79ShadowsOneColumn) {
  fill_pattern();
  const auto before = screen().cells;
  open_window(60, 20, 79, 24, colour::white, colour::red, "", 1);
  for (int y = 21; y <= 25; ++y)
    EXPECT_EQ(screen().at(80, y).attr, 0x08) << y;
  EXPECT_EQ(screen().at(80, 20), before[19][79]);
  EXPECT_EQ(screen().at(80, 25).attr, 0x08);
  EXPECT_EQ(screen().at(61, 25).attr, before[24][60].attr);
  EXPECT_EQ(screen().at(62, 25).attr, 0x08);
  close_window();
  EXPECT_TRUE(screen().cells == before);
}

TEST_F(WindowTest, ImpossibleRectanglesAreRefusedSilently) {
  fill_pattern();
  con().textattr(0x07);
  const auto before = screen().cells;
  const int rects[][4] = {{10, 5, 12, 10}, {10, 5, 40, 6},  {0, 5, 40, 10},
                          {10, 0, 40, 10}, {75, 5, 81, 10}, {10, 20, 40, 26}};
  for (const auto& [x1, y1, x2, y2] : rects) {
    open_window(x1, y1, x2, y2, colour::yellow, colour::blue, "T", 1);
    EXPECT_EQ(open_window_count(), 0) << x1 << "," << y1 << "," << x2 << "," << y2;
  }
  EXPECT_TRUE(screen().cells == before);
  EXPECT_EQ(con().textattr(), 0x07);
  EXPECT_EQ(screen().win_x2, 80);
  // The smallest possible window is accepted.
  open_window(10, 5, 13, 7, colour::yellow, colour::blue, "", 1);
  EXPECT_EQ(open_window_count(), 1);
}

TEST_F(WindowTest, NestedWindowsGiveBackTextWindowAndCursor) {
  open_window(5, 3, 60, 20, colour::white, colour::blue, "eins", 1);
  con().gotoxy(4, 3);
  open_window(20, 8, 50, 12, colour::yellow, colour::red, "", 0);
  // Without a frame the text window is the whole rectangle.
  EXPECT_EQ(screen().win_x1, 20);
  EXPECT_EQ(screen().win_y2, 12);
  EXPECT_EQ(screen().at(20, 8).ch, ' ');
  EXPECT_EQ(screen().at(51, 9).attr, 0x1F); // unframed windows cast no shadow
  EXPECT_EQ(open_window_count(), 2);
  close_window();
  EXPECT_EQ(screen().win_x1, 6);
  EXPECT_EQ(screen().win_y1, 4);
  EXPECT_EQ(screen().win_x2, 59);
  EXPECT_EQ(screen().win_y2, 19);
  EXPECT_EQ(con().wherex(), 4);
  EXPECT_EQ(con().wherey(), 3);
  close_window();
  close_window(); // the whole screen stays
  EXPECT_EQ(open_window_count(), 0);
  EXPECT_EQ(screen().win_x2, 80);
}

TEST_F(WindowTest, FillWindowClearsRedrawsFrameAndKeepsOwnColours) {
  open_window(10, 5, 40, 10, colour::yellow, colour::blue, "ABC", 1);
  con().write("Text");
  fill_window(colour::black, colour::cyan);
  EXPECT_EQ(screen().at(11, 6), (cell{' ', 0x30}));
  EXPECT_EQ(screen().at(10, 5), (cell{tl, 0x30}));
  EXPECT_EQ(screen().at(40, 10), (cell{br, 0x30}));
  EXPECT_EQ(screen().at(23, 5).ch, 'A');
  EXPECT_EQ(con().textattr(), 0x1E);
  EXPECT_EQ(screen().win_x1, 11);
  EXPECT_EQ(con().wherex(), 1);
  // A text colour above 15 blinks, as with textcolor.
  fill_window(colour::yellow + 128, colour::cyan);
  EXPECT_EQ(screen().at(11, 6), (cell{' ', 0xBE}));
}

TEST_F(WindowTest, PaintBarSetsAttributesOnly) {
  con().gotoxy(5, 2);
  con().write("abcdef");
  paint_bar(6, 2, 3, 0x3F);
  EXPECT_EQ(screen().at(5, 2), (cell{'a', 0x07}));
  EXPECT_EQ(screen().at(6, 2), (cell{'b', 0x3F}));
  EXPECT_EQ(screen().at(8, 2), (cell{'d', 0x3F}));
  EXPECT_EQ(screen().at(9, 2), (cell{'e', 0x07}));
  paint_bar(78, 3, 10, 0x3F); // stops at the screen edge
  EXPECT_EQ(screen().at(80, 3).attr, 0x3F);
  EXPECT_EQ(screen().at(1, 4).attr, 0x07);
}

TEST_F(WindowTest, CursorOnAndOff) {
  cursor_off();
  EXPECT_FALSE(screen().cursor_visible);
  cursor_on();
  EXPECT_TRUE(screen().cursor_visible);
}

TEST_F(WindowTest, MenuCursorWrapsAndReturnsTheEndingKey) {
  int p = 1;
  keys->push_extended(key::up);
  keys->push_keys("\r");
  menu_cursor(10, 5, 8, 3, p);
  EXPECT_EQ(p, 3);
  EXPECT_EQ(gtools().last_key, key::enter);
  EXPECT_FALSE(gtools().last_extended);
  EXPECT_EQ(screen().at(10, 7).attr, 0x3F);
  EXPECT_EQ(screen().at(17, 7).attr, 0x3F);
  EXPECT_EQ(screen().at(18, 7).attr, 0x07);
  EXPECT_EQ(screen().at(10, 5).attr, 0x1F); // left in the normal attribute

  keys->push_extended(key::down);
  keys->push_extended(key::pgdn);
  menu_cursor(10, 5, 8, 3, p);
  EXPECT_EQ(p, 1);
  EXPECT_EQ(gtools().last_key, key::pgdn);
  EXPECT_TRUE(gtools().last_extended);
  EXPECT_EQ(screen().at(10, 7).attr, 0x1F);
  EXPECT_EQ(screen().at(10, 5).attr, 0x3F);

  // The control keys move too; a plain 'H' (72) is not Up.
  keys->push_keys("\x18\x18\x05H");
  menu_cursor(10, 5, 8, 3, p);
  EXPECT_EQ(p, 2);
  EXPECT_EQ(gtools().last_key, 'H');
  EXPECT_FALSE(gtools().last_extended);

  // At end of input the menu ends as if Esc were pressed.
  menu_cursor(10, 5, 8, 3, p);
  EXPECT_EQ(gtools().last_key, key::esc);
  EXPECT_EQ(p, 2);
}

TEST_F(WindowTest, EditLineKeys) {
  struct script {
    const char* start;
    int width;
    std::vector<int> keys; // 0 is followed by an extended code
    const char* result;
    int last_key;
  };
  const int ext = key::extended;
  const script cases[] = {
      {"", 12, {'a', 'b', 'c', '.', 'm', 'x', 't', 13}, "ABC.MXT", 13},
      {"OLD", 12, {'x', 'y', 8, 27}, "OLD", 27},
      {"AB", 12, {ext, key::left, 'c', 13}, "ACB", 13},
      {"AB", 12, {19, 'c', 13}, "ACB", 13},
      {"ABC", 12, {ext, key::left, ext, key::left, ext, key::ins, 'x', 13}, "AXC", 13},
      {"ABC", 12, {19, 19, 22, 'x', 'y', 'z', 13}, "AXYZ", 13},
      {"ABC", 12, {19, 19, 19, ext, key::del, 13}, "BC", 13},
      {"ABC", 12, {19, 19, 19, 7, 7, 13}, "C", 13},
      {"ABC", 12, {19, 19, 19, 4, 8, 13}, "BC", 13},
      {"ABC", 12, {8, 8, 8, 8, 13}, "", 13},
      {"ABC", 12, {25, 'z', 13}, "Z", 13},
      {"", 3, {'a', 'b', 'c', 'd', 'e', 13}, "ABC", 13},
      {"ABC", 3, {19, 'x', 22, 'y', 13}, "ABY", 13}, // full: no insert, overwrite
      {"ABC", 12, {ext, key::right, ext, key::up, 4, 'd', 13}, "ABCD", 13},
      {"a~", 12, {'{', 13}, "a~{", 13},
      {"KEEP", 12, {25}, "KEEP", 27}, // end of input counts as Esc
  };
  for (const auto& c : cases) {
    auto& k = install_virtual_console();
    for (const int b : c.keys)
      k.keys.push_back(b);
    std::string text = c.start;
    edit_line(text, c.width, 5, 3);
    EXPECT_EQ(text, c.result) << "start " << c.start;
    EXPECT_EQ(gtools().last_key, c.last_key) << "start " << c.start;
    // One pause of 10 ms after every key, an extended key counting once; running out of input
    // reads one more key (Esc).
    const auto pairs = std::count(c.keys.begin(), c.keys.end(), ext);
    const bool ran_out = c.keys.back() != 13 && c.keys.back() != 27;
    EXPECT_EQ(k.delayed_ms, 10 * static_cast<int>(c.keys.size() - pairs + (ran_out ? 1 : 0)))
        << "start " << c.start;
  }
}

TEST_F(WindowTest, EditLineShowsTheFieldInsideTheWindow) {
  open_window(5, 7, 40, 9, colour::yellow, colour::blue, "", 1);
  keys->push_keys("ab");
  keys->push_keys("\r");
  std::string name = "*.MXT";
  edit_line(name, 12, 14, 1);
  EXPECT_EQ(name, "*.MXTAB");
  const auto row = screen().row_text(8);
  EXPECT_EQ(row.substr(18, 12), "*.MXTAB     ");
  EXPECT_EQ(screen().cursor_x, 6 + 13 + 7);
  EXPECT_EQ(screen().cursor_y, 8);
  // Esc shows the old text again.
  keys->push_keys("xyz\x1b");
  edit_line(name, 12, 14, 1);
  EXPECT_EQ(name, "*.MXTAB");
  EXPECT_EQ(screen().row_text(8).substr(18, 12), "*.MXTAB     ");
}

TEST_F(WindowTest, UnframedWindowIsClearedInItsColours) {
  fill_pattern();
  open_window(1, 1, 80, 25, colour::blue, colour::blue, "", 0);
  EXPECT_EQ(screen().at(1, 1), (cell{' ', 0x11}));
  EXPECT_EQ(screen().at(80, 25), (cell{' ', 0x11}));
  EXPECT_EQ(screen().win_x2, 80);
  EXPECT_EQ(con().wherex(), 1);
  EXPECT_EQ(con().wherey(), 1);
}
