#pragma once
// Fixed facts about the platform the player runs on, and the system language as an ISO 639-1
// code.
#include <string>

namespace systeminfo
{
// 8: this platform's code, as the scripting API reports it.
int GetRuntimePlatform();
// True for the web-player codes 3, 4 and 5.
bool IsPlatformWebPlayer(int platform);
bool SupportsAccelerometer();
bool SupportsLocationService();
// The two-letter code of a system language value (0 to 39); empty for any other value.
std::string GetSystemLanguageCulture(int language);
} // namespace systeminfo
