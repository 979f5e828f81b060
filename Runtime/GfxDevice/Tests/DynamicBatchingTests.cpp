// The device base's dynamic batch on the recording device: meshes of one topology written into
// one dynamic-buffer chunk (indices rebased, quads as triangles, strips stitched, vertices
// transformed), drawn once with an identity world matrix and counted; and what happens without
// a chunk or without a batch.
#include "Runtime/GfxDevice/Tests/BatchDeviceFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace dynamicbatchingtests
{
// One mesh of a batch: its positions (x = first + i, y = i, z = 0), the indices it hands over
// and where it is moved to.
struct BatchedMesh
{
    uint32_t vertexCount;
    std::vector<uint16_t> indices;
    Vector3f offset;
};

// One row of the table test: the meshes handed to a batch and the single draw expected back.
// drawnAs differs from primitive for quads, since those are drawn as triangles.
struct BatchCase
{
    const char* name;
    GfxPrimitiveType primitive;
    std::vector<BatchedMesh> meshes;
    GfxPrimitiveType drawnAs;
    std::vector<uint16_t> drawnIndices;
    // Expected rise of the primitive counter, taken from the drawn indices and so including the
    // empty triangles of a stitch: ten strip indices count as 10 - 2 = 8.
    int primitives;
};

// Adds to the batch fixture a channel setup with positions only, plus helpers that build meshes,
// run a whole batch and read the drawn bytes back from the recorded buffers.
class DynamicBatchingTest : public BatchDeviceTest
{
protected:
    void SetUp() override
    {
        BatchDeviceTest::SetUp();
        channels.Bind(kShaderChannelVertex, 0);
    }

    // Builds a mesh whose positions tell both the mesh and the vertex: with first = 100, vertex 2
    // lies at (102, 2, 0). A vertex written to the wrong place in the chunk therefore shows up by
    // its value.
    Mesh& PositionsMesh(uint32_t n, float first)
    {
        Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> p(n);
        for (uint32_t i = 0; i < n; ++i)
            p[i] = Vector3f(first + float(i), float(i), 0.0f);
        mesh.SetVertices(p.data(), n);
        return mesh;
    }

    // Begins a batch sized for the meshes (as the batch renderer sizes it), adds each, ends it.
    void Batch(GfxPrimitiveType primitive, const std::vector<BatchedMesh>& batch, std::vector<Mesh*>& made)
    {
        // Both budgets must be known before the batch begins, because a mesh that does not fit in
        // them is left out. They are summed here in a pass of their own, which also creates the
        // meshes.
        uint32_t vertices = 0, indices = 0;
        float first = 0.0f;
        for (const BatchedMesh& m : batch)
        {
            made.push_back(&PositionsMesh(m.vertexCount, first));
            // Mesh positions start 100 apart, so the first vertices of two meshes can't be
            // mistaken for one another.
            first += 100.0f;
            vertices += m.vertexCount;
            // A strip may need up to three extra indices: two repeated ones at the joint and one
            // that evens out the count. Strips of 4 and 3 indices ask for 7 + 6 = 13, of which the
            // table's case draws 10.
            indices += uint32_t(m.indices.size()) + (primitive == kPrimitiveTriangleStrip ? 3 : 0);
        }
        // The stride of 12 bytes is one position of three floats. For quads the index budget
        // counts the quad indices as handed over: two quads ask for 8 although 12 triangle indices
        // are drawn, so the device itself must make room for the growth.
        device.BeginDynamicBatching(channels, 1u << kShaderChannelVertex, 12, nullptr, vertices, indices, primitive);
        for (size_t i = 0; i < batch.size(); ++i)
        {
            VertexBufferData data;
            made[i]->GetVertexBufferData(data);
            Matrix4x4f matrix;
            matrix.SetTranslate(batch[i].offset);
            device.DynamicBatchMesh(matrix, data, 0, batch[i].vertexCount, batch[i].indices.data(),
                                    uint32_t(batch[i].indices.size()), 0);
        }
        device.EndDynamicBatching(0);
    }

    // Copies out just the indices of this draw: the range gives their start in bytes and their
    // number, and each index takes two bytes. The draw need not begin at the start of the buffer.
    static std::vector<uint16_t> DrawnIndices(const RecordedDraw& draw)
    {
        const auto& bytes = static_cast<const RecordingGfxBuffer*>(draw.indexBuffer)->bytes;
        std::vector<uint16_t> out(draw.range.indexCount);
        std::memcpy(out.data(), bytes.data() + draw.range.firstIndexByte, out.size() * 2);
        return out;
    }
    // Reads the position of a vertex numbered as the drawn indices number it. baseVertex is added
    // because the batch's vertices may begin anywhere in the shared buffer, while the indices
    // count from the batch's first vertex.
    static Vector3f DrawnPosition(const RecordedDraw& draw, uint32_t vertex)
    {
        const auto& bytes = static_cast<const RecordingGfxBuffer*>(draw.vertexBuffer)->bytes;
        Vector3f p;
        std::memcpy(&p, bytes.data() + size_t(draw.range.baseVertex + vertex) * draw.stride, sizeof(p));
        return p;
    }

    ChannelAssigns channels;
};

TEST_F(DynamicBatchingTest, MeshesOfOneTopologyDrawAsOneChunkWithRebasedIndices)
{
    // The two offsets differ in axis and sign, so a vertex moved by the other mesh's matrix ends
    // up at a visibly wrong place.
    const Vector3f up(0, 0, 5), left(-7, 0, 0);
    const BatchCase cases[] = {
        {"two quads of one quad each become four triangles",
         kPrimitiveQuads,
         {{4, {0, 1, 2, 3}, up}, {4, {0, 1, 2, 3}, left}},
         kPrimitiveTriangles,
         {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7},
         4},
        {"a partial quad at the end of a mesh is dropped",
         kPrimitiveQuads,
         {{4, {3, 2, 1, 0, 1}, up}, {4, {0, 1, 2, 3}, left}},
         kPrimitiveTriangles,
         {3, 2, 1, 3, 1, 0, 4, 5, 6, 4, 6, 7},
         4},
        {"triangle lists move by the vertices before them",
         kPrimitiveTriangles,
         {{3, {0, 1, 2}, up}, {4, {0, 1, 2, 0, 2, 3}, left}},
         kPrimitiveTriangles,
         {0, 1, 2, 3, 4, 5, 3, 5, 6},
         3},
        {"strips are stitched by repeated indices",
         kPrimitiveTriangleStrip,
         {{4, {0, 1, 2, 3}, up}, {3, {0, 1, 2}, left}},
         kPrimitiveTriangleStrip,
         {0, 1, 2, 3, 3, 4, 4, 5, 6, 6},
         8},
        {"lines count one per pair",
         kPrimitiveLines,
         {{2, {0, 1}, up}, {3, {0, 1, 1, 2}, left}},
         kPrimitiveLines,
         {0, 1, 2, 3, 3, 4},
         3},
    };
    // In the strip case the joint repeats 3 and 4, which puts the second strip's own first index
    // at position 6. An even position keeps the winding of its triangles, and the repeated 6 at
    // the end makes the count even for whatever would follow.
    for (const BatchCase& c : cases)
    {
        // The device is shared by the cases. Draws are cleared for each one, while the counters
        // keep running and are compared as differences from this copy.
        device.ClearDraws();
        const GfxDevice::Stats before = device.GetStats();
        std::vector<Mesh*> made;
        Batch(c.primitive, c.meshes, made);
        ASSERT_EQ(device.Draws().size(), 1u) << c.name;
        const RecordedDraw& draw = device.Draws()[0];
        EXPECT_EQ(draw.range.topology, c.drawnAs) << c.name;
        EXPECT_EQ(DrawnIndices(draw), c.drawnIndices) << c.name;
        // The matrices have already been applied to the vertices, so any other world matrix at the
        // draw would move them a second time.
        EXPECT_EQ(std::memcmp(draw.world.GetPtr(), Matrix4x4f::identity.GetPtr(), sizeof(float) * 16), 0) << c.name;
        // Each mesh's vertices went through its own matrix.
        EXPECT_EQ(DrawnPosition(draw, 1), Vector3f(1, 1, 0) + c.meshes[0].offset) << c.name;
        // The second mesh's first vertex follows directly after the first mesh's vertices, and
        // here it is (100, 0, 0) + (-7, 0, 0) = (93, 0, 0).
        EXPECT_EQ(DrawnPosition(draw, c.meshes[0].vertexCount), Vector3f(100, 0, 0) + c.meshes[1].offset) << c.name;

        const GfxDevice::Stats& after = device.GetStats();
        EXPECT_EQ(after.dynamicBatches - before.dynamicBatches, 1) << c.name;
        // Counts the meshes that went into the batch, not the draws issued: two meshes give 2 here
        // while the batch counter rises by 1.
        EXPECT_EQ(after.dynamicBatchedDrawCalls - before.dynamicBatchedDrawCalls, 2) << c.name;
        EXPECT_EQ(after.dynamicBatchedPrimitives - before.dynamicBatchedPrimitives, c.primitives) << c.name;
        EXPECT_EQ(after.dynamicBatchedVertices - before.dynamicBatchedVertices,
                  int(c.meshes[0].vertexCount + c.meshes[1].vertexCount))
            << c.name;
        EXPECT_FALSE(device.IsDynamicBatchActive()) << c.name;
    }
}

// The budgets are 4 vertices and 6 indices. The first triangle takes 3 of each; the second would
// fit the indices exactly (3 + 3 = 6) but not the vertices, so one exceeded budget is enough to
// refuse a mesh. What was added before it is still drawn and counted.
TEST_F(DynamicBatchingTest, AMeshPastTheBudgetsGivenAtTheStartIsLeftOut)
{
    Mesh& a = PositionsMesh(3, 0);
    Mesh& b = PositionsMesh(3, 100);
    VertexBufferData da, db;
    a.GetVertexBufferData(da);
    b.GetVertexBufferData(db);
    const uint16_t triangle[] = {0, 1, 2};
    device.BeginDynamicBatching(channels, 1u << kShaderChannelVertex, 12, nullptr, 4, 6, kPrimitiveTriangles);
    device.DynamicBatchMesh(Matrix4x4f::identity, da, 0, 3, triangle, 3, 0);
    device.DynamicBatchMesh(Matrix4x4f::identity, db, 0, 3, triangle, 3, 0); // 6 vertices > 4
    device.EndDynamicBatching(0);
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(device.Draws()[0].range.indexCount, 3u);
    EXPECT_EQ(device.GetStats().dynamicBatchedDrawCalls, 1);
    EXPECT_EQ(device.GetStats().dynamicBatchedVertices, 3);
}

// Without a chunk, and without a batch begun, nothing is drawn or counted.
TEST_F(DynamicBatchingTest, WithoutAChunkOrABatchNothingIsDrawnOrCounted)
{
    Mesh& a = PositionsMesh(4, 0);
    VertexBufferData data;
    a.GetVertexBufferData(data);
    const uint16_t quad[] = {0, 1, 2, 3};
    struct Case
    {
        const char* name;
        bool begin;
        bool holdChunk; // another chunk is open, so the batch gets none
    };
    const Case cases[] = {{"no batch begun", false, false}, {"the buffer gives no chunk", true, true}};
    for (const Case& c : cases)
    {
        // Only the draws are cleared between the cases. The counters are compared with plain zero,
        // as neither case may raise them.
        device.ClearDraws();
        DynamicVBOChunkHandle held;
        if (c.holdChunk)
        {
            ASSERT_TRUE(device.GetDynamicVBO().GetChunk(12, 4, 6, kPrimitiveTriangles, held));
        }
        {
            // The log is captured around the batch calls alone, so the message looked for can only
            // come from them and not from taking or releasing the held chunk.
            CapturedLog log;
            if (c.begin)
                device.BeginDynamicBatching(channels, 1u << kShaderChannelVertex, 12, nullptr, 4, 4, kPrimitiveQuads);
            EXPECT_FALSE(device.IsDynamicBatchActive()) << c.name;
            // Adding a mesh and ending the batch must both be harmless without an active batch,
            // since a caller goes on with them after a begin that got no chunk.
            device.DynamicBatchMesh(Matrix4x4f::identity, data, 0, 4, quad, 4, 0);
            device.EndDynamicBatching(0);
            EXPECT_EQ(log.Contains("still open"), c.holdChunk) << c.name;
        }
        EXPECT_TRUE(device.Draws().empty()) << c.name;
        EXPECT_EQ(device.GetStats().dynamicBatches, 0) << c.name;
        EXPECT_EQ(device.GetStats().dynamicBatchedVertices, 0) << c.name;
        EXPECT_EQ(device.GetStats().dynamicBatchingTicks, 0u) << c.name;
        // The held chunk is given back only after the batch has ended; released any earlier, it
        // would no longer keep the batch from getting a chunk of its own.
        if (c.holdChunk)
            device.GetDynamicVBO().ReleaseChunk(held, 0, 0);
    }
}
} // namespace dynamicbatchingtests
