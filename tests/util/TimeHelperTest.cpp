/*
 * Checks time stamps, date texts and calendar arithmetic against a clock and a zone that the tests
 * fix themselves. The parameterised fixture runs its tests at UTC and at eight hours east, so that
 * Unix stamps can be shown to stay equal while local texts shift. The other tests set Util::Clock
 * on their own. Clock source and zone are shared by the whole process, so what a test fixes has to
 * be reset afterwards.
 */
#include "util/TimeHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "util/Clock.h"
#include "util/DateTime.h"
#include "util/UtilTime.h"

namespace {

constexpr std::int64_t kTicksPerSecond = TimeSpan::TicksPerSecond;
// 2024-03-05 07:08:09.123 UTC
constexpr std::int64_t kUnixMs = 1709622489123LL;
// A tick is 100 ns, so one millisecond is 10,000 ticks.
constexpr std::int64_t kUtcTicks = Util::Clock::UnixEpochTicks + kUnixMs * 10'000;

// Fixes now at kUtcTicks and the zone at the test parameter, an offset in minutes, and undoes both
// after each test.
class TimeHelperTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    Util::Clock::SetFixedUtc(kUtcTicks);
    Util::Clock::SetFixedOffsetMinutes(GetParam());
  }
  void TearDown() override {
    Util::Clock::ResetSource();
    Util::Clock::ResetZone();
  }
  // For 480 minutes this is 28,800 seconds, or 288,000,000,000 ticks.
  std::int64_t offsetTicks() const { return static_cast<std::int64_t>(GetParam()) * 60 * kTicksPerSecond; }
};

INSTANTIATE_TEST_SUITE_P(Zones, TimeHelperTest, ::testing::Values(0, 8 * 60),
                         [](const auto& info) { return info.param == 0 ? "Utc" : "UtcPlus8"; });

TEST_P(TimeHelperTest, StampsAreUnixTimeWhateverTheZone) {
  EXPECT_EQ(TimeHelper::getTimeStamp(), kUnixMs);
  EXPECT_EQ(TimeHelper::getTimeStamp10(), kUnixMs / 1000);
  // This stamp rounds to the nearest second where getTimeStamp10 is compared with a truncated one;
  // at .123 seconds both agree.
  EXPECT_EQ(Util::GetTimeStamp(), std::to_string(kUnixMs / 1000));
  EXPECT_EQ(TimeHelper::LocalEpoch().Ticks(), Util::Clock::UnixEpochTicks + offsetTicks());
  EXPECT_EQ(TimeHelper::FormatTimeStamp(0), GetParam() == 0 ? "1970-01-01 00:00:00" : "1970-01-01 08:00:00");
  EXPECT_EQ(TimeHelper::FormatTimeStamp(kUnixMs), GetParam() == 0 ? "2024-03-05 07:08:09" : "2024-03-05 15:08:09");
  // The date is the same in both zones, since 07:08 UTC is 15:08 of the same day at +8.
  EXPECT_EQ(TimeHelper::GetFormatTime(), "2024-03-05");
  // The fixed +8 hours of utc::ConvertIntDatetime come on top of the local epoch in every zone.
  EXPECT_EQ(utc::ConvertIntDatetime(0).Ticks(), TimeHelper::LocalEpoch().Ticks() + 8 * 3600 * kTicksPerSecond);
  EXPECT_EQ(utc::ConvertDateTimeInt(DateTime::Now()), kUnixMs / 1000);
}

// The number of digits decides the unit: ten are seconds, thirteen are milliseconds.
TEST_P(TimeHelperTest, StampTextsByLength) {
  DateTime fromSeconds = *TimeHelper::ConvertStringToDateTime("1709622489");
  DateTime fromMillis = *TimeHelper::ConvertStringToDateTime("1709622489000");
  EXPECT_EQ(fromSeconds, fromMillis);
  EXPECT_EQ(TimeHelper::FormatTime(fromSeconds), GetParam() == 0 ? "2024-03-05 07:08:09" : "2024-03-05 15:08:09");
  // Twelve digits are ticks: a moment in 1970.
  DateTime ticks = *TimeHelper::ConvertStringToDateTime("123456789012");
  EXPECT_EQ(ticks.Year(), 1970);
  // 123456789012 ticks are about 12,346 seconds, some three and a half hours after the local
  // epoch.
  EXPECT_EQ(ticks.Ticks(), TimeHelper::LocalEpoch().Ticks() + 123456789012LL);
  // The twenty-digit text overflows 64 bits. The last one fits, but added to the epoch it would
  // pass the end of the DateTime range.
  for (const char* bad : {"", "12a", "1e10", "99999999999999999999", "9223372036854775807"})
    EXPECT_FALSE(TimeHelper::ConvertStringToDateTime(bad)) << bad;

  // 13 digits drop the milliseconds; 11, 12 or more than 13 keep their first 10 digits.
  DateTime s = TimeHelper::GetDateTimeFrom1970Ticks(1709622489);
  EXPECT_EQ(TimeHelper::GetDateTimeFrom1970Ticks(1709622489123LL), s);
  // 170962248912 loses its last two digits and the next value its last four, which leaves
  // 1709622489 both times.
  EXPECT_EQ(TimeHelper::GetDateTimeFrom1970Ticks(170962248912LL), s);
  EXPECT_EQ(TimeHelper::GetDateTimeFrom1970Ticks(17096224891234LL), s);
  // Two days and five seconds ago is 2: the extra seconds do not start another day.
  EXPECT_EQ(TimeHelper::DateDiffDay(1709622489 - 2 * 86400 - 5), 2);
}

TEST_P(TimeHelperTest, DifferencesAndTruncation) {
  DateTime now = DateTime::Now();
  DateTime earlier = now.AddMinutes(-90);
  // The span ignores the order of its arguments, while the tick difference changes sign with it.
  EXPECT_EQ(TimeHelper::GetDateDiffSpan(now, earlier), TimeHelper::GetDateDiffSpan(earlier, now));
  EXPECT_EQ(TimeHelper::GetDateDiffTick(now, earlier), -TimeHelper::GetDateDiffTick(earlier, now));
  // A started hour counts as a whole one and the direction is ignored: no distance gives 1, 90
  // minutes back gives 2, 150 minutes ahead gives 3.
  EXPECT_EQ(TimeHelper::GetDateDiffHours(now.Ticks()), 1);
  EXPECT_EQ(TimeHelper::GetDateDiffHours(earlier.Ticks()), 2);
  EXPECT_EQ(TimeHelper::GetDateDiffHours(now.AddMinutes(150).Ticks()), 3);
  // Millisecond results truncate towards zero: -15,000 ticks is -1 ms.
  EXPECT_EQ(TimeHelper::ConvertDateTimeToInt(TimeHelper::LocalEpoch().AddTicks(-15'000)), -1);
  // The second argument limits the digits: 20 is more than the thirteen there are, so all are
  // returned, while 8 keeps the first eight.
  EXPECT_EQ(TimeHelper::GetTimeStamp(now, 20), std::to_string(kUnixMs));
  EXPECT_EQ(TimeHelper::GetTimeStamp(now, 8), std::to_string(kUnixMs).substr(0, 8));
  EXPECT_TRUE(TimeHelper::IsTime(std::to_string(kUnixMs).substr(0, 8)));
  // The limit is in minutes: a stamp 50 seconds old passes, one 60 seconds old does not.
  EXPECT_TRUE(TimeHelper::IsTime(kUnixMs / 1000 - 50, 1.0));
  EXPECT_FALSE(TimeHelper::IsTime(kUnixMs / 1000 - 60, 1.0));
  EXPECT_DOUBLE_EQ(*TimeHelper::DateDiff(1709622489, 1709622479), 10.0);
  EXPECT_DOUBLE_EQ(*TimeHelper::DateDiffM(kUnixMs), 0.0);
  EXPECT_EQ(TimeHelper::getDateDiffSpan(1709622479, 1709622489)->Ticks(), 10 * kTicksPerSecond);
  auto span = TimeHelper::getDateDiffSpan(now.AddHours(-3).Format("yyyy/MM/dd HH:mm:ss"));
  ASSERT_TRUE(span);
  // The text drops the 123 ms, so the span is slightly over three hours; the tolerance is one
  // second.
  EXPECT_NEAR(span->TotalHours(), 3.0, 1.0 / 3600);
  EXPECT_FALSE(TimeHelper::getDateDiffSpan("not a date"));
}

TEST(UtilTimeStamp, RoundsHalfToEven) {
  struct Case {
    std::int64_t ticksAfterEpoch;
    const char* expected;
  };
  // Exact halves go to the even second: 2.5 gives 2 and 3.5 gives 4. One tick either side of a
  // half rounds normally, so 3.4999999 gives 3 and 1.5000001 gives 2.
  for (Case c : {Case{25'000'000, "2"}, Case{35'000'000, "4"}, Case{34'999'999, "3"}, Case{15'000'001, "2"}}) {
    Util::Clock::SetFixedUtc(Util::Clock::UnixEpochTicks + c.ticksAfterEpoch);
    EXPECT_EQ(Util::GetTimeStamp(), c.expected) << c.ticksAfterEpoch;
  }
  Util::Clock::ResetSource();
}

TEST(DateTimeText, PatternsAndIsoRoundTrip) {
  Util::Clock::SetFixedOffsetMinutes(8 * 60);
  // The added ticks are 0.12345 s; the ISO text drops the trailing zeros, while fff shows just
  // three digits.
  DateTime t = DateTime::FromParts(2024, 3, 5, 7, 8, 9).AddTicks(1'234'500);
  EXPECT_EQ(t.Format("yyyy-MM-dd HH:mm:ss"), "2024-03-05 07:08:09");
  EXPECT_EQ(t.Format("开始:yyyy/MM/dd HH"), "开始:2024/03/05 07");
  EXPECT_EQ(t.Format("HH:mm:ss.fff"), "07:08:09.123");
  EXPECT_EQ(TimeHelper::FormatTimeStampShort3(t.Ticks()), "开始:2024/03/05 07");

  // The kind decides the ending of the ISO text: Local appends the zone offset, Utc a Z, and a
  // value from FromParts nothing.
  DateTime local(t.Ticks(), DateTimeKind::Local);
  EXPECT_EQ(local.ToIsoString(), "2024-03-05T07:08:09.12345+08:00");
  EXPECT_EQ(DateTime(t.Date().Ticks(), DateTimeKind::Local).ToIsoString(), "2024-03-05T00:00:00+08:00");
  EXPECT_EQ(DateTime(t.Ticks(), DateTimeKind::Utc).ToIsoString(), "2024-03-05T07:08:09.12345Z");
  EXPECT_EQ(t.ToIsoString(), "2024-03-05T07:08:09.12345");
  auto back = DateTime::ParseIso(local.ToIsoString());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Ticks(), local.Ticks());
  EXPECT_EQ(back->Kind(), DateTimeKind::Local);
  // Another offset is the same instant read in local time.
  EXPECT_EQ(DateTime::ParseIso("2024-03-05T00:08:09+01:00")->Format("yyyy-MM-dd HH:mm:ss"), "2024-03-05 07:08:09");
  EXPECT_EQ(DateTime::ParseIso("0001-01-01T00:00:00")->Ticks(), 0);
  // Midnight at +09:00 is 23:00 of the day before at +8, an hour ahead of the first representable
  // moment.
  EXPECT_EQ(DateTime::ParseIso("0001-01-01T00:00:00+09:00")->Ticks(), 0) << "held at the start of the range";
  for (const char* bad : {"", "2024-13-01T00:00:00", "2024-02-30", "2024-03-05T25:00:00", "2024-03-05T07:08:09+",
                          "2024-03-05T07:08:09.", "x2024-03-05", "2024-03-05T07:08:09+15:00"})
    EXPECT_FALSE(DateTime::ParseIso(bad)) << bad;
  Util::Clock::ResetZone();
}

TEST(DateTimeCalendar, KnownDates) {
  EXPECT_EQ(DateTime::FromParts(1970, 1, 1).Ticks(), Util::Clock::UnixEpochTicks);
  // The last millisecond begins 9,999 ticks before the last tick.
  EXPECT_EQ(DateTime::FromParts(9999, 12, 31, 23, 59, 59, 999).Ticks(), DateTime::MaxTicks - 9'999);
  // 2000 is a leap year because 400 divides it; 1900 is not, so February 29 is refused below.
  for (auto [y, m, d] : {std::tuple{2024, 2, 29}, std::tuple{2000, 2, 29}, std::tuple{1900, 3, 1},
                         std::tuple{1, 1, 1}, std::tuple{2023, 12, 31}}) {
    DateTime t = DateTime::FromParts(y, m, d, 13, 14, 15);
    EXPECT_EQ(t.Year(), y);
    EXPECT_EQ(t.Month(), m);
    EXPECT_EQ(t.Day(), d);
    EXPECT_EQ(t.Hour(), 13);
  }
  EXPECT_FALSE(DateTime::IsValidDate(1900, 2, 29));
}

TEST(SystemZone, FollowsTheProcessTimeZone) {
  const char* old = std::getenv("TZ");
  // Copied because setenv may invalidate the text getenv returned; afterwards old only tells
  // whether TZ was set.
  std::string saved = old ? old : "";
  setenv("TZ", "XST-8", 1);  // POSIX form: eight hours east of UTC, no daylight saving
  tzset();
  // Drops a fixed offset an earlier test may have set, so the zone comes from the process again.
  Util::Clock::ResetZone();
  Util::Clock::SetFixedUtc(kUtcTicks);
  EXPECT_EQ(TimeHelper::FormatTimeStamp(0), "1970-01-01 08:00:00");
  EXPECT_EQ(DateTime::Now().Hour(), 15);
  EXPECT_EQ(DateTime::Now().ToUniversalTime().Ticks(), kUtcTicks);
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  Util::Clock::ResetSource();
}

}  // namespace
