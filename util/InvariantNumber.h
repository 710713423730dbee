// Numbers as text in the invariant culture: "." is the decimal point and "," the group separator
// whatever the process locale. The parsers accept what the game's stored texts and server fields
// use: surrounding white space, a leading sign, and per kind the parts below; anything else fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Util::Invariant {

// A 32-bit integer: white space, an optional sign, digits. Out of range fails.
std::optional<int> ParseInt32(std::string_view text);
// A floating-point number: white space, sign, digits with "," group separators, a "." fraction,
// an exponent ("1e5", "2.5E-3"), or "Infinity"/"NaN". Out of the type's range fails.
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
// A decimal number: as ParseDouble without an exponent or the special names.
std::optional<long double> ParseDecimal(std::string_view text);

// The shortest text that reads back to the same value, in fixed notation for decimal exponents
// from -4 to 14 (double) or 6 (float) and as "1.5E+20" / "1E-07" beyond: "0.1", "1734912345.5".
std::string FormatRoundTrip(double value);
std::string FormatRoundTrip(float value);

}  // namespace Util::Invariant
