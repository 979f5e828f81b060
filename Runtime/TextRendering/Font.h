#pragma once
// The font asset: a static bitmap font (a texture and its serialised character rectangles) or
// a dynamic font whose rectangles are a cache of glyphs rasterised on demand. Records of the
// first 256 glyphs at the font's own size and normal style sit in a table indexed directly;
// all others in one vector sorted by (index, size, style).
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/TextRendering/FontCharacterInfo.h"
#include "Runtime/Utilities/CallbackArray.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class UTF16String;
struct FT_FaceRec_;
namespace Orvane
{
class Material;
}

namespace TextRenderingPrivate
{
class DynamicFontData;
struct TextFormatChange;
} // namespace TextRenderingPrivate

namespace TextRendering
{
// The face other subsystems hold.
class Font : public NamedObject
{
public:
    Font(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    Texture* GetTexture() const { return m_Texture; }

protected:
    PPtr<Texture> m_Texture;
};
} // namespace TextRendering

namespace TextRenderingPrivate
{
enum FontStyle : unsigned int
{
    kStyleNormal = 0,
    kStyleBold = 1,
    kStyleItalic = 2,
    kStyleBoldAndItalic = 3,
};

// Largest pixel size a request may name.
constexpr int kMaxFontSize = 500;
// Conversion value that marks a dynamic font.
constexpr int kDynamicFont = -2;

class Font : public TextRendering::Font
{
    ORVANE_DECLARE_OBJECT(Font, NamedObject, 128, "Font")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    using KerningPair = std::pair<uint16_t, uint16_t>;
    using KerningValues = std::map<KerningPair, float>;
    using CharacterInfos = std::vector<CharacterInfo>;

    Font(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Font() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass();
    // Appends the name of every known operating-system font with its style words.
    static void GetOSFontNames(std::vector<std::string>& out);

    // ---- lookups
    unsigned GetGlyphNo(unsigned ch) const;
    void GetCharacterRenderInfo(unsigned ch, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped) const;
    float GetCharacterAdvance(unsigned ch, int size, unsigned style) const;
    bool HasCharacterInTexture(unsigned ch, int size, unsigned style);
    // The same, stamping the record with a frame number the caller read once for many lookups.
    bool HasCharacterInTexture(unsigned ch, int size, unsigned style, int frame);
    // What GetCharacterRenderInfo and GetCharacterAdvance answer for one character, from one
    // look-up of its record.
    void GetCharacterLayoutInfo(unsigned ch, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped,
                                float& advance) const;
    // The frame number a looked-up record is stamped with.
    static int CurrentFrame();
    static bool HasCharacterDynamic(unsigned ch) { return ch >= 32; }
    bool HasCharacter(unsigned ch, int size, unsigned style);
    int GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width, int size, unsigned style);

    // ---- cache maintenance
    void CacheRects();
    void AddRectToCache(CharacterInfo& info);
    void SetFontNames(const std::vector<std::string>& names);
    static Font* CreateDynamicFont(const std::vector<std::string>& names, int size);

    // ---- notifications of a rebuilt texture
    // Tells scripts through the managed font class; skipped while it is not there.
    void InvokeFontTextureRebuiltCallback();
    // Drops the cached text meshes and rebuilds every text mesh (the text-mesh code registers
    // both in the list below).
    static void ApplyToMeshes();
    static CallbackArray& GetApplyToMeshesCallbacks();
    // The device (re)created its resources: every font's atlas is reset, every text mesh rebuilt.
    static void LoadAllFonts();

    // ---- glyph atlas
    struct IntRect
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // Ordered along anti-diagonals from the top-left corner.
    struct TexturePosition
    {
        int x = 0;
        int y = 0;
        bool operator<(const TexturePosition& o) const { return x + y != o.x + o.y ? x + y < o.x + o.y : x < o.x; }
    };
    // Makes sure every character of the text is in the atlas at the size and style in force at
    // its position; false when the atlas could not be rebuilt.
    bool CacheFontForText(const uint16_t* chars, int length, int size, float scale, unsigned style,
                          const std::vector<TextFormatChange>& formatChanges);
    bool AddCharacterToTexture(unsigned ch, int size, float scale, unsigned style);
    bool ResetCachedTexture();
    // A glyph atlas and a material drawing it, for a dynamic font that has none.
    void CreateAtlasObjects();
    void GrowTexture(int maxSize);
    // The text followed by every character looked up this frame; sizes and styles of -1 mean
    // "from the format stack".
    void CollectAllUsedCharacters(std::vector<uint16_t>& chars, std::vector<int>& sizes,
                                  std::vector<unsigned>& styles) const;
    bool IsRectFree(const IntRect& r) const;
    // Asked before every test of a cell, and nearly always already up to date.
    void UpdateOccupancy() const
    {
        if (m_OccupancySize != m_PackingAreaSize || m_OccupancyRects != m_UsedRects.size())
            MarkOccupancy();
    }
    // IsRectFree with the occupancy bitmap already brought up to date.
    bool IsRectFreeInCurrentArea(const IntRect& r) const;
    // Where a free cell stops when slid towards 1 along one axis (left when horizontal, else
    // up) one pixel at a time while it stays free. startsFree: the caller knows the cell is free
    // where it starts.
    int SlideStop(int along, int length, int across, int breadth, bool horizontal, bool startsFree = false) const;
    void ResetPackingData();
    // near: an index at or close to the position's place, where the search for it starts;
    // SIZE_MAX when there is none, and the whole set is searched.
    void InsertPackingPosition(const TexturePosition& position, size_t near = SIZE_MAX);
    void AddCharacterInfoEntry(const Rectf& uv, const Rectf& vert, float advance, int ch, bool flipped, int size,
                               unsigned style);
    unsigned GetTexWidth() const { return m_TexWidth; }
    unsigned GetTexHeight() const { return m_TexHeight; }
    int GetPackingAreaSize() const { return m_PackingAreaSize; }
    int GetPackingAreaIndex() const { return m_PackingAreaIndex; }
    const std::vector<IntRect>& GetUsedRects() const { return m_UsedRects; }
    const std::vector<TexturePosition>& GetPackingPositions() const { return m_PackingPositions; }
    void SetCharacterSpacing(int value) { m_CharacterSpacing = value; }
    void SetCharacterPadding(int value) { m_CharacterPadding = value; }
    void SetAtlasSizeForTests(unsigned width, unsigned height) { m_TexWidth = width, m_TexHeight = height; }
    // The plain path, the reference the fast ones must match: a full atlas refilled from the
    // text's first character every time, never continued from where the fill that found it full
    // stopped, and every fill placed glyph by glyph until it finds the atlas full, never sent to
    // the refill at once because its glyphs need more pixels than the atlas has left.
    void SetRefillFromStartForTests(bool value) { m_RefillFromStartForTests = value; }

    // ---- embedded data over FreeType
    void SetupDynamicFont();
    // 8-bit coverage rows of the glyph, valid until the next call; null when there is none.
    const uint8_t* GetCharacterBitmap(unsigned& width, unsigned& rows, unsigned& pitch, Rectf& vert, float& advance,
                                      unsigned ch, int size, float scale, unsigned style);
    // Glyphs of one size, scale and style rasterised one after another, as GetCharacterBitmap
    // gives them: the face the font's first name has at that style is found once, and its
    // transform and character height set once, for every character it has.
    struct GlyphRun
    {
        FT_FaceRec_* face = nullptr; // none: every character takes the whole look-up
        int size = 0;
        float scale = 1.0f;
        unsigned style = 0;
        bool faceReady = false; // the face's transform and height are the run's
    };
    void BeginGlyphRun(GlyphRun& run, int size, float scale, unsigned style);
    const uint8_t* GetCharacterBitmap(GlyphRun& run, unsigned& width, unsigned& rows, unsigned& pitch, Rectf& vert,
                                      float& advance, unsigned ch);

    // ---- accessors
    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
    int GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int value) { m_ConvertCase = value; }
    int GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int value) { m_AsciiStartOffset = value; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float value) { m_LineSpacing = value; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int value) { m_FontSize = value; }
    float GetAscent() const { return m_Ascent; }
    void SetAscent(float value) { m_Ascent = value; }
    float GetTracking() const { return m_Tracking; }
    void SetTracking(float value) { m_Tracking = value; }
    float GetPixelScale() const { return m_PixelScale; }
    void SetPixelScale(float value) { m_PixelScale = value; }
    int GetCharacterSpacing() const { return m_CharacterSpacing; }
    int GetCharacterPadding() const { return m_CharacterPadding; }
    unsigned GetDefaultStyle() const { return m_DefaultStyle; }
    int GetFontRenderingMode() const { return m_FontRenderingMode; }
    void SetFontRenderingMode(int mode) { m_FontRenderingMode = mode; }
    void SetTexture(Texture* texture) { m_Texture = texture; }
    Orvane::Material* GetMaterial() const;
    void SetMaterial(Orvane::Material* material);
    const KerningValues& GetKerningValues() const { return m_KerningValues; }
    KerningValues& GetKerningValues() { return m_KerningValues; }
    const std::vector<std::string>& GetFontNames() const { return m_FontNames; }
    std::vector<PPtr<Font>>& GetFallbackFonts() { return m_FallbackFonts; }
    CharacterInfos& GetCharacterRects() { return m_CharacterRects; }
    const CharacterInfos& GetCharacterCache() const
    {
        MergeCacheRuns();
        return m_CharacterCache;
    }
    const std::vector<char>& GetFontData() const { return m_FontData; }
    std::vector<char>& GetFontData() { return m_FontData; }
    DynamicFontData& GetDynamicData() { return *m_DynamicData; }

private:
    // Size and style as the lookups use them.
    void NormalizeSizeAndStyle(int& size, unsigned& style) const;
    const CharacterInfo* FindRecord(unsigned glyph, int size, unsigned style) const;
    // Where a new record of the key goes when it needs no search: its table entry, or a new
    // record at the end of the sorted cache when it comes past every other; null otherwise.
    CharacterInfo* AppendedRecordSlot(unsigned index, int size, unsigned style);
    // Brings the records added out of order into the sorted run.
    void MergeCacheRuns() const;
    // Points each record's slot at it, for a cache just merged that a layout will read next: a
    // first look-up then takes one probe instead of a binary search, unless another key took the
    // slot after it.
    void IndexRecordSlots() const;
    // Marks the cells placed since the occupancy bitmap was last brought up to date, all of them
    // when the area changed.
    void MarkOccupancy() const;
    // The table or cache record of a character after size and style normalisation.
    const CharacterInfo* LookupRecord(unsigned ch, int size, unsigned style) const;
    void FixUpLegacyGridFont();
    // CacheRects, each record first passed to update (when given) with its position in
    // m_CharacterRects: a caller that rewrites the records does so in the same walk.
    void RebuildLookups(void (*update)(void* context, CharacterInfo& info, size_t position), void* context);
    // Room in empty glyph lists for the records of a fill of the atlas at its current size, and
    // for no more than atMost records.
    void ReserveGlyphLists(size_t atMost);
    void UploadToAtlas(const uint8_t* data, int x, int y, int width, int height);
    // Sends the glyphs placed while text was being cached and not sent yet, after the blank
    // atlas of a reset within the pass.
    void UploadPendingGlyphs();
    // Makes the texture the atlas's size and sends it blank; false when the blank bytes cannot
    // be had.
    bool SendBlankAtlas(Texture2D& texture, unsigned width, unsigned height);
    // Sends the blank atlas of the last reset within a caching pass, if it is not sent yet.
    void SendPendingAtlasReset();
    // The atlas texture was reset after a fill that began on an empty atlas found it full: the
    // records and packing state of that fill are put back with the texture positions and uvs
    // of the new atlas size. True when they were; false leaves the empty atlas.
    struct SavedFill;
    bool ContinueFill(SavedFill& fill);
    template<class TransferFunction>
    void TransferLegacyGridFont(TransferFunction& transfer);

    float m_LineSpacing = 0.0f;
    int m_FontSize = 0;
    PPtr<Orvane::Material> m_DefaultMaterial;
    KerningValues m_KerningValues;
    float m_Tracking = 1.0f;
    int m_CharacterSpacing = 1;
    int m_CharacterPadding = 0;
    int m_AsciiStartOffset = 0;
    int m_ConvertCase = 0;
    float m_PixelScale = 0.1f;
    CharacterInfos m_CharacterRects;
    // Two sorted runs without a key in common: [0, m_CacheSortedEnd) and the records added
    // since that belong before its end. A text that brings characters in no order would
    // otherwise shift the whole cache for each of them; the short run is merged in when it
    // grows, and whenever the cache is walked or read from outside. Mutable: a read merges.
    mutable CharacterInfos m_CharacterCache;
    mutable size_t m_CacheSortedEnd = 0;
    CharacterInfos m_AsciiCharacterTable;
    // Where the last search for a key's slot found its record in m_CharacterCache.
    mutable std::vector<uint32_t> m_RecordSlots;
    // A bit for each glyph number (its low 16 bits) that some record of m_CharacterCache has, at
    // any size and style. Every character a text brings is looked up before it is rasterised, and
    // one that is not in the atlas is told so by one word instead of two binary searches. Empty
    // while the cache is; a bit shared by two glyph numbers only sends the search on.
    std::vector<uint64_t> m_CacheGlyphBits;
    // Positions in m_CharacterRects of the records a rebuild of the lookups merges in late.
    std::vector<uint32_t> m_LateRecords;
    std::vector<char> m_FontData;
    std::vector<std::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    std::vector<IntRect> m_UsedRects;
    // One bit per pixel of the packing area, set under every used cell: whether a candidate cell
    // is free is a few word tests per row instead of a scan over every used cell. Brought up to
    // date from m_UsedRects on use, so it follows whatever changed them.
    mutable std::vector<uint64_t> m_Occupancy;
    mutable int m_OccupancySize = 0;
    mutable size_t m_OccupancyRects = 0;
    mutable std::vector<IntRect> m_EmptyUsedRects;
    // Kept sorted; m_NextPosition is an index into it.
    std::vector<TexturePosition> m_PackingPositions;
    size_t m_NextPosition = 0;
    unsigned m_TexWidth = 256;
    unsigned m_TexHeight = 256;
    int m_PackingAreaSize = 1;
    int m_PackingAreaIndex = 0;
    unsigned m_DefaultStyle = 0;
    float m_Ascent = 0.0f;
    int m_FontRenderingMode = 0;
    std::unique_ptr<DynamicFontData> m_DynamicData;
    bool PrepareFace(FT_FaceRec_* face, int size, float scale, unsigned style);
    const uint8_t* RenderGlyph(FT_FaceRec_* face, unsigned glyph, float scale, unsigned& width, unsigned& rows,
                               unsigned& pitch, Rectf& vert, float& advance);
    struct GlyphRasterCache;
    // Set while text is being cached, so that refilling a full atlas copies the glyphs already
    // rasterised in that pass instead of running FreeType again for each.
    GlyphRasterCache* m_RasterCache = nullptr;
    // A rotated or tightened glyph on its way to the atlas.
    std::vector<uint8_t> m_GlyphScratch;
    // Where each glyph placed while text is being cached went, in record order since the pass
    // began or the atlas was last reset. A reset zeroes the texture, so glyphs placed before it
    // are never sent; the rest go at the end of the pass, their bits read from the raster cache.
    struct AtlasPlacement
    {
        int area = 0;
        int x = 0;
        int y = 0;
        int width = 0; // as stored: after rotation, without padding
        int rows = 0;
        int tx = 0;
        int ty = 0;
        size_t bitsOffset = 0; // tight, unrotated rows in the raster cache
        bool hasBits = false;
        bool flipped = false;
    };
    std::vector<AtlasPlacement> m_AtlasPlacements;
    size_t m_AtlasPlacementsUploaded = 0;
    // Whether the atlas was reset within the caching pass under way and has had no glyph sent
    // since: the placements above are then everything it holds.
    bool m_AtlasBlankSinceReset = false;
    // One packing area's glyphs composed for a single upload.
    std::vector<uint8_t> m_AreaScratch;
    bool m_DeferAtlasUploads = false;
    // A reset within a caching pass whose texture is not made and sent yet, and its size.
    bool m_AtlasResetPending = false;
    unsigned m_PendingAtlasWidth = 0;
    unsigned m_PendingAtlasHeight = 0;
    bool m_RefillFromStartForTests = false;
};
} // namespace TextRenderingPrivate

void RegisterClass_Font();
