/*
 * Converts between dates and second counts anchored at 1970-01-01 08:00, the Unix epoch as a UTC+8
 * clock shows it. Creation times, from the device clock or a digit text, are measured from that
 * anchor, and ConvertServerTime adds the same eight hours before formatting. GetTime counts from
 * the local epoch instead.
 */
#include "game/Global/DateTimeEx.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "game/Base/TimeStamp.h"
#include "game/GameContent/Config/CommonConfigString.h"

#include <charconv>

namespace
{
using Base::DateTimeValue;
using Base::kTicksPerSecond;

constexpr int64_t kServerZoneSeconds = 8 * 3600;

std::string s_DisplayFormat;

int64_t ZoneEightBaseTicks()
{
    return Base::kUnixEpochTicks + kServerZoneSeconds * kTicksPerSecond;
}

uint64_t SecondsSinceZoneEightBase(const DateTimeValue& value)
{
    // Rounding comes before the sign test, so a time 0.3 s before the base gives 0 rather than an
    // exception.
    const int64_t seconds = Base::TimeStamp::RoundedSeconds(value.ticks - ZoneEightBaseTicks());
    if (seconds < 0)
        throw System::OverflowException("Value was either too large or too small for a UInt64.");
    return static_cast<uint64_t>(seconds);
}

int ParseDigits(const std::string& text, size_t at, size_t count)
{
    int value = 0;
    const auto [stop, error] = std::from_chars(text.data() + at, text.data() + at + count, value);
    // from_chars accepts a minus and stops quietly at the first non-digit, so "-5" and "1a" need
    // these extra tests. The caller guarantees that the range lies inside the text.
    if (error != std::errc() || stop != text.data() + at + count || text[at] == '-' || text[at] == '+')
        throw System::FormatException("Input string was not in a correct format.");
    return value;
}
} // namespace

uint64_t DateTimeEx::GetCreatetime()
{
    return SecondsSinceZoneEightBase(Base::TimeStamp::LocalNow());
}

Base::DateTimeValue DateTimeEx::GetTime(const std::string& seconds)
{
    // Seven zeros scale seconds to ticks in the text itself: "12" becomes 120000000.
    const std::string text = seconds + "0000000";
    int64_t ticks = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars rejects a leading plus, so it is skipped here.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, ticks);
    if (error == std::errc::result_out_of_range)
        throw System::OverflowException("Value was either too large or too small for an Int64.");
    if (error != std::errc() || stop != end)
        throw System::FormatException("Input string was not in a correct format.");
    return Base::TimeStamp::LocalEpoch().AddTicks(ticks);
}

Base::DateTimeValue DateTimeEx::GetTime(uint64_t seconds)
{
    // Checked before the cast and the multiplication, so neither can overflow.
    if (seconds > static_cast<uint64_t>(INT64_MAX / kTicksPerSecond))
        throw System::ArgumentException("The added or subtracted value results in an un-representable DateTime.");
    return Base::TimeStamp::LocalEpoch().AddTicks(static_cast<int64_t>(seconds) * kTicksPerSecond);
}

uint64_t DateTimeEx::GetCreatTime_Format1(const std::string& text)
{
    // Four year digits plus five pairs; anything after the 14th character is ignored.
    // "19700101080001" gives 1.
    if (text.size() < 14)
        throw System::ArgumentException("Index and length must refer to a location within the string.");
    const DateTimeValue value =
        DateTimeValue::FromFields(ParseDigits(text, 0, 4), ParseDigits(text, 4, 2), ParseDigits(text, 6, 2),
                                  ParseDigits(text, 8, 2), ParseDigits(text, 10, 2), ParseDigits(text, 12, 2));
    return SecondsSinceZoneEightBase(value);
}

std::string DateTimeEx::ConvertServerTime(int64_t seconds)
{
    // Only a configured format is cached. While the table has none, each call asks again and the
    // default serves.
    if (s_DisplayFormat.empty())
        s_DisplayFormat = GameContent::Config::GetCommonConfigString(kDisplayFormatKey);
    // The stamp is the server's: one too large to move into UTC+8 is no date, as one that moves
    // past the last date is not.
    int64_t zoned = 0;
    if (__builtin_add_overflow(seconds, kServerZoneSeconds, &zoned))
        throw System::ArgumentException("The added or subtracted value results in an un-representable DateTime.");
    // Plain ticks in UTC+8, no zone conversion: the same text on every device.
    const DateTimeValue value = DateTimeValue{Base::kUnixEpochTicks}.AddSeconds(zoned);
    return value.ToString(s_DisplayFormat.empty() ? kDefaultDisplayFormat : s_DisplayFormat);
}

void DateTimeEx::ResetForTests()
{
    s_DisplayFormat.clear();
}
