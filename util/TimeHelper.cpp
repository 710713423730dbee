/*
 * Converts between date-times, ticks, Unix stamps and display texts, with LocalEpoch as the shared
 * zero point. Stamps are read in two ways: ConvertStringToDateTime goes by text length and checks
 * the range, while GetDateTimeFrom1970Ticks reduces its input to seconds. The difference functions
 * turn their stamps into date-times through one of these and then subtract. Apart from the clock
 * and the time zone there is no shared state, so calls need no order.
 */
#include "util/TimeHelper.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "util/Clock.h"

namespace TimeHelper {
namespace {

constexpr std::int64_t kTicksPerMs = TimeSpan::TicksPerMillisecond;
constexpr std::int64_t kTicksPerSecond = TimeSpan::TicksPerSecond;

// A signed 64-bit integer with optional surrounding white space and sign.
std::optional<std::int64_t> ParseInt64(std::string_view text) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  // std::from_chars takes a leading minus but rejects a plus, so the plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters such as "12a"; the error code covers text without
  // digits and values beyond 64 bits.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<DateTime> EpochPlusTicks(std::int64_t ticks) {
  std::int64_t base = LocalEpoch().Ticks();
  // The limits are moved by the base instead of testing base + ticks, because that sum could
  // overflow before it was compared.
  if (ticks > DateTime::MaxTicks - base || ticks < DateTime::MinTicks - base) return std::nullopt;
  return DateTime(base + ticks);
}

std::int64_t NowTicks() { return DateTime::Now().Ticks(); }

}  // namespace

DateTime LocalEpoch() {
  std::int64_t epoch = Util::Clock::UnixEpochTicks;
  // In a zone that was 8 hours ahead of UTC on that day this gives 1970-01-01 08:00:00.
  return DateTime(epoch + Util::Clock::OffsetAtLocal(epoch));
}

std::string FormatTime(DateTime time) { return time.Format("yyyy-MM-dd HH:mm:ss"); }
std::string GetFormatTime() { return DateTime::Now().Format("yyyy-MM-dd"); }

std::string FormatTimeStamp(std::int64_t timeStamp) {
  return LocalEpoch().AddMilliseconds(static_cast<double>(timeStamp)).Format("yyyy-MM-dd HH:mm:ss");
}
std::string FormatTimeStampShort(std::int64_t timeStamp) {
  return LocalEpoch().AddMilliseconds(static_cast<double>(timeStamp)).Format("yyyy-MM-dd");
}
std::string FormatTimeStampShort2(std::int64_t tick) { return DateTime(tick).Format("yyyy-MM-dd HH:mm:ss"); }
std::string FormatTimeStampShort3(std::int64_t tick) { return DateTime(tick).Format("开始:yyyy/MM/dd HH"); }

int GetDateDiffHours(std::int64_t dateBegin) {
  // dateBegin counts ticks since year 1, like NowTicks, and is not a Unix stamp. A gap of 90
  // minutes, before or after now, truncates to 1 and returns 2; no gap returns 1.
  TimeSpan span = TimeSpan(NowTicks() - dateBegin).Duration();
  return static_cast<int>(span.TotalHours()) + 1;
}

std::string GetTimeStamp(DateTime time, int length) {
  std::string text = std::to_string(ConvertDateTimeToInt(time));
  // A negative length, or one longer than the text, leaves the stamp whole; 1734912345500 cut to 8
  // gives "17349123".
  if (length >= 0 && text.size() >= static_cast<std::size_t>(length)) text.resize(static_cast<std::size_t>(length));
  return text;
}

std::int64_t ConvertDateTimeToInt(DateTime time) { return (time.Ticks() - LocalEpoch().Ticks()) / kTicksPerMs; }
std::int64_t GetTimeStamp(DateTime time) { return ConvertDateTimeToInt(time); }

std::optional<DateTime> ConvertStringToDateTime(std::string_view timeStamp) {
  std::string text(timeStamp);
  // Appending zeros scales the number to ticks: 7 for seconds, 4 for milliseconds, so "1734912345"
  // and "1734912345000" both become 17349123450000000. The length is taken before ParseInt64
  // trims, so a sign or white space counts towards it.
  if (text.size() == 10)
    text += "0000000";
  else if (text.size() == 13)
    text += "0000";
  auto ticks = ParseInt64(text);
  if (!ticks) return std::nullopt;
  return EpochPlusTicks(*ticks);
}

// Unlike the text overload, this one takes the number as ticks whatever its digit count, so the
// argument's type decides how a stamp is read.
DateTime ConvertStringToDateTime(std::int64_t timeStamp) { return LocalEpoch().AddTicks(timeStamp); }

DateTime GetDateTimeFrom1970Ticks(std::int64_t curSeconds) {
  std::string text = std::to_string(curSeconds);
  std::int64_t seconds = curSeconds;
  if (text.size() == 13)
    seconds = curSeconds / 1000;
  else if (text.size() > 10)
    seconds = ParseInt64(text.substr(0, 10)).value_or(0);
  return LocalEpoch().AddTicks(seconds * kTicksPerSecond);
}

int DateDiffDay(std::int64_t ts) { return (DateTime::Now() - GetDateTimeFrom1970Ticks(ts)).Days(); }

bool IsTime(std::int64_t time, double interval) {
  DateTime t = GetDateTimeFrom1970Ticks(time);
  DateTime now = DateTime::Now();
  return t > now.AddMinutes(-interval) && t < now.AddMinutes(interval);
}

// Dropping the last 5 of 13 digits leaves blocks of 100 seconds, so a text matches until the
// current block ends, not for a fixed time after it was made.
bool IsTime(std::string_view time) { return GetTimeStamp(DateTime::Now(), 8) == time; }

std::optional<double> DateDiff(std::int64_t ts, std::int64_t per) {
  // Going through text selects the overload that tells seconds, milliseconds and ticks apart by
  // length, so the two stamps may use different units.
  auto a = ConvertStringToDateTime(std::to_string(ts));
  auto b = ConvertStringToDateTime(std::to_string(per));
  if (!a || !b) return std::nullopt;
  return (*a - *b).TotalSeconds();
}

std::optional<double> DateDiffM(std::int64_t ts) {
  auto t = ConvertStringToDateTime(std::to_string(ts));
  if (!t) return std::nullopt;
  return (DateTime::Now() - *t).TotalSeconds();
}

std::int64_t getTimeStamp() { return (NowTicks() - LocalEpoch().Ticks()) / kTicksPerMs; }
std::int32_t getTimeStamp10() {
  return static_cast<std::int32_t>((NowTicks() - LocalEpoch().Ticks()) / kTicksPerSecond);
}

TimeSpan GetDateDiffSpan(DateTime dateBegin, DateTime dateEnd) { return (dateBegin - dateEnd).Duration(); }
std::int64_t GetDateDiffTick(DateTime dateBegin, DateTime dateEnd) { return dateEnd.Ticks() - dateBegin.Ticks(); }
TimeSpan GetDateDiffSpan(std::int64_t dateBegin, std::int64_t dateEnd) { return TimeSpan(dateBegin - dateEnd).Duration(); }

// Signed, and ed minus st, unlike the capitalised GetDateDiffSpan, which drops the sign.
std::optional<TimeSpan> getDateDiffSpan(std::int64_t st, std::int64_t ed) {
  auto a = ConvertStringToDateTime(std::to_string(st));
  auto b = ConvertStringToDateTime(std::to_string(ed));
  if (!a || !b) return std::nullopt;
  return *b - *a;
}

std::optional<TimeSpan> getDateDiffSpan(std::string_view st) {
  std::string text(st);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(text.begin());
  // The text is tried as it stands first; only on failure are slashes in its first 10 characters
  // replaced, so "2024/12/23 08:00" is retried as "2024-12-23 08:00". A date in the future gives a
  // negative span.
  auto parsed = DateTime::ParseIso(text);
  if (!parsed) {
    // "yyyy/MM/dd ..." with slashes in the date part.
    for (std::size_t i = 0; i < text.size() && i < 10; ++i)
      if (text[i] == '/') text[i] = '-';
    parsed = DateTime::ParseIso(text);
  }
  if (!parsed) return std::nullopt;
  return DateTime::Now() - *parsed;
}

}  // namespace TimeHelper

namespace utc {

std::int32_t ConvertDateTimeInt(DateTime time) {
  // The division is done in 64 bits before narrowing; the raw tick difference would outgrow 32
  // bits after about 214 seconds.
  return static_cast<std::int32_t>((time.Ticks() - TimeHelper::LocalEpoch().Ticks()) / TimeSpan::TicksPerSecond);
}

DateTime ConvertIntDatetime(double utc) { return TimeHelper::LocalEpoch().AddSeconds(utc).AddHours(8); }

}  // namespace utc
