/*
 * Gathers small helpers for delayed calls, lenient number conversion, angles, random numbers, line
 * reading and one stored setting. The object conversions work on the text that AnyValue fixed when
 * it was built, so a number is formatted first and parsed again later. Most failed conversions
 * yield 0, but ObjectToFloat throws on text that is not a number. The random helpers share the
 * engine's generator, so each draw affects the ones after it.
 */
#include "util/Util.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/store/Prefs.h"
#include "util/InvariantNumber.h"

namespace Util {

namespace {
constexpr const char* kIsNewShopKingKey = "IsNewShopKing";

// The value check must come first, since text() holds nothing to dereference without one.
bool Empty(const AnyValue& v) { return !v.hasValue() || v.text()->empty(); }

int CharacterCount(std::string_view utf8) {
  int count = 0;
  for (unsigned char c : utf8) {
    // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts code points, so "é12"
    // is 3 although it takes 4 bytes.
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}
}  // namespace

// Formatted as a float, 0.1f becomes "0.1"; widened to double first it would become
// "0.10000000149011612".
AnyValue::AnyValue(float number) : text_(Invariant::FormatRoundTrip(number)) {}
AnyValue::AnyValue(double number) : text_(Invariant::FormatRoundTrip(number)) {}

// --- Delays ----------------------------------------------------------------------------------------

engine::Routine DelayToInvokeDo(std::function<void()> action, float delaySeconds) {
  co_await engine::WaitForSeconds(delaySeconds);
  // The action is a by-value parameter, so the coroutine keeps it alive through the wait. Calling
  // an empty std::function would throw.
  if (action) action();
}

engine::Routine DelayCallback(std::function<void()> action, float delaySeconds) {
  return DelayToInvokeDo(std::move(action), delaySeconds);
}

// --- Conversions -----------------------------------------------------------------------------------

int stringToInt(std::string_view text) {
  if (text.empty()) return 0;
  return Invariant::ParseInt32(text).value_or(0);
}

float StringToFloat(std::string_view text) {
  if (text.empty()) return 0;
  std::string withoutDots;
  withoutDots.reserve(text.size());
  for (char c : text) {
    if (c != '.') withoutDots += c;
  }
  return Invariant::ParseFloat(withoutDots).value_or(0.0f);
}

int ObjectToInt(const AnyValue& value) {
  if (Empty(value)) return 0;
  // A fraction is not rounded: AnyValue(2.5) holds "2.5", which is no integer and gives 0.
  return Invariant::ParseInt32(*value.text()).value_or(0);
}

std::string objectToString(const AnyValue& value) { return value.hasValue() ? *value.text() : std::string(); }

float ObjectToFloat(const AnyValue& value) {
  if (Empty(value)) return 0;
  auto parsed = Invariant::ParseFloat(*value.text());
  if (!parsed) throw std::invalid_argument("not a number: \"" + *value.text() + "\"");
  return *parsed;
}

int boolToInt(bool value) { return value ? 1 : 0; }

long double ObjToDecimal(const AnyValue& value) {
  if (Empty(value)) return 0;
  return Invariant::ParseDecimal(*value.text()).value_or(0.0L);
}

int getNumberLength(const AnyValue& number) { return number.hasValue() ? CharacterCount(*number.text()) : 0; }

int getRtLength(const AnyValue& number) {
  int length = getNumberLength(number);
  if (!number.hasValue() || length < 2) return 44;
  // Sign and decimal point count as characters too: "-2.5" has 4 and gives 80.
  return length * 12 + 32;
}

double getAngle(float px1, float py1, float px2, float py2) {
  double dx = static_cast<double>(px2) - px1;
  double dy = static_cast<double>(py2) - py1;
  double distance = std::sqrt(dx * dx + dy * dy);
  // The same point has no direction; 0 keeps callers' rotations finite.
  if (distance == 0) return 0;
  // Rounding can push the ratio just past 1, where acos returns NaN, hence the clamp. acos covers
  // only 0 to 180 degrees, so the sign of dy picks the half: straight down gives 90 here and 270
  // below.
  double angle = std::acos(std::clamp(dx / distance, -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
  if (dy < 0) {
    angle = 360 - angle;
  } else if (dy == 0 && dx < 0) {
    angle = 180;
  }
  return angle;
}

// --- Random numbers --------------------------------------------------------------------------------

float RandomValue() {
  // Drawn in double and narrowed: a float distribution can round up to 1.
  double u = std::uniform_real_distribution<double>(0.0, 1.0)(engine::Random::Shared());
  float f = static_cast<float>(u);
  // Narrowing can round up as well: 0.99999999 becomes 1.0f and is replaced by the largest float
  // below 1.
  return f < 1.0f ? f : std::nextafter(1.0f, 0.0f);
}

float RandomRange(float min, float max) { return (max - min) * RandomValue() + min; }

int RandomRange(int min, int max) { return engine::Random::Range(min, max); }

// --- Files -----------------------------------------------------------------------------------------

std::map<int, std::string> ReadFile(const std::string& path) {
  std::map<int, std::string> lines;
  // Binary mode keeps the platform from translating line ends, so the loop sees them as stored.
  std::ifstream in(path, std::ios::binary);
  if (!in) return lines;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    engine::Debug::LogError("ReadFile: cannot read " + path);
    return {};
  }
  int number = 0;
  size_t start = 0;
  size_t i = 0;
  while (i < content.size()) {
    char c = content[i];
    if (c == '\n' || c == '\r') {
      lines[number++] = content.substr(start, i - start);
      // "\r\n" is one line end; without this skip it would add an empty line. "a\r\n\nb" gives 0
      // "a", 1 "" and 2 "b".
      if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  // Stores a last line that has no line end; a file that ends with one gets no extra empty entry.
  if (start < content.size()) lines[number] = content.substr(start);
  return lines;
}

// --- Stored settings -------------------------------------------------------------------------------

int IsNewShopKing() { return engine::Prefs::GetInt(kIsNewShopKingKey, 0); }
void SetIsNewShopKing(int value) { engine::Prefs::SetInt(kIsNewShopKingKey, value); }

}  // namespace Util
