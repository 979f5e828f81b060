// The dynamic glyph atlas of a font: glyphs rasterised on demand are packed into square
// areas of one 8-bit texture, area by area; a full atlas is cleared and refilled with the
// characters still in use, growing when most of them were.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>

namespace TextRenderingPrivate
{
namespace
{
constexpr unsigned kMaxAtlasSize = 4096;
// Most glyph records a reset makes room for ahead.
constexpr long long kReservedGlyphRecords = 2048;
// Rebuilds in progress, across all fonts: rebuilding text meshes may rebuild an atlas again,
// and scripts hear of it once, from the outermost rebuild.
int s_AtlasRebuildDepth = 0;

int NextPowerOfTwoOrZero(int n)
{
    if (n <= 0)
        return 0;
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

// The side no atlas grows past: the device's largest texture, at most kMaxAtlasSize.
unsigned AtlasSideLimit()
{
    return std::min(static_cast<unsigned>(std::max(GetGraphicsCaps().maxTextureSize, 1)), kMaxAtlasSize);
}

int AtlasFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Source pixel (row y, column x) of a glyph width wide and rows high lands at row
// width - 1 - x, column rows - 1 - y of the stored image, whose rows are outPitch bytes apart.
void RotateGlyph(const uint8_t* bits, unsigned width, unsigned rows, unsigned pitch, uint8_t* out, size_t outPitch)
{
    if (width == 0)
        return;
    // Walked by pointers: an index worked out by a multiplication for each byte cost more than
    // the byte's copy.
    uint8_t* const lastRow = out + static_cast<size_t>(width - 1) * outPitch;
    for (unsigned y = 0; y < rows; ++y)
    {
        const uint8_t* from = bits + static_cast<size_t>(y) * pitch;
        uint8_t* to = lastRow + (rows - 1 - y);
        for (unsigned x = 0; x < width; ++x, to -= outPitch)
            *to = from[x];
    }
}

void RotateGlyph(const uint8_t* bits, unsigned width, unsigned rows, unsigned pitch, uint8_t* out)
{
    RotateGlyph(bits, width, rows, pitch, out, rows);
}

// The texture pixel of a cell's corner: areas are numbered row by row across the atlas.
void AreaToTexture(int area, int areaSize, unsigned texWidth, int cellX, int cellY, int& tx, int& ty)
{
    const long long areaOffset = static_cast<long long>(area) * areaSize;
    if (areaOffset >= 0 && areaOffset <= UINT32_MAX && texWidth != 0 && (texWidth & (texWidth - 1)) == 0)
    {
        // Every atlas the font grows is a power of two wide: a shift instead of a 64-bit
        // division for each glyph placed.
        const uint32_t offset = static_cast<uint32_t>(areaOffset);
        tx = cellX + static_cast<int>(offset & (texWidth - 1));
        ty = cellY + areaSize * static_cast<int>(offset >> __builtin_ctz(texWidth));
        return;
    }
    tx = cellX + static_cast<int>(areaOffset % texWidth);
    ty = cellY + areaSize * static_cast<int>(areaOffset / texWidth);
}

// The blank atlas a reset sends: zero bytes kept for the process, grown to the largest atlas
// reset so far and never written after they were zeroed. An atlas that fills is reset again at
// each growth, and zeroing a buffer as large as the atlas each time cost as much as packing a
// few hundred glyphs. A large block comes as fresh pages, which stay shared zero pages while
// they are only read.
class BlankAtlasBytes
{
public:
    // Zero bytes, at least `bytes` of them, valid while the lock is held; null when out of memory.
    const uint8_t* Get(size_t bytes)
    {
        if (bytes > m_Size)
        {
            std::free(m_Bytes);
            m_Bytes = static_cast<uint8_t*>(std::calloc(bytes, 1));
            m_Size = m_Bytes != nullptr ? bytes : 0;
        }
        return m_Bytes;
    }
    std::mutex& Lock() { return m_Lock; }

private:
    std::mutex m_Lock;
    uint8_t* m_Bytes = nullptr;
    size_t m_Size = 0;
};

BlankAtlasBytes& SharedBlankAtlasBytes()
{
    // Left to the process's end: a font may be reset from a static's destructor.
    static BlankAtlasBytes* const s_Blank = new BlankAtlasBytes();
    return *s_Blank;
}

Rectf GlyphUV(int tx, int ty, int width, int rows, int padding, unsigned texWidth, unsigned texHeight)
{
    const float w = static_cast<float>(texWidth);
    const float h = static_cast<float>(texHeight);
    return Rectf(static_cast<float>(tx) / w, static_cast<float>(ty + rows + 2 * padding) / h,
                 static_cast<float>(width + 2 * padding) / w, -static_cast<float>(rows + 2 * padding) / h);
}
} // namespace

struct Font::GlyphRasterCache
{
    struct Glyph
    {
        uint64_t key = 0;
        size_t offset = 0;
        unsigned width = 0;
        unsigned rows = 0;
        Rectf vert;
        float advance = 0.0f;
        bool hasBits = false;
    };
    // The lists of the last pass that gave them back, kept with their capacity: a caching pass
    // that rasterises a text's glyphs grows them to about the sizes the one before reached, and
    // growing them again copied every glyph's rows and records once more on the way. One pass
    // at a time takes them (a nested pass makes its own); lists grown past a text's needs go.
    struct Lists
    {
        std::vector<Glyph> glyphs;
        std::vector<uint32_t> slots;
        std::vector<uint8_t> bytes;
    };
    explicit GlyphRasterCache(float s) : scale(s)
    {
        if (SpareTaken().exchange(true))
            return;
        Lists& spare = Spare();
        glyphs.swap(spare.glyphs);
        slots.swap(spare.slots);
        bytes.swap(spare.bytes);
        ownsSpare = true;
        // The slots keep the size the last pass left them, emptied by the first insert, so that a
        // pass like the one before starts without regrowing them, and one that inserts nothing
        // empties none: a large table is not kept for smaller passes to empty.
        if (slots.size() > kLargestKeptSlots)
            slots.clear();
    }
    ~GlyphRasterCache()
    {
        if (!ownsSpare)
            return;
        if (bytes.capacity() <= kLargestKeptBytes && glyphs.capacity() <= kLargestKeptGlyphs)
        {
            glyphs.clear();
            bytes.clear();
            Lists& spare = Spare();
            glyphs.swap(spare.glyphs);
            slots.swap(spare.slots);
            bytes.swap(spare.bytes);
        }
        SpareTaken().store(false);
    }
    GlyphRasterCache(const GlyphRasterCache&) = delete;
    GlyphRasterCache& operator=(const GlyphRasterCache&) = delete;
    static uint64_t Key(unsigned ch, int size, unsigned style)
    {
        return (static_cast<uint64_t>(ch) << 32) |
               ((static_cast<uint64_t>(static_cast<uint32_t>(size)) & 0xFFFFFF) << 8) | (style & 0xFF);
    }
    // Open addressing over the glyph list: a pass caches up to a few thousand glyphs, each looked
    // up once a placement, and a node allocated per glyph cost more than the look-ups.
    const Glyph* Find(uint64_t key) const
    {
        if (glyphs.empty())
            return nullptr;
        const size_t mask = slots.size() - 1;
        for (size_t i = Slot(key, mask);; i = (i + 1) & mask)
        {
            const uint32_t at = slots[i];
            if (at == kEmpty)
                return nullptr;
            if (glyphs[at].key == key)
                return &glyphs[at];
        }
    }
    // The glyph of the key, rasterised through the font and entered when the cache lacks it.
    const Glyph* Rasterize(Font& font, unsigned ch, int size, unsigned style)
    {
        const uint64_t key = Key(ch, size, style);
        if (const Glyph* cached = Find(key))
            return cached;
        unsigned width = 0, rows = 0, pitch = 0;
        Rectf vert;
        float advance = 0.0f;
        const uint8_t* bits =
            font.GetCharacterBitmap(width, rows, pitch, vert, advance, ch, size, scale, style | font.GetDefaultStyle());
        Glyph& g = Append(key);
        Enter(glyphs.size() - 1);
        Keep(g, bits, width, rows, pitch, vert, advance);
        return &g;
    }

    // The glyphs of characters the cache lacks, rasterised in their order at one size and style
    // until the rows kept reach mostBytes. They are entered in the slots only after the last:
    // FreeType's loading and rendering then run back to back, with no more of ours between them
    // than the copy of each glyph's rows. More of ours between them, glyph by glyph, pushed
    // FreeType's code out of the instruction cache.
    void RasterizeAll(Font& font, const std::vector<unsigned>& chars, int size, unsigned style, size_t mostBytes)
    {
        // With nothing to rasterise, no face is looked up (which may read the system's fonts).
        if (chars.empty())
            return;
        Font::GlyphRun run;
        font.BeginGlyphRun(run, size, scale, style | font.GetDefaultStyle());
        const size_t first = glyphs.size();
        for (size_t k = 0; k < chars.size() && bytes.size() < mostBytes; ++k)
        {
            unsigned width = 0, rows = 0, pitch = 0;
            Rectf vert;
            float advance = 0.0f;
            const uint8_t* bits = font.GetCharacterBitmap(run, width, rows, pitch, vert, advance, chars[k]);
            Keep(Append(Key(chars[k], size, style)), bits, width, rows, pitch, vert, advance);
        }
        for (size_t k = first; k < glyphs.size(); ++k)
            Enter(k);
    }

    float scale;
    std::vector<Glyph> glyphs;
    std::vector<uint32_t> slots;
    // Tight rows of every glyph, one after another.
    std::vector<uint8_t> bytes;

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    // A new glyph of the key at the end of the list, not yet entered in the slots; its other
    // fields are the caller's to fill. Made in place: a glyph built apart and copied in was read
    // back in wider pieces than it was written.
    Glyph& Append(uint64_t key)
    {
        if (glyphs.empty())
        {
            // Room for a few hundred glyphs of text sizes before the first copy.
            glyphs.reserve(256);
            bytes.reserve(size_t(1) << 16);
        }
        Glyph& glyph = glyphs.emplace_back();
        glyph.key = key;
        return glyph;
    }
    // The glyph at k of the list entered in the slots, which grow to keep them at most half full.
    void Enter(size_t k)
    {
        if (k == 0)
            std::fill(slots.begin(), slots.end(), kEmpty);
        if ((k + 1) * 2 > slots.size())
        {
            slots.assign(std::max<size_t>(128, slots.size() * 2), kEmpty);
            for (size_t e = 0; e < k; ++e)
                Place(glyphs[e].key, static_cast<uint32_t>(e));
        }
        Place(glyphs[k].key, static_cast<uint32_t>(k));
    }
    // The glyph's outputs, its rows appended tight to the bytes.
    void Keep(Glyph& g, const uint8_t* bits, unsigned width, unsigned rows, unsigned pitch, const Rectf& vert,
              float advance)
    {
        g.offset = bytes.size();
        g.width = width;
        g.rows = rows;
        g.vert = vert;
        g.advance = advance;
        g.hasBits = bits != nullptr;
        if (bits == nullptr)
            return;
        // Appended as they are copied: the rows are not zeroed first only to be written.
        if (pitch == width)
            bytes.insert(bytes.end(), bits, bits + static_cast<size_t>(width) * rows);
        else
        {
            for (unsigned y = 0; y < rows; ++y)
                bytes.insert(bytes.end(), bits + static_cast<size_t>(y) * pitch,
                             bits + static_cast<size_t>(y) * pitch + width);
        }
    }
    // The kept lists stay for the process's life, so they are kept only up to what a pass over
    // a long text of a few thousand glyphs at a text size needs (about 0.75 MiB at most); a pass
    // over more gives its lists back.
    static constexpr size_t kLargestKeptBytes = size_t(512) << 10;
    static constexpr size_t kLargestKeptGlyphs = 4096;
    static constexpr size_t kLargestKeptSlots = 8192;
    // Left to the process's end: a font may cache text from a static's destructor.
    static Lists& Spare()
    {
        static Lists* const s_Spare = new Lists();
        return *s_Spare;
    }
    static std::atomic<bool>& SpareTaken()
    {
        static std::atomic<bool> s_Taken{false};
        return s_Taken;
    }
    bool ownsSpare = false;
    static size_t Slot(uint64_t key, size_t mask)
    {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    }
    void Place(uint64_t key, uint32_t at)
    {
        const size_t mask = slots.size() - 1;
        size_t i = Slot(key, mask);
        while (slots[i] != kEmpty)
            i = (i + 1) & mask;
        slots[i] = at;
    }
};

void Font::ResetPackingData()
{
    m_PackingPositions.clear();
    m_UsedRects.clear();
    m_OccupancySize = -1;
    m_PackingPositions.push_back(TexturePosition());
    m_NextPosition = 0;
}

void Font::InsertPackingPosition(const TexturePosition& position, size_t near)
{
    // A sorted vector: the set holds one entry per placed cell or so, and shifting a few hundred
    // of them costs less than a tree node allocated per insert. The search's resume point keeps
    // pointing at the same position.
    std::vector<TexturePosition>& set = m_PackingPositions;
    size_t index = 0;
    if (near == SIZE_MAX)
        index = static_cast<size_t>(std::lower_bound(set.begin(), set.end(), position) - set.begin());
    else
    {
        // Stepped to from the index given, the first position not before this one.
        index = std::min(near, set.size());
        while (index > 0 && !(set[index - 1] < position))
            --index;
        while (index < set.size() && set[index] < position)
            ++index;
    }
    if (index < set.size() && !(position < set[index]))
        return;
    set.insert(set.begin() + static_cast<ptrdiff_t>(index), position);
    if (index <= m_NextPosition)
        ++m_NextPosition;
}

namespace
{
size_t OccupancyWordsPerRow(int size)
{
    return (static_cast<size_t>(size) + 63) / 64;
}

// Calls visit(wordIndex, mask) for the words of one row that the columns [x, x + width) touch.
template<class Visit>
bool ForEachRowWord(size_t rowStart, int x, int width, Visit visit)
{
    const int end = x + width;
    for (int word = x / 64; word * 64 < end; ++word)
    {
        const int from = std::max(x, word * 64) - word * 64;
        const int to = std::min(end, word * 64 + 64) - word * 64;
        const uint64_t mask = (to - from == 64 ? ~uint64_t(0) : ((uint64_t(1) << (to - from)) - 1)) << from;
        if (!visit(rowStart + static_cast<size_t>(word), mask))
            return false;
    }
    return true;
}
} // namespace

namespace
{
// Columns [x, x + width) of a row, for 0 <= x and 1 <= width <= 64, as masks over the word that
// holds column x and the word after it. A glyph's cell is never wider, and its masks serve every
// row it covers. Most cells stay in one word, with no second mask: the loops over rows take
// that case apart, as one test a row.
struct ColumnSpan
{
    size_t word = 0;
    uint64_t first = 0;
    uint64_t second = 0;
};

// The low `width` bits, for 1 <= width <= 64.
inline uint64_t LowBits(int width)
{
    return width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
}

// lowBits: LowBits(width), worked out once for a cell that is tried at many columns.
inline ColumnSpan SpanOfColumns(int x, uint64_t lowBits)
{
    const int bit = x & 63;
    ColumnSpan span;
    span.word = static_cast<size_t>(x >> 6);
    span.first = lowBits << bit;
    // The bits shifted out of the first word: two shifts, as one by 64 - bit is undefined at 0.
    span.second = (lowBits >> 1) >> (63 - bit);
    return span;
}

inline bool RowMeetsSpan(const uint64_t* row, const ColumnSpan& span)
{
    return (row[span.word] & span.first) != 0 || (span.second != 0 && (row[span.word + 1] & span.second) != 0);
}

// Whether the span's columns are free over rows [y, y + height), height >= 1, of an occupancy
// bitmap of wordsPerRow words a row.
inline bool SpanIsFree(const uint64_t* occupancy, size_t wordsPerRow, const ColumnSpan& span, int y, int height)
{
    const uint64_t* row = occupancy + static_cast<size_t>(y) * wordsPerRow + span.word;
    const uint64_t* const end = row + static_cast<size_t>(height) * wordsPerRow;
    if (span.second == 0)
    {
        for (; row != end; row += wordsPerRow)
        {
            if ((*row & span.first) != 0)
                return false;
        }
        return true;
    }
    for (; row != end; row += wordsPerRow)
    {
        if (((row[0] & span.first) | (row[1] & span.second)) != 0)
            return false;
    }
    return true;
}

// Where a free cell of the span's columns with its top row at `top` stops when slid up one row at
// a time while it stays free and its top stays at least 1: one step frees the cell exactly when
// the row it enters is free, so the stop is just below the nearest used row above.
inline int SlideUpStop(const uint64_t* occupancy, size_t wordsPerRow, const ColumnSpan& span, int top)
{
    if (top <= 1)
        return top;
    const uint64_t* row = occupancy + static_cast<size_t>(top - 1) * wordsPerRow;
    for (int y = top - 1; y >= 1; --y, row -= wordsPerRow)
    {
        if (RowMeetsSpan(row, span))
            return y + 1;
    }
    return 1;
}

// Where a free cell with area, its left column at `left` and covering rows [y, y + height), stops
// when slid left one column at a time while it stays free and its left column stays at least 1:
// just right of the nearest used column on its left within those rows.
inline int SlideLeftStop(const uint64_t* occupancy, size_t wordsPerRow, int left, int y, int height)
{
    if (left <= 1)
        return left;
    const uint64_t* const band = occupancy + static_cast<size_t>(y) * wordsPerRow;
    // Most cells are placed right of the cell whose corner gave their position, with the same
    // top row: the pixel left of the top-left corner is used and the cell does not move.
    const int column = left - 1;
    if ((band[column >> 6] >> (column & 63) & 1) != 0)
        return left;
    // The rows' words of one column range OR-ed together hold the nearest used column (a used
    // column 0 stops it at 1 as no used column does), a word at a time from the right.
    for (int word = column / 64; word >= 0; --word)
    {
        uint64_t bits = 0;
        const uint64_t* row = band + word;
        for (int k = 0; k < height; ++k, row += wordsPerRow)
            bits |= *row;
        const int top = column - word * 64;
        if (top < 63)
            bits &= (uint64_t(2) << top) - 1;
        if (bits != 0)
            return word * 64 + 63 - __builtin_clzll(bits) + 1;
    }
    return 1;
}

// Sets the span's columns over rows [y0, y1), y0 < y1.
inline void MarkSpan(uint64_t* occupancy, size_t wordsPerRow, const ColumnSpan& span, int y0, int y1)
{
    uint64_t* row = occupancy + static_cast<size_t>(y0) * wordsPerRow + span.word;
    uint64_t* const end = row + static_cast<size_t>(y1 - y0) * wordsPerRow;
    if (span.second == 0)
    {
        for (; row != end; row += wordsPerRow)
            *row |= span.first;
        return;
    }
    for (; row != end; row += wordsPerRow)
    {
        row[0] |= span.first;
        row[1] |= span.second;
    }
}
} // namespace

int Font::SlideStop(int along, int length, int across, int breadth, bool horizontal, bool startsFree) const
{
    IntRect moved;
    moved.width = horizontal ? length : breadth;
    moved.height = horizontal ? breadth : length;
    (horizontal ? moved.y : moved.x) = across;
    (horizontal ? moved.x : moved.y) = along;
    UpdateOccupancy();
    // From a free cell with area, one step further frees the cell exactly when the one line it
    // enters is free: the stop is just past the nearest used pixel of the band the cell sweeps,
    // found a word at a time. Cells without area, or cells that meet one, take the walk.
    const int size = m_PackingAreaSize;
    if (along >= 1 && length > 0 && breadth > 0 && across >= 0 && across + breadth <= size && along + length <= size &&
        m_EmptyUsedRects.empty() && (startsFree || IsRectFreeInCurrentArea(moved)))
    {
        const size_t wordsPerRow = OccupancyWordsPerRow(size);
        if (horizontal)
            return SlideLeftStop(m_Occupancy.data(), wordsPerRow, along, across, breadth);
        if (breadth <= 64)
            return SlideUpStop(m_Occupancy.data(), wordsPerRow, SpanOfColumns(across, LowBits(breadth)), along);
        const int firstWord = across / 64;
        const int lastWord = (across + breadth - 1) / 64;
        for (int y = along - 1; y >= 1; --y)
        {
            const uint64_t* row = m_Occupancy.data() + static_cast<size_t>(y) * wordsPerRow;
            for (int word = firstWord; word <= lastWord; ++word)
            {
                const int from = std::max(across - word * 64, 0);
                const int to = std::min(across + breadth - word * 64, 64);
                const uint64_t mask = (to - from == 64 ? ~uint64_t(0) : ((uint64_t(1) << (to - from)) - 1)) << from;
                if ((row[word] & mask) != 0)
                    return y + 1;
            }
        }
        return 1;
    }
    int stop = along;
    for (; stop - 1 >= 1; --stop)
    {
        (horizontal ? moved.x : moved.y) = stop - 1;
        if (!IsRectFreeInCurrentArea(moved))
            break;
    }
    return stop;
}

void Font::MarkOccupancy() const
{
    const int size = m_PackingAreaSize;
    if (size != m_OccupancySize || m_UsedRects.size() < m_OccupancyRects)
    {
        m_Occupancy.assign(OccupancyWordsPerRow(std::max(size, 0)) * static_cast<size_t>(std::max(size, 0)), 0);
        m_OccupancySize = size;
        m_OccupancyRects = 0;
        m_EmptyUsedRects.clear();
    }
    const size_t wordsPerRow = OccupancyWordsPerRow(size);
    for (; m_OccupancyRects < m_UsedRects.size(); ++m_OccupancyRects)
    {
        // Only the part inside the area can meet a candidate, which never leaves it.
        const IntRect& u = m_UsedRects[m_OccupancyRects];
        if (u.width <= 0 || u.height <= 0)
        {
            m_EmptyUsedRects.push_back(u);
            continue;
        }
        const int x0 = std::max(u.x, 0), x1 = std::min(u.x + u.width, size);
        const int y0 = std::max(u.y, 0), y1 = std::min(u.y + u.height, size);
        if (x0 >= x1 || y0 >= y1)
            continue;
        if (x1 - x0 <= 64)
        {
            MarkSpan(m_Occupancy.data(), wordsPerRow, SpanOfColumns(x0, LowBits(x1 - x0)), y0, y1);
            continue;
        }
        for (int y = y0; y < y1; ++y)
            ForEachRowWord(static_cast<size_t>(y) * wordsPerRow, x0, x1 - x0,
                           [&](size_t word, uint64_t mask)
                           {
                               m_Occupancy[word] |= mask;
                               return true;
                           });
    }
}

bool Font::IsRectFree(const IntRect& r) const
{
    UpdateOccupancy();
    return IsRectFreeInCurrentArea(r);
}

bool Font::IsRectFreeInCurrentArea(const IntRect& r) const
{
    if (r.x < 0 || r.y < 0 || r.x + r.width > m_PackingAreaSize || r.y + r.height > m_PackingAreaSize)
        return false;
    // Cells without area (a glyph with no bitmap and no spacing) meet others only under the
    // strict overlap test: those take the plain scan.
    auto overlaps = [&r](const IntRect& u)
    { return u.x + u.width > r.x && u.y + u.height > r.y && u.x < r.x + r.width && u.y < r.y + r.height; };
    if (r.width <= 0 || r.height <= 0)
        return std::none_of(m_UsedRects.begin(), m_UsedRects.end(), overlaps);
    if (!m_EmptyUsedRects.empty() && std::any_of(m_EmptyUsedRects.begin(), m_EmptyUsedRects.end(), overlaps))
        return false;
    const size_t wordsPerRow = OccupancyWordsPerRow(m_OccupancySize);
    if (r.width <= 64)
        return SpanIsFree(m_Occupancy.data(), wordsPerRow, SpanOfColumns(r.x, LowBits(r.width)), r.y, r.height);
    for (int y = r.y; y < r.y + r.height; ++y)
    {
        if (!ForEachRowWord(static_cast<size_t>(y) * wordsPerRow, r.x, r.width,
                            [&](size_t word, uint64_t mask) { return (m_Occupancy[word] & mask) == 0; }))
            return false;
    }
    return true;
}

void Font::GrowTexture(int maxSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    const int wanted = std::max(m_PackingAreaSize, NextPowerOfTwoOrZero(maxSize > (1 << 28) ? (1 << 30) : 4 * maxSize));
    m_PackingAreaSize = std::min(static_cast<int>(std::min(m_TexWidth, 1u << 30)), wanted);
}

void Font::UploadToAtlas(const uint8_t* data, int x, int y, int width, int height)
{
    SendPendingAtlasReset();
    m_AtlasBlankSinceReset = false;
    Texture* texture = m_Texture;
    if (texture == nullptr || !IsGfxDevice())
        return;
    const int colorSpace = GetActiveColorSpace() == 1 ? texture->GetStoredColorSpace() : 0;
    GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), data, width * height, 0, x, y, width, height,
                                          kTexFormatAlpha8, colorSpace);
}

bool Font::SendBlankAtlas(Texture2D& texture, unsigned width, unsigned height)
{
    texture.InitTexture(static_cast<int>(width), static_cast<int>(height), kTexFormatAlpha8, 0, 1, 1);
    // The device texture is created whole (all transparent) before glyphs are sub-uploaded
    // into it: a sub-upload needs storage to write into.
    if (!IsGfxDevice())
        return true;
    const size_t bytes = static_cast<size_t>(width) * height;
    BlankAtlasBytes& blank = SharedBlankAtlasBytes();
    const std::lock_guard<std::mutex> blankLock(blank.Lock());
    const uint8_t* const zeros = blank.Get(bytes);
    if (zeros == nullptr)
    {
        ErrorString("Failed to update dynamic font texture: out of memory for a blank atlas.");
        return false;
    }
    const int colorSpace = GetActiveColorSpace() == 1 ? texture.GetStoredColorSpace() : 0;
    GetGfxDevice().UploadTexture2D(texture.GetTextureID(), kTexDim2D, zeros, static_cast<int>(bytes),
                                   static_cast<int>(width), static_cast<int>(height), kTexFormatAlpha8, 1, 0,
                                   static_cast<TextureColorSpace>(colorSpace));
    // Glyphs sit side by side up to the atlas's edges: filtered, never wrapped.
    GetGfxDevice().SetTextureParams(texture.GetTextureID(), kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, 0.0f,
                                    false, static_cast<TextureColorSpace>(colorSpace), kShadowSamplingNone);
    // The device copy is the atlas: a user that uploads what it finds not uploaded (a script
    // texture handed to a renderer) must not write the blank CPU image over the glyphs.
    texture.MarkUploaded();
    return true;
}

void Font::SendPendingAtlasReset()
{
    if (!m_AtlasResetPending)
        return;
    m_AtlasResetPending = false;
    if (Texture2D* texture = dynamic_object_cast<Texture2D>(m_Texture.operator Texture*()))
        SendBlankAtlas(*texture, m_PendingAtlasWidth, m_PendingAtlasHeight);
}

bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    CacheRects();
    const unsigned limit = AtlasSideLimit();
    if (m_TexWidth > limit || m_TexHeight > limit)
    {
        char message[512];
        snprintf(message, sizeof(message),
                 "Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a single "
                 "texture (max size %i). Try using less text or a smaller font size.",
                 GetName(), static_cast<int>(limit));
        ErrorString(message);
        m_TexWidth = limit;
        m_TexHeight = limit;
        return false;
    }
    Texture2D* texture = dynamic_object_cast<Texture2D>(m_Texture.operator Texture*());
    if (texture == nullptr)
        return false;
    if (m_DeferAtlasUploads)
    {
        // Inside a caching pass the blank atlas goes just before the pass's glyphs: a refill that
        // finds the atlas full resets it again at its next size first, and the texture made and
        // sent for the size in between would only be made again. The blank bytes are had now, so
        // that a reset that cannot have them fails here, as one sent at once does.
        bool haveBlank = true;
        if (IsGfxDevice())
        {
            BlankAtlasBytes& blank = SharedBlankAtlasBytes();
            const std::lock_guard<std::mutex> blankLock(blank.Lock());
            haveBlank = blank.Get(static_cast<size_t>(m_TexWidth) * m_TexHeight) != nullptr;
        }
        if (!haveBlank)
        {
            SendPendingAtlasReset();
            texture->InitTexture(static_cast<int>(m_TexWidth), static_cast<int>(m_TexHeight), kTexFormatAlpha8, 0, 1,
                                 1);
            ErrorString("Failed to update dynamic font texture: out of memory for a blank atlas.");
            return false;
        }
        m_AtlasResetPending = true;
        m_PendingAtlasWidth = m_TexWidth;
        m_PendingAtlasHeight = m_TexHeight;
    }
    else
    {
        m_AtlasResetPending = false;
        if (!SendBlankAtlas(*texture, m_TexWidth, m_TexHeight))
            return false;
    }
    // Inside a caching pass, the glyphs placed from here on are all the atlas holds.
    m_AtlasBlankSinceReset = IsGfxDevice() && m_DeferAtlasUploads;
    ResetPackingData();
    m_AtlasPlacements.clear();
    m_AtlasPlacementsUploaded = 0;
    m_PackingAreaIndex = 0;
    m_PackingAreaSize =
        std::min(static_cast<int>(m_TexWidth),
                 std::max(m_PackingAreaSize, NextPowerOfTwoOrZero(8 * std::clamp(m_FontSize, 0, kMaxFontSize))));
    // A reset outside a caching pass (a font's first, or a device's) places nothing: the lists
    // are made room in when a pass first meets a glyph to place.
    if (m_DeferAtlasUploads)
        ReserveGlyphLists(SIZE_MAX);
    return true;
}

void Font::ReserveGlyphLists(size_t atMost)
{
    // A fill that doubled its lists as glyphs came wrote each record about twice over, into
    // memory it had not touched before; room for what the atlas holds at the font's own size
    // (a text glyph with its spacing covers about half the size squared) makes each list once.
    // Only reserved, not written; kept below what a few thousand glyphs need. Only for a fill
    // from an empty atlas: lists that hold records grow by doubling, which room made to a
    // measure at each pass would undo.
    const long long fontSize = std::clamp(m_FontSize, 0, kMaxFontSize);
    if (fontSize < 4 || !m_CharacterRects.empty())
        return;
    const long long glyphs = std::min<long long>(
        static_cast<long long>(m_TexWidth) * m_TexHeight / (fontSize * fontSize / 2), kReservedGlyphRecords);
    const size_t wanted = std::min(static_cast<size_t>(glyphs), atMost);
    if (m_CharacterRects.capacity() < wanted)
        m_CharacterRects.reserve(wanted);
    if (m_CharacterCache.capacity() < wanted)
        m_CharacterCache.reserve(wanted);
    if (m_AtlasPlacements.capacity() < wanted)
        m_AtlasPlacements.reserve(wanted);
}

void Font::AddCharacterInfoEntry(const Rectf& uv, const Rectf& vert, float advance, int ch, bool flipped, int size,
                                 unsigned style)
{
    // Both copies are written from the same values, field by field: the cache's copy read back
    // from the list's just written waited on those narrower stores. The rectangles are read
    // first, in case they are a record's own.
    const Rectf uvRect = uv;
    const Rectf vertRect = vert;
    const unsigned index = static_cast<unsigned>(ch - m_AsciiStartOffset);
    const int recordSize = size == m_FontSize ? 0 : size;
    const int frame = AtlasFrame();
    auto fill = [&](CharacterInfo& info)
    {
        info.index = index;
        info.uv = uvRect;
        info.vert = vertRect;
        info.advance = advance;
        info.size = recordSize;
        info.style = style;
        info.lastUsedFrame = frame;
        info.flipped = flipped;
    };
    fill(m_CharacterRects.emplace_back());
    if (CharacterInfo* slot = AppendedRecordSlot(index, recordSize, style))
        fill(*slot);
    else
        AddRectToCache(m_CharacterRects.back());
}

bool Font::AddCharacterToTexture(unsigned ch, int size, float scale, unsigned style)
{
    unsigned width = 0, rows = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    const uint8_t* bits = nullptr;
    GlyphRasterCache* cache = m_RasterCache != nullptr && m_RasterCache->scale == scale ? m_RasterCache : nullptr;
    size_t rasterOffset = 0;
    if (cache != nullptr)
    {
        // The tight copy in the cache serves this placement too.
        const GlyphRasterCache::Glyph* cached = cache->Rasterize(*this, ch, size, style);
        width = cached->width;
        rows = cached->rows;
        pitch = cached->width;
        vert = cached->vert;
        advance = cached->advance;
        bits = cached->hasBits ? cache->bytes.data() + cached->offset : nullptr;
        rasterOffset = cached->offset;
    }
    else
        bits = GetCharacterBitmap(width, rows, pitch, vert, advance, ch, size, scale, style | m_DefaultStyle);
    if (bits == nullptr)
    {
        if (width * rows != 0)
            advance = 0.0f;
        width = rows = pitch = 0;
    }

    // A glyph whose tight rows sit in the raster cache is sent at the end of the pass, if the
    // atlas is not reset before: a full atlas is refilled, and the glyphs placed before the
    // reset would only be overwritten.
    const bool deferred = m_DeferAtlasUploads && cache != nullptr;

    // Wide glyphs are stored rotated, so that no stored glyph is wider than high. The scratch
    // buffer is the font's, so a glyph costs no allocation once it has grown.
    bool flipped = false;
    if (bits != nullptr && width > rows)
    {
        if (!deferred)
        {
            m_GlyphScratch.resize(static_cast<size_t>(width) * rows);
            RotateGlyph(bits, width, rows, pitch, m_GlyphScratch.data());
            bits = m_GlyphScratch.data();
        }
        std::swap(width, rows);
        pitch = width;
        flipped = true;
    }
    else if (bits != nullptr && pitch > width && !deferred)
    {
        m_GlyphScratch.resize(static_cast<size_t>(width) * rows);
        uint8_t* const tight = m_GlyphScratch.data();
        for (unsigned y = 0; y < rows; ++y)
            std::memcpy(tight + static_cast<size_t>(y) * width, bits + static_cast<size_t>(y) * pitch, width);
        pitch = width;
        bits = tight;
    }

    const int p = m_CharacterPadding;
    vert.x -= static_cast<float>(p);
    vert.y += static_cast<float>(p);
    vert.width += static_cast<float>(2 * p);
    vert.height -= static_cast<float>(2 * p);
    IntRect cell;
    cell.width = static_cast<int>(width) + m_CharacterSpacing + 2 * p;
    cell.height = static_cast<int>(rows) + m_CharacterSpacing + 2 * p;

    // A glyph's cell has area and spans at most 64 columns: while no used cell is without area,
    // it is tested at every candidate, slid and marked on the occupancy bitmap without a call.
    const bool glyphCell = cell.width > 0 && cell.height > 0 && cell.width <= 64;
    const uint64_t cellBits = glyphCell ? LowBits(cell.width) : 0;
    bool quick = false;
    size_t found = SIZE_MAX;
    for (;;)
    {
        UpdateOccupancy();
        const bool fromFirst = m_NextPosition == 0;
        const int areaSize = m_PackingAreaSize;
        quick = glyphCell && m_EmptyUsedRects.empty();
        if (quick)
        {
            const uint64_t* const occupancy = m_Occupancy.data();
            const size_t wordsPerRow = OccupancyWordsPerRow(areaSize);
            const TexturePosition* const positions = m_PackingPositions.data();
            for (size_t i = m_NextPosition; i < m_PackingPositions.size(); ++i)
            {
                const int x = positions[i].x;
                const int y = positions[i].y;
                if (x < 0 || y < 0 || x + cell.width > areaSize || y + cell.height > areaSize)
                    continue;
                if (SpanIsFree(occupancy, wordsPerRow, SpanOfColumns(x, cellBits), y, cell.height))
                {
                    cell.x = x;
                    cell.y = y;
                    found = i;
                    break;
                }
            }
        }
        else
        {
            for (size_t i = m_NextPosition; i < m_PackingPositions.size(); ++i)
            {
                cell.x = m_PackingPositions[i].x;
                cell.y = m_PackingPositions[i].y;
                if (IsRectFreeInCurrentArea(cell))
                {
                    found = i;
                    break;
                }
            }
        }
        if (found != SIZE_MAX)
            break;
        if (!fromFirst)
        {
            m_NextPosition = 0;
            continue;
        }
        // Counted only here: most glyphs find room in the area they are given.
        const int areasPerRow = m_PackingAreaSize > 0 ? static_cast<int>(m_TexWidth) / m_PackingAreaSize : 0;
        const int areaCount =
            m_PackingAreaSize > 0 ? areasPerRow * (static_cast<int>(m_TexHeight) / m_PackingAreaSize) : 0;
        if (m_PackingAreaIndex + 1 >= areaCount)
            return false;
        ++m_PackingAreaIndex;
        ResetPackingData();
    }

    // Slid left one pixel at a time while it stays free and at x >= 1, then up likewise.
    // The position found is free, and so is every stop of a slide from a free cell.
    if (quick)
    {
        // The bitmap is up to date with every used cell, and this one joins them.
        uint64_t* const occupancy = m_Occupancy.data();
        const size_t wordsPerRow = OccupancyWordsPerRow(m_PackingAreaSize);
        cell.x = SlideLeftStop(occupancy, wordsPerRow, cell.x, cell.y, cell.height);
        const ColumnSpan span = SpanOfColumns(cell.x, cellBits);
        cell.y = SlideUpStop(occupancy, wordsPerRow, span, cell.y);
        MarkSpan(occupancy, wordsPerRow, span, cell.y, cell.y + cell.height);
        ++m_OccupancyRects;
    }
    else
    {
        cell.x = SlideStop(cell.x, cell.width, cell.y, cell.height, true, true);
        cell.y = SlideStop(cell.y, cell.height, cell.x, cell.width, false, true);
    }
    m_UsedRects.push_back(cell);
    // The successor of the position taken, wherever the inserts move it; past the end means
    // the first position.
    // The position taken gives way to the first new one: one shift of the positions between
    // the two instead of an erase and an insert over the rest of the set.
    size_t at = 0;
    {
        std::vector<TexturePosition>& set = m_PackingPositions;
        const TexturePosition first{cell.x + cell.width, cell.y};
        at = static_cast<size_t>(std::lower_bound(set.begin(), set.end(), first) - set.begin());
        m_NextPosition = found;
        if (at < set.size() && at != found && !(first < set[at]))
            set.erase(set.begin() + static_cast<ptrdiff_t>(found));
        else if (at > found)
        {
            std::move(set.begin() + static_cast<ptrdiff_t>(found) + 1, set.begin() + static_cast<ptrdiff_t>(at),
                      set.begin() + static_cast<ptrdiff_t>(found));
            set[at - 1] = first;
            // Taking the place of the position taken, it comes before the successor.
            if (at - 1 == found)
                ++m_NextPosition;
        }
        else
        {
            std::move_backward(set.begin() + static_cast<ptrdiff_t>(at), set.begin() + static_cast<ptrdiff_t>(found),
                               set.begin() + static_cast<ptrdiff_t>(found) + 1);
            set[at] = first;
            ++m_NextPosition;
        }
    }
    // The position below the cell comes a diagonal or two after the one right of it, most often
    // among the last of the set, the diagonals furthest from the corner: its place is stepped to
    // from there rather than searched for in the whole set.
    InsertPackingPosition({cell.x, cell.y + cell.height}, at);
    if (m_NextPosition >= m_PackingPositions.size())
        m_NextPosition = 0;

    int tx = 0, ty = 0;
    AreaToTexture(m_PackingAreaIndex, m_PackingAreaSize, m_TexWidth, cell.x, cell.y, tx, ty);
    if (deferred)
    {
        // Filled in place: a record built on the stack and copied was read back in wider pieces
        // than it was written.
        AtlasPlacement& placed = m_AtlasPlacements.emplace_back();
        placed.area = m_PackingAreaIndex;
        placed.x = cell.x;
        placed.y = cell.y;
        placed.width = static_cast<int>(width);
        placed.rows = static_cast<int>(rows);
        placed.tx = tx;
        placed.ty = ty;
        placed.bitsOffset = rasterOffset;
        placed.hasBits = bits != nullptr;
        placed.flipped = flipped;
    }
    else if (bits != nullptr)
        UploadToAtlas(bits, tx + p, ty + p, static_cast<int>(pitch), static_cast<int>(rows));

    const Rectf uv = GlyphUV(tx, ty, static_cast<int>(width), static_cast<int>(rows), p, m_TexWidth, m_TexHeight);
    AddCharacterInfoEntry(uv, vert, advance, static_cast<int>(ch), flipped, size, style);
    return true;
}

namespace
{
// Copies a glyph row of n bytes; rows of text glyphs are a few to a few dozen bytes, which two
// overlapping word copies cover without a call.
inline void CopyGlyphRow(uint8_t* to, const uint8_t* from, size_t n)
{
    if (n >= 8 && n <= 16)
    {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    }
    else if (n >= 4 && n < 8)
    {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    }
    else
        std::memcpy(to, from, n);
}

// Glyphs of one packing area at least this many are sent as one image of the area.
constexpr size_t kGlyphsForAreaUpload = 16;
} // namespace

void Font::UploadPendingGlyphs()
{
    SendPendingAtlasReset();
    const int p = m_CharacterPadding;
    // The texture, its device name and colour space are the same for every glyph of the batch.
    Texture* const texture =
        m_AtlasPlacementsUploaded < m_AtlasPlacements.size() ? m_Texture.operator Texture*() : nullptr;
    // Set only by a reset within this pass, and only while no glyph was sent after it.
    const bool blankBeforeThem = m_AtlasBlankSinceReset && m_AtlasPlacementsUploaded == 0;
    m_AtlasBlankSinceReset = false;
    if (texture == nullptr || !IsGfxDevice())
    {
        m_AtlasPlacementsUploaded = m_AtlasPlacements.size();
        return;
    }
    const TextureID textureID = texture->GetTextureID();
    const int colorSpace = GetActiveColorSpace() == 1 ? texture->GetStoredColorSpace() : 0;
    GfxDevice& device = GetGfxDevice();
    const int areaSize = m_PackingAreaSize;
    auto storedBits = [&](const AtlasPlacement& placed)
    {
        const uint8_t* bits = m_RasterCache->bytes.data() + placed.bitsOffset;
        if (placed.flipped)
        {
            // Stored rotated: the cached rows are rows wide and width high.
            m_GlyphScratch.resize(static_cast<size_t>(placed.width) * static_cast<size_t>(placed.rows));
            RotateGlyph(bits, static_cast<unsigned>(placed.rows), static_cast<unsigned>(placed.width),
                        static_cast<unsigned>(placed.rows), m_GlyphScratch.data());
            bits = m_GlyphScratch.data();
        }
        return bits;
    };
    while (m_AtlasPlacementsUploaded < m_AtlasPlacements.size())
    {
        // Placements follow the areas in order: the run of this one's area.
        const size_t first = m_AtlasPlacementsUploaded;
        const int area = m_AtlasPlacements[first].area;
        size_t end = first;
        size_t withBits = 0;
        int height = 0;
        while (end < m_AtlasPlacements.size() && m_AtlasPlacements[end].area == area)
        {
            const AtlasPlacement& placed = m_AtlasPlacements[end++];
            if (placed.hasBits)
            {
                ++withBits;
                height = std::max(height, placed.y + p + placed.rows);
            }
        }
        if (m_RasterCache == nullptr || withBits == 0)
        {
            m_AtlasPlacementsUploaded = end;
            continue;
        }
        // After a reset, the device holds zeros wherever no glyph of the pass lies: an area full
        // of them goes as one image of its rows in use, zeros between the glyphs, which leaves
        // the device the bytes the glyphs sent one by one leave it.
        if (blankBeforeThem && withBits >= kGlyphsForAreaUpload && areaSize > 0 && height <= areaSize)
        {
            const size_t rowBytes = static_cast<size_t>(areaSize);
            m_AreaScratch.assign(rowBytes * static_cast<size_t>(height), 0);
            uint8_t* const image = m_AreaScratch.data();
            for (size_t k = first; k < end; ++k)
            {
                const AtlasPlacement& placed = m_AtlasPlacements[k];
                if (!placed.hasBits)
                    continue;
                const size_t width = static_cast<size_t>(placed.width);
                uint8_t* to = image + static_cast<size_t>(placed.y + p) * rowBytes + static_cast<size_t>(placed.x + p);
                const uint8_t* bits = m_RasterCache->bytes.data() + placed.bitsOffset;
                if (placed.flipped)
                {
                    // Rotated straight into the image: the cached rows are rows wide and width high.
                    RotateGlyph(bits, static_cast<unsigned>(placed.rows), static_cast<unsigned>(placed.width),
                                static_cast<unsigned>(placed.rows), to, rowBytes);
                    continue;
                }
                for (int row = 0; row < placed.rows; ++row, to += rowBytes, bits += width)
                    CopyGlyphRow(to, bits, width);
            }
            const AtlasPlacement& any = m_AtlasPlacements[first];
            device.UploadTextureSubData2D(textureID, image, areaSize * height, 0, any.tx - any.x, any.ty - any.y,
                                          areaSize, height, kTexFormatAlpha8, colorSpace);
            m_AtlasPlacementsUploaded = end;
            continue;
        }
        for (; m_AtlasPlacementsUploaded < end; ++m_AtlasPlacementsUploaded)
        {
            const AtlasPlacement& placed = m_AtlasPlacements[m_AtlasPlacementsUploaded];
            if (!placed.hasBits)
                continue;
            device.UploadTextureSubData2D(textureID, storedBits(placed), placed.width * placed.rows, 0, placed.tx + p,
                                          placed.ty + p, placed.width, placed.rows, kTexFormatAlpha8, colorSpace);
        }
    }
}

struct Font::SavedFill
{
    CharacterInfos records;
    std::vector<AtlasPlacement> placements;
    std::vector<IntRect> used;
    std::vector<TexturePosition> positions;
    size_t next = 0;
    size_t nextAfterFailure = 0;
    int area = 0;
    int areaSize = 0;
};

bool Font::ContinueFill(SavedFill& fill)
{
    // A refill from the text's start walks the same characters into the same cells of an area
    // of the same size: only where the areas sit in the texture, and the uvs, change.
    const int size = m_PackingAreaSize;
    if (size != fill.areaSize || size <= 0 || m_PackingAreaIndex != 0 || !m_CharacterRects.empty())
        return false;
    const long long areas =
        static_cast<long long>(m_TexWidth / static_cast<unsigned>(size)) * (m_TexHeight / static_cast<unsigned>(size));
    if (fill.area >= areas || fill.placements.size() != fill.records.size())
        return false;
    // The uvs are rewritten in the walk that enters the records into the lookups, so each
    // record is read once.
    struct Relocation
    {
        std::vector<AtlasPlacement>& placements;
        int areaSize;
        int padding;
        unsigned texWidth;
        unsigned texHeight;
    } relocation{fill.placements, size, m_CharacterPadding, m_TexWidth, m_TexHeight};
    m_CharacterRects.swap(fill.records);
    RebuildLookups(
        [](void* context, CharacterInfo& info, size_t k)
        {
            const Relocation& r = *static_cast<const Relocation*>(context);
            AtlasPlacement& placed = r.placements[k];
            AreaToTexture(placed.area, r.areaSize, r.texWidth, placed.x, placed.y, placed.tx, placed.ty);
            info.uv = GlyphUV(placed.tx, placed.ty, placed.width, placed.rows, r.padding, r.texWidth, r.texHeight);
        },
        &relocation);
    m_AtlasPlacements.swap(fill.placements);
    m_AtlasPlacementsUploaded = 0;
    m_UsedRects.swap(fill.used);
    m_PackingPositions.swap(fill.positions);
    m_NextPosition = fill.next;
    m_PackingAreaIndex = fill.area;
    m_OccupancySize = -1;
    return true;
}

void Font::CollectAllUsedCharacters(std::vector<uint16_t>& chars, std::vector<int>& sizes,
                                    std::vector<unsigned>& styles) const
{
    MergeCacheRuns();
    const int frame = AtlasFrame();
    const size_t length = chars.size();
    auto used = [&](const CharacterInfo& info, const CharacterInfos& records)
    { return info.lastUsedFrame == frame && !(info.advance == 0.0f && &records == &m_AsciiCharacterTable); };
    // Counted first, so that each list is allocated once at its full length: a text's list
    // grown by its first record would be copied whole.
    size_t count = 0;
    const CharacterInfos* const lists[] = {&m_AsciiCharacterTable, &m_CharacterCache};
    for (const CharacterInfos* records : lists)
        count += static_cast<size_t>(std::count_if(records->begin(), records->end(),
                                                   [&](const CharacterInfo& info) { return used(info, *records); }));
    chars.reserve(length + count);
    sizes.reserve(length + count);
    styles.reserve(length + count);
    sizes.assign(length, -1);
    styles.assign(length, static_cast<unsigned>(-1));
    auto collect = [&](const CharacterInfos& records)
    {
        for (const CharacterInfo& info : records)
        {
            if (!used(info, records))
                continue;
            chars.push_back(static_cast<uint16_t>(info.index + static_cast<unsigned>(m_AsciiStartOffset)));
            sizes.push_back(info.size);
            styles.push_back(info.style);
        }
    };
    collect(m_AsciiCharacterTable);
    collect(m_CharacterCache);
}

namespace
{
// A set of UTF-16 units: a bit each, in words zeroed when first written.
class FoundCharacters
{
public:
    bool Has(unsigned ch) const
    {
        const unsigned word = ch >> 6;
        return IsLive(word) && (m_Bits[word] >> (ch & 63) & 1) != 0;
    }
    void Add(unsigned ch)
    {
        const unsigned word = ch >> 6;
        if (!IsLive(word))
        {
            m_Bits[word] = 0;
            m_Live[word >> 6] |= uint64_t(1) << (word & 63);
        }
        m_Bits[word] |= uint64_t(1) << (ch & 63);
    }
    void Clear() { std::fill(std::begin(m_Live), std::end(m_Live), uint64_t(0)); }
    // The first position from `from` on whose unit is not in the set.
    int EndOfRun(const uint16_t* text, int from, int end) const
    {
        while (from < end && Has(text[from]))
            ++from;
        return from;
    }

private:
    bool IsLive(unsigned word) const { return (m_Live[word >> 6] >> (word & 63) & 1) != 0; }
    static constexpr unsigned kWords = 65536 / 64;
    uint64_t m_Bits[kWords];
    uint64_t m_Live[kWords / 64] = {};
};
} // namespace

bool Font::CacheFontForText(const uint16_t* chars, int length, int size, float scale, unsigned style,
                            const std::vector<TextFormatChange>& formatChanges)
{
    if (!IsDynamic())
        return true;
    if (m_Texture.operator Texture*() == nullptr && !ResetCachedTexture())
        return false;

    // A nested call (a mesh rebuilt from a rebuild) at another scale keeps its own glyphs.
    GlyphRasterCache* const outerCache = m_RasterCache;
    GlyphRasterCache localCache(scale);
    if (outerCache == nullptr || outerCache->scale != scale)
        m_RasterCache = &localCache;
    struct RestoreCache
    {
        Font& font;
        GlyphRasterCache* previous;
        ~RestoreCache() { font.m_RasterCache = previous; }
    } restoreCache{*this, outerCache};

    // Glyphs go to the texture at the end of the pass (or before it fails), once the atlas will
    // not be reset again within it.
    const bool outerDefer = m_DeferAtlasUploads;
    m_AtlasPlacements.clear();
    m_AtlasPlacementsUploaded = 0;
    m_AtlasBlankSinceReset = false;
    m_DeferAtlasUploads = true;
    struct SendPending
    {
        Font& font;
        bool previous;
        ~SendPending()
        {
            font.UploadPendingGlyphs();
            font.m_DeferAtlasUploads = previous;
        }
    } sendPending{*this, outerDefer};

    std::vector<uint16_t> collected;
    std::vector<int> overrideSizes;
    std::vector<unsigned> overrideStyles;
    bool rebuilt = false;
    // Every record this call looks up is stamped with the same frame.
    const int frame = CurrentFrame();
    const uint16_t* text = chars;
    int textLength = length;
    // Whether the fill under way began on an empty atlas. Then a refill, which walks the same
    // text from its start into an empty atlas, repeats that fill up to where it stopped, and can
    // take up its records and packing state instead.
    bool fillFromEmpty = m_CharacterRects.empty() && m_CharacterCache.empty() && m_UsedRects.empty() &&
                         m_PackingAreaIndex == 0 && m_NextPosition == 0 && m_PackingPositions.size() == 1 &&
                         m_PackingPositions[0].x == 0 && m_PackingPositions[0].y == 0 &&
                         std::none_of(m_AsciiCharacterTable.begin(), m_AsciiCharacterTable.end(),
                                      [](const CharacterInfo& info) { return info.advance != 0.0f; });
    // The characters this walk found in the texture at its first size and style, a bit each: a
    // text repeats few distinct characters, and a record once found stays (stamped with this
    // frame) until the atlas is reset, which forgets them all. Words of the set are zeroed when
    // first written, as the second set marks them, so a short text clears sixteen words.
    FoundCharacters found;
    int foundSize = 0;
    unsigned foundStyle = 0;
    bool foundKeyed = false;
    // A fill that did not begin on an empty atlas and finds it full is thrown away whole: the
    // refill walks the text again from its first character into an empty atlas, where the glyphs
    // land elsewhere. Whether a plain text's first glyph the atlas lacks starts such a fill is
    // weighed once: when the glyphs the rest of the text lacks need more pixels than the atlas
    // has left, no packing holds them all, and the fill goes straight to the refill. The refill
    // is the same: the records such a fill would have placed are characters of the text at its
    // own size and style, which the refill places anyway before it reaches them, and the growth
    // is taken only where the text's length alone decides it.
    bool fullnessWeighed = false;
    bool placedAny = false;
    // As HasCharacterInTexture, without stamping the record: only the fill stamps.
    auto lacksGlyph = [this](unsigned ch, int lookupSize, unsigned lookupStyle)
    {
        const unsigned glyph = GetGlyphNo(ch);
        return !(glyph < m_AsciiCharacterTable.size() && lookupSize == 0 && lookupStyle == 0
                     ? m_AsciiCharacterTable[glyph].advance != 0.0f || FindRecord(glyph, 0, 0) != nullptr
                     : FindRecord(glyph, lookupSize, lookupStyle) != nullptr);
    };
    auto surelyOverflows = [&](int from, int charSize, unsigned charStyle)
    {
        GlyphRasterCache* const cache = m_RasterCache;
        const int areaSize = m_PackingAreaSize;
        if (cache == nullptr || cache->scale != scale || areaSize <= 0)
            return false;
        const long long areas = static_cast<long long>(m_TexWidth / static_cast<unsigned>(areaSize)) *
                                (m_TexHeight / static_cast<unsigned>(areaSize));
        if (m_PackingAreaIndex < 0 || m_PackingAreaIndex >= areas)
            return false;
        long long room = (areas - m_PackingAreaIndex) * areaSize * static_cast<long long>(areaSize);
        for (const IntRect& u : m_UsedRects)
        {
            if (u.x < 0 || u.y < 0 || u.x + u.width > areaSize || u.y + u.height > areaSize)
                return false;
            // Cells with area never overlap.
            if (u.width > 0 && u.height > 0)
                room -= static_cast<long long>(u.width) * u.height;
        }
        int lookupSize = charSize;
        unsigned lookupStyle = charStyle;
        NormalizeSizeAndStyle(lookupSize, lookupStyle);
        const long long margin = static_cast<long long>(m_CharacterSpacing) + 2LL * m_CharacterPadding;
        // A bit for each UTF-16 unit weighed, all zeroed at once: this runs only where a glyph is
        // rasterised, and a text repeats few characters, whose runs then pass a word test each.
        std::unique_ptr<uint64_t[]> weighed(new uint64_t[65536 / 64]());
        auto isWeighed = [&weighed](unsigned ch) { return (weighed[ch >> 6] >> (ch & 63) & 1) != 0; };
        size_t lacking = 0;
        long long need = 0;
        for (int k = from; k < length; ++k)
        {
            while (k < length && isWeighed(chars[k]))
                ++k;
            if (k >= length)
                break;
            const unsigned ch = chars[k];
            weighed[ch >> 6] |= uint64_t(1) << (ch & 63);
            if (!HasCharacterDynamic(ch) || !lacksGlyph(ch, lookupSize, lookupStyle))
                continue;
            const GlyphRasterCache::Glyph* g = cache->Rasterize(*this, ch, charSize, charStyle);
            const long long w = (g->hasBits ? static_cast<long long>(g->width) : 0) + margin;
            const long long h = (g->hasBits ? static_cast<long long>(g->rows) : 0) + margin;
            if (w > 0 && h > 0)
                need += w * h;
            ++lacking;
            if (need > room)
                return static_cast<float>(length) > 0.8f * static_cast<float>(m_CharacterRects.size() + lacking);
        }
        return false;
    };
    // From the first glyph a plain text lacks on, every glyph it lacks is rasterised before any
    // is placed, in the order the fill meets them, at the size and style the fill gives them.
    // Alternating FreeType's loading and rendering with the packing glyph by glyph, the two
    // overflowed the instruction cache between them, and each ran slower for the other. A text
    // whose glyphs are all in the atlas never comes here. Only the fill stamps records, so the
    // look-ups here leave them as they are; and no more glyphs are rasterised ahead than the
    // largest atlas holds pixels, which a text too large for it must not turn into memory.
    bool lackingMet = false;
    auto rasterizeAhead = [&](int from, int charSize, unsigned charStyle)
    {
        GlyphRasterCache* const cache = m_RasterCache;
        if (cache == nullptr || cache->scale != scale)
            return;
        int lookupSize = charSize;
        unsigned lookupStyle = charStyle;
        NormalizeSizeAndStyle(lookupSize, lookupStyle);
        const size_t side = AtlasSideLimit();
        const size_t mostBytes = cache->bytes.size() + side * side;
        // The look-ups first, and then FreeType's work on the glyphs they found lacking all at once.
        std::vector<unsigned> lacking;
        FoundCharacters seen;
        for (int k = seen.EndOfRun(chars, from, length); k < length; k = seen.EndOfRun(chars, k + 1, length))
        {
            const unsigned ch = chars[k];
            seen.Add(ch);
            if (HasCharacterDynamic(ch) && lacksGlyph(ch, lookupSize, lookupStyle) &&
                cache->Find(GlyphRasterCache::Key(ch, charSize, charStyle)) == nullptr)
                lacking.push_back(ch);
        }
        cache->RasterizeAll(*this, lacking, charSize, charStyle, mostBytes);
    };
    for (;;)
    {
        FormatStack stack(static_cast<int>(style), ColorRGBA32(255, 255, 255, 255), size, 0);
        size_t j = 0;
        int maxSize = 0;
        bool restart = false;
        for (int i = 0; i < textLength; ++i)
        {
            while (j < formatChanges.size() && formatChanges[j].startPosition <= i)
            {
                stack.PushFormat(formatChanges[j]);
                i += formatChanges[j].length;
                ++j;
            }
            if (i >= textLength)
                break;
            int charSize = stack.Top().size;
            unsigned charStyle = static_cast<unsigned>(stack.Top().style);
            if (rebuilt && overrideSizes[static_cast<size_t>(i)] != -1)
            {
                charSize = overrideSizes[static_cast<size_t>(i)];
                charStyle = overrideStyles[static_cast<size_t>(i)];
            }
            if (charSize == m_FontSize)
                charSize = 0;
            charSize = std::min(charSize, kMaxFontSize);
            maxSize = std::max(maxSize, charSize);
            const unsigned ch = text[i];
            if (!foundKeyed)
            {
                foundSize = charSize;
                foundStyle = charStyle;
                foundKeyed = true;
            }
            const bool tracked = charSize == foundSize && charStyle == foundStyle;
            if (tracked && found.Has(ch))
            {
                // With no format change ahead and no sizes of a refill, the characters that
                // follow have this size and style: the run of found ones is passed in a loop
                // of its own. A refill's own sizes begin after the caller's text.
                if (j == formatChanges.size() && (!rebuilt || i < length))
                    i = found.EndOfRun(text, i + 1, rebuilt ? std::min(textLength, length) : textLength) - 1;
                continue;
            }
            if (!HasCharacterDynamic(ch) || HasCharacterInTexture(ch, charSize, charStyle, frame))
            {
                if (tracked)
                    found.Add(ch);
                continue;
            }
            if (!lackingMet)
            {
                // The first glyph this pass places: a fill from an empty atlas makes no more
                // records than the text has characters left.
                lackingMet = true;
                ReserveGlyphLists(static_cast<size_t>(textLength - i));
                if (!rebuilt && formatChanges.empty())
                    rasterizeAhead(i, charSize, charStyle);
            }
            bool surelyFull = false;
            if (!fullnessWeighed && !fillFromEmpty && !rebuilt && formatChanges.empty() && !m_RefillFromStartForTests)
            {
                fullnessWeighed = true;
                surelyFull = surelyOverflows(i, charSize, charStyle);
            }
            const size_t nextBefore = m_NextPosition;
            const int areaBefore = m_PackingAreaIndex;
            const size_t usedBefore = m_UsedRects.size();
            const size_t positionsBefore = m_PackingPositions.size();
            if (!surelyFull && AddCharacterToTexture(ch, charSize, scale, charStyle))
            {
                placedAny = true;
                // The record just placed answers the character's next look-ups as a found one
                // would, unless a table record without advance leaves it absent to them.
                const CharacterInfo& placed = m_CharacterRects.back();
                if (tracked && (placed.index >= m_AsciiCharacterTable.size() || placed.size != 0 || placed.style != 0 ||
                                placed.advance != 0.0f))
                    found.Add(ch);
                continue;
            }

            // The atlas is full.
            const int fillAreaSize = m_PackingAreaSize;
            if (rebuilt)
                GrowTexture(maxSize);
            else
            {
                // The collected text begins with this one, so the refill walks the same
                // characters at the same sizes and styles up to here.
                collected.assign(chars, chars + length);
                CollectAllUsedCharacters(collected, overrideSizes, overrideStyles);
                if (static_cast<float>(collected.size()) > 0.8f * static_cast<float>(m_CharacterRects.size()))
                    GrowTexture(maxSize);
                rebuilt = true;
                text = collected.data();
                textLength = static_cast<int>(collected.size());
            }
            // The failed placement left the state of the fill as it was (it may only have moved
            // where the next search starts), and every record came from this fill.
            const bool continuable =
                fillFromEmpty && !m_RefillFromStartForTests && m_PackingAreaIndex == areaBefore &&
                m_UsedRects.size() == usedBefore && m_PackingPositions.size() == positionsBefore &&
                m_AtlasPlacements.size() == m_CharacterRects.size() &&
                std::none_of(m_CharacterRects.begin(), m_CharacterRects.end(),
                             [](const CharacterInfo& info) { return info.index == static_cast<unsigned>(-1); });
            SavedFill saved;
            if (continuable)
            {
                saved.records.swap(m_CharacterRects);
                saved.placements.swap(m_AtlasPlacements);
                saved.used.swap(m_UsedRects);
                saved.positions.swap(m_PackingPositions);
                saved.next = nextBefore;
                saved.nextAfterFailure = m_NextPosition;
                saved.area = m_PackingAreaIndex;
                saved.areaSize = fillAreaSize;
            }
            if (!ResetCachedTexture())
            {
                // Records emptied, packing state and texture as they were.
                if (continuable)
                {
                    m_AtlasPlacements.swap(saved.placements);
                    m_UsedRects.swap(saved.used);
                    m_PackingPositions.swap(saved.positions);
                    m_NextPosition = saved.nextAfterFailure;
                }
                return false;
            }
            fillFromEmpty = true;
            if (continuable && ContinueFill(saved))
            {
                // Again at this character, now with room for it. The format stack, the next
                // change and the largest size so far are those of the refill here, and every
                // character found so far is in the atlas again: every record in it came from
                // this fill, and all of them are back.
                --i;
                continue;
            }
            found.Clear();
            restart = true;
            break;
        }
        if (!restart)
            break;
    }
    UploadPendingGlyphs();
    m_DeferAtlasUploads = outerDefer;
    // After a pass that placed glyphs, the layout that follows finds nearly every record at its
    // slot, the rest by one search; a pass that found every glyph leaves the slots as they were.
    if (placedAny || rebuilt)
        IndexRecordSlots();
    else
        MergeCacheRuns();
    if (rebuilt)
    {
        collected = {};
        overrideSizes = {};
        overrideStyles = {};
        ++s_AtlasRebuildDepth;
        ApplyToMeshes();
        if (--s_AtlasRebuildDepth == 0)
            InvokeFontTextureRebuiltCallback();
    }
    return true;
}
} // namespace TextRenderingPrivate
