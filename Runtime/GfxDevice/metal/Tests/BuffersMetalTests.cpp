#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>

class MetalBuffers : public MetalDeviceFixture
{
protected:
    MetalBuffers() { metal::g_Device = &stand; }
    static void SetFrames(int frame, int safe)
    {
        metal::g_FrameCounter.store(frame);
        metal::g_SafeFrame.store(safe);
    }
    static uint8_t FirstByte(const std::shared_ptr<mtl::Buffer>& b) { return static_cast<uint8_t*>(b->Contents())[0]; }
};

TEST_F(MetalBuffers, DynamicBufferRotatesOncePerFrameAndNeverWritesACopyTheGPUMayRead)
{
    BufferMetal buffer(kGfxBufferTargetVertex);
    const std::vector<uint8_t> initial(64, 0);
    SetFrames(1, 0);
    buffer.Update(kGfxBufferModeDynamic, kGfxBufferLabelDefault, initial.data(), initial.size());
    ASSERT_TRUE(buffer.IsDynamic());
    EXPECT_EQ(buffer.GetBufferSize(), 64u);

    // Two writes in one frame: one rotation.
    static_cast<uint8_t*>(buffer.BeginWrite(0, 64))[0] = 1;
    buffer.EndWrite(64);
    const int firstCopy = buffer.CurrentCopy();
    buffer.BeginWrite(0, 64);
    buffer.EndWrite(64);
    EXPECT_EQ(buffer.CurrentCopy(), firstCopy);
    const std::shared_ptr<mtl::Buffer> frameOne = buffer.CurrentBuffer();

    // Frames 2 to 5 while the GPU has confirmed nothing: the rotation comes back to frame 1's
    // copy, which the GPU may still read; the write lands in a fresh buffer with its contents.
    for (int frame = 2; frame <= 5; ++frame)
    {
        SetFrames(frame, 0);
        uint8_t* p = static_cast<uint8_t*>(buffer.BeginWrite(0, 64));
        ASSERT_NE(p, nullptr);
        if (frame < 5)
            p[0] = uint8_t(frame);
        buffer.EndWrite(64);
    }
    EXPECT_EQ(buffer.CurrentCopy(), firstCopy);
    EXPECT_NE(buffer.CurrentBuffer(), frameOne);
    EXPECT_EQ(FirstByte(buffer.CurrentBuffer()), 1) << "the fresh buffer starts with the old contents";
    EXPECT_EQ(FirstByte(frameOne), 1);

    // Once the GPU confirmed frame 5, the next copy is written in place.
    SetFrames(6, 5);
    const int made = stand.BuffersMade();
    buffer.BeginWrite(0, 64);
    buffer.EndWrite(64);
    EXPECT_EQ(stand.BuffersMade(), made);
    EXPECT_EQ(buffer.Copy(buffer.CurrentCopy()).lastUseFrame, 6);
    EXPECT_EQ(buffer.BeginWrite(60, 8), nullptr) << "a range past the end is refused";
}

TEST_F(MetalBuffers, UpdateOfADynamicBufferReplacesCopiesTheGPUMayRead)
{
    BufferMetal buffer(kGfxBufferTargetVertex);
    std::vector<uint8_t> data(16, 7);
    SetFrames(1, 0);
    buffer.Update(kGfxBufferModeDynamic, kGfxBufferLabelDefault, data.data(), data.size());
    buffer.BeginWrite(0, 16); // frame 1 uses the next copy
    buffer.EndWrite(16);
    const int used = buffer.CurrentCopy();
    const std::shared_ptr<mtl::Buffer> inFlight = buffer.CurrentBuffer();
    std::fill(data.begin(), data.end(), 9);
    SetFrames(2, 0);
    buffer.Update(kGfxBufferModeDynamic, kGfxBufferLabelDefault, data.data(), data.size());
    EXPECT_EQ(FirstByte(inFlight), 7) << "frame 1's copy keeps what the GPU reads";
    EXPECT_EQ(FirstByte(buffer.Copy(used).buffer), 9);
    EXPECT_NE(buffer.Copy(used).buffer, inFlight);

    // An immutable buffer keeps one copy.
    buffer.Update(kGfxBufferModeImmutable, kGfxBufferLabelDefault, data.data(), data.size());
    EXPECT_FALSE(buffer.IsDynamic());
    EXPECT_EQ(buffer.CurrentCopy(), 0);
    EXPECT_FALSE(buffer.Copy(1).buffer);
}

TEST_F(MetalBuffers, ConstantBlocksAreSubAllocatedIn256ByteSteps)
{
    SetFrames(1, 0);
    ConstantBuffersMetal constants;
    constants.BeginAllocConstants();
    constants.AllocConstantSpace(kShaderVertex, 300);
    constants.AllocConstantSpace(kShaderFragment, 10);
    constants.EndAllocConstants();
    EXPECT_EQ(constants.BlockSize(), 768u);
    EXPECT_EQ(constants.StageData(kShaderFragment) - constants.StageData(kShaderVertex), 512);
    EXPECT_EQ(constants.StageSize(kShaderFragment), 10u);
    constants.StageData(kShaderVertex)[0] = 42;
    constants.CopyPreviousBlockForNewDrawCall();
    EXPECT_EQ(constants.CurrentOffset(), 768u);
    EXPECT_EQ(constants.StageData(kShaderVertex)[0], 42) << "a draw starts with the previous draw's constants";
    // Binding programs again starts after the copied block.
    constants.BeginAllocConstants();
    EXPECT_EQ(constants.CurrentOffset(), 1536u);
}

TEST_F(MetalBuffers, BlocksThatWouldCrossTheBufferEndMoveToAFreshBuffer)
{
    SetFrames(1, 0);
    ConstantBuffersMetal constants;
    auto fill = [&](int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            constants.BeginAllocConstants();
            constants.AllocConstantSpace(kShaderVertex, 1000); // 1024 bytes a block
            constants.EndAllocConstants();
        }
    };
    fill(512); // the last block ends exactly at 524,288
    EXPECT_EQ(constants.CurrentOffset(), 523264u);
    const std::shared_ptr<mtl::Buffer> first = constants.CurrentBuffer();
    fill(1);
    EXPECT_EQ(constants.CurrentOffset(), 0u);
    EXPECT_NE(constants.CurrentBuffer(), first);

    // A copied-forward block that would cross the end goes to the start of a fresh buffer;
    // the old one stays as it was for the draws that read it.
    fill(511);
    ASSERT_EQ(constants.CurrentOffset(), 523264u);
    const std::shared_ptr<mtl::Buffer> second = constants.CurrentBuffer();
    constants.StageData(kShaderVertex)[0] = 77;
    static_cast<uint8_t*>(second->Contents())[0] = 5;
    constants.CopyPreviousBlockForNewDrawCall();
    EXPECT_NE(constants.CurrentBuffer(), second);
    EXPECT_EQ(constants.CurrentOffset(), 0u);
    EXPECT_EQ(constants.StageData(kShaderVertex)[0], 77);
    EXPECT_EQ(FirstByte(second), 5);
    EXPECT_EQ(static_cast<uint8_t*>(second->Contents())[523264], 77);
}

TEST_F(MetalBuffers, FrameSlotsAreReusedOnlyOnceTheGPUConfirmedThem)
{
    SetFrames(1, 0);
    ConstantBuffersMetal constants;
    std::vector<std::shared_ptr<mtl::Buffer>> seen = {constants.CurrentBuffer()};
    for (int frame = 2; frame <= 5; ++frame)
    {
        SetFrames(frame, 0);
        constants.NewFrame();
        seen.push_back(constants.CurrentBuffer());
    }
    // Frame 5 is back on frame 1's slot, which the GPU may still read.
    EXPECT_NE(seen[4], seen[0]);
    EXPECT_EQ(seen[4]->label, "ConstBuffer_5");
    SetFrames(6, 5);
    constants.NewFrame();
    EXPECT_EQ(constants.CurrentBuffer(), seen[1]) << "frame 2's slot is confirmed: reused";
}
