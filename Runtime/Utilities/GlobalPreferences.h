#pragma once
// Named engine preferences kept in the platform preferences as texts; booleans as "yes"
// and "no".
#include <string>

std::string GetGlobalPreference(const char* key);
// "yes" gives true, "no" false (exact comparison), anything else the default.
bool GetGlobalBoolPreference(const char* key, bool defaultValue);
void SetGlobalPreference(const char* key, const std::string& value);
void SetGlobalBoolPreference(const char* key, bool value);
