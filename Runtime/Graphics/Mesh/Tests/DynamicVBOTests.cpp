// Chunk handles of the dynamic vertex buffer and its life on a device.
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
class DynamicVBOTest : public ::testing::Test
{
protected:
    DynamicVBOTest() { DynamicVBO::ResetForTests(); }
    ~DynamicVBOTest() override { DynamicVBO::ResetForTests(); }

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
    EXPECT_EQ(DynamicVBO::GetFrameIndex(), 1u);
    DynamicVBOChunkHandle c = vbo.AllocateHandle();
    EXPECT_EQ(c.id, 0u);
    EXPECT_EQ(c.frame, 1u);
}

TEST_F(DynamicVBOTest, ABufferMadeOffTheMainThreadHandsOutRenderThreadHandles)
{
    std::unique_ptr<GenericDynamicVBO> vbo;
    std::thread([&] { vbo = std::make_unique<GenericDynamicVBO>(device, kGfxBufferModeDynamic, 0, 0); }).join();
    ASSERT_TRUE(vbo->IsRenderThreadVBO());
    GenericDynamicVBO mainVBO(device, kGfxBufferModeDynamic, 0, 0);

    EXPECT_EQ(vbo->AllocateHandle().id, 0u);
    DynamicVBOChunkHandle second = vbo->AllocateHandle();
    EXPECT_EQ(second.id, 1u);
    EXPECT_EQ(second.frame, DynamicVBOChunkHandle::kRenderThreadFrame);
    // The two counters are separate.
    EXPECT_EQ(mainVBO.AllocateHandle().id, 0u);

    // Render-thread ids restart at the swap, main-thread ones at the next frame only.
    vbo->SwapBuffers(0);
    EXPECT_EQ(vbo->AllocateHandle().id, 0u);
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
    EXPECT_TRUE(device.HasDynamicVBO());
}
} // namespace
