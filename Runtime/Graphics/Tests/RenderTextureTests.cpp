/*
 * Drives render textures through creation, setters, release, target switching and the surface map
 * on a device that only records, so no GPU is needed. Capabilities are adjusted before a texture
 * is created, because creation reads its limits there. A texture is made by the fixture,
 * configured, and then created by Create or by its first SetActive; after that its settings are
 * frozen until release. Results come from the getters, the captured log and the device's journal,
 * which accumulates, so some tests clear it before they count lines. The fixture's teardown
 * restores the capabilities and destroys textures a failed assertion left behind.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/Tests/RenderTextureFixture.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace RenderTextureTesting
{
using ObjectModelTesting::ObjectModelTest;

using RenderTextureTest = RenderTextureFixture<ObjectModelTest>;

// ---- Create ----

TEST_F(RenderTextureTest, CreateHalvesPowerOfTwoSizesToTheMaximumAndRefusesOthers)
{
    GetGraphicsCaps().maxRenderTextureSize = 512;
    struct Case
    {
        int width, height;
        bool created;
        int finalWidth, finalHeight;
        const char* message;
    };
    // Both sides halve together until they fit in 512, which keeps the shape: 2048 by 512 becomes
    // 1024 by 256, then 512 by 128. 1000 by 600 is over the limit but not a power of two, so it is
    // refused and keeps its size. A null message means the log is not checked.
    const Case cases[] = {
        {1000, 600, false, 1000, 600, "RenderTexture.Create failed: requested size is too large."},
        {1024, 1024, true, 512, 512, nullptr},
        {2048, 512, true, 512, 128, nullptr},
        {0, 64, false, 0, 64, "RenderTexture.Create failed: width & height must be larger than 0"},
    };
    for (const Case& c : cases)
    {
        RenderTexture* texture = Make(c.width, c.height, false);
        CapturedLog log;
        EXPECT_EQ(texture->Create(), c.created) << c.width;
        EXPECT_EQ(texture->GetWidth(), c.finalWidth);
        EXPECT_EQ(texture->GetHeight(), c.finalHeight);
        if (c.message)
        {
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        }
        // The reduced size survives a release.
        texture->Release();
        // Two of the cases never got surfaces, so Release must also cope with a texture that was
        // not created.
        EXPECT_FALSE(texture->IsCreated());
        EXPECT_EQ(texture->GetWidth(), c.finalWidth);
        DestroySingleObject(texture);
    }
}

TEST_F(RenderTextureTest, SettersRefuseBadValuesAndAnyChangeWhileCreated)
{
    RenderTexture* texture = Make(64, 64);
    {
        CapturedLog log;
        texture->SetAntiAliasing(3);
        EXPECT_TRUE(log.Contains("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
        EXPECT_EQ(texture->GetAntiAliasing(), 1);
        // 22 stands outside the formats the setter accepts; like the bad sample count, it logs and
        // leaves the old value in place.
        texture->SetColorFormat(static_cast<RenderTextureFormat>(22));
        EXPECT_TRUE(log.Contains("Invalid RenderTextureFormat!"));
        EXPECT_EQ(texture->GetColorFormat(), kRTFormatARGB32);
    }
    // kRTFormatDefault reads back as the device's own default format, so that is set before the
    // call.
    m_Device.defaultRTFormat = kRTFormatARGBHalf;
    texture->SetColorFormat(kRTFormatDefault);
    EXPECT_EQ(texture->GetColorFormat(), kRTFormatARGBHalf);
    texture->SetColorFormat(kRTFormatARGB32);

    ASSERT_TRUE(texture->Create());
    // The setters run as closures so that one loop can try each on the created texture. Each value
    // differs from the current one; setting the same value would prove nothing.
    const std::pair<std::function<void()>, const char*> frozen[] = {
        {[&] { texture->SetAntiAliasing(4); },
         "Setting anti-aliasing of already created render texture is not supported!"},
        {[&] { texture->SetWidth(32); }, "Setting width of already created render texture is not supported!"},
        {[&] { texture->SetHeight(32); }, "Setting height of already created render texture is not supported!"},
        {[&] { texture->SetColorFormat(kRTFormatRHalf); },
         "Setting color format of already created render texture is not supported!"},
        {[&] { texture->SetDepthFormat(kDepthFormatNone); },
         "Setting depth format of already created render texture is not supported!"},
        {[&] { texture->SetMipMap(true); }, "Setting mipmap mode of already created render texture is not supported!"},
    };
    for (const auto& [change, message] : frozen)
    {
        // A fresh log per change, so a message left by an earlier setter cannot satisfy this one.
        CapturedLog log;
        change();
        EXPECT_TRUE(log.Contains(message)) << message;
    }
    EXPECT_EQ(texture->GetAntiAliasing(), 1);
    EXPECT_EQ(texture->GetWidth(), 64);
    EXPECT_EQ(texture->GetColorFormat(), kRTFormatARGB32);
    EXPECT_EQ(texture->GetDepthFormat(), kDepthFormat24);
    EXPECT_FALSE(texture->GetMipMap());
    DestroySingleObject(texture);
}

// Sampler settings changed before the texture exists reach the device with its creation: sent
// earlier, they made the device a texture under the id that no release would give back.
TEST_F(RenderTextureTest, SettingsChangedBeforeCreationReachTheDeviceWithTheCreation)
{
    RenderTexture* texture = Make(64, 64);
    m_Device.samplerChanges.clear();
    texture->SetMipMapBias(-1.0f);
    texture->SetFilterMode(kTexFilterNearest);
    EXPECT_TRUE(m_Device.samplerChanges.empty()) << "nothing is sent for a texture the device does not have";
    ASSERT_TRUE(texture->Create());
    // Looked up by ID because creation can also send settings for the separate depth texture. The
    // first match counts, so the very first send must already carry the new bias and filter.
    const auto colour = std::find_if(m_Device.samplerChanges.begin(), m_Device.samplerChanges.end(),
                                     [&](const RecordingGfxDevice::RecordedSampler& change)
                                     { return change.texture == texture->GetTextureID(); });
    ASSERT_NE(colour, m_Device.samplerChanges.end()) << "the creation sends the colour texture's settings";
    EXPECT_EQ(colour->mipBias, -1.0f);
    EXPECT_EQ(colour->filter, kTexFilterNearest);
    DestroySingleObject(texture);
}

TEST_F(RenderTextureTest, EightSamplesFallToWhatTheMasksAllowWithAResolveOnlyWhenTheDeviceDoesNotResolve)
{
    // The mask allows 1, 2 and 4 samples; 8 is missing, so a request for 8 steps down to 4.
    SetRenderTextureCaps(GetGraphicsCaps(), 4096, 1 | 2 | 4);
    for (bool autoResolve : {false, true})
    {
        // With automatic resolve the multisampled surface itself carries the texture ID. Without
        // it a single-sampled partner is made for that.
        GetGraphicsCaps().hasMultiSampleAutoResolve = autoResolve;
        RenderTexture* texture = Make(128, 128);
        texture->SetMipMap(true);
        texture->SetAntiAliasing(8);
        ASSERT_TRUE(texture->Create());
        EXPECT_EQ(texture->GetColorSurface()->samples, 4);
        EXPECT_FALSE(texture->HasMipMap()) << "multisampled targets have no mips";
        EXPECT_EQ(texture->GetResolveSurface() != nullptr, !autoResolve);
        if (!autoResolve)
        {
            // The resolve partner carries the texture; the multisampled surface none.
            EXPECT_EQ(texture->GetResolveSurface()->textureID, texture->GetTextureID());
            EXPECT_EQ(texture->GetResolveSurface()->samples, 1);
            EXPECT_EQ(texture->GetColorSurface()->textureID.m_ID, 0u);
            EXPECT_TRUE(texture->GetResolveSurface()->flags & 0x200);
        }
        else
            EXPECT_EQ(texture->GetColorSurface()->textureID, texture->GetTextureID());
        DestroySingleObject(texture);
    }
}

TEST_F(RenderTextureTest, ADepthTextureWithoutADepthBufferGetsSixteenBitsAndTheTextureOnItsDepthSurface)
{
    RenderTexture* texture = Make(64, 64);
    texture->SetColorFormat(kRTFormatDepth);
    texture->SetDepthFormat(kDepthFormatNone);
    CapturedLog log;
    ASSERT_TRUE(texture->Create());
    EXPECT_TRUE(log.Contains("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                             "Changing to a 16 bit depth buffer."));
    EXPECT_EQ(texture->GetDepthFormat(), kDepthFormat16);
    // For a depth format the texture's own ID belongs to the depth surface, and the colour surface
    // is a dummy without an ID. No second depth texture is needed, so IsDepthTextureInUse is
    // false.
    EXPECT_EQ(texture->GetDepthSurface()->textureID, texture->GetTextureID());
    EXPECT_EQ(texture->GetColorSurface()->textureID.m_ID, 0u);
    EXPECT_TRUE(texture->GetColorSurface()->flags & kSurfaceDummy);
    EXPECT_FALSE(texture->IsDepthTextureInUse());
    const std::vector<std::string> depths = Lines("CreateDepthSurface");
    ASSERT_EQ(depths.size(), 1u);
    // The spaces around the number keep a longer one, such as 10, from matching.
    EXPECT_NE(depths[0].find(" format 1 "), std::string::npos) << depths[0];
    DestroySingleObject(texture);
}

TEST_F(RenderTextureTest, AColourTextureSamplesItsDepthThroughItsOwnDepthTextureID)
{
    RenderTexture* texture = Make(64, 64);
    ASSERT_TRUE(texture->Create());
    EXPECT_TRUE(texture->IsDepthTextureInUse());
    EXPECT_EQ(texture->GetDepthSurface()->textureID, texture->GetDepthTextureID());
    EXPECT_EQ(Texture::FindTextureByID(texture->GetDepthTextureID()), texture);
    // Four bytes of colour and four of depth for each pixel: 4096 * 8 = 32768. Release has to
    // bring the count back to 0.
    EXPECT_EQ(m_Device.GetRenderTextureBytes(), 64 * 64 * 8);
    texture->Release();
    EXPECT_EQ(m_Device.GetRenderTextureBytes(), 0);
    DestroySingleObject(texture);
}

TEST_F(RenderTextureTest, ACubeOfUnequalSidesFailsUntilAwakeningSquaresIt)
{
    // Awakening is held back because it would copy the width to the height, 256 by 128 becoming
    // 256 by 256, and Create would have nothing to refuse.
    RenderTexture* texture = Make(256, 128, false);
    texture->SetDimension(kTexDimCUBE);
    {
        CapturedLog log;
        EXPECT_FALSE(texture->Create());
        EXPECT_TRUE(
            log.Contains("RenderTexture.Create failed: cube maps must be power of two and width must match height"));
    }
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(texture->GetHeight(), 256);
    EXPECT_TRUE(texture->Create());
    DestroySingleObject(texture);
}

TEST_F(RenderTextureTest, GrabPixelsFoldsANegativeOriginIntoTheSizeAndGrabsNothingForAnEmptyRectangle)
{
    RenderTexture* texture = Make(256, 256);
    // A negative origin moves to 0 and the size shrinks by the same amount, so the right edge
    // stays: -10 with width 100 gives 0 with width 90. A width of 300 is cut to the texture's 256.
    // -100 + 100 leaves 0 and -20 + 10 leaves -10, so the last two calls send nothing.
    texture->GrabPixels(-10, 0, 100, 50);
    texture->GrabPixels(0, 0, 300, 10);
    texture->GrabPixels(-100, 0, 100, 50);
    texture->GrabPixels(0, -20, 50, 10);
    const std::vector<std::string> grabs = Lines("GrabIntoRenderTexture");
    ASSERT_EQ(grabs.size(), 2u);
    const std::string color = m_Device.SurfaceName(texture->GetColorSurface());
    const std::string depth = m_Device.SurfaceName(texture->GetDepthSurface());
    EXPECT_EQ(grabs[0], "GrabIntoRenderTexture " + color + " " + depth + " 0 0 90 50");
    EXPECT_EQ(grabs[1], "GrabIntoRenderTexture " + color + " " + depth + " 0 0 256 10");
    DestroySingleObject(texture);
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureLogsAndLeavesTheScreenActive)
{
    RenderTexture* texture = Make(64, 64);
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0));
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    {
        CapturedLog log;
        texture->Release();
        EXPECT_TRUE(log.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    }
    // Release itself moved the device back to the screen, so no freed surface stays bound.
    EXPECT_EQ(m_Device.GetActiveRenderColorSurface(0), m_Device.GetBackBufferColorSurface());
    // ReleaseAll makes the screen active first, so nothing logs.
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0));
    CapturedLog log;
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(log.Contains("Releasing render texture"));
    EXPECT_FALSE(texture->IsCreated());
    DestroySingleObject(texture);
}

TEST_F(RenderTextureTest, SizeEstimatesCountColourMipsAndDepthAndSaturateOnSizesFromFiles)
{
    GetGraphicsCaps().hasNativeDepthTexture = true;
    struct Case
    {
        int width, height, depth;
        RenderTextureFormat color;
        DepthBufferFormat depthFormat;
        TextureDimension dimension;
        bool mips;
        int64_t bytes;
    };
    // A full mip chain adds a third: 16384 + 5461 = 21845 bytes. The cube counts six colour faces
    // but one depth buffer, 12288 + 512 = 12800. The 3D texture multiplies by its 4 slices, 1024
    // bytes at one byte each. INT32_MAX squared still fits in 64 bits, but at 16 bytes a pixel it
    // does not, so the sum must stop at INT64_MAX and not wrap to a negative.
    const Case cases[] = {
        {64, 64, 1, kRTFormatARGB32, kDepthFormat24, kTexDim2D, false, 64 * 64 * 8},
        {64, 64, 1, kRTFormatARGB32, kDepthFormatNone, kTexDim2D, true, 64 * 64 * 4 + 64 * 64 * 4 / 3},
        {16, 16, 1, kRTFormatARGBHalf, kDepthFormat16, kTexDimCUBE, false, 16 * 16 * 8 * 6 + 16 * 16 * 2},
        {16, 16, 4, kRTFormatR8, kDepthFormatNone, kTexDim3D, false, 16 * 16 * 4},
        {32, 32, 1, kRTFormatDepth, kDepthFormat24, kTexDim2D, false, 32 * 32 * 4}, // native: depth only
        {INT32_MAX, INT32_MAX, 1, kRTFormatARGBFloat, kDepthFormat24, kTexDimCUBE, true, INT64_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EstimateRenderTextureSize(c.width, c.height, c.depth, c.color, c.depthFormat, c.dimension, c.mips),
                  c.bytes)
            << c.width << " format " << c.color;
}

TEST_F(RenderTextureTest, SurfacesAreNamedScriptTexturesHintTheirFlagsAndDiscardsReachTheResolvePartner)
{
    // Name and script flag are set before awakening, so they are in place when the surfaces are
    // made. Two samples give a resolve partner, since the fixture turns automatic resolve off.
    RenderTexture* texture = Make(64, 64, false);
    texture->SetName("Glow");
    texture->SetCreatedFromScript(true);
    texture->SetAntiAliasing(2);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(texture->Create());
    const std::string color = m_Device.SurfaceName(texture->GetColorSurface());
    const std::string resolve = m_Device.SurfaceName(texture->GetResolveSurface());
    const std::string depth = m_Device.SurfaceName(texture->GetDepthSurface());
    // The exact lists also prove that the resolve partner gets neither a flag hint nor a name.
    EXPECT_EQ(Lines("SetSurfaceFlags"), (std::vector<std::string>{"SetSurfaceFlags " + color + " 2 4294967292",
                                                                  "SetSurfaceFlags " + depth + " 2 4294967292"}));
    EXPECT_EQ(Lines("SetRenderSurfaceName"), (std::vector<std::string>{"SetRenderSurfaceName " + color + " Glow",
                                                                       "SetRenderSurfaceName " + depth + " Glow"}));
    m_Device.ClearCalls();
    // Colour is discarded and depth kept. The partner follows the colour surface, so its line must
    // come second.
    texture->DiscardContents(true, false);
    EXPECT_EQ(Lines("DiscardContents"),
              (std::vector<std::string>{"DiscardContents " + color, "DiscardContents " + resolve}));
    m_Device.ClearCalls();
    texture->MarkRestoreExpected();
    EXPECT_EQ(Lines("IgnoreNextUnresolveOnRS"),
              (std::vector<std::string>{"IgnoreNextUnresolveOnRS " + color, "IgnoreNextUnresolveOnRS " + depth,
                                        "IgnoreNextUnresolveOnRS " + resolve}));
    m_Device.ClearCalls();
    // A null texture stands for the screen, whose surfaces the journal calls b and bd.
    RenderTextureDiscardContents(nullptr, true, true);
    EXPECT_EQ(Lines("DiscardContents"), (std::vector<std::string>{"DiscardContents b", "DiscardContents bd"}));
    // Release gives every surface back, the resolve partner included.
    m_Device.ClearCalls();
    texture->Release();
    EXPECT_EQ(Lines("DestroyRenderSurface").size(), 3u);
    EXPECT_EQ(m_Device.LiveSurfaceCount(), 0);
    DestroySingleObject(texture);
}

// ---- Surface map ----

TEST_F(RenderTextureTest, TheSurfaceMapAnswersOnlyTheSurfacesOfCreatedTextures)
{
    EXPECT_EQ(RenderTextureMap::Query(m_Device.GetBackBufferColorSurface()), nullptr);
    EXPECT_EQ(RenderTextureMap::Query(m_Device.GetBackBufferDepthSurface()), nullptr);
    RenderTexture* texture = Make(64, 64);
    ASSERT_TRUE(texture->Create());
    const RenderSurfaceBase* oldColor = texture->GetColorSurface();
    EXPECT_EQ(RenderTextureMap::Query(oldColor), texture);
    EXPECT_EQ(RenderTextureMap::Query(texture->GetDepthSurface()), texture);
    texture->Release();
    // Release must take both entries out. A stale one could give the old texture for a new surface
    // allocated at the same address.
    EXPECT_EQ(RenderTextureMap::Size(), 0u);
    // A surface made at the freed address would answer again; the old pointer is stale, so
    // ask for the new surfaces only and check the count.
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(RenderTextureMap::Query(texture->GetColorSurface()), texture);
    EXPECT_EQ(RenderTextureMap::Size(), 2u);

    RenderTexture* other = Make(32, 32);
    const size_t buckets = RenderTextureMap::BucketCount();
    // Updating a known surface replaces its owner in place, with no new entry and no rehash. A
    // null surface is ignored.
    RenderTextureMap::Update(texture->GetColorSurface(), other);
    EXPECT_EQ(RenderTextureMap::Query(texture->GetColorSurface()), other);
    EXPECT_EQ(RenderTextureMap::Size(), 2u);
    EXPECT_EQ(RenderTextureMap::BucketCount(), buckets);
    RenderTextureMap::Update(nullptr, other);
    EXPECT_EQ(RenderTextureMap::Size(), 2u);
    DestroySingleObject(other);
    DestroySingleObject(texture);
}

// ---- Active target ----

TEST_F(RenderTextureTest, TheScreenGetsTheFullScreenViewportAndATextureItsMipLevelsSize)
{
    // A size of 0 means the screen. `setup` is a prefix of the journal line, because surface names
    // vary, and a null `viewport` means that no SetViewport may be sent.
    struct Case
    {
        int size;
        bool mips;
        int mip;
        uint32_t flags;
        const char* setup;
        const char* viewport;
    };
    // Without mips the level falls to 0, so asking for 3 still gives 256 by 256. With mips 256 has
    // levels 0 to 8, so 20 is clamped to 8, which is 1 by 1.
    const Case cases[] = {
        {0, false, 0, 0, "SetRenderTargets 1 b d bd mip 0", "SetViewport 0 0 640 480"},
        {256, false, 3, 0, "SetRenderTargets 1 s", "SetViewport 0 0 256 256"},
        {256, true, 20, 0, "SetRenderTargets 1 s", "SetViewport 0 0 1 1"},
        {256, true, 2, kRTSwitchKeepViewport, "SetRenderTargets 1 s", nullptr},
    };
    for (const Case& c : cases)
    {
        RenderTexture* texture = c.size ? Make(c.size, c.size) : nullptr;
        // Must come before SetActive, which creates the texture and so freezes the mip setting.
        if (texture)
            texture->SetMipMap(c.mips);
        m_Device.ClearCalls();
        m_Device.targetSetups.clear();
        ASSERT_TRUE(RenderTexture::SetActive(texture, c.mip, -1, c.flags));
        ASSERT_EQ(m_Device.targetSetups.size(), 1u);
        const std::vector<std::string> setups = Lines("SetRenderTargets");
        ASSERT_EQ(setups.size(), 1u);
        EXPECT_EQ(setups[0].rfind(c.setup, 0), 0u) << setups[0];
        const int expectedMip = !texture ? 0 : c.mips ? std::min(c.mip, 8) : 0;
        EXPECT_EQ(m_Device.targetSetups[0].mipLevel, expectedMip) << c.mip;
        const std::vector<std::string> viewports = Lines("SetViewport");
        if (c.viewport)
        {
            ASSERT_EQ(viewports.size(), 1u);
            EXPECT_EQ(viewports[0], c.viewport);
        }
        else
            EXPECT_TRUE(viewports.empty());
        // The screen goes back first, since destroying the texture while it is active would log
        // and switch targets by itself.
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        if (texture)
            DestroySingleObject(texture);
    }
}

TEST_F(RenderTextureTest, AMultisampledTextureResolvesOnceWhenTheScreenTakesOverAndNotWhenItStays)
{
    RenderTexture* texture = Make(64, 64);
    texture->SetAntiAliasing(4);
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0));
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0));
    EXPECT_TRUE(Lines("ResolveColorSurface").empty()) << "re-selecting without 0x08";
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, kRTSwitchDontCareDepth));
    EXPECT_EQ(Lines("ResolveColorSurface").size(), 1u) << "0x08 resolves a target that stays";
    // Cleared so that the next count covers leaving alone. The texture resolves on the first
    // switch to the screen, though it already did so under the flag; the second switch has nothing
    // to leave.
    m_Device.ClearCalls();
    ASSERT_TRUE(RenderTexture::SetActive(nullptr, 0, -1, 0));
    ASSERT_TRUE(RenderTexture::SetActive(nullptr, 0, -1, 0));
    EXPECT_EQ(Lines("ResolveColorSurface").size(), 1u);
    DestroySingleObject(texture);
}

TEST_F(RenderTextureTest, APendingLoadActionGoesIntoExactlyOneSetup)
{
    RenderTexture* texture = Make(64, 64);
    ASSERT_TRUE(texture->Create());
    // The load action waits on the surface until a setup takes it. The first SetActive uses it up,
    // the second gets its DontCare from the flag, and the third falls back to Load, so neither
    // source lingers.
    texture->GetColorSurface()->loadAction = kLoadActionDontCare;
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0));
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, kRTSwitchDontCareColor));
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0));
    ASSERT_EQ(m_Device.targetSetups.size(), 3u);
    EXPECT_EQ(m_Device.targetSetups[0].colorLoadAction[0], kLoadActionDontCare);
    EXPECT_EQ(m_Device.targetSetups[1].colorLoadAction[0], kLoadActionDontCare) << "flag 0x04";
    EXPECT_EQ(m_Device.targetSetups[1].flags & 0x01u, 0x01u);
    EXPECT_EQ(m_Device.targetSetups[2].colorLoadAction[0], kLoadActionLoad);
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    DestroySingleObject(texture);
}

TEST_F(RenderTextureTest, A3DTextureIsRefusedAsTargetOnceAndNothingChanges)
{
    // Both capabilities are on, so the refusal comes from the dimension and not from missing
    // support.
    GetGraphicsCaps().has3DTexture = GetGraphicsCaps().has3DRenderTextures = true;
    RenderTexture* texture = Make(16, 16);
    texture->SetDimension(kTexDim3D);
    m_Device.targetSetups.clear();
    CapturedLog log;
    EXPECT_FALSE(RenderTexture::SetActive(texture, 0, -1, 0));
    EXPECT_FALSE(RenderTexture::SetActive(texture, 0, -1, 0));
    // Both calls fail but the message appears once, so a caller that retries each frame does not
    // flood the log.
    EXPECT_EQ(log.Count("3D RenderTexture cannot be set as active render target"), 1u);
    EXPECT_TRUE(m_Device.targetSetups.empty());
    DestroySingleObject(texture);
}

TEST_F(RenderTextureTest, ThePlayerLoopStepMakesTheScreenActive)
{
    // The step is reached through a function pointer, so it must be filled in before the call
    // below.
    ASSERT_NE(gPlayerLoopCoreSteps.setBackBufferActive, nullptr);
    RenderTexture* texture = Make(64, 64);
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0));
    gPlayerLoopCoreSteps.setBackBufferActive();
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(m_Device.GetActiveRenderColorSurface(0), m_Device.GetBackBufferColorSurface());
    DestroySingleObject(texture);
}

} // namespace RenderTextureTesting
