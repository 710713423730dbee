// The driver's view of the stored settings: prefs.get {key} and prefs.set {key, value[, type]}.
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/driver/Driver.h"
#include "engine/store/Prefs.h"

namespace engine::Driver {

using nlohmann::json;

namespace {

// A JSON number that is a whole number within the range of int (3.0 is, 3.5 and 2^31 are not).
bool WholeInt(const json& value, int& out) {
  double d = 0;
  // Parsed non-negative integers are stored as unsigned, and this test has to come first: a huge
  // one read as int64 could wrap into the range. 3000000000 is over 2147483647 and is refused; 3
  // goes on as the double 3.0 to the last test.
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
    d = static_cast<double>(value.get<std::uint64_t>());
  } else if (value.is_number()) {
    d = value.get<double>();
    // An integer stored as signed, such as a parsed -5, is compared as int64 and needs no detour
    // through double.
    if (value.is_number_integer()) {
      auto s = value.get<std::int64_t>();
      if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max()) return false;
      out = static_cast<int>(s);
      return true;
    }
  } else {
    return false;
  }
  // 3.0 equals its truncation and gives 3; 3.5 does not and is refused. The range test must stand
  // before the cast, since converting an out-of-range double to int is undefined.
  if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
      d > std::numeric_limits<int>::max())
    return false;
  out = static_cast<int>(d);
  return true;
}

}  // namespace

void RegisterPrefsCommands() {
  RegisterCommand(
      "prefs.get",
      [](const Request& q, Reply& r) {
        std::string key = q.String("key");
        if (key.empty()) return r.Fail("prefs.get needs a key");
        r.Set("key", key);
        switch (Prefs::KindOf(key)) {
          // An unknown key is a normal answer, not an error; returning here skips the exists true
          // set below.
          case Prefs::Kind::None: r.Set("exists", false); return;
          case Prefs::Kind::Int: r.Set("type", "int"); r.Set("value", Prefs::GetInt(key)); break;
          case Prefs::Kind::Float: r.Set("type", "float"); r.Set("value", static_cast<double>(Prefs::GetFloat(key))); break;
          case Prefs::Kind::String: r.Set("type", "string"); r.Set("value", Prefs::GetString(key)); break;
        }
        r.Set("exists", true);
      },
      "a stored setting: {key}");
  RegisterCommand(
      "prefs.set",
      [](const Request& q, Reply& r) {
        std::string key = q.String("key");
        if (key.empty() || !q.Has("value")) return r.Fail("prefs.set needs a key and a value");
        // The const operator[] of the JSON library requires the key to be there, so Has must be
        // tested first.
        const json& value = (*static_cast<const json*>(q.raw()))["value"];
        if (q.Has("type") && !(*static_cast<const json*>(q.raw()))["type"].is_string())
          return r.Fail("type must be int, float or string");
        std::string type = q.String("type");
        // Without a type the value picks one: 5 gives int, 5.0 float, "5" string and true int. An
        // array also falls to int, where WholeInt refuses it.
        if (type.empty()) type = value.is_string() ? "string" : value.is_number_float() ? "float" : "int";
        bool ok = false;
        if (type == "string") {
          if (!value.is_string()) return r.Fail("a string setting needs a text value");
          ok = Prefs::SetString(key, value.get<std::string>());
        } else if (type == "float") {
          if (!value.is_number()) return r.Fail("a float setting needs a number");
          double d = value.get<double>();
          // 1e39 is refused: a float ends near 3.4e38, and the cast below is undefined beyond its
          // range.
          if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
            return r.Fail("the value is out of the range of a float");
          ok = Prefs::SetFloat(key, static_cast<float>(d));
        } else if (type == "int") {
          int n = 0;
          if (value.is_boolean()) {
            n = value.get<bool>() ? 1 : 0;
          } else if (!WholeInt(value, n)) {
            return r.Fail("an int setting needs a whole number from -2147483648 to 2147483647");
          }
          ok = Prefs::SetInt(key, n);
        } else {
          return r.Fail("type must be int, float or string");
        }
        if (!ok) return r.Fail("the setting could not be written");
        // What Save returns goes out as a field and does not decide whether the command fails.
        r.Set("saved", Prefs::Save());
      },
      "stores a setting and saves: {key, value, type?}");
}

}  // namespace engine::Driver
