#include "util/DateTime.h"

#include "util/Clock.h"

namespace {

constexpr std::int64_t kTicksPerDay = TimeSpan::TicksPerDay;

// Days since 0001-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(int y, int m, int d) {
  static constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  std::int64_t yy = y - 1;
  std::int64_t days = yy * 365 + yy / 4 - yy / 100 + yy / 400 + kBefore[m - 1] + (d - 1);
  if (leap && m > 2) ++days;
  return days;
}

struct Civil {
  int year, month, day;
};

Civil CivilFromDays(std::int64_t days) {
  // Algorithm over 400-year cycles from 0001-01-01 (a Monday of a cycle's first year).
  std::int64_t n400 = days / 146097;
  days %= 146097;
  std::int64_t n100 = days / 36524;
  if (n100 == 4) n100 = 3;
  days -= n100 * 36524;
  std::int64_t n4 = days / 1461;
  days %= 1461;
  std::int64_t n1 = days / 365;
  if (n1 == 4) n1 = 3;
  days -= n1 * 365;
  int year = static_cast<int>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  static constexpr int kLen[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 1;
  for (; month <= 12; ++month) {
    int len = kLen[month - 1] + (month == 2 && leap ? 1 : 0);
    if (days < len) break;
    days -= len;
  }
  return {year, month, static_cast<int>(days) + 1};
}

int DaysInMonth(int y, int m) {
  static constexpr int kLen[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return kLen[m - 1] + (m == 2 && leap ? 1 : 0);
}

}  // namespace

bool DateTime::IsValidDate(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  if (day < 1 || day > DaysInMonth(year, month)) return false;
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && millisecond >= 0 &&
         millisecond < 1000;
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             DateTimeKind kind) {
  if (!IsValidDate(year, month, day, hour, minute, second, millisecond)) return DateTime(0, kind);
  std::int64_t ticks = DaysFromCivil(year, month, day) * kTicksPerDay + hour * TimeSpan::TicksPerHour +
                       minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
                       millisecond * TimeSpan::TicksPerMillisecond;
  return DateTime(ticks, kind);
}

DateTime DateTime::UtcNow() { return DateTime(Util::Clock::UtcNowTicks(), DateTimeKind::Utc); }

DateTime DateTime::Now() {
  std::int64_t utc = Util::Clock::UtcNowTicks();
  return DateTime(utc + Util::Clock::OffsetAtUtc(utc), DateTimeKind::Local);
}

int DateTime::Year() const { return CivilFromDays(ticks_ / kTicksPerDay).year; }
int DateTime::Month() const { return CivilFromDays(ticks_ / kTicksPerDay).month; }
int DateTime::Day() const { return CivilFromDays(ticks_ / kTicksPerDay).day; }
int DateTime::Hour() const { return static_cast<int>(ticks_ % kTicksPerDay / TimeSpan::TicksPerHour); }
int DateTime::Minute() const { return static_cast<int>(ticks_ % TimeSpan::TicksPerHour / TimeSpan::TicksPerMinute); }
int DateTime::Second() const { return static_cast<int>(ticks_ % TimeSpan::TicksPerMinute / TimeSpan::TicksPerSecond); }
int DateTime::Millisecond() const {
  return static_cast<int>(ticks_ % TimeSpan::TicksPerSecond / TimeSpan::TicksPerMillisecond);
}
int DateTime::SubSecondTicks() const { return static_cast<int>(ticks_ % TimeSpan::TicksPerSecond); }
DateTime DateTime::Date() const { return DateTime(ticks_ - ticks_ % kTicksPerDay, kind_); }

DateTime DateTime::ToLocalTime() const {
  if (kind_ == DateTimeKind::Local) return *this;
  return DateTime(ticks_ + Util::Clock::OffsetAtUtc(ticks_), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
  if (kind_ == DateTimeKind::Utc) return *this;
  return DateTime(ticks_ - Util::Clock::OffsetAtLocal(ticks_), DateTimeKind::Utc);
}
