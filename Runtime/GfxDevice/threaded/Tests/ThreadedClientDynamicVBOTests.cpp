// Chunks taken through the client device's dynamic vertex buffer are drawn from the real
// device's, whose buffers are reused from the start every frame, threaded or not.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The parameter holds the creation flags, so each test body runs once with a worker and once
// without, and has to hold for both.
class ThreadedClientDynamicVBO : public ::testing::TestWithParam<uint32_t>
{
protected:
    void SetUp() override
    {
        // The frame counter behind NextFrame is static, so the reset on both sides of a test keeps
        // one test's frames out of the next.
        DynamicVBO::ResetForTests();
        SetRealGfxDeviceFactoryForTests(
            [this](GfxDeviceRenderer, bool)
            {
                // The device goes to the code that called the factory and dies with the client;
                // this raw pointer is for looking at it before then. The journal belongs to the
                // fixture and so outlives the device.
                real = new RecordingGfxDevice(&journal);
                return real;
            });
    }
    void TearDown() override
    {
        SetRealGfxDeviceFactoryForTests(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        DynamicVBO::ResetForTests();
    }
    std::vector<std::string> journal;
    RecordingGfxDevice* real = nullptr;
};

TEST_P(ThreadedClientDynamicVBO, ChunksReachTheRealDeviceAndTheBuffersAreReusedEveryFrame)
{
    std::unique_ptr<GfxDevice> client(CreateClientGfxDevice(kGfxRendererNull, GetParam()));
    ASSERT_NE(client, nullptr);
    DynamicVBO* vbo = &client->GetDynamicVBO();
    for (int frame = 0; frame < 3; ++frame)
    {
        for (int chunk = 0; chunk < 2; ++chunk)
        {
            DynamicVBOChunkHandle handle;
            // A stride of 12 bytes times 4 vertices gives the 48 bytes filled below.
            ASSERT_TRUE(vbo->GetChunk(12, 4, 0, kPrimitiveQuads, handle));
            std::memset(handle.vbPtr, 7, 48);
            vbo->ReleaseChunk(handle, 4, 0);
            vbo->DrawChunk(handle, ChannelAssigns(), 0, nullptr, nullptr, 0);
        }
        client->SwapDynamicVBOBuffers(DynamicVBO::NextFrame() & 0xFFFF);
    }
    client->FinishRendering();
    ASSERT_NE(real, nullptr);
    auto* realVbo = dynamic_cast<GenericDynamicVBO*>(&real->GetDynamicVBO());
    ASSERT_NE(realVbo, nullptr);
    // Three frames of two chunks make six chunks in all, so a device that did not start over would
    // hold more than two buffers.
    EXPECT_EQ(realVbo->GetVertexBufferCount(), 2u) << "every frame starts again at the first buffer";
    EXPECT_EQ(realVbo->GetIndexBufferCount(), 2u);
    EXPECT_EQ(real->Draws().size(), 6u);
    for (const RecordedDraw& draw : real->Draws())
    {
        // A quad's 4 vertices are drawn as two triangles, which takes 6 indices and changes the
        // topology.
        EXPECT_EQ(draw.range.indexCount, 6u);
        EXPECT_EQ(draw.range.topology, kPrimitiveTriangles);
    }
    client.reset();
}

TEST_P(ThreadedClientDynamicVBO, ASecondChunkWhileOneIsOpenIsRefusedAndTheOpenOneStaysWritable)
{
    std::unique_ptr<GfxDevice> client(CreateClientGfxDevice(kGfxRendererNull, GetParam()));
    ASSERT_NE(client, nullptr);
    DynamicVBO& vbo = client->GetDynamicVBO();
    DynamicVBOChunkHandle open;
    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, open));
    CapturedLog log;
    DynamicVBOChunkHandle second;
    // The refusal must leave the new handle's pointer null and must not disturb the first chunk,
    // whose 48 bytes are written only afterwards.
    EXPECT_FALSE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, second));
    EXPECT_EQ(second.vbPtr, nullptr);
    EXPECT_TRUE(log.Contains("still open"));
    std::memset(open.vbPtr, 9, 48);
    vbo.ReleaseChunk(open, 4, 0);
    vbo.DrawChunk(open, ChannelAssigns(), 0, nullptr, nullptr, 0);
    client->FinishRendering();
    ASSERT_NE(real, nullptr);
    // Just the first chunk is drawn; the refused request leaves no trace on the real device.
    EXPECT_EQ(real->Draws().size(), 1u);
    client.reset();
}

INSTANTIATE_TEST_SUITE_P(Modes, ThreadedClientDynamicVBO, ::testing::Values(0u, uint32_t(kGfxCreateThreaded)),
                         [](const ::testing::TestParamInfo<uint32_t>& info)
                         { return info.param != 0 ? "Threaded" : "NonThreaded"; });
} // namespace
