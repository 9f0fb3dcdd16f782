#include "numtext.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace talix {

namespace {
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
} // namespace

std::optional<double> parse_number(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ')
    ++i;
  const std::size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && is_digit(text[i]))
    ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && is_digit(text[i]))
      ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    long magnitude = 0;
    while (i < n && is_digit(text[i])) {
      if (magnitude < 100000) magnitude = magnitude * 10 + (text[i] - '0');
      ++i, ++exp_digits;
    }
    if (exp_digits == 0 || magnitude >= 4999) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  // The text is a number by the rule; from_chars gives its nearest double as strtod does, without
  // a copy. What it declines (a leading +, results beyond the range) goes to strtod.
  const std::string_view number = text.substr(start, i - start);
  double value = 0;
  const std::size_t skip = number.front() == '+' ? 1 : 0;
  const auto [end, ec] =
      std::from_chars(number.data() + skip, number.data() + number.size(), value);
  if (ec != std::errc{} || end != number.data() + number.size())
    value = std::strtod(std::string(number).c_str(), nullptr);
  if (std::isinf(value)) return std::nullopt;
  return value;
}

std::optional<double> parse_argument_number(std::string_view text) {
  const auto comma = text.find(',');
  if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos ||
      text.find('.') != std::string_view::npos)
    return parse_number(text);
  std::string with_point(text);
  with_point[comma] = '.';
  return parse_number(with_point);
}

std::optional<long> parse_integer(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == n) return std::nullopt;
  long value = 0;
  for (; i < n; ++i) {
    if (!is_digit(text[i])) return std::nullopt;
    if (value > 100000000000L) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

double round_half_away(double value) {
  return std::round(value);
}

std::string format_fixed(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%f", value);
    return pad_left(buf, width);
  }
  // Most values have few decimals. When a text with `decimals` decimals reads back as the value,
  // it is the shortest text rounded: below 2^52 units of the last decimal no other text of that
  // many decimals lies as close, and a shorter one would be it. That text is written at once.
  constexpr double powers_of_ten[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (decimals <= 15) {
    const double scale = powers_of_ten[decimals];
    const double units = std::round(std::fabs(value) * scale);
    if (units < 4503599627370496.0 && units / scale == std::fabs(value)) {
      char digits[32];
      const auto [end, ec] =
          std::to_chars(digits, digits + sizeof digits, static_cast<unsigned long long>(units));
      std::string_view text(digits, static_cast<std::size_t>(end - digits));
      const auto kept = static_cast<std::size_t>(decimals);
      std::string out;
      if (value < 0) out += '-';
      if (text.size() <= kept) {
        out += '0';
        if (kept > 0) out += '.';
        out.append(kept - text.size(), '0');
        out += text;
      } else {
        out += text.substr(0, text.size() - kept);
        if (kept > 0) {
          out += '.';
          out += text.substr(text.size() - kept);
        }
      }
      return pad_left(out, width);
    }
  }
  // The shortest decimal text that reads back as this value: the digits a number typed into a
  // table was written with, whereas its binary value may lie just below a half (2.675 is held
  // as 2.67499999...). Rounding these digits as decimal text gives what the reader expects, and
  // a value binary holds exactly has exactly its own digits, so it rounds as before.
  char buf[400];
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
  if (ec != std::errc{}) return pad_left("?", width);
  const std::string_view text(buf, static_cast<std::size_t>(end - buf));
  const auto point = text.find('.');
  std::string digits(text.substr(0, point)); // the whole part, then the kept decimals
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  const auto kept = static_cast<std::size_t>(decimals);
  digits += fraction.substr(0, std::min(kept, fraction.size()));
  digits.append(kept - std::min(kept, fraction.size()), '0');
  // Halves away from zero: the first dropped digit decides.
  if (fraction.size() > kept && fraction[kept] >= '5') {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9')
      digits[--i] = '0';
    if (i == 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[i - 1];
  }
  const std::size_t whole = digits.size() - kept;
  std::string out;
  // Every negative value keeps its sign, also one that rounds to zero ("-0.0"), as the files the
  // programs wrote always had it; an exact zero (also -0.0) has none.
  if (value < 0) out += '-';
  out.append(digits, 0, whole);
  if (kept > 0) {
    out += '.';
    out.append(digits, whole, kept);
  }
  return pad_left(out, width);
}

namespace {

constexpr double exact_powers_of_ten[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                          1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

// Appends `text` right-aligned in `width`.
void append_padded(std::string& out, std::string_view text, int width) {
  if (static_cast<int>(text.size()) < width) out.append(width - text.size(), ' ');
  out += text;
}

} // namespace

// format_fixed rounds the shortest text that reads back as the value. Where a unit of the last
// decimal is far wider than the value's rounding interval (below 2^31 units), that comes to this:
// the value rounds up past the half h between two outputs exactly when it is at least the double
// nearest h, which is the correctly rounded quotient of two exact doubles, h * 10^(decimals + 1)
// and 10^(decimals + 1). Equal, h itself is the shortest text of the value and rounds away from
// zero; greater or smaller, every text that reads back as the value lies on the same side of h.
void append_fixed(std::string& out, double value, int width, int decimals) {
  const double a = std::fabs(value);
  if (decimals < 0 || decimals > 15 || !(a * exact_powers_of_ten[decimals] < 2147483648.0)) {
    out += format_fixed(value, width, decimals);
    return;
  }
  const double half_scale = exact_powers_of_ten[decimals + 1];
  const auto half_above = [half_scale](std::uint64_t units) {
    return static_cast<double>((2 * units + 1) * 5) / half_scale;
  };
  const double scaled = a * exact_powers_of_ten[decimals];
  auto units = static_cast<std::uint64_t>(scaled + 0.5);
  // Below 2^31 units the scaled value and the doubles nearest the halves are each within 2^-23
  // units of their exact values, so a value more than 1e-6 units from a half rounds the plain
  // way; only those near a half need the comparison with the half's double.
  const double from_half = scaled - static_cast<double>(static_cast<std::uint64_t>(scaled)) - 0.5;
  if (!(std::fabs(from_half) > 1e-6)) {
    while (a >= half_above(units))
      ++units;
    while (units > 0 && a < half_above(units - 1))
      --units;
  }
  // The digits from the last one backwards, with the point after `decimals` of them, then the
  // sign and the blanks of the width, so the whole field goes to `out` in one append.
  char text[64];
  char* p = text + sizeof text;
  for (int i = 0; i < decimals; ++i, units /= 10)
    *--p = static_cast<char>('0' + units % 10);
  if (decimals > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units > 0);
  // Every negative value keeps its sign, also one that rounds to zero; zero itself has none.
  if (value < 0) *--p = '-';
  const char* const end = text + sizeof text;
  while (end - p < width && p > text)
    *--p = ' ';
  append_padded(out, {p, static_cast<std::size_t>(end - p)}, width);
}

void append_int(std::string& out, long value, int width) {
  char text[24];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  const auto length = static_cast<int>(end - text);
  if (length < width && width <= 40) {
    // The blanks and the digits in one append.
    char field[40];
    std::memset(field, ' ', static_cast<std::size_t>(width - length));
    std::memcpy(field + (width - length), text, static_cast<std::size_t>(length));
    out.append(field, static_cast<std::size_t>(width));
    return;
  }
  append_padded(out, {text, static_cast<std::size_t>(length)}, width);
}

std::string format_int(long value, int width) {
  return pad_left(std::to_string(value), width);
}

std::string pad_left(std::string_view text, int width) {
  std::string out;
  if (static_cast<int>(text.size()) < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

std::string pad_right(std::string_view text, int width) {
  std::string out(text);
  if (static_cast<int>(out.size()) < width) out.append(width - out.size(), ' ');
  return out;
}

} // namespace talix
