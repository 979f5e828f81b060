/*
 * Runs grab passes through ApplyPass and checks the screen copies they take from the temporary
 * render texture pool. A grab copies into a pooled texture and binds it as a shader property in
 * the pass context, so the tests follow three traces: the pool's counts, the logged
 * GrabIntoRenderTexture lines and the bound texture. The grab state lives outside the Pass objects
 * and lasts until the frame is ended, by ClearGrabPassFrameState or by a camera's own render.
 * Grabs need a current camera, so they are applied inside WithCurrentCamera, except in the test of
 * that rule.
 */
#include "Runtime/Graphics/Tests/TempBufferFixture.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderRuntime.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

namespace RenderTextureTesting
{
using Prismel::FastPropertyName;
using Prismel::Pass;

// Gives the tests a pass context of their own, so a texture found in it was bound by a grab in the
// same test.
class GrabPassTest : public TempBufferTest
{
protected:
    void SetUp() override
    {
        TempBufferTest::SetUp();
        // The shared property names are dropped and built anew after the base set-up, so no test
        // works with names left by another.
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
    }
    void TearDown() override
    {
        // Copies still taken go back to the pool first, while everything the base fixture set up
        // is still there to receive them.
        Prismel::ClearGrabPassFrameState();
        TempBufferTest::TearDown();
    }
    static TextureID BoundTexture(const ShaderPassContext& context, const char* name)
    {
        // A negative offset means that nothing was bound under this name. The default ID returned
        // then has an m_ID of 0, which the tests read as "no grab happened".
        const int32_t offset =
            context.properties.FindPropertyOffset(FastPropertyName(name), ShaderPropertySheet::kTexture);
        return offset < 0 ? TextureID() : context.properties.GetTextureProperty(offset).texEnv.m_TextureID;
    }
    ShaderPassContext m_Context;
};

TEST_F(GrabPassTest, UnnamedGrabsCopyEachTimeAndReturnThePreviousCopyFirst)
{
    Pass grab(Pass::kPassGrab);
    MakeCamera(320, 200);
    WithCurrentCamera(
        [&](Camera&)
        {
            // A grab returns null even when it has done its copy, so the result says nothing about
            // success; the pool count below does.
            EXPECT_EQ(grab.ApplyPass(0, nullptr, m_Context, nullptr, 0), nullptr);
            ASSERT_EQ(Pool().GetTakenCount(), 1u);
            const TextureID first = BoundTexture(m_Context, "_GrabTexture");
            ASSERT_NE(first.m_ID, 0);
            grab.ApplyPass(0, nullptr, m_Context, nullptr, 0);
            // The first copy went back before the second was taken, so the same texture serves.
            EXPECT_EQ(Pool().GetTakenCount(), 1u);
            // The created count is what shows the order. Taking the second copy before returning
            // the first would also end with one taken texture, but with two created.
            EXPECT_EQ(Pool().GetCreatedCount(), 1);
            EXPECT_EQ(BoundTexture(m_Context, "_GrabTexture").m_ID, first.m_ID);
            // There are two copies for one texture: an unnamed grab is repeated although its
            // property is already bound.
            EXPECT_EQ(Lines("GrabIntoRenderTexture").size(), 2u);
        });
    // The copy is still taken after the camera scope has ended, since nothing has ended the grab
    // frame yet, so its ID can still be looked up here.
    const RenderTexture* texture =
        static_cast<RenderTexture*>(Texture::FindTextureByID(BoundTexture(m_Context, "_GrabTexture")));
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "GrabPass Temp");
    EXPECT_EQ(texture->GetWidth(), 320);
    EXPECT_EQ(texture->GetHeight(), 200);
    EXPECT_EQ(texture->GetDepthFormat(), kDepthFormat24);
    EXPECT_EQ(texture->GetColorFormat(), m_Device.GetDefaultRTFormat());
    EXPECT_EQ(texture->GetFilterMode(), kTexFilterBilinear);
}

TEST_F(GrabPassTest, AnHDRCameraGrabsIntoTheHDRFormat)
{
    Pass grab(Pass::kPassGrab);
    Camera& camera = MakeCamera(64, 32);
    // The format has to be marked as supported before SetupRender, where the camera settles
    // whether it renders in HDR. The assertion on GetUsingHDR guards this precondition; without it
    // a plain-format grab would look like a fault of the pass.
    GetGraphicsCaps().supportsRenderTextureFormat[m_Device.GetDefaultHDRRTFormat()] = true;
    camera.SetHDR(true);
    camera.SetupRender(m_Context, 0);
    ASSERT_TRUE(camera.GetUsingHDR());
    WithCurrentCamera([&](Camera&) { grab.ApplyPass(0, nullptr, m_Context, nullptr, 0); });
    const RenderTexture* texture =
        static_cast<RenderTexture*>(Texture::FindTextureByID(BoundTexture(m_Context, "_GrabTexture")));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetColorFormat(), m_Device.GetDefaultHDRRTFormat());
}

TEST_F(GrabPassTest, ACamerasRenderEndsItsFramesGrabsAndReturnsTheirCopies)
{
    Pass named(Pass::kPassGrab);
    named.SetGrabTextureName(FastPropertyName("_BackgroundTexture").index);
    Camera& camera = MakeCamera(64, 32);
    WithCurrentCamera([&](Camera&) { named.ApplyPass(0, nullptr, m_Context, nullptr, 0); });
    ASSERT_EQ(Pool().GetTakenCount(), 1u);

    // The render itself ends the grab frame here; the test makes no call to
    // ClearGrabPassFrameState before the counts are checked.
    camera.StandaloneRender(0, nullptr, "");

    EXPECT_EQ(Pool().GetTakenCount(), 0u);
    // The next frame copies again.
    WithCurrentCamera([&](Camera&) { named.ApplyPass(0, nullptr, m_Context, nullptr, 0); });
    // One line comes from before the render and one from after it. A count of 1 would mean that
    // the name still passed for already grabbed.
    EXPECT_EQ(Lines("GrabIntoRenderTexture").size(), 2u);
}

TEST_F(GrabPassTest, NamedGrabsCopyOncePerCameraFrameAndTheFrameEndReturnsEverything)
{
    Pass named(Pass::kPassGrab);
    // Two separate passes share one name, which shows that the copy is shared by name and not by
    // pass object.
    Pass sameName(Pass::kPassGrab);
    Pass unnamed(Pass::kPassGrab);
    const int name = FastPropertyName("_BackgroundTexture").index;
    named.SetGrabTextureName(name);
    sameName.SetGrabTextureName(name);
    MakeCamera(64, 32);
    WithCurrentCamera(
        [&](Camera&)
        {
            named.ApplyPass(0, nullptr, m_Context, nullptr, 0);
            sameName.ApplyPass(0, nullptr, m_Context, nullptr, 0);
            // The second pass finds the name already grabbed in this frame and adds no copy.
            EXPECT_EQ(Lines("GrabIntoRenderTexture").size(), 1u);
            EXPECT_NE(BoundTexture(m_Context, "_BackgroundTexture").m_ID, 0);
            // A named grab binds its own name and leaves _GrabTexture alone.
            EXPECT_EQ(BoundTexture(m_Context, "_GrabTexture").m_ID, 0);
            unnamed.ApplyPass(0, nullptr, m_Context, nullptr, 0);
            EXPECT_EQ(Lines("GrabIntoRenderTexture").size(), 2u);
            // The named copy and the unnamed one are held side by side; the unnamed grab does not
            // return the named texture.
            EXPECT_EQ(Pool().GetTakenCount(), 2u);
        });
    Prismel::ClearGrabPassFrameState();
    EXPECT_EQ(Pool().GetTakenCount(), 0u);
    // The two textures are kept in the pool as free ones, ready to be taken again, and are not
    // destroyed.
    EXPECT_EQ(Pool().GetFreeCount(), 2u);
    // The next camera frame grabs the named texture again.
    WithCurrentCamera([&](Camera&) { named.ApplyPass(0, nullptr, m_Context, nullptr, 0); });
    EXPECT_EQ(Lines("GrabIntoRenderTexture").size(), 3u);
}

TEST_F(GrabPassTest, AGrabWithoutACurrentCameraDoesNothing)
{
    Pass grab(Pass::kPassGrab);
    MakeCamera(64, 64);
    // MakeCamera creates a camera without making it current, so outside WithCurrentCamera the grab
    // finds none and leaves pool, log and property untouched.
    grab.ApplyPass(0, nullptr, m_Context, nullptr, 0);
    EXPECT_EQ(Pool().GetCreatedCount(), 0);
    EXPECT_TRUE(Lines("GrabIntoRenderTexture").empty());
    EXPECT_EQ(BoundTexture(m_Context, "_GrabTexture").m_ID, 0);
}

TEST_F(GrabPassTest, AnActiveRenderTextureGivesTheGrabSize)
{
    Pass grab(Pass::kPassGrab);
    MakeCamera(640, 480);
    // The target's 100 x 50 differs from the camera's 640 x 480 in both directions, so the size of
    // the copy tells which of them was used.
    RenderTexture* target = Make(100, 50);
    ASSERT_TRUE(target->Create());
    WithCurrentCamera(
        [&](Camera&)
        {
            RenderTexture::SetActive(target, 0, -1, 0);
            grab.ApplyPass(0, nullptr, m_Context, nullptr, 0);
            // The target is unset before the scope ends so that nothing afterwards renders into
            // it.
            RenderTexture::SetActive(nullptr, 0, -1, 0);
        });
    const auto* texture =
        static_cast<RenderTexture*>(Texture::FindTextureByID(BoundTexture(m_Context, "_GrabTexture")));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 100);
    EXPECT_EQ(texture->GetHeight(), 50);
}

TEST_F(GrabPassTest, ClearingThePoolMakesTheGrabStateForgetWithoutReleasing)
{
    Pass grab(Pass::kPassGrab);
    MakeCamera(64, 64);
    WithCurrentCamera([&](Camera&) { grab.ApplyPass(0, nullptr, m_Context, nullptr, 0); });
    // Cleanup empties the pool while the grab state still remembers its copy. The notice that
    // follows makes it forget; otherwise the frame end would try to release a texture the pool no
    // longer has and log an error.
    Pool().Cleanup();
    DidClearAllTempRenderTextures();
    CapturedLog log;
    Prismel::ClearGrabPassFrameState();
    EXPECT_FALSE(log.Contains("Attempting to release")) << log.Text();
    EXPECT_EQ(Pool().GetFreeCount(), 0u);
}
} // namespace RenderTextureTesting
