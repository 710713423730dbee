// CPlayerPrefs: the app's typed access to stored settings beyond what Prefs offers; doubles are
// stored as text in their shortest round-trip form, so they read back exactly.
#pragma once

#include <string_view>

namespace Zenmoor::Base::CPlayerPrefs {

void SetDouble(std::string_view key, double value);
// The stored double; `defaultValue` for a missing key, 0 for an empty or unreadable text.
double GetDouble(std::string_view key, double defaultValue = 0);

}  // namespace Zenmoor::Base::CPlayerPrefs
