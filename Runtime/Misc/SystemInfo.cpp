#include "Runtime/Misc/SystemInfo.h"

#include <iterator>

namespace
{
constexpr const char* kLanguageCultures[] = {"af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl",
                                             "en", "et", "fo", "fi", "fr", "de", "el", "he", "hu", "is",
                                             "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro",
                                             "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi"};
} // namespace

namespace systeminfo
{
int GetRuntimePlatform()
{
    return 8;
}

bool IsPlatformWebPlayer(int platform)
{
    return platform >= 3 && platform <= 5;
}

bool SupportsAccelerometer()
{
    return true;
}

bool SupportsLocationService()
{
    return true;
}

std::string GetSystemLanguageCulture(int language)
{
    if (language < 0 || language >= static_cast<int>(std::size(kLanguageCultures)))
        return std::string();
    return kLanguageCultures[language];
}
} // namespace systeminfo
