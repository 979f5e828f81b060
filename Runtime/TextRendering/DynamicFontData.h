#pragma once
// The FreeType faces of one dynamic font, keyed by (family name, style), and the process-wide
// FreeType library they are opened with. A null face records that opening failed, so it is
// not retried.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;
struct FT_MemoryRec_;
using FT_Face = FT_FaceRec_*;
using FT_Library = FT_LibraryRec_*;
struct FontDescription;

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

// A reference to look faces up by without copying the family name; ordered as FontRef is.
struct FontRefView
{
    std::string_view name;
    int style = 0;
};
// The face map's ordering, for both kinds of key.
struct FontRefLess
{
    using is_transparent = void;
    static bool Less(std::string_view a, int sa, std::string_view b, int sb) { return a != b ? a < b : sa < sb; }
    bool operator()(const FontRef& a, const FontRef& b) const { return a < b; }
    bool operator()(const FontRef& a, const FontRefView& b) const { return Less(a.name, a.style, b.name, b.style); }
    bool operator()(const FontRefView& a, const FontRef& b) const { return Less(a.name, a.style, b.name, b.style); }
};

// A font file known from the platform: index -1 means listed but not read yet, an empty path
// that the font is known not to exist.
struct OSFont
{
    std::string path;
    int index = -1;

    OSFont() = default;
    OSFont(std::string p, int i) : path(std::move(p)), index(i) {}
    bool operator==(const OSFont& o) const { return path == o.path && index == o.index; }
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
    // The face recorded for the reference in this font or one of its fallbacks (even a null
    // one); otherwise the operating system's font of that family and style, opened into this
    // font's faces.
    FT_Face GetFaceForFontRef(const FontRef& ref, const std::vector<PPtr<Font>>& fallbackFonts);
    FT_Face GetFaceForFontRefFromOSFonts(const FontRef& ref);
    FT_Face GetFaceForCharacterIfAvailableInFont(const FontRef& ref, const std::vector<PPtr<Font>>& fallbackFonts,
                                                 unsigned ch);
    // The font's names (with style words parsed out of them), then the fallback families. When
    // glyphIndex is given, it receives the face's glyph index of the character (0 without a face).
    FT_Face GetFaceForCharacter(const std::vector<std::string>& names, const std::vector<PPtr<Font>>& fallbackFonts,
                                unsigned style, unsigned ch, unsigned* glyphIndex = nullptr);
    // The face the look-up of a character tries first under the name at the style: the one it
    // takes for every character that face has.
    FT_Face GetFaceForName(std::string_view name, int style, const std::vector<PPtr<Font>>& fallbackFonts);
    bool GetFontMetricsForFace(const std::vector<std::string>& names, int fontSize,
                               const std::vector<PPtr<Font>>& fallbackFonts, float* ascent, float* lineSpacing);

private:
    // The face of a name held elsewhere and its glyph of the character (0 when it has none), the
    // name copied only when the face must be found among the operating system's fonts.
    FT_Face FaceWithCharacter(std::string_view name, int style, const std::vector<PPtr<Font>>& fallbackFonts,
                              unsigned ch, unsigned& glyph);
    // The face recorded under the reference here or in a fallback font; found tells whether any was.
    FT_Face FindRecordedFace(const FontRefView& ref, const std::vector<PPtr<Font>>& fallbackFonts, bool& found) const;

    std::map<FontRef, FT_Face, FontRefLess> m_Faces;
};

// ---- the operating system's fonts, process-wide
// Enters a font unless its reference is known; a listed entry (index -1) gives way to another.
void AddFontToOSFontCache(const FontRef& ref, const OSFont& font);
// Every scalable face of the file under its (family, style).
void ReadFontFileAndAddToCache(const std::string& path);
// Names of every known operating-system font with its style words.
void GetOSFontNames(std::vector<std::string>& out);
// Forgets every operating-system font (class clean-up).
void DestroyOSFontCache();

// Creates a FreeType library whose allocations go through the memory record's functions (the
// record is copied into one of the engine's own); FreeType's error code, 7 when the record
// cannot be allocated.
int Orvane_FT_Init_FreeType(FT_Library* library, const FT_MemoryRec_& memory);
// Releases the library and its memory record; 0.
int Orvane_FT_Done_FreeType(FT_Library library);

// The library with the engine's memory record; null until the font class is initialised or
// when FreeType could not be set up.
FT_Library GetFreeTypeLibrary();
bool InitializeFreeType();
void CleanupFreeType();
// FreeType load flags of a font rendering mode.
int GetLoadTarget(int renderingMode);
// FT_Set_Char_Size(face, 0, height, 72, 72), FreeType's error code. A face keeps the height
// this last set in its client field, so a face made where a freed one lay starts without one.
// Asking the same height again of a face whose glyphs load unhinted asks FreeType for nothing:
// a repeated request would only reset the hinting state such loads never read.
int SetFaceCharHeight(FT_Face face, int height, bool unhinted);
// The face's size was set by other means: the next SetFaceCharHeight asks FreeType again.
void ForgetFaceCharHeight(FT_Face face);
// Style bits of a face's own style flags.
int GetFaceStyle(FT_Face face);
} // namespace TextRenderingPrivate
