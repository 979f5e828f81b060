/*
 * Takes dtPathQueue through the life of a request, then checks dtProximityGrid against hand-made
 * layouts and a brute-force scan. A request returns a handle, updates advance its search by a
 * number of iterations, and its status is polled until it succeeds or fails. Collecting the result
 * frees the slot, and a result left alone expires after a few updates. The grid is initialised
 * once, given a cell size, filled with boxes and then queried. It stores one entry per covered
 * cell, so both the pool limit and the removal of duplicate ids depend on how many cells a box
 * spans.
 */
#include "Runtime/AI/Internal/Crowd/PathQueue.h"

#include "Runtime/AI/Internal/Crowd/ProximityGrid.h"
#include "Runtime/AI/Internal/Crowd/Tests/CrowdTestWorld.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace PathQueueTests
{
using CrowdTestWorld::Floor;
using CrowdTestWorld::World;

class PathQueueTest : public NavMeshAllocFixture
{
};

// Runs the slot until its search is done; the number of updates it took.
int RunToEnd(dtPathQueue& queue, uint32_t ref, int iterations)
{
    // The cap turns a search that never finishes into a failed check in the caller instead of a
    // hang.
    int updates = 0;
    while (updates < 10000)
    {
        // The status is read before updating, so the loop stops at the first finished state.
        // Further updates would count towards the expiry of an uncollected result.
        const NavStatus status = queue.getRequestStatus(ref);
        if (NavStatusSucceeded(status) || NavStatusFailed(status))
            break;
        queue.update(iterations, nullptr);
        ++updates;
    }
    return updates;
}

TEST_F(PathQueueTest, IdsCountUpAndSkipZeroWhenTheyWrap)
{
    World w(Floor(4, 1));
    dtPathQueue queue;
    ASSERT_TRUE(queue.init(8, 64, w.mesh.mesh));
    const auto a = w.centre(0, 0), b = w.centre(3, 0);
    dtQueryFilter filter;
    // Handles start at 1, because 0 is the answer for a refused request, as the next line shows.
    EXPECT_EQ(queue.request(w.cell(0, 0), w.cell(3, 0), a.data(), b.data(), &filter, false), 1u);
    EXPECT_EQ(queue.request(w.cell(0, 0), w.cell(3, 0), a.data(), b.data(), &filter, false), 0u) << "slot busy";
    queue.clear();
    // The counter is set to the largest 32-bit value, so the handle after it would wrap to 0. The
    // last request must get 1 instead, or it would look refused.
    queue.setNextHandle(0xFFFFFFFFu);
    EXPECT_EQ(queue.request(w.cell(0, 0), w.cell(3, 0), a.data(), b.data(), &filter, false), 0xFFFFFFFFu);
    queue.clear();
    EXPECT_EQ(queue.request(w.cell(0, 0), w.cell(3, 0), a.data(), b.data(), &filter, false), 1u);
}

TEST_F(PathQueueTest, AnUncollectedResultSurvivesTwoMoreUpdates)
{
    World w(Floor(8, 1));
    dtPathQueue queue;
    ASSERT_TRUE(queue.init(8, 64, w.mesh.mesh));
    const auto a = w.centre(0, 0), b = w.centre(7, 0);
    dtQueryFilter filter;
    const uint32_t ref = queue.request(w.cell(0, 0), w.cell(7, 0), a.data(), b.data(), &filter, false);
    // A status of 0 is neither success, failure nor in progress: the request is only waiting.
    EXPECT_EQ(queue.getRequestStatus(ref), 0u) << "not started before an update";
    RunToEnd(queue, ref, 100);
    ASSERT_TRUE(NavStatusSucceeded(queue.getRequestStatus(ref)));
    // The result was finished by the last update inside RunToEnd, so these are the first and
    // second updates it has to survive. Reading its status and size does not collect it.
    for (int i = 0; i < 2; ++i)
    {
        queue.update(100, nullptr);
        EXPECT_TRUE(NavStatusSucceeded(queue.getRequestStatus(ref))) << i;
        EXPECT_EQ(queue.getRequestPathSize(ref), 8);
    }
    int done = -1;
    // The third update frees the slot. The count starts at -1, so reading 0 shows that it was
    // written and that no search work was done.
    queue.update(100, &done);
    EXPECT_EQ(done, 0);
    // The expired handle now gives the plain failure status, and collecting through it fails in
    // the same way.
    EXPECT_EQ(queue.getRequestStatus(ref), kNavFailure);
    EXPECT_EQ(queue.getRequestPathSize(ref), 0);
    uint64_t path[8];
    int count = -1, stamp = -1;
    float end[3];
    EXPECT_EQ(queue.getPathResult(ref, path, &count, end, &stamp, nullptr, 8), kNavFailure);
    EXPECT_NE(queue.request(w.cell(0, 0), w.cell(7, 0), a.data(), b.data(), &filter, false), 0u) << "slot free";
}

// Stale marking reaches a search only while it runs; running out of nodes gives stamp 0 as well.
TEST_F(PathQueueTest, StampIsZeroForStaleOrOutOfNodesSearches)
{
    struct Case
    {
        const char* name;
        // Size of the node pool. Four nodes cannot cover a path over 16 cells, so that search has
        // to stop early.
        int nodes;
        int iterations;
        bool markWhileRunning;
        bool markAfter;
        bool stampZero;
    } cases[] = {
        {"fresh", 512, 1000, false, false, false},
        {"marked while running", 512, 1, true, false, true},
        {"marked after finishing", 512, 1000, false, true, false},
        {"out of nodes", 4, 1000, false, false, true},
    };
    for (const Case& c : cases)
    {
        World w(Floor(16, 1));
        dtPathQueue queue;
        ASSERT_TRUE(queue.init(8, c.nodes, w.mesh.mesh));
        const auto a = w.centre(0, 0), b = w.centre(15, 0);
        dtQueryFilter filter;
        // A new queue for each case keeps marks and results from leaking into the next one.
        const uint32_t ref = queue.request(w.cell(0, 0), w.cell(15, 0), a.data(), b.data(), &filter, false);
        // With 1 iteration the search is still under way after this update, which the marked case
        // needs. With 1000 it is finished, so a later mark comes too late.
        queue.update(c.iterations, nullptr);
        if (c.markWhileRunning)
        {
            ASSERT_TRUE(NavStatusInProgress(queue.getRequestStatus(ref))) << c.name;
            queue.setStaleInProgress(ref);
        }
        RunToEnd(queue, ref, c.iterations);
        ASSERT_TRUE(NavStatusSucceeded(queue.getRequestStatus(ref))) << c.name;
        if (c.markAfter)
            queue.setStaleInProgress(ref);
        // Running out of nodes is an extra bit on a successful status, so a caller that tests only
        // for success would not notice it.
        EXPECT_EQ(NavStatusHas(queue.getRequestStatus(ref), kNavOutOfNodes), c.nodes == 4) << c.name;
        uint64_t path[32];
        int count = 0, stamp = -1;
        float end[3];
        queue.getPathResult(ref, path, &count, end, &stamp, nullptr, 32);
        // A stamp of 0 is how the caller learns that the result should not be taken as current.
        // Otherwise the stamp is the mesh's own.
        EXPECT_EQ(stamp == 0, c.stampZero) << c.name;
        if (!c.stampZero)
        {
            EXPECT_EQ(stamp, w.mesh.mesh->getChangeStamp()) << c.name;
        }
        // The end is the requested position even when the nodes ran out and the search could not
        // get there.
        EXPECT_EQ(end[0], b[0]) << c.name;
    }
}

TEST_F(PathQueueTest, ResultBufferGrowsInStepsAndCopiesAtMostMaxPath)
{
    World w(Floor(25, 1));
    dtPathQueue queue;
    ASSERT_TRUE(queue.init(8, 256, w.mesh.mesh));
    const auto a = w.centre(0, 0), b = w.centre(24, 0);
    dtQueryFilter filter;
    const uint32_t ref = queue.request(w.cell(0, 0), w.cell(24, 0), a.data(), b.data(), &filter, false);
    RunToEnd(queue, ref, 1000);
    EXPECT_EQ(queue.getRequestPathSize(ref), 25);
    // Zeroed first, so that the check of entry 10 can tell an untouched entry from a written one.
    uint64_t path[25] = {};
    int count = 0, stamp = 0;
    float end[3];
    // Only the first 10 of 25 polygons are copied and the call still reports success. The other 15
    // cannot be fetched afterwards, since this call also gives up the slot.
    const NavStatus status = queue.getPathResult(ref, path, &count, end, &stamp, nullptr, 10);
    EXPECT_TRUE(NavStatusSucceeded(status));
    EXPECT_EQ(count, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(path[i], w.cell(i, 0)) << i;
    EXPECT_EQ(path[10], 0u) << "nothing beyond maxPath is written";
    EXPECT_EQ(queue.getRequestStatus(ref), kNavFailure) << "collecting frees the slot";
}

TEST_F(PathQueueTest, FailedSearchKeepsItsFailureUntilCollected)
{
    World w(Floor(4, 1));
    dtPathQueue queue;
    ASSERT_TRUE(queue.init(8, 64, w.mesh.mesh));
    const auto a = w.centre(0, 0);
    dtQueryFilter filter;
    filter.setIncludeMask(2); // the tool's polygons carry flag 1 only
    // The target's position is the start's centre. It plays no part here, because the filter
    // already refuses the polygons.
    const uint32_t ref = queue.request(w.cell(0, 0), w.cell(3, 0), a.data(), a.data(), &filter, false);
    queue.update(10, nullptr);
    EXPECT_TRUE(NavStatusFailed(queue.getRequestStatus(ref)));
    // A second update must not restart the search or change its outcome.
    queue.update(10, nullptr);
    EXPECT_TRUE(NavStatusFailed(queue.getRequestStatus(ref)));
    uint64_t path[4];
    int count = -1, stamp = 0;
    float end[3];
    // An unknown handle reports failure too, so the status alone does not prove that the slot
    // still holds the request. A successful collection with no polygons does.
    EXPECT_TRUE(NavStatusSucceeded(queue.getPathResult(ref, path, &count, end, &stamp, nullptr, 4)));
    EXPECT_EQ(count, 0);
}

// The record of a search: every touched node once; following parents from any node ends at the
// start's node without a cycle.
TEST_F(PathQueueTest, QueryRecordParentsFormATreeRootedAtTheStart)
{
    World w(Floor(8, 8, {{3, 2}, {3, 3}, {3, 4}, {3, 5}, {4, 5}}));
    dtPathQueue queue;
    ASSERT_TRUE(queue.init(8, 512, w.mesh.mesh));
    const auto a = w.centre(1, 4), b = w.centre(6, 3);
    dtQueryFilter filter;
    // The last argument asks the queue to record the search. The other tests pass false and get no
    // record.
    const uint32_t ref = queue.request(w.cell(1, 4), w.cell(6, 3), a.data(), b.data(), &filter, true);
    RunToEnd(queue, ref, 1000);
    dtPathQueryInfo info;
    info.setAgentIdx(3); // no record yet: nothing to set
    uint64_t path[64];
    int count = 0, stamp = 0;
    float end[3];
    ASSERT_TRUE(NavStatusSucceeded(queue.getPathResult(ref, path, &count, end, &stamp, &info, 64)));
    const dtPathQueryData* data = info.get();
    ASSERT_NE(data, nullptr);
    // The index is 0 and not 3, so the value set on the empty info was not remembered.
    EXPECT_EQ(data->agentIndex, 0);
    EXPECT_EQ(data->startRef, w.cell(1, 4));
    EXPECT_EQ(data->endRef, w.cell(6, 3));
    // More nodes than path polygons means that the record also holds places the search touched and
    // did not use.
    ASSERT_GT(data->nodeCount, count);
    int roots = 0;
    for (int i = 0; i < data->nodeCount; ++i)
    {
        int node = i, steps = 0;
        // A chain without a cycle has fewer steps than there are nodes. The limit lets a cyclic
        // one run to nodeCount + 1 steps, which ends the loop and fails the check after it.
        while (data->nodeParents[node] != -1 && steps <= data->nodeCount)
        {
            // The parent is checked against both bounds before it is used as the next index.
            ASSERT_GE(data->nodeParents[node], 0);
            ASSERT_LT(data->nodeParents[node], data->nodeCount);
            node = data->nodeParents[node];
            ++steps;
        }
        ASSERT_LE(steps, data->nodeCount) << "cycle from node " << i;
        // The root is the start node, which sits at the start position.
        EXPECT_EQ(data->nodePositions[3 * node], a[0]) << i;
        // Positions are three floats per node, so x is at 3 * node and z at 3 * node + 2.
        EXPECT_EQ(data->nodePositions[3 * node + 2], a[2]) << i;
        // This looks at node i itself and not at the end of its chain. Otherwise the root would be
        // counted once for each node.
        roots += data->nodeParents[i] == -1 ? 1 : 0;
    }
    EXPECT_EQ(roots, 1);
    // A copy is its own record, with the same nodes.
    dtPathQueryInfo copy;
    copy.copyFrom(info);
    ASSERT_NE(copy.get(), nullptr);
    // Separate storage, so each info can release its own record without touching the other's.
    EXPECT_NE(copy.get(), info.get());
    EXPECT_EQ(copy.get()->nodeCount, data->nodeCount);
    EXPECT_TRUE(std::equal(data->nodeParents, data->nodeParents + data->nodeCount, copy.get()->nodeParents));
    // The queue keeps no record after handing it over.
    dtPathQueryInfo again;
    // The first collection freed the slot, so the handle is unknown and the info passed here stays
    // empty.
    EXPECT_EQ(queue.getPathResult(ref, path, &count, end, &stamp, &again, 64), kNavFailure);
    EXPECT_EQ(again.get(), nullptr);
}

// ---- proximity grid ----

class ProximityGridTest : public NavMeshAllocFixture
{
};

TEST_F(ProximityGridTest, PoolAndBucketSizes)
{
    struct Case
    {
        // The pool is the request capped at 65535, and the bucket count is the next power of two
        // that is not smaller: 100 gives 128, 65535 gives 65536, and 1 stays 1.
        int request, pool, buckets;
    } cases[] = {{100, 100, 128}, {128, 128, 128}, {100000, 65535, 65536}, {1, 1, 1}};
    for (const Case& c : cases)
    {
        dtProximityGrid* grid = dtAllocProximityGrid();
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(grid->init(c.request));
        EXPECT_EQ(grid->getPoolSize(), c.pool) << c.request;
        EXPECT_EQ(grid->getBucketCount(), c.buckets) << c.request;
        int bounds[4];
        // An empty grid has its bounds inside out, with the minimum above the maximum. The first
        // item then sets both sides by plain min and max, and a query clamped to them covers no
        // cell.
        grid->getBounds(bounds);
        EXPECT_EQ(bounds[0], 65535);
        EXPECT_EQ(bounds[2], -65535);
        dtFreeProximityGrid(grid);
    }
    dtFreeProximityGrid(nullptr);
}

TEST_F(ProximityGridTest, QueryVisitsThreeByThreeCellsInASpiralFromTheMiddle)
{
    dtProximityGrid grid;
    ASSERT_TRUE(grid.init(64));
    grid.resetCellSize(1.0f, 1.0f);
    // One item per cell of x, z in 4..6; its id names its cell.
    for (int z = 4; z <= 6; ++z)
        for (int x = 4; x <= 6; ++x)
        {
            // The box keeps a quarter cell away from each border, so it takes up exactly one cell.
            const float b[4] = {x + 0.25f, z + 0.25f, x + 0.75f, z + 0.75f};
            grid.addItem(z * 10 + x, b);
        }
    // The query spans cells 4 to 6 on both axes, so the middle cell is (5, 5) and its id is 55.
    const float query[4] = {4.5f, 4.5f, 6.5f, 6.5f};
    uint16_t ids[16];
    ASSERT_EQ(grid.queryItems(query, ids, 16), 9);
    // Offsets from the middle cell, x before z. The ids come out as 55, 56, 66, 65, 64, 54, 44,
    // 45, 46.
    const int expected[9][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ids[i], (5 + expected[i][1]) * 10 + 5 + expected[i][0]) << i;
    // Full after 4: the middle and its first three neighbours in that order.
    ASSERT_EQ(grid.queryItems(query, ids, 4), 4);
    EXPECT_EQ(ids[3], 65);
}

TEST_F(ProximityGridTest, AnItemOverSeveralCellsIsReturnedOnce)
{
    dtProximityGrid grid;
    ASSERT_TRUE(grid.init(64));
    grid.resetCellSize(2.0f, 2.0f);
    const float item[4] = {1.0f, 1.0f, 3.0f, 3.0f}; // cells (0..1, 0..1)
    grid.addItem(7, item);
    // The count is of entries and not of items: one box over 2 by 2 cells uses four of the pool's
    // places.
    EXPECT_EQ(grid.getItemCount(), 4);
    const float query[4] = {-1.0f, -1.0f, 5.0f, 5.0f};
    uint16_t ids[8];
    ASSERT_EQ(grid.queryItems(query, ids, 8), 1);
    EXPECT_EQ(ids[0], 7);
    // 2.5 / 2 lies in cell 1, so this query sees only the item's last cell. The item must be found
    // through any cell it covers, not just its first.
    const float single[4] = {2.5f, 2.5f, 2.6f, 2.6f};
    ASSERT_EQ(grid.queryItems(single, ids, 8), 1);
    // Cells 5 and 6, beyond the cells in use.
    const float outside[4] = {10.0f, 10.0f, 12.0f, 12.0f};
    EXPECT_EQ(grid.queryItems(outside, ids, 8), 0);
}

TEST_F(ProximityGridTest, FullPoolDropsTheRestWithOneWarning)
{
    // The log capture has to exist before the grid overflows, or the warning would not be counted.
    CrowdTestWorld::LogLines log;
    dtProximityGrid grid;
    ASSERT_TRUE(grid.init(3));
    grid.resetCellSize(1.0f, 1.0f);
    const float big[4] = {0.5f, 0.5f, 1.5f, 1.5f}; // 4 cells
    // The first box fills the pool with three of its four cells and drops one. The second drops
    // all four, which makes five dropped and still a single warning.
    grid.addItem(1, big);
    grid.addItem(2, big);
    EXPECT_EQ(grid.getItemCount(), 3);
    EXPECT_EQ(grid.getDroppedCount(), 5);
    EXPECT_EQ(log.Count("Crowd proximity grid is full; some neighbours are ignored"), 1);
    grid.resetCellSize(1.0f, 1.0f);
    // Four cells do not fit into three places even in an emptied grid, so this overflows again.
    // Setting the cell size must not bring the warning back.
    grid.addItem(1, big);
    EXPECT_EQ(log.Count("Crowd proximity grid is full"), 1) << "once per grid";
}

// 2,000 random boxes against a brute-force overlap of cell ranges.
TEST_F(ProximityGridTest, QueriesMatchABruteForceScan)
{
    std::mt19937 rng(198);
    std::uniform_real_distribution<float> pos(-40.0f, 40.0f);
    std::uniform_real_distribution<float> size(0.1f, 2.5f);
    const float cell = 1.5f;
    struct Box
    {
        int minX, minZ, maxX, maxZ;
    };
    auto cells = [&](const float* b) {
        // Rounding has to go down for negative coordinates as well. -0.5 / 1.5 is about -0.33 and
        // belongs to cell -1, while a plain cast would give 0 and merge two cells.
        return Box{int(std::floor(b[0] / cell)), int(std::floor(b[1] / cell)), int(std::floor(b[2] / cell)),
                   int(std::floor(b[3] / cell))};
    };
    dtProximityGrid grid;
    // A box is less than 5 units wide and so covers at most 5 cells per axis, 25 in all. 2000
    // boxes need at most 50000 entries, so nothing can be dropped.
    ASSERT_TRUE(grid.init(65535));
    grid.resetCellSize(cell, cell);
    std::vector<Box> items;
    for (int i = 0; i < 2000; ++i)
    {
        const float x = pos(rng), z = pos(rng), r = size(rng);
        const float b[4] = {x - r, z - r, x + r, z + r};
        // The id is the index into items, which is how results are looked up later.
        grid.addItem(i, b);
        items.push_back(cells(b));
    }
    ASSERT_EQ(grid.getDroppedCount(), 0);
    for (int q = 0; q < 300; ++q)
    {
        const float x = pos(rng), z = pos(rng), r = size(rng) * 2.0f;
        const float b[4] = {x - r, z - r, x + r, z + r};
        // The query's cells, clamped to the cells in use as the grid does.
        Box qc = cells(b);
        int used[4];
        grid.getBounds(used);
        // Clamping does not change which items overlap, since they all lie within the used cells.
        // It does shift the middle cell, and the rings below are measured from there.
        qc = Box{std::max(qc.minX, used[0]), std::max(qc.minZ, used[1]), std::min(qc.maxX, used[2]),
                 std::min(qc.maxZ, used[3])};
        std::set<int> expected;
        for (int i = 0; i < 2000; ++i)
        {
            const Box& it = items[size_t(i)];
            // The overlap is tested on cell indices with both ends included. Two boxes that do not
            // touch still match when they share a cell.
            if (it.minX <= qc.maxX && it.maxX >= qc.minX && it.minZ <= qc.maxZ && it.maxZ >= qc.minZ)
                expected.insert(i);
        }
        // Room for each item, so this query is not cut short and can be compared in full.
        uint16_t ids[2000];
        const int n = grid.queryItems(b, ids, 2000);
        std::set<int> got(ids, ids + n);
        EXPECT_EQ(got.size(), size_t(n)) << "no id twice";
        EXPECT_EQ(got, expected) << q;
        // With room for a few: the items of the rings nearest the middle cell.
        const int midX = (qc.minX + qc.maxX) / 2, midZ = (qc.minZ + qc.maxZ) / 2;
        // An item's ring is the smallest larger-axis distance from the middle to a cell it shares
        // with the query. With the middle at (5, 5), an item over cells 6 and 7 of row 5 is in
        // ring 1.
        auto ring = [&](const Box& it) {
            int best = 1 << 30;
            for (int cz = std::max(it.minZ, qc.minZ); cz <= std::min(it.maxZ, qc.maxZ); ++cz)
                for (int cx = std::max(it.minX, qc.minX); cx <= std::min(it.maxX, qc.maxX); ++cx)
                    best = std::min(best, std::max(std::abs(cx - midX), std::abs(cz - midZ)));
            return best;
        };
        const int few = grid.queryItems(b, ids, 5);
        ASSERT_EQ(few, std::min<int>(5, int(expected.size())));
        int furthest = 0;
        std::set<int> kept(ids, ids + few);
        for (int id : kept)
        {
            // Checked first, because the id is used as an index on the next line.
            ASSERT_TRUE(expected.count(id));
            furthest = std::max(furthest, ring(items[size_t(id)]));
        }
        for (int id : expected)
        {
            if (!kept.count(id))
            {
                // An item left out may be in the same ring as the farthest one kept, but not in a
                // nearer ring. The order within a ring is left open here.
                EXPECT_GE(ring(items[size_t(id)]), furthest) << q << " id " << id;
            }
        }
    }
}
} // namespace PathQueueTests
