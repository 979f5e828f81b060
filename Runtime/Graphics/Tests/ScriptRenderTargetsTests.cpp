/*
 * Exercises render target selection from script, both the check that raises argument exceptions
 * and the selection that reaches the device. Buffers are pairs of an owner's instance ID and a
 * surface, where ID 0 with a back buffer surface stands for the screen. The recording device keeps
 * each target setup it receives, so tests can compare buffer counts and load actions between
 * successive selections.
 */
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/ScriptRenderTargets.h"
#include "Runtime/Graphics/Tests/RenderTextureFixture.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ScriptRenderTargetsTesting
{
// Script selections raise argument exceptions: the runtime and the object model are both up.
using ScriptRenderTargetsTest = RenderTextureTesting::RenderTextureFixture<ScriptingTesting::ScriptingManagerTest>;

// ---- Script targets ----

// The message of the argument exception the call raised; empty when it raised none.
std::string ArgumentMessage(const std::function<void()>& call)
{
    // Only the script exception type is caught; anything else escapes and fails the test. An empty
    // result therefore stands for an accepted call.
    try
    {
        call();
    }
    catch (MonoException& exception)
    {
        return exception.GetMessage();
    }
    return "";
}

TEST_F(ScriptRenderTargetsTest, ScriptSelectionsUseEightColourBuffersAndRefuseMixedScreenAndTextureBuffers)
{
    std::vector<RenderTexture*> textures;
    std::vector<ScriptingRenderBuffer> colors;
    for (int i = 0; i < 10; ++i)
    {
        // Ten textures are two more than a selection uses, so the entries at indices 8 and 9 must
        // have no effect.
        textures.push_back(Make(32, 32));
        ASSERT_TRUE(textures.back()->Create());
        colors.push_back({textures.back()->GetInstanceID(), textures.back()->GetColorSurface()});
    }
    // Buffer 9 would be refused (a screen buffer among texture buffers), but only eight count.
    colors[9] = {0, m_Device.GetBackBufferColorSurface()};
    ScriptingRenderBuffer depth{textures[0]->GetInstanceID(), textures[0]->GetDepthSurface()};
    EXPECT_EQ(ArgumentMessage([&] { CheckRenderBuffersFromScript(10, colors.data(), &depth); }), "");
    // The same oversized array goes through the real selection, and the device receives 8 buffers
    // out of 10.
    SetRenderTargetFromScript(10, colors.data(), &depth, 0, -1);
    ASSERT_FALSE(m_Device.targetSetups.empty());
    EXPECT_EQ(m_Device.targetSetups.back().colorCount, 8);

    ScriptingRenderBuffer screen{0, m_Device.GetBackBufferColorSurface()};
    // The text is searched for and not compared whole, so the exception may carry more around it.
    EXPECT_NE(ArgumentMessage([&] { CheckRenderBuffersFromScript(1, &screen, &depth); })
                  .find("Graphics.SetRenderTarget called with color RenderBuffer from screen and depth RenderBuffer "
                        "from RenderTexture"),
              std::string::npos);
    // The array itself is valid here; a count of 0 alone makes it count as empty.
    EXPECT_NE(ArgumentMessage([&] { CheckRenderBuffersFromScript(0, colors.data(), &depth); })
                  .find("Graphics.SetRenderTarget called with empty (or null) color RenderBuffer array."),
              std::string::npos);
}

TEST_F(ScriptRenderTargetsTest, PendingLoadActionsAreConsumedByTheNextScriptSelectionOnly)
{
    RenderTexture* texture = Make(32, 32);
    ASSERT_TRUE(texture->Create());
    ScriptingRenderBuffer color{texture->GetInstanceID(), texture->GetColorSurface()};
    ScriptingRenderBuffer depth{texture->GetInstanceID(), texture->GetDepthSurface()};
    // Load actions are set on the surfaces themselves. The first selection takes DontCare and puts
    // the surfaces back to Load, which is what the second, identical selection then sees.
    texture->GetColorSurface()->loadAction = kLoadActionDontCare;
    texture->GetDepthSurface()->loadAction = kLoadActionDontCare;
    SetRenderTargetFromScript(1, &color, &depth, 0, -1);
    SetRenderTargetFromScript(1, &color, &depth, 0, -1);
    ASSERT_EQ(m_Device.targetSetups.size(), 2u);
    EXPECT_EQ(m_Device.targetSetups[0].colorLoadAction[0], kLoadActionDontCare);
    EXPECT_EQ(m_Device.targetSetups[0].depthLoadAction, kLoadActionDontCare);
    EXPECT_EQ(m_Device.targetSetups[1].colorLoadAction[0], kLoadActionLoad);
    EXPECT_EQ(m_Device.targetSetups[1].depthLoadAction, kLoadActionLoad);
    // Screen buffers switch to the screen with its viewport.
    ScriptingRenderBuffer screenColor{0, m_Device.GetBackBufferColorSurface()};
    ScriptingRenderBuffer screenDepth{0, m_Device.GetBackBufferDepthSurface()};
    // Clearing the journal leaves only the switch to the screen, whose viewport is 640x480 and not
    // the 32x32 of the texture selected before.
    m_Device.ClearCalls();
    SetRenderTargetFromScript(1, &screenColor, &screenDepth, 0, -1);
    EXPECT_EQ(Lines("SetViewport"), std::vector<std::string>{"SetViewport 0 0 640 480"});
}
} // namespace ScriptRenderTargetsTesting
