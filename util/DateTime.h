// Date-times as the game counts them: ticks of 100 ns since 0001-01-01 00:00:00, with a kind
// (unspecified, UTC or local), and signed spans of ticks. "Now" comes from a clock and a time zone
// that tests can replace (util/Clock.h).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class DateTimeKind : int { Unspecified = 0, Utc = 1, Local = 2 };

class TimeSpan {
 public:
  static constexpr std::int64_t TicksPerMillisecond = 10'000;
  static constexpr std::int64_t TicksPerSecond = 10'000'000;
  static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
  static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
  static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

  constexpr TimeSpan() = default;
  constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
  static constexpr TimeSpan FromDays(double d) { return TimeSpan(static_cast<std::int64_t>(d * TicksPerDay)); }
  static constexpr TimeSpan FromHours(double h) { return TimeSpan(static_cast<std::int64_t>(h * TicksPerHour)); }
  static constexpr TimeSpan FromMinutes(double m) { return TimeSpan(static_cast<std::int64_t>(m * TicksPerMinute)); }
  static constexpr TimeSpan FromSeconds(double s) { return TimeSpan(static_cast<std::int64_t>(s * TicksPerSecond)); }
  static constexpr TimeSpan FromMilliseconds(double ms) {
    return TimeSpan(static_cast<std::int64_t>(ms * TicksPerMillisecond));
  }

  constexpr std::int64_t Ticks() const { return ticks_; }
  constexpr double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
  constexpr double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
  constexpr double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
  constexpr double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
  constexpr double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }
  // Whole days, truncated towards zero.
  constexpr int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
  constexpr TimeSpan Duration() const { return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_); }

  constexpr TimeSpan operator-() const { return TimeSpan(-ticks_); }
  constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ticks_ + o.ticks_); }
  constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ticks_ - o.ticks_); }
  constexpr auto operator<=>(const TimeSpan&) const = default;

 private:
  std::int64_t ticks_ = 0;
};

class DateTime {
 public:
  static constexpr std::int64_t MinTicks = 0;
  // 9999-12-31 23:59:59.9999999
  static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999LL;

  constexpr DateTime() = default;
  // Ticks outside [MinTicks, MaxTicks] are clamped: use TryFromTicks to detect them.
  constexpr explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified)
      : ticks_(ticks < MinTicks ? MinTicks : (ticks > MaxTicks ? MaxTicks : ticks)), kind_(kind) {}
  // A calendar date and time; MinValue when IsValidDate refuses the parts.
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int millisecond = 0, DateTimeKind kind = DateTimeKind::Unspecified);
  static bool IsValidDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                          int millisecond = 0);
  static constexpr bool InRange(std::int64_t ticks) { return ticks >= MinTicks && ticks <= MaxTicks; }
  static constexpr DateTime MinValue() { return DateTime(MinTicks); }
  static constexpr DateTime MaxValue() { return DateTime(MaxTicks); }

  // The device's local wall-clock time (kind Local) and universal time (kind Utc).
  static DateTime Now();
  static DateTime UtcNow();

  constexpr std::int64_t Ticks() const { return ticks_; }
  constexpr DateTimeKind Kind() const { return kind_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;
  // Ticks within the second (0 to 9,999,999).
  int SubSecondTicks() const;
  DateTime Date() const;

  // Overflow past the range is clamped (the game never gets near year 1 or 9999).
  DateTime Add(TimeSpan span) const { return DateTime(ticks_ + span.Ticks(), kind_); }
  DateTime AddDays(double days) const { return Add(TimeSpan::FromDays(days)); }
  DateTime AddHours(double hours) const { return Add(TimeSpan::FromHours(hours)); }
  DateTime AddMinutes(double minutes) const { return Add(TimeSpan::FromMinutes(minutes)); }
  DateTime AddSeconds(double seconds) const { return Add(TimeSpan::FromSeconds(seconds)); }
  DateTime AddMilliseconds(double ms) const { return Add(TimeSpan::FromMilliseconds(ms)); }
  DateTime AddTicks(std::int64_t ticks) const { return DateTime(ticks_ + ticks, kind_); }

  // Local and universal readings of the same instant through the current time zone; an unspecified
  // date-time is taken as the other kind.
  DateTime ToLocalTime() const;
  DateTime ToUniversalTime() const;

  // Custom pattern: "yyyy" "yy" year, "MM" "M" month, "dd" "d" day, "HH" "H" hour 0-23, "mm" "m"
  // minutes, "ss" "s" seconds, "f".."fffffff" fraction digits; every other character (":" "/"
  // "-" and any UTF-8 text) stands for itself, whatever the process locale.
  std::string Format(std::string_view pattern) const;

  // The round-trip text: "yyyy-MM-ddTHH:mm:ss", a fraction of up to seven digits when there is one
  // (trailing zeros dropped), then "+hh:mm" (the local offset) for a local time or "Z" for UTC.
  std::string ToIsoString() const;
  // Reads that text: with an offset the result is the same instant in local time (held within the
  // range at its ends), with "Z" it is UTC, without either it is unspecified. Also accepts a space
  // for "T" and a date alone.
  static std::optional<DateTime> ParseIso(std::string_view text);

  DateTime operator+(TimeSpan span) const { return Add(span); }
  DateTime operator-(TimeSpan span) const { return Add(-span); }
  constexpr TimeSpan operator-(DateTime other) const { return TimeSpan(ticks_ - other.ticks_); }
  // Comparison looks at the ticks only, whatever the kinds.
  constexpr bool operator==(const DateTime& o) const { return ticks_ == o.ticks_; }
  constexpr auto operator<=>(const DateTime& o) const { return ticks_ <=> o.ticks_; }

 private:
  std::int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Unspecified;
};
