#include "Runtime/TextRendering/DynamicFontData.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Utilities/LogAssert.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

namespace TextRenderingPrivate
{
namespace
{
FT_Library s_FreeTypeLibrary = nullptr;
FT_Memory s_FreeTypeMemory = nullptr;

void* FontFreeTypeAlloc(FT_Memory, long size)
{
    return ORVANE_MALLOC_ALIGNED(kMemFont, static_cast<size_t>(size), 16);
}
void FontFreeTypeFree(FT_Memory, void* block)
{
    ORVANE_FREE(kMemFont, block);
}
void* FontFreeTypeRealloc(FT_Memory, long, long newSize, void* block)
{
    return ORVANE_REALLOC_ALIGNED(kMemFont, block, static_cast<size_t>(newSize), 16);
}

// A family name with " Bold" and then " Italic" taken out, and the style they name added.
FontRef ParseStyleWordsOutOfName(const std::string& name, unsigned style)
{
    FontRef ref(name, static_cast<int>(style));
    const size_t bold = ref.name.find(" Bold");
    if (ref.name.size() >= 5 && bold != std::string::npos)
    {
        ref.name.erase(bold, 5);
        ref.style |= kStyleBold;
    }
    const size_t italic = ref.name.find(" Italic");
    if (ref.name.size() >= 7 && italic != std::string::npos)
    {
        ref.name.erase(italic, 7);
        ref.style |= kStyleItalic;
    }
    return ref;
}

bool FaceHasCharacter(FT_Face face, unsigned ch)
{
    return face != nullptr && FT_Get_Char_Index(face, ch) != 0;
}
} // namespace

bool InitializeFreeType()
{
    if (s_FreeTypeLibrary != nullptr)
        return true;
    s_FreeTypeMemory = static_cast<FT_Memory>(ORVANE_MALLOC(kMemFont, sizeof(FT_MemoryRec_)));
    if (s_FreeTypeMemory == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        ErrorString("Could not initialize FreeType");
        return false;
    }
    s_FreeTypeMemory->user = nullptr;
    s_FreeTypeMemory->alloc = &FontFreeTypeAlloc;
    s_FreeTypeMemory->free = &FontFreeTypeFree;
    s_FreeTypeMemory->realloc = &FontFreeTypeRealloc;
    if (FT_New_Library(s_FreeTypeMemory, &s_FreeTypeLibrary) != 0)
    {
        ORVANE_FREE(kMemFont, s_FreeTypeMemory);
        s_FreeTypeMemory = nullptr;
        s_FreeTypeLibrary = nullptr;
        ErrorString("Could not initialize FreeType");
        return false;
    }
    FT_Add_Default_Modules(s_FreeTypeLibrary);
    return true;
}

void CleanupFreeType()
{
    if (s_FreeTypeLibrary == nullptr)
        return;
    FT_Done_Library(s_FreeTypeLibrary);
    s_FreeTypeLibrary = nullptr;
    ORVANE_FREE(kMemFont, s_FreeTypeMemory);
    s_FreeTypeMemory = nullptr;
}

FT_Library GetFreeTypeLibrary()
{
    return s_FreeTypeLibrary;
}

int GetLoadTarget(int renderingMode)
{
    switch (renderingMode)
    {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return static_cast<int>(FT_LOAD_TARGET_MONO);
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

int GetFaceStyle(FT_Face face)
{
    int style = 0;
    if (face != nullptr && (face->style_flags & FT_STYLE_FLAG_BOLD) != 0)
        style |= kStyleBold;
    if (face != nullptr && (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0)
        style |= kStyleItalic;
    return style;
}

DynamicFontData::~DynamicFontData()
{
    for (auto& entry : m_Faces)
    {
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
    }
}

FT_Face DynamicFontData::OpenMemoryFace(const std::vector<char>& data)
{
    FT_Face face = nullptr;
    if (s_FreeTypeLibrary == nullptr || data.empty() ||
        FT_New_Memory_Face(s_FreeTypeLibrary, reinterpret_cast<const FT_Byte*>(data.data()),
                           static_cast<FT_Long>(data.size()), 0, &face) != 0)
    {
        ErrorString("Failed to load font from memory");
        return nullptr;
    }
    return face;
}

void DynamicFontData::AddFace(const FontRef& ref, FT_Face face)
{
    auto inserted = m_Faces.emplace(ref, face);
    // A second face under a key already taken would never be closed otherwise.
    if (!inserted.second && face != nullptr && face != inserted.first->second)
        FT_Done_Face(face);
}

FT_Face DynamicFontData::GetFaceForFontRef(const FontRef& ref, const std::vector<PPtr<Font>>& fallbackFonts,
                                           bool& found) const
{
    found = true;
    auto own = m_Faces.find(ref);
    if (own != m_Faces.end())
        return own->second;
    for (const PPtr<Font>& fallback : fallbackFonts)
    {
        Font* font = fallback;
        if (font == nullptr || &font->GetDynamicData() == this)
            continue;
        const auto& faces = font->GetDynamicData().m_Faces;
        auto it = faces.find(ref);
        if (it != faces.end())
            return it->second;
    }
    found = false;
    return nullptr;
}

FT_Face DynamicFontData::GetFaceForCharacterIfAvailableInFont(const FontRef& ref,
                                                              const std::vector<PPtr<Font>>& fallbackFonts,
                                                              unsigned ch) const
{
    bool found = false;
    FT_Face face = GetFaceForFontRef(ref, fallbackFonts, found);
    if (FaceHasCharacter(face, ch))
        return face;
    if (ref.style != 0)
    {
        face = GetFaceForFontRef(FontRef(ref.name, 0), fallbackFonts, found);
        if (FaceHasCharacter(face, ch))
            return face;
    }
    return nullptr;
}

FT_Face DynamicFontData::GetFaceForCharacter(const std::vector<std::string>& names,
                                             const std::vector<PPtr<Font>>& fallbackFonts, unsigned style,
                                             unsigned ch) const
{
    for (const std::string& name : names)
    {
        if (FT_Face face =
                GetFaceForCharacterIfAvailableInFont(FontRef(name, static_cast<int>(style)), fallbackFonts, ch))
            return face;
        if (FT_Face face =
                GetFaceForCharacterIfAvailableInFont(ParseStyleWordsOutOfName(name, style), fallbackFonts, ch))
            return face;
    }
    return nullptr;
}

bool DynamicFontData::GetFontMetricsForFace(const std::vector<std::string>& names, int fontSize,
                                            const std::vector<PPtr<Font>>& fallbackFonts, float* ascent,
                                            float* lineSpacing) const
{
    for (const std::string& name : names)
    {
        bool found = false;
        FT_Face face = GetFaceForFontRef(FontRef(name, 0), fallbackFonts, found);
        if (face == nullptr)
            continue;
        // A face without design units (a bitmap-only face) has no ascent to scale.
        if (face->units_per_EM == 0 || fontSize <= 0 ||
            FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(fontSize), 0) != 0)
            return false;
        const float ppem = static_cast<float>(face->size->metrics.y_ppem);
        const float units = static_cast<float>(face->units_per_EM);
        *ascent = static_cast<float>(face->ascender) * ppem / units;
        *lineSpacing = static_cast<float>(face->height) * ppem / units;
        return true;
    }
    return false;
}
} // namespace TextRenderingPrivate
