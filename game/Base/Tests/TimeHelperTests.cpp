/*
 * Checks the conversions between Unix seconds, local date-times and UTC+8 server times in several
 * time zones. Tests on the InZone fixture pick a zone through Zone and pin the clock where the
 * current time matters. TearDown puts back the zone, clock, debug mode and log sink, since these
 * are process-wide and would otherwise leak into later tests. The last test formats date-times and
 * needs no zone.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "game/Base/TimeStamp.h"
#include "game/Global/DateTimeEx.h"
#include "game/Global/GameLog.h"
#include "game/Global/LogModule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using Base::DateTimeValue;
using Base::TimeStamp;

namespace
{
// POSIX zone rules, so no time-zone database is needed.
class InZone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* before = std::getenv("TZ");
        // The text is copied because a later setenv may invalidate the pointer from getenv;
        // nullopt records that TZ was not set, so that TearDown unsets it again.
        m_Before = before ? std::optional<std::string>(before) : std::nullopt;
    }
    void TearDown() override
    {
        if (m_Before)
            setenv("TZ", m_Before->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        TimeStamp::SetNowForTests(std::nullopt);
        DateTimeEx::ResetForTests();
        LogModule::SetDebugMode(false);
        SetGameLogSink(nullptr);
    }
    static void Zone(const char* rule)
    {
        setenv("TZ", rule, 1);
        // localtime_r need not look at TZ again by itself, so tzset makes the new rule take
        // effect.
        tzset();
    }

private:
    std::optional<std::string> m_Before;
};

// POSIX rules count offsets west of Greenwich as positive, so CST-8 is eight hours ahead of UTC.
// The eastern rule starts summer time on the second Sunday of March and ends it on the first
// Sunday of November.
constexpr const char* kZones[] = {"UTC0", "CST-8", "EST5EDT,M3.2.0,M11.1.0"};
// 2026-07-01 12:34:56 UTC (summer time in the eastern zone).
constexpr int64_t kSummer = 1782909296;
} // namespace

TEST_F(InZone, StampsRoundTripThroughLocalDateTimes)
{
    for (const char* zone : kZones)
    {
        Zone(zone);
        // Both directions measure from the same local epoch, so summer time at the stamp plays no
        // part, and the value still fits in int32_t.
        EXPECT_EQ(TimeStamp::DateTimeToStamp(TimeStamp::StampToDateTime("1782909296")), 1782909296) << zone;
    }
    Zone("CST-8");
    const DateTimeValue epoch = TimeStamp::StampToDateTime("0");
    EXPECT_EQ(epoch.ToString("yyyy-MM-dd HH:mm:ss"), "1970-01-01 08:00:00");
    Zone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(TimeStamp::StampToDateTime("0").ToString("yyyy-MM-dd HH:mm"), "1969-12-31 19:00");
}

TEST_F(InZone, AStampThatIsNoNumberGivesTheLocalEpochAndADebugLine)
{
    Zone("CST-8");
    LogModule::SetDebugMode(true);
    std::vector<std::string> lines;
    SetGameLogSink([&](GameLogLevel, const std::string& text) { lines.push_back(text); });
    // The first two have a character that is no digit; the last is all digits but leaves the Int64
    // range once it is scaled to ticks.
    for (const char* text : {"12a", "1.5", "99999999999999"})
    {
        lines.clear();
        EXPECT_EQ(TimeStamp::StampToDateTime(text), TimeStamp::LocalEpoch()) << text;
        ASSERT_EQ(lines.size(), 1u) << text;
        EXPECT_NE(lines[0].find("9223372036854775807"), std::string::npos);
    }
}

TEST_F(InZone, NowInEveryZone)
{
    struct Case
    {
        const char* zone;
        int64_t offset;
        int32_t clock;
        int32_t day;
    };
    // 12:34:56 UTC on 1 July: 20:34 in UTC+8, 08:34 in summer time five hours west.
    const Case cases[] = {{"UTC0", 0, 1234, 1}, {"CST-8", 28800, 2034, 1}, {"EST5EDT,M3.2.0,M11.1.0", -14400, 834, 1}};
    TimeStamp::SetNowForTests(kSummer);
    for (const Case& c : cases)
    {
        Zone(c.zone);
        EXPECT_EQ(TimeStamp::GetUtcNowTimeStampLong(), kSummer) << c.zone;
        EXPECT_EQ(TimeStamp::GetNowTimeStamp(), std::to_string(kSummer + c.offset)) << c.zone;
        EXPECT_EQ(TimeStamp::GetTimeUtcOffset(), c.offset) << c.zone;
        EXPECT_EQ(TimeStamp::SysTimeGet(), c.clock) << c.zone;
        EXPECT_EQ(TimeStamp::GetDate(), c.day) << c.zone;
        // The servers' zone: the Unix time exactly where the device runs in UTC+8.
        EXPECT_EQ(DateTimeEx::GetCreatetime(), static_cast<uint64_t>(kSummer + c.offset - 28800)) << c.zone;
        // Shown in UTC+8 on every device.
        EXPECT_EQ(DateTimeEx::ConvertServerTime(kSummer), "2026-07-01 20:34:56") << c.zone;
        EXPECT_EQ(DateTimeEx::ConvertServerTime(0), "1970-01-01 08:00:00") << c.zone;
    }
    Zone("UTC0");
    // Five minutes past midnight makes 0 × 100 + 5, so the clock number has no leading zeros.
    TimeStamp::SetNowForTests(5 * 60);
    EXPECT_EQ(TimeStamp::SysTimeGet(), 5);
}

// A server's time stamp is a number off the wire: past what a date holds, at either end and
// right at the last second, it is refused with the script exception for an un-representable
// date, never wrapped around.
TEST_F(InZone, AServerTimeBeyondTheDatesIsRefused)
{
    Zone("UTC0");
    // 253402300799 is the last second of the year 9999 in UTC; eight hours less gives the moment
    // when UTC+8 gets there.
    constexpr int64_t kLastSecond = 253402300799 - 28800; // 9999-12-31 23:59:59 in UTC+8
    EXPECT_EQ(DateTimeEx::ConvertServerTime(kLastSecond), "9999-12-31 23:59:59");
    // Eight hours added to INT64_MAX - 28800 just fit in an int64_t but lie far past the last
    // date, while from INT64_MAX - 28799 on the sum itself would overflow.
    for (const int64_t seconds : {kLastSecond + 1, INT64_MAX - 28800, INT64_MAX - 28799, INT64_MAX, INT64_MIN})
        EXPECT_THROW(DateTimeEx::ConvertServerTime(seconds), System::ArgumentException) << seconds;
}

TEST_F(InZone, NowRoundsHalvesToEven)
{
    Zone("UTC0");
    struct Case
    {
        int64_t ticks;
        int64_t seconds;
    };
    // Ten million ticks make a second, so 5000000 is exactly half; one tick less rounds down and
    // one tick more rounds up, whatever the parity.
    const Case cases[] = {{kSummer * 10000000 + 4999999, kSummer},
                          {kSummer * 10000000 + 5000000, kSummer},           // kSummer is even
                          {(kSummer + 1) * 10000000 + 5000000, kSummer + 2}, // odd: up
                          {kSummer * 10000000 + 5000001, kSummer + 1}};
    for (const Case& c : cases)
    {
        TimeStamp::SetNowTicksForTests(c.ticks);
        EXPECT_EQ(TimeStamp::GetUtcNowTimeStampLong(), c.seconds);
    }
}

// The creation time's halves: the date text of the servers' zone and the stamp it makes.
TEST_F(InZone, CreationTimeTexts)
{
    Zone("EST5EDT,M3.2.0,M11.1.0");
    // Read as UTC+8 this is one second after the Unix epoch; the device's eastern zone has no part
    // in the result.
    EXPECT_EQ(DateTimeEx::GetCreatTime_Format1("19700101080001"), 1u);
    EXPECT_EQ(DateTimeEx::GetCreatTime_Format1("20260701203456"), static_cast<uint64_t>(kSummer));
    // Fourteen characters are read and the rest ignored, while the thirteen on the next line are
    // too few.
    EXPECT_EQ(DateTimeEx::GetCreatTime_Format1("20260701203456trailing"), static_cast<uint64_t>(kSummer));
    EXPECT_THROW(DateTimeEx::GetCreatTime_Format1("2026070120345"), System::ArgumentException);
    EXPECT_THROW(DateTimeEx::GetCreatTime_Format1("2026x701203456"), System::FormatException);
    EXPECT_THROW(DateTimeEx::GetCreatTime_Format1("20261301203456"), System::ArgumentException);
    // In UTC+8 this is one second before the Unix epoch, a negative stamp that the unsigned result
    // cannot hold.
    EXPECT_THROW(DateTimeEx::GetCreatTime_Format1("19700101075959"), System::OverflowException);

    Zone("CST-8");
    EXPECT_EQ(DateTimeEx::GetTime("0").ToString("HH:mm"), "08:00");
    EXPECT_EQ(DateTimeEx::GetTime(uint64_t{3600}).ToString("HH:mm"), "09:00");
    EXPECT_THROW(DateTimeEx::GetTime("x"), System::FormatException);
    TimeStamp::SetNowForTests(0);
    EXPECT_EQ(DateTimeEx::GetCreatetime(), 0u);
    Zone("UTC0");
    // At the epoch a UTC device's clock shows 00:00, which taken as UTC+8 lies 28800 seconds
    // before the epoch, again below zero.
    EXPECT_THROW(DateTimeEx::GetCreatetime(), System::OverflowException);
}

TEST(DateTimeValue, CustomFormats)
{
    // The extra ticks are 0.1234567 seconds, of which fff shows the first three digits, cut and
    // not rounded.
    const DateTimeValue value = DateTimeValue::FromFields(2024, 2, 29, 13, 5, 9).AddTicks(1234567);
    struct Case
    {
        const char* format;
        const char* text;
    };
    // Single letters drop the leading zero, h counts twelve hours, quotes and the backslash mark
    // literal text, and an empty format gives the full default layout.
    const Case cases[] = {{"yyyy-MM-dd HH:mm:ss", "2024-02-29 13:05:09"},
                          {"yy/M/d h:m:s tt", "24/2/29 1:5:9 PM"},
                          {"HH:mm:ss.fff", "13:05:09.123"},
                          {"'at' HH\\h", "at 13h"},
                          {"", "2024-02-29 13:05:09"}};
    for (const Case& c : cases)
        EXPECT_EQ(value.ToString(c.format), c.text) << c.format;
    EXPECT_THROW(DateTimeValue::FromFields(2023, 2, 29), System::ArgumentException);
    EXPECT_EQ(DateTimeValue::FromFields(1970, 1, 1).ticks, Base::kUnixEpochTicks);
}
