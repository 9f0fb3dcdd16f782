#include "numtext.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace talix {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
} // namespace

std::optional<double> parse_number(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  const std::size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && is_digit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && is_digit(text[i])) ++i, ++digits;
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
  const std::string number(text.substr(start, i - start));
  const double value = std::strtod(number.c_str(), nullptr);
  if (std::isinf(value)) return std::nullopt;
  return value;
}

std::optional<long> parse_integer(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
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

double round_half_away(double value) { return std::round(value); }

std::string format_fixed(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  const double scale = std::pow(10.0, decimals);
  double rounded = round_half_away(value * scale) / scale;
  if (rounded == 0.0) rounded = 0.0; // no "-0.00"
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
  return pad_left(buf, width);
}

std::string format_int(long value, int width) { return pad_left(std::to_string(value), width); }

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
