/*
 * Forwards each call to the standard UserDefaults store after mapping the key, so that reads and
 * writes meet under the same stored name. A getter gives the caller's default both for a missing
 * key and for a value of another type, so the two cannot be told apart by its result.
 */
#include "PlatformDependent/CommonApple/PlayerPrefs.h"

#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Utilities/UTF8.h"

#include <algorithm>

namespace PlayerPrefs
{
namespace
{
// Keys that differ only in '@' and '_' share one entry: "a@b" and "a_b" both become "a_b".
std::string GetPreferencesKey(const std::string& key)
{
    std::string result = key;
    std::replace(result.begin(), result.end(), '@', '_');
    return result;
}

// Walks the text by its size, one sequence at a time, so a null byte inside it counts as an
// ordinary one-byte character.
bool IsValidUTF8(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const UTF8*>(text.data());
    size_t i = 0;
    while (i < text.size())
    {
        const UTF8 c = bytes[i];
        // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is
        // 14, so 3. A trailing byte such as 0x80 matches no case and gives 0.
        const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The bound is tested first because isLegalUTF8 looks at all the bytes of the sequence,
        // and a cut-off one would take it past the end. That call refuses overlong forms and
        // surrogates, which the lead byte alone does not always show.
        if (length == 0 || i + static_cast<size_t>(length) > text.size() || !isLegalUTF8(bytes + i, length))
            return false;
        i += static_cast<size_t>(length);
    }
    return true;
}
} // namespace

bool SetInt(const std::string& key, int value)
{
    UserDefaults::Standard().SetInt(GetPreferencesKey(key), value);
    // A number needs no check, so the result is always true; it says nothing about the value
    // having reached the disk.
    return true;
}

bool SetFloat(const std::string& key, float value)
{
    UserDefaults::Standard().SetFloat(GetPreferencesKey(key), value);
    return true;
}

bool SetString(const std::string& key, const std::string& value)
{
    // A text that is not valid UTF-8 cannot be stored: nothing is stored under the key, and the
    // caller is told so (a script then gets the preferences' exception rather than a silent loss).
    if (!IsValidUTF8(value))
        return false;
    UserDefaults::Standard().SetString(GetPreferencesKey(key), value);
    return true;
}

int GetInt(const std::string& key, int defaultValue)
{
    UserDefaults::Value value;
    if (!UserDefaults::Standard().Get(GetPreferencesKey(key), value) || value.type != UserDefaults::Type::kInt)
        return defaultValue;
    return value.intValue;
}

float GetFloat(const std::string& key, float defaultValue)
{
    UserDefaults::Value value;
    if (!UserDefaults::Standard().Get(GetPreferencesKey(key), value) || value.type != UserDefaults::Type::kFloat)
        return defaultValue;
    return value.floatValue;
}

std::string GetString(const std::string& key, const std::string& defaultValue)
{
    UserDefaults::Value value;
    if (!UserDefaults::Standard().Get(GetPreferencesKey(key), value) || value.type != UserDefaults::Type::kString)
        return defaultValue;
    return value.text;
}

bool HasKey(const std::string& key)
{
    // Asks by key alone, so this can be true where a getter of another type still gives its
    // default.
    return UserDefaults::Standard().HasKey(GetPreferencesKey(key));
}

void DeleteKey(const std::string& key)
{
    UserDefaults::Standard().DeleteKey(GetPreferencesKey(key));
}

void DeleteAll()
{
    UserDefaults::Standard().DeleteAll();
}

void Sync()
{
    UserDefaults::Standard().Synchronize();
}
} // namespace PlayerPrefs
