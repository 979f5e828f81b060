/*
 * Checks how the confirmed frame number follows the queue's completions. Frames rewrite a dynamic
 * buffer and draw; while completions are held the number must stay put and the device must make
 * new buffers, and after release it must catch up.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDrawFixture.h"

#include <gtest/gtest.h>

// The queue thread carries out each frame and publishes its number from the completion
// handler; the main thread reads it while it draws the next frames.
class MetalThreadedFrames : public MetalDrawFixture
{
protected:
    // Expects an open frame and closes it. The first call uses the frame SetUp opened; later ones
    // need StartFrame before them.
    void DrawFrame(GfxBuffer* dynamic)
    {
        BindPrograms();
        uint8_t* p = static_cast<uint8_t*>(device->BeginBufferWrite(dynamic, 0, 64));
        ASSERT_NE(p, nullptr);
        p[0] = uint8_t(metal::g_FrameCounter.load());
        device->EndBufferWrite(dynamic, 64);
        Draw();
        EndFrame();
    }
};

TEST_F(MetalThreadedFrames, CompletionsPublishTheSafeFrameAndHeldOnesMakeItLag)
{
    GfxBuffer* dynamic = device->CreateVertexBuffer();
    device->UpdateBuffer(dynamic, kGfxBufferModeDynamic, kGfxBufferLabelDefault, 64, nullptr, 0);
    DrawFrame(dynamic); // frame 1
    EXPECT_EQ(metal::g_SafeFrame.load(), 1);

    queue->HoldCompletions(true);
    const int before = stand.BuffersMade();
    for (int frame = 2; frame <= 6; ++frame)
    {
        StartFrame();
        DrawFrame(dynamic);
    }
    EXPECT_EQ(metal::g_SafeFrame.load(), 1) << "no frame after the first was confirmed";
    EXPECT_GT(stand.BuffersMade(), before) << "copies still in flight were replaced, not rewritten";

    queue->HoldCompletions(false);
    // The handlers run on the queue thread, so the number is read after the queue is idle.
    queue->WaitIdle();
    EXPECT_EQ(metal::g_SafeFrame.load(), 6);
    for (int frame = 7; frame <= 9; ++frame)
    {
        StartFrame();
        DrawFrame(dynamic);
        EXPECT_EQ(metal::g_SafeFrame.load(), frame);
    }
    device->DeleteBuffer(dynamic);
}
