#include "Platform/CrashReports/CrashLog.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace CrashCapture
{
namespace
{
constexpr const char kDateHeading[] = "Date/Time:";

int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}
} // namespace

std::optional<double> ParseCrashLogDate(const std::string& value)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    if (sscanf(value.c_str(), " %4d-%2d-%2d %2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) != 6)
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || hour < 0 ||
        minute < 0 || second < 0)
        return std::nullopt;
    double fraction = 0.0;
    const char* rest = value.c_str() + used;
    if (*rest == '.')
    {
        double scale = 0.1;
        for (++rest; *rest >= '0' && *rest <= '9'; ++rest, scale /= 10)
            fraction += (*rest - '0') * scale;
    }
    int offsetSeconds = 0;
    char sign[2] = {};
    int zone = 0;
    if (sscanf(rest, " %1[+-]%4d", sign, &zone) == 2 && zone >= 0)
        offsetSeconds = (zone / 100 * 3600 + zone % 100 * 60) * (sign[0] == '-' ? -1 : 1);
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return static_cast<double>(seconds) + fraction;
}

std::optional<CrashLog> ReadCrashLog(std::string bytes, double fileTime)
{
    if (memchr(bytes.data(), '\0', bytes.size()) != nullptr)
        return std::nullopt;
    CrashLog log;
    log.time = fileTime;
    // The date sits in the header, before the first empty line.
    size_t start = 0;
    while (start < bytes.size())
    {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        if (end == start)
            break;
        if (bytes.compare(start, sizeof(kDateHeading) - 1, kDateHeading) == 0)
        {
            const std::string value =
                bytes.substr(start + sizeof(kDateHeading) - 1, end - start - (sizeof(kDateHeading) - 1));
            if (const std::optional<double> time = ParseCrashLogDate(value))
                log.time = *time;
            break;
        }
        start = end + 1;
    }
    log.text = std::move(bytes);
    return log;
}
} // namespace CrashCapture
