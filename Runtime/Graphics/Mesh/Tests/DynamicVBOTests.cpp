// Chunk handles of the dynamic vertex buffer, its chunks on the recording device (sizes,
// placement, quads, draws, failures) and its life on a device.
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Runs the dynamic vertex buffer against a device that keeps buffer bytes, calls and draws in
// memory, so sizes, offsets and draw ranges can be compared exactly without a GPU. The usual path
// is GetChunk, write through the mapped pointers, ReleaseChunk with the counts really written,
// then DrawChunk, after which the recorded draws are read. Handle ids and the frame index are
// static state shared by all buffers, so the fixture resets them on both sides of a test;
// expectations such as "id 0, frame 0" rest on that. Ending a frame takes both NextFrame and
// SwapBuffers.
class DynamicVBOTest : public ::testing::Test
{
protected:
    DynamicVBOTest() { DynamicVBO::ResetForTests(); }
    ~DynamicVBOTest() override { DynamicVBO::ResetForTests(); }

    // Ends the frame as the player loop does.
    static void EndFrame(DynamicVBO& vbo) { vbo.SwapBuffers(DynamicVBO::NextFrame() & 0xFFFF); }

    // The cast is unchecked, so the buffer must have been made by a recording device.
    static const std::vector<uint8_t>& Bytes(const GfxBuffer* buffer)
    {
        return static_cast<const RecordingGfxBuffer*>(buffer)->bytes;
    }
    // firstByte is a byte offset while count is in 16-bit indices. Nothing checks the range, so
    // callers pass values taken from a recorded draw.
    static std::vector<uint16_t> Indices(const GfxBuffer* buffer, uint32_t firstByte, uint32_t count)
    {
        std::vector<uint16_t> out(count);
        std::memcpy(out.data(), Bytes(buffer).data() + firstByte, count * 2);
        return out;
    }

    // Takes, fills (vertex i holds the byte i + 1 everywhere) and releases a chunk.
    static DynamicVBOChunkHandle Fill(DynamicVBO& vbo, uint32_t stride, uint32_t vertices, uint32_t indices,
                                      GfxPrimitiveType primitive, uint32_t writtenVertices, uint32_t writtenIndices,
                                      const std::vector<uint16_t>& indexValues = {})
    {
        // A fresh handle carries no valid id, so GetChunk has to assign one.
        DynamicVBOChunkHandle handle;
        EXPECT_TRUE(vbo.GetChunk(stride, vertices, indices, primitive, handle));
        auto* out = static_cast<uint8_t*>(handle.vbPtr);
        // The pointer stays null for an empty request, hence the test in the loop. memset keeps
        // the low byte of v + 1, so in a chunk of 300 vertices number 255 holds 0 and number 256
        // holds 1 again.
        for (uint32_t v = 0; v < vertices && out != nullptr; ++v)
            std::memset(out + size_t(v) * stride, int(v + 1), stride);
        for (size_t i = 0; i < indexValues.size() && handle.ibPtr != nullptr; ++i)
            handle.ibPtr[i] = indexValues[i];
        // The written counts are passed separately from the requested ones so that a test can
        // release fewer vertices than it took, or claim more.
        vbo.ReleaseChunk(handle, writtenVertices, writtenIndices);
        return handle;
    }

    // With no params the chunk is drawn whole. Empty channels and a null declaration are enough
    // here because the tests look at the recorded ranges and not at vertex layout.
    void Draw(DynamicVBO& vbo, const DynamicVBOChunkHandle& handle, const DynamicVBO::DrawParams* params = nullptr,
              int count = 0)
    {
        vbo.DrawChunk(handle, ChannelAssigns(), 0, nullptr, params, count);
    }

    RecordingGfxDevice device;
};

TEST_F(DynamicVBOTest, MainThreadHandlesCountWithinAFrameAndRestartAtTheNext)
{
    GenericDynamicVBO vbo(device, kGfxBufferModeDynamic, 0, 0);
    ASSERT_FALSE(vbo.IsRenderThreadVBO());
    DynamicVBOChunkHandle a = vbo.AllocateHandle();
    DynamicVBOChunkHandle b = vbo.AllocateHandle();
    EXPECT_EQ(a.id, 0u);
    EXPECT_EQ(b.id, 1u);
    EXPECT_EQ(a.frame, 0u);
    EXPECT_EQ(a.vbPtr, nullptr);
    EXPECT_EQ(a.ibPtr, nullptr);

    // The ended frame's index goes to the device; ids start again in the new frame.
    EXPECT_EQ(DynamicVBO::NextFrame(), 0u);
    // NextFrame returns the index of the frame that ended, 0, and leaves the new one, 1, as
    // current.
    EXPECT_EQ(DynamicVBO::GetFrameIndex(), 1u);
    DynamicVBOChunkHandle c = vbo.AllocateHandle();
    EXPECT_EQ(c.id, 0u);
    EXPECT_EQ(c.frame, 1u);
    // Handles a and c both have id 0; the frame number alone tells the stale one from the current
    // one.
    EXPECT_FALSE(vbo.IsHandleValid(a));
    EXPECT_TRUE(vbo.IsHandleValid(c));
    EXPECT_FALSE(vbo.IsHandleValid(DynamicVBOChunkHandle()));
}

TEST_F(DynamicVBOTest, ABufferMadeOffTheMainThreadHandsOutRenderThreadHandles)
{
    std::unique_ptr<GenericDynamicVBO> vbo;
    // The thread exists just for the construction and is joined at once. Later calls come from the
    // test's own thread, yet the handles stay render-thread ones: what counts is where the buffer
    // was made, not who asks for a handle.
    std::thread([&] { vbo = std::make_unique<GenericDynamicVBO>(device, kGfxBufferModeDynamic, 0, 0); }).join();
    ASSERT_TRUE(vbo->IsRenderThreadVBO());
    GenericDynamicVBO mainVBO(device, kGfxBufferModeDynamic, 0, 0);

    EXPECT_EQ(vbo->AllocateHandle().id, 0u);
    DynamicVBOChunkHandle second = vbo->AllocateHandle();
    EXPECT_EQ(second.id, 1u);
    // A fixed marker stands where a main-thread handle holds its frame number, so NextFrame has no
    // bearing on these handles' frame.
    EXPECT_EQ(second.frame, DynamicVBOChunkHandle::kRenderThreadFrame);
    // The two counters are separate.
    EXPECT_EQ(mainVBO.AllocateHandle().id, 0u);

    // Render-thread ids restart at the swap, main-thread ones at the next frame only.
    vbo->SwapBuffers(0);
    EXPECT_EQ(vbo->AllocateHandle().id, 0u);
    // The swap of the other buffer left the main-thread counter alone: one handle was taken
    // before, so this is id 1.
    EXPECT_EQ(mainVBO.AllocateHandle().id, 1u);
}

TEST_F(DynamicVBOTest, TheDeviceMakesOneOnFirstUseAndAFreshOneAfterDeletion)
{
    EXPECT_FALSE(device.HasDynamicVBO());
    DynamicVBO* first = &device.GetDynamicVBO();
    EXPECT_EQ(&device.GetDynamicVBO(), first);
    auto* generic = dynamic_cast<GenericDynamicVBO*>(first);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(&generic->GetDevice(), &device);
    EXPECT_EQ(generic->GetBufferMode(), kGfxBufferModeDynamic);

    device.DeleteDynamicVBO();
    EXPECT_FALSE(device.HasDynamicVBO());
    device.GetDynamicVBO();
    // Presence is checked instead of the address, since a new object may be placed where the
    // deleted one was.
    EXPECT_TRUE(device.HasDynamicVBO());
}

// ---- Sizes and placement ----

struct ChunkSizeCase
{
    GfxBufferMode mode;
    // Smallest buffer sizes in bytes handed to the constructor; the dynamic-mode case passes 0 for
    // both.
    size_t minVertex, minIndex;
    uint32_t stride, vertices, indices;
    // Expected sizes in bytes, with two bytes to an index.
    size_t vertexBufferSize, indexBufferSize;
};

TEST_F(DynamicVBOTest, BuffersAreExactInDynamicModeAndPowersOfTwoOfAtLeastTheMinimumInRingMode)
{
    // Five vertices of 12 bytes are 60 bytes and three indices are 6: exact in dynamic mode, 64
    // and 8 in ring mode. In the fourth case 20 * 100 and 1000 * 2 both give 2000, rounded up to
    // 2048, which overrides the minimum of 256. In the last, 64 bytes of vertices stay far below
    // the minimum, so the minimum decides.
    const ChunkSizeCase cases[] = {
        {kGfxBufferModeDynamic, 0, 0, 12, 5, 3, 60, 6},
        {kGfxBufferModeCircular, 0, 0, 12, 5, 3, 64, 8},
        {kGfxBufferModeCircular, 1024, 64, 12, 5, 3, 1024, 64},
        {kGfxBufferModeCircular, 256, 0, 20, 100, 1000, 2048, 2048},
        {kGfxBufferModeCircular, 0x400000, 0x10000, 16, 4, 6, 0x400000, 0x10000},
    };
    for (const ChunkSizeCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " stride " << c.stride << " vertices " << c.vertices);
        // A new buffer object for each case makes device buffer 0 the one created for that case's
        // chunk.
        GenericDynamicVBO vbo(device, c.mode, c.minVertex, c.minIndex);
        Fill(vbo, c.stride, c.vertices, c.indices, kPrimitiveTriangles, c.vertices, c.indices);
        ASSERT_EQ(vbo.GetVertexBufferCount(), 1u);
        ASSERT_EQ(vbo.GetIndexBufferCount(), 1u);
        EXPECT_EQ(vbo.GetVertexBuffer(0)->GetBufferSize(), c.vertexBufferSize);
        EXPECT_EQ(vbo.GetIndexBuffer(0)->GetBufferSize(), c.indexBufferSize);
        EXPECT_EQ(vbo.GetVertexBuffer(0)->GetMode(), c.mode);
    }
}

TEST_F(DynamicVBOTest, DynamicModeGivesEveryChunkItsOwnBufferAndResizesOnlyWhenTheSizeDiffers)
{
    GenericDynamicVBO vbo(device, kGfxBufferModeDynamic, 0, 0);
    Fill(vbo, 8, 4, 0, kPrimitiveTriangles, 4, 0);
    Fill(vbo, 8, 2, 0, kPrimitiveTriangles, 2, 0);
    ASSERT_EQ(vbo.GetVertexBufferCount(), 2u);
    EXPECT_EQ(vbo.GetVertexBuffer(0)->GetBufferSize(), 32u);
    EXPECT_EQ(vbo.GetVertexBuffer(1)->GetBufferSize(), 16u);

    // Next frame the buffers are reused from the first; a smaller chunk shrinks it exactly.
    EndFrame(vbo);
    // Dropping the first frame's calls leaves the second frame's updates to be counted. The first
    // chunk needs 32 bytes as before and causes none; the second goes from 16 bytes to 8 and
    // causes one.
    device.ClearCalls();
    Fill(vbo, 8, 4, 0, kPrimitiveTriangles, 4, 0);
    Fill(vbo, 8, 1, 0, kPrimitiveTriangles, 1, 0);
    EXPECT_EQ(vbo.GetVertexBufferCount(), 2u);
    EXPECT_EQ(vbo.GetVertexBuffer(1)->GetBufferSize(), 8u);
    int updates = 0;
    for (const std::string& call : device.Calls())
        updates += call.rfind("UpdateBuffer", 0) == 0 ? 1 : 0;
    EXPECT_EQ(updates, 1) << "only the buffer whose size changed is re-specified";
}

struct RingPlacementCase
{
    // The first chunk has two vertices, so its stride is half of firstBytes; writtenFirstVertices
    // is the count it is released with.
    uint32_t firstBytes, writtenFirstVertices, secondStride, secondVertices;
    // Which vertex buffer the second chunk must land in, and at what byte.
    size_t secondBuffer, secondOffset;
};

TEST_F(DynamicVBOTest, RingChunksFollowEachOtherOnWholeVerticesAndMoveOnWhenTheyWouldReachTheEnd)
{
    // A chunk must end before byte 64, not on it: 32 + 16 = 48 stays, 32 + 32 = 64 moves on. In
    // the last case 24 is no multiple of 16, so the chunk starts at 32; a draw counts its base
    // vertex in whole strides and could not address byte 24.
    const RingPlacementCase cases[] = {
        {32, 2, 16, 1, 0, 32}, // fits after the first
        {32, 2, 16, 2, 1, 0},  // ends exactly at the end of the 64-byte buffer: next buffer
        {32, 1, 16, 2, 0, 16}, // only the written half of the first chunk is consumed
        {24, 2, 16, 1, 0, 32}, // 24 rounds up to the second chunk's stride
    };
    for (const RingPlacementCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "first " << c.firstBytes << " second " << c.secondVertices);
        GenericDynamicVBO vbo(device, kGfxBufferModeCircular, 64, 0);
        const uint32_t firstStride = c.firstBytes / 2;
        Fill(vbo, firstStride, 2, 0, kPrimitiveTriangles, c.writtenFirstVertices, 0);
        DynamicVBOChunkHandle second =
            Fill(vbo, c.secondStride, c.secondVertices, 0, kPrimitiveTriangles, c.secondVertices, 0);
        const GenericDynamicVBOChunk* record = vbo.HandleToChunk(second, false);
        ASSERT_NE(record, nullptr);
        // Checked first because the next line uses the number as an index into the buffers.
        ASSERT_LT(c.secondBuffer, vbo.GetVertexBufferCount());
        EXPECT_EQ(record->vertexBuffer, vbo.GetVertexBuffer(c.secondBuffer));
        EXPECT_EQ(record->vertexOffset, c.secondOffset);
        // What the caller wrote is in the buffer where the record says.
        EXPECT_EQ(Bytes(record->vertexBuffer)[c.secondOffset], 1);
    }
}

TEST_F(DynamicVBOTest, AnEmptyRequestSucceedsAndMapsNothing)
{
    GenericDynamicVBO vbo(device, kGfxBufferModeCircular, 0, 0);
    DynamicVBOChunkHandle handle;
    // A stride without vertices or indices is a valid request: the handle gets an id and can be
    // released and drawn, but none of the three steps reaches the device.
    EXPECT_TRUE(vbo.GetChunk(16, 0, 0, kPrimitiveTriangles, handle));
    EXPECT_EQ(handle.vbPtr, nullptr);
    EXPECT_EQ(handle.ibPtr, nullptr);
    EXPECT_NE(handle.id, DynamicVBOChunkHandle::kInvalidId);
    vbo.ReleaseChunk(handle, 0, 0);
    Draw(vbo, handle);
    EXPECT_EQ(vbo.GetVertexBufferCount(), 0u);
    EXPECT_TRUE(device.Calls().empty());
}

// ---- Quads ----

struct QuadCase
{
    // With indices at 0 the quads are taken from the vertices in order; otherwise callerIndices
    // names their corners.
    uint32_t vertices, indices;
    std::vector<uint16_t> callerIndices;
    std::vector<uint16_t> triangles;
};

TEST_F(DynamicVBOTest, QuadChunksBecomeTriangleListsOfTheirWholeQuads)
{
    // A quad a b c d becomes a b c and a c d, so 7 6 5 4 turns into 7 6 5, 7 5 4. Leftovers are
    // dropped: six vertices hold one whole quad, and ten indices hold two, which leaves out the
    // closing 9 9.
    const QuadCase cases[] = {
        {6, 0, {}, {0, 1, 2, 0, 2, 3}},
        {8, 0, {}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {8, 8, {7, 6, 5, 4, 0, 2, 1, 3}, {7, 6, 5, 7, 5, 4, 0, 2, 1, 0, 1, 3}},
        {8, 10, {1, 2, 3, 4, 5, 6, 7, 0, 9, 9}, {1, 2, 3, 1, 3, 4, 5, 6, 7, 5, 7, 0}},
    };
    for (GfxBufferMode mode : {kGfxBufferModeDynamic, kGfxBufferModeCircular})
        for (const QuadCase& c : cases)
        {
            SCOPED_TRACE(testing::Message()
                         << "mode " << mode << " vertices " << c.vertices << " indices " << c.indices);
            // Each case records on its own device, so the single draw found below belongs to it.
            RecordingGfxDevice quadDevice;
            GenericDynamicVBO vbo(quadDevice, mode, 0, 0);
            DynamicVBOChunkHandle handle =
                Fill(vbo, 12, c.vertices, c.indices, kPrimitiveQuads, c.vertices, c.indices, c.callerIndices);
            vbo.DrawChunk(handle, ChannelAssigns(), 0, nullptr, nullptr, 0);
            ASSERT_EQ(quadDevice.Draws().size(), 1u);
            const RecordedDraw& draw = quadDevice.Draws()[0];
            EXPECT_EQ(draw.range.topology, kPrimitiveTriangles);
            // The vertex count stays that of the chunk, 6 in the first case, even though its one
            // whole quad uses four; the index count is what shrinks.
            EXPECT_EQ(draw.range.vertexCount, c.vertices);
            ASSERT_EQ(draw.range.indexCount, c.triangles.size());
            ASSERT_NE(draw.indexBuffer, nullptr);
            EXPECT_EQ(Indices(draw.indexBuffer, draw.range.firstIndexByte, draw.range.indexCount), c.triangles);
        }
}

TEST_F(DynamicVBOTest, TranslatingQuadsIgnoresAnIncompleteLastQuad)
{
    const uint16_t source[] = {3, 2, 1, 0, 9, 9, 9};
    // Seven indices hold one whole quad and so give six outputs. The seventh slot is a guard that
    // must keep its value, which shows that nothing is written beyond the sixth.
    uint16_t out[7] = {0, 0, 0, 0, 0, 0, 0xABCD};
    TranslateQuadIndexBufferToTriangleList(out, source, 7);
    const uint16_t expected[] = {3, 2, 1, 3, 1, 0, 0xABCD};
    EXPECT_EQ(std::vector<uint16_t>(out, out + 7), std::vector<uint16_t>(expected, expected + 7));
}

// Refuses to map index buffers, as a device out of index memory would.
class NoIndexMappingDevice : public RecordingGfxDevice
{
public:
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        // Vertex writes still go through, so a chunk can get its vertices and yet fail on its
        // indices.
        if (buffer->GetTarget() == kGfxBufferTargetIndex)
            return nullptr;
        return RecordingGfxDevice::BeginBufferWrite(buffer, offset, size);
    }
};

TEST_F(DynamicVBOTest, AQuadChunkWhoseIndicesCannotBeMappedDrawsNothing)
{
    NoIndexMappingDevice refusing;
    GenericDynamicVBO vbo(refusing, kGfxBufferModeCircular, 0, 0);
    // Quads need an index buffer even when the caller brings no indices. GetChunk still succeeds,
    // as Fill expects, and the failure shows as a draw that is left out.
    DynamicVBOChunkHandle handle = Fill(vbo, 12, 8, 0, kPrimitiveQuads, 8, 0);
    vbo.DrawChunk(handle, ChannelAssigns(), 0, nullptr, nullptr, 0);
    EXPECT_TRUE(refusing.Draws().empty());
    // The vertices were closed: the next chunk maps again.
    DynamicVBOChunkHandle next;
    // Plain triangles without indices never ask for an index mapping, so this chunk works on the
    // same device.
    EXPECT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, next));
    vbo.ReleaseChunk(next, 3, 0);
    vbo.DrawChunk(next, ChannelAssigns(), 0, nullptr, nullptr, 0);
    EXPECT_EQ(refusing.Draws().size(), 1u);
}

// ---- Draws ----

TEST_F(DynamicVBOTest, DrawParamsAddressVerticesOfTheChunkFromItsPlaceInTheBuffer)
{
    GenericDynamicVBO vbo(device, kGfxBufferModeCircular, 1024, 1024);
    Fill(vbo, 16, 5, 3, kPrimitiveTriangles, 5, 3); // the second chunk starts 80 bytes and 6 index bytes in
    DynamicVBOChunkHandle handle = Fill(vbo, 16, 6, 6, kPrimitiveTriangles, 6, 6);
    DynamicVBO::DrawParams params[2];
    // The values are stride, first vertex as a byte offset, vertex count, first index as a byte
    // offset, index count. Both offsets are relative to the chunk, not to the device buffer.
    params[0] = {16, 0, 3, 0, 3};
    params[1] = {16, 3 * 16, 3, 6, 3};
    Draw(vbo, handle, params, 2);
    ASSERT_EQ(device.Draws().size(), 2u);
    // The chunk starts at byte 80, which is vertex 5 at stride 16. The second draw adds 48 bytes,
    // so (80 + 48) / 16 = 8, and its indices start at 6 + 6 = 12 bytes.
    EXPECT_EQ(device.Draws()[0].range.baseVertex, 5u);
    EXPECT_EQ(device.Draws()[1].range.baseVertex, 8u);
    EXPECT_EQ(device.Draws()[0].range.firstIndexByte, 6u);
    EXPECT_EQ(device.Draws()[1].range.firstIndexByte, 12u);
    EXPECT_EQ(device.Draws()[1].range.indexCount, 3u);
    EXPECT_EQ(device.Draws()[1].stride, 16u);

    // Without indices the offsets become first vertices instead.
    device.ClearCalls();
    DynamicVBOChunkHandle plain = Fill(vbo, 16, 4, 0, kPrimitiveTriangleStrip, 4, 0);
    Draw(vbo, plain);
    // ClearCalls empties the call list but not the draws, so this one is the third. Its first
    // vertex is 5 + 6 = 11, after the two earlier chunks.
    ASSERT_EQ(device.Draws().size(), 3u);
    EXPECT_EQ(device.Draws()[2].indexBuffer, nullptr);
    EXPECT_EQ(device.Draws()[2].range.firstVertex, 11u);
    EXPECT_EQ(device.Draws()[2].range.vertexCount, 4u);
    EXPECT_EQ(device.Draws()[2].range.topology, kPrimitiveTriangleStrip);
}

TEST_F(DynamicVBOTest, ManyDrawParamsAreAllDrawn)
{
    GenericDynamicVBO vbo(device, kGfxBufferModeDynamic, 0, 0);
    DynamicVBOChunkHandle handle = Fill(vbo, 8, 300, 0, kPrimitiveTriangles, 300, 0);
    std::vector<DynamicVBO::DrawParams> params(100);
    // Offsets are in bytes: entry 99 starts at 99 * 3 * 8 = 2376, which at stride 8 is vertex 297,
    // the start of the last triangle.
    for (uint32_t i = 0; i < params.size(); ++i)
        params[i] = {8, i * 3 * 8, 3, 0, 0};
    Draw(vbo, handle, params.data(), static_cast<int>(params.size()));
    ASSERT_EQ(device.Draws().size(), 100u);
    EXPECT_EQ(device.Draws()[99].range.firstVertex, 297u);
}

TEST_F(DynamicVBOTest, AHandleOfThisFrameKeepsItsIdAndOneOfAnEarlierFrameDrawsNothing)
{
    GenericDynamicVBO vbo(device, kGfxBufferModeCircular, 0, 0);
    DynamicVBOChunkHandle handle = Fill(vbo, 12, 3, 0, kPrimitiveTriangles, 3, 0);
    const uint32_t firstId = handle.id;
    // Passing a handle that is still valid asks for new contents under the same id, so the
    // three-vertex chunk is replaced.
    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, handle));
    EXPECT_EQ(handle.id, firstId);
    vbo.ReleaseChunk(handle, 4, 0);

    EndFrame(vbo);
    DynamicVBOChunkHandle other = Fill(vbo, 12, 6, 0, kPrimitiveTriangles, 6, 0);
    EXPECT_EQ(other.id, 0u);
    Draw(vbo, handle); // last frame's: its id now names `other`
    EXPECT_TRUE(device.Draws().empty());
    // Id 0 belongs to `other` in this frame, so keeping the old id would overwrite that chunk's
    // record; the next free one is 1.
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, handle));
    EXPECT_EQ(handle.id, 1u) << "a stale handle gets a fresh id";
    vbo.ReleaseChunk(handle, 3, 0);
    Draw(vbo, handle);
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(device.Draws()[0].range.vertexCount, 3u);
}

TEST_F(DynamicVBOTest, AReusedIdDoesNotDrawTheIndicesOfItsEarlierChunk)
{
    GenericDynamicVBO vbo(device, kGfxBufferModeCircular, 0, 0);
    DynamicVBOChunkHandle handle = Fill(vbo, 12, 3, 3, kPrimitiveTriangles, 3, 3, {0, 1, 2});
    // The handle is still valid, so its record is used again. The earlier index buffer must not
    // survive in it, or this plain chunk would be drawn indexed.
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, handle));
    vbo.ReleaseChunk(handle, 3, 0);
    Draw(vbo, handle);
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(device.Draws()[0].indexBuffer, nullptr);
}

// ---- Refusals ----

TEST_F(DynamicVBOTest, ASecondChunkWhileOneIsOpenIsRefusedWithAnError)
{
    GenericDynamicVBO vbo(device, kGfxBufferModeCircular, 0, 0);
    DynamicVBOChunkHandle open;
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, open));
    DynamicVBOChunkHandle second;
    {
        // The log is captured just around the refused call, so the single message counted comes
        // from it.
        CapturedLog log;
        EXPECT_FALSE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, second));
        EXPECT_EQ(log.Count("still open"), 1u);
    }
    EXPECT_EQ(second.vbPtr, nullptr);
    // Drawing the open chunk draws nothing until it is released.
    Draw(vbo, open);
    EXPECT_TRUE(device.Draws().empty());
    // The refusal left the open chunk intact: it can still be released and drawn, and after that
    // the refused handle gets its chunk.
    vbo.ReleaseChunk(open, 3, 0);
    Draw(vbo, open);
    EXPECT_EQ(device.Draws().size(), 1u);
    EXPECT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, second));
    vbo.ReleaseChunk(second, 3, 0);
}

TEST_F(DynamicVBOTest, AChunkTheDeviceCannotMapFailsClosedAndDrawsNothing)
{
    GenericDynamicVBO vbo(device, kGfxBufferModeDynamic, 0, 0);
    device.refuseBufferWrites = true;
    DynamicVBOChunkHandle handle;
    EXPECT_FALSE(vbo.GetChunk(12, 3, 3, kPrimitiveTriangles, handle));
    EXPECT_EQ(handle.vbPtr, nullptr);
    EXPECT_EQ(handle.ibPtr, nullptr);
    // A failed request must not count as open, or the next GetChunk would be turned away.
    EXPECT_FALSE(vbo.IsChunkOpen());
    // Callers may release and draw after a failure without checking for it; both do nothing
    // visible.
    vbo.ReleaseChunk(handle, 3, 3);
    Draw(vbo, handle);
    EXPECT_TRUE(device.Draws().empty());
    // A request whose byte count does not fit the draw records is refused too.
    device.refuseBufferWrites = false;
    // 0x10000 * 0x10000 is 2^32, one more than 32 bits can hold; cut to 32 bits it would be 0 and
    // look like an empty request. Writes are allowed again by now, so the size is the reason for
    // the refusal.
    EXPECT_FALSE(vbo.GetChunk(0x10000, 0x10000, 0, kPrimitiveTriangles, handle));
    EXPECT_FALSE(vbo.IsChunkOpen());
}

TEST_F(DynamicVBOTest, CountsReleasedAboveTheRequestAreCut)
{
    GenericDynamicVBO vbo(device, kGfxBufferModeCircular, 0, 0);
    // Requests three of each but releases thirty; drawing thirty would read beyond the chunk's own
    // range.
    DynamicVBOChunkHandle handle = Fill(vbo, 12, 3, 3, kPrimitiveTriangles, 30, 30);
    Draw(vbo, handle);
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(device.Draws()[0].range.vertexCount, 3u);
    EXPECT_EQ(device.Draws()[0].range.indexCount, 3u);
}

TEST_F(DynamicVBOTest, DestroyingTheBufferDeletesEachDeviceBufferOnce)
{
    {
        GenericDynamicVBO vbo(device, kGfxBufferModeDynamic, 0, 0);
        Fill(vbo, 12, 3, 3, kPrimitiveTriangles, 3, 3);
        Fill(vbo, 12, 3, 0, kPrimitiveTriangles, 3, 0);
        // Cleared as the last step of the block, so the calls read afterwards are those of the
        // destructor.
        device.ClearCalls();
    }
    // A multiset keeps repeats, so a buffer deleted twice would raise the count. Two chunks in
    // dynamic mode own two vertex buffers, and one of them brought indices.
    std::multiset<std::string> deletes;
    for (const std::string& call : device.Calls())
        if (call.rfind("DeleteBuffer", 0) == 0)
            deletes.insert(call);
    EXPECT_EQ(deletes.count("DeleteBuffer vertex"), 2u);
    EXPECT_EQ(deletes.count("DeleteBuffer index"), 1u);
}

// ---- Threads ----

TEST(DynamicVBOThreadedTest, FourWorkersTakeHandlesWhileTheMainThreadDraws)
{
    // This test does not use the fixture, so it resets the shared counters itself, here and at its
    // end.
    DynamicVBO::ResetForTests();
    RecordingGfxDevice device;
    GenericDynamicVBO vbo(device, kGfxBufferModeCircular, 4096, 1024);
    constexpr int kPerWorker = 200;
    // Each worker appends to its own list, so the lists need no lock; the main thread reads them
    // after the joins.
    std::vector<std::vector<uint32_t>> taken(4);
    std::atomic<int> running{4};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back(
            [&, w]
            {
                for (int i = 0; i < kPerWorker; ++i)
                {
                    // Workers take handles and nothing more. Mapping, releasing and drawing stay
                    // on the main thread, while both sides draw ids from the same counter.
                    DynamicVBOChunkHandle handle = vbo.AllocateHandle();
                    if (vbo.IsHandleValid(handle))
                        taken[w].push_back(handle.id);
                }
                running.fetch_sub(1);
            });
    std::vector<uint32_t> mainIds;
    // The main thread keeps drawing until every worker is done (and at least a few times).
    for (int frame = 0; frame < 5 || running.load() != 0; ++frame)
    {
        DynamicVBOChunkHandle handle;
        ASSERT_TRUE(vbo.GetChunk(16, 4, 0, kPrimitiveQuads, handle));
        // Four vertices of 16 bytes make the 64 bytes cleared.
        std::memset(handle.vbPtr, 0, 64);
        vbo.ReleaseChunk(handle, 4, 0);
        vbo.DrawChunk(handle, ChannelAssigns(), 0, nullptr, nullptr, 0);
        mainIds.push_back(handle.id);
        if (frame > 1000)
            break;
    }
    for (std::thread& worker : workers)
        worker.join();
    std::set<uint32_t> all(mainIds.begin(), mainIds.end());
    size_t total = mainIds.size();
    for (const std::vector<uint32_t>& ids : taken)
    {
        all.insert(ids.begin(), ids.end());
        total += ids.size();
    }
    // A set drops repeats, so its size equals the sum of the lists only if no id occurs twice.
    EXPECT_EQ(all.size(), total) << "no id is handed out twice within the frame";
    // Workers skip invalid handles, so the full 800 also shows that each of theirs was valid.
    EXPECT_EQ(total, mainIds.size() + 4 * kPerWorker);
    EXPECT_EQ(device.Draws().size(), mainIds.size());
    DynamicVBO::ResetForTests();
}
} // namespace
