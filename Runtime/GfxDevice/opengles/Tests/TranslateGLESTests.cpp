/*
 * Checks how TranslateGLES turns engine formats, filters, topologies and shader stages into GL
 * values on devices of differing abilities. Most tests fill a GraphicsCaps through Build, which
 * initialises the fixture's one translator from it, and then query that translator. The process
 * tables are shared by the whole program, so the fixture resets them around each test. Refused
 * lookups are observed through a log handler that collects messages in a global list. The last
 * test goes one step further and compares the GL calls that a fake driver recorded for real
 * uploads.
 */
#include "Runtime/GfxDevice/opengles/ApiFuncGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Shared by the whole process and never emptied by RecordLog, so a test clears it before it
// installs the handler.
std::vector<std::string> s_Logged;

bool RecordLog(LogType, const char* format, va_list args)
{
    // vsnprintf cuts longer messages to 511 characters and still terminates them, so the push_back
    // below reads a complete string.
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    s_Logged.push_back(text);
    return false;
}

class GLESFormats : public ::testing::Test
{
protected:
    // Reset on both sides of a test, so that tables from an earlier test do not reach this one and
    // tables filled here do not outlast it. Between two Build calls in one test there is no reset:
    // the results must follow the latest caps regardless.
    void SetUp() override { TranslateGLES::ResetProcessTablesForTests(); }
    void TearDown() override { TranslateGLES::ResetProcessTablesForTests(); }

    // A translator for a device at `level` with the given swizzle, storage and sRGB support.
    const TranslateGLES& Build(GfxDeviceLevelGL level, int swizzle = 2, bool storage = true, bool srgb = true)
    {
        // Starts again from default caps, so nothing set by an earlier Build in the same test
        // carries over.
        caps = GraphicsCaps();
        caps.gles.level = level;
        caps.gles.swizzleSupport = swizzle;
        caps.gles.hasTextureStorage = storage;
        caps.gles.hasSRGB = srgb;
        caps.gles.hasPackedDepthStencil = true;
        // Only ES 2.0 is built without 3D textures; the check that kTexDim3D has no target uses
        // that level.
        caps.has3DTexture = level != kGfxLevelES2;
        translate = TranslateGLES();
        translate.Init(caps, level);
        return translate;
    }

    GraphicsCaps caps;
    // A member because Build returns a reference to it. The next Build refills the same object, so
    // results taken from one device have to be checked before the next is built.
    TranslateGLES translate;
};

TEST_F(GLESFormats, A8IsAnR8TextureReadThroughASwizzleOnlyWithFullSwizzleSupport)
{
    struct Case
    {
        int swizzle;
        // Full support (2) stores alpha in the red channel of GL_R8; with 1 or 0 the texture stays
        // a true GL_ALPHA one.
        uint32_t internal, external;
    } cases[] = {{2, GL_R8, GL_RED}, {1, GL_ALPHA, GL_ALPHA}, {0, GL_ALPHA, GL_ALPHA}};
    for (const Case& c : cases)
    {
        const gl::FormatDesc& a8 = Build(kGfxLevelES3, c.swizzle).GetFormatDesc(kTexFormatAlpha8, kTexColorSpaceLinear);
        EXPECT_EQ(a8.internalFormat, c.internal) << c.swizzle;
        EXPECT_EQ(a8.externalFormat, c.external) << c.swizzle;
        // Expected in all three cases, even where the texture is GL_ALPHA: the descriptor names
        // the swizzle whatever the support, and the uploader decides whether to apply it.
        EXPECT_EQ(a8.swizzle, gl::kTextureSwizzleFunc000R);
        // One source per output channel in the order red, green, blue, alpha, so index 3 is what a
        // shader reads as alpha.
        const uint32_t* sources = translate.GetTextureSwizzle(a8.swizzle);
        EXPECT_EQ(sources[0], static_cast<uint32_t>(GL_ZERO));
        EXPECT_EQ(sources[3], static_cast<uint32_t>(GL_RED)) << "alpha comes from the red channel";
    }
    // Immutable storage for A8 only above ES 2.0 and with some swizzle support.
    EXPECT_TRUE(Build(kGfxLevelES3, 1).GetFormatDesc(gl::kTexFormatA8).flags & gl::kTexFormatFlagImmutable);
    EXPECT_FALSE(Build(kGfxLevelES3, 0).GetFormatDesc(gl::kTexFormatA8).flags & gl::kTexFormatFlagImmutable);
    // Storage and full swizzle support are both on here, so it is the level alone that rules out
    // immutable storage.
    EXPECT_FALSE(Build(kGfxLevelES2, 2).GetFormatDesc(gl::kTexFormatA8).flags & gl::kTexFormatFlagImmutable);
}

// ETC2 decoders also read ETC1 blocks, so the data can go up unchanged under the ETC2 name, and
// that name has an sRGB variant which ETC1 lacks.
TEST_F(GLESFormats, ETC1GoesUpAsETC2RGB8AboveES2)
{
    EXPECT_EQ(Build(kGfxLevelES3).GetFormatDesc(kTexFormatETC_RGB4, kTexColorSpaceLinear).internalFormat,
              static_cast<uint32_t>(GL_COMPRESSED_RGB8_ETC2));
    EXPECT_EQ(Build(kGfxLevelCore45).GetFormatDesc(kTexFormatETC_RGB4, kTexColorSpaceSRGB).internalFormat,
              static_cast<uint32_t>(GL_COMPRESSED_SRGB8_ETC2));
    const gl::FormatDesc& es2 = Build(kGfxLevelES2, 0, false).GetFormatDesc(kTexFormatETC_RGB4, kTexColorSpaceSRGB);
    EXPECT_EQ(es2.internalFormat, static_cast<uint32_t>(GL_ETC1_RGB8_OES)) << "ES 2.0 has one ETC1 format for both";
    EXPECT_TRUE(es2.flags & gl::kTexFormatFlagBlock4x4);
}

TEST_F(GLESFormats, SRGBRequestsForFormatsWithoutAPartnerReturnTheLinearFormat)
{
    Build(kGfxLevelES3);
    struct Case
    {
        TextureFormat format;
        // The first four rows have a separate sRGB partner. In the last four both columns are
        // equal: asking for sRGB is not an error there, it just gives the linear format back.
        gl::TexFormat linear, srgb;
    } cases[] = {{kTexFormatRGBA32, gl::kTexFormatRGBA8, gl::kTexFormatSRGB8A8},
                 {kTexFormatRGB24, gl::kTexFormatRGB8, gl::kTexFormatSRGB8},
                 {kTexFormatDXT1, gl::kTexFormatDXT1, gl::kTexFormatSDXT1},
                 {kTexFormatASTC_RGB_4x4, gl::kTexFormatASTC4x4, static_cast<gl::TexFormat>(62)},
                 {kTexFormatRGB565, gl::kTexFormatRGB565, gl::kTexFormatRGB565},
                 {kTexFormatRGBAHalf, gl::kTexFormatRGBA16F, gl::kTexFormatRGBA16F},
                 {kTexFormatRGBAFloat, gl::kTexFormatRGBA32F, gl::kTexFormatRGBA32F},
                 {kTexFormatAlpha8, gl::kTexFormatA8, gl::kTexFormatA8}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(translate.GetFormat(c.format, kTexColorSpaceLinear), c.linear) << c.format;
        EXPECT_EQ(translate.GetFormat(c.format, kTexColorSpaceSRGB), c.srgb) << c.format;
    }
    // sRGB formats are their own partners.
    EXPECT_EQ(TranslateGLES::GetSRGBFormat(gl::kTexFormatSRGB8A8), gl::kTexFormatSRGB8A8);
    // Render texture formats follow the same rule: ARGB32 has a partner, RGB565 falls back to
    // itself.
    EXPECT_EQ(translate.GetFormat(kRTFormatARGB32, kTexColorSpaceSRGB), gl::kTexFormatSRGB8A8);
    EXPECT_EQ(translate.GetFormat(kRTFormatRGB565, kTexColorSpaceSRGB), gl::kTexFormatRGB565);
}

TEST_F(GLESFormats, TrilinearWithoutMipMapsHasNoMinificationFilter)
{
    Build(kGfxLevelES3);
    // Trilinear filtering blends between two mip levels, so without mipmaps there is nothing to
    // translate it to. The caller has to pick another filter; the lookup does not quietly fall
    // back to GL_LINEAR.
    EXPECT_EQ(translate.FilterMin(kTexFilterTrilinear, false), gl::kInvalidValue);
    EXPECT_EQ(translate.FilterMin(kTexFilterTrilinear, true), static_cast<uint32_t>(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(translate.FilterMin(kTexFilterBilinear, false), static_cast<uint32_t>(GL_LINEAR));
    // Magnification never reads mip levels in GL, so trilinear and bilinear come down to the same
    // filter.
    EXPECT_EQ(translate.FilterMag(kTexFilterTrilinear), static_cast<uint32_t>(GL_LINEAR));
    // The other values a device cannot express.
    EXPECT_EQ(translate.Topology(kPrimitiveQuads), gl::kInvalidValue);
    EXPECT_EQ(translate.BlendEquation(static_cast<BlendOp>(5)), gl::kInvalidValue);
    // GL_TEXTURE_2D is a genuine GL constant but not a shader stage, so the lookup has to match
    // the stage constants themselves.
    EXPECT_EQ(translate.GetShaderStage(static_cast<uint32_t>(GL_TEXTURE_2D)), gl::kInvalidValue);
    EXPECT_EQ(translate.GetShaderStage(static_cast<uint32_t>(GL_FRAGMENT_SHADER)),
              static_cast<uint32_t>(gl::kFragmentShaderStage));
    EXPECT_EQ(Build(kGfxLevelES2, 0, false).GetTextureTarget(kTexDim3D), gl::kInvalidValue);
}

TEST_F(GLESFormats, FormatsOutsideTheTablesAreRefusedWithALoggedError)
{
    Build(kGfxLevelES3);
    s_Logged.clear();
    SetLogEntryHandler(&RecordLog);
    // The values probe both ends of the table. An upper bound tested on a signed number alone
    // would let -1 through and read in front of the table.
    EXPECT_EQ(translate.GetFormat(static_cast<TextureFormat>(-1), kTexColorSpaceLinear), gl::kTexFormatNone);
    EXPECT_EQ(translate.GetFormat(static_cast<TextureFormat>(62), kTexColorSpaceSRGB), gl::kTexFormatNone);
    EXPECT_EQ(translate.GetFormat(static_cast<TextureFormat>(0x7FFFFFFF), kTexColorSpaceLinear), gl::kTexFormatNone);
    EXPECT_EQ(translate.GetFormat(static_cast<RenderTextureFormat>(22), kTexColorSpaceLinear), gl::kTexFormatNone);
    EXPECT_EQ(translate.GetFormat(kRTFormatVideo, kTexColorSpaceLinear), gl::kTexFormatNone)
        << "the video format has no GL format";
    EXPECT_EQ(translate.GetFormat(static_cast<DepthBufferFormat>(3)), gl::kTexFormatNone);
    EXPECT_EQ(translate.GetFormatDesc(static_cast<gl::TexFormat>(73)).internalFormat, 0u);
    EXPECT_EQ(translate.GetFormatDesc(static_cast<TextureFormat>(1000), kTexColorSpaceLinear).internalFormat, 0u);
    // Removed before the ASSERT below, because a failing ASSERT leaves the test at once and would
    // leave the handler installed for later tests.
    SetLogEntryHandler(nullptr);
    // One message for each of the eight queries: three texture formats, two render texture
    // formats, one depth format and two descriptors. Index 3 is therefore the first render texture
    // message.
    ASSERT_EQ(s_Logged.size(), 8u);
    EXPECT_NE(s_Logged[0].find("unknown texture format -1"), std::string::npos) << s_Logged[0];
    EXPECT_NE(s_Logged[3].find("unknown render texture format 22"), std::string::npos) << s_Logged[3];

    // Unlisted numbers inside the table are simply "no format", without a complaint.
    s_Logged.clear();
    SetLogEntryHandler(&RecordLog);
    EXPECT_EQ(translate.GetFormat(static_cast<TextureFormat>(21), kTexColorSpaceLinear), gl::kTexFormatNone);
    SetLogEntryHandler(nullptr);
    EXPECT_TRUE(s_Logged.empty());
}

TEST_F(GLESFormats, TheReverseLookupKnowsTheTableAndDefaultsToRGBA8)
{
    Build(kGfxLevelES3);
    struct Case
    {
        uint32_t internal;
        gl::TexFormat format;
    } cases[] = {{GL_ALPHA, gl::kTexFormatA8},
                 {GL_DEPTH24_STENCIL8, gl::kTexFormatDepth24Stencil8},
                 {GL_SRGB8_ALPHA8, gl::kTexFormatSRGB8A8},
                 {GL_COMPRESSED_RGB8_ETC2, gl::kTexFormatETC1},
                 {GL_COMPRESSED_RGBA_ASTC_8x8_KHR, static_cast<gl::TexFormat>(67)},
                 {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, gl::kTexFormatPVRTCRGBA4},
                 {0x12345, gl::kTexFormatRGBA8}};
    for (const Case& c : cases)
        EXPECT_EQ(translate.GetFormatGLES(c.internal), c.format) << std::hex << c.internal;
}

TEST_F(GLESFormats, BGRAUsesTheBGRAFormatOnlyWhenThatIsTheOnlySwizzleSupport)
{
    const gl::FormatDesc& es = Build(kGfxLevelES2, 1, false, false).GetFormatDesc(gl::kTexFormatBGRA8);
    // Without texture storage the unsized GL_BGRA_EXT serves on both sides. With storage the sized
    // GL_BGRA8_EXT is expected instead, because glTexStorage takes sized formats only.
    EXPECT_EQ(es.internalFormat, static_cast<uint32_t>(GL_BGRA_EXT));
    EXPECT_EQ(es.externalFormat, static_cast<uint32_t>(GL_BGRA_EXT));
    EXPECT_EQ(Build(kGfxLevelES2, 1, true, false).GetFormatDesc(gl::kTexFormatBGRA8).internalFormat,
              static_cast<uint32_t>(GL_BGRA8_EXT));
    // Desktop GL knows BGRA only as a layout of the supplied pixels, not as an internal format, so
    // the storage is GL_RGBA8.
    EXPECT_EQ(Build(kGfxLevelCore32, 1).GetFormatDesc(gl::kTexFormatBGRA8).internalFormat,
              static_cast<uint32_t>(GL_RGBA8));
    const gl::FormatDesc& swizzled = Build(kGfxLevelES3, 2).GetFormatDesc(gl::kTexFormatBGRA8);
    EXPECT_EQ(swizzled.externalFormat, static_cast<uint32_t>(GL_RGBA));
    // With full support the bytes go up labelled as RGBA and the sampler swizzle puts red and blue
    // back in place.
    EXPECT_EQ(swizzled.swizzle, gl::kTextureSwizzleFuncBGRA);
}

using GLESFormatUploads = FakeDeviceGLES;

// ES 2.0 requires the internal format of glTexImage2D to equal the external one, so a sized name
// such as GL_RGBA8 would be refused there.
TEST_F(GLESFormatUploads, ES2UploadsPassTheExternalFormatAsInternalFormat)
{
    // Set before Start, so that the ES 2.0 device comes up with sRGB textures.
    driver.extensions = {"GL_EXT_sRGB"};
    Start(kGfxLevelES2);
    // With texture storage the uploads would take the sub-image path and the glTexImage2D list
    // below would prove nothing.
    ASSERT_FALSE(GetGraphicsCaps().gles.hasTextureStorage);
    // Exactly 2 x 2 pixels of 4 bytes, the size both uploads report.
    const uint8_t pixels[16] = {};
    api->TextureImage(5, kTexDim2D, 0, gl::kTexFormatRGBA8, 0, 2, 2, 0, sizeof(pixels), pixels);
    api->TextureImage(5, kTexDim2D, 0, gl::kTexFormatSRGB8A8, 0, 2, 2, 0, sizeof(pixels), pixels);
    const std::vector<std::string> uploads = driver.CallsOf({"glTexImage2D"});
    const std::vector<std::string> expected = {
        "glTexImage2D(3553,0,6408,2,2,0,6408,5121,p)",    // GL_RGBA / GL_RGBA
        "glTexImage2D(3553,0,35906,2,2,0,35906,5121,p)"}; // GL_SRGB_ALPHA_EXT on both sides
    EXPECT_EQ(uploads, expected);

    // Above ES 2.0 the internal format is the sized one, and immutable formats use sub-images.
    Start(kGfxLevelES3);
    api->TextureImage(5, kTexDim2D, 0, gl::kTexFormatRGBA8, 0, 2, 2, 0, sizeof(pixels), pixels);
    // Zero although the ES 2.0 half made two such calls, so Start must also begin a new call
    // record. TextureImage chooses the sub-image call by format; a real driver would need
    // CreateTexture first, as UploadTexture does.
    EXPECT_EQ(driver.Count("glTexImage2D"), 0);
    EXPECT_TRUE(driver.Called("glTexSubImage2D(3553,0,0,0,2,2,6408,5121,p)"));
}
} // namespace
