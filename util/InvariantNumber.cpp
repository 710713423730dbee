/*
 * Reads and writes numbers in one fixed notation, whatever the process locale. Parsing trims the
 * text, takes off the sign, checks and cleans the rest, and leaves the conversion of reals to
 * from_chars. Formatting takes the shortest digits that read back to the same value and lays them
 * out in fixed or exponent form. Text that does not fit the grammar gives nullopt rather than a
 * partial number.
 */
#include "util/InvariantNumber.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace Util::Invariant {

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

// Folds ASCII letters only; other bytes must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Splits off the sign; true for a minus.
bool TakeSign(std::string_view& s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    bool negative = s.front() == '-';
    s.remove_prefix(1);
    return negative;
  }
  return false;
}

// The number without its group separators, checked against the grammar
//   digits-with-groups ["." digits] [("e"|"E") [sign] digits]
// with at least one digit before the exponent. Empty when the text does not match.
std::string CleanNumber(std::string_view s, bool allowExponent) {
  std::string out;
  size_t i = 0;
  int mantissaDigits = 0;
  // A comma needs a digit before it, but the size of the groups is not checked: "1,2,3" reads as
  // 123 and ",5" is refused.
  while (i < s.size() && (IsDigit(s[i]) || (s[i] == ',' && mantissaDigits > 0))) {
    if (s[i] != ',') {
      out += s[i];
      ++mantissaDigits;
    }
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    out += '.';
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      out += s[i++];
      ++mantissaDigits;
    }
  }
  // "5." and ".5" pass, a lone "." does not.
  if (mantissaDigits == 0) return {};
  if (i < s.size() && allowExponent && (s[i] == 'e' || s[i] == 'E')) {
    out += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
    int exponentDigits = 0;
    while (i < s.size() && IsDigit(s[i])) {
      out += s[i++];
      ++exponentDigits;
    }
    if (exponentDigits == 0) return {};
  }
  // Any remaining character refuses the text, including an exponent where none is allowed.
  if (i != s.size()) return {};
  return out;
}

template <class T>
std::optional<T> ParseReal(std::string_view text, bool allowExponent) {
  std::string_view s = Trim(text);
  // The sign is kept aside and applied at the end, because from_chars does not accept a leading
  // plus.
  bool negative = TakeSign(s);
  // The flag also governs the special words, so ParseDecimal refuses "Infinity" and "NaN".
  if (allowExponent) {
    if (EqualsIgnoreCase(s, "Infinity") || s == "\u221E") {
      return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    }
    if (EqualsIgnoreCase(s, "NaN")) return std::numeric_limits<T>::quiet_NaN();
  }
  std::string clean = CleanNumber(s, allowExponent);
  if (clean.empty()) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value, std::chars_format::general);
  if (end != clean.data() + clean.size()) return std::nullopt;
  // from_chars reports overflow and underflow with the same code and leaves value untouched, so a
  // wider type decides which it was. As a float, "1e50" becomes infinity and "1e-60" becomes zero;
  // text beyond even long double's range is refused.
  if (ec == std::errc::result_out_of_range) {
    // Too large reads as infinity and too small as zero, as the game's number texts always did.
    long double wide = 0;
    auto [wideEnd, wideEc] = std::from_chars(clean.data(), clean.data() + clean.size(), wide);
    if (wideEc != std::errc() || wideEnd != clean.data() + clean.size()) return std::nullopt;
    value = std::fabs(wide) > 1 ? std::numeric_limits<T>::infinity() : T(0);
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

// Takes to_chars' scientific text apart into sign, digits and exponent, then rebuilds it.
// maxFixedExponent is the largest exponent still written without an "E".
template <class T>
std::string FormatShortest(T value, int maxFixedExponent) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  // Negative zero also compares equal to 0 and loses its sign.
  if (value == 0) return "0";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  if (ec != std::errc()) return "0";
  std::string_view sci(buf, static_cast<size_t>(end - buf));  // "-1.2345e+02"
  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  // For a double, 1e14 is written out in full and 1e15 becomes "1E+15"; for a float the switch
  // comes between 1e6 and 1e7. At the small end 0.0001 stays fixed and 0.00001 becomes "1E-05".
  if (exponent > maxFixedExponent || exponent < -4) {
    out += digits[0];
    if (digits.size() > 1) out.append(".").append(digits, 1, std::string::npos);
    out += exponent < 0 ? "E-" : "E+";
    int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return out;
  }
  if (exponent < 0) {
    // 0.05 has digits "5" and exponent -2, so one zero goes after the point.
    out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
    // 1200 has digits "12" and exponent 3, so two zeros fill it up to four places.
    out += digits + std::string(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
  } else {
    // 123.45 has exponent 2, so the point goes after the third digit.
    out += digits.substr(0, static_cast<size_t>(exponent) + 1) + "." + digits.substr(static_cast<size_t>(exponent) + 1);
  }
  return out;
}

}  // namespace

// Takes plain digits with an optional sign; unlike the real parsers it refuses commas.
std::optional<int> ParseInt32(std::string_view text) {
  std::string_view s = Trim(text);
  bool negative = TakeSign(s);
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    if (!IsDigit(c)) return std::nullopt;
  }
  long long value = 0;
  for (char c : s) {
    value = value * 10 + (c - '0');
    // Stopping here keeps the sum from overflowing however long the text is. The bound is one
    // above the largest int so that -2147483648 can pass; the check after the sign refuses the
    // positive 2147483648.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<double> ParseDouble(std::string_view text) { return ParseReal<double>(text, true); }
std::optional<float> ParseFloat(std::string_view text) { return ParseReal<float>(text, true); }
std::optional<long double> ParseDecimal(std::string_view text) { return ParseReal<long double>(text, false); }

std::string FormatRoundTrip(double value) { return FormatShortest(value, 14); }
std::string FormatRoundTrip(float value) { return FormatShortest(value, 6); }

}  // namespace Util::Invariant
