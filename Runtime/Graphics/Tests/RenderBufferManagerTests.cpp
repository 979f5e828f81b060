/*
 * Takes temporary render textures from a pool, gives them back and checks which requests get an
 * old texture and which a new one. A texture moves between a taken and a free set; free ones are
 * matched against later requests and age until a collection destroys them. The tests look at
 * identity through pointers while a texture lives, and through its instance ID once it may be
 * gone. Colour space, camera viewport and device calls come in where they decide the result.
 */
#include "Runtime/Graphics/Tests/TempBufferFixture.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>

namespace RenderTextureTesting
{
TEST_F(TempBufferTest, SameRequestsMakeNumberedTexturesAndTheOldestReleasedIsReusedFirst)
{
    RenderTexture* first = Get(256, 256);
    RenderTexture* second = Get(256, 256);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The number counts the textures made, so it tells two textures of the same size apart.
    EXPECT_STREQ(first->GetName(), "TempBuffer 1 256x256");
    EXPECT_STREQ(second->GetName(), "TempBuffer 2 256x256");
    EXPECT_EQ(first->GetHideFlags(), 61);
    EXPECT_TRUE(first->IsCreated());
    EXPECT_EQ(Pool().GetTakenCount(), 2u);

    Pool().ReleaseTempBuffer(first);
    Pool().ReleaseTempBuffer(second);
    EXPECT_EQ(Pool().GetFreeCount(), 2u);
    // Reuse runs in order of release: the first one returned is the first one handed out. The
    // created count of 2 below confirms that neither request made a new texture.
    EXPECT_EQ(Get(256, 256), first);
    EXPECT_EQ(Get(256, 256), second);
    EXPECT_EQ(Pool().GetCreatedCount(), 2);
}

// Each row departs in one value from 128x128, anti-aliasing 1, ARGB32, 24-bit depth and no flags.
// The base is released before the other request, so a match that overlooked that value would hand
// it out.
TEST_F(TempBufferTest, AnyDifferenceInTheRequestMakesANewTexture)
{
    struct Case
    {
        const char* what;
        int width, height, antiAliasing;
        uint32_t flags;
        RenderTextureFormat format;
        DepthBufferFormat depth;
    };
    const Case cases[] = {
        {"anti-aliasing", 128, 128, 2, 0, kRTFormatARGB32, kDepthFormat24},
        {"width", 64, 128, 1, 0, kRTFormatARGB32, kDepthFormat24},
        {"height", 128, 64, 1, 0, kRTFormatARGB32, kDepthFormat24},
        {"colour format", 128, 128, 1, 0, kRTFormatARGBHalf, kDepthFormat24},
        {"depth format", 128, 128, 1, 0, kRTFormatARGB32, kDepthFormat16},
        {"cube map", 128, 128, 1, RenderBufferManager::kRBCubemap, kRTFormatARGB32, kDepthFormat24},
        {"depth option", 128, 128, 1, RenderBufferManager::kRBPoolDepthOption, kRTFormatARGB32, kDepthFormat24},
    };
    for (const Case& c : cases)
    {
        RenderTexture* base = Get(128, 128);
        Pool().ReleaseTempBuffer(base);
        RenderTexture* other =
            Pool().GetTempBuffer(c.width, c.height, c.depth, c.format, c.flags, kRTReadWriteDefault, c.antiAliasing);
        ASSERT_NE(other, nullptr) << c.what;
        EXPECT_NE(other, base) << c.what;
        // The first texture is still free for an exact match.
        EXPECT_EQ(Get(128, 128), base) << c.what;
        // Both go back to the free set, so later rows also run against the near matches left by
        // earlier ones.
        Pool().ReleaseTempBuffer(other);
        Pool().ReleaseTempBuffer(base);
    }
}

// Serves as the colour space provider, which is a plain function pointer returning the space as an
// int.
int LinearSpace()
{
    return kLinearColorSpace;
}

TEST_F(TempBufferTest, ReadWriteModeDecidesSRGBAndLinearSpaceTurnsItOnForNonHDRFormats)
{
    // Size, depth and anti-aliasing are fixed, leaving format and read-write mode as the only
    // differences between requests.
    auto get = [this](RenderTextureFormat format, RenderTextureReadWrite mode)
    { return Pool().GetTempBuffer(32, 32, kDepthFormatNone, format, 0, mode, 1); };
    SetValidatedColorSpaceProvider(&LinearSpace);
    struct Case
    {
        RenderTextureFormat format;
        RenderTextureReadWrite mode;
        bool srgb;
    };
    const Case cases[] = {
        {kRTFormatARGB32, kRTReadWriteSRGB, true},
        {kRTFormatARGB32, kRTReadWriteLinear, false},
        {kRTFormatARGB32, kRTReadWriteDefault, true},
        {kRTFormatDefault, kRTReadWriteDefault, true},
        // The HDR format never reads as sRGB.
        {kRTFormatDefaultHDR, kRTReadWriteSRGB, false},
    };
    for (const Case& c : cases)
    {
        RenderTexture* texture = get(c.format, c.mode);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetSRGBReadWrite(), c.srgb) << c.format << " " << c.mode;
        Pool().ReleaseTempBuffer(texture);
        // The same request finds it again; the other mode does not.
        EXPECT_EQ(get(c.format, c.mode), texture);
        Pool().ReleaseTempBuffer(texture);
    }
    // The two default formats are placeholders: the texture reports the concrete format the device
    // names for them.
    EXPECT_EQ(get(kRTFormatDefault, kRTReadWriteDefault)->GetColorFormat(), m_Device.GetDefaultRTFormat());
    EXPECT_EQ(get(kRTFormatDefaultHDR, kRTReadWriteDefault)->GetColorFormat(), m_Device.GetDefaultHDRRTFormat());
    RenderTexture* linear = get(kRTFormatARGB32, kRTReadWriteLinear);
    RenderTexture* srgb = get(kRTFormatARGB32, kRTReadWriteSRGB);
    Pool().ReleaseTempBuffer(srgb);
    // The linear texture is still taken and the sRGB one is free, so handing out the free one
    // would mix up the modes.
    EXPECT_NE(get(kRTFormatARGB32, kRTReadWriteLinear), srgb);
    Pool().ReleaseTempBuffer(linear);

    // In gamma space no texture keeps an sRGB mode, and an sRGB request still reuses.
    ResetActiveColorSpaceForTests();
    RenderTexture* gamma = get(kRTFormatARGB32, kRTReadWriteSRGB);
    EXPECT_FALSE(gamma->GetSRGBReadWrite());
    Pool().ReleaseTempBuffer(gamma);
    // The texture holds false although sRGB was asked for, so matching has to compare the resolved
    // mode; comparing the requested one would miss it.
    EXPECT_EQ(get(kRTFormatARGB32, kRTReadWriteSRGB), gamma);
}

TEST_F(TempBufferTest, NonPositiveSizesComeFromTheCurrentCameraViewport)
{
    // Without a current camera there is nothing to size from.
    EXPECT_EQ(Get(-2, -2), nullptr);
    MakeCamera(1024, 768);
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    // A negative size divides the viewport side, so -2 gives 1024 / 2 = 512 and -4 gives 256,
    // while 0 means the full side. A positive side next to a non-positive one is not kept: 256 by
    // 0 becomes 1024 by 768.
    const Case cases[] = {
        {-2, -2, 512, 384},
        {0, 0, 1024, 768},
        {-4, 0, 256, 768},
        // One non-positive side sizes both from the viewport.
        {256, 0, 1024, 768},
        {0, 100, 1024, 768},
    };
    WithCurrentCamera(
        [&](Camera&)
        {
            for (const Case& c : cases)
            {
                RenderTexture* texture = Get(c.width, c.height);
                ASSERT_NE(texture, nullptr) << c.width << "x" << c.height;
                EXPECT_EQ(texture->GetWidth(), c.expectedWidth) << c.width << "x" << c.height;
                EXPECT_EQ(texture->GetHeight(), c.expectedHeight) << c.width << "x" << c.height;
            }
            // A cube map is never sized from the viewport.
            EXPECT_EQ(Get(0, 0, 1, RenderBufferManager::kRBCubemap), nullptr);
        });
}

// A cube map needs equal sides that are a power of two, which rules out 128x64 and 96x96.
// Anti-aliasing 3 and 0 are refused for any shape, so 1 is the value for no multisampling. Refused
// requests leave the created count at 0.
TEST_F(TempBufferTest, BadRequestsGiveNull)
{
    const uint32_t cube = RenderBufferManager::kRBCubemap;
    EXPECT_EQ(Get(128, 64, 1, cube), nullptr);
    EXPECT_EQ(Get(96, 96, 1, cube), nullptr);
    EXPECT_EQ(Get(128, 128, 3, cube), nullptr);
    EXPECT_EQ(Get(128, 128, 3), nullptr);
    EXPECT_EQ(Get(128, 128, 0), nullptr);
    EXPECT_EQ(Pool().GetCreatedCount(), 0);
    RenderTexture* good = Get(128, 128, 8, cube);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->GetDimension(), kTexDimCUBE);
}

TEST_F(TempBufferTest, CollectionKeepsATextureFifteenFramesAndDestroysItAtAgeSixteen)
{
    RenderTexture* texture = Get(64, 64);
    // The pointer dangles once the texture is destroyed, so the ID is kept to ask whether the
    // object still exists.
    const int id = texture->GetInstanceID();
    Pool().ReleaseTempBuffer(texture);
    // Going through the player loop hook shows that it reaches this pool. A collection stands for
    // one frame, and the argument is the greatest age a free texture may reach.
    for (int frame = 1; frame <= 15; ++frame)
        gPlayerLoopCoreSteps.garbageCollectRenderBuffers(15);
    ASSERT_NE(Object::IDToPointer(id), nullptr);
    // Still reusable at age 15.
    ASSERT_EQ(Get(64, 64), texture);
    // A new release starts the age again from zero; had the old age carried over, the next
    // collection would already destroy the texture.
    Pool().ReleaseTempBuffer(texture);
    // Released again in frame F + 15: collected sixteen frames later.
    for (int frame = 1; frame <= 15; ++frame)
        Pool().GarbageCollect(15);
    EXPECT_NE(Object::IDToPointer(id), nullptr);
    Pool().GarbageCollect(15);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(Pool().GetFreeCount(), 0u);
    // Taken textures are never collected.
    RenderTexture* taken = Get(64, 64);
    for (int frame = 0; frame < 40; ++frame)
        Pool().GarbageCollect(15);
    EXPECT_NE(Object::IDToPointer(taken->GetInstanceID()), nullptr);
}

TEST_F(TempBufferTest, SceneLoadCollectionDestroysEveryFreeTextureEvenOneReleasedThisFrame)
{
    RenderTexture* old = Get(64, 64);
    RenderTexture* fresh = Get(32, 32);
    RenderTexture* taken = Get(16, 16);
    const int oldID = old->GetInstanceID(), freshID = fresh->GetInstanceID();
    Pool().ReleaseTempBuffer(old);
    Pool().GarbageCollect(15);
    Pool().ReleaseTempBuffer(fresh);
    // With a limit of 0 one collection is enough: the texture released just before is gone too, as
    // its age passes 0 in this very call. Taken textures are spared as usual.
    gPlayerLoopCoreSteps.garbageCollectRenderBuffers(0);
    EXPECT_EQ(Object::IDToPointer(oldID), nullptr);
    EXPECT_EQ(Object::IDToPointer(freshID), nullptr);
    EXPECT_EQ(Object::IDToPointer(taken->GetInstanceID()), taken);
}

// If a second release were accepted, the free set would hold the same texture twice and two
// callers could receive it at once. The counts therefore have to stay as they were.
TEST_F(TempBufferTest, DoubleReleaseAndForeignTexturesAreReportedAndChangeNothing)
{
    RenderTexture* texture = Get(64, 64);
    Pool().ReleaseTempBuffer(texture);
    const std::string message = "Attempting to release RenderTexture that were not gotten as a temp buffer";
    {
        CapturedLog log;
        Pool().ReleaseTempBuffer(texture);
        EXPECT_EQ(log.Count(message), 1u) << log.Text();
    }
    EXPECT_EQ(Pool().GetFreeCount(), 1u);
    {
        CapturedLog log;
        Pool().ReleaseTempBuffer(Make(64, 64));
        Pool().ReleaseTempBuffer(nullptr);
        // One message for two calls: the foreign texture is reported, while releasing null passes
        // silently.
        EXPECT_EQ(log.Count(message), 1u) << log.Text();
    }
    EXPECT_EQ(Pool().GetFreeCount(), 1u);
    EXPECT_EQ(Pool().GetTakenCount(), 0u);
}

TEST_F(TempBufferTest, ReuseResetsSamplingAndDiscardsWhenCreatedLaterIsAsked)
{
    const uint32_t later = RenderBufferManager::kRBCreatedLater;
    RenderTexture* deferred = Get(64, 64, 1, later);
    ASSERT_NE(deferred, nullptr);
    EXPECT_FALSE(deferred->IsCreated());
    EXPECT_TRUE(deferred->GetDiscardOnCreate());
    // Creating it by hand gives the texture contents, so the reuse below has something to discard.
    deferred->Create();
    deferred->SetFilterMode(kTexFilterNearest);
    deferred->SetWrapMode(kTexWrapRepeat);
    deferred->SetAnisoLevel(5);
    deferred->SetMipMapBias(2.0f);
    Pool().ReleaseTempBuffer(deferred);

    // Clearing the recorded calls leaves those made by the reuse itself.
    m_Device.ClearCalls();
    ASSERT_EQ(Get(64, 64, 1, later), deferred);
    EXPECT_EQ(deferred->GetFilterMode(), kTexFilterBilinear);
    EXPECT_EQ(deferred->GetWrapMode(), kTexWrapClamp);
    EXPECT_EQ(deferred->GetAnisoLevel(), 0);
    EXPECT_EQ(deferred->GetMipMapBias(), 0.0f);
    EXPECT_FALSE(Lines("DiscardContents").empty());

    // Taken without the flag, the same texture keeps its contents.
    Pool().ReleaseTempBuffer(deferred);
    m_Device.ClearCalls();
    // The created-later flag takes no part in matching, so a request without it finds the same
    // texture and merely skips the discard.
    ASSERT_EQ(Get(64, 64), deferred);
    EXPECT_FALSE(deferred->GetDiscardOnCreate());
    EXPECT_TRUE(Lines("DiscardContents").empty());
}

TEST_F(TempBufferTest, ATextureDestroyedWhileFreeIsSkippedAndCleanupDestroysTheRest)
{
    RenderTexture* gone = Get(64, 64);
    Pool().ReleaseTempBuffer(gone);
    DestroySingleObject(gone);
    // The free entry matches in size but its object is gone, so the pool has to pass over it and
    // make a new texture.
    RenderTexture* fresh = Get(64, 64);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Pool().GetFreeCount(), 1u); // the dead entry waits for the collection
    RenderTexture* free = Get(32, 32);
    Pool().ReleaseTempBuffer(free);
    const int freshID = fresh->GetInstanceID(), freeID = free->GetInstanceID();
    // Cleanup takes the taken textures along with the free ones, so pointers still held by
    // callers, such as fresh here, are invalid afterwards. The dead entry disappears from the
    // count as well.
    Pool().Cleanup();
    EXPECT_EQ(Object::IDToPointer(freshID), nullptr);
    EXPECT_EQ(Object::IDToPointer(freeID), nullptr);
    EXPECT_EQ(Pool().GetFreeCount() + Pool().GetTakenCount(), 0u);
}
} // namespace RenderTextureTesting
