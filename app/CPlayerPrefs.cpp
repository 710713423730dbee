/*
 * Stores doubles as text settings and reads them back, logging text that does not parse.
 */
#include "app/CPlayerPrefs.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/store/Prefs.h"
#include "util/InvariantNumber.h"

namespace Zenmoor::Base::CPlayerPrefs {

void SetDouble(std::string_view key, double value) {
  // Invariant text does not depend on the device's locale, so a value still parses after the
  // locale changes.
  engine::Prefs::SetString(key, Util::Invariant::FormatRoundTrip(value));
}

double GetDouble(std::string_view key, double defaultValue) {
  // Asked first because a missing key and an empty text give different results here.
  if (!engine::Prefs::HasKey(key)) return defaultValue;
  std::string text = engine::Prefs::GetString(key);
  if (text.empty()) return 0;
  auto value = Util::Invariant::ParseDouble(text);
  if (!value) {
    // A damaged setting reads as never stored rather than stopping the caller.
    engine::Debug::LogError("CPlayerPrefs: the setting " + std::string(key) + " is not a number");
    return 0;
  }
  return *value;
}

}  // namespace Zenmoor::Base::CPlayerPrefs
