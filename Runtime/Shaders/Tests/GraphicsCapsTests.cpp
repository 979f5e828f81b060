/*
 * Checks the one process-wide capability record: what it offers before any device exists, which
 * OpenGL versions it refuses and with what text, and when it opens the deferred path. The tests
 * write straight into the object that GetGraphicsCaps returns and then call its check or
 * post-initialize step. Since that object is shared, the fixture resets it around every test.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace
{
class GraphicsCapsTest : public ::testing::Test
{
protected:
    // Resetting on both sides keeps values left by another suite out of these tests, and keeps the
    // forced flags and the "TestGPU" name from leaking into whatever runs next.
    void SetUp() override { ResetGraphicsCapsForTests(); }
    void TearDown() override { ResetGraphicsCapsForTests(); }
};
} // namespace

TEST_F(GraphicsCapsTest, BeforeAnyDeviceNothingThatNeedsADeviceIsOffered)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // With no device there is nothing to judge: no reason to refuse the GPU.
    SetRealGfxDevice(nullptr);
    EXPECT_EQ(caps.CheckGPUSupported(), "");
    // Linear rendering, compute and multisampling are refused, so callers fall back.
    EXPECT_FALSE(caps.hasSRGBReadWrite);
    EXPECT_FALSE(caps.hasComputeShaders);
    EXPECT_FALSE(caps.hasMultiSample);
    EXPECT_FALSE(caps.hasRenderToTexture);
    // Only the 8-bit baseline formats (texture formats 1-5, render formats 0 and 1) are
    // offered, and nothing can be written at random.
    int beyondBaseline = 0;
    // Each entry that differs from its expected answer adds 1, so a missing baseline format counts
    // as much as an extra one. Index 0 is expected to be unsupported here, while it is supported
    // in the render format table below.
    for (int i = 0; i < static_cast<int>(std::size(caps.supportsTextureFormat)); ++i)
        beyondBaseline += caps.supportsTextureFormat[i] != (i >= 1 && i <= 5);
    for (int i = 0; i < static_cast<int>(std::size(caps.supportsRenderTextureFormat)); ++i)
        beyondBaseline += caps.supportsRenderTextureFormat[i] != (i <= 1);
    for (bool supported : caps.supportsRandomWrite)
        beyondBaseline += supported;
    EXPECT_EQ(beyondBaseline, 0);
    // The deferred path stays refused whatever the memory: the shader level and render
    // targets it needs are missing.
    caps.SharedCapsPostInitialize(4096);
    EXPECT_FALSE(caps.renderingPath2Available);
    EXPECT_FALSE(caps.renderingPath3Available);
    // Textures stay within the smallest sizes any device takes.
    EXPECT_LE(caps.maxTextureSize, 256);
    EXPECT_LE(caps.maxRenderTextureSize, caps.maxTextureSize);
}

TEST_F(GraphicsCapsTest, TheMinimumOpenGLVersionDependsOnTheLevel)
{
    struct Case
    {
        int renderer;
        GfxDeviceLevelGL level;
        int major, minor;
        // An empty message means the GPU is accepted.
        const char* message;
    } cases[] = {
        {kGfxRendererOpenGLES3x, kGfxLevelES3, 3, 0, ""},
        {kGfxRendererOpenGLES3x, kGfxLevelES3, 2, 0,
         "OpenGL ES 3.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 2.0"},
        {kGfxRendererOpenGLES3x, kGfxLevelES3, 0, 0, "Your GPU (TestGPU) or driver doesn't support OpenGL ES 3"},
        {kGfxRendererOpenGLES3x, kGfxLevelES31, 3, 0,
         "OpenGL ES 3.1 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLES3x, kGfxLevelES31AEP, 3, 1, ""},
        {kGfxRendererOpenGLES20, kGfxLevelES2, 1, 9,
         "OpenGL ES 2.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 1.9"},
        {kGfxRendererOpenGLES20, kGfxLevelES2, 2, 0, ""},
        {kGfxRendererOpenGLCore, kGfxLevelCore32, 3, 0,
         "OpenGL 3.2 is required. Your GPU (TestGPU) or OpenGL drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLCore, kGfxLevelCore32, 3, 2, ""},
        {kGfxRendererMetal, kGfxLevelUninitialized, 0, 0, ""},
    };
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.rendererString = "TestGPU";
    // Major and minor are compared as a pair: 1.9 fails a 2.0 minimum despite its high minor, and
    // 3.0 fails 3.1 on the minor alone. Version 0.0 gets a message of its own, without a number.
    // The Metal row passes with 0.0, so the GL version does not count there.
    for (const Case& c : cases)
    {
        caps.gles.level = c.level;
        caps.gles.versionMajor = c.major;
        caps.gles.versionMinor = c.minor;
        EXPECT_EQ(caps.CheckGPUSupported(c.renderer), c.message)
            << c.renderer << " level " << c.level << " " << c.major << "." << c.minor;
    }
}

TEST_F(GraphicsCapsTest, TheDeferredPathNeedsTheDeviceFlagsAndEnoughMemory)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // Puts every device input at a passing value, so a check that follows can take one away and
    // tie the refusal to it.
    const auto capable = [&caps]
    {
        caps.shaderCaps = 30;
        caps.hasRenderToTexture = true;
        caps.hasNativeDepthTexture = true;
        caps.hasRenderTargetStencil = true;
        caps.hasTwoSidedStencil = true;
    };
    struct Case
    {
        int memoryMB;
        // 450 is the first size accepted, and 449 just misses it. A size of 0 does not refuse the
        // path.
        bool available;
    } cases[] = {{449, false}, {450, true}, {0, true}, {2048, true}};
    for (const Case& c : cases)
    {
        capable();
        // Set to true first, so the check below proves that the call clears it and does not just
        // read a leftover false.
        caps.renderingPath3Available = true;
        caps.SharedCapsPostInitialize(c.memoryMB);
        EXPECT_EQ(caps.renderingPath2Available, c.available) << c.memoryMB;
        EXPECT_FALSE(caps.renderingPath3Available);
    }
    capable();
    // One below the passing level of 30. The memory argument 0 passes by itself, as the table
    // above shows, so only the shader level can refuse.
    caps.shaderCaps = 29;
    caps.SharedCapsPostInitialize(0);
    EXPECT_FALSE(caps.renderingPath2Available);
    capable();
    caps.hasTwoSidedStencil = false;
    caps.SharedCapsPostInitialize(0);
    EXPECT_FALSE(caps.renderingPath2Available);
}
