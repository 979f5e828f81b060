#pragma once
// One layout pass of a UTF-16 string in one font into glyph quads (y down from the pen at the
// origin): line breaks, word wrap, tabs, alignment, mixed line heights, kerning, pixel
// snapping, vertical truncation, rich text and inline image quads. Every character position
// owns four consecutive output vertices; undrawn ones get a degenerate quad.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/TextRendering/TextFormat.h"
#include "Runtime/UI/UIVertex.h"
#include "Runtime/Utilities/UTF16String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace TextRenderingPrivate
{
class Font;

struct LineInfo
{
    int firstCharacter = 0;
    int lineHeight = 0;
    float top = 0.0f;
};

// Material slots a text may draw with.
constexpr int kMaxTextMaterials = 8;
// Characters one run lays out at most: with the end position every index fits in 16 bits.
constexpr int kMaxTextGeneratorCharacters = 16382;

// A glyph as a layout run places it: its snapped edges around the pen, its texture rectangle
// and its snapped advance, under the character, size and style it was placed for and the run
// that placed it.
struct PlacedGlyph
{
    PlacedGlyph() : ch(0xFFFFFFFFu), run(0) {}
    unsigned ch;
    int size;
    unsigned style;
    uint32_t run;
    float left, right, top, bottom;
    float advance;
    Rectf uv;
    bool flipped;
};

// The glyphs a layout run has placed, open addressed by hashed character, size and style in a
// power of two of slots kept at most half full. An owner of many runs (the scripting text
// generator) lends one to each: a slot answers only the run that filled it and is free to any
// other, so a run starts without clearing the slots.
class PlacedGlyphTable
{
public:
    PlacedGlyphTable() = default;
    PlacedGlyphTable(const PlacedGlyphTable&) = delete;
    PlacedGlyphTable& operator=(const PlacedGlyphTable&) = delete;

private:
    friend class NativeTextGenerator;
    std::vector<PlacedGlyph> m_Slots;
    // The last run given a number; 0 is no run's.
    uint32_t m_LastRun = 0;
};

class NativeTextGenerator
{
public:
    NativeTextGenerator(const UTF16String& text, Font* font, ColorRGBA32 color, int fontSize, float scaleFactor,
                        Vector2f extents, bool richText, int fontStyle, float lineSpacing, int alignment, int tabSize,
                        bool pixelCorrect, float pixelScale, float sizeScale, bool generateBeyondExtents,
                        bool alignByGeometry, dynamic_array<UI::UIVertex>* output);

    // Whether one line of the base size fits under the height limit.
    bool Setup();
    // Lays the text out; answers whether it fitted.
    bool ProcessString();
    // A caller that never reads the index lists (the scripting text generator hands on vertices
    // and records only) spares the layout six indices a drawn quad; every other result is the
    // same, and the lists stay empty. Set before ProcessString.
    void SetBuildsIndexLists(bool build) { m_BuildsIndexLists = build; }
    // Places glyphs in the caller's table, which outlives the run, instead of one of the run's
    // own. Set before ProcessString.
    void UseGlyphTable(PlacedGlyphTable* table) { m_GlyphTable = table != nullptr ? table : &m_OwnGlyphs; }
    Rectf GetBounds() const;

    int GetCharacterCount() const { return m_CharacterCount; }
    // Quads written: the kept characters plus the trailing one.
    int GetQuadCount() const { return m_QuadCount; }
    int GetMaterialCount() const { return m_MaterialCount; }
    int GetBaseSize() const { return m_BaseSize; }
    // The height of the line in progress: the base line height after a complete run, the
    // line that did not fit after a truncation.
    float GetCurrentLineHeight() const { return m_LineHeight; }
    const std::vector<uint16_t>& GetIndices(int material) const { return m_Indices[material]; }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const std::vector<float>& GetAdvances() const { return m_Advances; }
    const std::vector<LineInfo>& GetLineInfos() const { return m_LineInfos; }
    const std::vector<TextFormatChange>& GetFormatChanges() const { return m_FormatChanges; }

    static void OffsetCharacters(Vector2f offset, UI::UIVertex* vertices, Vector2f* cursorPositions, int count);

private:
    bool ProcessFormatForPosition();
    int NextFormatChangeStart() const
    {
        return m_NextFormatChange < m_FormatChanges.size() ? m_FormatChanges[m_NextFormatChange].startPosition
                                                           : 2147483647;
    }
    bool ApplyFormatChanges();
    bool RunLayout();
    PlacedGlyph PlaceGlyph(int ch, int size, unsigned style) const;
    // Whether the font answers a glyph of this size and style the same all through the run.
    bool GlyphsStayPut(int size, unsigned style) const;
    const PlacedGlyph& GlyphAt(int ch, int size, unsigned style);
    // GlyphAt once the run has a table and the glyph stays put.
    const PlacedGlyph& PlacedGlyphAt(int ch, int size, unsigned style);
    // The glyph the run numbered run placed in the slots, or null.
    static const PlacedGlyph* FindPlacedGlyph(const PlacedGlyph* slots, size_t mask, uint32_t run, int ch, int size,
                                              unsigned style);
    // The home slot: a text's characters mostly come from a few contiguous ranges, which the
    // low bits keep apart.
    static size_t GlyphHash(int ch, int size, unsigned style)
    {
        return static_cast<size_t>(static_cast<unsigned>(ch)) ^
               (static_cast<size_t>(static_cast<unsigned>(size)) << 6) ^ (static_cast<size_t>(style) << 3);
    }
    size_t GlyphSlot(int ch, int size, unsigned style) const { return GlyphHash(ch, size, style) & m_GlyphMask; }
    const PlacedGlyph& GlyphAtSlow(int ch, int size, unsigned style);
    void GrowGlyphTable();
    bool InsertCharacter(int ch);
    bool RunsCharacters() const;
    bool InsertCharacters(int ch);
    bool LayOutCharacters(int first);
    void InsertSpace();
    bool InsertTab();
    bool InsertLineBreak();
    bool WordWrap();
    float AscentOffset(float lineHeight) const;
    // The y of the top and bottom edges of the quad at a position as first written, on a line
    // whose pen was at penY: a glyph's, or a space's, tab's or break's of no height.
    void FirstWrittenEdges(int position, float penY, float& top, float& bottom);
    void FixLineHorizontalOffset(int lineStart, int lastCharacter, int lastMoved);

    // Inline: four edges and an advance a glyph, so the compiler overlaps their roundings (it
    // keeps a call at each use unless told).
    __attribute__((always_inline)) float Snap(float v) const
    {
        if (!m_PixelCorrect || !(m_PixelScale > 0.0f))
            return v;
        // At one pixel per unit the scaling is exact both ways, so the divide (the layout's
        // slowest step per glyph edge) is left out without changing a bit.
        if (m_PixelScale == 1.0f)
            return std::floor(v + 0.5f);
        return std::floor(v * m_PixelScale + 0.5f) / m_PixelScale;
    }
    float LineHeightForSize(int size) const;
    float ComputeLineHeightForSize(int size) const;
    // The quad of the position being laid out, as Quad(m_Position) answers it: the character
    // count was cut so that every position up to it has a quad when there is an output.
    UI::UIVertex* QuadHere()
    {
        if (m_OutputQuads == nullptr)
            return nullptr;
        m_QuadCount = std::max(m_QuadCount, m_Position + 1);
        return m_OutputQuads + static_cast<size_t>(m_Position) * 4;
    }
    UI::UIVertex* Quad(int position)
    {
        // The caller sized the output; a quad beyond it is never written.
        const size_t first = static_cast<size_t>(position) * 4;
        if (position < 0 || m_Output == nullptr || first + 4 > m_Output->size())
            return nullptr;
        m_QuadCount = std::max(m_QuadCount, position + 1);
        return m_Output->data() + first;
    }
    // The pen as the cursor of the position being laid out: x and y each read and stored on
    // their own (see m_PenY).
    void RecordCursor()
    {
        float* cursor = &m_CursorPositions[static_cast<size_t>(m_Position)].x;
        uint32_t x, y;
        std::memcpy(&x, &m_PenX, sizeof(x));
        std::memcpy(&y, &m_PenY, sizeof(y));
        std::memcpy(cursor, &x, sizeof(x));
        std::memcpy(cursor + 1, &y, sizeof(y));
    }
    void WriteDegenerateQuad(float x0, float x1);
    void AppendIndices(int material);
    void AppendQuadIndices(int clampedMaterial, int position);
    void GrowIndices(int material);
    void MoveLinesDown(int first, int last, float offset);
    void TruncateAt(int keptCharacters);
    // Word tracking, the wrap test and the pen update of a placed character or image.
    bool AdvancePen(float advance);

    UTF16String m_Text;
    Font* m_Font;
    ColorRGBA32 m_Color;
    float m_ScaleFactor;
    Vector2f m_Extents;
    bool m_RichText;
    int m_FontStyle;
    float m_LineSpacing;
    int m_Alignment;
    int m_TabSize;
    bool m_PixelCorrect;
    float m_PixelScale;
    float m_SizeScale;
    bool m_GenerateBeyondExtents;
    bool m_AlignByGeometry;
    dynamic_array<UI::UIVertex>* m_Output;
    // The output's first vertex once Setup has found room for a quad, else null.
    UI::UIVertex* m_OutputQuads = nullptr;
    int m_BaseSize = 0;
    // Whether the font has kerning pairs: the layout does not change them.
    bool m_Kerns = false;

    std::vector<TextFormatChange> m_FormatChanges;
    FormatStack m_FormatStack;
    std::vector<uint16_t> m_Indices[kMaxTextMaterials];
    // While the layout runs, each list is sized for every quad the run could draw and the
    // first m_IndexCount entries are the ones written; the run's end cuts each to that.
    size_t m_IndexCount[kMaxTextMaterials] = {};
    int m_MaterialCount = 1;
    bool m_BuildsIndexLists = true;
    std::vector<Vector2f> m_CursorPositions;
    std::vector<float> m_Advances;
    // Each position's line height; none for a text without tags (see m_ShiftsAscent).
    std::vector<float> m_CharacterLineHeights;
    std::vector<LineInfo> m_LineInfos;

    int m_CharacterCount = 0;
    int m_QuadCount = 0;
    int m_Position = 0;
    float m_PenX = 0.0f;
    int m_PreviousCharacter = -1;
    size_t m_NextFormatChange = 0;
    // Where that change starts, or past every position when none is left.
    int m_NextFormatChangeAt = 2147483647;
    int m_LineStart = 0;
    int m_WordStart = 0;
    float m_WordStartX = 0.0f;
    int m_LastBeforeSpaces = 0;
    int m_SpaceCount = 0;
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_LineHeight = 0.0f;
    // Kept apart from the pen's x: each character moves x alone with a 4-byte store, and the
    // next position's cursor reads both. Side by side, the two reads become one 8-byte load that
    // cannot take the x just stored and waits for it to reach the cache, once a character.
    float m_PenY = 0.0f;
    // A text without tags has one line height on every line, so each line moves down by the
    // same ascent offset once it is closed: the quads are written with it added (the same two
    // sums in the same order) and no closed line is moved again. Else 0, and each closed line
    // moves by its own.
    bool m_ShiftsAscent = false;
    float m_AscentShift = 0.0f;
    float m_WidestLine = 0.0f;
    float m_BaseLineHeight = 0.0f;
    float m_ExtraLineSpacing = 0.0f;
    int m_TabWidth = 0;
    bool m_Fits = true;
    // The glyphs placed so far in this run: in the run's own table, or one the caller lends.
    PlacedGlyphTable m_OwnGlyphs;
    PlacedGlyphTable* m_GlyphTable = &m_OwnGlyphs;
    // Once the run has placed a glyph: the table's slots, their count less one (a power of
    // two, kept so a look-up needs no division) and the run's number in the table.
    PlacedGlyph* m_GlyphSlots = nullptr;
    size_t m_GlyphMask = 0;
    uint32_t m_GlyphRun = 0;
    // The slots this run has filled.
    size_t m_GlyphCount = 0;
    PlacedGlyph m_UncachedGlyph;
    // The last size a line height was computed for; no size is INT_MIN.
    mutable int m_LastLineHeightSize = -2147483647 - 1;
    mutable float m_LastLineHeight = 0.0f;
};
} // namespace TextRenderingPrivate
