/*
 * Reads and writes named preferences as strings through PlayerPrefs, with the boolean pair layered
 * on the string pair.
 */
#include "Runtime/Utilities/GlobalPreferences.h"

#include "PlatformDependent/CommonApple/PlayerPrefs.h"

std::string GetGlobalPreference(const char* key)
{
    return PlayerPrefs::GetString(key, std::string());
}

bool GetGlobalBoolPreference(const char* key, bool defaultValue)
{
    const std::string value = GetGlobalPreference(key);
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    // Texts such as "Yes" or "1" match neither word and also end here.
    return defaultValue;
}

void SetGlobalPreference(const char* key, const std::string& value)
{
    PlayerPrefs::SetString(key, value);
}

void SetGlobalBoolPreference(const char* key, bool value)
{
    SetGlobalPreference(key, value ? "yes" : "no");
}
