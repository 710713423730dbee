// The floating-point from_chars and to_chars the browser build adds to libc++ 13
// (cmake/web/include/charconv), held to the standard's results: shortest round-trip text, the
// scientific form the number formats read back, and the errors' positions and codes.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Writes a value in the given form and returns the text. to_chars adds no terminating zero, so the
// string is built from the range it reports.
template <class T>
std::string ToText(T value, std::chars_format fmt) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, fmt);
  EXPECT_EQ(ec, std::errc());
  return std::string(buf, end);
}

TEST(Charconv, ToCharsGivesTheShortestRoundTrip) {
  struct Case {
    // Each value is written in both forms, and the general text is also read back to the identical
    // double. The scientific form has at least two exponent digits, as in 1e-01, and three where
    // needed, as in 5e-324.
    double value;
    const char* general;
    const char* scientific;
  };
  const Case cases[] = {
      {0.1, "0.1", "1e-01"},
      {123.45, "123.45", "1.2345e+02"},
      {-2.5, "-2.5", "-2.5e+00"},
      {1e21, "1e+21", "1e+21"},
      {0.001, "0.001", "1e-03"},
      {5e-324, "5e-324", "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308", "1.7976931348623157e+308"},
      {100, "100", "1e+02"},
      {0, "0", "0e+00"},
  };
  for (const Case& c : cases) {
    std::string general = ToText(c.value, std::chars_format::general);
    double back = 0;
    std::from_chars(general.data(), general.data() + general.size(), back);
    EXPECT_EQ(back, c.value) << general;
    EXPECT_EQ(ToText(c.value, std::chars_format::scientific), c.scientific) << c.value;
  }
  EXPECT_EQ(ToText(0.3f, std::chars_format::scientific), "3e-01");  // a float's own shortest digits
  // This is 2 to the power 24, and all eight of its digits are needed.
  EXPECT_EQ(ToText(16777216.0f, std::chars_format::scientific), "1.6777216e+07");
}

TEST(Charconv, ToCharsSaysWhenTheBufferIsTooSmall) {
  // 123.456 takes seven characters, so four cannot hold it; the returned pointer is then the end
  // of the buffer.
  char buf[4];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, 123.456);
  EXPECT_EQ(ec, std::errc::value_too_large);
  EXPECT_EQ(end, buf + sizeof buf);
}

TEST(Charconv, FromCharsReadsAndStopsWhereTheNumberEnds) {
  struct Case {
    const char* text;
    std::chars_format fmt;
    double value;
    // Characters consumed: -1e3x stops before the x after four, and a partial read like this is a
    // success, so callers must check the pointer to demand a full match.
    size_t used;
  };
  const Case cases[] = {
      {"3.25", std::chars_format::general, 3.25, 4},
      {"-1e3x", std::chars_format::general, -1000, 4},
      {"1e3", std::chars_format::fixed, 1, 1},  // fixed reads no exponent
      {"2.5E-2", std::chars_format::scientific, 0.025, 6},
      {"inf", std::chars_format::general, std::numeric_limits<double>::infinity(), 3},
  };
  for (const Case& c : cases) {
    double v = 0;
    std::string text = c.text;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, c.fmt);
    EXPECT_EQ(ec, std::errc()) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(static_cast<size_t>(end - text.data()), c.used) << c.text;
  }
  float f = 0;
  std::string text = "0.1";
  std::from_chars(text.data(), text.data() + text.size(), f);
  // Must be the float nearest to 0.1, with the float overload doing its own rounding.
  EXPECT_EQ(f, 0.1f);
}

TEST(Charconv, FromCharsRefusesWhatIsNoNumberOrOutOfRange) {
  for (const char* text : {"", "abc", "-", ".e1"}) {
    // A starting value no case would produce shows whether a failed call wrote to it.
    double v = 7;
    std::string s = text;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_EQ(ec, std::errc::invalid_argument) << text;
    // With no number found the pointer stays at the start; .e1 fails because it has no digit
    // before the exponent.
    EXPECT_EQ(end, s.data()) << text;
    EXPECT_EQ(v, 7) << "left alone";
  }
  for (const char* text : {"1e400", "-1e400", "1e-400"}) {
    double v = 7;
    std::string s = text;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_EQ(ec, std::errc::result_out_of_range) << text;
    // Out of range still consumes the whole number, so the pointer and the code together tell this
    // failure from text that is no number. Underflow is reported in the same way as overflow.
    EXPECT_EQ(end, s.data() + s.size()) << text;
    EXPECT_EQ(v, 7) << "left alone";
  }
  float f = 7;
  // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the limit must follow the
  // target type.
  std::string big = "1e39";
  EXPECT_EQ(std::from_chars(big.data(), big.data() + big.size(), f).ec, std::errc::result_out_of_range);
  EXPECT_EQ(f, 7);
  std::string zero = "0e-400";  // zero written small is zero, not out of range
  double z = 7;
  EXPECT_EQ(std::from_chars(zero.data(), zero.data() + zero.size(), z).ec, std::errc());
  EXPECT_EQ(z, 0);
}

}  // namespace
