// The date functions of Util.
#pragma once

#include <cstdint>
#include <string>

#include "util/DateTime.h"

namespace Util {

// As TimeHelper::ConvertDateTimeToInt: milliseconds from the local epoch.
std::int64_t ConvertDateTimeToInt(DateTime time);
// Universal seconds since 1970-01-01 00:00:00 UTC, rounded half to even, as decimal text.
std::string GetTimeStamp();
// The sum of the digits of the current local year ("8" in 2024).
std::string getYearNumber();

}  // namespace Util
