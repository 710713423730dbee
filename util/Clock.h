// Where "now" and the local time zone come from. The game uses the system clock and the process's
// time zone (TZ); tests fix either one.
#pragma once

#include <cstdint>
#include <functional>

namespace Util::Clock {

// Universal time as ticks since 0001-01-01.
using Source = std::function<std::int64_t()>;
void SetSource(Source source);
// Fixes the clock at a universal time (ticks since year 1).
void SetFixedUtc(std::int64_t utcTicks);
void ResetSource();
std::int64_t UtcNowTicks();

// The local offset from UTC, in ticks, at a universal instant.
using Zone = std::function<std::int64_t(std::int64_t utcTicks)>;
void SetZone(Zone zone);
// A zone with one fixed offset and no daylight saving: SetFixedOffset(8 * 60) is UTC+8.
void SetFixedOffsetMinutes(int minutes);
void ResetZone();
std::int64_t OffsetAtUtc(std::int64_t utcTicks);
// The offset that applies to a local wall-clock time (the one in force just before it when the
// wall-clock time falls in a gap or an overlap).
std::int64_t OffsetAtLocal(std::int64_t localTicks);

// Ticks of 1970-01-01 00:00:00.
inline constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000LL;

}  // namespace Util::Clock
