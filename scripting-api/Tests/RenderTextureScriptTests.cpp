// The script render texture over the engine's, its temporary pool, and render buffers that
// find their surface again on every use and refuse one that is gone.
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "scripting-api/RenderTexture.h"
#include "scripting-api/Tests/RenderingScriptFixture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rendertexturescripttests
{
using OrvaneEngine::RenderBuffer;
using OrvaneEngine::RenderBufferLoadAction;
using OrvaneEngine::RenderBufferStoreAction;
using OrvaneEngine::RenderTexture;
using OrvaneEngine::RenderTextureReadWrite;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Exercises the script RenderTexture and RenderBuffer and checks the outcome on the engine texture
// behind them, reached through NativeRT(). The fixture rebuilds the render buffer manager before a
// test and cleans it up after, so the pool of temporaries starts empty. Buffers are small values
// that carry a texture's instance ID and are resolved again when used; that is why the tests
// release, re-create and destroy the texture under a kept buffer. Colour space and active texture
// outlive a single call, so the tests that change them put them back.
class RenderTextureScriptTest : public RenderingScriptTesting::RenderingScriptTest
{
};

TEST_F(RenderTextureScriptTest, TemporaryTexturesTakeTheirDefaultsAndMapDepthBits)
{
    struct Case
    {
        int depthBits;
        int depthFormat;
        int depthRead;
    };
    // The cases sit at the steps of the mapping: zero or less gives no depth, 1 to 16 gives 16
    // bits and 17 to 24 gives 24. A request for 17 therefore reads back as 24.
    for (const Case& c : {Case{0, kDepthFormatNone, 0}, Case{-3, kDepthFormatNone, 0}, Case{1, kDepthFormat16, 16},
                          Case{16, kDepthFormat16, 16}, Case{17, kDepthFormat24, 24}, Case{24, kDepthFormat24, 24}})
    {
        RenderTexture* texture = RenderTexture::GetTemporary(256, 256, c.depthBits);
        ASSERT_NE(texture, nullptr) << c.depthBits;
        const ::RenderTexture& native = texture->NativeRT();
        EXPECT_EQ(native.GetDepthFormat(), c.depthFormat) << c.depthBits;
        EXPECT_EQ(texture->get_depth(), c.depthRead) << c.depthBits;
        // The default format resolves to the device's.
        EXPECT_EQ(native.GetColorFormat(), kRTFormatARGB32);
        EXPECT_EQ(native.GetDimension(), kTexDim2D);
        EXPECT_EQ(native.GetAntiAliasing(), 1);
        EXPECT_EQ(texture->get_width(), 256);
        // Released inside the loop so that the taken count checked after it can be zero: six
        // textures are taken and six given back.
        RenderTexture::ReleaseTemporary(texture);
    }
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    RenderTexture::ReleaseTemporary(nullptr);
}

TEST_F(RenderTextureScriptTest, ConstructionSetsSizeDepthAndColourSpace)
{
    // No player settings: the project renders in gamma space.
    ScriptRef<RenderTexture> plain = Scripting::New<RenderTexture>(64, 64, 16);
    ScriptRef<RenderTexture> srgb = Scripting::New<RenderTexture>(64, 32, 24, 0, RenderTextureReadWrite::sRGB);
    EXPECT_FALSE(plain->get_sRGB());
    EXPECT_EQ(plain->get_depth(), 16);
    EXPECT_EQ(plain->get_format(), kRTFormatARGB32);
    EXPECT_TRUE(plain->NativeRT().IsCreatedFromScript());
    EXPECT_EQ(srgb->get_depth(), 24);
    EXPECT_EQ(srgb->get_height(), 32);
    EXPECT_EQ(srgb->get_format(), kRTFormatARGB32);

    struct Size
    {
        int width, height;
        bool powerOfTwo;
    };
    for (const Size& s : {Size{256, 256, true}, Size{256, 100, false}, Size{1, 64, true}, Size{96, 128, false}})
    {
        plain->set_width(s.width);
        plain->set_height(s.height);
        // The flag is set to the opposite of the expected answer, so the getter passes only if it
        // works from the size. 256x100 is told true and must say false; 1x64 is told false and
        // must say true, since 1 is a power of two.
        plain->set_isPowerOfTwo(!s.powerOfTwo);
        EXPECT_EQ(plain->get_isPowerOfTwo(), s.powerOfTwo) << s.width << "x" << s.height;
    }
    plain->set_isCubemap(true);
    EXPECT_TRUE(plain->get_isCubemap());
    // Cube and volume exclude each other: turning volume on ends the cubemap, and turning it off
    // again leaves a 2D texture, not the earlier cube.
    plain->set_isVolume(true);
    EXPECT_FALSE(plain->get_isCubemap());
    EXPECT_TRUE(plain->get_isVolume());
    plain->set_isVolume(false);
    EXPECT_EQ(plain->NativeRT().GetDimension(), kTexDim2D);
}

// The engine keeps sRGB only while the project renders in linear space; there the default
// read-write follows the colour space and 2 asks for it.
TEST_F(RenderTextureScriptTest, SRGBFollowsTheReadWriteModeInLinearSpaceOnly)
{
    struct Case
    {
        int colorSpace;
        RenderTextureReadWrite readWrite;
        bool srgb;
    };
    const Case cases[] = {
        {kGammaColorSpace, RenderTextureReadWrite::Default, false},
        {kGammaColorSpace, RenderTextureReadWrite::sRGB, false},
        {kLinearColorSpace, RenderTextureReadWrite::Default, true},
        {kLinearColorSpace, RenderTextureReadWrite::Linear, false},
        {kLinearColorSpace, RenderTextureReadWrite::sRGB, true},
    };
    // Static, so the captureless lambda below can read it; an automatic variable would need a
    // capture. The lambda reads it when called, so it follows the case in progress.
    static int s_Space = kGammaColorSpace;
    for (const Case& c : cases)
    {
        s_Space = c.colorSpace;
        SetValidatedColorSpaceProvider([] { return s_Space; });
        ScriptRef<RenderTexture> made = Scripting::New<RenderTexture>(16, 16, 0, 0, c.readWrite);
        EXPECT_EQ(made->get_sRGB(), c.srgb) << c.colorSpace << " " << int(c.readWrite);
        RenderTexture* temporary = RenderTexture::GetTemporary(16, 16, 0, 0, c.readWrite);
        ASSERT_NE(temporary, nullptr);
        EXPECT_EQ(temporary->get_sRGB(), c.srgb) << c.colorSpace << " " << int(c.readWrite);
        RenderTexture::ReleaseTemporary(temporary);
    }
    // Puts the default provider back, as ConstructionSetsSizeDepthAndColourSpace counts on gamma
    // space without setting it.
    ResetActiveColorSpaceForTests();
}

TEST_F(RenderTextureScriptTest, ABufferKeptAcrossReleaseOrRecreationIsNoLongerValid)
{
    ScriptRef<RenderTexture> texture = Scripting::New<RenderTexture>(32, 32, 24);
    const RenderBuffer color = texture->get_colorBuffer();
    const RenderBuffer depth = texture->get_depthBuffer();
    EXPECT_EQ(color.m_RenderTextureInstanceID, texture->NativeRT().GetInstanceID());
    EXPECT_EQ(color.Resolve(), texture->NativeRT().GetColorSurface());
    EXPECT_EQ(depth.Resolve(), texture->NativeRT().GetDepthSurface());
    // The buffer is const yet the write goes through: the action belongs to the engine surface,
    // not to the buffer value. DontCare arrives there as 2.
    color.set_loadAction(RenderBufferLoadAction::DontCare);
    EXPECT_EQ(texture->NativeRT().GetColorSurface()->loadAction, 2);

    const std::string stale = std::string("InvalidOperationException: ") + RenderBuffer::kNoLongerValidMessage;
    const std::vector<std::function<void(const RenderBuffer&)>> uses = {
        [](const RenderBuffer& b) { b.get_loadAction(); },
        [](const RenderBuffer& b) { b.set_storeAction(RenderBufferStoreAction::DontCare); },
        [](const RenderBuffer& b) { b.GetNativeRenderBufferPtr(); },
    };
    // Release() drops the surfaces but keeps the texture object, so its instance ID still finds
    // it. The refusal has to come from the missing surface, not from a failed lookup.
    texture->Release();
    for (const auto& use : uses)
    {
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { use(color); }), stale);
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { use(depth); }), stale);
    }
    // Made again, perhaps at the same addresses: the old buffers name the old surfaces.
    ASSERT_TRUE(texture->Create());
    for (const auto& use : uses)
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { use(color); }), stale);
    // A buffer fetched now works, which shows that the texture is usable again and that just the
    // old values are refused.
    EXPECT_EQ(texture->get_colorBuffer().Resolve(), texture->NativeRT().GetColorSurface());

    // The default value names no surface: its actions cannot be read or written either.
    const RenderBuffer none;
    // Resolve() itself stays quiet and returns null; the exception comes from the action
    // accessors.
    EXPECT_EQ(none.Resolve(), nullptr);
    for (const auto& call :
         std::vector<std::function<void()>>{
             [&] { none.get_loadAction(); }, [&] { none.set_loadAction(RenderBufferLoadAction::Load); },
             [&] { none.get_storeAction(); }, [&] { none.SetStoreAction(RenderBufferStoreAction::Store); }})
        EXPECT_EQ(ScriptExceptionRaisedBy(call), stale);

    // Every road that takes buffers finds them gone: camera targets and graphics targets.
    const OrvaneEngine::CameraRef camera = MakeCamera("Eye");
    const std::vector<std::function<void()>> targets = {
        [&] { camera.SetTargetBuffers(color, depth); },
        [&] { camera.SetTargetBuffers(std::vector<RenderBuffer>{color}, depth); },
        [&] { OrvaneEngine::Graphics::SetRenderTarget(color, depth); },
        [&] { OrvaneEngine::Graphics::SetRenderTarget(std::vector<RenderBuffer>{color}, depth); },
    };
    for (const auto& target : targets)
        EXPECT_EQ(ScriptExceptionRaisedBy(target), stale);
    EXPECT_EQ(camera.get_targetTexture(), nullptr);

    // A destroyed texture is as gone as a released one.
    const RenderBuffer again = texture->get_colorBuffer();
    // Destroys the engine object while the script reference lives on, so here the instance ID
    // leads nowhere. texture->NativeRT() must not be used after this.
    DestroySingleObject(&texture->NativeRT());
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { again.get_loadAction(); }), stale);
}

TEST_F(RenderTextureScriptTest, TheScreenBuffersResolveToTheDeviceBackBuffer)
{
    RenderSurfaceBase* backColor = m_Device.GetBackBufferColorSurface();
    if (backColor == nullptr)
        GTEST_SKIP() << "the recording device has no back buffer";
    // A null texture with a surface stands for the screen: the ID is 0, yet Resolve() must still
    // find the given surface, unlike for the default buffer.
    const RenderBuffer screen = RenderBuffer::Of(nullptr, backColor);
    EXPECT_EQ(screen.m_RenderTextureInstanceID, 0);
    EXPECT_EQ(screen.Resolve(), backColor);
}

TEST_F(RenderTextureScriptTest, TheActiveTextureIsTheWrapperOfTheEngineTarget)
{
    ScriptRef<RenderTexture> texture = Scripting::New<RenderTexture>(16, 16, 0);
    RenderTexture::set_active(texture.Get());
    EXPECT_EQ(RenderTexture::get_active(), texture.Get());
    EXPECT_EQ(::RenderTexture::GetActive(), &texture->NativeRT());
    // Null clears the target before the ScriptRef lets go of the texture, so it is no longer
    // active when that happens.
    RenderTexture::set_active(nullptr);
    EXPECT_EQ(RenderTexture::get_active(), nullptr);
}
} // namespace rendertexturescripttests
