// Conversions between date-times, tick counts, Unix stamps (10-digit seconds, 13-digit
// milliseconds) and display texts. Stamps convert through the local epoch: 1970-01-01 00:00:00 UTC
// read in local time with the offset the time zone had on that day, recomputed on every call, so
// that stamps and local date-times convert without a further time-zone step. Integer results of
// tick differences truncate towards zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/DateTime.h"

namespace TimeHelper {

// The local epoch (unspecified kind).
DateTime LocalEpoch();

// "yyyy-MM-dd HH:mm:ss"
std::string FormatTime(DateTime time);
// Now in "yyyy-MM-dd".
std::string GetFormatTime();
// Local epoch + `timeStamp` milliseconds, "yyyy-MM-dd HH:mm:ss" / "yyyy-MM-dd".
std::string FormatTimeStamp(std::int64_t timeStamp);
std::string FormatTimeStampShort(std::int64_t timeStamp);
// The date-time of `tick` ticks since year 1, "yyyy-MM-dd HH:mm:ss" / "开始:yyyy/MM/dd HH".
std::string FormatTimeStampShort2(std::int64_t tick);
std::string FormatTimeStampShort3(std::int64_t tick);

// |now.ticks - dateBegin| in whole hours, plus 1.
int GetDateDiffHours(std::int64_t dateBegin);
// The millisecond stamp of `time` as decimal text, cut to its first `length` characters.
std::string GetTimeStamp(DateTime time, int length);
// Milliseconds from the local epoch to `time`.
std::int64_t ConvertDateTimeToInt(DateTime time);
std::int64_t GetTimeStamp(DateTime time);

// Local epoch + the span in the text: 10 characters are seconds, 13 are milliseconds, any other
// length is ticks. Nothing when the text is not a signed 64-bit integer or the result leaves the
// date-time range.
std::optional<DateTime> ConvertStringToDateTime(std::string_view timeStamp);
// Local epoch + `timeStamp` ticks.
DateTime ConvertStringToDateTime(std::int64_t timeStamp);
// Local epoch + seconds: the value itself when its decimal text (sign included) has at most 10
// characters, the value / 1000 with exactly 13, otherwise its first 10 characters read as a number.
DateTime GetDateTimeFrom1970Ticks(std::int64_t curSeconds);

// Whole days from GetDateTimeFrom1970Ticks(ts) to now.
int DateDiffDay(std::int64_t ts);
// Whether GetDateTimeFrom1970Ticks(time) is strictly within `interval` minutes of now.
bool IsTime(std::int64_t time, double interval);
// Whether the first 8 digits of the current millisecond stamp equal `time`.
bool IsTime(std::string_view time);
// Seconds between the stamps (each read as ConvertStringToDateTime of its decimal text): ts - per.
// Nothing when a stamp is out of the date-time range.
std::optional<double> DateDiff(std::int64_t ts, std::int64_t per);
// Seconds from the stamp to now.
std::optional<double> DateDiffM(std::int64_t ts);

// The current millisecond and second stamps.
std::int64_t getTimeStamp();
// Wraps past the 32-bit range in 2038.
std::int32_t getTimeStamp10();

// |dateBegin - dateEnd|, never negative.
TimeSpan GetDateDiffSpan(DateTime dateBegin, DateTime dateEnd);
// dateEnd.ticks - dateBegin.ticks.
std::int64_t GetDateDiffTick(DateTime dateBegin, DateTime dateEnd);
// |dateBegin - dateEnd|, both in ticks.
TimeSpan GetDateDiffSpan(std::int64_t dateBegin, std::int64_t dateEnd);
// The stamp `ed` minus the stamp `st` (signed); nothing when either is out of range.
std::optional<TimeSpan> getDateDiffSpan(std::int64_t st, std::int64_t ed);
// Now minus the date-time in the text ("yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss]", "yyyy/MM/dd ...",
// ISO 8601 with an offset); nothing when it is not a date.
std::optional<TimeSpan> getDateDiffSpan(std::string_view st);

}  // namespace TimeHelper

namespace utc {

// Seconds from the local epoch to `time`, truncated to 32 bits.
std::int32_t ConvertDateTimeInt(DateTime time);
// Local epoch + `utc` seconds + 8 hours.
DateTime ConvertIntDatetime(double utc);

}  // namespace utc
