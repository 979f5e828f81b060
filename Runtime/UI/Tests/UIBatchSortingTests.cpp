#include "Runtime/UI/UIBatchSorting.h"
#include "Runtime/Utilities/Tests/TestSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

using namespace UI;

namespace
{
RenderableUIInstruction SortBox(int index, float x0, float y0, float x1, float y1, int material, uint32_t texture)
{
    RenderableUIInstruction r;
    r.index = index;
    r.material = material;
    r.texture = TextureID(texture);
    r.bounds = MinMaxAABB(Vector3f(x0, y0, 0), Vector3f(x1, y1, 0));
    r.packedBox = VectorizedBox::FromMinMax(x0, y0, x1, y1);
    r.flat = true;
    r.valid = true;
    return r;
}

std::vector<int> SortedIndices(const std::vector<RenderableUIInstruction>& in, int bucket = 100)
{
    std::vector<RenderableUIInstruction> out(in.size());
    SortForBatching(in.data(), static_cast<int>(in.size()), out.data(), bucket);
    std::vector<int> order;
    for (const RenderableUIInstruction& r : out)
        order.push_back(r.index);
    return order;
}
} // namespace

TEST(UIBatchSorting, PackedBoxesOverlapStrictlyAndEdgesDoNotCount)
{
    const VectorizedBox a = VectorizedBox::FromMinMax(0, 0, 10, 10);
    EXPECT_TRUE(a.Overlaps(VectorizedBox::FromMinMax(5, 5, 15, 15)));
    EXPECT_FALSE(a.Overlaps(VectorizedBox::FromMinMax(10, 0, 20, 10)));  // shares the right edge
    EXPECT_FALSE(a.Overlaps(VectorizedBox::FromMinMax(0, 10, 10, 20)));  // shares the top edge
    EXPECT_FALSE(a.Overlaps(VectorizedBox::FromMinMax(11, 11, 12, 12))); // apart
}

TEST(UIBatchSorting, AnOverlapWithAnotherTextureLiftsOnlyThatElement)
{
    // A and C share a texture; B lies on A with another texture; C overlaps neither.
    const std::vector<RenderableUIInstruction> in = {SortBox(0, 0, 0, 10, 10, 1, 5), SortBox(1, 5, 5, 15, 15, 1, 6),
                                                     SortBox(2, 50, 50, 60, 60, 1, 5)};
    EXPECT_EQ(SortedIndices(in), (std::vector<int>{0, 2, 1}));
    DepthSortGrid grid;
    EXPECT_EQ(grid.AddAndGetDepthFor(in[0], in.data(), 100), 0);
    EXPECT_EQ(grid.AddAndGetDepthFor(in[1], in.data(), 100), 1);
    EXPECT_EQ(grid.AddAndGetDepthFor(in[2], in.data(), 100), 0);
}

TEST(UIBatchSorting, ClipRectanglesWithinTheToleranceStillBatch)
{
    struct Case
    {
        float delta;
        bool breaks;
    };
    for (const Case& c : {Case{1e-7f, false}, Case{1e-5f, true}})
    {
        RenderableUIInstruction a = SortBox(0, 0, 0, 10, 10, 1, 5);
        RenderableUIInstruction b = SortBox(1, 5, 5, 15, 15, 1, 5);
        a.clippingEnabled = b.clippingEnabled = true;
        a.clipRect = Rectf(0.25f, 0, 100, 100);
        b.clipRect = Rectf(0.25f + c.delta, 0, 100, 100);
        EXPECT_EQ(BreaksBatch(a, b), c.breaks) << c.delta;
    }
}

TEST(UIBatchSorting, EdgeSharingElementsShareADepth)
{
    const std::vector<RenderableUIInstruction> in = {SortBox(0, 0, 0, 10, 10, 1, 5), SortBox(1, 10, 0, 20, 10, 2, 6)};
    DepthSortGrid grid;
    EXPECT_EQ(grid.AddAndGetDepthFor(in[0], in.data(), 100), 0);
    EXPECT_EQ(grid.AddAndGetDepthFor(in[1], in.data(), 100), 0);
}

TEST(UIBatchSorting, ANonFlatElementKeepsItsPlaceAndRestartsTheGrid)
{
    // 0 and 3 could batch (same material and texture, apart) but 1 (tilted) lies between
    // them in hierarchy order, so 3 never moves before it.
    std::vector<RenderableUIInstruction> in = {SortBox(0, 0, 0, 10, 10, 1, 5), SortBox(1, 0, 0, 10, 10, 2, 6),
                                               SortBox(2, 0, 0, 10, 10, 1, 7), SortBox(3, 20, 20, 30, 30, 1, 9)};
    in[1].flat = false;
    EXPECT_EQ(SortedIndices(in), (std::vector<int>{0, 1, 2, 3}));
    // A placeholder behaves the same.
    in[1].flat = true;
    in[1].nestedCanvas = true;
    EXPECT_EQ(SortedIndices(in), (std::vector<int>{0, 1, 2, 3}));
}

TEST(UIBatchSorting, AMultiCellElementTakesTheLargestDepthOfItsCells)
{
    // Cell size 10: 0 sits in cell (0,0), 1 on top of it with another texture, 2 spans cells
    // (0,0) to (2,0) and overlaps 1; 3 lies in cell (2,0) only and overlaps 2.
    const std::vector<RenderableUIInstruction> in = {SortBox(0, 1, 1, 9, 9, 1, 5), SortBox(1, 2, 2, 8, 8, 1, 6),
                                                     SortBox(2, 5, 1, 25, 9, 1, 7), SortBox(3, 21, 1, 29, 9, 1, 7)};
    DepthSortGrid grid;
    EXPECT_EQ(grid.AddAndGetDepthFor(in[0], in.data(), 10), 0);
    EXPECT_EQ(grid.AddAndGetDepthFor(in[1], in.data(), 10), 1);
    EXPECT_EQ(grid.AddAndGetDepthFor(in[2], in.data(), 10), 2);
    // Registered in cell (2,0) with depth 2: 3 batches with it there.
    EXPECT_EQ(grid.AddAndGetDepthFor(in[3], in.data(), 10), 2);
}

TEST(UIBatchSorting, BucketSizeIsAtLeastOneAndTinyCellsStayFinite)
{
    EXPECT_EQ(CalculateBucketSize(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0)), 0.1f, 0), 1);
    EXPECT_EQ(CalculateBucketSize(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2000, 100, 0)), 0.1f, 120), 200);
    EXPECT_EQ(CalculateBucketSize(MinMaxAABB(), 0.1f, 120), 120);
    const std::vector<RenderableUIInstruction> in = {SortBox(0, -1e30f, 0, 1e30f, 1, 1, 5)};
    EXPECT_EQ(SortedIndices(in, 0), (std::vector<int>{0}));
}

TEST(UIBatchSorting, AWideElementIsSeenInEveryCellItSpansAtASmallBucketSize)
{
    // A normalized bucket size of 0.01 on a canvas 1,000 units wide: cells of 10, so the
    // background spans 100 cells per axis. The badge near its far corner, with a texture that
    // sorts first, lies on it and must still be drawn after it.
    const int bucket = CalculateBucketSize(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1000, 1000, 0)), 0.01f, 0);
    ASSERT_EQ(bucket, 10);
    const std::vector<RenderableUIInstruction> background = {SortBox(0, 0, 0, 1000, 1000, 1, 7),
                                                             SortBox(1, 900, 900, 910, 910, 1, 5)};
    EXPECT_EQ(SortedIndices(background, bucket), (std::vector<int>{0, 1}));
    // The same far beyond the grid's cells on the negative side, where they fold into its edge.
    const std::vector<RenderableUIInstruction> far = {SortBox(0, -5000, -5000, -3000, -3000, 1, 7),
                                                      SortBox(1, -3100, -3100, -3090, -3090, 1, 5)};
    EXPECT_EQ(SortedIndices(far, bucket), (std::vector<int>{0, 1}));
}

namespace
{
// A deterministic canvas of overlapping boxes with several materials, textures, clip
// rectangles and a few elements that keep their places, as the generation would sort it.
std::vector<RenderableUIInstruction> GeneratedCanvas(int count, uint32_t seed)
{
    TestSequence next(seed);
    std::vector<RenderableUIInstruction> in;
    for (int i = 0; i < count; ++i)
    {
        const float x = static_cast<float>(next() % 2000) - 500.0f;
        const float y = static_cast<float>(next() % 1500) - 300.0f;
        // Mostly small elements, some wide panels, a few zero-width ones.
        const uint32_t kind = next() % 16;
        const float w = kind == 0 ? 0.0f : kind < 3 ? static_cast<float>(200 + next() % 900) : 4.0f + next() % 60;
        const float h = kind < 3 ? static_cast<float>(100 + next() % 500) : 4.0f + next() % 60;
        const int material = 1 + static_cast<int>(next() % 3);
        const uint32_t texture = 1 + next() % 3;
        RenderableUIInstruction r = SortBox(i, x, y, x + w, y + h, material, texture);
        r.alphaOnlyTexture = next() % 7 == 0;
        r.clippingEnabled = next() % 5 == 0;
        r.clipRect = Rectf(static_cast<float>(next() % 2), 0, 100, 100);
        r.flat = next() % 97 != 0;
        r.nestedCanvas = next() % 211 == 0;
        in.push_back(r);
    }
    return in;
}

uint64_t OrderDigest(const std::vector<int>& order, uint64_t hash)
{
    for (int index : order)
    {
        hash ^= static_cast<uint32_t>(index);
        hash *= 1099511628211ull;
    }
    return hash;
}
} // namespace

// The draw order of a busy canvas at several cell sizes, from a fine grid that folds at its
// edges to one cell for everything: any faster sort must give exactly this order.
TEST(UIBatchSorting, AGeneratedCanvasKeepsItsDrawOrderAtEveryCellSize)
{
    uint64_t digest = 14695981039346656037ull;
    for (uint32_t seed : {1u, 2u, 3u})
    {
        const std::vector<RenderableUIInstruction> in = GeneratedCanvas(1500, seed);
        for (int bucket : {5, 40, 120, 100000})
        {
            const std::vector<int> order = SortedIndices(in, bucket);
            std::vector<int> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            for (int i = 0; i < static_cast<int>(sorted.size()); ++i)
                ASSERT_EQ(sorted[static_cast<size_t>(i)], i) << "every element once";
            digest = OrderDigest(order, digest);
        }
    }
    EXPECT_EQ(digest, 12187494663681795967ull);
}

// Instance IDs can be negative: a large canvas orders them as ints, ties kept in element order.
TEST(UIBatchSorting, NegativeMaterialIDsSortBeforePositiveOnesOnALargeCanvas)
{
    const int materials[4] = {-5, 3, -1, 0};
    std::vector<RenderableUIInstruction> in;
    for (int i = 0; i < 200; ++i)
    {
        const float x = static_cast<float>(i % 20) * 20, y = static_cast<float>(i / 20) * 20;
        in.push_back(SortBox(i, x, y, x + 10, y + 10, materials[i % 4], 1));
    }
    std::vector<int> expected;
    for (int m : {0, 2, 3, 1})
        for (int i = m; i < 200; i += 4)
            expected.push_back(i);
    EXPECT_EQ(SortedIndices(in), expected);
}

namespace
{
// The sort written out plainly: every cell an ordered map entry holding its boxes in insertion
// order, each box tested alone, the cell range found one scalar division at a time. Cells
// beyond 64 per axis fold into the edge cells, as the grid keeps unbounded boxes finite.
int PlainFloor(float q)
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

std::vector<int> PlainSortedIndices(const std::vector<RenderableUIInstruction>& in, int bucket)
{
    struct Placed
    {
        int index;
        int depth;
    };
    std::map<std::pair<int, int>, std::vector<Placed>> cells;
    std::vector<DepthSortEntry> entries;
    const float bf = static_cast<float>(std::max(bucket, 1));
    int base = 0, maxDepth = 0;
    const int count = static_cast<int>(in.size());
    for (int i = 0; i < count;)
    {
        const RenderableUIInstruction& r = in[static_cast<size_t>(i)];
        if (!r.flat || r.nestedCanvas)
        {
            int k = 0;
            for (;
                 i + k < count && (!in[static_cast<size_t>(i + k)].flat || in[static_cast<size_t>(i + k)].nestedCanvas);
                 ++k)
                entries.push_back(
                    DepthSortEntry{in[static_cast<size_t>(i + k)].index, maxDepth + 1 + k, 0, TextureID()});
            maxDepth += k + 1;
            i += k;
            cells.clear();
            base = maxDepth;
            continue;
        }
        const int x0 = PlainFloor(r.packedBox.low[0] / bf), y0 = PlainFloor(r.packedBox.low[1] / bf);
        const int x1 = -PlainFloor(-(r.packedBox.high[0] / bf)), y1 = -PlainFloor(-(r.packedBox.high[1] / bf));
        int depth = 0;
        std::vector<std::pair<int, int>> covered;
        if (x1 > x0 && y1 > y0)
        {
            auto fold = [](int c) { return std::min(std::max(c, -64), 64); };
            for (int x = fold(x0); x <= fold(x1 - 1); ++x)
                for (int y = fold(y0); y <= fold(y1 - 1); ++y)
                {
                    covered.emplace_back(x, y);
                    int top = -1;
                    std::vector<int> list;
                    for (const Placed& p : cells[{x, y}])
                    {
                        if (!in[static_cast<size_t>(p.index)].packedBox.Overlaps(r.packedBox) || p.depth < top)
                            continue;
                        if (p.depth > top)
                        {
                            list.clear();
                            top = p.depth;
                        }
                        list.push_back(p.index);
                    }
                    bool breaks = false;
                    for (int index : list)
                        breaks = breaks || BreaksBatch(in[static_cast<size_t>(index)], r);
                    depth = std::max(depth, list.empty() || breaks ? top + 1 : top);
                }
            for (const std::pair<int, int>& c : covered)
                cells[c].push_back(Placed{r.index, depth});
        }
        maxDepth = std::max(maxDepth, base + depth);
        entries.push_back(DepthSortEntry{r.index, base + depth, r.material, r.texture});
        ++i;
    }
    std::sort(entries.begin(), entries.end());
    std::vector<int> order;
    for (const DepthSortEntry& e : entries)
        order.push_back(e.index);
    return order;
}
} // namespace

// Boxes on cell edges and a hair off them, zero-sized, huge, infinite and NaN, many to a cell:
// the grid's grouped tests and four-at-once cell ranges give the order of the plain sort.
TEST(UIBatchSorting, HostileBoxesSortAsThePlainAlgorithmSortsThem)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int bucket : {1, 3, 7, 120})
    {
        TestSequence next(77u + static_cast<uint32_t>(bucket));
        const float b = static_cast<float>(bucket);
        auto coordinate = [&]() -> float
        {
            switch (next() % 12)
            {
            case 0:
                return nan;
            case 1:
                return -inf;
            case 2:
                return inf;
            case 3:
                return 1e30f;
            case 4:
                return static_cast<float>(static_cast<int>(next() % 40) - 20) * b; // on an edge
            case 5:
                return std::nextafter(static_cast<float>(static_cast<int>(next() % 40) - 20) * b, inf);
            case 6:
                return std::nextafter(static_cast<float>(static_cast<int>(next() % 40) - 20) * b, -inf);
            default:
                return static_cast<float>(next() % 4000) / 100.0f * b - 20.0f * b;
            }
        };
        std::vector<RenderableUIInstruction> in;
        for (int i = 0; i < 600; ++i)
        {
            float x0 = coordinate(), y0 = coordinate();
            // Mostly proper boxes a few cells wide; the rest take any two coordinates.
            float x1 = next() % 3 != 0 ? x0 + static_cast<float>(next() % 5) * b * 0.5f : coordinate();
            float y1 = next() % 3 != 0 ? y0 + static_cast<float>(next() % 5) * b * 0.5f : coordinate();
            const int material = 1 + static_cast<int>(next() % 2);
            const uint32_t texture = 1 + next() % 2;
            RenderableUIInstruction r = SortBox(i, x0, y0, x1, y1, material, texture);
            r.flat = next() % 150 != 0;
            in.push_back(r);
        }
        EXPECT_EQ(SortedIndices(in, bucket), PlainSortedIndices(in, bucket)) << "cell size " << bucket;
    }
}

// A crowded cell: more than 32 groups of sixteen boxes, so the grid tests its groups in more
// than one window, with overlaps both early and late in the list and in partly filled blocks.
TEST(UIBatchSorting, ACrowdedCellSortsAsThePlainAlgorithmSortsIt)
{
    for (int count : {515, 1000, 1037})
    {
        TestSequence next(9u + static_cast<uint32_t>(count));
        std::vector<RenderableUIInstruction> in;
        for (int i = 0; i < count; ++i)
        {
            // A strip of mostly separate boxes, now and then one across many earlier ones.
            const float x0 = static_cast<float>(next() % 3000) / 10.0f;
            const float w = next() % 20 == 0 ? 200.0f : 1.0f + static_cast<float>(next() % 30) / 10.0f;
            const float y0 = static_cast<float>(next() % 40);
            const int material = 1 + static_cast<int>(next() % 3);
            const uint32_t texture = 1 + next() % 2;
            in.push_back(SortBox(i, x0, y0, x0 + w, y0 + 2.0f, material, texture));
        }
        EXPECT_EQ(SortedIndices(in, 100000), PlainSortedIndices(in, 100000)) << count << " boxes";
    }
}

namespace
{
// A canvas's records with a kept order: records are changed in place, as the canvas's kept
// copy is, and each change hands the kept order what the record was.
struct KeptCanvas
{
    std::vector<RenderableUIInstruction> records;
    std::vector<int> spans;
    std::vector<KeptBatchOrder::Change> changes;
    KeptBatchOrder kept;
    BatchSortScratch scratch;
    int bucket = 100;

    KeptCanvas(std::vector<RenderableUIInstruction> in, int bucketSize) : records(std::move(in)), bucket(bucketSize)
    {
        spans.resize(records.size() * 4);
        for (size_t i = 0; i < records.size(); ++i)
            GridCellSpanFor(records[i].packedBox, bucket, &spans[i * 4]);
        kept.Sort(records.data(), Count(), bucket, scratch, spans.data());
    }
    int Count() const { return static_cast<int>(records.size()); }
    void Change(int i, RenderableUIInstruction now)
    {
        changes.push_back(KeptBatchOrder::Change{i, records[static_cast<size_t>(i)]});
        now.index = i;
        records[static_cast<size_t>(i)] = now;
        GridCellSpanFor(now.packedBox, bucket, &spans[static_cast<size_t>(i) * 4]);
    }
    void Move(int i, float x0, float y0, float x1, float y1)
    {
        RenderableUIInstruction now = records[static_cast<size_t>(i)];
        now.packedBox = VectorizedBox::FromMinMax(x0, y0, x1, y1);
        now.bounds = MinMaxAABB(Vector3f(x0, y0, 0), Vector3f(x1, y1, 0));
        Change(i, now);
    }
    // Brings the kept order up to date, or sorts anew when it refuses; true when it updated.
    bool Resort()
    {
        const bool updated = kept.Update(records.data(), Count(), bucket, spans.data(), changes.data(), changes.size());
        if (!updated)
            kept.Sort(records.data(), Count(), bucket, scratch, spans.data());
        changes.clear();
        return updated;
    }
    std::vector<int> KeptOrder() const { return std::vector<int>(kept.Order(), kept.Order() + records.size()); }
    std::vector<int> WholeSortOrder() const
    {
        std::vector<int> order(records.size());
        SortOrderForBatching(records.data(), Count(), order.data(), bucket);
        return order;
    }
};
} // namespace

// One change to a small canvas, each of a kind an update could get wrong: the kept order,
// brought up to date, is the order a whole sort gives, and the change did move something.
TEST(UIBatchSorting, AKeptOrderBroughtUpToDateIsTheOrderOfAWholeSort)
{
    struct Case
    {
        const char* what;
        std::vector<RenderableUIInstruction> before;
        int changed;
        RenderableUIInstruction after;
        int bucket;
    };
    RenderableUIInstruction clipped = SortBox(0, 0, 0, 10, 10, 1, 1);
    clipped.clippingEnabled = true;
    clipped.clipRect = Rectf(0, 0, 50, 50);
    RenderableUIInstruction alphaOnly = SortBox(0, 0, 0, 10, 10, 1, 1);
    alphaOnly.alphaOnlyTexture = true;
    const std::vector<Case> cases = {
        // The first element, another texture, moves onto the second: the second must rise,
        // which only a look at the later elements the new box overlaps finds.
        {"a move onto a later element",
         {SortBox(0, 100, 100, 110, 110, 1, 2), SortBox(1, 0, 0, 10, 10, 1, 1), SortBox(2, 50, 0, 60, 10, 1, 3)},
         0,
         SortBox(0, 5, 5, 15, 15, 1, 2),
         100},
        // It moves off: the second, unchanged, drops back to the first layer.
        {"a move off a later element",
         {SortBox(0, 5, 5, 15, 15, 1, 2), SortBox(1, 0, 0, 10, 10, 1, 1), SortBox(2, 50, 0, 60, 10, 1, 3)},
         0,
         SortBox(0, 100, 100, 110, 110, 1, 2),
         100},
        // 1 lies on 0 and 2 on 1 (textures alternate), 3 is a neighbour at depth 1: when 0
        // moves off, 1 drops and with it 2, which is unchanged and overlaps only 1.
        {"a drop that carries on to a neighbour's neighbour",
         {SortBox(0, 0, 0, 10, 10, 1, 1), SortBox(1, 5, 0, 15, 10, 1, 2), SortBox(2, 12, 0, 20, 10, 1, 1),
          SortBox(3, 60, 0, 70, 10, 1, 1), SortBox(4, 62, 0, 72, 10, 1, 9)},
         0,
         SortBox(0, 300, 300, 310, 310, 1, 1),
         100},
        // A retextured element, not moved: the later one on it no longer batches with it.
        {"a texture that breaks a batch",
         {SortBox(0, 0, 0, 10, 10, 1, 1), SortBox(1, 5, 5, 15, 15, 1, 1), SortBox(2, 50, 0, 60, 10, 1, 1)},
         0,
         SortBox(0, 0, 0, 10, 10, 1, 2),
         100},
        // A material that now sorts last, at the same depth: only its place changes.
        {"a material alone",
         {SortBox(0, 0, 0, 10, 10, 1, 1), SortBox(1, 50, 0, 60, 10, 2, 1), SortBox(2, 80, 0, 90, 10, 3, 1)},
         0,
         SortBox(0, 0, 0, 10, 10, 5, 1),
         100},
        {"clipping turned on",
         {SortBox(0, 0, 0, 10, 10, 1, 1), SortBox(1, 5, 5, 15, 15, 1, 1), SortBox(2, 50, 0, 60, 10, 1, 1)},
         0,
         clipped,
         100},
        {"an alpha-only texture",
         {SortBox(0, 0, 0, 10, 10, 1, 1), SortBox(1, 5, 5, 15, 15, 1, 1), SortBox(2, 50, 0, 60, 10, 1, 1)},
         0,
         alphaOnly,
         100},
        // Cells of 10: the element moves from cell (0,0) into cell (3,0) onto a later one,
        // whose other cell it shares with an element at depth 1.
        {"a move into other cells",
         {SortBox(0, 1, 1, 9, 9, 1, 2), SortBox(1, 31, 1, 39, 9, 1, 1), SortBox(2, 35, 1, 45, 9, 1, 2),
          SortBox(3, 41, 1, 49, 9, 1, 1)},
         0,
         SortBox(0, 32, 2, 38, 8, 1, 2),
         10},
        // The last element changes: nothing after it, its own depth and place alone.
        {"the last element onto an earlier one",
         {SortBox(0, 0, 0, 10, 10, 1, 1), SortBox(1, 50, 0, 60, 10, 1, 1), SortBox(2, 80, 0, 90, 10, 1, 0)},
         2,
         SortBox(2, 5, 5, 15, 15, 1, 0),
         100},
    };
    for (const Case& c : cases)
    {
        KeptCanvas canvas(c.before, c.bucket);
        const std::vector<int> before = canvas.KeptOrder();
        ASSERT_EQ(before, canvas.WholeSortOrder()) << c.what;
        canvas.Change(c.changed, c.after);
        EXPECT_TRUE(canvas.Resort()) << c.what;
        EXPECT_EQ(canvas.KeptOrder(), canvas.WholeSortOrder()) << c.what;
        EXPECT_NE(canvas.KeptOrder(), before) << c.what << ": the case should change the order";
    }
}

// A crowded canvas changed over many frames at three cell sizes: moves near and far (new and
// lost overlaps, other cells), retextures, new materials, clips, alpha-only flips, changes
// that change nothing the sort reads, one element changed twice, a frame that tilts an element
// out of the plane and one that puts it back, a frame of many changes. After every frame the
// kept order is the order of a whole sort of the same records.
TEST(UIBatchSorting, AKeptOrderFollowsManyFramesOfChangesAsAWholeSort)
{
    for (int bucket : {7, 40, 120})
    {
        TestSequence next(21u + static_cast<uint32_t>(bucket));
        auto box = [&](int i)
        {
            const float x = static_cast<float>(next() % 400);
            const float y = static_cast<float>(next() % 300);
            const float w = next() % 20 == 0 ? 150.0f : 4.0f + static_cast<float>(next() % 30);
            const float h = 4.0f + static_cast<float>(next() % 30);
            const int material = 1 + static_cast<int>(next() % 2);
            const uint32_t texture = 1 + next() % 3;
            return SortBox(i, x, y, x + w, y + h, material, texture);
        };
        std::vector<RenderableUIInstruction> in;
        for (int i = 0; i < 500; ++i)
            in.push_back(box(i));
        KeptCanvas canvas(in, bucket);
        ASSERT_EQ(canvas.KeptOrder(), canvas.WholeSortOrder());
        int updated = 0;
        std::vector<int> previous = canvas.KeptOrder();
        int orderChanges = 0;
        for (int frame = 0; frame < 80; ++frame)
        {
            const int changes = frame == 40 ? 120 : 1 + static_cast<int>(next() % 5);
            for (int c = 0; c < changes; ++c)
            {
                const int i = static_cast<int>(next() % 500);
                RenderableUIInstruction now = canvas.records[static_cast<size_t>(i)];
                const float dx = static_cast<float>(static_cast<int>(next() % 21) - 10);
                switch (next() % 8)
                {
                case 0:
                case 1:
                    canvas.Move(i, now.packedBox.low[0] + dx, now.packedBox.low[1] + dx,
                                -now.packedBox.low[2] + dx, -now.packedBox.low[3] + dx);
                    continue;
                case 2:
                    now = box(i);
                    break;
                case 3:
                    now.texture = TextureID(1 + next() % 3);
                    break;
                case 4:
                    now.material = 1 + static_cast<int>(next() % 3);
                    break;
                case 5:
                    now.clippingEnabled = !now.clippingEnabled;
                    now.clipRect = Rectf(static_cast<float>(next() % 2), 0, 100, 100);
                    break;
                case 6:
                    now.alphaOnlyTexture = !now.alphaOnlyTexture;
                    break;
                default:
                    // Changed, but in nothing the sort reads.
                    now.translation[0] += 1.0f;
                    break;
                }
                canvas.Change(i, now);
                if (c == 0 && frame % 7 == 3)
                {
                    // The same element again in the same frame.
                    canvas.Move(i, 0, 0, 20, 20);
                }
            }
            if (frame == 20 || frame == 21)
            {
                RenderableUIInstruction now = canvas.records[250];
                now.flat = frame == 21;
                canvas.Change(250, now);
            }
            const bool wasUpdated = canvas.Resort();
            updated += wasUpdated ? 1 : 0;
            ASSERT_EQ(canvas.KeptOrder(), canvas.WholeSortOrder()) << "cell size " << bucket << ", frame " << frame;
            orderChanges += canvas.KeptOrder() != previous ? 1 : 0;
            previous = canvas.KeptOrder();
            if (frame == 20 || frame == 21 || frame == 40)
            {
                EXPECT_FALSE(wasUpdated) << "frame " << frame << " needs a whole sort";
            }
        }
        // Most frames were brought up to date, and most of those moved something.
        EXPECT_GE(updated, 70) << "cell size " << bucket;
        EXPECT_GE(orderChanges, 40) << "cell size " << bucket;
    }
}

// An update refuses what it cannot follow, and a refused order stays refused until sorted.
TEST(UIBatchSorting, AKeptOrderRefusesAnotherCountCellSizeOrAPlaceholder)
{
    const std::vector<RenderableUIInstruction> in = {SortBox(0, 0, 0, 10, 10, 1, 1), SortBox(1, 5, 5, 15, 15, 1, 2)};
    KeptCanvas canvas(in, 100);
    EXPECT_TRUE(canvas.kept.IsValid());
    EXPECT_FALSE(canvas.kept.Update(canvas.records.data(), 1, 100, canvas.spans.data(), nullptr, 0));
    EXPECT_FALSE(canvas.kept.Update(canvas.records.data(), 2, 100, canvas.spans.data(), nullptr, 0))
        << "still refused after a refusal";
    canvas.kept.Sort(canvas.records.data(), 2, 100, canvas.scratch, canvas.spans.data());
    EXPECT_FALSE(canvas.kept.Update(canvas.records.data(), 2, 50, canvas.spans.data(), nullptr, 0));
    canvas.kept.Sort(canvas.records.data(), 2, 100, canvas.scratch, canvas.spans.data());
    RenderableUIInstruction placeholder = canvas.records[1];
    placeholder.nestedCanvas = true;
    canvas.Change(1, placeholder);
    EXPECT_FALSE(canvas.Resort());
    EXPECT_FALSE(canvas.kept.IsValid()) << "a sort of a canvas with a placeholder keeps no order";
    EXPECT_EQ(canvas.KeptOrder(), canvas.WholeSortOrder());
}
