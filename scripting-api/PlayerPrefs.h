#pragma once
// PlayerPrefs: small named values (integers, floats, texts) kept between runs in the
// application's preferences. A key has every "@" replaced by "_"; keys and texts end at their
// first NUL character, as C strings do. Reads never convert: a value of another kind, or none,
// gives the default.
#include "Platform/ManagedRuntime/Corlib.h"

#include <string>

namespace OrvaneEngine
{
struct PlayerPrefsException : System::Exception
{
    ORVANE_SCRIPT_EXCEPTION(PlayerPrefsException, System::Exception)
};

struct PlayerPrefs
{
    // Each raises PlayerPrefsException when the store refuses the value.
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = std::string());
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Every key of the application's preferences, also those other parts of the app keep.
    static void DeleteAll();
    // Writes pending changes to disk now.
    static void Save();

    // The internal calls; true when the value was handed to the store.
    static bool TrySetInt(const std::string& key, int value);
    static bool TrySetFloat(const std::string& key, float value);
    static bool TrySetSetString(const std::string& key, const std::string& value);

    static constexpr const char* kSetFailedMessage = "Could not store preference value";

    static void Register();
};
} // namespace OrvaneEngine
