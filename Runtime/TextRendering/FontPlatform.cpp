#include "Runtime/TextRendering/FontPlatform.h"

#include <memory>

namespace TextRenderingPrivate
{
namespace
{
const FontPlatformOperations kFontPlatformOperations = {&PlatformResolveFontByFamilyName,
                                                        &PlatformGetAllFontDescriptions, &PlatformGetFontFallbacks};
const FontPlatformOperations* s_FontPlatformOperations = &kFontPlatformOperations;
std::unique_ptr<std::vector<std::string>> s_FontFallbacks;
FontBuiltinResourceLookup s_FontBuiltinLookup = nullptr;

const char* const kFontFallbackHead[] = {
    "Arial",     "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "Malgun Gothic",
    "MS Gothic", "Nirmala UI"};
} // namespace

void SetFontPlatformOperations(const FontPlatformOperations* operations)
{
    s_FontPlatformOperations = operations != nullptr ? operations : &kFontPlatformOperations;
}

const FontPlatformOperations& GetFontPlatformOperations()
{
    return *s_FontPlatformOperations;
}

std::vector<std::string>& GetFallbacks()
{
    // Used before class initialisation (or after clean-up) it still answers, and is then
    // released with the next clean-up.
    if (!s_FontFallbacks)
        s_FontFallbacks = std::make_unique<std::vector<std::string>>();
    std::vector<std::string>& list = *s_FontFallbacks;
    if (!list.empty())
        return list;
    for (const char* name : kFontFallbackHead)
        list.emplace_back(name);
    if (const char* const* platform = s_FontPlatformOperations->getFontFallbacks())
    {
        for (; *platform != nullptr; ++platform)
            list.emplace_back(*platform);
    }
    list.emplace_back("LastResort");
    return list;
}

void SetFontBuiltinResourceLookup(FontBuiltinResourceLookup lookup)
{
    s_FontBuiltinLookup = lookup;
}

Object* FindFontBuiltinResource(int classID, const char* name)
{
    return s_FontBuiltinLookup != nullptr ? s_FontBuiltinLookup(classID, name) : nullptr;
}
} // namespace TextRenderingPrivate

namespace GetFontsManager
{
void StaticInitialize()
{
    TextRenderingPrivate::s_FontFallbacks = std::make_unique<std::vector<std::string>>();
}

void StaticDestroy()
{
    TextRenderingPrivate::s_FontFallbacks.reset();
}
} // namespace GetFontsManager
