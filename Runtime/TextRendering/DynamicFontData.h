#pragma once
// The FreeType faces of one dynamic font, keyed by (family name, style), and the process-wide
// FreeType library they are opened with. A null face records that opening failed, so it is
// not retried.
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;
using FT_Face = FT_FaceRec_*;
using FT_Library = FT_LibraryRec_*;

namespace TextRenderingPrivate
{
class Font;

struct FontRef
{
    std::string name;
    int style = 0;

    FontRef() = default;
    FontRef(std::string n, int s) : name(std::move(n)), style(s) {}
    bool operator<(const FontRef& o) const { return name != o.name ? name < o.name : style < o.style; }
    bool operator==(const FontRef& o) const { return name == o.name && style == o.style; }
};

class DynamicFontData
{
public:
    DynamicFontData() = default;
    ~DynamicFontData();
    DynamicFontData(const DynamicFontData&) = delete;
    DynamicFontData& operator=(const DynamicFontData&) = delete;

    // Opens face 0 of the embedded file; null (logged) when FreeType refuses the data.
    static FT_Face OpenMemoryFace(const std::vector<char>& data);

    bool IsEmpty() const { return m_Faces.empty(); }
    void AddFace(const FontRef& ref, FT_Face face);
    // The face recorded for the reference in this font or one of its fallbacks; found is false
    // when none of them records it.
    FT_Face GetFaceForFontRef(const FontRef& ref, const std::vector<PPtr<Font>>& fallbackFonts, bool& found) const;
    FT_Face GetFaceForCharacterIfAvailableInFont(const FontRef& ref, const std::vector<PPtr<Font>>& fallbackFonts,
                                                 unsigned ch) const;
    FT_Face GetFaceForCharacter(const std::vector<std::string>& names, const std::vector<PPtr<Font>>& fallbackFonts,
                                unsigned style, unsigned ch) const;
    bool GetFontMetricsForFace(const std::vector<std::string>& names, int fontSize,
                               const std::vector<PPtr<Font>>& fallbackFonts, float* ascent, float* lineSpacing) const;

private:
    std::map<FontRef, FT_Face> m_Faces;
};

// The library with the engine's memory record; null until the font class is initialised or
// when FreeType could not be set up.
FT_Library GetFreeTypeLibrary();
bool InitializeFreeType();
void CleanupFreeType();
// FreeType load flags of a font rendering mode.
int GetLoadTarget(int renderingMode);
// Style bits of a face's own style flags.
int GetFaceStyle(FT_Face face);
} // namespace TextRenderingPrivate
