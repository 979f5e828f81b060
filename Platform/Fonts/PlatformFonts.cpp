#include "Platform/Fonts/PlatformFonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <tuple>

namespace
{
// Paths longer than this are treated as no font, as a fixed path buffer would.
constexpr size_t kMaxFontPathBytes = 255;

// The families the phone's system offers to fall back on, in its order; the shell hands
// them on as its own list.
const char* s_ShellFontFallbacks[] = {
    "Hiragino Kaku Gothic ProN",
    "Heiti TC",
    "Heiti SC",
    "AppleSDGothic Neo",
    "Apple SD Gothic Neo",
    ".Sukhumvit Set UI",
    "AppleGothic",
    "Noto Sans Yi",
    "Helvetica",
    "Helvetica Neue",
    "Arial Hebrew",
    "Kohinoor Devanagari",
    "Kohinoor Bangla",
    "Kohinoor Telugu",
    "Lao Sangam MN",
    ".LastResort",
    nullptr,
};
constexpr size_t kShellFontFallbackCount = sizeof(s_ShellFontFallbacks) / sizeof(s_ShellFontFallbacks[0]) - 1;
static_assert(kShellFontFallbackCount == 16);

// The shell's families, then the ones this host has for Latin and CJK text.
const char* const* BuildPlatformFallbacks()
{
    static const char* list[kShellFontFallbackCount + 4];
    size_t n = 0;
    for (size_t i = 0; i < kShellFontFallbackCount; ++i)
        list[n++] = s_ShellFontFallbacks[i];
    list[n++] = "DejaVu Sans";
    list[n++] = "WenQuanYi Micro Hei";
    list[n++] = "Noto Sans CJK SC";
    list[n] = nullptr;
    return list;
}

std::string PatternString(FcPattern* pattern, const char* object, int index = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || value == nullptr)
        return std::string();
    return reinterpret_cast<const char*>(value);
}

// The description of a matched or listed font, answering for the given family.
FontDescription Describe(FcPattern* pattern, const std::string& family)
{
    FontDescription d;
    d.familyName = family;
    d.name = PatternString(pattern, FC_FULLNAME);
    d.styleName = PatternString(pattern, FC_STYLE);
    d.path = PatternString(pattern, FC_FILE);
    if (d.path.size() > kMaxFontPathBytes)
        d.path.clear();
    int weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch)
        d.bold = weight >= FC_WEIGHT_BOLD;
    int slant = FC_SLANT_ROMAN;
    if (FcPatternGetInteger(pattern, FC_SLANT, 0, &slant) == FcResultMatch)
        d.italic = slant != FC_SLANT_ROMAN;
    return d;
}

// fontconfig initialised, and released at exit so that what it holds is not reported as leaked.
bool EnsureFontconfig()
{
    static const bool registered = [] { return std::atexit([] { FcFini(); }) == 0; }();
    (void)registered;
    return FcInit() == FcTrue;
}

bool HasFamily(FcPattern* pattern, const std::string& family)
{
    for (int i = 0;; ++i)
    {
        FcChar8* value = nullptr;
        if (FcPatternGetString(pattern, FC_FAMILY, i, &value) != FcResultMatch)
            return false;
        if (value != nullptr && family == reinterpret_cast<const char*>(value))
            return true;
    }
}
} // namespace

FontDescription PlatformResolveFontByFamilyName(const std::string& family, bool bold, bool italic)
{
    if (family.empty() || !EnsureFontconfig())
        return FontDescription();
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return FontDescription();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return FontDescription();
    // The traits are a preference; the family is required.
    FontDescription d = HasFamily(match, family) ? Describe(match, family) : FontDescription();
    FcPatternDestroy(match);
    return d;
}

std::vector<FontDescription> PlatformGetAllFontDescriptions()
{
    std::vector<FontDescription> out;
    if (!EnsureFontconfig())
        return out;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_FILE, FC_WEIGHT, FC_SLANT, static_cast<char*>(nullptr));
    if (pattern != nullptr && objects != nullptr)
    {
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects))
        {
            for (int i = 0; i < set->nfont; ++i)
                out.push_back(Describe(set->fonts[i], PatternString(set->fonts[i], FC_FAMILY)));
            FcFontSetDestroy(set);
        }
    }
    if (objects != nullptr)
        FcObjectSetDestroy(objects);
    if (pattern != nullptr)
        FcPatternDestroy(pattern);
    // fontconfig lists in no fixed order.
    std::sort(out.begin(), out.end(),
              [](const FontDescription& a, const FontDescription& b)
              { return std::tie(a.path, a.familyName, a.styleName) < std::tie(b.path, b.familyName, b.styleName); });
    return out;
}

const char* const* PlatformGetFontFallbacks()
{
    static const char* const* list = BuildPlatformFallbacks();
    return list;
}

namespace PlatformFonts
{
bool UseConfigurationFile(const std::string& path)
{
    if (!EnsureFontconfig())
        return false;
    FcConfig* config = FcConfigCreate();
    if (config == nullptr)
        return false;
    if (FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue) == FcFalse ||
        FcConfigBuildFonts(config) == FcFalse || FcConfigSetCurrent(config) == FcFalse)
    {
        FcConfigDestroy(config);
        return false;
    }
    // The current configuration holds its own reference.
    FcConfigDestroy(config);
    return true;
}

namespace
{
std::string XmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}
} // namespace

bool UseFontFolders(const std::vector<std::string>& fontFolders, const std::string& configFolder)
{
    const std::string path = configFolder + "/fonts.conf";
    {
        std::ofstream out(path, std::ios::trunc);
        out << "<?xml version=\"1.0\"?>\n<fontconfig>\n";
        for (const std::string& folder : fontFolders)
            out << "  <dir>" << XmlEscaped(folder) << "</dir>\n";
        out << "  <cachedir>" << XmlEscaped(configFolder) << "/cache</cachedir>\n</fontconfig>\n";
        if (!out)
            return false;
    }
    return UseConfigurationFile(path);
}

void UseSystemConfiguration()
{
    if (!EnsureFontconfig())
        return;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return;
    FcConfigSetCurrent(config);
    FcConfigDestroy(config);
}
} // namespace PlatformFonts

const char** PlatformShellFontFallbacks()
{
    return s_ShellFontFallbacks;
}
