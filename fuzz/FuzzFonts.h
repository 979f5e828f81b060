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

// Deletes a font that the run read or built, with the atlas texture and material a dynamic font
// makes for itself when woken up: left behind, every run would keep an atlas alive, and a long
// run ends out of memory.
inline void DeleteFont(TextRenderingPrivate::Font* font)
{
    Texture* atlas = font->GetTexture();
    Orvane::Material* material = font->GetMaterial();
    delete_object_internal(font);
    if (atlas != nullptr)
        delete_object_internal(atlas);
    if (material != nullptr)
        delete_object_internal(material);
}

// A static font whose printable ASCII glyphs are 7 units wide and 9 high, lines 12 apart.
inline TextRenderingPrivate::Font* NewGlyphFont()
{
    TextRenderingPrivate::Font* font = NewFont();
    for (unsigned ch = 32; ch < 127; ++ch)
    {
        TextRenderingPrivate::CharacterInfo info;
        info.index = ch;
        info.advance = 7.0f;
        info.vert = Rectf(0.0f, 0.0f, 7.0f, -9.0f);
        font->GetCharacterRects().push_back(info);
    }
    font->SetLineSpacing(12.0f);
    font->CacheRects();
    return font;
}
} // namespace FuzzFonts
