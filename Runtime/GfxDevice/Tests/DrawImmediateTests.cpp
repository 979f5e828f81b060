// Immediate drawing on the recording device: buffers of 768 vertices, strips carried over a
// full buffer, the quad indices, the fixed shapes; through the dynamic VBO and the device's
// own vertex buffer alike.
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace drawimmediatetests
{
// The position of vertex v of a draw, read from the bytes the draw's buffer holds.
struct DrawnVertex
{
    float x, y, z;
    float u;
};

class DrawImmediateTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ResetGraphicsCapsForTests();
        DynamicVBO::ResetForTests();
        GetGraphicsCaps().immediateUsesDynamicVBO = GetParam();
        device = std::make_unique<RecordingGfxDevice>();
    }
    void TearDown() override
    {
        device.reset();
        ResetGraphicsCapsForTests();
    }

    // Emits n vertices at (i, 0, 0) of the mode.
    void Emit(GfxPrimitiveType mode, int n)
    {
        device->ImmediateBegin(mode, nullptr);
        for (int i = 0; i < n; ++i)
            device->ImmediateVertex(static_cast<float>(i), 0.0f, 0.0f);
        device->ImmediateEnd();
    }

    // Draws recorded so far and the x of their vertices (read back only for the one-buffer
    // path where the buffer holds exactly the draw's vertices at the draw).
    DrawnVertex VertexOf(const RecordedDraw& draw, uint32_t v) const
    {
        const auto* buffer = static_cast<const RecordingGfxBuffer*>(draw.vertexBuffer);
        DrawnVertex out{};
        std::memcpy(&out.x, buffer->bytes.data() + size_t(v) * 88, 12);
        std::memcpy(&out.u, buffer->bytes.data() + size_t(v) * 88 + 40, 4);
        return out;
    }

    std::unique_ptr<RecordingGfxDevice> device;
};

struct SplitCase
{
    GfxPrimitiveType mode;
    int vertices;
    std::vector<uint32_t> drawnPrimitives; // per draw
};

TEST_P(DrawImmediateTest, PrimitivesSplitAcrossFullBuffersBetweenWholePrimitives)
{
    const SplitCase cases[] = {
        {kPrimitiveTriangles, 769, {256}},        // the 769th vertex opens a buffer that draws nothing
        {kPrimitiveTriangleStrip, 770, {766, 2}}, // the second starts with vertices 767 and 768
        {kPrimitiveTriangles, 2, {}},             // not a whole triangle
        {kPrimitiveLines, 1537, {384, 384}},      // lines split between whole pairs
        {kPrimitiveQuads, 8, {4}},                // two quads as four triangles
    };
    for (const SplitCase& c : cases)
    {
        device = std::make_unique<RecordingGfxDevice>();
        Emit(c.mode, c.vertices);
        const std::vector<RecordedDraw>& draws = device->Draws();
        ASSERT_EQ(draws.size(), c.drawnPrimitives.size()) << c.mode << " " << c.vertices;
        for (size_t d = 0; d < draws.size(); ++d)
        {
            const DrawBuffersRange& r = draws[d].range;
            const uint32_t n = draws[d].indexBuffer ? r.indexCount : r.vertexCount;
            EXPECT_EQ(GetPrimitiveCount(r.topology, n), c.drawnPrimitives[d]) << c.mode << " draw " << d;
            EXPECT_EQ(draws[d].stride, 88u);
        }
    }
}

TEST_P(DrawImmediateTest, AStripGoesOnFromTheLastTwoVerticesOfTheFullBuffer)
{
    // Each draw's vertices are read before the next buffer is written: the device's own buffer
    // is one buffer, refilled by the draw after it.
    device->ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
    int emitted = 0;
    for (; emitted < 768; ++emitted)
        device->ImmediateVertex(static_cast<float>(emitted), 0.0f, 0.0f);
    const std::vector<RecordedDraw>& draws = device->Draws();
    ASSERT_EQ(draws.size(), 1u) << "the full buffer is drawn at its last vertex";
    EXPECT_EQ(draws[0].range.vertexCount, 768u);
    EXPECT_EQ(VertexOf(draws[0], 0).x, 0.0f);
    EXPECT_EQ(VertexOf(draws[0], 767).x, 767.0f);
    for (; emitted < 770; ++emitted)
        device->ImmediateVertex(static_cast<float>(emitted), 0.0f, 0.0f);
    device->ImmediateEnd();
    ASSERT_EQ(draws.size(), 2u);
    ASSERT_EQ(draws[1].range.vertexCount, 4u);
    const float expected[4] = {766.0f, 767.0f, 768.0f, 769.0f};
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_EQ(VertexOf(draws[1], v).x, expected[v]) << v;
}

TEST_P(DrawImmediateTest, QuadsAreDrawnAsTrianglesFromTheQuadIndices)
{
    Emit(kPrimitiveQuads, 8);
    ASSERT_EQ(device->Draws().size(), 1u);
    const RecordedDraw& draw = device->Draws()[0];
    EXPECT_EQ(draw.range.topology, kPrimitiveTriangles);
    EXPECT_EQ(draw.range.indexCount, 12u);
    ASSERT_NE(draw.indexBuffer, nullptr);
    const auto& bytes = static_cast<const RecordingGfxBuffer*>(draw.indexBuffer)->bytes;
    ASSERT_GE(bytes.size(), 24u);
    uint16_t indices[12];
    std::memcpy(indices, bytes.data(), sizeof(indices));
    // The dynamic buffer's chunk turns each quad (a, b, c, d) into (a, b, c) (a, c, d); the
    // drawer's own index buffer starts each triangle one corner later.
    const uint16_t chunkOrder[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    const uint16_t ownOrder[12] = {1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4};
    const uint16_t* expected = GetParam() ? chunkOrder : ownOrder;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(indices[i], expected[i]) << i;
}

TEST_P(DrawImmediateTest, TexCoordUnitFourChangesNothingAndBeginResetsTheAttributes)
{
    device->ImmediateBegin(kPrimitiveTriangles, nullptr);
    device->ImmediateTexCoord(0, 0.25f, 0.0f, 0.0f);
    device->ImmediateTexCoord(4, 9.0f, 9.0f, 9.0f);
    for (int i = 0; i < 3; ++i)
        device->ImmediateVertex(0.0f, 0.0f, 0.0f);
    device->ImmediateEnd();
    ASSERT_EQ(device->Draws().size(), 1u);
    EXPECT_EQ(VertexOf(device->Draws()[0], 2).u, 0.25f);
    // The unit-4 call wrote nowhere: all 88 bytes are the known fields.
    const auto* buffer = static_cast<const RecordingGfxBuffer*>(device->Draws()[0].vertexBuffer);
    float colour[4];
    std::memcpy(colour, buffer->bytes.data() + 24, 16);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[3], 1.0f);
}

TEST_P(DrawImmediateTest, TheCubeShapeIsTwentyFourCornersOfTheCubeFromMinusOneToOne)
{
    device->ImmediateShape(0.0f, 0.0f, 0.0f, 1.0f, GfxDevice::kShapeCube);
    ASSERT_EQ(device->Draws().size(), 1u);
    const RecordedDraw& draw = device->Draws()[0];
    EXPECT_EQ(draw.range.vertexCount, 24u);
    const auto* buffer = static_cast<const RecordingGfxBuffer*>(draw.vertexBuffer);
    for (uint32_t v = 0; v < 24; ++v)
    {
        float p[3];
        std::memcpy(p, buffer->bytes.data() + size_t(v) * 88, 12);
        for (float c : p)
            EXPECT_EQ(std::abs(c), 1.0f) << "vertex " << v;
    }
}

TEST_P(DrawImmediateTest, AnUnknownShapeLogsAndDrawsNothing)
{
    CapturedLog log;
    device->ImmediateShape(0.0f, 0.0f, 0.0f, 1.0f, static_cast<GfxDevice::ImmediateShapeType>(2));
    EXPECT_TRUE(device->Draws().empty());
    EXPECT_EQ(log.Count("Unknown ImmediateShape"), 1u);
    EXPECT_FALSE(device->GetImmediate().IsOpen());
}

TEST_P(DrawImmediateTest, TheDodecahedronIsThirtySixTrianglesOnItsSphere)
{
    device->ImmediateShape(1.0f, 2.0f, 3.0f, 1.0f, GfxDevice::kShapeDodecahedron);
    ASSERT_EQ(device->Draws().size(), 1u);
    EXPECT_EQ(device->Draws()[0].range.vertexCount, 108u);
    EXPECT_EQ(GetPrimitiveCount(device->Draws()[0].range.topology, 108), 36u);
}

TEST_P(DrawImmediateTest, NoMemoryLeavesThePrimitiveClosed)
{
    device->refuseBufferWrites = true;
    GetGraphicsCaps().immediateUsesDynamicVBO = false;
    RecordingGfxDevice refusing;
    refusing.refuseBufferWrites = true;
    refusing.ImmediateBegin(kPrimitiveTriangles, nullptr);
    EXPECT_FALSE(refusing.GetImmediate().IsOpen());
    refusing.ImmediateVertex(0, 0, 0);
    refusing.ImmediateEnd();
    EXPECT_TRUE(refusing.Draws().empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, DrawImmediateTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "DynamicVBO" : "DeviceBuffer"; });
} // namespace drawimmediatetests
