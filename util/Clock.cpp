/*
 * Supplies the current universal time and the local offset in ticks, each through a replaceable
 * function kept in a function-local static. An empty function means the system clock or the
 * process's zone, so a reset just stores nullptr. Both readers look at the stored function on each
 * call, so a replacement takes effect at once.
 */
#include "util/Clock.h"

#include <chrono>
#include <ctime>

namespace Util::Clock {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;

Source& source() {
  static Source s;
  return s;
}
Zone& zone() {
  static Zone z;
  return z;
}

std::int64_t SystemUtcTicks() {
  using namespace std::chrono;
  auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return UnixEpochTicks + since / 100;
}

std::int64_t SystemOffset(std::int64_t utcTicks) {
  // Floor division so that instants before 1970 land in the right second.
  std::int64_t rel = utcTicks - UnixEpochTicks;
  std::int64_t secs = rel / kTicksPerSecond;
  // A rel of -1 divides to 0 with remainder -1 and so becomes second -1.
  if (rel % kTicksPerSecond < 0) --secs;
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm local{};
  // A failed conversion counts as UTC.
  if (localtime_r(&t, &local) == nullptr) return 0;
  return static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

}  // namespace

void SetSource(Source s) { source() = std::move(s); }
void SetFixedUtc(std::int64_t utcTicks) {
  source() = [utcTicks] { return utcTicks; };
}
void ResetSource() { source() = nullptr; }
std::int64_t UtcNowTicks() { return source() ? source()() : SystemUtcTicks(); }

void SetZone(Zone z) { zone() = std::move(z); }
void SetFixedOffsetMinutes(int minutes) {
  std::int64_t offset = static_cast<std::int64_t>(minutes) * 60 * kTicksPerSecond;
  zone() = [offset](std::int64_t) { return offset; };
}
void ResetZone() { zone() = nullptr; }
std::int64_t OffsetAtUtc(std::int64_t utcTicks) { return zone() ? zone()(utcTicks) : SystemOffset(utcTicks); }

std::int64_t OffsetAtLocal(std::int64_t localTicks) {
  // Guess with the offset at the same reading taken as UTC, then correct once.
  std::int64_t first = OffsetAtUtc(localTicks);
  std::int64_t second = OffsetAtUtc(localTicks - first);
  if (first == second) return first;
  // In a gap the guesses disagree: where 02:00 jumps from UTC-5 to UTC-4, 02:30 gives first -5,
  // second -4 and third -5, so the smaller offset, -5, is returned.
  std::int64_t third = OffsetAtUtc(localTicks - second);
  return third == second ? second : (first < second ? first : second);
}

}  // namespace Util::Clock
