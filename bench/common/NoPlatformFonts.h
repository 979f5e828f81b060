#pragma once
// A font platform that knows no fonts: the benchmarks' fonts come only from the bytes they load.
#include "Runtime/TextRendering/FontPlatform.h"

#include <string>
#include <vector>

namespace BenchFonts
{
inline FontDescription NoFontFor(const std::string&, bool, bool)
{
    return FontDescription();
}
inline std::vector<FontDescription> NoFonts()
{
    return {};
}
inline const TextRenderingPrivate::FontPlatformOperations kNoPlatformFonts = {&NoFontFor, &NoFonts,
                                                                              &PlatformGetFontFallbacks};
} // namespace BenchFonts
