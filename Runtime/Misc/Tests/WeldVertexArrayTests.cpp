/*
 * Checks both WeldVertexArray overloads by comparing the arrays they change in place and the remap
 * they fill. Each test builds small arrays with the helpers below, welds them, then looks at the
 * sizes, the rewritten indices and the remap. A false result has two meanings here: nothing
 * merged, with an identity remap, or the input was refused. The tests therefore check the arrays
 * along with the result.
 */
#include "Runtime/Misc/WeldVertexArray.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
dynamic_array<Vector3f> Vertices(std::initializer_list<Vector3f> list)
{
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    vertices.assign(list.begin(), list.end());
    return vertices;
}

dynamic_array<uint16_t> Indices(std::initializer_list<uint16_t> list)
{
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    indices.assign(list.begin(), list.end());
    return indices;
}

std::vector<uint16_t> AsVector(const dynamic_array<uint16_t>& values)
{
    return std::vector<uint16_t>(values.begin(), values.end());
}

TEST(WeldVertexArrayTest, EqualPositionsMergeKeepingTheFirstInInputOrder)
{
    auto vertices = Vertices({{1, 2, 3}, {0, 0, 0}, {1, 2, 3}, {-0.0f, 0, 0}, {4, 5, 6}});
    auto indices = Indices({4, 3, 2, 1, 0});
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    ASSERT_TRUE(WeldVertexArray(vertices, indices, remap));
    ASSERT_EQ(vertices.size(), 3u);
    // Kept vertices are packed towards the front, so input 4 lands in slot 2 behind inputs 0 and
    // 1.
    EXPECT_EQ(vertices[2].x, 4.0f);
    EXPECT_EQ(AsVector(remap), (std::vector<uint16_t>{0, 1, 0, 1, 2})) << "0 and -0 are one vertex";
    // Each old index goes through the remap {0, 1, 0, 1, 2}: 4 becomes 2, 3 becomes 1, 2 becomes
    // 0, while 1 and 0 stay.
    EXPECT_EQ(AsVector(indices), (std::vector<uint16_t>{2, 1, 0, 1, 0}));
}

TEST(WeldVertexArrayTest, NaNNeverMergesAndDistinctVerticesLeaveEverythingAsItWas)
{
    // NaN compares unequal even to itself, so two vertices with the same bits still count as
    // distinct.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* label;
        dynamic_array<Vector3f> vertices;
    };
    Case cases[] = {
        {"NaN", Vertices({{nan, 0, 0}, {nan, 0, 0}})},
        {"quad", Vertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})},
        {"empty", Vertices({})},
    };
    for (Case& test : cases)
    {
        SCOPED_TRACE(test.label);
        const size_t count = test.vertices.size();
        // Only the quad has four vertices and gets two triangles; the other cases run with no
        // indices at all.
        auto indices = count == 4 ? Indices({0, 1, 2, 2, 3, 0}) : Indices({});
        const std::vector<uint16_t> before = AsVector(indices);
        dynamic_array<uint16_t> remap(kMemTempAlloc);
        EXPECT_FALSE(WeldVertexArray(test.vertices, indices, remap));
        EXPECT_EQ(test.vertices.size(), count);
        EXPECT_EQ(AsVector(indices), before);
        ASSERT_EQ(remap.size(), count);
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(remap[i], i) << "the identity";
    }
}

TEST(WeldVertexArrayTest, WeightsWithinTheToleranceMergeAndBonesMustMatch)
{
    struct Case
    {
        float weightDelta;
        int bone;
        bool merged;
    };
    // The limit is 0.000001 per weight: a difference of 0.0000005 passes and 0.00001 does not. The
    // last case has equal weights, so bone 2 against bone 1 alone keeps the vertices apart.
    const Case cases[] = {{0.0000005f, 1, true}, {0.00001f, 1, false}, {0.0f, 2, false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.weightDelta);
        auto vertices = Vertices({{1, 1, 1}, {1, 1, 1}});
        dynamic_array<BoneInfluence> influences(kMemTempAlloc);
        influences.push_back(BoneInfluence{{0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}});
        influences.push_back(BoneInfluence{{0.5f + test.weightDelta, 0.5f, 0, 0}, {test.bone, 0, 0, 0}});
        auto indices = Indices({0, 1});
        dynamic_array<uint16_t> remap(kMemTempAlloc);
        EXPECT_EQ(WeldVertexArray(vertices, influences, indices, remap), test.merged);
        EXPECT_EQ(influences.size(), test.merged ? 1u : 2u);
        EXPECT_EQ(vertices.size(), influences.size());
    }
}

TEST(WeldVertexArrayTest, OversizedInputOrAnIndexPastTheVerticesIsRefused)
{
    CapturedLog log;
    auto vertices = Vertices({{1, 1, 1}, {1, 1, 1}});
    // Two vertices allow indices 0 and 1. The vertices are equal and would merge, so an unchanged
    // size also shows that the index check runs before any welding.
    auto indices = Indices({0, 2});
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    EXPECT_FALSE(WeldVertexArray(vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 2u);
    EXPECT_EQ(AsVector(indices), (std::vector<uint16_t>{0, 2}));
    EXPECT_TRUE(log.Contains("index 2 is not below the vertex count 2"));

    // One more than the 65536 vertices that 16-bit indices can address. All are equal, so without
    // the refusal they would shrink to one.
    dynamic_array<Vector3f> many(65537, Vector3f(0, 0, 0), kMemTempAlloc);
    auto none = Indices({});
    EXPECT_FALSE(WeldVertexArray(many, none, remap));
    EXPECT_EQ(many.size(), 65537u);
}
} // namespace
