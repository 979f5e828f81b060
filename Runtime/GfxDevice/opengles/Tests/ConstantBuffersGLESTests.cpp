/*
 * Checks how ConstantBuffersGLES turns writes to its CPU copies of constant blocks into GL uploads
 * and bindings, using a scripted driver that records the calls. A test registers blocks by name
 * and size, gives some a bind point, changes constants and then calls UpdateBuffers, where the
 * uploads are counted. Clearing the recorded calls between steps ties each count to one update.
 */
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeDeviceGLES.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ConstantBuffersFakeGLES : public FakeDeviceGLES
{
protected:
    // The blocks let go of their buffers before the buffer manager is released, and both happen
    // before the base fixture is destroyed.
    ~ConstantBuffersFakeGLES() override
    {
        buffers.Clear();
        ReleaseBufferManagerGLES();
    }
    int Uploads() const { return driver.Count("glBufferData") + driver.Count("glBufferSubData"); }
    ConstantBuffersGLES buffers;
};

TEST_F(ConstantBuffersFakeGLES, BlocksAreKeyedByNameAndSize)
{
    Start(kGfxLevelES3);
    buffers.SetCBInfo(3, 64);
    buffers.SetCBInfo(3, 64);
    buffers.SetCBInfo(3, 32);
    // 0x10003 cut to 16 bits is 3, so this repeats the first key.
    buffers.SetCBInfo(0x10003, 64); // only 16 bits of the name take part
    ASSERT_EQ(buffers.GetKeys().size(), 2u);
    EXPECT_EQ(buffers.GetKeys()[0], 3u | (64u << 16));
    EXPECT_EQ(buffers.FindAndBindCB(3, -1, 32), 1);
    EXPECT_EQ(buffers.GetBuffer(1).bindPoint, -1);
    EXPECT_EQ(buffers.FindAndBindCB(3, 5, 64), 0);
    EXPECT_EQ(buffers.GetBuffer(0).bindPoint, 5);
    EXPECT_EQ(buffers.FindAndBindCB(4, 5, 64), -1);
    const ConstantBuffersGLES::ConstBuffer& block = buffers.GetBuffer(0);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block.data[i], 0) << i;
}

TEST_F(ConstantBuffersFakeGLES, OnlyChangedBlocksAreUploadedAndBoundOnesAreBound)
{
    Start(kGfxLevelES3);
    buffers.SetCBInfo(1, 32);
    buffers.SetCBInfo(2, 32);
    buffers.FindAndBindCB(1, 0, 32);
    buffers.UpdateBuffers();
    EXPECT_EQ(Uploads(), 2) << "new blocks start dirty";
    EXPECT_EQ(driver.Count("glBindBufferBase"), 1);

    driver.ClearCalls();
    const float same = 0.0f;
    // New blocks are zero-filled, so writing 0 changes nothing and block 0 stays clean.
    buffers.SetCBConstant(0, 4, &same, 4);
    const float values[4] = {1, 0, 0, 0}; // only its first word differs
    buffers.SetCBConstant(1, 16, values, 16);
    buffers.UpdateBuffers();
    EXPECT_EQ(Uploads(), 1);
    // 1.0f is 0x3F800000, whose top byte comes last in little-endian order.
    EXPECT_EQ(buffers.GetBuffer(1).data[16 + 3], 0x3F);

    driver.ClearCalls();
    buffers.SetCBConstant(1, 16, values, 16);
    // 24 + 16 = 40 exceeds the block's 32 bytes. The next line names a block that doesn't exist.
    buffers.SetCBConstant(1, 24, values, 16); // past the end: dropped
    buffers.SetCBConstant(7, 0, values, 4);
    buffers.UpdateBuffers();
    EXPECT_EQ(Uploads(), 0);
}

TEST_F(ConstantBuffersFakeGLES, ABlockTheGPUStillReadsGetsAFreshBuffer)
{
    Start(kGfxLevelES3);
    buffers.SetCBInfo(1, 16);
    buffers.FindAndBindCB(1, 2, 16);
    buffers.UpdateBuffers();
    DataBufferGLES* first = buffers.GetBuffer(0).buffer;
    // Marks the buffer as used by a draw, so the next change must not overwrite it.
    buffers.RecordRender();
    const float value = 2.0f;
    buffers.SetCBConstant(0, 0, &value, 4);
    buffers.UpdateBuffers();
    EXPECT_NE(buffers.GetBuffer(0).buffer, first);
    EXPECT_EQ(GetBufferManagerGLES().GetPendingCount(), 1u);
    EXPECT_EQ(api->uniformBufferBinding[2], buffers.GetBuffer(0).buffer->GetBuffer());
}
} // namespace
