#pragma once
// Key input, apart from the display: the PC key codes the programs test for, names for the keys,
// the one table of terminal escape sequences, and the sources keys come from (a terminal,
// standard input of a script or pipe, or a script of keys in tests).
//
// A key reaches a program as the BIOS handed it over: one byte for an ordinary key (Enter 13,
// Esc 27, Backspace 8, the control keys 1..26, code page 437 characters), or 0 followed by the
// code of an extended key (arrows, PgUp, F1, ...). The control-key alternatives of the window
// tools (Ctrl-E up, Ctrl-X down, Ctrl-S left, Ctrl-D right, ...) are plain bytes and pass
// through every source unchanged.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talix {

// Key codes as the programs test for them. read_key returns 0 first for an extended key, then
// its code on the next call.
namespace key {
constexpr int enter = 13;
constexpr int esc = 27;
constexpr int backspace = 8;
constexpr int extended = 0;
// Codes of the extended keys (the byte after 0).
constexpr int up = 72;
constexpr int down = 80;
constexpr int left = 75;
constexpr int right = 77;
constexpr int pgup = 73;
constexpr int pgdn = 81;
constexpr int ins = 82;
constexpr int del = 83;
constexpr int home = 71;
constexpr int end = 79;
constexpr int f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66, f9 = 67,
              f10 = 68;
} // namespace key

// The keys that have a name. Everything else is a character or a control byte.
enum class named_key {
  none,
  enter,
  esc,
  backspace,
  up,
  down,
  left,
  right,
  pgup,
  pgdn,
  home,
  end,
  ins,
  del,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10
};

// One whole key: its code, and whether it came as an extended key (0 and then the code).
struct key_press {
  int code = 0;
  bool extended = false;
  // The key's name, or none for characters, control bytes and unnamed extended keys.
  named_key name() const;
  bool operator==(const key_press&) const = default;
};

// The bytes a named key reaches a program as: one byte, or 0 and the extended code.
std::vector<int> pc_codes(named_key k);
// "F1", "PgUp", "Enter", ... for messages and test output; "" for none.
std::string_view key_name_text(named_key k);

// The escape sequences terminals send for the extended keys: the one table of them. An entry
// with a letter as final byte stands for ESC [ letter and ESC O letter (a terminal in cursor-key
// application mode sends the second); modifier parameters (ESC [ 1 ; 5 C for Ctrl-Right) do not
// change the key. An entry with '~' stands for ESC [ number ~.
struct escape_key {
  char final; // 'A'..'Z' or '~'
  int number; // the number before '~'; 0 for letter entries
  int code;   // PC code of the extended key
};
std::span<const escape_key> escape_keys();
// The byte strings of one entry, as a terminal sends them without modifiers.
std::vector<std::string> escape_sequences(const escape_key& k);

// Turns the bytes a terminal or a pipe sends for one key into PC key codes (Enter 13,
// Backspace 8, Esc 27, 0 + code for extended keys, code page 437 for UTF-8 characters).
// `used` is how many bytes the key took; 0 means the bytes are an incomplete key and more must
// be read (at end of input, call again with complete = true). Unknown escape sequences are taken
// whole and give no key.
struct decoded_key {
  std::vector<int> codes;
  std::size_t used = 0;
};
decoded_key decode_key_bytes(std::string_view bytes, bool complete);

// Shows the line typed so far (code page 437) while a source reads a line key by key.
using line_echo = std::function<void(std::string_view typed)>;

// Where keys come from. The console asks its display to show the screen before it waits, then
// reads from here.
class key_source {
public:
  virtual ~key_source() = default;
  // Blocks until a key is there; the next byte of the key queue, or nullopt at end of input.
  virtual std::optional<int> read_key() = 0;
  // Whether a key is waiting. At end of input this is true, so a caller reads the end.
  virtual bool key_pressed() = 0;
  // One line of input without its line end (code page 437), or nullopt at end of input.
  virtual std::optional<std::string> read_line(const line_echo& echo) = 0;
};

// Reads a line key by key from `keys`: printable keys are added (up to 255), Backspace takes the
// last one back, extended keys are ignored, Enter ends the line; `echo` sees the line after each
// key. At end of input the line typed so far is the line, or nullopt when nothing was typed.
std::optional<std::string> read_line_by_keys(key_source& keys, const line_echo& echo);

// Keys from a script, for tests: read_key hands out `keys`, read_line hands out `lines`.
class scripted_keys : public key_source {
public:
  std::deque<int> keys;          // bytes read_key hands out
  std::deque<std::string> lines; // lines read_line hands out
  int waits = 0;                 // read_key calls
  void push_keys(std::string_view bytes);
  void push_extended(int code) { keys.push_back(0), keys.push_back(code); }
  void push(named_key k);

  std::optional<int> read_key() override;
  bool key_pressed() override { return !keys.empty(); }
  std::optional<std::string> read_line(const line_echo& echo) override;
};

// Keys and lines from standard input, for scripts and pipes: escape sequences of the extended
// keys are decoded (an Esc whose sequence does not follow within 50 ms is the Esc key), a line
// end is Enter, lines arrive in UTF-8 and are handed out in code page 437.
std::unique_ptr<key_source> make_line_keys();

} // namespace talix
