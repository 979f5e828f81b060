// Blend shapes: the sparse frame form, channel lookups and name hashes (against zlib's CRC-32),
// blending by channel weight between frames, and the guards that keep bad stored data from
// writing outside the destination.
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/SkinMeshInfo.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace BlendShapeTesting
{
// Vertices of position, normal and tangent (x, y, z, w): 40 bytes.
struct Vertex
{
    Vector3f position;
    Vector3f normal;
    float tangent[4];
};

// Owns a small source mesh, its channel weights and its blend shape data, and keeps a SkinMeshInfo
// pointing at them. Tests add frames, set weights, then call Blend.
struct Blender
{
    explicit Blender(uint32_t vertexCount) : source(vertexCount), weights(8, 0.0f)
    {
        // Vertex v sits at (v, 0, 0) with normal +z, so an expected result is this plus the
        // weighted deltas; for vertex 1 moved by one full frame that is (1, 1, 0).
        for (uint32_t v = 0; v < vertexCount; ++v)
            source[v] = Vertex{Vector3f(float(v), 0, 0), Vector3f(0, 0, 1), {1, 0, 0, -1}};
        info.inVertices = source.data();
        info.inStride = sizeof(Vertex);
        info.vertexCount = static_cast<int>(vertexCount);
        info.normalOffset = offsetof(Vertex, normal);
        info.tangentOffset = offsetof(Vertex, tangent);
        info.skinNormals = info.skinTangents = true;
        info.blendshapeWeights = weights.data();
        info.blendshapes = &data;
    }
    // Blends into a heap block of exactly the vertices' size, so a stray write is caught.
    std::vector<Vertex> Blend()
    {
        // Taken from the data on each call, since frames may be added or the data altered after
        // construction. The weights array has 8 entries, so a test may use at most 8 channels.
        info.blendshapeCount = static_cast<int>(data.channels.size());
        const size_t bytes = source.size() * sizeof(Vertex);
        // The block starts uninitialized, so the blend has to write unmoved vertices too, not just
        // those with a delta.
        std::unique_ptr<uint8_t[]> out(new uint8_t[bytes]);
        ApplyBlendShapes(info, out.get());
        std::vector<Vertex> result(source.size());
        std::memcpy(result.data(), out.get(), bytes);
        return result;
    }
    // A frame moving vertex 1 by (0, 1, 0), its normal by (1, 0, 0) and tangent by (0, 0, 2).
    void AddFrame(const std::string& name, float fullWeight, float scale = 1)
    {
        // The other vertices keep zero deltas, so a frame stores a single entry. At least two
        // vertices are needed for index 1 to exist.
        std::vector<Vector3f> p(source.size()), n(source.size()), t(source.size());
        p[1] = Vector3f(0, scale, 0);
        n[1] = Vector3f(scale, 0, 0);
        t[1] = Vector3f(0, 0, 2 * scale);
        AddBlendShapeFrame(data, name, fullWeight, p.data(), n.data(), t.data(), static_cast<uint32_t>(source.size()));
    }

    std::vector<Vertex> source;
    std::vector<float> weights;
    BlendShapeData data;
    // Holds raw pointers into the members above, so a copied Blender would still refer to the
    // original's arrays.
    SkinMeshInfo info;
};

TEST(BlendShapes, AFrameKeepsOnlyVerticesWithADeltaAndExpandsBack)
{
    const Vector3f p[4] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(1e-6f, 0, 0)};
    const Vector3f n[4] = {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)};
    std::vector<BlendShapeVertex> vertices(2); // entries of an earlier frame
    BlendShape frame;
    // Vertex 1 is kept for its position delta and vertex 2 for its normal delta alone. The null
    // tangents leave hasTangents false.
    SetBlendShapeVertices(p, n, nullptr, vertices, frame, 4);
    // New entries are appended after the two already there, and the frame records where its own
    // begin.
    EXPECT_EQ(frame.firstVertex, 2u);
    ASSERT_EQ(frame.vertexCount, 2u) << "vertices 1 and 2; a delta of 1e-6 is none";
    EXPECT_EQ(vertices[2].index, 1u);
    EXPECT_EQ(vertices[3].index, 2u);
    EXPECT_TRUE(frame.hasNormals);
    EXPECT_FALSE(frame.hasTangents);

    Vector3f outP[4], outN[4], outT[4];
    GetBlendShapeVertices(outP, outN, outT, vertices, frame, 4);
    EXPECT_EQ(outP[1], p[1]);
    EXPECT_EQ(outP[3], Vector3f(0, 0, 0));
    EXPECT_EQ(outN[2], n[2]);
    // Tangents read back as zero although the frame stored none.
    EXPECT_EQ(outT[1], Vector3f(0, 0, 0));

    const Vector3f zero[3] = {};
    BlendShape empty;
    SetBlendShapeVertices(zero, zero, zero, vertices, empty, 3);
    EXPECT_EQ(empty.vertexCount, 0u);
}

TEST(BlendShapes, ChannelWeightsPickAndMixFrames)
{
    struct Case
    {
        const char* name;
        std::vector<float> frameWeights; // full weights of one channel's frames (deltas 1, 2, ...)
        float weight;
        float expectedY; // vertex 1's y after blending
    };
    // Below the first frame the weight is divided by that frame's full weight: 25 / 50 = 0.5 of
    // delta 1. Between two frames the share is the position in their span: 30 between 20 and 40
    // gives (30 - 20) / 20 = 0.5, so y = 0.5 * 2 + 0.5 * 3 = 2.5.
    const Case cases[] = {
        {"half of a single frame", {100}, 50, 0.5f},
        {"a single frame is clamped at its full weight", {100}, 150, 1.0f},
        {"below the first frame scales the first", {50, 100}, 25, 0.5f},
        {"between frames mixes both", {50, 100}, 75, 0.5f * 1 + 0.5f * 2},
        {"at the last frame applies it alone", {50, 100}, 100, 2.0f},
        {"past the last frame applies it at one", {50, 100}, 150, 2.0f},
        {"at the first of three", {10, 20, 40}, 10, 1.0f},
        {"between the second and third of three", {10, 20, 40}, 30, 0.5f * 2 + 0.5f * 3},
        {"a weight of 1e-4 changes nothing", {100}, 1e-4f, 0.0f},
        {"a negative weight changes nothing", {100}, -50, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Blender b(3);
        // Frame k moves vertex 1 by k + 1, so the blended y shows which frames took part and by
        // how much. Reusing the name keeps all frames in one channel.
        for (size_t k = 0; k < c.frameWeights.size(); ++k)
            b.AddFrame("smile", c.frameWeights[k], float(k + 1));
        ASSERT_EQ(b.data.channels.size(), 1u);
        b.weights[0] = c.weight;
        const std::vector<Vertex> out = b.Blend();
        EXPECT_NEAR(out[1].position.y, c.expectedY, 1e-5f);
        EXPECT_EQ(out[0].position, b.source[0].position);
        EXPECT_EQ(out[2].position, b.source[2].position);
    }
}

TEST(BlendShapes, NormalsAndTangentsFollowTheSkinFlags)
{
    struct Case
    {
        bool normals, tangents;
        Vector3f normal;
        float tangentZ;
    };
    // Tangents change only when normals are skinned as well, hence 0 in the third row. The normal
    // (1, 0, 1) is the plain sum of (0, 0, 1) and the delta; blending does not normalize it.
    const Case cases[] = {
        {true, true, Vector3f(1, 0, 1), 2},
        {true, false, Vector3f(1, 0, 1), 0},
        {false, true, Vector3f(0, 0, 1), 0},
        {false, false, Vector3f(0, 0, 1), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.normals << c.tangents);
        Blender b(2);
        b.AddFrame("a", 100);
        b.info.skinNormals = c.normals;
        b.info.skinTangents = c.tangents;
        b.weights[0] = 100;
        const std::vector<Vertex> out = b.Blend();
        // Positions are blended whatever the two flags say.
        EXPECT_EQ(out[1].position, Vector3f(1, 1, 0));
        EXPECT_EQ(out[1].normal, c.normal);
        EXPECT_EQ(out[1].tangent[2], c.tangentZ);
        EXPECT_EQ(out[1].tangent[3], -1) << "the tangent's w stays";
    }
}

TEST(BlendShapes, FramesAddToTheLastChannelOrStartANewOne)
{
    Blender b(2);
    b.AddFrame("a", 10);
    b.AddFrame("a", 20);
    b.AddFrame("b", 5);
    ASSERT_EQ(b.data.channels.size(), 2u);
    EXPECT_EQ(b.data.channels[0].frameIndex, 0);
    EXPECT_EQ(b.data.channels[0].frameCount, 2);
    // Channels index one shared frame list, so "b" starts after the two frames of "a". The full
    // weights run parallel to that list.
    EXPECT_EQ(b.data.channels[1].frameIndex, 2);
    EXPECT_EQ(b.data.channels[1].frameCount, 1);
    EXPECT_EQ(b.data.fullWeights, (std::vector<float>{10, 20, 5}));
    // Frames share one entry list as well: the two earlier frames stored one entry each, so the
    // third begins at 2.
    EXPECT_EQ(b.data.shapes[2].firstVertex, 2u);
    ClearBlendShapes(b.data);
    EXPECT_TRUE(b.data.vertices.empty() && b.data.shapes.empty() && b.data.channels.empty());
    // Clearing must release the memory, not just set the size to zero.
    EXPECT_EQ(b.data.fullWeights.capacity(), 0u);
}

TEST(BlendShapes, NameHashesAreZlibsCrc32OfTheBytes)
{
    // The last name has bytes above 0x7F, which must be hashed as they are, without sign extension
    // or character conversion.
    for (const std::string name : {"", "a", "blendShape.smile", "Mouth_Open", "\xE5\x98\xB4\xE5\xB7\xB4"})
    {
        const uint32_t expected =
            static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(name.data()), uInt(name.size())));
        BlendShapeChannel channel;
        InitializeChannel(name, 0, 1, channel);
        EXPECT_EQ(channel.nameHash, expected) << name;
    }
}

TEST(BlendShapes, LookupsByNameAndHashFindTheFirstChannel)
{
    BlendShapeData data;
    data.channels.resize(3);
    InitializeChannel("jaw", 0, 1, data.channels[0]);
    InitializeChannel("brow", 1, 1, data.channels[1]);
    InitializeChannel("brow", 2, 1, data.channels[2]);
    // Channels 1 and 2 share a name and therefore a hash; both lookups return the lower index.
    // Name matching is case-sensitive.
    EXPECT_EQ(GetChannelIndex(data, std::string("brow")), 1);
    EXPECT_EQ(GetChannelIndex(data, std::string("Brow")), -1);
    EXPECT_EQ(GetChannelIndex(data, ComputeBlendShapeNameHash("brow")), 1);
    EXPECT_EQ(GetChannelIndex(data, 0x12345678u), -1);
    EXPECT_EQ(GetChannelName(data, 0), "jaw");
    // -1 and 3 are the nearest indices outside the valid range 0 to 2; both give an empty name
    // instead of reading past the channels.
    EXPECT_EQ(GetChannelName(data, -1), "");
    EXPECT_EQ(GetChannelName(data, 3), "");
}

// Each case damages one field of a valid two-frame channel. Bad entries or entry ranges are
// skipped silently, while a bad frame range or bad full weights produce a warning.
TEST(BlendShapes, BadStoredDataIsSkippedWithoutWritingOutside)
{
    struct Case
    {
        const char* name;
        void (*spoil)(BlendShapeData&);
        bool warns;
    };
    const Case cases[] = {
        {"an entry naming a vertex past the count",
         [](BlendShapeData& d) { d.vertices[d.shapes[0].firstVertex].index = 2; }, false},
        {"an entry naming a huge vertex", [](BlendShapeData& d) { d.vertices[0].index = 0xFFFFFFFFu; }, false},
        {"a frame running past the entries", [](BlendShapeData& d) { d.shapes[0].vertexCount = 50; }, false},
        {"a frame starting past the entries", [](BlendShapeData& d) { d.shapes[0].firstVertex = 0xFFFFFFF0u; }, false},
        {"a channel running past the frames", [](BlendShapeData& d) { d.channels[0].frameCount = 9; }, true},
        {"a channel starting before the frames", [](BlendShapeData& d) { d.channels[0].frameIndex = -1; }, true},
        {"weights that do not increase",
         [](BlendShapeData& d) {
             // Equal neighbours would leave a span of 100 - 100 = 0 to divide by when mixing
             // frames.
             d.fullWeights = {100, 100};
         },
         true},
        {"a zero first weight",
         [](BlendShapeData& d) {
             // A first weight of zero could not serve as the divisor for weights below the first
             // frame.
             d.fullWeights = {0, 100};
         },
         true},
        {"a weight that is not a number", [](BlendShapeData& d) { d.fullWeights[1] = std::nanf(""); }, true},
        {"fewer full weights than frames", [](BlendShapeData& d) { d.fullWeights.resize(1); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Blender b(2);
        b.AddFrame("a", 50);
        b.AddFrame("a", 100);
        c.spoil(b.data);
        // 75 lies between the full weights 50 and 100, so with undamaged data both frames are
        // used.
        b.weights[0] = 75;
        CapturedLog log;
        std::vector<Vertex> out = b.Blend();
        // The second blend over the same data must not log again, so the count stays at one.
        out = b.Blend();
        // Vertex 0 has no delta in either frame and must come through unchanged; vertex 1 is left
        // unchecked because its result depends on the damage.
        EXPECT_EQ(out[0].position, b.source[0].position);
        EXPECT_EQ(log.Count("Blend shape channel"), c.warns ? 1u : 0u) << "one warning per data";
    }
}

TEST(BlendShapes, WeightsBeyondTheChannelsAndChannelsBeyondTheWeightsAreIgnored)
{
    Blender b(2);
    b.AddFrame("a", 100);
    // Scaled by 10 so that a wrongly applied second channel would show clearly, as y = 1 + 10 =
    // 11.
    b.AddFrame("b", 100, 10);
    b.weights[0] = 100;
    b.weights[1] = 100;
    b.info.blendshapeCount = 1;
    std::vector<Vertex> out(b.source.size());
    // Called directly, because Blend would set the count back to the two channels in the data.
    ApplyBlendShapes(b.info, reinterpret_cast<uint8_t*>(out.data()));
    EXPECT_EQ(out[1].position.y, 1.0f) << "only the first channel has a weight";
}
} // namespace BlendShapeTesting
