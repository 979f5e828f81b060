#include "Runtime/Utilities/PlaneColliderCache.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct Entry
{
    Plane plane;
    int first = -1;
    int second = -1;
};

bool FindEntry(const PlaneColliderCache_dense_hashmap& cache, const Vector3f& position, const Vector3f& normal,
               Entry& out, float cellSize = 1.0f)
{
    return cache.Find(position, normal, out.plane, out.first, out.second, cellSize);
}

void ExpectEntry(const Entry& e, float distance, int first, int second)
{
    EXPECT_EQ(e.plane.distance, distance);
    EXPECT_EQ(e.first, first);
    EXPECT_EQ(e.second, second);
}

TEST(PlaneColliderCache, FindOnAnEmptyCacheMissesAndLeavesTheOutputsAlone)
{
    PlaneColliderCache_dense_hashmap cache;
    Entry e;
    e.plane = Plane(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_FALSE(FindEntry(cache, Vector3f(0.5f, 0.5f, 0.5f), Vector3f(1.0f, 0.0f, 0.0f), e));
    EXPECT_EQ(e.plane.normal, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(e.plane.distance, 4.0f);
    EXPECT_EQ(e.first, -1);
    EXPECT_EQ(e.second, -1);
}

TEST(PlaneColliderCache, ReplaceStoresAllOfTheEntryAndOverwritesTheSameKey)
{
    PlaneColliderCache_dense_hashmap cache;
    EXPECT_TRUE(cache.Replace(Vector3f(0.2f, 0.3f, 0.4f), Vector3f(0.0f, 1.0f, 0.0f), Plane(0.0f, 1.0f, 0.0f, -0.25f),
                              11, 12, 1.0f));
    Entry e;
    ASSERT_TRUE(FindEntry(cache, Vector3f(0.2f, 0.3f, 0.4f), Vector3f(0.0f, 1.0f, 0.0f), e));
    EXPECT_EQ(e.plane.normal, Vector3f(0.0f, 1.0f, 0.0f));
    ExpectEntry(e, -0.25f, 11, 12);

    // Another point of the cell, another normal of the +y class: the same entry.
    EXPECT_TRUE(cache.Replace(Vector3f(0.9f, 3.5f, 0.1f), Vector3f(0.1f, 0.8f, 0.3f), Plane(0.0f, 0.8f, 0.6f, 2.0f), 21,
                              22, 1.0f));
    ASSERT_TRUE(FindEntry(cache, Vector3f(0.2f, 0.3f, 0.4f), Vector3f(0.0f, 1.0f, 0.0f), e));
    EXPECT_EQ(e.plane.normal, Vector3f(0.0f, 0.8f, 0.6f));
    ExpectEntry(e, 2.0f, 21, 22);
}

TEST(PlaneColliderCache, KeysFollowTheCellAndTheDirectionClass)
{
    const struct Case
    {
        const char* name;
        Vector3f storedAt, storedNormal, askedAt, askedNormal;
        float cellSize;
        bool shared;
    } cases[] = {
        {"y cells are four wide", {0, 0.5f, 0}, {0, 1, 0}, {0, 3.9f, 0}, {0, 1, 0}, 1.0f, true},
        {"y 4.0 is the next cell", {0, 0.5f, 0}, {0, 1, 0}, {0, 4.0f, 0}, {0, 1, 0}, 1.0f, false},
        {"x cells are one wide", {0.5f, 0, 0}, {0, 1, 0}, {1.0f, 0, 0}, {0, 1, 0}, 1.0f, false},
        {"z cells are one wide", {0, 0, 0.5f}, {0, 1, 0}, {0, 0, 1.5f}, {0, 1, 0}, 1.0f, false},
        {"negative coordinates floor down", {-0.5f, 0, 0}, {0, 1, 0}, {0.5f, 0, 0}, {0, 1, 0}, 1.0f, false},
        {"one negative cell", {-0.1f, 0, 0}, {0, 1, 0}, {-0.9f, 0, 0}, {0, 1, 0}, 1.0f, true},
        {"cell size scales cells", {0.5f, 0, 0}, {0, 1, 0}, {1.9f, 7.9f, 0}, {0, 1, 0}, 2.0f, true},
        {"+x and -x differ", {0.5f, 0.5f, 0.5f}, {1, 0, 0}, {0.5f, 0.5f, 0.5f}, {-1, 0, 0}, 1.0f, false},
        {"zero normal is -x", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {-1, 0, 0}, 1.0f, true},
        {"x wins a tie with y", {0.5f, 0.5f, 0.5f}, {1, 1, 0}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, 1.0f, true},
        {"y wins a tie with z", {0.5f, 0.5f, 0.5f}, {0, -1, 1}, {0.5f, 0.5f, 0.5f}, {0, -1, 0}, 1.0f, true},
        {"largest component wins", {0.5f, 0.5f, 0.5f}, {0.2f, -0.3f, 0.9f}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, 1.0f, true},
        {"the sign of the winner counts",
         {0.5f, 0.5f, 0.5f},
         {0.2f, -0.9f, 0},
         {0.5f, 0.5f, 0.5f},
         {0, 1, 0},
         1.0f,
         false},
    };
    for (const Case& c : cases)
    {
        PlaneColliderCache_dense_hashmap cache;
        cache.Replace(c.storedAt, c.storedNormal, Plane(0, 1, 0, 3.0f), 5, 6, c.cellSize);
        Entry e;
        EXPECT_EQ(FindEntry(cache, c.askedAt, c.askedNormal, e, c.cellSize), c.shared) << c.name;
        if (c.shared)
            ExpectEntry(e, 3.0f, 5, 6);
    }
}

TEST(PlaneColliderCache, EachDirectionClassOfACellHoldsItsOwnEntry)
{
    const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // The origin cell includes the key that the table uses as its deleted marker (+x).
    for (const Vector3f& position : {Vector3f(0.5f, 0.5f, 0.5f), Vector3f(7.5f, -3.0f, 2.5f)})
    {
        PlaneColliderCache_dense_hashmap cache;
        for (int i = 0; i < 6; ++i)
            cache.Replace(position, normals[i], Plane(normals[i], float(i)), i, 10 + i, 1.0f);
        for (int i = 0; i < 6; ++i)
        {
            Entry e;
            ASSERT_TRUE(FindEntry(cache, position, normals[i], e)) << i;
            ExpectEntry(e, float(i), i, 10 + i);
        }
    }
}

TEST(PlaneColliderCache, CellsWhoseKeysAreTheTableMarkersAreStoredLikeAnyOther)
{
    const float huge = 1e30f; // saturates every cell coordinate to the largest int
    const Vector3f cells[] = {{0.5f, 0.5f, 0.5f}, {huge, huge, huge}};
    PlaneColliderCache_dense_hashmap cache;
    for (const Vector3f& at : cells)
    {
        Entry e;
        EXPECT_FALSE(FindEntry(cache, at, Vector3f(1, 0, 0), e));
    }
    cache.Replace(cells[0], Vector3f(1, 0, 0), Plane(1, 0, 0, 1.0f), 1, 2, 1.0f);
    cache.Replace(cells[1], Vector3f(1, 0, 0), Plane(1, 0, 0, 2.0f), 3, 4, 1.0f);
    cache.Replace(cells[1], Vector3f(1, 0, 0), Plane(1, 0, 0, 5.0f), 7, 8, 1.0f);
    Entry e;
    ASSERT_TRUE(FindEntry(cache, cells[0], Vector3f(1, 0, 0), e));
    ExpectEntry(e, 1.0f, 1, 2);
    ASSERT_TRUE(FindEntry(cache, cells[1], Vector3f(1, 0, 0), e));
    ExpectEntry(e, 5.0f, 7, 8);
    EXPECT_FALSE(FindEntry(cache, cells[1], Vector3f(-1, 0, 0), e));
}

TEST(PlaneColliderCache, NonFinitePositionsDoNotFailAndStayFindable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3f positions[] = {{nan, 0, 0}, {-inf, inf, 0}, {1e20f, -1e20f, 3e9f}};
    PlaneColliderCache_dense_hashmap cache;
    for (int i = 0; i < 3; ++i)
        cache.Replace(positions[i], Vector3f(0, 0, 1), Plane(0, 0, 1, float(i)), i, i, 1.0f);
    for (int i = 0; i < 3; ++i)
    {
        Entry e;
        ASSERT_TRUE(FindEntry(cache, positions[i], Vector3f(0, 0, 1), e)) << i;
        ExpectEntry(e, float(i), i, i);
    }
}

TEST(PlaneColliderCache, GrowthKeepsEveryEntry)
{
    PlaneColliderCache_dense_hashmap cache;
    const int count = 5000;
    for (int i = 0; i < count; ++i)
        cache.Replace(Vector3f(float(i % 100), float((i / 100) * 4), 0.5f), Vector3f(0, 1, 0), Plane(0, 1, 0, float(i)),
                      i, -i, 1.0f);
    int missing = 0;
    for (int i = 0; i < count; ++i)
    {
        Entry e;
        if (!FindEntry(cache, Vector3f(float(i % 100) + 0.5f, float((i / 100) * 4) + 3.5f, 0.0f), Vector3f(0, 1, 0),
                       e) ||
            e.first != i || e.second != -i || e.plane.distance != float(i))
            ++missing;
    }
    EXPECT_EQ(missing, 0);
}
} // namespace
