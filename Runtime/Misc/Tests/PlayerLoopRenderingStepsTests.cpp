// The rendering steps the build fills in itself: each frame advances the dynamic vertex buffer
// (the device swaps the frame that ended) and refreshes the renderers queued for the scene.
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Misc/Tests/PlayerTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
using PlayerTesting::PlayerFixture;
using PlayerTesting::PlayerJournal;

class PlayerLoopRenderingSteps : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        DynamicVBO::ResetForTests();
    }
    void TearDown() override
    {
        DynamicVBO::ResetForTests();
        PlayerFixture::TearDown();
    }
    static size_t Count(const std::string& call)
    {
        return static_cast<size_t>(std::count(PlayerJournal().begin(), PlayerJournal().end(), call));
    }
};

TEST_F(PlayerLoopRenderingSteps, EveryFrameHandsTheEndedDynamicBufferFrameToTheDevice)
{
    ASSERT_NE(gPlayerLoopCoreSteps.updateAllRenderers, nullptr);
    PlayerJournal().clear();
    PlayerLoop(false, true, nullptr);
    PlayerLoop(false, true, nullptr);
    EXPECT_EQ(Count("SwapDynamicVBOBuffers 0"), 1u);
    EXPECT_EQ(Count("SwapDynamicVBOBuffers 1"), 1u);
    EXPECT_EQ(DynamicVBO::GetFrameIndex(), 2u);
}
} // namespace
