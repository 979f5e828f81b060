#pragma once
// The platform's font operations, over fontconfig: resolve a family (required) with preferred
// weight and slant to one font file, list every installed scalable font, and the platform's
// list of fallback families. No state beyond fontconfig's own configuration.
#include <string>
#include <vector>

struct FontDescription
{
    std::string name;       // full name
    std::string familyName; // the family the description answers for
    std::string styleName;
    std::string path; // empty: no such font
    bool bold = false;
    bool italic = false;
};

// The best match for the family with the preferred traits; an empty description unless one of
// the match's family names is the family asked for.
FontDescription PlatformResolveFontByFamilyName(const std::string& family, bool bold, bool italic);
// One description per installed scalable font face, ordered by path then family.
std::vector<FontDescription> PlatformGetAllFontDescriptions();
// The platform's fallback families, null-terminated: the shell's list, then the families this
// host ships for Latin and CJK text.
const char* const* PlatformGetFontFallbacks();
// The shell's part of that list alone, null-terminated: the families the phone's system offers.
const char** PlatformShellFontFallbacks();

namespace PlatformFonts
{
// Makes fontconfig read only this configuration file (tests name their own font folders);
// false when the file cannot be loaded, the current configuration then stays.
bool UseConfigurationFile(const std::string& path);
// Writes a configuration naming only these font folders, with its cache beside it in
// configFolder, and uses it; false when it cannot be written or loaded.
bool UseFontFolders(const std::vector<std::string>& fontFolders, const std::string& configFolder);
// Back to the system's configuration.
void UseSystemConfiguration();
} // namespace PlatformFonts
