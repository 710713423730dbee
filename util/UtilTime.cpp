/*
 * Turns dates and the current clock into plain values: a millisecond count, a timestamp and a
 * digit sum. The functions are independent and keep no state between calls.
 */
#include "util/UtilTime.h"

#include <cfenv>
#include <cmath>

#include "util/Clock.h"
#include "util/TimeHelper.h"

namespace Util {

std::int64_t ConvertDateTimeToInt(DateTime time) { return TimeHelper::ConvertDateTimeToInt(time); }

std::string GetTimeStamp() {
  double seconds = (DateTime::UtcNow().Ticks() - Clock::UnixEpochTicks) / static_cast<double>(TimeSpan::TicksPerSecond);
  // Round half to even, whatever rounding mode the process runs in.
  double floor = std::floor(seconds);
  double diff = seconds - floor;
  double rounded = floor;
  // An exact half goes up only from an odd floor: 2.5 stays 2, while 3.5 becomes 4.
  if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0)) rounded = floor + 1;
  return std::to_string(static_cast<long long>(rounded));
}

std::string getYearNumber() {
  int year = DateTime::Now().Year();
  int sum = 0;
  for (; year > 0; year /= 10) sum += year % 10;
  return std::to_string(sum);
}

}  // namespace Util
