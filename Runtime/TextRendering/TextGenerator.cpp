#include "Runtime/TextRendering/TextGenerator.h"

#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextSizeConversion.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

namespace TextRenderingPrivate
{
namespace
{
// Halves round up: 0.5 is added, and a further -0.99999994 when the sum is negative.
int RoundTextSize(float value)
{
    float v = value + 0.5f;
    if (v < 0.0f)
        v += -0.99999994f;
    return SaturatingTextInt(v);
}

void SetVertexPosition(UI::UIVertex& v, float x, float y)
{
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = 0.0f;
}

void SetVertexDrawn(UI::UIVertex& v, ColorRGBA32 color, float u, float t)
{
    v.color = color;
    v.uv0[0] = u;
    v.uv0[1] = t;
}

// A quad of no height on the pen's line, from x0 to x1: a space, tab or break draws nothing.
void WriteFlatQuad(UI::UIVertex* q, float x0, float x1, float y)
{
    SetVertexPosition(q[0], x0, y);
    SetVertexPosition(q[1], x1, y);
    SetVertexPosition(q[2], x1, y);
    SetVertexPosition(q[3], x0, y);
}

// A glyph's quad at the pen, its y moved down by shift after the edge is added to the pen's.
// A shift of +0 changes no y: the pen's y is never -0 (it starts at +0 and only has sums added),
// so neither is a sum with it, and no sum is a signalling NaN.
void WriteGlyphQuad(UI::UIVertex* q, const PlacedGlyph& glyph, float penX, float penY, float shift, ColorRGBA32 color)
{
    const Rectf& uv = glyph.uv;
    const bool flipped = glyph.flipped;
    const float top = (penY + glyph.top) + shift;
    const float bottom = (penY + glyph.bottom) + shift;
    SetVertexPosition(q[0], penX + glyph.left, top);
    SetVertexPosition(q[1], penX + glyph.right, top);
    SetVertexPosition(q[2], penX + glyph.right, bottom);
    SetVertexPosition(q[3], penX + glyph.left, bottom);
    SetVertexDrawn(q[0], color, flipped ? uv.x + uv.width : uv.x, flipped ? uv.y : uv.y + uv.height);
    SetVertexDrawn(q[1], color, uv.x + uv.width, uv.y + uv.height);
    SetVertexDrawn(q[2], color, flipped ? uv.x : uv.x + uv.width, flipped ? uv.y + uv.height : uv.y);
    SetVertexDrawn(q[3], color, uv.x, uv.y);
}

// The layout writes only part of each vertex (position, colour, texture coordinate), so every
// line of the output is read before it is written, and a long text's output is out of the
// caches by the time it is laid out (the font's glyph caching ran over the atlas in between).
// The stream of four lines a character outruns the hardware's prefetching: every fourth
// character asks for the fifteen lines of the four quads this many characters ahead, with the
// intent to write them (a line a character would cost the loop twice the instructions; every
// other line leaves the rest to the hardware and gains nothing). They are fetched into the
// second level, not the first, which keeps the glyph records the loop reads.
constexpr int kQuadsAhead = 32;

void PrefetchQuadsForWriting(const UI::UIVertex* quad)
{
    static_assert(sizeof(UI::UIVertex) * 4 * 4 == 15 * 64, "four quads are fifteen lines");
    const char* at = reinterpret_cast<const char*>(quad);
    for (int line = 0; line < 15; ++line)
        __builtin_prefetch(at + line * 64, 1, 2);
}

// 1, 2, 0, 2, 3, 0 past the quad's first vertex, as one 8-byte and one 4-byte word of 16-bit
// lanes: the character limit keeps every lane under 65536, so no sum carries into the next.
void WriteQuadIndices(uint16_t* at, int position)
{
    static_assert(std::endian::native == std::endian::little, "the lanes are laid out low first");
    const uint64_t base = static_cast<uint16_t>(position * 4);
    const uint64_t first = base * 0x0001000100010001ull + 0x0002000000020001ull;
    const uint32_t second = static_cast<uint32_t>(base * 0x00010001u + 3u);
    std::memcpy(at, &first, sizeof(first));
    std::memcpy(at + 4, &second, sizeof(second));
}
} // namespace

NativeTextGenerator::NativeTextGenerator(const UTF16String& text, Font* font, ColorRGBA32 color, int fontSize,
                                         float scaleFactor, Vector2f extents, bool richText, int fontStyle,
                                         float lineSpacing, int alignment, int tabSize, bool pixelCorrect,
                                         float pixelScale, float sizeScale, bool generateBeyondExtents,
                                         bool alignByGeometry, dynamic_array<UI::UIVertex>* output)
    : m_Text(text), m_Font(font), m_Color(color), m_ScaleFactor(scaleFactor), m_Extents(extents), m_RichText(richText),
      m_FontStyle(fontStyle), m_LineSpacing(lineSpacing), m_Alignment(alignment), m_TabSize(tabSize),
      m_PixelCorrect(pixelCorrect), m_PixelScale(pixelScale), m_SizeScale(sizeScale),
      m_GenerateBeyondExtents(generateBeyondExtents), m_AlignByGeometry(alignByGeometry), m_Output(output)
{
    const int size = fontSize != 0 ? fontSize : font->GetFontSize();
    m_BaseSize = RoundTextSize(static_cast<float>(size) * sizeScale);
    m_FormatStack = FormatStack(fontStyle, color, m_BaseSize, 0);
}

// Both inline: asked for every character, and the cached glyph is nearly always there.
inline bool NativeTextGenerator::GlyphsStayPut(int size, unsigned style) const
{
    return m_Font->IsDynamic() || ((size == 0 || size == m_Font->GetFontSize()) && style == 0);
}

inline const PlacedGlyph& NativeTextGenerator::GlyphAt(int ch, int size, unsigned style)
{
    if (m_GlyphMask != 0 && GlyphsStayPut(size, style))
        return PlacedGlyphAt(ch, size, style);
    return GlyphAtSlow(ch, size, style);
}

inline const PlacedGlyph* NativeTextGenerator::FindPlacedGlyph(const PlacedGlyph* slots, size_t mask, uint32_t run,
                                                               int ch, int size, unsigned style)
{
    // A slot another run filled ends the chain: this run's glyphs were all placed by probing
    // from their home over slots of this run.
    for (size_t i = GlyphHash(ch, size, style) & mask;; i = (i + 1) & mask)
    {
        const PlacedGlyph& entry = slots[i];
        if (entry.run != run)
            return nullptr;
        if (entry.ch == static_cast<unsigned>(ch) && entry.size == size && entry.style == style)
            return &entry;
    }
}

inline const PlacedGlyph& NativeTextGenerator::PlacedGlyphAt(int ch, int size, unsigned style)
{
    if (const PlacedGlyph* glyph = FindPlacedGlyph(m_GlyphSlots, m_GlyphMask, m_GlyphRun, ch, size, style))
        return *glyph;
    return GlyphAtSlow(ch, size, style);
}

float NativeTextGenerator::LineHeightForSize(int size) const
{
    // Asked once per character, nearly always for the size of the one before.
    if (size == m_LastLineHeightSize)
        return m_LastLineHeight;
    m_LastLineHeightSize = size;
    m_LastLineHeight = ComputeLineHeightForSize(size);
    return m_LastLineHeight;
}

float NativeTextGenerator::ComputeLineHeightForSize(int size) const
{
    const int fontSize = m_Font->GetFontSize();
    if (size != 0 && fontSize != 0)
        return SaturatingTextLength(m_Font->GetLineSpacing() * static_cast<float>(std::min(size, kMaxFontSize)) /
                                    static_cast<float>(fontSize));
    return SaturatingTextLength(m_Font->GetLineSpacing());
}

void NativeTextGenerator::WriteDegenerateQuad(float x0, float x1)
{
    if (UI::UIVertex* q = QuadHere())
        WriteFlatQuad(q, x0, x1, m_PenY + m_AscentShift);
}

// Out of line: the hot append stays small enough to inline into every glyph's placement.
__attribute__((noinline)) void NativeTextGenerator::GrowIndices(int material)
{
    // Sized for the whole run on a material's first quad; every position draws at most one
    // quad, so a list is never sized again.
    std::vector<uint16_t>& list = m_Indices[material];
    list.resize(std::max(m_IndexCount[material] + 6, static_cast<size_t>(m_CharacterCount + 1) * 6));
}

inline void NativeTextGenerator::AppendIndices(int material)
{
    if (m_BuildsIndexLists)
        AppendQuadIndices(std::clamp(material, 0, kMaxTextMaterials - 1), m_Position);
}

inline void NativeTextGenerator::AppendQuadIndices(int m, int position)
{
    const size_t n = m_IndexCount[m];
    if (n + 6 > m_Indices[m].size())
        GrowIndices(m);
    WriteQuadIndices(m_Indices[m].data() + n, position);
    m_IndexCount[m] = n + 6;
}

void NativeTextGenerator::OffsetCharacters(Vector2f offset, UI::UIVertex* vertices, Vector2f* cursorPositions,
                                           int count)
{
    for (int i = 0; i < count * 4; ++i)
    {
        vertices[i].position[0] += offset.x;
        vertices[i].position[1] += offset.y;
    }
    if (cursorPositions == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        cursorPositions[i].x += offset.x;
        cursorPositions[i].y += offset.y;
    }
}

void NativeTextGenerator::MoveLinesDown(int first, int last, float offset)
{
    if (last < first || Quad(last) == nullptr)
        return;
    OffsetCharacters(Vector2f(0.0f, offset), Quad(first), nullptr, last - first + 1);
}

void NativeTextGenerator::TruncateAt(int keptCharacters)
{
    m_QuadCount = keptCharacters + 1;
    m_CursorPositions.resize(static_cast<size_t>(keptCharacters));
    m_Advances.resize(static_cast<size_t>(keptCharacters));
    m_CharacterLineHeights.resize(std::min(m_CharacterLineHeights.size(), static_cast<size_t>(keptCharacters)));
    // Dropped glyphs must not stay drawable through the index lists.
    const size_t firstDropped = static_cast<size_t>(keptCharacters) * 4;
    for (int m = 0; m < kMaxTextMaterials; ++m)
    {
        const std::vector<uint16_t>& list = m_Indices[m];
        size_t kept = 0;
        while (kept + 6 <= m_IndexCount[m] && list[kept + 2] < firstDropped)
            kept += 6;
        m_IndexCount[m] = kept;
    }
}

// ---- setup

bool NativeTextGenerator::Setup()
{
    if (m_RichText)
        GetFormatString(m_Text, m_FormatChanges);
    m_MaterialCount = 1;
    for (TextFormatChange& change : m_FormatChanges)
    {
        if ((change.flags & kFormatSize) != 0)
        {
            change.size = change.size != 0
                              ? SaturatingTextInt(static_cast<double>(change.size) * m_ScaleFactor * m_SizeScale)
                              : SaturatingTextInt(static_cast<double>(m_BaseSize) * m_ScaleFactor);
        }
        if ((change.flags & (kFormatMaterial | kFormatImage)) != 0)
        {
            if (change.material < 0 || change.material >= kMaxTextMaterials)
            {
                char message[128];
                snprintf(message, sizeof(message), "Only %d materials are allowed per TextMesh.", kMaxTextMaterials);
                WarningString(message);
                change.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, change.material + 1);
        }
    }
    const uint16_t space = ' ';
    m_Font->CacheFontForText(&space, 1, m_BaseSize, m_PixelScale, static_cast<unsigned>(m_FontStyle), {});
    m_Font->CacheFontForText(m_Text.text, m_Text.length, m_BaseSize, m_PixelScale, static_cast<unsigned>(m_FontStyle),
                             m_FormatChanges);

    const float spaceAdvance = m_Font->GetCharacterAdvance(' ', m_BaseSize, static_cast<unsigned>(m_FontStyle));
    m_TabWidth = SaturatingTextInt(static_cast<double>(m_TabSize) * (spaceAdvance != 0.0f ? spaceAdvance : 4.0f));
    m_BaseLineHeight = ComputeLineHeightForSize(m_BaseSize);
    m_LineHeight = m_BaseLineHeight;
    m_ExtraLineSpacing = SaturatingTextLength(m_BaseLineHeight * (m_LineSpacing - 1.0f));
    m_CharacterLineHeights.clear();
    m_PenX = m_PenY = 0.0f;

    const long long room = m_Output != nullptr ? (static_cast<long long>(m_Output->size()) - 4) / 4 : -1;
    m_CharacterCount = static_cast<int>(std::max(0LL, std::min<long long>(m_Text.length, room)));
    if (static_cast<long long>(m_CharacterCount) * 4 + 4 > 65535)
    {
        ErrorString("String too long for TextMeshGenerator. Cutting off characters.");
        m_CharacterCount = kMaxTextGeneratorCharacters;
    }
    m_OutputQuads = m_Output != nullptr && m_Output->size() >= 4 ? m_Output->data() : nullptr;
    m_Kerns = !m_Font->GetKerningValues().empty();
    m_CursorPositions.assign(static_cast<size_t>(m_CharacterCount) + 1, Vector2f(0.0f, 0.0f));
    m_Advances.assign(static_cast<size_t>(m_CharacterCount) + 1, 0.0f);
    // Without tags every position has the base size's line height, and every line closes with
    // it (a wrap takes the largest of its positions', a break also the base line height), so
    // each line's ascent offset is this one and no position's height need be kept. The glyphs
    // must come from the run's table, so that a wrap finds the edges a word was written with.
    const unsigned style = static_cast<unsigned>(m_FormatStack.Top().style);
    const float lineHeight = LineHeightForSize(m_FormatStack.Top().size);
    m_ShiftsAscent = m_OutputQuads != nullptr && m_FormatChanges.empty() &&
                     GlyphsStayPut(m_FormatStack.Top().size, style) &&
                     std::bit_cast<uint32_t>(lineHeight) == std::bit_cast<uint32_t>(m_BaseLineHeight);
    m_AscentShift = m_ShiftsAscent ? AscentOffset(lineHeight) : 0.0f;
    // Else every character adds a line height: room for them up front spares the layout a chain
    // of regrowths.
    if (!m_ShiftsAscent)
        m_CharacterLineHeights.reserve(static_cast<size_t>(m_CharacterCount) + 1);
    m_QuadCount = 0;
    m_Fits = Snap(m_BaseLineHeight) <= m_Extents.y;
    return m_Fits;
}

// ---- layout

bool NativeTextGenerator::ProcessString()
{
    for (int m = 0; m < kMaxTextMaterials; ++m)
        m_IndexCount[m] = m_Indices[m].size();
    const bool fits = RunLayout();
    for (int m = 0; m < kMaxTextMaterials; ++m)
        m_Indices[m].resize(m_IndexCount[m]);
    return fits;
}

bool NativeTextGenerator::RunLayout()
{
    m_NextFormatChangeAt = NextFormatChangeStart();
    for (m_Position = 0; m_Position <= m_CharacterCount; ++m_Position)
    {
        if (!ProcessFormatForPosition())
            return false;
        if (m_Position > m_CharacterCount)
            break;
        RecordCursor();
        bool lineBroke = true;
        if (m_Position < m_CharacterCount)
        {
            const UTF16 unit = m_Text.text[m_Position];
            if (unit == '\t')
            {
                if (!InsertTab())
                    return false;
            }
            else if (unit == ' ')
                InsertSpace();
            else if (unit == '\n')
                lineBroke = InsertLineBreak();
            else if (!InsertCharacters(unit))
                return false;
        }
        else
            lineBroke = InsertLineBreak();
        if (!lineBroke)
        {
            m_Fits = m_Fits && m_Position == m_CharacterCount;
            if (!m_GenerateBeyondExtents)
                return m_Fits;
        }
    }
    return m_Fits;
}

bool NativeTextGenerator::ProcessFormatForPosition()
{
    // Most positions start no format change: only their line height is recorded.
    if (m_Position >= m_NextFormatChangeAt)
        return ApplyFormatChanges();
    if (!m_ShiftsAscent)
        m_CharacterLineHeights.push_back(LineHeightForSize(m_FormatStack.Top().size));
    return true;
}

bool NativeTextGenerator::ApplyFormatChanges()
{
    while (m_NextFormatChange < m_FormatChanges.size() &&
           m_FormatChanges[m_NextFormatChange].startPosition <= m_Position)
    {
        const TextFormatChange& change = m_FormatChanges[m_NextFormatChange];
        m_FormatStack.PushFormat(change);
        // A tag cut by the character limit is skipped only up to the limit.
        const int end = std::min(change.startPosition + change.length, m_CharacterCount);
        if ((change.flags & kFormatImage) != 0 && (change.flags & kFormatPop) == 0 && m_Position < m_CharacterCount)
        {
            const TextFormat& format = m_FormatStack.Top();
            float s = static_cast<float>(m_Font->GetFontSize());
            if (format.size != 0)
                s = static_cast<float>(format.size);
            else if (m_Font->GetFontSize() == 0)
                s = m_Font->GetAscent();
            s = Snap(s);
            const Rectf& r = change.imageRect;
            const float width = r.height > 0.0f ? Snap(s * (r.width / r.height)) : 0.0f;
            const float bottom = m_PenY + Snap(static_cast<float>(m_Font->GetFontSize()) - m_Font->GetAscent());
            const float top = bottom - s;
            RecordCursor();
            if (UI::UIVertex* q = QuadHere())
            {
                // An image of no height draws nothing.
                const float right = r.height > 0.0f && s > 0.0f ? m_PenX + width : m_PenX;
                SetVertexPosition(q[0], m_PenX, top);
                SetVertexPosition(q[1], right, top);
                SetVertexPosition(q[2], right, bottom);
                SetVertexPosition(q[3], m_PenX, bottom);
                SetVertexDrawn(q[0], format.color, r.x, r.y + r.height);
                SetVertexDrawn(q[1], format.color, r.x + r.width, r.y + r.height);
                SetVertexDrawn(q[2], format.color, r.x + r.width, r.y);
                SetVertexDrawn(q[3], format.color, r.x, r.y);
                if (r.height > 0.0f && s > 0.0f)
                    AppendIndices(format.material);
            }
            const float quadLineHeight = LineHeightForSize(SaturatingTextInt(s));
            if (quadLineHeight > m_LineHeight)
                m_LineHeight = s;
            m_CharacterLineHeights.push_back(quadLineHeight);
            m_Advances[static_cast<size_t>(m_Position)] = width;
            if (!AdvancePen(width))
                return false;
            m_PreviousCharacter = 0;
            ++m_Position;
        }
        for (; m_Position < end; ++m_Position)
        {
            WriteDegenerateQuad(m_PenX, m_PenX);
            m_CharacterLineHeights.push_back(0.0f);
            RecordCursor();
            m_Advances[static_cast<size_t>(m_Position)] = 0.0f;
        }
        ++m_NextFormatChange;
    }
    m_NextFormatChangeAt = NextFormatChangeStart();
    m_CharacterLineHeights.push_back(LineHeightForSize(m_FormatStack.Top().size));
    return true;
}

bool NativeTextGenerator::AdvancePen(float advance)
{
    if (m_SpaceCount > 0)
    {
        m_SpaceCount = 0;
        m_WordStart = m_Position;
        m_WordStartX = m_PenX;
    }
    if (m_Extents.x > 0.0f && m_PenX + advance > m_Extents.x && !WordWrap())
        return false;
    m_WordWidth += advance;
    m_PenX += advance;
    m_LineWidth += advance;
    return true;
}

PlacedGlyph NativeTextGenerator::PlaceGlyph(int ch, int size, unsigned style) const
{
    PlacedGlyph glyph;
    Rectf vert;
    float rawAdvance = 0.0f;
    m_Font->GetCharacterLayoutInfo(static_cast<unsigned>(ch), size, style, vert, glyph.uv, glyph.flipped, rawAdvance);
    glyph.advance = Snap(rawAdvance);
    if (vert.width == 0.0f)
    {
        vert.width = glyph.advance;
        vert.height = 0.0f;
    }
    glyph.left = vert.x;
    glyph.right = vert.x + vert.width;
    glyph.top = -vert.y;
    glyph.bottom = -(vert.y + vert.height);
    if (m_PixelCorrect)
    {
        glyph.left = Snap(glyph.left);
        glyph.right = Snap(glyph.right);
        glyph.top = Snap(glyph.top);
        glyph.bottom = Snap(glyph.bottom);
    }
    return glyph;
}

const PlacedGlyph& NativeTextGenerator::GlyphAtSlow(int ch, int size, unsigned style)
{
    // The font answers the same for a character, size and style all through the layout (its
    // glyphs were cached before), so a run works out each glyph's edges once. A look-up that
    // reports a refused override on a static font is made every time, as it reports each time.
    if (!GlyphsStayPut(size, style))
    {
        m_UncachedGlyph = PlaceGlyph(ch, size, style);
        return m_UncachedGlyph;
    }
    if (m_GlyphSlots == nullptr)
    {
        // Room for as many glyphs as the text has characters at half load, up to a size that
        // holds a long text's distinct glyphs (it grows past that when one has more). A lent
        // table keeps the size an earlier run gave it when that is more.
        std::vector<PlacedGlyph>& table = m_GlyphTable->m_Slots;
        size_t slots = 16;
        while (slots < 2048 && slots < static_cast<size_t>(m_CharacterCount) * 2)
            slots <<= 1;
        if (table.size() < slots)
            table.resize(slots);
        // After the last run number the slots are cleared once and numbering starts again.
        if (m_GlyphTable->m_LastRun == std::numeric_limits<uint32_t>::max())
        {
            for (PlacedGlyph& slot : table)
                slot.run = 0;
            m_GlyphTable->m_LastRun = 0;
        }
        m_GlyphRun = ++m_GlyphTable->m_LastRun;
        m_GlyphSlots = table.data();
        m_GlyphMask = table.size() - 1;
        m_GlyphCount = 0;
    }
    if ((m_GlyphCount + 1) * 2 > m_GlyphMask + 1)
        GrowGlyphTable();
    size_t i = GlyphSlot(ch, size, style);
    for (; m_GlyphSlots[i].run == m_GlyphRun; i = (i + 1) & m_GlyphMask)
    {
        const PlacedGlyph& entry = m_GlyphSlots[i];
        if (entry.ch == static_cast<unsigned>(ch) && entry.size == size && entry.style == style)
            return entry;
    }
    PlacedGlyph& entry = m_GlyphSlots[i];
    entry = PlaceGlyph(ch, size, style);
    entry.ch = static_cast<unsigned>(ch);
    entry.size = size;
    entry.style = style;
    entry.run = m_GlyphRun;
    ++m_GlyphCount;
    return entry;
}

__attribute__((noinline)) void NativeTextGenerator::GrowGlyphTable()
{
    // Twice the slots, this run's glyphs moved over; what other runs left is dropped, as it
    // answers none but them.
    std::vector<PlacedGlyph> grown(2 * (m_GlyphMask + 1));
    const size_t mask = grown.size() - 1;
    for (size_t from = 0; from <= m_GlyphMask; ++from)
    {
        const PlacedGlyph& entry = m_GlyphSlots[from];
        if (entry.run != m_GlyphRun)
            continue;
        size_t to = GlyphHash(static_cast<int>(entry.ch), entry.size, entry.style) & mask;
        while (grown[to].run == m_GlyphRun)
            to = (to + 1) & mask;
        grown[to] = entry;
    }
    m_GlyphMask = mask;
    m_GlyphTable->m_Slots.swap(grown);
    m_GlyphSlots = m_GlyphTable->m_Slots.data();
}

bool NativeTextGenerator::InsertCharacter(int ch)
{
    const TextFormat& format = m_FormatStack.Top();
    const unsigned style = static_cast<unsigned>(format.style);
    const PlacedGlyph& glyph = GlyphAt(ch, format.size, style);
    const float advance = glyph.advance;
    m_Advances[static_cast<size_t>(m_Position)] = advance;

    if (m_Kerns && m_PreviousCharacter != -1)
    {
        auto it =
            m_Font->GetKerningValues().find({static_cast<uint16_t>(m_PreviousCharacter), static_cast<uint16_t>(ch)});
        if (it != m_Font->GetKerningValues().end())
        {
            float kerning = it->second;
            // A font of size 0 has no size to scale by: the pair applies as stored.
            if (m_BaseSize != 0 && m_Font->GetFontSize() != 0)
                kerning *= static_cast<float>(format.size / m_Font->GetFontSize());
            kerning = Snap(kerning);
            m_PenX += kerning;
            m_LineWidth += kerning;
            m_WordWidth += kerning;
        }
    }

    if (UI::UIVertex* q = QuadHere())
    {
        WriteGlyphQuad(q, glyph, m_PenX, m_PenY, m_AscentShift, format.color);
        AppendIndices(format.material);
    }
    if (static_cast<size_t>(m_Position) < m_CharacterLineHeights.size())
        m_LineHeight = std::max(m_LineHeight, m_CharacterLineHeights[static_cast<size_t>(m_Position)]);
    if (!AdvancePen(advance))
        return false;
    m_PreviousCharacter = ch;
    return true;
}

bool NativeTextGenerator::RunsCharacters() const
{
    return !m_Kerns && m_OutputQuads != nullptr && m_GlyphMask != 0 &&
           GlyphsStayPut(m_FormatStack.Top().size, static_cast<unsigned>(m_FormatStack.Top().style));
}

bool NativeTextGenerator::InsertCharacters(int ch)
{
    // Kerning, a static font's glyphs and a text without an output take InsertCharacter one
    // character at a time; so does the first glyph of a run, which sets up the glyph table.
    if (!RunsCharacters())
        return InsertCharacter(ch) && (!RunsCharacters() || LayOutCharacters(m_Position + 1));
    // What placing the first character of a word tells the word tracking.
    if (m_SpaceCount > 0)
    {
        m_SpaceCount = 0;
        m_WordStart = m_Position;
        m_WordStartX = m_PenX;
    }
    return LayOutCharacters(m_Position);
}

bool NativeTextGenerator::LayOutCharacters(int first)
{
    // The characters and spaces from the first up to the next tab, line break, format change or
    // the end, with what stays the same over them read once, and the pen, the word tracking and
    // the index list's end kept in locals: the colour stores to the vertices may alias any
    // member, which would otherwise be read again after each. The caller has recorded the
    // cursor and line height of the position being laid out, a character.
    const int recorded = m_Position;
    int p = first;
    const int end = std::min(m_CharacterCount, m_NextFormatChangeAt);
    const TextFormat& format = m_FormatStack.Top();
    const int size = format.size;
    const unsigned style = static_cast<unsigned>(format.style);
    // No format change starts in the run, so every position records the line height the one
    // before it did.
    const float characterLineHeight = LineHeightForSize(size);
    const ColorRGBA32 color = format.color;
    const int material = std::clamp(format.material, 0, kMaxTextMaterials - 1);
    const bool buildsIndexLists = m_BuildsIndexLists;
    const bool wraps = m_Extents.x > 0.0f;
    const float shift = m_AscentShift;
    const bool keepsHeights = !m_ShiftsAscent;
    const float right = m_Extents.x;
    const UTF16* const text = m_Text.text;
    float* const advances = m_Advances.data();
    Vector2f* const cursors = m_CursorPositions.data();
    UI::UIVertex* const quads = m_OutputQuads;
    // The end-of-text quad: no line past it is asked for.
    const int lastQuad = m_CharacterCount;
    float penX = m_PenX, penY = m_PenY, lineWidth = m_LineWidth, wordWidth = m_WordWidth, lineHeight = m_LineHeight;
    int spaceCount = m_SpaceCount, wordStart = m_WordStart, lastBeforeSpaces = m_LastBeforeSpaces;
    float wordStartX = m_WordStartX;
    size_t indexCount = m_IndexCount[material];
    uint16_t* indices = m_Indices[material].data();
    size_t indexRoom = m_Indices[material].size();
    // The glyph table as placing a glyph leaves it (a new glyph may grow it).
    const PlacedGlyph* slots = m_GlyphSlots;
    size_t slotMask = m_GlyphMask;
    const uint32_t run = m_GlyphRun;
    auto placed = [&](int c) -> const PlacedGlyph&
    {
        if (const PlacedGlyph* glyph = FindPlacedGlyph(slots, slotMask, run, c, size, style))
            return *glyph;
        const PlacedGlyph& glyph = GlyphAtSlow(c, size, style);
        slots = m_GlyphSlots;
        slotMask = m_GlyphMask;
        return glyph;
    };
    // The space's advance, looked up at the run's first space.
    float spaceAdvance = 0.0f;
    bool spaceLookedUp = false;
    // The last character placed: spaces leave it as it was.
    int previous = m_PreviousCharacter;
    auto store = [&]
    {
        m_PenX = penX;
        m_LineWidth = lineWidth;
        m_WordWidth = wordWidth;
        m_LineHeight = lineHeight;
        m_SpaceCount = spaceCount;
        m_WordStart = wordStart;
        m_WordStartX = wordStartX;
        m_LastBeforeSpaces = lastBeforeSpaces;
        m_IndexCount[material] = indexCount;
    };
    for (; p < end; ++p)
    {
        const UTF16 ch = text[p];
        if ((p & 3) == 0 && p + kQuadsAhead + 4 <= lastQuad)
            PrefetchQuadsForWriting(quads + static_cast<size_t>(p + kQuadsAhead) * 4);
        if (p > recorded)
        {
            if (ch == '\t' || ch == '\n')
                break;
            if (keepsHeights)
                m_CharacterLineHeights.push_back(characterLineHeight);
            cursors[p] = Vector2f(penX, penY);
            if (ch == ' ')
            {
                // InsertSpace's step, with the run's size and style.
                if (!spaceLookedUp)
                {
                    spaceAdvance = placed(' ').advance;
                    spaceLookedUp = true;
                }
                const float advance = spaceAdvance;
                WriteFlatQuad(quads + static_cast<size_t>(p) * 4, penX, penX + advance, penY + shift);
                advances[p] = advance;
                if (spaceCount == 0)
                    lastBeforeSpaces = p - 1;
                ++spaceCount;
                lineWidth += advance;
                wordWidth = 0.0f;
                penX += advance;
                continue;
            }
            if (spaceCount > 0)
            {
                spaceCount = 0;
                wordStart = p;
                wordStartX = penX;
            }
        }
        const PlacedGlyph& glyph = placed(ch);
        const float advance = glyph.advance;
        advances[p] = advance;
        WriteGlyphQuad(quads + static_cast<size_t>(p) * 4, glyph, penX, penY, shift, color);
        if (buildsIndexLists)
        {
            if (indexCount + 6 > indexRoom)
            {
                m_IndexCount[material] = indexCount;
                GrowIndices(material);
                indices = m_Indices[material].data();
                indexRoom = m_Indices[material].size();
            }
            WriteQuadIndices(indices + indexCount, p);
            indexCount += 6;
        }
        lineHeight = std::max(lineHeight, characterLineHeight);
        if (wraps && penX + advance > right)
        {
            m_Position = p;
            m_QuadCount = std::max(m_QuadCount, p + 1);
            store();
            if (!WordWrap())
                return false;
            penX = m_PenX;
            penY = m_PenY;
            lineWidth = m_LineWidth;
            wordWidth = m_WordWidth;
            lineHeight = m_LineHeight;
            wordStart = m_WordStart;
            wordStartX = m_WordStartX;
            lastBeforeSpaces = m_LastBeforeSpaces;
            slots = m_GlyphSlots;
            slotMask = m_GlyphMask;
        }
        wordWidth += advance;
        penX += advance;
        lineWidth += advance;
        previous = ch;
    }
    m_Position = p - 1;
    m_QuadCount = std::max(m_QuadCount, p);
    store();
    m_PreviousCharacter = previous;
    return true;
}

void NativeTextGenerator::InsertSpace()
{
    const TextFormat& format = m_FormatStack.Top();
    const unsigned style = static_cast<unsigned>(format.style);
    // A space placed before in this run has its advance at hand (the same snapped value).
    const float advance = GlyphsStayPut(format.size, style)
                              ? GlyphAt(' ', format.size, style).advance
                              : Snap(m_Font->GetCharacterAdvance(' ', format.size, style));
    WriteDegenerateQuad(m_PenX, m_PenX + advance);
    m_Advances[static_cast<size_t>(m_Position)] = advance;
    if (m_SpaceCount == 0)
        m_LastBeforeSpaces = m_Position - 1;
    ++m_SpaceCount;
    m_LineWidth += advance;
    m_WordWidth = 0.0f;
    m_PenX += advance;
}

bool NativeTextGenerator::InsertTab()
{
    if (m_SpaceCount == 0)
        m_LastBeforeSpaces = m_Position;
    ++m_SpaceCount;
    const float before = m_PenX;
    // A tab width of 0 has no stops: the pen goes back to 0.
    float stop = 0.0f;
    if (m_TabWidth > 0)
    {
        const float k = std::floor(m_PenX / static_cast<float>(m_TabWidth)) + 1.0f;
        stop = k * static_cast<float>(m_TabWidth);
    }
    m_PenX = Snap(stop);
    m_LineWidth = m_PenX;
    m_Advances[static_cast<size_t>(m_Position)] = m_PenX - before;
    WriteDegenerateQuad(m_PenX, m_PenX);
    m_WordWidth = 0.0f;
    if (m_Extents.x > 0.0f && stop > m_Extents.x)
        return WordWrap();
    return true;
}

bool NativeTextGenerator::WordWrap()
{
    const int p = m_Position;
    if (m_WordStart == m_LineStart)
    {
        m_WordStart = p;
        m_WordWidth = 0.0f;
        m_WordStartX = m_PenX;
        m_LastBeforeSpaces = p - 1;
        m_Fits = false;
    }
    auto heightAt = [this](int i)
    {
        return static_cast<size_t>(i) < m_CharacterLineHeights.size() ? m_CharacterLineHeights[static_cast<size_t>(i)]
                                                                      : 0.0f;
    };
    // Without tags every position has the base line height (see Setup), and so do both lines.
    float lineHeight = m_BaseLineHeight;
    float nextHeight = m_BaseLineHeight;
    if (!m_ShiftsAscent)
    {
        lineHeight = heightAt(m_LineStart);
        for (int i = m_LineStart; i < m_WordStart; ++i)
            lineHeight = std::max(lineHeight, heightAt(i));
        for (int i = m_WordStart; i <= p; ++i)
            nextHeight = std::max(nextHeight, heightAt(i));
    }

    // The line was written in place when its offset was known ahead.
    if (!m_ShiftsAscent)
        MoveLinesDown(m_LineStart, m_WordStart - 1, AscentOffset(lineHeight));
    m_LineInfos.push_back({m_LineStart, SaturatingTextInt(lineHeight), m_PenY});
    FixLineHorizontalOffset(m_LineStart, m_LastBeforeSpaces, m_WordStart - 1);
    m_WidestLine = std::max(m_WidestLine, m_WordStartX);
    const float lineAdvance = Snap(lineHeight) + Snap(m_ExtraLineSpacing);
    const float penY = m_PenY;
    m_PenY += lineAdvance;
    if (m_PenY + Snap(nextHeight) > m_Extents.y)
    {
        m_Fits = false;
        if (!m_GenerateBeyondExtents)
        {
            // The word stays as it was written on the closed line, without the offset.
            if (m_ShiftsAscent)
            {
                for (int i = m_WordStart; i <= p; ++i)
                {
                    float top, bottom;
                    FirstWrittenEdges(i, penY, top, bottom);
                    UI::UIVertex* q = Quad(i);
                    q[0].position[1] = q[1].position[1] = top;
                    q[2].position[1] = q[3].position[1] = bottom;
                }
            }
            TruncateAt(m_WordStart);
            return false;
        }
    }
    if (m_ShiftsAscent)
    {
        // The word moves to the new line as it would from where it was first written, then down
        // by the offset the new line closes with.
        for (int i = m_WordStart; i <= p; ++i)
        {
            float top, bottom;
            FirstWrittenEdges(i, penY, top, bottom);
            top = (top + lineAdvance) + m_AscentShift;
            bottom = (bottom + lineAdvance) + m_AscentShift;
            UI::UIVertex* q = Quad(i);
            for (int v = 0; v < 4; ++v)
                q[v].position[0] += -m_WordStartX;
            q[0].position[1] = q[1].position[1] = top;
            q[2].position[1] = q[3].position[1] = bottom;
            m_CursorPositions[static_cast<size_t>(i)].x += -m_WordStartX;
            m_CursorPositions[static_cast<size_t>(i)].y += lineAdvance;
        }
    }
    else if (Quad(p) != nullptr)
        OffsetCharacters(Vector2f(-m_WordStartX, lineAdvance), Quad(m_WordStart),
                         m_CursorPositions.data() + m_WordStart, p - m_WordStart + 1);
    m_PenX -= m_WordStartX;
    m_LineWidth = m_WordWidth;
    m_LineStart = m_WordStart;
    m_WordStartX = 0.0f;
    m_LastBeforeSpaces = m_WordStart;
    m_LineHeight = nextHeight;
    return true;
}

float NativeTextGenerator::AscentOffset(float lineHeight) const
{
    return m_Font->GetLineSpacing() != 0.0f ? Snap(lineHeight / m_Font->GetLineSpacing() * m_Font->GetAscent()) : 0.0f;
}

void NativeTextGenerator::FirstWrittenEdges(int position, float penY, float& top, float& bottom)
{
    const UTF16 ch = position < m_CharacterCount ? m_Text.text[position] : UTF16('\n');
    if (ch == ' ' || ch == '\t' || ch == '\n')
    {
        top = bottom = penY;
        return;
    }
    const TextFormat& format = m_FormatStack.Top();
    const PlacedGlyph& glyph = GlyphAt(ch, format.size, static_cast<unsigned>(format.style));
    top = penY + glyph.top;
    bottom = penY + glyph.bottom;
}

bool NativeTextGenerator::InsertLineBreak()
{
    const int p = m_Position;
    WriteDegenerateQuad(m_PenX, m_PenX);
    m_Advances[static_cast<size_t>(p)] = 0.0f;
    FixLineHorizontalOffset(m_LineStart, p - 1, p);
    if (!m_ShiftsAscent)
        MoveLinesDown(m_LineStart, p, AscentOffset(m_LineHeight));
    m_LineInfos.push_back({m_LineStart, SaturatingTextInt(m_LineHeight), m_PenY});
    m_WidestLine = std::max(m_WidestLine, m_LineWidth);
    if (m_PenY + Snap(m_LineHeight) > m_Extents.y && !m_GenerateBeyondExtents)
    {
        TruncateAt(m_LineStart);
        return false;
    }
    m_PenY += Snap(m_LineHeight) + Snap(m_ExtraLineSpacing);
    m_LineHeight = m_BaseLineHeight;
    m_PenX = 0.0f;
    m_LineWidth = 0.0f;
    m_WordWidth = 0.0f;
    m_WordStartX = 0.0f;
    m_SpaceCount = 0;
    m_LineStart = m_WordStart = m_LastBeforeSpaces = p + 1;
    return true;
}

void NativeTextGenerator::FixLineHorizontalOffset(int lineStart, int lastCharacter, int lastMoved)
{
    if (lastCharacter < lineStart || Quad(lastMoved) == nullptr || Quad(lastCharacter) == nullptr)
        return;
    float left, right;
    if (m_AlignByGeometry)
    {
        left = Quad(lineStart)[0].position[0];
        right = Quad(lastCharacter)[1].position[0];
    }
    else
    {
        left = m_CursorPositions[static_cast<size_t>(lineStart)].x;
        right =
            m_CursorPositions[static_cast<size_t>(lastCharacter)].x + m_Advances[static_cast<size_t>(lastCharacter)];
    }
    float offset = 0.0f;
    switch (m_Alignment)
    {
    case 0:
        offset = -Snap(left);
        break;
    case 1:
        offset = -Snap((left + right) / 2.0f);
        break;
    case 2:
        offset = -Snap(right);
        break;
    default:
        return;
    }
    // A line already in place (left aligned from a pen at 0) gets -0. Adding -0 to an x, and the
    // +0 beside it to a y, changes no bit: every coordinate here is a sum or the pen, never a
    // signalling NaN, and no y is -0 (the pen starts at +0, and a sum is -0 only of two -0s). So
    // the pass over the line is left out.
    if (offset == 0.0f && std::signbit(offset))
        return;
    OffsetCharacters(Vector2f(offset, 0.0f), Quad(lineStart), m_CursorPositions.data() + lineStart,
                     lastMoved - lineStart + 1);
}

Rectf NativeTextGenerator::GetBounds() const
{
    Rectf bounds;
    bounds.y = 0.0f;
    bounds.height = m_PenY - Snap(m_ExtraLineSpacing);
    const float width = Snap(m_WidestLine);
    switch (m_Alignment)
    {
    case 0:
        bounds.x = 0.0f;
        bounds.width = width;
        break;
    case 1:
        bounds.x = -Snap(m_WidestLine / 2.0f);
        bounds.width = width;
        break;
    case 2:
        bounds.x = -width;
        bounds.width = width;
        break;
    default:
        break;
    }
    return bounds;
}
} // namespace TextRenderingPrivate
