#pragma once
// What the text-screen programs share for the screen: the stop with a numbered error, the cursor,
// and framed, shadowed windows with a menu cursor and a line editor.
#include <cstdint>
#include <string>
#include <string_view>

namespace talix {

// Which edition of the error table _halt uses: RESGRAPH and PACKCAT carry earlier ones.
enum class halt_edition { current, resgraph, packcat };
void set_halt_edition(halt_edition edition);

// The text of a numbered error in the current edition ("" when the code has none).
std::string halt_text(int code);

// Shows the numbered error in rows 3..7 (in the attribute of program start, light grey on black),
// waits for a key unless no_wait_after_error is set, and ends the program with code c.
[[noreturn]] void _halt(int c);

struct gtools_state {
  std::uint8_t normal = 0x1F; // white on blue
  std::uint8_t invers = 0x3F; // white on cyan
  bool no_wait_after_error = false;
  int last_key = 0; // the key that ended menu_cursor or edit_line
  // last_key is the second code of an extended key (key::right, key::pgdn, ...).
  bool last_extended = false;
};
gtools_state& gtools();

// The attribute of text colour tcol on background bcol (0..7); a text colour above 15 blinks,
// as the console's textcolor has it.
std::uint8_t attr_of(int tcol, int bcol);

void cursor_on();
void cursor_off();
// Opens a window above the current one; an impossible rectangle is refused silently.
void open_window(int x1, int y1, int x2, int y2, int tcol, int bcol, std::string_view title,
                 int framed);
void close_window();
void fill_window(int tcol, int bcol);
void paint_bar(int x, int y, int width, std::uint8_t attr);
// Moves a bar in the `invers` attribute over n rows (Up/Ctrl-E, Down/Ctrl-X, wrapping); a row
// it leaves gets the `normal` attribute. Any other key ends it and lands in last_key.
void menu_cursor(int x, int y1, int width, int n, int& p);
// Edits text (at most width characters, typed letters in capitals) at column x, row y of the
// current window. Enter hands the text back, Esc keeps it as it was; both end in last_key.
void edit_line(std::string& text, int width, int x, int y);
// Number of windows open above the whole screen.
int open_window_count();

} // namespace talix
