// Key input: the PC codes of terminal bytes, the escape-sequence table, named keys, and the
// scripted, line and key-by-key sources behind the console's read_key and read_line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console.h"
#include "keys.h"

using namespace talix;

namespace {

// Standard input read from a pipe holding `bytes` (closed behind them), for the line key
// source; the real standard input comes back with the object.
class piped_stdin {
public:
  explicit piped_stdin(const std::string& bytes) : saved_(::dup(0)) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    if (::write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("write");
    ::close(fds[1]);
    ::dup2(fds[0], 0);
    ::close(fds[0]);
  }
  ~piped_stdin() {
    ::dup2(saved_, 0);
    ::close(saved_);
  }
  piped_stdin(const piped_stdin&) = delete;
  piped_stdin& operator=(const piped_stdin&) = delete;

private:
  int saved_;
};

} // namespace

TEST(Keys, BytesDecodeToPcCodes) {
  struct row {
    std::string bytes;
    bool complete;
    std::vector<int> codes;
    std::size_t used;
  };
  const row rows[] = {
      {"a", false, {'a'}, 1},
      {"\r\n", false, {13}, 2},
      {"\r", false, {}, 0}, // a line end may follow
      {"\r", true, {13}, 1},
      {"\rx", false, {13}, 1},
      {"\n", false, {13}, 1},
      {"\x7f", false, {8}, 1},
      {"\x08", false, {8}, 1},
      {"\x05", false, {5}, 1},
      {"\x1b", false, {}, 0},
      {"\x1b", true, {27}, 1},
      {"\x1bq", false, {27}, 1},
      {"\x1b[A", false, {0, 72}, 3},
      {"\x1bOB", false, {0, 80}, 3},
      {"\x1b[D", false, {0, 75}, 3},
      {"\x1b[1;5C", false, {0, 77}, 6},
      {"\x1b[5~", false, {0, 73}, 4},
      {"\x1b[6~", false, {0, 81}, 4},
      {"\x1b[2~", false, {0, 82}, 4},
      {"\x1b[3~x", false, {0, 83}, 4},
      {"\x1b[3;2~", false, {0, 83}, 6},
      {"\x1b[1~", false, {0, 71}, 4},
      {"\x1b[H", false, {0, 71}, 3},
      {"\x1b[4~", false, {0, 79}, 4},
      {"\x1bOP", false, {0, 59}, 3},
      {"\x1b[21~", false, {0, 68}, 5},
      {"\x1b[99~", false, {}, 5}, // unknown: swallowed
      {"\x1b[", false, {}, 0},
      {"\x1b[5", false, {}, 0},
      {"\x1b[5", true, {27}, 1},
      {"\xc3\xa4", false, {0x84}, 2},
      {"\xc3", false, {}, 0},
      {"\xe2\x95\x94", false, {201}, 3},
  };
  for (const auto& r : rows) {
    const auto k = decode_key_bytes(r.bytes, r.complete);
    EXPECT_EQ(k.codes, r.codes) << testing::PrintToString(r.bytes);
    EXPECT_EQ(k.used, r.used) << testing::PrintToString(r.bytes);
  }
}

TEST(Keys, EscapeTableDecodesEverySequence) {
  // Every sequence a terminal sends for a key of the table, written out by hand.
  struct row {
    std::string bytes;
    int code;
  };
  const std::vector<row> rows = {
      {"\x1b[A", key::up},    {"\x1bOA", key::up},    {"\x1b[B", key::down},
      {"\x1bOB", key::down},  {"\x1b[C", key::right}, {"\x1bOC", key::right},
      {"\x1b[D", key::left},  {"\x1bOD", key::left},  {"\x1b[H", key::home},
      {"\x1bOH", key::home},  {"\x1b[F", key::end},   {"\x1bOF", key::end},
      {"\x1b[1~", key::home}, {"\x1b[7~", key::home}, {"\x1b[4~", key::end},
      {"\x1b[8~", key::end},  {"\x1b[2~", key::ins},  {"\x1b[3~", key::del},
      {"\x1b[5~", key::pgup}, {"\x1b[6~", key::pgdn}, {"\x1bOP", key::f1},
      {"\x1b[P", key::f1},    {"\x1bOQ", key::f2},    {"\x1b[Q", key::f2},
      {"\x1bOR", key::f3},    {"\x1b[R", key::f3},    {"\x1bOS", key::f4},
      {"\x1b[S", key::f4},    {"\x1b[11~", key::f1},  {"\x1b[12~", key::f2},
      {"\x1b[13~", key::f3},  {"\x1b[14~", key::f4},  {"\x1b[15~", key::f5},
      {"\x1b[17~", key::f6},  {"\x1b[18~", key::f7},  {"\x1b[19~", key::f8},
      {"\x1b[20~", key::f9},  {"\x1b[21~", key::f10},
  };
  for (const auto& r : rows) {
    const auto k = decode_key_bytes(r.bytes, false);
    EXPECT_EQ(k.codes, (std::vector<int>{0, r.code})) << testing::PrintToString(r.bytes);
    EXPECT_EQ(k.used, r.bytes.size()) << testing::PrintToString(r.bytes);
    // Shift, Ctrl and Alt come as a parameter after ';' and leave the key as it is.
    std::string modified = r.bytes;
    if (modified[1] == '[') {
      const bool numbered = modified.back() == '~';
      modified.insert(modified.size() - 1, numbered ? ";5" : "1;5");
      EXPECT_EQ(decode_key_bytes(modified, false).codes, (std::vector<int>{0, r.code}))
          << testing::PrintToString(modified);
    }
  }
  // The table the terminal is taught holds exactly these sequences.
  std::vector<std::string> taught;
  for (const auto& k : escape_keys())
    for (const auto& s : escape_sequences(k))
      taught.push_back(s);
  std::vector<std::string> listed;
  for (const auto& r : rows)
    listed.push_back(r.bytes);
  std::sort(taught.begin(), taught.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(taught, listed);
  // Numbers between the known ones name no key.
  for (const char* unknown : {"\x1b[9~", "\x1b[16~", "\x1b[22~", "\x1b[E"}) {
    EXPECT_TRUE(decode_key_bytes(unknown, false).codes.empty()) << testing::PrintToString(unknown);
  }
}

TEST(Keys, NamedKeysAndTheirPcCodes) {
  struct row {
    named_key name;
    std::vector<int> codes;
    const char* text;
  };
  const row rows[] = {
      {named_key::enter, {13}, "Enter"},        {named_key::esc, {27}, "Esc"},
      {named_key::backspace, {8}, "Backspace"}, {named_key::up, {0, 72}, "Up"},
      {named_key::down, {0, 80}, "Down"},       {named_key::left, {0, 75}, "Left"},
      {named_key::right, {0, 77}, "Right"},     {named_key::pgup, {0, 73}, "PgUp"},
      {named_key::pgdn, {0, 81}, "PgDn"},       {named_key::home, {0, 71}, "Home"},
      {named_key::end, {0, 79}, "End"},         {named_key::ins, {0, 82}, "Ins"},
      {named_key::del, {0, 83}, "Del"},         {named_key::f1, {0, 59}, "F1"},
      {named_key::f2, {0, 60}, "F2"},           {named_key::f3, {0, 61}, "F3"},
      {named_key::f4, {0, 62}, "F4"},           {named_key::f5, {0, 63}, "F5"},
      {named_key::f6, {0, 64}, "F6"},           {named_key::f7, {0, 65}, "F7"},
      {named_key::f8, {0, 66}, "F8"},           {named_key::f9, {0, 67}, "F9"},
      {named_key::f10, {0, 68}, "F10"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(pc_codes(r.name), r.codes) << r.text;
    EXPECT_EQ(key_name_text(r.name), r.text);
    const key_press k = r.codes.size() == 2 ? key_press{r.codes[1], true} : key_press{r.codes[0]};
    EXPECT_EQ(k.name(), r.name) << r.text;
  }
  // Characters, the control-key alternatives and extended codes without a name have none; the
  // byte of an extended code is no extended key.
  for (const key_press k : {key_press{'a'}, key_press{5}, key_press{24}, key_press{19},
                            key_press{72}, key_press{59}, key_press{84, true}}) {
    EXPECT_EQ(k.name(), named_key::none) << k.code << k.extended;
  }
  EXPECT_TRUE(pc_codes(named_key::none).empty());
}

TEST(Keys, ScriptedKeysGiveTheNamedFKeys) {
  auto& v = install_virtual_console();
  const named_key fkeys[] = {named_key::f1, named_key::f2, named_key::f3, named_key::f4,
                             named_key::f5, named_key::f6, named_key::f7, named_key::f8,
                             named_key::f9, named_key::f10};
  for (const named_key k : fkeys)
    v.push(k);
  v.push(named_key::home);
  v.push(named_key::end);
  v.push(named_key::ins);
  v.push(named_key::del);
  v.push_keys("\x05q");
  for (int i = 0; i < 10; ++i) {
    const key_press k = con().read_key_press();
    EXPECT_EQ(k, (key_press{key::f1 + i, true}));
    EXPECT_EQ(k.name(), fkeys[i]);
  }
  for (const named_key k : {named_key::home, named_key::end, named_key::ins, named_key::del})
    EXPECT_EQ(con().read_key_press().name(), k);
  // Ctrl-E comes through as its byte, for the window tools that take it for Up.
  EXPECT_EQ(con().read_key_press(), (key_press{5, false}));
  // The CRT call underneath hands out the bytes one by one.
  v.push(named_key::f10);
  EXPECT_EQ(con().read_key(), 'q');
  EXPECT_EQ(con().read_key(), key::extended);
  EXPECT_EQ(con().read_key(), key::f10);
  EXPECT_FALSE(con().input_ended());
  // An extended key cut off by the end of input is Esc, and the input has ended.
  v.keys.push_back(0);
  EXPECT_EQ(con().read_key_press(), (key_press{key::esc, false}));
  EXPECT_TRUE(con().input_ended());
}

TEST(Keys, LineReadKeyByKey) {
  struct row {
    std::string keys;
    std::optional<std::string> line;
    std::vector<std::string> echoes;
  };
  const row rows[] = {
      {"ab\bc\r", "ac", {"a", "ab", "a", "ac"}},
      // Extended keys are passed over, control bytes add nothing but are echoed.
      {std::string("x\0Ky\x05\r", 6), "xy", {"x", "xy", "xy"}},
      {"\b\r", "", {""}},
      // The end of input ends the line typed so far; with nothing typed there is no line.
      {"ab", "ab", {"a", "ab"}},
      {"", std::nullopt, {}},
  };
  for (const auto& r : rows) {
    scripted_keys keys;
    keys.push_keys(r.keys);
    std::vector<std::string> echoes;
    const auto line =
        read_line_by_keys(keys, [&](std::string_view typed) { echoes.emplace_back(typed); });
    EXPECT_EQ(line, r.line) << testing::PrintToString(r.keys);
    EXPECT_EQ(echoes, r.echoes) << testing::PrintToString(r.keys);
  }
  // A line holds at most 255 characters.
  scripted_keys keys;
  keys.push_keys(std::string(300, 'z') + "\r");
  EXPECT_EQ(read_line_by_keys(keys, nullptr), std::string(255, 'z'));
}

TEST(Keys, LineSourceReadsKeysAndLinesFromStandardInput) {
  piped_stdin in("\x1b[15~\x1bOQa\x05\r\nZeile zwei \xc3\xa4\r\nrest\x1b");
  auto keys = make_line_keys();
  const std::vector<int> want = {0, key::f5, 0, key::f2, 'a', 5, key::enter};
  std::vector<int> got;
  for (std::size_t i = 0; i < want.size(); ++i)
    got.push_back(keys->read_key().value_or(-1));
  EXPECT_EQ(got, want);
  EXPECT_EQ(keys->read_line(nullptr), "Zeile zwei \x84");
  // A lone Esc at the end of the input is the Esc key; after it the input has ended.
  EXPECT_EQ(keys->read_key(), 'r');
  EXPECT_EQ(keys->read_key(), 'e');
  EXPECT_EQ(keys->read_key(), 's');
  EXPECT_EQ(keys->read_key(), 't');
  EXPECT_TRUE(keys->key_pressed());
  EXPECT_EQ(keys->read_key(), key::esc);
  EXPECT_EQ(keys->read_key(), std::nullopt);
  EXPECT_EQ(keys->read_line(nullptr), std::nullopt);
}
