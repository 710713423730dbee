/*
 * Turns tick counts into calendar fields and text, and back. A date-time is a single tick count
 * with a kind; dividing by the ticks of a day gives a day number for the calendar helpers, and the
 * remainder gives the time of day. Conversions between local and universal time, and the offsets
 * in ISO text, go through Util::Clock, so a replaced zone changes their results. Parsing checks
 * the parts before it builds ticks from them.
 */
#include "util/DateTime.h"

#include "util/Clock.h"

namespace {

constexpr std::int64_t kTicksPerDay = TimeSpan::TicksPerDay;

// Days since 0001-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(int y, int m, int d) {
  static constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  std::int64_t yy = y - 1;
  // Whole years before this one, with their leap days, then the days before the month. For
  // 1970-01-01 that is 718685 + 492 - 19 + 4 = 719162 days, which times kTicksPerDay is
  // UnixEpochTicks.
  std::int64_t days = yy * 365 + yy / 4 - yy / 100 + yy / 400 + kBefore[m - 1] + (d - 1);
  // The table is for common years, so a leap day counts from March on.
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
  // The fourth century of a cycle is one day longer. Its last day, 146096, divides to 4 and must
  // stay in century 3, or it would become 1 January of the next cycle.
  if (n100 == 4) n100 = 3;
  days -= n100 * 36524;
  std::int64_t n4 = days / 1461;
  days %= 1461;
  std::int64_t n1 = days / 365;
  // The same holds for 31 December of a leap year: day 1460 of a four-year group divides to 4 but
  // belongs to its last year.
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
  // The loop leaves a zero-based day within the month.
  return {year, month, static_cast<int>(days) + 1};
}

int DaysInMonth(int y, int m) {
  static constexpr int kLen[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return kLen[m - 1] + (m == 2 && leap ? 1 : 0);
}

}  // namespace

bool DateTime::IsValidDate(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  // The month is checked first because DaysInMonth uses it as a table index.
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  if (day < 1 || day > DaysInMonth(year, month)) return false;
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && millisecond >= 0 &&
         millisecond < 1000;
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             DateTimeKind kind) {
  // Refused parts give tick 0 but keep the requested kind. Callers that must tell this from a real
  // 0001-01-01 have to call IsValidDate themselves, as ParseIso does.
  if (!IsValidDate(year, month, day, hour, minute, second, millisecond)) return DateTime(0, kind);
  std::int64_t ticks = DaysFromCivil(year, month, day) * kTicksPerDay + hour * TimeSpan::TicksPerHour +
                       minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
                       millisecond * TimeSpan::TicksPerMillisecond;
  return DateTime(ticks, kind);
}

DateTime DateTime::UtcNow() { return DateTime(Util::Clock::UtcNowTicks(), DateTimeKind::Utc); }

DateTime DateTime::Now() {
  // The clock is read once, so that the offset belongs to the very instant it is added to.
  std::int64_t utc = Util::Clock::UtcNowTicks();
  return DateTime(utc + Util::Clock::OffsetAtUtc(utc), DateTimeKind::Local);
}

int DateTime::Year() const { return CivilFromDays(ticks_ / kTicksPerDay).year; }
int DateTime::Month() const { return CivilFromDays(ticks_ / kTicksPerDay).month; }
int DateTime::Day() const { return CivilFromDays(ticks_ / kTicksPerDay).day; }
// The constructor holds ticks_ at zero or above, so the remainders here and below are never
// negative.
int DateTime::Hour() const { return static_cast<int>(ticks_ % kTicksPerDay / TimeSpan::TicksPerHour); }
int DateTime::Minute() const { return static_cast<int>(ticks_ % TimeSpan::TicksPerHour / TimeSpan::TicksPerMinute); }
int DateTime::Second() const { return static_cast<int>(ticks_ % TimeSpan::TicksPerMinute / TimeSpan::TicksPerSecond); }
int DateTime::Millisecond() const {
  return static_cast<int>(ticks_ % TimeSpan::TicksPerSecond / TimeSpan::TicksPerMillisecond);
}
int DateTime::SubSecondTicks() const { return static_cast<int>(ticks_ % TimeSpan::TicksPerSecond); }
DateTime DateTime::Date() const { return DateTime(ticks_ - ticks_ % kTicksPerDay, kind_); }

DateTime DateTime::ToLocalTime() const {
  // A local reading is returned as it is; adding the offset again would shift it twice.
  if (kind_ == DateTimeKind::Local) return *this;
  return DateTime(ticks_ + Util::Clock::OffsetAtUtc(ticks_), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
  if (kind_ == DateTimeKind::Utc) return *this;
  return DateTime(ticks_ - Util::Clock::OffsetAtLocal(ticks_), DateTimeKind::Utc);
}

namespace {

// Zero-pads to width; a minus sign is not counted in it, so -5 at width 2 gives "-05".
void AppendNumber(std::string& out, long long value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out += '-';
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out += '0';
  out += digits;
}

}  // namespace

// Works on runs of one repeated character: the letter picks the field and the run's length picks
// the padding. The time fields come from the accessors, the date fields from one calendar
// conversion.
std::string DateTime::Format(std::string_view pattern) const {
  Civil c = CivilFromDays(ticks_ / kTicksPerDay);
  std::string out;
  out.reserve(pattern.size() + 8);
  std::size_t i = 0;
  while (i < pattern.size()) {
    char ch = pattern[i];
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == ch) ++run;
    switch (ch) {
      case 'y':
        // For 2005, "y" gives 5, "yy" gives 05 and "yyyyy" gives 02005.
        if (run <= 2)
          AppendNumber(out, c.year % 100, static_cast<int>(run));
        else
          AppendNumber(out, c.year, static_cast<int>(run));
        break;
      case 'M': AppendNumber(out, c.month, run >= 2 ? 2 : 1); break;
      case 'd': AppendNumber(out, c.day, run >= 2 ? 2 : 1); break;
      case 'H': AppendNumber(out, Hour(), run >= 2 ? 2 : 1); break;
      case 'm': AppendNumber(out, Minute(), run >= 2 ? 2 : 1); break;
      case 's': AppendNumber(out, Second(), run >= 2 ? 2 : 1); break;
      case 'f': {
        // The fraction is cut, not rounded: 1234567 ticks under "fff" are divided by ten four
        // times and give 123. A run longer than seven still writes seven digits.
        std::size_t digits = run > 7 ? 7 : run;
        long long frac = SubSecondTicks();
        for (std::size_t k = digits; k < 7; ++k) frac /= 10;
        AppendNumber(out, frac, static_cast<int>(digits));
        break;
      }
      default: out.append(pattern.substr(i, run)); break;
    }
    i += run;
  }
  return out;
}

std::string DateTime::ToIsoString() const {
  // "T" is not a pattern letter, so Format copies it through.
  std::string out = Format("yyyy-MM-ddTHH:mm:ss");
  int frac = SubSecondTicks();
  if (frac != 0) {
    std::string digits = std::to_string(frac);
    // The leading zeros carry the place value: 50000 ticks become "0050000" and then ".005".
    digits.insert(0, 7 - digits.size(), '0');
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
  }
  if (kind_ == DateTimeKind::Utc) {
    out += 'Z';
  } else if (kind_ == DateTimeKind::Local) {
    std::int64_t offsetMinutes = Util::Clock::OffsetAtLocal(ticks_) / TimeSpan::TicksPerMinute;
    // The sign is written before the value is made positive, so that an offset of -330 minutes
    // splits into 05 and 30 without signs of their own.
    out += offsetMinutes < 0 ? '-' : '+';
    if (offsetMinutes < 0) offsetMinutes = -offsetMinutes;
    AppendNumber(out, offsetMinutes / 60, 2);
    out += ':';
    AppendNumber(out, offsetMinutes % 60, 2);
  }
  return out;
}

namespace {

// Reads exactly count digits. pos moves only on success, while value may hold a partial number
// after a failure.
bool ReadDigits(std::string_view text, std::size_t& pos, std::size_t count, int& value) {
  if (pos + count > text.size()) return false;
  value = 0;
  for (std::size_t k = 0; k < count; ++k) {
    char ch = text[pos + k];
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + (ch - '0');
  }
  pos += count;
  return true;
}

bool Expect(std::string_view text, std::size_t& pos, char ch) {
  if (pos >= text.size() || text[pos] != ch) return false;
  ++pos;
  return true;
}

}  // namespace

// Reads from left to right with pos as the shared cursor: date, optional time, optional zone. Each
// step must succeed before the next one looks at the text, and anything left over refuses the
// whole of it.
std::optional<DateTime> DateTime::ParseIso(std::string_view text) {
  std::size_t pos = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!ReadDigits(text, pos, 4, y) || !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, mo) ||
      !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, d))
    return std::nullopt;
  std::int64_t frac = 0;
  if (pos < text.size()) {
    if (text[pos] != 'T' && text[pos] != ' ') return std::nullopt;
    ++pos;
    if (!ReadDigits(text, pos, 2, h) || !Expect(text, pos, ':') || !ReadDigits(text, pos, 2, mi))
      return std::nullopt;
    // Seconds may be absent, but a fraction is read only after them.
    if (pos < text.size() && text[pos] == ':') {
      ++pos;
      if (!ReadDigits(text, pos, 2, s)) return std::nullopt;
      if (pos < text.size() && text[pos] == '.') {
        ++pos;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
          // Digits past the seventh are below one tick and are dropped.
          if (digits < 7) frac = frac * 10 + (text[pos] - '0');
          ++digits;
          ++pos;
        }
        if (digits == 0) return std::nullopt;
        // Scales a short fraction up to ticks: ".5" reads as 5 and takes six multiplications to
        // reach 5,000,000.
        for (std::size_t k = digits; k < 7; ++k) frac *= 10;
      }
    }
  }
  // FromParts would quietly turn bad parts into year 1, so they are refused here.
  if (!IsValidDate(y, mo, d, h, mi, s)) return std::nullopt;
  std::int64_t ticks = FromParts(y, mo, d, h, mi, s).Ticks() + frac;
  if (pos == text.size()) return DateTime(ticks, DateTimeKind::Unspecified);
  if (text[pos] == 'Z' && pos + 1 == text.size()) return DateTime(ticks, DateTimeKind::Utc);
  if (text[pos] != '+' && text[pos] != '-') return std::nullopt;
  bool negative = text[pos] == '-';
  ++pos;
  int oh = 0, om = 0;
  if (!ReadDigits(text, pos, 2, oh)) return std::nullopt;
  if (pos < text.size() && text[pos] == ':') ++pos;
  if (!ReadDigits(text, pos, 2, om) || pos != text.size() || oh > 14 || om > 59) return std::nullopt;
  // The offset is what local time is ahead of UTC, hence the subtraction below: 08:00+08:00 is
  // 00:00 UTC.
  std::int64_t offset = (oh * 60LL + om) * TimeSpan::TicksPerMinute * (negative ? -1 : 1);
  // An instant that lands outside the range in local time (the first or last hours of the
  // calendar) is held at the range's end rather than refusing the whole record.
  std::int64_t utc = ticks - offset;
  // Only the zone lookup gets the clamped instant; the sum keeps the real one.
  // 0001-01-01T00:00:00+08:00 has utc at minus eight hours, and in a UTC+8 zone still comes back
  // as tick 0.
  std::int64_t local = utc + Util::Clock::OffsetAtUtc(utc < MinTicks ? MinTicks : (utc > MaxTicks ? MaxTicks : utc));
  return DateTime(local, DateTimeKind::Local);
}
