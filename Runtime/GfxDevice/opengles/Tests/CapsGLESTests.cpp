/*
 * Checks how Start turns a driver's version, renderer, extensions and integers, plus the command
 * line, into the graphics capabilities. Most tests describe a fake driver, start the device on it
 * and read GetGraphicsCaps, often starting a second time with one thing changed. What a test sets
 * on the driver has to be in place before Start, which does the detection. The last test runs on a
 * real EGL context and compares the capabilities with direct queries to the driver.
 */
#include "Runtime/GfxDevice/opengles/ApiFuncGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/LogRecorderGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/RealDeviceGLES.h"

#include <cstdio>
#include <string>

namespace
{
using GLESCaps = FakeDeviceGLES;

// A desktop driver of that version.
void Desktop(FakeDriverGLES& driver, int major, int minor, const char* renderer = "Fake GPU")
{
    // Version text and version integers are set together so that they agree: 4 and 1 give "4.1
    // (Core Profile) Fake 1.0" and the integers 4 and 1. The text does not begin with OpenGL ES,
    // which marks a desktop driver.
    driver.version = std::to_string(major) + "." + std::to_string(minor) + " (Core Profile) Fake 1.0";
    driver.renderer = renderer;
    driver.integers[GL_MAJOR_VERSION] = major;
    driver.integers[GL_MINOR_VERSION] = minor;
}

TEST_F(GLESCaps, ADesktopRequestIsLoweredToWhatTheDriverVersionAllows)
{
    struct Case
    {
        int major, minor;
        // The request is a ceiling: a 4.6 driver stays at Core45 and a 4.5 driver asked for Core40
        // is not raised. Version 5.0 must compare as newer than 4.5 despite its smaller minor
        // number.
        GfxDeviceLevelGL requested, used;
    } cases[] = {{3, 3, kGfxLevelCore45, kGfxLevelCore33}, {4, 1, kGfxLevelCore45, kGfxLevelCore41},
                 {3, 2, kGfxLevelCore45, kGfxLevelCore32}, {4, 6, kGfxLevelCore45, kGfxLevelCore45},
                 {4, 5, kGfxLevelCore40, kGfxLevelCore40}, {5, 0, kGfxLevelCore45, kGfxLevelCore45}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        Desktop(driver, c.major, c.minor);
        EXPECT_EQ(Start(c.requested), c.used);
        EXPECT_EQ(GetGraphicsCaps().gles.level, c.used);
        // The reported version is the driver's own, not the level's: the last row runs at Core45
        // and reports 5.
        EXPECT_EQ(GetGraphicsCaps().gles.versionMajor, c.major);
    }
    // ES levels stay as requested, whatever the driver's version.
    driver.version = "OpenGL ES 3.2 Fake";
    EXPECT_EQ(Start(kGfxLevelES31AEP), kGfxLevelES31AEP);
    EXPECT_EQ(Start(kGfxLevelES2), kGfxLevelES2);
    // The last desktop row set the version integers to 5.0, so the 2 cannot have come from them.
    EXPECT_EQ(GetGraphicsCaps().gles.versionMajor, 2) << "ES 2.0 reports 2.0 without asking";
}

// The start-up log names the driver; its extension names, a hundred or more on real drivers,
// come one a line only when the run asks with -verbose, and as a count otherwise.
TEST_F(GLESCaps, TheExtensionNamesAreLoggedOnlyInAVerboseRun)
{
    driver.version = "OpenGL ES 3.2 Fake";
    driver.extensions = {"GL_EXT_texture_rg", "GL_EXT_debug_label", "GL_OES_texture_half_float"};
    {
        // The recorder lives in its own block, so the lines of this start are not counted in the
        // next one.
        LogRecorderGLES log;
        Start(kGfxLevelES3);
        EXPECT_EQ(log.Count("GL_EXT_debug_label"), 0);
        EXPECT_EQ(log.Count("Extensions: 3 (-verbose lists them)"), 1);
        EXPECT_EQ(log.Count("Renderer: "), 1);
    }
    {
        LogRecorderGLES log;
        Start(kGfxLevelES3, {"-verbose"});
        for (const std::string& name : driver.extensions)
            EXPECT_EQ(log.Count(name), 1) << name;
        // In a verbose run the names replace the count line instead of following it.
        EXPECT_EQ(log.Count("Extensions: "), 0);
    }
}

TEST_F(GLESCaps, ForceClampedDropsTheExtensionFeaturesOfAnES2DeviceButKeepsTheLevelOnes)
{
    driver.version = "OpenGL ES 2.0 Fake";
    driver.extensions = {"GL_EXT_texture_rg",
                         "GL_EXT_texture_compression_s3tc",
                         "GL_EXT_sparse_texture",
                         "GL_OES_texture_half_float",
                         "GL_EXT_debug_label",
                         "GL_EXT_texture_sRGB_decode",
                         "GL_IMG_multisampled_render_to_texture"};
    // The sample limit comes from this integer, which belongs to the multisampled render to
    // texture extension listed above.
    driver.integers[0x9135] = 4; // GL_MAX_SAMPLES_IMG
    Start(kGfxLevelES2);
    // A reference, not a copy: after the second Start the same variable shows the newly detected
    // values.
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_TRUE(caps.supportsTextureFormat[kTexFormatRHalf]) << "half R needs RG textures";
    EXPECT_TRUE(caps.supportsTextureFormat[kTexFormatDXT1]);
    EXPECT_EQ(caps.sparseTextures, 1);
    EXPECT_TRUE(caps.gles.hasSRGBDecode);
    EXPECT_TRUE(caps.hasMultiSampleAutoResolve);
    EXPECT_EQ(caps.gles.maxAASamples, 4);

    // The mixed case shows that the argument is matched without regard to case.
    Start(kGfxLevelES2, {"-FORCE-clamped"});
    EXPECT_TRUE(caps.gles.forceClamped);
    // With RG textures dropped the half R format goes too, since it was supported through them.
    EXPECT_FALSE(caps.supportsTextureFormat[kTexFormatRHalf]);
    EXPECT_TRUE(caps.supportsTextureFormat[kTexFormatRGBAHalf]) << "RGBA half needs no RG textures";
    EXPECT_FALSE(caps.supportsTextureFormat[kTexFormatDXT1]);
    EXPECT_FALSE(caps.hasS3TCCompression);
    EXPECT_EQ(caps.sparseTextures, 0);
    EXPECT_FALSE(caps.gles.hasSRGBDecode);
    EXPECT_FALSE(caps.hasMultiSample);
    // The driver still reports 4 samples, but without multisampling the limit falls to 1.
    EXPECT_EQ(caps.gles.maxAASamples, 1);
    EXPECT_FALSE(caps.gles.hasBlitFramebuffer);
    // Level facts and vendor-independent extensions stay.
    EXPECT_TRUE(caps.gles.hasDebugLabel);
    EXPECT_EQ(caps.shaderCaps, 30);
    EXPECT_TRUE(caps.hasRenderToTexture);
}

TEST_F(GLESCaps, NoExtensionsMakesEveryExtensionTestFalse)
{
    driver.version = "OpenGL ES 2.0 Fake";
    driver.extensions = {"GL_EXT_debug_label",
                         "GL_OES_texture_3D",
                         "GL_OES_depth_texture",
                         "GL_EXT_texture_rg",
                         "GL_KHR_blend_equation_advanced",
                         "GL_EXT_shadow_samplers"};
    // The first start is the control: it shows that these capabilities are on with the extensions,
    // so their absence below is due to the argument.
    Start(kGfxLevelES2);
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_TRUE(caps.gles.hasDebugLabel);
    EXPECT_TRUE(caps.has3DTexture);
    EXPECT_TRUE(caps.hasNativeDepthTexture);
    EXPECT_TRUE(caps.hasBlendAdvanced);
    // The driver's list is unchanged; the argument alone makes the lookups fail. ES 2 is used
    // because it has none of these features in its core.
    Start(kGfxLevelES2, {"-no-extensions"});
    EXPECT_FALSE(caps.gles.hasDebugLabel);
    EXPECT_FALSE(caps.has3DTexture);
    EXPECT_FALSE(caps.hasNativeDepthTexture);
    EXPECT_FALSE(caps.hasNativeShadow);
    EXPECT_FALSE(caps.hasBlendAdvanced);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[kRTFormatR8]);
}

TEST_F(GLESCaps, OldRadeonsHaveNoSwizzleEvenAtGL33)
{
    Desktop(driver, 3, 3, "ATI Radeon HD 4850");
    Start(kGfxLevelCore45);
    // Swizzle support has three steps here: 0 is none, 1 covers the BGRA formats and 2 is full
    // support. Without any, the BGRA32 texture format is lost as well.
    EXPECT_EQ(GetGraphicsCaps().gles.swizzleSupport, 0);
    EXPECT_FALSE(GetGraphicsCaps().supportsTextureFormat[kTexFormatBGRA32]);
    Desktop(driver, 3, 3, "ATI Radeon HD 5850");
    Start(kGfxLevelCore45);
    EXPECT_EQ(GetGraphicsCaps().gles.swizzleSupport, 2);
    // The same card as before with an older GL version, so the drop from 2 to 1 is due to the
    // version alone.
    Desktop(driver, 3, 2, "ATI Radeon HD 5850");
    Start(kGfxLevelCore45);
    EXPECT_EQ(GetGraphicsCaps().gles.swizzleSupport, 1) << "GL 3.2: BGRA formats only";
}

TEST_F(GLESCaps, AMDDevicesReportNoETC2EvenAtGL43)
{
    struct Case
    {
        const char* renderer;
        bool etc2;
    } cases[] = {{"AMD Radeon Pro", false}, {"Fake GPU", true}};
    for (const Case& c : cases)
    {
        // GL 4.3 made ETC2 part of the core, so the version alone would grant it and the renderer
        // name is what takes it away.
        Desktop(driver, 4, 3, c.renderer);
        Start(kGfxLevelCore45);
        const GraphicsCaps& caps = GetGraphicsCaps();
        // Walks the enum from the first EAC format to the last ETC2 one, so these values must stay
        // contiguous.
        for (int format = kTexFormatEAC_R; format <= kTexFormatETC2_RGBA8; ++format)
            EXPECT_EQ(caps.supportsTextureFormat[format], c.etc2) << c.renderer << " format " << format;
        // ETC1 follows ETC2, whose decoders also read ETC1 data.
        EXPECT_EQ(caps.supportsTextureFormat[kTexFormatETC_RGB4], c.etc2) << c.renderer;
        EXPECT_EQ(caps.gles.isAMD, !c.etc2);
    }
}

TEST_F(GLESCaps, ConstantResultsHoldAtEveryLevel)
{
    for (GfxDeviceLevelGL level : {kGfxLevelES2, kGfxLevelES3, kGfxLevelES31AEP, kGfxLevelCore45})
    {
        SCOPED_TRACE(level);
        // Sets the version to match the kind of level. The renderer name is changed for the
        // desktop level, to show that the values below do not depend on it.
        if (IsGfxLevelCore(level))
            Desktop(driver, 4, 5, "Mali-G71"); // a vendor name does not change the constants
        else
            driver.version = "OpenGL ES 3.2 Fake";
        Start(level);
        const GraphicsCaps& caps = GetGraphicsCaps();
        EXPECT_TRUE(caps.hasRenderToTexture);
        EXPECT_TRUE(caps.hasRenderToCubemap);
        EXPECT_TRUE(caps.hasStencil);
        EXPECT_TRUE(caps.hasTwoSidedStencil);
        EXPECT_TRUE(caps.hasRawShadowDepthSampling);
        EXPECT_TRUE(caps.gles.hasRenderToMipLevel);
        EXPECT_FALSE(caps.gles.hasDriverDebug);
        EXPECT_FALSE(caps.gles.debugOutputEnabled);
        EXPECT_TRUE(caps.gles.isPowerVR) << "every device here is treated as PowerVR";
        EXPECT_TRUE(caps.gles.discardByClearing);
        EXPECT_EQ(caps.defaultStreamChannels, 0x86u);
        EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatARGB32]);
    }
}

TEST_F(GLESCaps, TheDefaultRenderTextureFormatIs565OnlyOnAnES565BackBuffer)
{
    struct Case
    {
        GfxDeviceLevelGL level;
        int red, green, blue;
        // All three channels must match and the level must be an ES one. 5,5,5 fails on green
        // alone, and the desktop row fails on its level despite 5,6,5.
        int expected;
    } cases[] = {{kGfxLevelES3, 5, 6, 5, kRTFormatRGB565},
                 {kGfxLevelES2, 5, 6, 5, kRTFormatRGB565},
                 {kGfxLevelES3, 8, 8, 8, kRTFormatARGB32},
                 {kGfxLevelES3, 5, 5, 5, kRTFormatARGB32},
                 {kGfxLevelCore45, 5, 6, 5, kRTFormatARGB32}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        if (IsGfxLevelCore(c.level))
            Desktop(driver, 4, 5);
        // Stand for the bit depths of the back buffer, which Start reads through these integers.
        driver.integers[GL_RED_BITS] = c.red;
        driver.integers[GL_GREEN_BITS] = c.green;
        driver.integers[GL_BLUE_BITS] = c.blue;
        Start(c.level);
        EXPECT_EQ(GetGraphicsCaps().gles.defaultRenderTextureFormat, c.expected);
    }
}

TEST_F(GLESCaps, TheVersionStringGivesTheESMajorVersionAndTheDriverText)
{
    struct Case
    {
        const char* version;
        int esMajor;
        const char* driverText;
        // Expected version text. An ES string is kept as it is, while a desktop string gets OpenGL
        // put in front.
        const char* versionText;
    } cases[] = {{"OpenGL ES 3.2 Mesa 22.3.6", 3, "Mesa 22.3.6", "OpenGL ES 3.2 Mesa 22.3.6"},
                 {"OpenGL ES 2.0", 2, "n/a", "OpenGL ES 2.0"},
                 {"OpenGL ES", 0, "n/a", "OpenGL ES"},
                 {"4.5 (Core Profile) Mesa 22.3.6", 0, "n/a", "OpenGL 4.5 (Core Profile) Mesa 22.3.6"}};
    // The driver text is what follows the ES version number, so "OpenGL ES 3.2 Mesa 22.3.6" gives
    // major 3 and "Mesa 22.3.6". With nothing after the number it is n/a, and with no number at
    // all the major version is 0 as well. A desktop string has no ES version and gives 0 and n/a.
    for (const Case& c : cases)
    {
        driver.version = c.version;
        // The level is the same for all rows, so the differences below come from the string alone.
        Start(kGfxLevelES3);
        const GraphicsCaps& caps = GetGraphicsCaps();
        EXPECT_EQ(caps.gles.versionStringMajor, c.esMajor) << c.version;
        EXPECT_STREQ(caps.driverString.c_str(), c.driverText) << c.version;
        EXPECT_STREQ(caps.versionString.c_str(), c.versionText) << c.version;
    }
}

TEST_F(GLESCaps, CompilerKeywordsAndShaderLevelFollowTheLevel)
{
    struct Case
    {
        GfxDeviceLevelGL level;
        // The trailing space is part of the keyword and is compared too.
        const char* keyword;
        int shaderCaps;
    } cases[] = {{kGfxLevelES2, "gles ", 30},
                 {kGfxLevelES3, "gles3 ", 40},
                 {kGfxLevelES31, "gles3 ", 50},
                 {kGfxLevelCore45, "glcore ", 50},
                 {kGfxLevelCore41, "glcore ", 41}};
    for (const Case& c : cases)
    {
        // The distance from Core40 serves as the minor version, so Core41 gets a 4.1 driver. This
        // needs the 4.x levels to be numbered one apart. Without a matching driver the requested
        // level would be lowered.
        if (IsGfxLevelCore(c.level))
            Desktop(driver, 4, c.level - kGfxLevelCore40);
        Start(c.level);
        const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
        // Has to hold before the first keyword is read below.
        ASSERT_EQ(gles.compilerKeywordCount, 1) << c.level;
        EXPECT_STREQ(gles.compilerKeywords[0], c.keyword);
        EXPECT_EQ(GetGraphicsCaps().shaderCaps, c.shaderCaps) << c.level;
    }
}

// ---- The real driver ----

TEST(GLESCapsOnMesa, EachLevelReportsWhatTheDriverReports)
{
    for (GfxDeviceLevelGL requested : {kGfxLevelES2, kGfxLevelES3, kGfxLevelES31AEP, kGfxLevelCore45})
    {
        SCOPED_TRACE(requested);
        // Made anew for each level, so one level's context and capabilities are gone before the
        // next is tried.
        RealDeviceGLES device;
        GfxDeviceLevelGL level = requested;
        // The skip returns from the whole test, so the levels after this one are not tried either.
        if (!device.Start(level))
            GTEST_SKIP() << "no EGL context for level " << requested;
        ApiGLES& api = *device.api;
        const GraphicsCaps& caps = GetGraphicsCaps();
        // Prints what the machine offers, because the checks below depend on its driver and a
        // failure is hard to read without it.
        std::printf("level %d: %s | %s | %s\nextensions:%s\n", level, caps.rendererString.c_str(),
                    caps.vendorString.c_str(), caps.versionString.c_str(), api.GetExtensionString().c_str());

        const GLint major = api.QueryCap(GL_MAJOR_VERSION), minor = api.QueryCap(GL_MINOR_VERSION);
        if (level == kGfxLevelES2)
        {
            // ES 2.0 reports 2 without asking, while a driver may well give a newer context whose
            // own major version is 3.
            EXPECT_EQ(caps.gles.versionMajor, 2);
        }
        else
        {
            EXPECT_EQ(caps.gles.versionMajor, major);
            EXPECT_EQ(caps.gles.versionMinor, minor);
        }
        // A desktop request may be lowered, so Core45 is demanded only when the driver has 4.5 or
        // later. An ES request must come back unchanged.
        if (IsGfxLevelCore(requested) && major == 4 && minor >= 5)
            EXPECT_EQ(level, kGfxLevelCore45);
        else if (!IsGfxLevelCore(requested))
        {
            EXPECT_EQ(level, requested);
        }
        EXPECT_EQ(caps.rendererString.c_str(), api.GetDriverString(gl::kDriverQueryRenderer));
        EXPECT_EQ(caps.maxTextureSize, api.QueryCap(GL_MAX_TEXTURE_SIZE));
        EXPECT_EQ(caps.maxRenderTextureSize, api.QueryCap(GL_MAX_RENDERBUFFER_SIZE));
        // The driver's limit is capped at 32 units, and the vertex attributes below at 11: a
        // driver with 96 and 16 yields 32 and 11.
        EXPECT_EQ(caps.maxTexImageUnits, std::min(api.QueryCap(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32));
        EXPECT_EQ(caps.gles.maxVertexAttributes, std::min(api.QueryCap(GL_MAX_VERTEX_ATTRIBS), 11));
        EXPECT_EQ(caps.gles.hasDebugLabel, api.QueryExtension("GL_EXT_debug_label"));
        EXPECT_EQ(caps.hasS3TCCompression, api.QueryExtension("GL_EXT_texture_compression_s3tc"));
        EXPECT_EQ(caps.supportsTextureFormat[kTexFormatASTC_RGB_4x4],
                  api.QueryExtension("GL_KHR_texture_compression_astc_ldr"));
        EXPECT_EQ(caps.gles.hasBlitScaled, api.QueryExtension("GL_EXT_framebuffer_multisample_blit_scaled"));
        // Full swizzle support is demanded above ES 2; at ES 2 any value is accepted.
        EXPECT_EQ(caps.gles.swizzleSupport, level == kGfxLevelES2 ? caps.gles.swizzleSupport : 2);
        // Vertex array objects are expected from the AEP level and on desktop. Plain ES 3 reports
        // none, although its API has them.
        EXPECT_EQ(caps.gles.hasVertexArrayObject, level == kGfxLevelES31AEP || IsGfxLevelCore(level));
        EXPECT_EQ(caps.hasComputeShaders, level == kGfxLevelES31AEP || IsGfxLevelCoreAtLeast(level, kGfxLevelCore43));
        // Formats a software rasteriser renders: the probes must have found them.
        EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatRGB565]);
        EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatARGB4444]);
        // ES 2 does not guarantee rendering to half float, so that level is left out.
        if (level != kGfxLevelES2)
        {
            EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatARGBHalf]);
        }
        // Probing formats can raise GL errors. One left pending would later be blamed on an
        // unrelated call, so detection has to consume its own.
        EXPECT_EQ(api.glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "detection leaves no GL error behind";
    }
}
} // namespace
