// Dynamic batching: the size rule, the index and vertex kernels against their plain formulas,
// and how a run of draws splits into batches and single draws on the recording device.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace batchrenderingtests
{
Mesh& NewMesh()
{
    return *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// A mesh of n vertices in a fan of triangles, positions and (optionally) uvs and colours.
Mesh& MakeMesh(uint32_t n, bool uvs, bool colors, float seed = 0.0f)
{
    Mesh& mesh = NewMesh();
    std::vector<Vector3f> p(n);
    std::vector<Vector2f> uv(n);
    std::vector<ColorRGBA32> c(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        p[i] = Vector3f(seed + 0.01f * i, 0.5f * (i % 3), -0.25f * (i % 5));
        uv[i] = Vector2f(0.1f * (i % 10), 0.2f * (i % 4));
        c[i] = ColorRGBA32(uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 255);
    }
    mesh.SetVertices(p.data(), n);
    if (uvs)
        mesh.SetUv(0, uv.data(), n);
    if (colors)
        mesh.SetColors(c.data(), n);
    std::vector<uint32_t> indices;
    for (uint32_t i = 1; i + 1 < n; ++i)
        indices.insert(indices.end(), {0u, i, i + 1});
    mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}

class BatchRenderingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelTesting::StartObjectModel(nullptr);
        ResetGraphicsCapsForTests();
        DynamicVBO::ResetForTests();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        ObjectModelTesting::StopObjectModel();
        SetGfxDevice(nullptr);
        ResetGraphicsCapsForTests();
    }
    RecordingGfxDevice device;
};

TEST_F(BatchRenderingTest, AMeshIsBatchableUpToNineHundredVertexChannels)
{
    struct Case
    {
        uint32_t vertices;
        uint32_t mask;
        bool batchable;
    };
    Mesh& mesh = MakeMesh(4, false, false);
    const Case cases[] = {{300, 0x7, true}, {300, 0xF, false}, {301, 0x1, false}, {225, 0xF, true}};
    for (const Case& c : cases)
        EXPECT_EQ(CanUseDynamicBatching(mesh, c.mask, c.vertices), c.batchable) << c.vertices << " " << c.mask;
    Mesh& noIndices = NewMesh();
    const Vector3f p[3] = {};
    noIndices.SetVertices(p, 3);
    EXPECT_FALSE(CanUseDynamicBatching(noIndices, 0x1, 3));
}

TEST_F(BatchRenderingTest, TwoStripsOfFiveAndFourIndicesWriteTwelve)
{
    const uint16_t a[5] = {0, 1, 2, 3, 4};
    const uint16_t b[4] = {10, 11, 12, 13};
    uint16_t out[16] = {};
    const uint32_t first = TransformIndices(out, a, 0, 5, 0, 0, true);
    EXPECT_EQ(first, 6u); // odd: the last index once more
    // The second mesh's vertices start at 5 in the batch; its own first vertex is 10.
    const uint32_t second = TransformIndices(out + first, b, 0, 4, 10, 5, true);
    EXPECT_EQ(first + second, 12u);
    const uint16_t expected[12] = {0, 1, 2, 3, 4, 4, 4, 5, 5, 6, 7, 8};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

TEST_F(BatchRenderingTest, IndicesWrapAroundSixteenBits)
{
    const uint16_t src[2] = {0, 1};
    uint16_t out[2];
    EXPECT_EQ(TransformIndices(out, src, 0, 2, 1, 0, false), 2u);
    EXPECT_EQ(out[0], 0xFFFF);
    EXPECT_EQ(out[1], 0);
}

TEST_F(BatchRenderingTest, TransformedVerticesEqualThePlainMatrixFormulas)
{
    Mesh& mesh = MakeMesh(300, true, true);
    VertexBufferData v;
    mesh.GetVertexBufferData(v);
    Matrix4x4f m;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    for (int i = 0; i < 12; ++i)
        m.Get(i % 3, i / 3) = value(random);
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    const uint32_t stride = BatchVertexStride(v, mask, 0);
    ASSERT_EQ(stride, 12u + 4u + 8u);
    std::vector<uint8_t> out(size_t(stride) * 300);
    EXPECT_EQ(TransformVertices(out.data(), m, v, 10, 290, mask, 0), 290u);
    std::vector<Vector3f> positions(300);
    mesh.ExtractVertexArray(positions.data());
    std::vector<ColorRGBA32> colors(300);
    mesh.ExtractColorArray(colors.data());
    for (uint32_t i = 0; i < 290; ++i)
    {
        const Vector3f& p = positions[10 + i];
        float got[3];
        std::memcpy(got, out.data() + size_t(i) * stride, 12);
        for (int r = 0; r < 3; ++r)
        {
            const float want = m.Get(r, 0) * p.x + m.Get(r, 1) * p.y + m.Get(r, 2) * p.z + m.Get(r, 3);
            EXPECT_FLOAT_EQ(got[r], want) << "vertex " << i << " row " << r;
        }
        ColorRGBA32 c;
        std::memcpy(&c, out.data() + size_t(i) * stride + 12, 4);
        EXPECT_EQ(c.r, colors[10 + i].r);
        EXPECT_EQ(c.g, colors[10 + i].g);
    }
}

TEST_F(BatchRenderingTest, AChannelTheShaderReadsAndTheMeshLacksGetsItsDefault)
{
    Mesh& mesh = MakeMesh(3, false, false);
    VertexBufferData v;
    mesh.GetVertexBufferData(v);
    const uint32_t stride = BatchVertexStride(v, 1u << kShaderChannelVertex, kBatchDefaultColor);
    ASSERT_EQ(stride, 16u);
    std::vector<uint8_t> out(stride * 3);
    TransformVertices(out.data(), Matrix4x4f::identity, v, 0, 3, 1u << kShaderChannelVertex, kBatchDefaultColor);
    EXPECT_EQ(out[12], 0xFF);
    EXPECT_EQ(out[15], 0xFF);
}

struct RunCase
{
    const char* name;
    std::vector<uint32_t> vertexCounts;
    std::vector<int> transformTypes;
    // What reaches the device: the vertex counts of its draws.
    std::vector<uint32_t> drawnVertexCounts;
    int dynamicBatches;
};

TEST_F(BatchRenderingTest, ARunSplitsIntoBatchesAndSingleDraws)
{
    const RunCase cases[] = {
        {"three small meshes: one batch", {4, 5, 6}, {0, 0, 0}, {15}, 1},
        {"a single mesh is drawn by itself", {4}, {0}, {4}, 0},
        {"a too large mesh breaks the run", {4, 301, 5, 6}, {0, 0, 0, 0}, {4, 301, 11}, 1},
        {"transform bit 2 keeps a mesh out", {4, 5, 6}, {0, 4, 0}, {4, 5, 6}, 0},
    };
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    for (const RunCase& c : cases)
    {
        device.ClearCalls();
        const size_t before = device.Draws().size();
        const int batchesBefore = device.GetStats().dynamicBatches;
        std::vector<BatchInstanceData> instances(c.vertexCounts.size());
        for (size_t i = 0; i < instances.size(); ++i)
        {
            instances[i].mesh = &MakeMesh(c.vertexCounts[i], false, false, float(i));
            instances[i].transformType = c.transformTypes[i];
        }
        RenderMultipleMeshData data;
        data.instances = instances.data();
        data.instanceCount = static_cast<uint32_t>(instances.size());
        RenderMultipleMeshes(data, channels, false);
        std::vector<uint32_t> drawn;
        for (size_t d = before; d < device.Draws().size(); ++d)
            drawn.push_back(device.Draws()[d].range.vertexCount);
        EXPECT_EQ(drawn, c.drawnVertexCounts) << c.name;
        EXPECT_EQ(device.GetStats().dynamicBatches - batchesBefore, c.dynamicBatches) << c.name;
    }
}

TEST_F(BatchRenderingTest, ARunWhoseFirstMeshHas32000IndicesIsDrawnOneByOne)
{
    Mesh& big = NewMesh();
    std::vector<Vector3f> p(3);
    big.SetVertices(p.data(), 3);
    std::vector<uint32_t> indices(32001, 0);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint32_t>(i % 3);
    indices.resize(32001 / 3 * 3);
    big.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
    ASSERT_GE(big.GetSubMesh(0).indexCount, 32000u);
    std::vector<BatchInstanceData> instances(2);
    instances[0].mesh = &big;
    instances[1].mesh = &MakeMesh(4, false, false);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    RenderMultipleMeshData data{instances.data(), 2, true};
    RenderMultipleMeshes(data, channels, false);
    EXPECT_EQ(device.Draws().size(), 2u);
    EXPECT_EQ(device.GetStats().dynamicBatches, 0);
}
} // namespace batchrenderingtests

namespace batchrenderingtests
{
TEST(TransformSpriteTest, SpriteVerticesBecomePositionColourUvAndIndicesMoveByTheOffset)
{
    SpriteVertex vertices[2];
    vertices[0].pos = Vector3f(1, 2, 3);
    vertices[0].uv = Vector2f(0.25f, 0.5f);
    vertices[1].pos = Vector3f(-1, 0, 0);
    vertices[1].uv = Vector2f(1, 1);
    const uint16_t indices[3] = {0, 1, 0};
    Matrix4x4f m;
    m.Get(0, 3) = 10.0f; // a translation along x
    uint8_t out[48];
    uint16_t outIndices[3];
    uint8_t* v = out;
    uint16_t* i = outIndices;
    TransformSprite(v, i, 1u << kShaderChannelVertex, m, vertices, 2, indices, 3, 0x11223344u, 5);
    EXPECT_EQ(v - out, 48);
    EXPECT_EQ(i - outIndices, 3);
    float p[3];
    std::memcpy(p, out, 12);
    EXPECT_EQ(p[0], 11.0f);
    EXPECT_EQ(p[2], 3.0f);
    uint32_t color;
    std::memcpy(&color, out + 12, 4);
    EXPECT_EQ(color, 0x11223344u);
    float uv[2];
    std::memcpy(uv, out + 16, 8);
    EXPECT_EQ(uv[0], 0.25f);
    EXPECT_EQ(outIndices[1], 6);
}
} // namespace batchrenderingtests
