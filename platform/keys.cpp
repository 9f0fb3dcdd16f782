#include "keys.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

#include "cp437.h"

namespace talix {

namespace {

struct key_entry {
  named_key name;
  int code;
  bool extended;
  std::string_view text;
};

// Every named key with the bytes it reaches a program as.
constexpr key_entry named_keys[] = {
    {named_key::enter, key::enter, false, "Enter"},
    {named_key::esc, key::esc, false, "Esc"},
    {named_key::backspace, key::backspace, false, "Backspace"},
    {named_key::up, key::up, true, "Up"},
    {named_key::down, key::down, true, "Down"},
    {named_key::left, key::left, true, "Left"},
    {named_key::right, key::right, true, "Right"},
    {named_key::pgup, key::pgup, true, "PgUp"},
    {named_key::pgdn, key::pgdn, true, "PgDn"},
    {named_key::home, key::home, true, "Home"},
    {named_key::end, key::end, true, "End"},
    {named_key::ins, key::ins, true, "Ins"},
    {named_key::del, key::del, true, "Del"},
    {named_key::f1, key::f1, true, "F1"},
    {named_key::f2, key::f2, true, "F2"},
    {named_key::f3, key::f3, true, "F3"},
    {named_key::f4, key::f4, true, "F4"},
    {named_key::f5, key::f5, true, "F5"},
    {named_key::f6, key::f6, true, "F6"},
    {named_key::f7, key::f7, true, "F7"},
    {named_key::f8, key::f8, true, "F8"},
    {named_key::f9, key::f9, true, "F9"},
    {named_key::f10, key::f10, true, "F10"},
};

const key_entry* entry_of(named_key k) {
  for (const auto& e : named_keys)
    if (e.name == k) return &e;
  return nullptr;
}

// The escape sequences of the extended keys. xterm and its kin send ESC [ letter (ESC O letter
// in application mode) for the cursor keys, Home, End and F1..F4; the VT220 editing keys and the
// function keys come as ESC [ number ~, where Home and End have two numbers each (1/7 and 4/8:
// VT220 Find/Select and rxvt) and F1..F5 are 11..15, F6..F10 17..21 (16 was never used).
constexpr escape_key escape_table[] = {
    {'A', 0, key::up},   {'B', 0, key::down}, {'C', 0, key::right}, {'D', 0, key::left},
    {'H', 0, key::home}, {'F', 0, key::end},  {'P', 0, key::f1},    {'Q', 0, key::f2},
    {'R', 0, key::f3},   {'S', 0, key::f4},   {'~', 1, key::home},  {'~', 7, key::home},
    {'~', 4, key::end},  {'~', 8, key::end},  {'~', 2, key::ins},   {'~', 3, key::del},
    {'~', 5, key::pgup}, {'~', 6, key::pgdn}, {'~', 11, key::f1},   {'~', 12, key::f2},
    {'~', 13, key::f3},  {'~', 14, key::f4},  {'~', 15, key::f5},   {'~', 17, key::f6},
    {'~', 18, key::f7},  {'~', 19, key::f8},  {'~', 20, key::f9},   {'~', 21, key::f10},
};

// The PC code behind the final byte (and number) of a control sequence; -1 for none.
int escape_code(char final, int number) {
  for (const auto& e : escape_table)
    if (e.final == final && (final != '~' || e.number == number)) return e.code;
  return -1;
}

} // namespace

named_key key_press::name() const {
  for (const auto& e : named_keys)
    if (e.code == code && e.extended == extended) return e.name;
  return named_key::none;
}

std::vector<int> pc_codes(named_key k) {
  const key_entry* e = entry_of(k);
  if (e == nullptr) return {};
  if (e->extended) return {key::extended, e->code};
  return {e->code};
}

std::string_view key_name_text(named_key k) {
  const key_entry* e = entry_of(k);
  return e ? e->text : std::string_view{};
}

std::span<const escape_key> escape_keys() {
  return escape_table;
}

std::vector<std::string> escape_sequences(const escape_key& k) {
  if (k.final == '~') return {"\x1b[" + std::to_string(k.number) + "~"};
  return {std::string("\x1b[") + k.final, std::string("\x1bO") + k.final};
}

decoded_key decode_key_bytes(std::string_view bytes, bool complete) {
  decoded_key k;
  if (bytes.empty()) return k;
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b == '\r') {
    if (bytes.size() == 1 && !complete) return k;
    k.codes = {key::enter};
    k.used = bytes.size() >= 2 && bytes[1] == '\n' ? 2 : 1;
    return k;
  }
  if (b == '\n') return {{key::enter}, 1};
  if (b == 0x7F) return {{key::backspace}, 1};
  if (b == 0x1B) {
    if (bytes.size() == 1) return complete ? decoded_key{{key::esc}, 1} : k;
    if (bytes[1] != '[' && bytes[1] != 'O') return {{key::esc}, 1};
    // A control sequence: parameters, then one final byte.
    std::size_t i = 2;
    int param = 0;
    bool modifier = false; // what follows ';' (Shift, Ctrl) does not change the key
    while (i < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';')) {
      if (bytes[i] == ';')
        modifier = true;
      else if (!modifier && param < 1000)
        param = param * 10 + (bytes[i] - '0');
      ++i;
    }
    if (i >= bytes.size()) {
      if (!complete) return k;
      return {{key::esc}, 1};
    }
    k.used = i + 1;
    if (const int code = escape_code(bytes[i], param); code >= 0) k.codes = {key::extended, code};
    return k; // unknown sequences are swallowed whole
  }
  if (b >= 0xC0) {
    const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (bytes.size() < len && !complete) return k;
    const std::size_t n = std::min(len, bytes.size());
    const std::string cp437 = from_utf8(bytes.substr(0, n));
    k.used = n;
    if (!cp437.empty()) k.codes = {static_cast<unsigned char>(cp437[0])};
    return k;
  }
  return {{b}, 1};
}

std::optional<std::string> read_line_by_keys(key_source& keys, const line_echo& echo) {
  std::string line; // code page 437
  for (;;) {
    const auto k = keys.read_key();
    if (!k) {
      if (line.empty()) return std::nullopt;
      return line;
    }
    if (*k == key::extended) {
      keys.read_key();
      continue;
    }
    if (*k == key::enter) return line;
    if (*k == key::backspace) {
      if (!line.empty()) line.pop_back();
    } else if (*k >= 32 && line.size() < 255) {
      line += static_cast<char>(*k);
    }
    if (echo) echo(line);
  }
}

void scripted_keys::push_keys(std::string_view bytes) {
  for (const char c : bytes)
    keys.push_back(static_cast<unsigned char>(c));
}

void scripted_keys::push(named_key k) {
  for (const int code : pc_codes(k))
    keys.push_back(code);
}

std::optional<int> scripted_keys::read_key() {
  ++waits;
  if (keys.empty()) return std::nullopt;
  const int k = keys.front();
  keys.pop_front();
  return k;
}

std::optional<std::string> scripted_keys::read_line(const line_echo&) {
  if (lines.empty()) return std::nullopt;
  std::string l = lines.front();
  lines.pop_front();
  return l;
}

namespace {

// How long the rest of an escape sequence may take to arrive before Esc counts as a key.
constexpr int escape_wait_ms = 50;

class line_keys : public key_source {
public:
  std::optional<int> read_key() override {
    while (pending_.empty()) {
      decoded_key k = decode_key_bytes(in_, at_eof_);
      if (k.used == 0) {
        if (at_eof_) return std::nullopt;
        // A key that has begun gets a moment to complete; a fresh wait blocks.
        if (fill(in_.empty() ? -1 : escape_wait_ms) == 0) {
          k = decode_key_bytes(in_, true);
          if (k.used == 0) continue;
        } else {
          continue;
        }
      }
      in_.erase(0, k.used);
      pending_.insert(pending_.end(), k.codes.begin(), k.codes.end());
    }
    const int k = pending_.front();
    pending_.pop_front();
    return k;
  }

  bool key_pressed() override {
    if (!pending_.empty() || !in_.empty() || at_eof_) return true;
    fill(0);
    return !in_.empty() || at_eof_;
  }

  std::optional<std::string> read_line(const line_echo&) override {
    for (;;) {
      const auto nl = in_.find('\n');
      if (nl != std::string::npos) {
        std::string line = in_.substr(0, nl);
        in_.erase(0, nl + 1);
        return finish_line(std::move(line));
      }
      if (at_eof_) {
        if (in_.empty()) return std::nullopt;
        return finish_line(std::exchange(in_, {}));
      }
      fill(-1);
    }
  }

private:
  static std::string finish_line(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Typed text arrives in UTF-8; inside the programs it is code page 437.
    return from_utf8(line);
  }

  // Reads what standard input has, waiting up to timeout_ms (-1: until something comes).
  // Returns the number of bytes read; 0 on timeout or end of input (at_eof_ tells which).
  std::size_t fill(int timeout_ms) {
    pollfd p{0, POLLIN, 0};
    int r;
    do {
      r = ::poll(&p, 1, timeout_ms);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return 0;
    char buf[4096];
    ssize_t n;
    do {
      n = ::read(0, buf, sizeof buf);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      at_eof_ = true;
      return 0;
    }
    in_.append(buf, static_cast<std::size_t>(n));
    return static_cast<std::size_t>(n);
  }

  bool at_eof_ = false;
  std::string in_;
  std::deque<int> pending_;
};

} // namespace

std::unique_ptr<key_source> make_line_keys() {
  return std::make_unique<line_keys>();
}

} // namespace talix
