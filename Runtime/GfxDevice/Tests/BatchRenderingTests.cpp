// Dynamic batching: the size rule, the index and vertex kernels against their plain formulas,
// and how a run of draws splits into batches and single draws on the recording device.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Testing/TestRenderer.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Tests/BatchDeviceFixture.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/Skinning.h"
#include "Runtime/Graphics/Mesh/VertexTransformNEON.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace batchrenderingtests
{
// Makes a Mesh through the object system, so the object model must be running;
// BatchDeviceTest::SetUp starts it. The tests keep the returned reference and never delete the
// mesh themselves.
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
        // x grows with i while y repeats every 3 vertices and z every 5, so neighbouring vertices
        // differ: with seed 0, vertex 7 is about (0.07, 0.5, -0.5). The seed only shifts x, which
        // tells meshes of one run apart.
        p[i] = Vector3f(seed + 0.01f * i, 0.5f * (i % 3), -0.25f * (i % 5));
        // BatchVerticesOfEveryLayoutEqualTheScalarFormulasBitForBit computes these two products
        // again and compares them exactly, so a change here has to be made there too.
        uv[i] = Vector2f(0.1f * (i % 10), 0.2f * (i % 4));
        // The casts wrap at 256: vertex 100 gets blue 300 - 256 = 44. Alpha stays 255.
        c[i] = ColorRGBA32(uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 255);
    }
    mesh.SetVertices(p.data(), n);
    if (uvs)
        mesh.SetUv(0, uv.data(), n);
    if (colors)
        mesh.SetColors(c.data(), n);
    std::vector<uint32_t> indices;
    // n vertices give n - 2 triangles around vertex 0: for n = 4 the list is 0 1 2, 0 2 3. Written
    // as i + 1 < n, the test also holds for n = 0, where an unsigned n - 1 would wrap; fewer than
    // three vertices give an empty list.
    for (uint32_t i = 1; i + 1 < n; ++i)
        indices.insert(indices.end(), {0u, i, i + 1});
    mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}

// Adds nothing to BatchDeviceTest but a suite name. Each test gets a fixture object of its own,
// and with it a new device whose records start empty.
class BatchRenderingTest : public BatchDeviceTest
{
};

TEST_F(BatchRenderingTest, AMeshIsBatchableUpToNineHundredVertexChannels)
{
    struct Case
    {
        uint32_t vertices;
        uint32_t mask;
        bool batchable;
    };
    // The mesh has just four vertices. The count under test is handed over as an argument, so the
    // mesh is here for its indices and the table can ask about any size.
    Mesh& mesh = MakeMesh(4, false, false);
    // Two limits show here. Vertices times channels may reach 900: 300 x 3 and 225 x 4 pass, 300 x
    // 4 = 1200 does not. The vertex count alone may reach 300: 301 vertices with one channel are
    // far below 900 and are still refused.
    const Case cases[] = {{300, 0x7, true}, {300, 0xF, false}, {301, 0x1, false}, {225, 0xF, true}};
    for (const Case& c : cases)
        EXPECT_EQ(CanUseDynamicBatching(mesh, c.mask, c.vertices), c.batchable) << c.vertices << " " << c.mask;
    // Three vertices with one channel are well inside both limits, so the refusal below can only
    // come from the missing indices.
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
    // The first strip takes six places: 0 to 4, then 4 again. The second opens with two joining
    // indices, 4 and 5, then its own four, moved by -10 + 5: 10 becomes 5 and 13 becomes 8. The
    // repeated indices make triangles of no area. Since winding alternates along a strip, the even
    // length matters: the second strip's first real triangle, 5 6 7, starts at place 8 and keeps
    // its facing.
    const uint16_t expected[12] = {0, 1, 2, 3, 4, 4, 4, 5, 5, 6, 7, 8};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

TEST_F(BatchRenderingTest, IndicesWrapAroundSixteenBits)
{
    const uint16_t src[2] = {0, 1};
    uint16_t out[2];
    // Index 0 minus first vertex 1 plus base 0 is -1, which is stored as 0xFFFF; index 1 becomes
    // 0. With the strip flag off nothing is added for joining, so the result is the plain count.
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
    // i % 3 is the row and i / 3 the column, so the twelve values fill the upper three rows,
    // translation included, and the bottom row stays as constructed. The generator has a fixed
    // seed, so a failure can be repeated.
    for (int i = 0; i < 12; ++i)
        m.Get(i % 3, i / 3) = value(random);
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    const uint32_t stride = BatchVertexStride(v, mask, 0);
    // 12 bytes of position, 4 of colour and 8 of uv, in that order; the reads below rely on the
    // colour starting at byte 12.
    ASSERT_EQ(stride, 12u + 4u + 8u);
    std::vector<uint8_t> out(size_t(stride) * 300);
    // Starts at source vertex 10 and runs to the last one, so output vertex i comes from source
    // vertex 10 + i. A kernel that ignored the first vertex would fail on the positions.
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
            // Allows a few units in the last place, so the order of the sums is left open here;
            // the layout test further down asks for equal bits.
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
    // The mask names the position alone and the flag adds the colour the mesh does not have: 12 +
    // 4 = 16 bytes.
    const uint32_t stride = BatchVertexStride(v, 1u << kShaderChannelVertex, kBatchDefaultColor);
    ASSERT_EQ(stride, 16u);
    std::vector<uint8_t> out(stride * 3);
    TransformVertices(out.data(), Matrix4x4f::identity, v, 0, 3, 1u << kShaderChannelVertex, kBatchDefaultColor);
    // Bytes 12 to 15 are the first vertex's colour. Its first and last byte are checked, and both
    // must be full.
    EXPECT_EQ(out[12], 0xFF);
    EXPECT_EQ(out[15], 0xFF);
}

// One run of renderers and what must come of it. vertexCounts and transformTypes run in parallel
// and need the same length, as entry i of both describes instance i.
struct RunCase
{
    const char* name;
    std::vector<uint32_t> vertexCounts;
    std::vector<int> transformTypes;
    // What reaches the device: the vertex counts of its draws.
    std::vector<uint32_t> drawnVertexCounts;
    // The rise of the device's counter during this case, not its total, since one device serves
    // all the cases of the test.
    int dynamicBatches;
};

TEST_F(BatchRenderingTest, ARunSplitsIntoBatchesAndSingleDraws)
{
    // A batch reaches the device as one draw with the summed count: 4 + 5 + 6 = 15. In the third
    // case 301 vertices are too many, so 4 is left alone before it and 5 + 6 = 11 form the only
    // batch. In the last case the value 4 is bit 2; the middle mesh is kept out and leaves a
    // single mesh on either side, and a single mesh is not a batch.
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
        // ClearCalls empties the journal but not the recorded draws, so the draws of earlier cases
        // are still in the list and this case's begin at this index.
        const size_t before = device.Draws().size();
        const int batchesBefore = device.GetStats().dynamicBatches;
        std::vector<BatchInstanceData> instances(c.vertexCounts.size());
        // The instances keep pointers to these renderers, so the container is given its full size
        // here and is not resized afterwards.
        std::deque<TestRenderer> renderers(instances.size());
        for (size_t i = 0; i < instances.size(); ++i)
        {
            renderers[i].mesh = &MakeMesh(c.vertexCounts[i], false, false, float(i));
            instances[i].renderer = &renderers[i];
            instances[i].transformType = c.transformTypes[i];
        }
        RenderMultipleMeshData data;
        // The third field of data, the switch for dynamic batching, is left at its default; the
        // batches expected above need that default to allow them.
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
    // 32001 indices are 10667 whole triangles, so the rounding below drops nothing; it would cut
    // off a partial triangle if this number were changed. The indices go round just three
    // vertices, which keeps the mesh far below the vertex limits, so the index count must be what
    // stops the batch.
    std::vector<uint32_t> indices(32001, 0);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint32_t>(i % 3);
    indices.resize(32001 / 3 * 3);
    big.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
    // Guards the premise: the sub-mesh must still hold at least 32000 indices once the mesh has
    // taken the list, or the test would prove nothing.
    ASSERT_GE(big.GetSubMesh(0).indexCount, 32000u);
    std::vector<BatchInstanceData> instances(2);
    std::deque<TestRenderer> renderers(2);
    renderers[0].mesh = &big;
    renderers[1].mesh = &MakeMesh(4, false, false);
    instances[0].renderer = &renderers[0];
    instances[1].renderer = &renderers[1];
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    // Dynamic batching is switched on, so the two single draws cannot be explained by the switch.
    RenderMultipleMeshData data{instances.data(), 2, true};
    RenderMultipleMeshes(data, channels, false);
    EXPECT_EQ(device.Draws().size(), 2u);
    EXPECT_EQ(device.GetStats().dynamicBatches, 0);
}
} // namespace batchrenderingtests

namespace batchrenderingtests
{
// Works on plain arrays and needs no object model or device, hence no fixture.
TEST(TransformSpriteTest, SpriteVerticesBecomePositionColourUvAndIndicesMoveByTheOffset)
{
    SpriteVertex vertices[2];
    vertices[0].pos = Vector3f(1, 2, 3);
    vertices[0].uv = Vector2f(0.25f, 0.5f);
    vertices[1].pos = Vector3f(-1, 0, 0);
    vertices[1].uv = Vector2f(1, 1);
    const uint16_t indices[3] = {0, 1, 0};
    Matrix4x4f m;
    // Everything else keeps its constructed value. The checks below count on that being the
    // identity: x becomes 1 + 10 = 11 and z stays 3.
    m.Get(0, 3) = 10.0f; // a translation along x
    uint8_t out[48];
    uint16_t outIndices[3];
    // The call takes both cursors by reference and moves them past what it wrote, so consecutive
    // sprites can be written one behind the other. The copies keep the starts of the arrays for
    // the checks.
    uint8_t* v = out;
    uint16_t* i = outIndices;
    // The mask names just the position, yet every vertex comes out with position, colour and uv:
    // 12 + 4 + 8 = 24 bytes, 48 for the two.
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
    // Source index 1 plus the offset 5.
    EXPECT_EQ(outIndices[1], 6);
}

// ---- Runs from a node queue, static batches, extra streams ----

// A combined mesh of 8 vertices whose sub-meshes each draw `indicesPerSubMesh` triangle
// indices (a quad's two triangles repeated), as a static-batch mesh holds its parts.
Mesh& CombinedMesh(int subMeshCount, uint32_t indicesPerSubMesh)
{
    Mesh& mesh = MakeMesh(8, false, false);
    // The slots exist before the loop fills them by number.
    mesh.SetSubMeshCount(subMeshCount);
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    for (int s = 0; s < subMeshCount; ++s)
    {
        std::vector<uint32_t> indices(indicesPerSubMesh);
        // Even sub-meshes use vertices 0 to 3 and odd ones 4 to 7: sub-mesh 1 gets 4 5 6, 4 6 7.
        // indicesPerSubMesh should be a multiple of 6 to end on a whole quad. With 16-bit indices
        // sub-mesh s starts at byte s * indicesPerSubMesh * 2, which the tests use to recognise
        // it.
        for (uint32_t i = 0; i < indicesPerSubMesh; ++i)
            indices[i] = quad[i % 6] + (s % 2) * 4;
        mesh.SetIndices(indices.data(), indicesPerSubMesh, s, kPrimitiveTriangles);
    }
    mesh.CreateMesh();
    return mesh;
}

// Draws through the overload that takes a node queue. AddNode appends a node together with the
// instance that refers to it, Run draws every instance collected so far, and RangesPerCall reads
// from the device how the ranges were grouped.
class NodeQueueBatchTest : public BatchRenderingTest
{
protected:
    void SetUp() override
    {
        BatchRenderingTest::SetUp();
        channels.Bind(kShaderChannelVertex, 0);
    }
    void TearDown() override
    {
        // The nodes hold references to their meshes' shared data, so they are cleaned up first,
        // while the object model and the device are still in place.
        queue.Cleanup();
        BatchRenderingTest::TearDown();
    }
    // A node as a mesh renderer (kind 1) or another mesh kind makes it, with its record.
    int AddNode(Mesh& mesh, uint32_t kind, uint32_t staticBatch = 0, int subMesh = 0, uint32_t transformType = 0,
                Mesh* additional = nullptr)
    {
        mesh.CreateMesh();
        // Taken before the push, so it is the new node's position; the instance finds its node by
        // it.
        const int index = static_cast<int>(queue.nodes.size());
        queue.nodes.push_back(RenderNodeQueue::Node());
        RenderNodeQueue::Node& node = queue.nodes[static_cast<size_t>(index)];
        node.rendererType = kind;
        node.transformType = transformType;
        // The node's number becomes its x translation, so the world matrix of a recorded draw
        // tells which node placed it.
        node.worldMatrix.Get(0, 3) = static_cast<float>(index);
        // 0 stands for no static batch; nodes with the same other value can be drawn as one.
        node.rendererData[RenderNodeQueue::kRendererDataStaticBatchIndex] = staticBatch;
        node.drawCallback = &DrawUtil::DrawMeshRawFromNodeQueue;
        node.drawMultipleCallback = &RenderMultipleMeshes;
        node.cleanupCallback = &DrawUtil::CleanupDrawMeshRawFromNodeQueue;
        // The node keeps an offset and not a pointer, since the shared block of additional data
        // may move when a later node makes it grow.
        const int offset = queue.ReserveAdditionalData(sizeof(MeshRenderingData));
        MeshRenderingData record;
        // Init takes a reference to the mesh's shared data, and the byte copy below carries it
        // into the queue: the count is still one higher after AddNode returns. The node's clean-up
        // callback gives it back.
        record.Init(mesh, additional, 0, nullptr);
        std::memcpy(queue.additionalData.data() + offset, &record, sizeof(record));
        queue.nodes[static_cast<size_t>(index)].rendererDataOffset = offset;
        BatchInstanceData instance;
        // A copy of the matrix as it is now; a later change to the node's own matrix does not
        // reach the instance.
        instance.matrix = queue.nodes[static_cast<size_t>(index)].worldMatrix;
        instance.nodeIndex = index;
        instance.subMeshIndex = subMesh;
        instance.transformType = static_cast<int32_t>(transformType);
        instances.push_back(instance);
        return index;
    }
    // Leaves the nodes and instances in place, so a second call draws the same run again. A test
    // that wants a new run has to clear them itself.
    void Run(bool dynamicBatching = true, bool sharedProperties = true)
    {
        RenderMultipleMeshData data{instances.data(), static_cast<uint32_t>(instances.size()), dynamicBatching};
        RenderMultipleMeshes(queue, data, channels, sharedProperties);
    }
    // Ranges per DrawBuffers call, in order.
    std::vector<size_t> RangesPerCall() const
    {
        std::vector<size_t> out;
        // The device numbers its DrawBuffers calls from 1, so -1 matches none of them and the
        // first draw always opens an entry; out.back() is therefore never taken from an empty
        // vector. Draws with call numbers 1 1 1 2 3 give {3, 1, 1}.
        int last = -1;
        for (const RecordedDraw& d : device.Draws())
        {
            if (d.call != last)
                out.push_back(0);
            ++out.back();
            last = d.call;
        }
        return out;
    }

    RenderNodeQueue queue;
    // Refers to the nodes by index, so it is cleared whenever the queue is; an instance left over
    // would name a node that is gone or a different one.
    std::vector<BatchInstanceData> instances;
    ChannelAssigns channels;
};

TEST_F(NodeQueueBatchTest, NodesOfOneStaticBatchDrawAsOneCallOfTheirRanges)
{
    Mesh& combined = CombinedMesh(3, 6);
    Mesh& other = CombinedMesh(1, 6);
    AddNode(combined, 1, 7, 0);
    AddNode(combined, 1, 7, 2);
    AddNode(combined, 1, 7, 1);
    AddNode(other, 1, 9, 0);
    AddNode(combined, 1, 7, 5); // clamped to the last sub-mesh
    Run();
    // The last node belongs to batch 7 like the first three, but a node of batch 9 lies between
    // them. Only neighbours are joined, so it gets a call of its own.
    EXPECT_EQ(RangesPerCall(), (std::vector<size_t>{3, 1, 1}));
    ASSERT_EQ(device.Draws().size(), 5u);
    // Each sub-mesh has 6 indices of 2 bytes, so sub-mesh s starts at byte 12 * s. The nodes ask
    // for 0, 2, 1, then 0 of the other mesh, then 5, which is clamped to 2 and starts at 24.
    const uint32_t firstBytes[5] = {0, 24, 12, 0, 24};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(device.Draws()[i].range.firstIndexByte, firstBytes[i]) << i;
    // A static batch is placed by its first node with the plain transform type.
    EXPECT_EQ(device.Draws()[0].world.Get(0, 3), 0.0f);
    // Draw 3 is the one of node 3, whose x translation is 3.
    EXPECT_EQ(device.Draws()[3].world.Get(0, 3), 3.0f);
    EXPECT_EQ(device.GetStats().dynamicBatches, 0);
}

TEST_F(NodeQueueBatchTest, AStaticBatchDrawStaysWithinItsIndexBoundAndKeepsLongRangeLists)
{
    struct Case
    {
        const char* name;
        int instances;
        uint32_t indicesPerSubMesh;
        std::vector<size_t> rangesPerCall;
    };
    // The bound counts the indices of a whole call and may be reached: 24576 + 24576 = 49152 stays
    // one call, while 3 x 24000 = 72000 goes over and leaves the third part to a second call.
    const Case cases[] = {
        // 2 x 24000 fits 49152, a third does not.
        {"large parts split at the bound", 3, 24000, {2, 1}},
        {"exactly the bound", 2, 24576, {2}},
        // More ranges than the stack holds: still one call, every range in order.
        {"many small parts", 150, 6, {150}},
    };
    for (const Case& c : cases)
    {
        // Queue, instances and draws are emptied together: node numbers start at 0 again, and
        // RangesPerCall counts every draw still recorded.
        queue.Cleanup();
        instances.clear();
        device.ClearDraws();
        Mesh& combined = CombinedMesh(2, c.indicesPerSubMesh);
        // The two sub-meshes lie next to each other in the index buffer, and the nodes alternate
        // between them. Ranges that touch must still arrive as separate ones, as the counts above
        // require.
        for (int i = 0; i < c.instances; ++i)
            AddNode(combined, 1, 7, i % 2);
        Run();
        EXPECT_EQ(RangesPerCall(), c.rangesPerCall) << c.name;
        // Two bytes per index: with 24000 indices per part the odd draws start at byte 48000 and
        // the even ones at 0.
        for (size_t i = 0; i < device.Draws().size(); ++i)
            EXPECT_EQ(device.Draws()[i].range.firstIndexByte, (i % 2) * c.indicesPerSubMesh * 2) << c.name << i;
    }
}

TEST_F(NodeQueueBatchTest, SmallNodeMeshesBatchAndTheRestDrawThroughTheirCallback)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> vertexCounts;
        std::vector<uint32_t> kinds;
        std::vector<uint32_t> transformTypes;
        std::vector<uint32_t> drawnVertexCounts;
        int dynamicBatches;
    };
    // Kinds 10 and 1 may share a batch, as the first case shows. In the last case the mesh of 4 is
    // drawn alone, the node of kind 2 with 5 vertices leaves no draw at all, and 6 + 7 = 13 make
    // the one batch.
    const Case cases[] = {
        {"three small meshes: one batch", {4, 5, 6}, {10, 10, 1}, {0, 0, 0}, {15}, 1},
        {"transform bit 2 on the node keeps it out", {4, 5, 6}, {10, 10, 10}, {0, 4, 0}, {4, 5, 6}, 0},
        // A node of a kind without mesh data ends the group and is skipped itself.
        {"a node of a kind without meshes", {4, 5, 6, 7}, {10, 2, 10, 10}, {0, 0, 0, 0}, {4, 13}, 1},
    };
    for (const Case& c : cases)
    {
        queue.Cleanup();
        instances.clear();
        device.ClearDraws();
        // ClearDraws leaves the frame statistics alone, so the counter is compared with its value
        // before the run.
        const int batchesBefore = device.GetStats().dynamicBatches;
        for (size_t i = 0; i < c.vertexCounts.size(); ++i)
            AddNode(MakeMesh(c.vertexCounts[i], false, false, float(i)), c.kinds[i], 0, 0, c.transformTypes[i]);
        Run();
        std::vector<uint32_t> drawn;
        for (const RecordedDraw& d : device.Draws())
            drawn.push_back(d.range.vertexCount);
        EXPECT_EQ(drawn, c.drawnVertexCounts) << c.name;
        EXPECT_EQ(device.GetStats().dynamicBatches - batchesBefore, c.dynamicBatches) << c.name;
    }
}

TEST_F(NodeQueueBatchTest, TheFirstNodesPropertiesAreHandedOverSharedOrCopied)
{
    ShaderPropertySheet* sheet = ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    // A single property, which matches the 1 that ends both expected journal lines.
    sheet->SetFloat(Prismel::FastPropertyName("_Tint"), 0.5f);
    AddNode(MakeMesh(4, false, false), 10);
    AddNode(MakeMesh(400, false, false), 10); // too large to batch: drawn alone
    queue.nodes[0].customProperties = sheet;  // the queue's clean-up releases it
    for (bool shared : {true, false})
    {
        // Without this the second pass could find a line that the first one wrote.
        device.ClearCalls();
        Run(true, shared);
        const std::string expected = shared ? "SetShaderPropertiesShared 1" : "SetShaderPropertiesCopied 1";
        // At least once and not exactly once: the test leaves open how often the properties are
        // set for the two draws.
        EXPECT_GE(std::count(device.Calls().begin(), device.Calls().end(), expected), 1) << shared;
    }
}

TEST_F(NodeQueueBatchTest, ANodeDrawsItsSubMeshWithItsMatrixAndGivesBackItsReferences)
{
    Mesh& combined = CombinedMesh(3, 6);
    // Read before the node exists, so the checks below measure just the reference the node takes
    // and gives back.
    const int32_t before = combined.GetSharedMeshData().GetRefCount();
    const int node = AddNode(combined, 1, 0, 0, 2);
    EXPECT_EQ(combined.GetSharedMeshData().GetRefCount(), before + 1);
    // Changed on the node after AddNode copied its matrix into the instance. The direct call below
    // goes by the node, so the new value must show up.
    queue.nodes[static_cast<size_t>(node)].worldMatrix.Get(1, 3) = 5.0f;
    DrawUtil::DrawMeshRawFromNodeQueue(queue, node, channels, 9);
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(device.Draws()[0].range.firstIndexByte, 24u); // sub-mesh 9 is the last, 2
    EXPECT_EQ(device.Draws()[0].world.Get(1, 3), 5.0f);
    // The draw also leaves the node's matrix set as the device's current world matrix.
    EXPECT_EQ(device.GetWorldMatrix().Get(1, 3), 5.0f);

    DrawUtil::CleanupDrawMeshRawFromNodeQueue(queue, node);
    EXPECT_EQ(combined.GetSharedMeshData().GetRefCount(), before);
    // A cleaned node draws nothing and gives back nothing twice.
    DrawUtil::CleanupDrawMeshRawFromNodeQueue(queue, node);
    DrawUtil::DrawMeshRawFromNodeQueue(queue, node, channels, 0);
    EXPECT_EQ(combined.GetSharedMeshData().GetRefCount(), before);
    // Still the one draw from before the clean-up.
    EXPECT_EQ(device.Draws().size(), 1u);
}

TEST_F(BatchRenderingTest, RenderersOfOneStaticBatchDrawTheirRangesAndCountThem)
{
    Mesh& combined = CombinedMesh(3, 6);
    // Only mesh renderers (kind 1) draw static batches.
    std::deque<TestRenderer> renderers;
    std::vector<BatchInstanceData> instances(3);
    for (int i = 0; i < 3; ++i)
    {
        // emplace_back at the end of a deque leaves the existing elements where they are. The loop
        // stores a renderer's address in its instance while later ones are still being added; in a
        // growing vector those pointers could dangle.
        renderers.emplace_back(1);
        renderers[i].mesh = &combined;
        // The same value in all three renderers marks them as parts of one static batch.
        renderers[i].staticBatchIndex = combined.GetInstanceID();
        instances[i].renderer = &renderers[i];
        instances[i].subMeshIndex = i;
        // z is 1, 2 and 3, so the 1 expected below shows that the first instance's matrix places
        // the whole batch.
        instances[i].matrix.Get(2, 3) = float(i + 1);
    }
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    RenderMultipleMeshData data{instances.data(), 3, true};
    device.ClearCalls();
    RenderMultipleMeshes(data, channels, false);
    ASSERT_EQ(device.Draws().size(), 3u);
    // Call numbers never fall along the list, so equal numbers on the first and last draw put all
    // three ranges in one call.
    EXPECT_EQ(device.Draws()[0].call, device.Draws()[2].call);
    EXPECT_EQ(device.Draws()[0].world.Get(2, 3), 1.0f);
    const uint32_t vertices =
        combined.GetSubMesh(0).vertexCount + combined.GetSubMesh(1).vertexCount + combined.GetSubMesh(2).vertexCount;
    // Three sub-meshes of 6 indices are 3 x 2 = 6 triangles, and the 3 at the end counts the
    // ranges that were joined. The line must appear exactly once.
    EXPECT_EQ(std::count(device.Calls().begin(), device.Calls().end(),
                         "AddStaticBatchStats 6 " + std::to_string(vertices) + " 3"),
              1);
}

TEST_F(BatchRenderingTest, AMeshWithExtraStreamsIsDrawnAloneWithThem)
{
    Mesh& first = MakeMesh(4, false, false);
    Mesh& second = MakeMesh(4, false, false, 1.0f);
    Mesh& extra = NewMesh();
    std::vector<ColorRGBA32> colours(4, ColorRGBA32(1, 2, 3, 4));
    std::vector<Vector3f> positions(4);
    extra.SetVertices(positions.data(), 4);
    extra.SetColors(colours.data(), 4);
    std::deque<TestRenderer> renderers;
    renderers.emplace_back(1);
    renderers.emplace_back(1);
    renderers[0].mesh = &first;
    // Both meshes have four vertices and would batch by size. The extra streams keep the first one
    // out, which leaves the second with nothing to join.
    renderers[0].additionalStreams = &extra;
    renderers[1].mesh = &second;
    std::vector<BatchInstanceData> instances(2);
    instances[0].renderer = &renderers[0];
    instances[1].renderer = &renderers[1];
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    // Neither mesh has colours of its own, so for the first draw they can come only from the extra
    // mesh.
    channels.Bind(kShaderChannelColor, 1);
    RenderMultipleMeshData data{instances.data(), 2, true};
    RenderMultipleMeshes(data, channels, false);
    EXPECT_EQ(device.GetStats().dynamicBatches, 0);
    ASSERT_EQ(device.Draws().size(), 2u);
    // The mesh's own stream and the one from the extra mesh.
    EXPECT_EQ(device.Draws()[0].streamCount, 2);
}

TEST_F(BatchRenderingTest, IntermediateMeshRenderersBatchTheirMeshes)
{
    std::vector<std::unique_ptr<MeshIntermediateRenderer>> renderers;
    std::vector<BatchInstanceData> instances(3);
    for (int i = 0; i < 3; ++i)
    {
        renderers.push_back(std::make_unique<MeshIntermediateRenderer>());
        // The meshes have 4, 5 and 6 vertices, which gives the 15 checked below.
        renderers.back()->Initialize(Matrix4x4f::identity, &MakeMesh(4 + i, false, false, float(i)), AABB(),
                                     PPtr<Orvane::Material>(), 0, 0, false, 0);
        instances[i].renderer = renderers.back().get();
    }
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    RenderMultipleMeshData data{instances.data(), 3, true};
    // Called on one renderer, but it draws the whole run described by data, not just its own mesh.
    renderers[0]->RenderMultiple(data, channels);
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(device.Draws()[0].range.vertexCount, 15u);
    EXPECT_EQ(device.GetStats().dynamicBatches, 1);
    renderers.clear(); // before their meshes go
}
} // namespace batchrenderingtests

namespace batchrenderingtests
{
// Positions, normals and tangents through one matrix equal the scalar formulas (the products
// summed left to right) bit for bit, and copied channels their source bytes, for each layout a
// batch vertex takes; normalised normals come out of length 1, pointing the same way.
TEST_F(BatchRenderingTest, BatchVerticesOfEveryLayoutEqualTheScalarFormulasBitForBit)
{
    struct Layout
    {
        const char* name;
        bool normals, colors, uvs, tangents;
        uint32_t flags;
    };
    // Channels follow one another in the order position, normal, colour, uv, tangent. With all
    // five present they start at bytes 0, 12, 24, 28 and 36 and the stride is 52.
    const Layout layouts[] = {
        {"position only", false, false, false, false, 0},
        {"position, colour, uv", false, true, true, false, 0},
        {"position, normal", true, false, false, false, 0},
        {"position, normal, uv, tangent", true, false, true, true, 0},
        {"position, normal, colour, uv, tangent", true, true, true, true, 0},
        {"normalised normals", true, true, false, false, kBatchNormalizeNormals},
    };
    constexpr uint32_t n = 37;
    std::mt19937 random(116);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    Matrix4x4f m;
    for (int i = 0; i < 12; ++i)
        m.Get(i % 3, i / 3) = value(random);
    // One addition per statement fixes the order of the sum. The comparison below is exact, so a
    // kernel that adds in another order can differ in the last bit and fail.
    auto point = [&](const float* p, int r)
    {
        float sum = m.Get(r, 0) * p[0];
        sum = sum + m.Get(r, 1) * p[1];
        sum = sum + m.Get(r, 2) * p[2];
        return sum + m.Get(r, 3);
    };
    // Normals and tangents are directions, so the translation column is left out.
    auto direction = [&](const float* d, int r)
    {
        float sum = m.Get(r, 0) * d[0];
        sum = sum + m.Get(r, 1) * d[1];
        return sum + m.Get(r, 2) * d[2];
    };
    for (const Layout& l : layouts)
    {
        Mesh& mesh = MakeMesh(n, l.uvs, l.colors);
        std::vector<Vector3f> normals(n);
        std::vector<Vector4f> tangents(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            // Braces evaluate their values from left to right, so the seeded generator fills x, y
            // and z in a fixed order; with parentheses the order of the calls would be up to the
            // compiler. The numbers are drawn even for layouts that do not use them.
            normals[i] = Vector3f{value(random), value(random), value(random)};
            tangents[i] = Vector4f{value(random), value(random), value(random), i % 2 ? 1.0f : -1.0f};
        }
        if (l.normals)
            mesh.SetNormals(normals.data(), n);
        if (l.tangents)
            mesh.SetTangents(tangents.data(), n);
        VertexBufferData v;
        mesh.GetVertexBufferData(v);
        // Taken from the mesh, so it names exactly the channels set above for this layout.
        const uint32_t mask = mesh.GetVertexData().GetChannelMask();
        // One interleaved stream, as meshes keep their vertices.
        ASSERT_EQ(mesh.GetVertexData().GetStream(0).channelMask, mask) << l.name;
        const uint32_t stride = BatchVertexStride(v, mask, l.flags);
        // 34 vertices starting at the fourth: the source does not begin at its first vertex, and a
        // kernel that works in groups of four has two left over.
        const uint32_t first = 3, count = n - first;
        std::vector<uint8_t> out(size_t(stride) * count);
        ASSERT_EQ(TransformVertices(out.data(), m, v, first, count, mask, l.flags), count) << l.name;
        std::vector<Vector3f> positions(n);
        mesh.ExtractVertexArray(positions.data());
        std::vector<ColorRGBA32> colors(n);
        if (l.colors)
            mesh.ExtractColorArray(colors.data());
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint8_t* vertex = out.data() + size_t(i) * stride;
            const uint32_t s = first + i;
            float got[4];
            std::memcpy(got, vertex, 12);
            for (int r = 0; r < 3; ++r)
                ASSERT_EQ(got[r], point(&positions[s].x, r)) << l.name << " vertex " << i << " row " << r;
            // Walks through the vertex and moves on by each channel's size when the layout has it;
            // the blocks below must therefore stay in memory order.
            size_t at = 12;
            if (l.normals)
            {
                std::memcpy(got, vertex + at, 12);
                float want[3] = {direction(&normals[s].x, 0), direction(&normals[s].x, 1), direction(&normals[s].x, 2)};
                if (l.flags & kBatchNormalizeNormals)
                {
                    // The bits of a normalised normal are not prescribed. Its length must be 1
                    // within the tolerance, and no component may clearly change sign; the small
                    // negative bound leaves room for components near zero.
                    const float length = std::sqrt(got[0] * got[0] + got[1] * got[1] + got[2] * got[2]);
                    ASSERT_NEAR(length, 1.0f, 1e-5f) << l.name << " vertex " << i;
                    for (int r = 0; r < 3; ++r)
                        ASSERT_GT(got[r] * want[r], -1e-6f) << l.name << " vertex " << i;
                }
                else
                    for (int r = 0; r < 3; ++r)
                        ASSERT_EQ(got[r], want[r]) << l.name << " vertex " << i << " normal row " << r;
                at += 12;
            }
            if (l.colors)
            {
                ASSERT_EQ(std::memcmp(vertex + at, &colors[s], 4), 0) << l.name << " vertex " << i;
                at += 4;
            }
            if (l.uvs)
            {
                float uv[2];
                std::memcpy(uv, vertex + at, 8);
                ASSERT_EQ(uv[0], 0.1f * float(s % 10)) << l.name << " vertex " << i;
                ASSERT_EQ(uv[1], 0.2f * float(s % 4)) << l.name << " vertex " << i;
                at += 8;
            }
            if (l.tangents)
            {
                std::memcpy(got, vertex + at, 16);
                for (int r = 0; r < 3; ++r)
                    ASSERT_EQ(got[r], direction(&tangents[s].x, r))
                        << l.name << " vertex " << i << " tangent row " << r;
                // w holds a sign and not a direction, so it has to pass through the matrix step
                // unchanged.
                ASSERT_EQ(got[3], tangents[s].w) << l.name << " vertex " << i;
                at += 16;
            }
            // Every byte of the vertex has been accounted for: no padding and no channel that went
            // unchecked.
            ASSERT_EQ(at, stride) << l.name;
        }
    }
}
// The first byte at which two runs of sprite vertices of this stride differ, or -1 where they
// match. Positions and normals are sums of products: where such a sum is NaN, which operand's
// NaN it keeps (sign and payload) is the optimiser's choice, so there any NaN matches any NaN.
// Every other word (the colour, the uvs and tangents, which are copies, every result that is a
// number) must be the same bytes.
ptrdiff_t FirstSpriteVertexDifference(const uint8_t* got, const uint8_t* want, size_t bytes, uint32_t stride)
{
    // A stride of 24 has three summed words, the position; the larger layouts have a normal behind
    // it, which makes six.
    const uint32_t summedWords = stride == 24 ? 3 : 6;
    for (size_t at = 0; at < bytes; at += 4)
    {
        if (std::memcmp(got + at, want + at, 4) == 0)
            continue;
        float a, b;
        std::memcpy(&a, got + at, 4);
        std::memcpy(&b, want + at, 4);
        // at % stride is the place within the vertex. With stride 36, byte 40 is byte 4 of the
        // second vertex, so word 1, the y of its position, where two NaNs count as equal.
        if ((at % stride) / 4 < summedWords && std::isnan(a) && std::isnan(b))
            continue;
        // Narrows the difference down to the byte. The loop ends within this word because memcmp
        // has just found the words unequal.
        size_t k = at;
        while (got[k] == want[k])
            ++k;
        return static_cast<ptrdiff_t>(k);
    }
    return -1;
}

// A run of sprites of one mesh is written in one call; it must leave the bytes TransformSprite
// leaves sprite after sprite (a NaN sum any NaN, see above), for every channel layout, mesh
// shape and count, with indices wrapping past 16 bits, odd float values passing through, and
// nothing written past the run, whether the vector kernels are installed or not.
TEST(SpriteRunTest, ARunWritesTheBytesOfItsSpritesWrittenOneByOne)
{
    const auto bitsOf = [](uint32_t bits)
    {
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    };
    // The fills below pick from this table with % 7, its number of entries; the two must change
    // together.
    const float odd[] = {-0.0f,
                         bitsOf(0x00000003u),
                         bitsOf(0x7FC01234u),
                         bitsOf(0xFFA00001u),
                         std::numeric_limits<float>::infinity(),
                         1e30f,
                         -3.5f};
    // positions is either empty or has one entry for each vertex, as the fill reads entry v for
    // every vertex v.
    struct Shape
    {
        uint32_t vertices;
        std::vector<uint16_t> indices;
        // x, y, z of each vertex when given; otherwise made up from the odd values.
        std::vector<std::array<float, 3>> positions{};
    };
    const float nan = bitsOf(0x7FC01234u);
    const float tiny = bitsOf(0x00000003u);
    // Quads laid out as a grid (0 and 2 share x, 1 and 3 share x, 0 and 1 share y, 2 and 3 share
    // y, all share z) reuse their products; ones that are one bit away from it, such as -0 for
    // 0, must not.
    const std::vector<uint16_t> quad = {0, 1, 2, 2, 1, 3};
    // The first six shapes take made-up coordinates. The next two are grids bit for bit, even with
    // NaN among their values. The four after them each break the grid in one way: a zero of the
    // other sign in x, y or z, or the last two corners swapped. The final pair differs only in the
    // z of the last corner.
    const Shape shapes[] = {
        {4, {0, 1, 2, 2, 3, 0}},
        {5, {0, 1, 2, 0, 2, 3, 3, 2, 4}},
        {3, {2, 1, 0}},
        {1, {0, 0, 0}},
        {3, {0, 1, 2, 2, 1, 0}},
        {9, {8, 0, 4, 4, 0, 7}},
        {4, quad, {{{-0.5f, 0.5f, 0.0f}}, {{0.5f, 0.5f, 0.0f}}, {{-0.5f, -0.5f, 0.0f}}, {{0.5f, -0.5f, 0.0f}}}},
        {4, quad, {{{nan, -0.0f, tiny}}, {{1e30f, -0.0f, tiny}}, {{nan, -3.5f, tiny}}, {{1e30f, -3.5f, tiny}}}},
        {4, quad, {{{0.0f, 1.0f, 0.0f}}, {{2.0f, 1.0f, 0.0f}}, {{-0.0f, 3.0f, 0.0f}}, {{2.0f, 3.0f, 0.0f}}}},
        {4, quad, {{{1.0f, 0.0f, 0.0f}}, {{2.0f, -0.0f, 0.0f}}, {{1.0f, 3.0f, 0.0f}}, {{2.0f, 3.0f, 0.0f}}}},
        {4, quad, {{{0.0f, 1.0f, 0.0f}}, {{2.0f, 1.0f, 0.0f}}, {{0.0f, 3.0f, 0.0f}}, {{2.0f, 3.0f, -0.0f}}}},
        {4, quad, {{{0.0f, 1.0f, 0.0f}}, {{2.0f, 1.0f, 0.0f}}, {{2.0f, 3.0f, 0.0f}}, {{0.0f, 3.0f, 0.0f}}}},
        // Coordinates whose products and sums round, so that a sum taken in another order shows,
        // as a grid and as a quad that is not one.
        {4, quad, {{{0.1f, 0.7f, 0.3f}}, {{1234.567f, 0.7f, 0.3f}}, {{0.1f, -3.3e-3f, 0.3f}}, {{1234.567f, -3.3e-3f, 0.3f}}}},
        {4, quad, {{{0.1f, 0.7f, 0.3f}}, {{1234.567f, 0.7f, 0.3f}}, {{0.1f, -3.3e-3f, 0.3f}}, {{1234.567f, -3.3e-3f, 0.9f}}}},
    };
    // The three masks lead to vertices of 24, 36 and 52 bytes: bit 1 adds 12 bytes and bit 7 adds
    // 16.
    const uint32_t masks[] = {(1u << 0) | (1u << 2) | (1u << 3), (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3),
                              (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 7)};
    // The kernel table is global to the process, so it is saved here and put back at the end for
    // the tests that run afterwards.
    const SkinningVectorKernels installed = gSkinningVectorKernels;
    ASSERT_NE(installed.spriteRun[kSkinPosition], nullptr) << "this build has no vector kernels to compare";
    for (const bool vector : {true, false})
    {
        // A default-made table has no kernels, which sends the same calls through the portable
        // code.
        gSkinningVectorKernels = vector ? installed : SkinningVectorKernels();
        for (const Shape& shape : shapes)
            for (const uint32_t mask : masks)
                for (const uint32_t count : {1u, 3u, 64u})
                    for (const uint32_t offset : {0u, 17u, 65530u})
                    {
                        SCOPED_TRACE(::testing::Message()
                                     << (vector ? "vector" : "portable") << ", " << shape.vertices << " vertices, mask "
                                     << mask << ", " << count << " sprites from " << offset);
                        std::vector<SpriteVertex> vertices(shape.vertices);
                        for (uint32_t v = 0; v < shape.vertices; ++v)
                        {
                            // Treats the sprite vertex as five floats in a row, three of position
                            // and two of uv. Where v + k divides by 3 an odd value goes in: vertex
                            // 0 gets odd[0] in x and odd[3] in its first uv, and a plain 1 in y.
                            float* f = reinterpret_cast<float*>(&vertices[v]);
                            for (int k = 0; k < 5; ++k)
                                f[k] = (v + k) % 3 == 0 ? odd[(v * 5 + k) % 7] : float(v) * 0.5f + float(k);
                            if (!shape.positions.empty())
                                std::memcpy(f, shape.positions[v].data(), 12);
                        }
                        std::vector<Matrix4x4f> matrices(count);
                        std::vector<SpriteRunItem> items(count);
                        for (uint32_t s = 0; s < count; ++s)
                        {
                            float* m = matrices[s].GetPtr();
                            for (int k = 0; k < 16; ++k)
                                m[k] = (s + k) % 5 == 0 ? odd[(s + k) % 7] : float(int(s * 3 + k) % 11) - 4.25f;
                            // Sums of -0 keep each coordinate's sign: a zero taken for its
                            // neighbour's shows.
                            if (s == 0 && !shape.positions.empty())
                                for (int k = 0; k < 16; ++k)
                                    m[k] = k % 5 == 0 && k < 15 ? 1.0f : -0.0f;
                            // Each sprite has a colour of its own, 0x01020304 and then 0x02040608,
                            // so sprites written in the wrong order are noticed. The matrix
                            // pointers stay valid because the vector got its full size above.
                            items[s] = SpriteRunItem{&matrices[s], 0x01020304u * (s + 1)};
                        }
                        const uint32_t stride = (mask & (1u << 7)) ? 52 : (mask & (1u << 1)) ? 36 : 24;
                        const size_t vertexBytes = size_t(count) * shape.vertices * stride;
                        const size_t indexCount = size_t(count) * shape.indices.size();
                        constexpr size_t kGuard = 16;
                        // Both buffers start with the same fill and end in a guard that the run
                        // must leave alone.
                        std::vector<uint8_t> wantV(vertexBytes + kGuard, 0xAB), gotV(wantV);
                        std::vector<uint16_t> wantI(indexCount + kGuard, 0xABCD), gotI(wantI);
                        uint8_t* v = wantV.data();
                        uint16_t* ix = wantI.data();
                        // The reference: every sprite's indices are moved by the vertices written
                        // before it. From 65530 with four vertices per sprite, the second sprite's
                        // index 3 would be 65537 and is stored as 1.
                        for (uint32_t s = 0; s < count; ++s)
                            TransformSprite(v, ix, mask, matrices[s], vertices.data(), shape.vertices,
                                            shape.indices.data(), uint32_t(shape.indices.size()), items[s].color,
                                            offset + s * shape.vertices);
                        ASSERT_EQ(v, wantV.data() + vertexBytes);
                        ASSERT_EQ(ix, wantI.data() + indexCount);
                        v = gotV.data();
                        ix = gotI.data();
                        // Gets just the first offset and has to advance it by the vertex count for
                        // each sprite itself.
                        TransformSprites(v, ix, mask, items.data(), count, vertices.data(), shape.vertices,
                                         shape.indices.data(), uint32_t(shape.indices.size()), offset);
                        EXPECT_EQ(v, gotV.data() + vertexBytes);
                        EXPECT_EQ(ix, gotI.data() + indexCount);
                        EXPECT_EQ(FirstSpriteVertexDifference(gotV.data(), wantV.data(), vertexBytes, stride), -1);
                        // The guard is compared apart from the vertices because the comparison
                        // above stops at vertexBytes. The index comparison below covers its own
                        // guard, as it takes the whole vectors.
                        EXPECT_EQ(0, std::memcmp(gotV.data() + vertexBytes, wantV.data() + vertexBytes, kGuard));
                        EXPECT_EQ(gotI, wantI);
                    }
    }
    gSkinningVectorKernels = installed;
}
} // namespace batchrenderingtests
