#include "Runtime/UI/UIBatchSorting.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <functional>
#include <limits>
#include <xmmintrin.h>

namespace UI
{
bool DepthSortEntry::operator<(const DepthSortEntry& o) const
{
    if (depth != o.depth)
        return depth < o.depth;
    if (material != o.material)
        return material < o.material;
    if (texture.m_ID != o.texture.m_ID)
        return texture.m_ID < o.texture.m_ID;
    return index < o.index;
}

namespace
{
// The grid spans cells -kGridCellBound to kGridCellBound per axis; cells beyond fold into the
// edge cells. Folding keeps every pair of overlapping boxes in a shared cell (a cell both
// cover maps to one both cover), so the depths are those of an unbounded grid, while an
// absurd or infinite box still walks a bounded number of cells.
const int kGridCellBound = 64;
const int kGridCellsPerAxis = 2 * kGridCellBound + 1;

bool ClipRectsMatchForSorting(const Rectf& a, const Rectf& b)
{
    return std::fabs(b.x - a.x) <= 1e-6f && std::fabs(b.y - a.y) <= 1e-6f && std::fabs(b.width - a.width) <= 1e-6f &&
           std::fabs(b.height - a.height) <= 1e-6f;
}

// The cells a box covers, [x0, x1) by [y0, y1), written as (x0, y0, -x1, -y1), four at once:
// x0 = floor(min x / bf) and x1 = ceil(max x / bf) = -floor(-max x / bf) (negating a quotient
// is exact). Each floor is the truncation, minus 1 when that is above the quotient; quotients
// are kept within +-1e9 (NaN at the low end) so that a tiny cell size cannot produce an
// unbounded cell range.
void GridCellRange(const VectorizedBox& box, float bf, int out[4])
{
    const __m128 negatedHigh = _mm_xor_ps(_mm_loadu_ps(box.high), _mm_set1_ps(-0.0f));
    const __m128 bounds = _mm_movelh_ps(_mm_loadu_ps(box.low), negatedHigh);
    __m128 q = _mm_div_ps(bounds, _mm_set1_ps(bf));
    // max gives its second operand for a NaN, so a NaN quotient becomes the low clamp.
    q = _mm_min_ps(_mm_max_ps(q, _mm_set1_ps(-1e9f)), _mm_set1_ps(1e9f));
    const __m128i truncated = _mm_cvttps_epi32(q);
    const __m128i above = _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(truncated), q));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi32(truncated, above));
}

// The grid cells a box covers, folded into the grid: (first x, first y, last x, last y), or
// (1, 0, 0, 0) for a box empty on either axis (x1 <= x0 or y1 <= y0 before folding, since a
// folded range of an empty box can look like one cell). Worked out four lanes at once in the
// walk before the grid's, so that the grid's walk starts from the cells.
void GridCellSpan(const VectorizedBox& box, float bf, int out[4])
{
    int range[4];
    GridCellRange(box, bf, range);
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(range));
    // (x0, y0, x1 - 1, y1 - 1); the quotients' bounds keep every lane far from overflowing.
    const __m128i lastPlusOne = _mm_sub_epi32(_mm_setzero_si128(), r);
    const __m128i last = _mm_sub_epi32(lastPlusOne, _mm_set1_epi32(1));
    __m128i span = _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(last), _mm_castsi128_pd(r)));
    // Empty on an axis when its last cell lies before its first.
    const __m128i swapped = _mm_shuffle_epi32(span, _MM_SHUFFLE(1, 0, 3, 2));
    const bool empty = (_mm_movemask_epi8(_mm_cmpgt_epi32(span, swapped)) & 0xFF) != 0;
    const __m128i high = _mm_set1_epi32(kGridCellBound);
    const __m128i low = _mm_set1_epi32(-kGridCellBound);
    const __m128i above = _mm_cmpgt_epi32(span, high);
    span = _mm_or_si128(_mm_andnot_si128(above, span), _mm_and_si128(above, high));
    const __m128i below = _mm_cmpgt_epi32(low, span);
    span = _mm_or_si128(_mm_andnot_si128(below, span), _mm_and_si128(below, low));
    if (empty)
        span = _mm_set_epi32(0, 0, 0, 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), span);
}

// Byte d of an entry's sort key, least significant first: texture, material, depth (the
// signed keys with their sign bit flipped, so that bytes compare as the ints do). Resolved
// once per pass into where the key lies, so that the walks over the entries do not branch.
struct SortKeyByte
{
    size_t offset;
    uint32_t flip;
    uint32_t shift;

    explicit SortKeyByte(int d)
        : offset(d < 4   ? offsetof(DepthSortEntry, texture)
                 : d < 8 ? offsetof(DepthSortEntry, material)
                         : offsetof(DepthSortEntry, depth)),
          flip(d < 4 ? 0u : 0x80000000u), shift(static_cast<uint32_t>(d & 3) * 8)
    {
    }
    uint32_t operator()(const DepthSortEntry& e) const
    {
        uint32_t key;
        std::memcpy(&key, reinterpret_cast<const char*>(&e) + offset, sizeof(key));
        return ((key ^ flip) >> shift) & 0xFFu;
    }
};
static_assert(sizeof(TextureID) == sizeof(uint32_t), "a texture key is one 32-bit word");

// Writes the indices of the entries in the order of DepthSortEntry::operator<. Entries usually
// arrive in index order, and the index is the last key, so a stable sort on the other three
// gives the same order: a byte-wise radix sort that skips the bytes every entry shares.
void SortEntriesForBatching(std::vector<DepthSortEntry>& entries, std::vector<DepthSortEntry>& buffer,
                            std::vector<uint32_t>& counts, int* order)
{
    const size_t n = entries.size();
    bool inIndexOrder = true;
    for (size_t i = 1; i < n && inIndexOrder; ++i)
        inIndexOrder = entries[i - 1].index < entries[i].index;
    if (!inIndexOrder || n < 64)
    {
        std::sort(entries.begin(), entries.end());
        for (size_t j = 0; j < n; ++j)
            order[j] = entries[j].index;
        return;
    }
    constexpr int kKeyBytes = 12;
    // Only the bytes in which some entries differ need a pass (a canvas mostly shares its
    // depths and materials): a bit differs somewhere when it is in some key and not in all.
    uint32_t any[3] = {0, 0, 0};
    uint32_t all[3] = {~0u, ~0u, ~0u};
    for (const DepthSortEntry& e : entries)
    {
        const uint32_t keys[3] = {e.texture.m_ID, static_cast<uint32_t>(e.material), static_cast<uint32_t>(e.depth)};
        for (int k = 0; k < 3; ++k)
        {
            any[k] |= keys[k];
            all[k] &= keys[k];
        }
    }
    int passes[kKeyBytes];
    int passCount = 0;
    for (int d = 0; d < kKeyBytes; ++d)
        if ((((any[d / 4] ^ all[d / 4]) >> ((d & 3) * 8)) & 0xFFu) != 0)
            passes[passCount++] = d;
    // Four partial counts per pass, summed after: a canvas's keys are mostly one value, and
    // one counter bumped by every entry in a row waits on its own last store each time.
    counts.assign(static_cast<size_t>(passCount) * 1024, 0);
    for (int p = 0; p < passCount; ++p)
    {
        uint32_t* c = &counts[static_cast<size_t>(p) * 1024];
        const SortKeyByte byte(passes[p]);
        size_t i = 0;
        for (; i + 4 <= n; i += 4)
        {
            ++c[byte(entries[i])];
            ++c[256 + byte(entries[i + 1])];
            ++c[512 + byte(entries[i + 2])];
            ++c[768 + byte(entries[i + 3])];
        }
        for (; i < n; ++i)
            ++c[byte(entries[i])];
        for (int b = 0; b < 256; ++b)
            c[b] += c[256 + b] + c[512 + b] + c[768 + b];
    }
    buffer.resize(n);
    DepthSortEntry* from = entries.data();
    DepthSortEntry* to = buffer.data();
    for (int p = 0; p < passCount; ++p)
    {
        const SortKeyByte byte(passes[p]);
        uint32_t* c = &counts[static_cast<size_t>(p) * 1024];
        uint32_t sum = 0;
        for (int b = 0; b < 256; ++b)
        {
            const uint32_t here = c[b];
            c[b] = sum;
            sum += here;
        }
        for (size_t i = 0; i < n; ++i)
            to[c[byte(from[i])]++] = from[i];
        std::swap(from, to);
    }
    for (size_t j = 0; j < n; ++j)
        order[j] = from[j].index;
}
} // namespace

bool BreaksBatch(const RenderableUIInstruction& a, const RenderableUIInstruction& b)
{
    if (&a == &b)
        return false;
    if (!b.flat || b.nestedCanvas)
        return true;
    if (a.material != b.material || a.clippingEnabled != b.clippingEnabled || !(a.texture == b.texture) ||
        a.alphaOnlyTexture != b.alphaOnlyTexture)
        return true;
    if (b.clippingEnabled && !ClipRectsMatchForSorting(a.clipRect, b.clipRect))
        return true;
    return false;
}

int DepthSortCell::GetDepthFor(const RenderableUIInstruction& r, const RenderableUIInstruction* all) const
{
    // Only the overlapped entries at the highest depth matter; whether any of them breaks the
    // batch is folded in as they are met, in the order they were added. The tests are gathered
    // into bit masks first and their set bits walked, so that the many groups and blocks an
    // element misses cost no branch each.
    int top = -1;
    bool found = false;
    bool breaks = false;
    const __m128 low0 = _mm_set1_ps(r.packedBox.low[0]);
    const __m128 low1 = _mm_set1_ps(r.packedBox.low[1]);
    const __m128 low2 = _mm_set1_ps(r.packedBox.low[2]);
    const __m128 low3 = _mm_set1_ps(r.packedBox.low[3]);
    // A block is taken every four entries and a group every kBlocksPerGroup blocks, so their
    // counts follow from the entries' without the vectors' sizes (a divide each).
    const size_t entryCount = static_cast<size_t>(count);
    const size_t groupCount = (entryCount + 4 * kBlocksPerGroup - 1) / (4 * kBlocksPerGroup);
    constexpr size_t kGroupsPerWindow = 32 / kBlocksPerGroup;
    for (size_t g0 = 0; g0 < groupCount; g0 += kGroupsPerWindow)
    {
        const size_t gEnd = std::min(groupCount, g0 + kGroupsPerWindow);
        // Overlap with a block's bound is necessary for overlap with any of its boxes; a block
        // not yet taken has the bound -infinity and is never hit.
        uint32_t blockHits = 0;
        for (size_t g = g0; g < gEnd; ++g)
        {
            const GroupBound& bound = groups[g];
            const __m128 overlap = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(_mm_load_ps(bound.high[0]), low0),
                                                         _mm_cmpgt_ps(_mm_load_ps(bound.high[1]), low1)),
                                              _mm_and_ps(_mm_cmpgt_ps(_mm_load_ps(bound.high[2]), low2),
                                                         _mm_cmpgt_ps(_mm_load_ps(bound.high[3]), low3)));
            blockHits |= static_cast<uint32_t>(_mm_movemask_ps(overlap)) << ((g - g0) * kBlocksPerGroup);
        }
        while (blockHits != 0)
        {
            const size_t b = g0 * kBlocksPerGroup + static_cast<size_t>(__builtin_ctz(blockHits));
            blockHits &= blockHits - 1;
            const Block& block = blocks[b];
            // The same test as VectorizedBox::Overlaps, for four entries at once; an unused
            // entry's highs are -infinity and overlap nothing.
            const __m128 overlap = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(_mm_load_ps(block.high[0]), low0),
                                                         _mm_cmpgt_ps(_mm_load_ps(block.high[1]), low1)),
                                              _mm_and_ps(_mm_cmpgt_ps(_mm_load_ps(block.high[2]), low2),
                                                         _mm_cmpgt_ps(_mm_load_ps(block.high[3]), low3)));
            uint32_t entries = static_cast<uint32_t>(_mm_movemask_ps(overlap));
            while (entries != 0)
            {
                const int j = __builtin_ctz(entries);
                entries &= entries - 1;
                const int depth = block.depth[j];
                if (depth < top)
                    continue;
                if (depth > top)
                {
                    top = depth;
                    breaks = false;
                }
                found = true;
                breaks = breaks || BreaksBatch(all[block.index[j]], r);
            }
        }
    }
    if (!found || breaks)
        return top + 1;
    return top;
}

DepthSortCell::Block::Block()
{
    const __m128 none = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    for (int lane = 0; lane < 4; ++lane)
        _mm_storeu_ps(high[lane], none);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(depth), _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(index), _mm_setzero_si128());
}

void DepthSortCell::AddWithDepth(const RenderableUIInstruction& r, int depth)
{
    const int j = count & 3;
    if (j == 0)
    {
        const float none = -std::numeric_limits<float>::infinity();
        blocks.emplace_back();
        if ((count & (4 * kBlocksPerGroup - 1)) == 0)
            groups.push_back(GroupBound{{{none, none, none, none},
                                         {none, none, none, none},
                                         {none, none, none, none},
                                         {none, none, none, none}}});
    }
    Block& block = blocks[static_cast<size_t>(count >> 2)];
    // A NaN lane is left out of the block's bound (the compare is false then): such a box
    // overlaps nothing, so the bound need not cover it.
    float(&bound)[4][4] = groups.back().high;
    const int b = (count >> 2) & (kBlocksPerGroup - 1);
    for (int lane = 0; lane < 4; ++lane)
    {
        const float high = r.packedBox.high[lane];
        block.high[lane][j] = high;
        bound[lane][b] = high > bound[lane][b] ? high : bound[lane][b];
    }
    block.depth[j] = depth;
    block.index[j] = r.index;
    ++count;
}

namespace
{
int GridCellAt(int x, int y)
{
    return (x + kGridCellBound) * kGridCellsPerAxis + (y + kGridCellBound);
}

// The slot of a grid cell's list: taken on first use, the lists being reused from sort to sort
// in first-use order.
template<class Lists>
int TakeCellSlot(std::vector<int>& slots, std::vector<int>& usedGridCells, Lists& lists, int gridCell)
{
    int& slot = slots[static_cast<size_t>(gridCell)];
    if (slot < 0)
    {
        slot = static_cast<int>(usedGridCells.size());
        usedGridCells.push_back(gridCell);
        if (usedGridCells.size() > lists.size())
            lists.emplace_back();
    }
    return slot;
}
} // namespace

DepthSortGrid::DepthSortGrid(int baseDepth)
    : m_CellSlot(static_cast<size_t>(kGridCellsPerAxis) * kGridCellsPerAxis, -1), m_BaseDepth(baseDepth)
{
}

void DepthSortGrid::Reset(int baseDepth)
{
    for (size_t c = 0; c < m_UsedGridCells.size(); ++c)
    {
        m_Cells[c].blocks.clear();
        m_Cells[c].groups.clear();
        m_Cells[c].count = 0;
        m_CellSlot[static_cast<size_t>(m_UsedGridCells[c])] = -1;
    }
    m_UsedGridCells.clear();
    m_BaseDepth = baseDepth;
}

int DepthSortGrid::CellSlotFor(int x, int y)
{
    return TakeCellSlot(m_CellSlot, m_UsedGridCells, m_Cells, GridCellAt(x, y));
}

int DepthSortGrid::AddAndGetDepthFor(const RenderableUIInstruction& r, const RenderableUIInstruction* all,
                                     int bucketSize)
{
    int span[4];
    GridCellSpan(r.packedBox, static_cast<float>(std::max(bucketSize, 1)), span);
    return AddAndGetDepthForCells(r, all, span);
}

int DepthSortGrid::AddAndGetDepthForCells(const RenderableUIInstruction& r, const RenderableUIInstruction* all,
                                          const int span[4])
{
    // Cells xFirst to xLast by yFirst to yLast, inside the grid; a box empty on either axis
    // covers none.
    const int xFirst = span[0];
    const int yFirst = span[1];
    const int xLast = span[2];
    const int yLast = span[3];
    int depth = 0;
    if (xLast < xFirst)
        return m_BaseDepth;
    if (xFirst == xLast && yFirst == yLast)
    {
        // The usual small element lies in one cell.
        const int slot = CellSlotFor(xFirst, yFirst);
        DepthSortCell& cell = m_Cells[static_cast<size_t>(slot)];
        if (cell.count > 0)
            depth = cell.GetDepthFor(r, all);
        cell.AddWithDepth(r, depth);
        return m_BaseDepth + depth;
    }
    std::vector<int>& touched = m_Touched;
    touched.clear();
    for (int x = xFirst; x <= xLast; ++x)
    {
        for (int y = yFirst; y <= yLast; ++y)
        {
            const int slot = CellSlotFor(x, y);
            // A new cell holds nothing, so it adds no depth.
            const DepthSortCell& cell = m_Cells[static_cast<size_t>(slot)];
            if (cell.count > 0)
                depth = std::max(depth, cell.GetDepthFor(r, all));
            touched.push_back(slot);
        }
    }
    // Slots, not pointers: a new cell may have moved the others.
    for (int slot : touched)
        m_Cells[static_cast<size_t>(slot)].AddWithDepth(r, depth);
    return m_BaseDepth + depth;
}

void SortOrderForBatching(const RenderableUIInstruction* input, int count, int* order, int bucketSize)
{
    BatchSortScratch scratch;
    SortOrderForBatching(input, count, order, bucketSize, scratch);
}

void GridCellSpanFor(const VectorizedBox& box, int bucketSize, int out[4])
{
    GridCellSpan(box, static_cast<float>(std::max(bucketSize, 1)), out);
}

void SortOrderForBatching(const RenderableUIInstruction* input, int count, int* order, int bucketSize,
                          BatchSortScratch& scratch)
{
    SortOrderForBatching(input, count, order, bucketSize, scratch, nullptr, nullptr);
}

// The grid's steps are inlined into this walk: for a canvas of small elements each is a few
// instructions, and the calls between them cost as much.
__attribute__((flatten)) void SortOrderForBatching(const RenderableUIInstruction* input, int count, int* order,
                                                   int bucketSize, BatchSortScratch& scratch, const int* cellSpans,
                                                   int* depths)
{
    std::vector<DepthSortEntry>& entries = scratch.entries;
    entries.clear();
    entries.reserve(static_cast<size_t>(std::max(count, 0)));
    DepthSortGrid& grid = scratch.grid;
    grid.Reset(0);
    // The cell ranges of all boxes first, in a walk without branches: found inside the grid's
    // walk, each box's divide and rounding stood at the head of a chain of dependent steps.
    const int* cells = cellSpans;
    if (cells == nullptr)
    {
        std::vector<int>& cellRanges = scratch.cellRanges;
        cellRanges.resize(static_cast<size_t>(std::max(count, 0)) * 4);
        const float bf = static_cast<float>(std::max(bucketSize, 1));
        for (int k = 0; k < count; ++k)
            GridCellSpan(input[k].packedBox, bf, &cellRanges[static_cast<size_t>(k) * 4]);
        cells = cellRanges.data();
    }
    int maxDepth = 0;
    int i = 0;
    while (i < count)
    {
        const RenderableUIInstruction& r = input[i];
        if (r.flat && !r.nestedCanvas)
        {
            const int d = grid.AddAndGetDepthForCells(r, input, cells + static_cast<size_t>(i) * 4);
            maxDepth = std::max(maxDepth, d);
            entries.push_back(DepthSortEntry{r.index, d, r.material, r.texture});
            if (depths != nullptr)
                depths[i] = d;
            ++i;
            continue;
        }
        // A run of instructions that keep their places: unique depths above everything so far.
        int k = 0;
        while (i + k < count && (!input[i + k].flat || input[i + k].nestedCanvas))
        {
            entries.push_back(DepthSortEntry{input[i + k].index, maxDepth + 1 + k, 0, TextureID()});
            if (depths != nullptr)
                depths[i + k] = maxDepth + 1 + k;
            ++k;
        }
        maxDepth += k + 1;
        i += k;
        if (i < count)
            grid.Reset(maxDepth);
    }
    SortEntriesForBatching(entries, scratch.buffer, scratch.counts, order);
}

namespace
{
enum : uint8_t
{
    kKeptSeen = 1,    // the record's first change was taken
    kKeptChanged = 2, // what the sort reads of the record changed
    kKeptQueued = 4,  // waits for a new depth
    kKeptMoved = 8,   // its depth, material or texture changed: it needs a new place
};

// What the sort reads of a record, compared as bits: the same bits sort the same, NaN included.
bool SameForSorting(const RenderableUIInstruction& a, const RenderableUIInstruction& b)
{
    return std::memcmp(&a.packedBox, &b.packedBox, sizeof(VectorizedBox)) == 0 && a.material == b.material &&
           a.texture == b.texture && a.index == b.index && a.nestedCanvas == b.nestedCanvas && a.flat == b.flat &&
           a.alphaOnlyTexture == b.alphaOnlyTexture && a.clippingEnabled == b.clippingEnabled &&
           std::memcmp(&a.clipRect, &b.clipRect, sizeof(Rectf)) == 0;
}

// The grid's overlap test of an earlier box against a later one (the same lanes either way).
bool EarlierOverlaps(const VectorizedBox& earlier, const VectorizedBox& later)
{
    return _mm_movemask_ps(_mm_cmpgt_ps(_mm_load_ps(earlier.high), _mm_load_ps(later.low))) == 0xF;
}

bool SpanIsEmpty(const int span[4])
{
    return span[2] < span[0];
}

void InsertInOrder(std::vector<int>& list, int i)
{
    const auto at = std::lower_bound(list.begin(), list.end(), i);
    if (at == list.end() || *at != i)
        list.insert(at, i);
}

void EraseInOrder(std::vector<int>& list, int i)
{
    const auto at = std::lower_bound(list.begin(), list.end(), i);
    if (at != list.end() && *at == i)
        list.erase(at);
}
} // namespace

void KeptBatchOrder::Sort(const RenderableUIInstruction* records, int count, int bucketSize, BatchSortScratch& scratch,
                          const int* cellSpans)
{
    const size_t n = static_cast<size_t>(std::max(count, 0));
    m_Order.resize(n);
    m_Depth.resize(n);
    SortOrderForBatching(records, count, m_Order.data(), bucketSize, scratch, cellSpans, m_Depth.data());
    ClearCells();
    bool keepable = true;
    for (int i = 0; i < count && keepable; ++i)
        keepable = records[i].flat && !records[i].nestedCanvas && records[i].index == i;
    m_Valid = keepable;
    m_Count = count;
    m_Bucket = bucketSize;
}

void KeptBatchOrder::ClearCells()
{
    for (int gridCell : m_UsedGridCells)
    {
        int& slot = m_CellSlot[static_cast<size_t>(gridCell)];
        m_CellLists[static_cast<size_t>(slot)].clear();
        slot = -1;
    }
    m_UsedGridCells.clear();
    m_CellsBuilt = false;
}

void KeptBatchOrder::BuildCells(const int* cellSpans)
{
    ClearCells();
    if (m_CellSlot.empty())
        m_CellSlot.assign(static_cast<size_t>(kGridCellsPerAxis) * kGridCellsPerAxis, -1);
    for (int i = 0; i < m_Count; ++i)
    {
        const int* span = cellSpans + static_cast<size_t>(i) * 4;
        // Records come in position order, so each list stays ordered.
        for (int x = span[0]; x <= span[2]; ++x)
            for (int y = span[1]; y <= span[3]; ++y)
                m_CellLists[static_cast<size_t>(CellSlotFor(GridCellAt(x, y)))].push_back(i);
    }
    m_CellsBuilt = true;
}

// The grid's walk for one record, over the records before it in its cells as they are now:
// per cell the highest depth among the earlier boxes it overlaps, one more when any of those
// breaks its batch (or when it overlaps none); the largest over its cells.
int KeptBatchOrder::DepthOf(const RenderableUIInstruction* records, int i, const int span[4]) const
{
    const RenderableUIInstruction& r = records[i];
    int depth = 0;
    for (int x = span[0]; x <= span[2]; ++x)
    {
        for (int y = span[1]; y <= span[3]; ++y)
        {
            const int slot = m_CellSlot[static_cast<size_t>(GridCellAt(x, y))];
            if (slot < 0)
                continue;
            const std::vector<int>& list = m_CellLists[static_cast<size_t>(slot)];
            // A cell that held nothing when the record was added adds no depth.
            if (list.empty() || list.front() >= i)
                continue;
            int top = -1;
            bool found = false;
            bool breaks = false;
            for (int j : list)
            {
                if (j >= i)
                    break;
                if (!EarlierOverlaps(records[j].packedBox, r.packedBox))
                    continue;
                const int d = m_Depth[static_cast<size_t>(j)];
                if (d < top)
                    continue;
                if (d > top)
                {
                    top = d;
                    breaks = false;
                }
                found = true;
                breaks = breaks || BreaksBatch(records[j], r);
            }
            depth = std::max(depth, !found || breaks ? top + 1 : top);
        }
    }
    return depth;
}

void KeptBatchOrder::Mark(int i, uint8_t bits)
{
    uint8_t& m = m_Mark[static_cast<size_t>(i)];
    if (m == 0)
        m_Marked.push_back(i);
    m = static_cast<uint8_t>(m | bits);
}

void KeptBatchOrder::Queue(int i)
{
    if ((m_Mark[static_cast<size_t>(i)] & kKeptQueued) != 0)
        return;
    Mark(i, kKeptQueued);
    m_Queue.push_back(i);
    std::push_heap(m_Queue.begin(), m_Queue.end(), std::greater<int>());
}

void KeptBatchOrder::QueueLaterOverlapping(const RenderableUIInstruction* records, int i, const VectorizedBox& box,
                                           const int span[4])
{
    for (int x = span[0]; x <= span[2]; ++x)
    {
        for (int y = span[1]; y <= span[3]; ++y)
        {
            const int slot = m_CellSlot[static_cast<size_t>(GridCellAt(x, y))];
            if (slot < 0)
                continue;
            const std::vector<int>& list = m_CellLists[static_cast<size_t>(slot)];
            for (auto at = std::upper_bound(list.begin(), list.end(), i); at != list.end(); ++at)
                if (EarlierOverlaps(box, records[*at].packedBox))
                    Queue(*at);
        }
    }
}

void KeptBatchOrder::MoveBetweenCells(int i, const int from[4], const int to[4])
{
    for (int x = from[0]; x <= from[2]; ++x)
        for (int y = from[1]; y <= from[3]; ++y)
        {
            const int slot = m_CellSlot[static_cast<size_t>(GridCellAt(x, y))];
            if (slot >= 0)
                EraseInOrder(m_CellLists[static_cast<size_t>(slot)], i);
        }
    for (int x = to[0]; x <= to[2]; ++x)
        for (int y = to[1]; y <= to[3]; ++y)
            InsertInOrder(m_CellLists[static_cast<size_t>(CellSlotFor(GridCellAt(x, y)))], i);
}

int KeptBatchOrder::CellSlotFor(int gridCell)
{
    return TakeCellSlot(m_CellSlot, m_UsedGridCells, m_CellLists, gridCell);
}

bool KeptBatchOrder::EntryLess(const RenderableUIInstruction* records, int a, int b) const
{
    const DepthSortEntry ea{a, m_Depth[static_cast<size_t>(a)], records[a].material, records[a].texture};
    const DepthSortEntry eb{b, m_Depth[static_cast<size_t>(b)], records[b].material, records[b].texture};
    return ea < eb;
}

void KeptBatchOrder::ClearMarks()
{
    for (int i : m_Marked)
        m_Mark[static_cast<size_t>(i)] = 0;
    m_Marked.clear();
    m_Queue.clear();
}

bool KeptBatchOrder::Refuse()
{
    ClearMarks();
    m_Valid = false;
    return false;
}

bool KeptBatchOrder::Update(const RenderableUIInstruction* records, int count, int bucketSize, const int* cellSpans,
                            const Change* changes, size_t changeCount)
{
    if (!m_Valid || count != m_Count || bucketSize != m_Bucket || cellSpans == nullptr)
        return Refuse();
    if (changeCount == 0)
        return true;
    // Many changes: a whole sort costs less than following each. A record that now keeps its
    // place (not flat, a placeholder) splits the sort's walk into runs: a whole sort does that.
    if (changeCount > static_cast<size_t>(count) / 8 + 8)
        return Refuse();
    for (size_t c = 0; c < changeCount; ++c)
    {
        const int i = changes[c].index;
        if (i < 0 || i >= count || !records[i].flat || records[i].nestedCanvas || records[i].index != i)
            return Refuse();
    }
    if (!m_CellsBuilt)
        BuildCells(cellSpans);
    m_Mark.resize(static_cast<size_t>(count), 0);
    for (size_t c = 0; c < changeCount; ++c)
    {
        const int i = changes[c].index;
        if ((m_Mark[static_cast<size_t>(i)] & kKeptSeen) != 0)
            continue;
        Mark(i, kKeptSeen);
        const RenderableUIInstruction& before = changes[c].before;
        const RenderableUIInstruction& now = records[i];
        if (SameForSorting(before, now))
            continue;
        Mark(i, kKeptChanged);
        int oldSpan[4];
        GridCellSpanFor(before.packedBox, bucketSize, oldSpan);
        const int* newSpan = cellSpans + static_cast<size_t>(i) * 4;
        // The later records the old box overlapped lose it (its cells still list them).
        QueueLaterOverlapping(records, i, before.packedBox, oldSpan);
        if (std::memcmp(oldSpan, newSpan, sizeof(oldSpan)) != 0)
            MoveBetweenCells(i, oldSpan, newSpan);
        Queue(i);
        if (before.material != now.material || !(before.texture == now.texture))
            Mark(i, kKeptMoved);
    }
    // New depths in position order: a depth depends only on earlier records, so each queued
    // record's is final once every earlier queued one's is, and a record never queues an
    // earlier one.
    const size_t budget = static_cast<size_t>(count) / 4 + 64;
    size_t visits = 0;
    while (!m_Queue.empty())
    {
        std::pop_heap(m_Queue.begin(), m_Queue.end(), std::greater<int>());
        const int i = m_Queue.back();
        m_Queue.pop_back();
        if (++visits > budget)
            return Refuse();
        const int* span = cellSpans + static_cast<size_t>(i) * 4;
        const int depth = SpanIsEmpty(span) ? 0 : DepthOf(records, i, span);
        const bool depthChanged = depth != m_Depth[static_cast<size_t>(i)];
        if (depthChanged)
        {
            m_Depth[static_cast<size_t>(i)] = depth;
            Mark(i, kKeptMoved);
        }
        // The later records it overlaps see its new depth, or what else of it changed.
        if (depthChanged || (m_Mark[static_cast<size_t>(i)] & kKeptChanged) != 0)
            QueueLaterOverlapping(records, i, records[i].packedBox, span);
    }
    m_Moved.clear();
    for (int i : m_Marked)
        if ((m_Mark[static_cast<size_t>(i)] & kKeptMoved) != 0)
            m_Moved.push_back(i);
    if (!m_Moved.empty())
    {
        // The other records keep their keys, so their order holds: the moved ones are taken
        // out and put back where their new keys sort.
        const auto less = [&](int a, int b) { return EntryLess(records, a, b); };
        std::sort(m_Moved.begin(), m_Moved.end(), less);
        size_t kept = 0;
        for (size_t p = 0; p < m_Order.size(); ++p)
        {
            const int at = m_Order[p];
            if ((m_Mark[static_cast<size_t>(at)] & kKeptMoved) == 0)
                m_Order[kept++] = at;
        }
        m_Merged.clear();
        const auto keptEnd = m_Order.begin() + static_cast<std::ptrdiff_t>(kept);
        auto from = m_Order.begin();
        for (int moved : m_Moved)
        {
            const auto at = std::lower_bound(from, keptEnd, moved, less);
            m_Merged.insert(m_Merged.end(), from, at);
            m_Merged.push_back(moved);
            from = at;
        }
        m_Merged.insert(m_Merged.end(), from, keptEnd);
        m_Order.swap(m_Merged);
    }
    ClearMarks();
    return true;
}

void SortForBatching(const RenderableUIInstruction* input, int count, RenderableUIInstruction* output, int bucketSize)
{
    std::vector<int> order(static_cast<size_t>(std::max(count, 0)));
    SortOrderForBatching(input, count, order.data(), bucketSize);
    for (int j = 0; j < count; ++j)
        output[j] = input[order[static_cast<size_t>(j)]];
}

int CalculateBucketSize(const MinMaxAABB& bounds, float normalizedBucketSize, int minBucketSize)
{
    const float width = bounds.m_Max.x - bounds.m_Min.x;
    const float height = bounds.m_Max.y - bounds.m_Min.y;
    const float extent = std::max(width, height);
    int size = 0;
    const float scaled = normalizedBucketSize * extent;
    if (scaled > 0.0f && scaled < 2e9f)
        size = static_cast<int>(scaled);
    return std::max(std::max(minBucketSize, size), 1);
}
} // namespace UI
