#pragma once
// The engine's iOS-specific device questions: language, vibration, generation, fonts and the
// launch screen, each computed once from the shell's answers.

namespace iphone
{
// The engine's number for an unknown language.
constexpr int kSystemLanguageUnknown = 42;

struct LanguageMapEntry
{
    const char* code;
    int language;
};
// The 47 language codes the platform names, in lookup order.
extern const LanguageMapEntry gLanguageMap[47];

// An exact code wins; else the first entry whose first two characters match the name's; else 42.
int GetLanguageIdByName(const char* name);
// The shell's language mapped once; 42 when the shell has none.
int GetSystemLanguage();
// Computed once: the device model starts with "iPhone".
bool SupportsVibration();
int GetDeviceGeneration();
// The shell's null-terminated list of fallback font families.
const char** GetFontFallbacks();
// The bundle's "UILaunchStoryboardName", computed once; null when absent.
const char* GetLaunchScreenXib();

// Forgets the values computed once (tests).
void ResetMiscForTests();
} // namespace iphone
