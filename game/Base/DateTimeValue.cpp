/*
 * Converts calendar fields to a single count of 100-ns ticks and back, and renders that count
 * through a format text. FromFields and AddTicks check the range, and AddSeconds reaches that
 * check through AddTicks. The date getters reduce the ticks to whole days and run CivilFromDays,
 * while the clock getters need only remainders. ToString builds on these getters. The kind is
 * carried along but changes no result here.
 */
#include "game/Base/DateTimeValue.h"

#include "Platform/ManagedRuntime/Corlib.h"

#include <cstdio>

namespace Base
{
namespace
{
constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;

// Days since 0001-01-01 of a proleptic Gregorian date, and back (the civil-from-days
// algorithm over 400-year eras).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end of its year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // From March on, each five months hold 153 days, which lets one integer formula give the day
    // of the year. For 1970-01-01, y is 1969, era 4, yoe 369 and doy 306, so doe is 135080 and the
    // result is 719162.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719162 days lie between 0001-01-01 and 1970-01-01.
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 719162;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day)
{
    // Moves the origin back 306 days, from 0001-01-01 to 0000-03-01, where an era starts. Day 0
    // becomes z = 306, which comes out below as mp 10, day 1, month 1, year 1.
    const int64_t z = days - 719162 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. For doe 1460, the leap day that ends year 3
    // of the era, 1459 / 365 gives 3, where a plain division would give 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March: 0 is March and 11 is February. For 10 and 11 the year is raised
    // by one again below.
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table directly, so it must already be 1 to 12.
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

void AppendNumber(std::string& out, int value, int digits)
{
    char text[16];
    // Pads with zeros to at least the given width and does not cut wider values: 7 at width 2
    // gives "07", 2024 at width 3 gives "2024".
    std::snprintf(text, sizeof(text), "%0*d", digits, value);
    out += text;
}
} // namespace

DateTimeValue DateTimeValue::FromFields(int year, int month, int day, int hour, int minute, int second,
                                        DateTimeKind kind)
{
    // The month is tested before DaysInMonth uses it as an index; short-circuit evaluation makes
    // that order matter. A second of 60 is refused.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw System::ArgumentException("Year, Month, and Day parameters describe an un-representable DateTime.");
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return {days * kTicksPerDay + (hour * 3600LL + minute * 60LL + second) * kTicksPerSecond, kind};
}

DateTimeValue DateTimeValue::AddTicks(int64_t delta) const
{
    int64_t result = 0;
    // The builtin reports a sum beyond 64 bits, which would otherwise be undefined behaviour; the
    // other two tests keep the result between year 1 and year 9999.
    if (__builtin_add_overflow(ticks, delta, &result) || result < 0 || result > kMaxDateTimeTicks)
        throw System::ArgumentException("The added or subtracted value results in an un-representable DateTime.");
    return {result, kind};
}

DateTimeValue DateTimeValue::AddSeconds(int64_t seconds) const
{
    int64_t delta = 0;
    // Guards only the multiplication; whether the resulting date is representable is left to
    // AddTicks.
    if (__builtin_mul_overflow(seconds, kTicksPerSecond, &delta))
        throw System::ArgumentException("The added or subtracted value results in an un-representable DateTime.");
    return AddTicks(delta);
}

int DateTimeValue::Year() const
{
    int y, m, d;
    CivilFromDays(ticks / kTicksPerDay, y, m, d);
    return y;
}

int DateTimeValue::Month() const
{
    int y, m, d;
    CivilFromDays(ticks / kTicksPerDay, y, m, d);
    return m;
}

int DateTimeValue::Day() const
{
    int y, m, d;
    CivilFromDays(ticks / kTicksPerDay, y, m, d);
    return d;
}

int DateTimeValue::Hour() const
{
    return static_cast<int>(ticks % kTicksPerDay / (3600 * kTicksPerSecond));
}

int DateTimeValue::Minute() const
{
    // The remainder of an hour is enough, because a day is a whole number of hours.
    return static_cast<int>(ticks % (3600 * kTicksPerSecond) / (60 * kTicksPerSecond));
}

int DateTimeValue::Second() const
{
    return static_cast<int>(ticks % (60 * kTicksPerSecond) / kTicksPerSecond);
}

int DateTimeValue::Millisecond() const
{
    return static_cast<int>(ticks % kTicksPerSecond / 10000);
}

std::string DateTimeValue::ToString(std::string_view format) const
{
    if (format.empty())
        format = "yyyy-MM-dd HH:mm:ss";
    std::string out;
    // The loop header has no increment because letters advance by their whole run, while quotes
    // and escapes move i themselves and continue.
    for (size_t i = 0; i < format.size();)
    {
        const char c = format[i];
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        switch (c)
        {
        case 'y':
            // One or two letters give the year within its century, so 2024 prints as "24"; longer
            // runs give the full year, zero-padded to the run's length.
            if (run <= 2)
                AppendNumber(out, Year() % 100, static_cast<int>(run));
            else
                AppendNumber(out, Year(), static_cast<int>(run));
            break;
        case 'M':
            AppendNumber(out, Month(), run >= 2 ? 2 : 1);
            break;
        case 'd':
            AppendNumber(out, Day(), run >= 2 ? 2 : 1);
            break;
        case 'H':
            AppendNumber(out, Hour(), run >= 2 ? 2 : 1);
            break;
        case 'h':
            // On the 12-hour clock, hours 0 and 12 both print as 12, and 13 prints as 1.
            AppendNumber(out, Hour() % 12 == 0 ? 12 : Hour() % 12, run >= 2 ? 2 : 1);
            break;
        case 'm':
            AppendNumber(out, Minute(), run >= 2 ? 2 : 1);
            break;
        case 's':
            AppendNumber(out, Second(), run >= 2 ? 2 : 1);
            break;
        case 'f':
        {
            // Cuts the fraction rather than rounding it: with 1234567 ticks past the second, "fff"
            // drops four digits and prints 123. Runs beyond 7 print 7 digits, the full tick
            // resolution.
            const size_t digits = run > 7 ? 7 : run;
            int64_t fraction = ticks % kTicksPerSecond;
            for (size_t k = digits; k < 7; ++k)
                fraction /= 10;
            AppendNumber(out, static_cast<int>(fraction), static_cast<int>(digits));
            break;
        }
        case 't':
            out += run >= 2 ? (Hour() < 12 ? "AM" : "PM") : (Hour() < 12 ? "A" : "P");
            break;
        case '\'':
        case '"':
        {
            // Copies the text up to the matching quote as it is; if there is none, the rest of the
            // format is literal.
            const size_t close = format.find(c, i + 1);
            const size_t end = close == std::string_view::npos ? format.size() : close;
            out.append(format.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? format.size() : close + 1;
            continue;
        }
        case '\\':
            // The escaped character is copied without being read as a format letter; a backslash
            // at the very end adds nothing and ends the loop.
            if (i + 1 < format.size())
                out += format[i + 1];
            i += 2;
            continue;
        default:
            out.append(run, c);
            break;
        }
        i += run;
    }
    return out;
}
} // namespace Base
