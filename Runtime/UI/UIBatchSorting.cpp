#include "Runtime/UI/UIBatchSorting.h"

#include <algorithm>
#include <cmath>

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

int ClampToGrid(int cell)
{
    return std::min(std::max(cell, -kGridCellBound), kGridCellBound);
}

bool ClipRectsMatchForSorting(const Rectf& a, const Rectf& b)
{
    return std::fabs(b.x - a.x) <= 1e-6f && std::fabs(b.y - a.y) <= 1e-6f && std::fabs(b.width - a.width) <= 1e-6f &&
           std::fabs(b.height - a.height) <= 1e-6f;
}

// Floor and ceil of a quotient, kept inside the int range so that a tiny cell size cannot
// produce an unbounded cell range.
int GridCellFloor(float q)
{
    if (!(q > -1e9f))
        return -1000000000;
    if (q > 1e9f)
        return 1000000000;
    int t = static_cast<int>(q);
    if (static_cast<float>(t) > q)
        --t;
    return t;
}

int GridCellCeil(float q)
{
    return -GridCellFloor(-q);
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

int DepthSortLayer::GetDepthFor(const RenderableUIInstruction& r, const RenderableUIInstruction* all) const
{
    // Only the overlapped entries at the highest depth matter; whether any of them breaks the
    // batch is folded in as they are met.
    int top = -1;
    bool found = false;
    bool breaks = false;
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (!m_Boxes[i].Overlaps(r.packedBox))
            continue;
        const DepthSortEntry& e = m_Entries[i];
        if (e.depth < top)
            continue;
        if (e.depth > top)
        {
            top = e.depth;
            breaks = false;
        }
        found = true;
        breaks = breaks || BreaksBatch(all[e.index], r);
    }
    if (!found || breaks)
        return top + 1;
    return top;
}

void DepthSortLayer::AddWithDepth(const RenderableUIInstruction& r, int depth)
{
    m_Boxes.push_back(r.packedBox);
    m_Entries.push_back(DepthSortEntry{r.index, depth, r.material, r.texture});
}

int DepthSortGrid::AddAndGetDepthFor(const RenderableUIInstruction& r, const RenderableUIInstruction* all,
                                     int bucketSize)
{
    const float bf = static_cast<float>(std::max(bucketSize, 1));
    // Cells [x0, x1) by [y0, y1); a box empty on either axis covers none.
    const int x0 = GridCellFloor(r.packedBox.low[0] / bf);
    const int y0 = GridCellFloor(r.packedBox.low[1] / bf);
    const int x1 = GridCellCeil(r.packedBox.high[0] / bf);
    const int y1 = GridCellCeil(r.packedBox.high[1] / bf);
    int depth = 0;
    std::vector<DepthSortLayer*>& touched = m_Touched;
    touched.clear();
    if (x1 <= x0 || y1 <= y0)
        return m_BaseDepth;
    const int xLast = ClampToGrid(x1 - 1);
    const int yLast = ClampToGrid(y1 - 1);
    for (int x = ClampToGrid(x0); x <= xLast; ++x)
    {
        for (int y = ClampToGrid(y0); y <= yLast; ++y)
        {
            DepthSortLayer& layer = m_Layers[std::make_pair(x, y)];
            depth = std::max(depth, layer.GetDepthFor(r, all));
            touched.push_back(&layer);
        }
    }
    for (DepthSortLayer* layer : touched)
        layer->AddWithDepth(r, depth);
    return m_BaseDepth + depth;
}

void SortForBatching(const RenderableUIInstruction* input, int count, RenderableUIInstruction* output, int bucketSize)
{
    std::vector<DepthSortEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    DepthSortGrid grid(0);
    int maxDepth = 0;
    int i = 0;
    while (i < count)
    {
        const RenderableUIInstruction& r = input[i];
        if (r.flat && !r.nestedCanvas)
        {
            const int d = grid.AddAndGetDepthFor(r, input, bucketSize);
            maxDepth = std::max(maxDepth, d);
            entries.push_back(DepthSortEntry{r.index, d, r.material, r.texture});
            ++i;
            continue;
        }
        // A run of instructions that keep their places: unique depths above everything so far.
        int k = 0;
        while (i + k < count && (!input[i + k].flat || input[i + k].nestedCanvas))
        {
            entries.push_back(DepthSortEntry{input[i + k].index, maxDepth + 1 + k, 0, TextureID()});
            ++k;
        }
        maxDepth += k + 1;
        i += k;
        if (i < count)
            grid.Reset(maxDepth);
    }
    std::sort(entries.begin(), entries.end());
    for (int j = 0; j < count; ++j)
        output[j] = input[entries[static_cast<size_t>(j)].index];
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
