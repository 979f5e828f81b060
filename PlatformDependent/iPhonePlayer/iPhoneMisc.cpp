#include "PlatformDependent/iPhonePlayer/iPhoneMisc.h"

#include "Platform/Application/BundleFacts.h"
#include "Runtime/Misc/DeviceHost.h"

#include <cstring>
#include <string>

namespace iphone
{
const LanguageMapEntry gLanguageMap[47] = {
    {"af", 0},       {"ar", 1},     {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"zh-Hans", 40},
    {"zh-Hant", 41}, {"zh-HK", 41}, {"hr", 31}, {"cs", 7},  {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11},
    {"fo", 12},      {"fi", 13},    {"fr", 14}, {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18},
    {"is", 19},      {"id", 20},    {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25},
    {"no", 26},      {"nb", 26},    {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32},
    {"sl", 33},      {"es", 34},    {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};

namespace
{
int s_SystemLanguage = -1;
int s_SupportsVibration = -1;
bool s_LaunchScreenComputed = false;
std::string s_LaunchScreen;
bool s_HasLaunchScreen = false;
} // namespace

int GetLanguageIdByName(const char* name)
{
    if (name == nullptr)
        return kSystemLanguageUnknown;
    for (const LanguageMapEntry& entry : gLanguageMap)
    {
        if (std::strcmp(entry.code, name) == 0)
            return entry.language;
    }
    // Two characters of both must exist to match: "z" is not "zh".
    if (std::strlen(name) >= 2)
    {
        for (const LanguageMapEntry& entry : gLanguageMap)
        {
            if (std::strncmp(entry.code, name, 2) == 0)
                return entry.language;
        }
    }
    return kSystemLanguageUnknown;
}

int GetSystemLanguage()
{
    if (s_SystemLanguage < 0)
    {
        const std::string language = GetDeviceHost().GetSystemLanguage();
        s_SystemLanguage = !language.empty() ? GetLanguageIdByName(language.c_str()) : kSystemLanguageUnknown;
    }
    return s_SystemLanguage;
}

bool SupportsVibration()
{
    if (s_SupportsVibration < 0)
    {
        const std::string model = GetDeviceHost().GetDeviceModel();
        s_SupportsVibration = model.compare(0, 6, "iPhone") == 0 ? 1 : 0;
    }
    return s_SupportsVibration == 1;
}

int GetDeviceGeneration()
{
    return GetDeviceHost().GetDeviceGeneration();
}

const char** GetFontFallbacks()
{
    return GetDeviceHost().GetFontFallbacks();
}

const char* GetLaunchScreenXib()
{
    if (!s_LaunchScreenComputed)
    {
        s_LaunchScreenComputed = true;
        const BundleFacts& facts = GetMainBundleFacts();
        s_HasLaunchScreen = facts.Has("UILaunchStoryboardName");
        s_LaunchScreen = facts.LaunchScreenName();
    }
    return s_HasLaunchScreen ? s_LaunchScreen.c_str() : nullptr;
}

void ResetMiscForTests()
{
    s_SystemLanguage = -1;
    s_SupportsVibration = -1;
    s_LaunchScreenComputed = false;
    s_LaunchScreen.clear();
    s_HasLaunchScreen = false;
}
} // namespace iphone
