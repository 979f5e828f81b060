#pragma once
// PlayerPrefs: the engine's persisted key/value store, over the platform preferences. Keys
// have every '@' replaced by '_'. Reads are type-strict: an integer is not read as a float,
// a number is not read as a text.
#include <string>

namespace PlayerPrefs
{
bool SetInt(const std::string& key, int value);
bool SetFloat(const std::string& key, float value);
bool SetString(const std::string& key, const std::string& value);
int GetInt(const std::string& key, int defaultValue = 0);
float GetFloat(const std::string& key, float defaultValue = 0.0f);
std::string GetString(const std::string& key, const std::string& defaultValue = std::string());
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
void DeleteAll();
// Writes the store to disk.
void Sync();
} // namespace PlayerPrefs
