/*
 * Checks number parsing and formatting that must give the same result under any process locale.
 * Tables of texts and expected values go through the integer, double and decimal parsers, where
 * nullopt means refused. The formatter is then checked for its exact text and for reading back to
 * the same double.
 */
#include "util/InvariantNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Util::Invariant;

TEST(InvariantNumberTest, ParsesIntegersStrictly) {
  struct Case { const char* text; std::optional<int> value; };
  // Outer spaces and a sign are accepted, and one step past either int limit would not fit. The
  // lowest int is written as -2147483647 - 1 because 2147483648 itself is no int literal.
  const Case cases[] = {
      {"42", 42}, {" -17 ", -17}, {"+5", 5}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt}, {"12a", std::nullopt}, {"1.0", std::nullopt}, {"", std::nullopt},
      {"-", std::nullopt}, {"1 2", std::nullopt}, {"0x10", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInt32(c.text), c.value) << c.text;
}

TEST(InvariantNumberTest, ParsesFloatsWithPointAndGroupsWhateverTheLocale) {
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // a comma locale, when installed, must change nothing
  struct Case { const char* text; double value; };
  // Too large a value becomes infinity and too small a one becomes 0; neither counts as a failure.
  const Case cases[] = {
      {"2.5", 2.5}, {" -0.125", -0.125}, {"1,000.5", 1000.5}, {"1e3", 1000}, {"2.5E-2", 0.025},
      {".5", 0.5}, {"3.", 3}, {"+7", 7}, {"1e400", std::numeric_limits<double>::infinity()}, {"1e-400", 0},
  };
  for (const auto& c : cases) {
    auto v = ParseDouble(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
  }
  for (const char* bad : {"", "abc", ",5", "1e", "1.2.3", "12a", "--1", "0x1p3", "inf"}) {
    EXPECT_FALSE(ParseDouble(bad).has_value()) << bad;
  }
  // NaN compares unequal to itself, so it needs isnan.
  EXPECT_TRUE(std::isnan(*ParseDouble("NaN")));
  EXPECT_EQ(*ParseDouble("-Infinity"), -std::numeric_limits<double>::infinity());
  EXPECT_FALSE(ParseDecimal("1e3").has_value());
  EXPECT_DOUBLE_EQ(static_cast<double>(*ParseDecimal(" 1,234.25 ")), 1234.25);
  // The locale belongs to the whole process and would leak into later tests.
  std::setlocale(LC_ALL, "C");
}

TEST(InvariantNumberTest, RoundTripTextIsShortestAndReadsBack) {
  struct Case { double value; const char* text; };
  // Plain digits are used from 0.0001 up to below 1E+15; outside that the text has a signed
  // exponent of at least two digits.
  const Case cases[] = {
      {0, "0"}, {0.1, "0.1"}, {2.5, "2.5"}, {-3, "-3"}, {100, "100"}, {1734912345.125, "1734912345.125"},
      {1e14, "100000000000000"}, {1e15, "1E+15"}, {1.5e20, "1.5E+20"}, {0.0001, "0.0001"}, {0.00001, "1E-05"},
      {-1.25e-7, "-1.25E-07"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatRoundTrip(c.value), c.text) << c.value;
  EXPECT_EQ(FormatRoundTrip(0.3f), "0.3");
  // Floats switch to the exponent form earlier, at 1E+07, while the seven digits of 1234567 stay
  // plain.
  EXPECT_EQ(FormatRoundTrip(1e7f), "1E+07");
  EXPECT_EQ(FormatRoundTrip(1234567.0f), "1234567");
  for (double v : {1.0 / 3, 1734912345.6789012, 6.02214076e23, 5e-324, -0.1 * 3}) {
    EXPECT_EQ(*ParseDouble(FormatRoundTrip(v)), v) << FormatRoundTrip(v);
  }
}
