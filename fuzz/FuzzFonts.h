#pragma once
// The object model with the classes the font fuzz targets produce, started once, with the
// log silenced (refused input is logged on purpose) and a platform without fonts, so that only
// the fuzzed bytes give faces.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontPlatform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace FuzzFonts
{
inline void RegisterFontClasses()
{
    RegisterClass_Material();
    RegisterClass_Font();
}

inline FontDescription NoFontFor(const std::string&, bool, bool)
{
    return FontDescription();
}

inline std::vector<FontDescription> NoFonts()
{
    return {};
}

inline void StartOnce()
{
    static bool started = []
    {
        static const TextRenderingPrivate::FontPlatformOperations noFonts = {&NoFontFor, &NoFonts,
                                                                             &PlatformGetFontFallbacks};
        TextRenderingPrivate::SetFontPlatformOperations(&noFonts);
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(&RegisterFontClasses);
        return true;
    }();
    (void)started;
}

inline TextRenderingPrivate::Font* NewFont()
{
    using TextRenderingPrivate::Font;
    auto* font = static_cast<Font*>(Object::Produce(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    return font;
}
} // namespace FuzzFonts
