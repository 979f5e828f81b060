// Pixel tests of the device on Mesa at levels 1, 2, 4 and 13: clears, draws and the pipeline
// states, read back through the device's own readback, against computed colours.
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"

#include "Runtime/GfxDevice/opengles/BlitFramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/LoadingThreadGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/LogRecorderGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace GfxDeviceRealGLESTests
{
namespace
{
using Pixel = RealGfxDeviceGLES::Pixel;
// Side of the square target in pixels, and also the row length that At uses. A clip coordinate c
// falls at pixel (c + 1) / 2 * 64, so -0.5 lands on 16, 0 on 32 and 0.5 on 48.
constexpr int kSize = RealGfxDeviceGLES::kSize;

// The channels are only 0 or 1, so the expected bytes are exactly 0 or 255 and most tests can
// compare pixels with == instead of a tolerance.
const float kRed[4] = {1, 0, 0, 1};
const float kGreen[4] = {0, 1, 0, 1};
const float kBlue[4] = {0, 0, 1, 1};

bool Near(const Pixel& a, const Pixel& b, int tolerance = 1)
{
    // The subtraction is done in int, so a darker pixel minus a brighter one gives a negative
    // number and does not wrap round.
    for (int c = 0; c < 4; ++c)
        if (std::abs(a[c] - b[c]) > tolerance)
            return false;
    return true;
}

// Formats a pixel for failure messages as decimal channels, for example (51,102,153,255).
std::string Text(const Pixel& p)
{
    return "(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
           std::to_string(p[3]) + ")";
}

// Counts the matrix uploads that reach the driver.
int g_MatrixUploads = 0;
// Holds the driver's entry point while the counting function stands in its place in the device's
// API table. It must be filled before the first counted call, because the counting function
// forwards through it without a check.
decltype(ApiGLES::glUniformMatrix4fv) g_RealUniformMatrix4fv = nullptr;
void CountingUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
{
    // The call is counted and then passed on unchanged, so the drawn pixels still depend on the
    // real upload and the same test can check both the count and the picture.
    ++g_MatrixUploads;
    g_RealUniformMatrix4fv(location, count, transpose, value);
}

// Each test gets a device of its own, because GoogleTest builds a new fixture object for every
// test and parameter. States, programs and textures left by one test therefore do not reach the
// next through the fixture.
class GfxDeviceRealGLES : public ::testing::TestWithParam<GfxDeviceLevelGL>
{
protected:
    void SetUp() override
    {
        // A level that cannot be started skips the test instead of failing it. The skip returns
        // before device is set, so it stays null; TearDown still runs after a skip and relies on
        // that null.
        if (!gpu.Start(GetParam()))
            GTEST_SKIP() << "no context of level " << GetParam();
        device = gpu.device.get();
        flat = &gpu.FlatProgram();
        // A fatal failure here ends SetUp and GoogleTest then leaves out the test body, so the
        // bodies can use the flat program without checking it again.
        ASSERT_TRUE(flat->program->IsSupported());
        // Every test starts from opaque-off states: no depth test, no culling.
        gpu.DisableDepthAndCulling();
    }
    // No test passes while leaving a GL error behind it.
    void TearDown() override
    {
        if (device)
        {
            // Draining also empties the error queue. A test that drains in its own body has
            // reported those errors there, and they are not seen a second time here.
            EXPECT_EQ(gpu.DrainGLErrors(), 0u) << "GL errors were raised during the test";
        }
    }

    // Row 0 is the bottom of the picture, as in OpenGL, so y grows upwards. The index assumes rows
    // of kSize pixels: (8, 32) is element 32 * 64 + 8 = 2056. Readbacks of another width need
    // their own indexing.
    Pixel At(const std::vector<Pixel>& pixels, int x, int y) { return pixels[static_cast<size_t>(y) * kSize + x]; }

    // Clears colour, depth to 1.0 (the far end) and stencil to 0 together. The depth and stencil
    // tests build on these start values.
    void ClearTo(float r, float g, float b, float a) { device->Clear(kGfxClearAll, ColorRGBAf(r, g, b, a), 1.0f, 0); }

    // Owns the device and the programs. The two pointers below only borrow from it and are valid
    // after a successful SetUp.
    RealGfxDeviceGLES gpu;
    GfxDeviceGLES* device = nullptr;
    RealGfxDeviceGLES::Program* flat = nullptr;
};

TEST_P(GfxDeviceRealGLES, ClearIsExact)
{
    // The values are chosen to fall on whole bytes: 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255
    // = 153. No rounding is involved, so every pixel can be compared exactly.
    ClearTo(0.2f, 0.4f, 0.6f, 1.0f);
    const std::vector<Pixel> pixels = gpu.Read();
    // Checked fatally because the failure message below reads pixels[0], which does not exist in
    // an empty readback.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
    int wrong = 0;
    for (const Pixel& p : pixels)
        wrong += p != Pixel{51, 102, 153, 255};
    EXPECT_EQ(wrong, 0) << "first pixel " << Text(pixels[0]);
}

TEST_P(GfxDeviceRealGLES, SolidQuadIsExactInsideAndOnlyItsEdgeBandDiffers)
{
    ClearTo(0, 0, 0, 1);
    // Clip -0.5..0.5 covers pixels 16..47 of 64.
    gpu.DrawRect(*flat, kGreen, -0.5f, -0.5f, 0.5f, 0.5f);
    const std::vector<Pixel> pixels = gpu.Read();
    ASSERT_FALSE(pixels.empty());
    int wrong = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // The pixels on both sides of each edge are left out, so a rasteriser that moves an
            // edge by one pixel still passes. Columns 15 and 16 straddle the left edge at 16,
            // columns 47 and 48 the right edge at 48, and the rows do the same.
            const bool band = x == 15 || x == 16 || x == 47 || x == 48 || y == 15 || y == 16 || y == 47 || y == 48;
            if (band)
                continue;
            // Inside is 17..46 in both directions once the band is gone. Everything else must
            // still hold the clear colour, so a quad that is too large fails just as one that is
            // too small.
            const bool inside = x > 16 && x < 47 && y > 16 && y < 47;
            wrong += At(pixels, x, y) != (inside ? Pixel{0, 255, 0, 255} : Pixel{0, 0, 0, 255});
        }
    EXPECT_EQ(wrong, 0);
    // The statistics are taken after the readback and still show one draw of two triangles, so
    // neither the clear nor the readback may count as a draw.
    const GfxDeviceStatsGLES& stats = device->GetFrameStats();
    EXPECT_EQ(stats.drawCalls, 1);
    EXPECT_EQ(stats.primitives, 2u);
}

TEST_P(GfxDeviceRealGLES, CopiedPropertiesOverrideTheCurrentProgramsValuesForLaterDraws)
{
    Prismel::CommonPropertyNames::StaticCleanup();
    Prismel::CommonPropertyNames::StaticInitialize();
    ClearTo(0, 0, 0, 1);
    gpu.DrawRect(*flat, kGreen, -1, -1, 0, 1); // left half, the material's green
    // A float of the same name is the wrong kind and changes nothing.
    ShaderPropertySheet wrongKind;
    // The sheet carries the right name with a float where the program has a vector. Matching by
    // name alone would overwrite the green, which the sample at x = 40 would show.
    wrongKind.SetFloat(Prismel::FastPropertyName("_Color"), 0.5f);
    device->SetShaderPropertiesCopied(wrongKind);
    // DrawCorners draws with whatever program and values are current and, unlike DrawRect, sets no
    // colour. That is what lets a copied property show. The strip spans clip x 0..0.5, pixels
    // 32..47.
    gpu.DrawCorners(*flat, {0, -1, 0, 0.5f, -1, 0, 0, 1, 0, 0.5f, 1, 0});
    ShaderPropertySheet overrides;
    overrides.SetVector(Prismel::FastPropertyName("_Color"), Vector4f(1, 0, 0, 1));
    device->SetShaderPropertiesCopied(overrides);
    // The third strip covers clip x 0.5..1, pixels 48..63. The samples at 8, 40 and 56 each lie in
    // the middle part of one strip, away from its edges.
    gpu.DrawCorners(*flat, {0.5f, -1, 0, 1, -1, 0, 0.5f, 1, 0, 1, 1, 0});
    const std::vector<Pixel> pixels = gpu.Read();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(At(pixels, 8, 32), (Pixel{0, 255, 0, 255})) << Text(At(pixels, 8, 32));
    EXPECT_EQ(At(pixels, 40, 32), (Pixel{0, 255, 0, 255})) << Text(At(pixels, 40, 32));
    EXPECT_EQ(At(pixels, 56, 32), (Pixel{255, 0, 0, 255})) << Text(At(pixels, 56, 32));
}

TEST_P(GfxDeviceRealGLES, CopiedPropertiesWithoutACurrentProgramDoNothing)
{
    // Clears the current program first, so the copy below has no parameter list to match its names
    // against.
    device->SetShaders(nullptr, nullptr, nullptr);
    ShaderPropertySheet overrides;
    overrides.SetVector(Prismel::FastPropertyName("_Color"), Vector4f(1, 0, 0, 1));
    device->SetShaderPropertiesCopied(overrides);
    EXPECT_EQ(device->GetState().activeProgram, nullptr);
    // The device must still clear and read back normally after the call that had nothing to do; a
    // GL error raised by it would be reported in TearDown.
    ClearTo(0, 0, 1, 1);
    EXPECT_EQ(At(gpu.Read(), 32, 32), (Pixel{0, 0, 255, 255}));
}

TEST_P(GfxDeviceRealGLES, ADrawWithoutAProgramDrawsNothingIsNotCountedAndIsLoggedOnce)
{
    ClearTo(0, 0, 1, 1);
    device->SetShaders(nullptr, nullptr, nullptr);
    // Resetting after the clear leaves the counters at zero just before the two draws, so any
    // count found below comes from them.
    device->ResetFrameStats();
    LogRecorderGLES log;
    // The geometry would cover the whole target, so if either draw got through, the centre pixel
    // could not be relied on to stay blue.
    gpu.DrawCorners(*flat, {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0});
    gpu.DrawCorners(*flat, {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0});
    EXPECT_EQ(device->GetFrameStats().drawCalls, 0);
    EXPECT_EQ(device->GetFrameStats().batches, 0);
    EXPECT_EQ(At(gpu.Read(), 32, 32), (Pixel{0, 0, 255, 255}));
    // Once per process: a run that logged it before shows no new line.
    EXPECT_LE(log.Count("DrawBuffers: no shader program is set; nothing is drawn"), 1);
}

TEST_P(GfxDeviceRealGLES, AColourFromAUniformBlockIsWrittenAndFollowsItsValue)
{
    const GfxDeviceLevelGL level = device->GetGLDeviceLevel();
    if (level == kGfxLevelES2)
        GTEST_SKIP() << "no uniform blocks at this level";
    // The colour sits behind another member, so an offset taken for a location shows.
    const std::string source =
        std::string(IsGfxLevelCore(level) ? "#version 150\n" : "#version 300 es\n") +
        "layout(std140) uniform Material { highp vec4 _Other; highp vec4 _Color; };\n"
        "#ifdef VERTEX\nin vec4 _glesVertex;\n"
        "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
        "#endif\n#ifdef FRAGMENT\nout highp vec4 color;\nvoid main() { color = _Color + _Other * 0.0; }\n#endif\n";
    // One source serves both stages, told apart by the VERTEX and FRAGMENT defines. In std140
    // layout _Other takes bytes 0..15 and _Color starts at byte 16, so writing to the wrong offset
    // would leave _Color without the value.
    RealGfxDeviceGLES::Program& block = gpu.Build(source);
    ASSERT_TRUE(block.program->IsSupported());
    // Makes sure the colour really is reached through a block. If the program had exposed it as a
    // plain uniform, the pixels could be right without testing the buffer path.
    ASSERT_EQ(block.params.GetConstantBuffers().size(), 1u);
    ClearTo(0, 0, 0, 1);
    gpu.DrawRect(block, kRed, -1, -1, 0, 1);
    // The same program is drawn again with another value. The right half shows that the new value
    // reached the buffer, and the left half that the earlier draw kept the old one.
    gpu.DrawRect(block, kGreen, 0, -1, 1, 1);
    const std::vector<Pixel> pixels = gpu.Read();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(At(pixels, 8, 32), (Pixel{255, 0, 0, 255})) << Text(At(pixels, 8, 32));
    EXPECT_EQ(At(pixels, 56, 32), (Pixel{0, 255, 0, 255})) << Text(At(pixels, 56, 32));
}

TEST_P(GfxDeviceRealGLES, ABuiltInMatrixIsSentOnlyWhenItsValueChanges)
{
    const GfxDeviceLevelGL level = device->GetGLDeviceLevel();
    std::string source;
    if (level == kGfxLevelES2)
        source = "#version 100\nuniform highp vec4 _Color;\nuniform highp mat4 glstate_matrix_mvp;\n"
                 "#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                 "void main() { gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xyz, 1.0); }\n"
                 "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = _Color; }\n#endif\n";
    else
        source = std::string(IsGfxLevelCore(level) ? "#version 150\n" : "#version 300 es\n") +
                 "uniform highp vec4 _Color;\nuniform highp mat4 glstate_matrix_mvp;\n"
                 "#ifdef VERTEX\nin vec4 _glesVertex;\n"
                 "void main() { gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xyz, 1.0); }\n"
                 "#endif\n#ifdef FRAGMENT\nout highp vec4 color;\nvoid main() { color = _Color; }\n#endif\n";
    RealGfxDeviceGLES::Program& transformed = gpu.Build(source);
    ASSERT_TRUE(transformed.program->IsSupported());
    ApiGLES& api = device->GetApi();
    // The table entry is swapped only after the program has been built, so uploads made during the
    // build are not counted.
    g_RealUniformMatrix4fv = api.glUniformMatrix4fv;
    api.glUniformMatrix4fv = &CountingUniformMatrix4fv;
    // The counter is a global shared by the runs at all levels, so it has to start again from zero
    // in each.
    g_MatrixUploads = 0;
    // All three matrices are set to known values before the first draw. Their product is a single
    // uniform in this shader, which is why three sets must end in one upload.
    device->SetWorldMatrix(Matrix4x4f::identity);
    device->SetViewMatrix(Matrix4x4f::identity);
    device->SetProjectionMatrix(Matrix4x4f::identity);
    ClearTo(0, 0, 0, 1);
    gpu.DrawRect(transformed, kGreen, -1, -1, 1, 1);
    // The counts are taken as differences from the running total: first covers the first draw,
    // unchanged the next two, and changed the last one.
    const int first = g_MatrixUploads;
    gpu.DrawRect(transformed, kGreen, -1, -1, 1, 1); // the program applied again, same matrices
    device->SetProjectionMatrix(Matrix4x4f::identity);
    gpu.DrawRect(transformed, kGreen, -1, -1, 1, 1); // set again to the same value
    const int unchanged = g_MatrixUploads - first;
    ClearTo(0, 0, 0, 1);
    Matrix4x4f half;
    // Scaling by 0.5 turns the full-target quad into clip -0.5..0.5, pixels 16..47. The centre
    // stays green while (4, 4) shows the clear colour.
    half.SetScale(Vector3f(0.5f, 0.5f, 1.0f));
    device->SetProjectionMatrix(half);
    gpu.DrawRect(transformed, kGreen, -1, -1, 1, 1);
    const int changed = g_MatrixUploads - first - unchanged;
    // The driver's function is put back before the checks, since a fatal one returns early and the
    // table must not be left pointing at the counter.
    api.glUniformMatrix4fv = g_RealUniformMatrix4fv;
    EXPECT_EQ(first, 1) << "the model-view-projection matrix, once";
    EXPECT_EQ(unchanged, 0);
    EXPECT_EQ(changed, 1);
    const std::vector<Pixel> pixels = gpu.Read();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(At(pixels, 32, 32), (Pixel{0, 255, 0, 255})) << Text(At(pixels, 32, 32));
    EXPECT_EQ(At(pixels, 4, 4), (Pixel{0, 0, 0, 255})) << "the new matrix halved the quad: " << Text(At(pixels, 4, 4));
}

TEST_P(GfxDeviceRealGLES, AlphaBlendingGivesTheWeightedColour)
{
    ClearTo(0, 0, 1, 1);
    GfxBlendState blend;
    // Colour and alpha get the same factors, so alpha is blended as well and is not simply
    // replaced by the source's.
    blend.srcBlend = blend.srcBlendAlpha = kBlendSrcAlpha;
    blend.dstBlend = blend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    device->SetBlendState(device->CreateBlendState(blend));
    const float halfRed[4] = {1, 0, 0, 0.5f};
    gpu.DrawRect(*flat, halfRed, -1, -1, 1, 1);
    // Red and blue both come to 0.5 * 255 = 127.5, which may be rounded to either neighbour, and
    // alpha to 0.75 * 255 = 191.25. Hence the comparison with a tolerance of one.
    const Pixel p = At(gpu.Read(), 32, 32);
    // 0.5 x src + 0.5 x dst per channel; alpha 0.5 x 0.5 + 1 x 0.5.
    EXPECT_TRUE(Near(p, Pixel{128, 0, 128, 191})) << Text(p);
}

TEST_P(GfxDeviceRealGLES, DepthTestKeepsTheNearestSurface)
{
    ClearTo(0, 0, 0, 1);
    GfxDepthState lessEqual; // write on, LEqual
    device->SetDepthState(device->CreateDepthState(lessEqual));
    // Clip z maps to window depth (z + 1) / 2, so this quad lies at 0.5, the green one at 0.75 and
    // the blue one at 0.25. Green fails against 0.5 everywhere and blue passes on the left half
    // only.
    gpu.DrawRect(*flat, kRed, -1, -1, 1, 1, 0.0f);
    gpu.DrawRect(*flat, kGreen, -1, -1, 1, 1, 0.5f); // behind: hidden
    gpu.DrawRect(*flat, kBlue, -1, -1, 0, 1, -0.5f); // in front over the left half
    const std::vector<Pixel> pixels = gpu.Read();
    EXPECT_EQ(At(pixels, 8, 32), (Pixel{0, 0, 255, 255})) << Text(At(pixels, 8, 32));
    EXPECT_EQ(At(pixels, 56, 32), (Pixel{255, 0, 0, 255})) << Text(At(pixels, 56, 32));
}

TEST_P(GfxDeviceRealGLES, StencilMasksTheSecondDraw)
{
    ClearTo(0, 0, 0, 1);
    GfxStencilState mark;
    mark.stencilEnable = 1;
    // The front and back operations are set alike, so the mark does not depend on the winding of
    // the quad, which is drawn with culling off.
    mark.stencilPassOpFront = mark.stencilPassOpBack = kStencilOpReplace;
    GfxBlendState noColor;
    noColor.renderTargetWriteMask = 0;
    device->SetBlendState(device->CreateBlendState(noColor));
    // The second argument is the reference value. Replace writes it, so the left half holds 1 and
    // the right half keeps the 0 of the clear.
    device->SetStencilState(device->CreateStencilState(mark), 1);
    gpu.DrawRect(*flat, kRed, -1, -1, 0, 1); // marks the left half, writes no colour
    GfxStencilState equal;
    equal.stencilEnable = 1;
    equal.stencilFuncFront = equal.stencilFuncBack = kFuncEqual;
    // Colour writes have to be turned on again before the masked draw, or the green quad would
    // leave no trace even where the stencil test passes.
    device->SetBlendState(device->CreateBlendState(GfxBlendState()));
    // The reference is again 1 and now serves as the value to compare with: the marked left half
    // passes and the right half, still 0, is rejected.
    device->SetStencilState(device->CreateStencilState(equal), 1);
    gpu.DrawRect(*flat, kGreen, -1, -1, 1, 1);
    const std::vector<Pixel> pixels = gpu.Read();
    EXPECT_EQ(At(pixels, 8, 32), (Pixel{0, 255, 0, 255})) << Text(At(pixels, 8, 32));
    EXPECT_EQ(At(pixels, 56, 32), (Pixel{0, 0, 0, 255})) << Text(At(pixels, 56, 32));
}

TEST_P(GfxDeviceRealGLES, StencilStillMasksWhenTheSameStatesAreSetAgainAfterInvalidation)
{
    GfxStencilState mark;
    mark.stencilEnable = 1;
    mark.stencilPassOpFront = mark.stencilPassOpBack = kStencilOpReplace;
    GfxStencilState equal;
    equal.stencilEnable = 1;
    equal.stencilFuncFront = equal.stencilFuncBack = kFuncEqual;
    GfxBlendState noColor;
    noColor.renderTargetWriteMask = 0;
    // The states are created once and the same pointers are set both before and after the
    // invalidation. That makes the second round identical to what the device last had, the case in
    // which a state cache could take the calls for redundant.
    const DeviceStencilState* markState = device->CreateStencilState(mark);
    const DeviceStencilState* equalState = device->CreateStencilState(equal);
    const DeviceBlendState* noColorState = device->CreateBlendState(noColor);
    const DeviceBlendState* writeAll = device->CreateBlendState(GfxBlendState());
    // The frame before a scene load ends with the marking state applied; after the load the
    // same state and reference come first again.
    device->SetBlendState(noColorState);
    device->SetStencilState(markState, 1);
    gpu.DrawRect(*flat, kRed, -1, -1, 1, 1);
    // From here the device may no longer rely on what it believes GL holds, so each state set next
    // has to reach the driver even though the pointers have not changed.
    device->InvalidateState();
    gpu.DisableDepthAndCulling();
    // Sets the stencil back to 0 everywhere. The quad before the invalidation marked the whole
    // target, and without this clear the right half would pass the equal test as well.
    ClearTo(0, 0, 0, 1);
    device->SetBlendState(noColorState);
    device->SetStencilState(markState, 1);
    gpu.DrawRect(*flat, kRed, -1, -1, 0, 1);
    device->SetBlendState(writeAll);
    device->SetStencilState(equalState, 1);
    gpu.DrawRect(*flat, kGreen, -1, -1, 1, 1);
    const std::vector<Pixel> pixels = gpu.Read();
    EXPECT_EQ(At(pixels, 8, 32), (Pixel{0, 255, 0, 255})) << Text(At(pixels, 8, 32));
    EXPECT_EQ(At(pixels, 56, 32), (Pixel{0, 0, 0, 255})) << Text(At(pixels, 56, 32));
}

TEST_P(GfxDeviceRealGLES, ReadbacksAfterTheBindingsWereForgottenReadTheTargetAndBindNoInvalidName)
{
    ClearTo(0, 1, 0, 1);
    // The second round repeats the invalidation after a readback, so it also covers the bindings
    // that the first readback itself left behind.
    for (int round = 0; round < 2; ++round)
    {
        // As after the shell's present or foreign GL calls.
        device->InvalidateState();
        const std::vector<Pixel> pixels = gpu.Read();
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ(At(pixels, 32, 32), (Pixel{0, 255, 0, 255})) << Text(At(pixels, 32, 32));
        // Draining inside the loop ties an error to its round; in TearDown the two could not be
        // told apart.
        EXPECT_EQ(gpu.DrainGLErrors(), 0u) << "round " << round;
        // An unknown binding is represented by a reserved invalid name. After the readback a real
        // framebuffer must have been recorded, and the reserved value must not have been put back
        // as if it were one.
        EXPECT_NE(device->GetApi().GetFramebufferBinding(gl::kReadFramebuffer), gl::kInvalidName);
    }
}

TEST_P(GfxDeviceRealGLES, ColourMaskWritesOnlyTheChosenChannels)
{
    ClearTo(0, 0, 0, 0);
    GfxBlendState redAndAlpha;
    // The two bits together select red and alpha. The target starts at zero in all four channels,
    // so white leaves exactly 255 in the two written ones and 0 in green and blue.
    redAndAlpha.renderTargetWriteMask = 8 | 1;
    device->SetBlendState(device->CreateBlendState(redAndAlpha));
    const float white[4] = {1, 1, 1, 1};
    gpu.DrawRect(*flat, white, -1, -1, 1, 1);
    EXPECT_EQ(At(gpu.Read(), 32, 32), (Pixel{255, 0, 0, 255}));
    // A clear writes every channel whatever the mask.
    ClearTo(0, 1, 0, 1);
    EXPECT_EQ(At(gpu.Read(), 32, 32), (Pixel{0, 255, 0, 255}));
}

TEST_P(GfxDeviceRealGLES, ScissorLimitsTheDraw)
{
    ClearTo(0, 0, 0, 1);
    // Position and size, so columns and rows 8..23 are drawn (8 + 16 = 24 is the first one
    // outside). The four samples sit on the last pixel inside and the first one outside at two
    // opposite corners.
    device->SetScissorRect(RectInt(8, 8, 16, 16));
    gpu.DrawRect(*flat, kRed, -1, -1, 1, 1);
    // Scissoring is switched off before the readback, so the samples depend only on how the draw
    // was clipped.
    device->DisableScissor();
    const std::vector<Pixel> pixels = gpu.Read();
    EXPECT_EQ(At(pixels, 8, 8), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 23, 23), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 24, 24), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 7, 7), (Pixel{0, 0, 0, 255}));
}

TEST_P(GfxDeviceRealGLES, CullingFollowsWindingAndBackfaceModes)
{
    struct Case
    {
        CullMode cull;
        bool clockwise;
        bool userBackface;
        bool drawn;
    };
    // Front faces are clockwise while the two back-face modes agree.
    const Case cases[] = {
        {kCullOff, false, false, true},   {kCullBack, true, false, true},   {kCullBack, false, false, false},
        {kCullFront, true, false, false}, {kCullFront, false, false, true}, {kCullBack, false, true, true},
    };
    for (const Case& c : cases)
    {
        // Each case starts from black again; otherwise red left by an earlier case would hide a
        // quad that was wrongly culled.
        ClearTo(0, 0, 0, 1);
        GfxRasterState raster;
        raster.cullMode = c.cull;
        device->SetRasterState(device->CreateRasterState(raster));
        device->SetUserBackfaceMode(c.userBackface);
        gpu.DrawRect(*flat, kRed, -1, -1, 1, 1, 0.0f, c.clockwise);
        EXPECT_EQ(At(gpu.Read(), 32, 32), c.drawn ? (Pixel{255, 0, 0, 255}) : (Pixel{0, 0, 0, 255}))
            << "cull " << c.cull << " clockwise " << c.clockwise << " user back-face " << c.userBackface;
    }
}

TEST_P(GfxDeviceRealGLES, BlitQuadForcesAlphaOneAndConvertsToSRGB)
{
    // A mid-grey texture with alpha 0, sampled over the whole target.
    const TextureID id(501);
    // Four equal texels make the result independent of which texel is sampled. Alpha 0 is what
    // separates the two alpha modes, since it has to come out as 255 in one and stay 0 in the
    // other.
    const std::vector<uint8_t> texels = {128, 128, 128, 0, 128, 128, 128, 0, 128, 128, 128, 0, 128, 128, 128, 0};
    ASSERT_TRUE(device->UploadTexture2D(id, kTexDim2D, texels.data(), static_cast<int>(texels.size()), 2, 2,
                                        kTexFormatRGBA32, 1, 0, kTexColorSpaceLinear));
    device->SetTextureParams(id, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, 0.0f, false, kTexColorSpaceLinear,
                             kShadowSamplingNone);
    const uint32_t texture = device->GetNativeTexturePointer(id);
    const float linear = 128.0f / 255.0f;
    // 128 / 255 is about 0.502; raised to 0.41666 it gives about 0.750, and 0.750 * 1.055 - 0.055
    // is about 0.737, which rounds to byte 188. The check after the loop keeps this computed
    // expectation near its known value.
    const int srgb = static_cast<int>(
        std::lround(255.0f * (std::pow(linear, 0.41666f) * 1.055f - 0.055f))); // about 0.735 of full scale
    struct Case
    {
        int alphaMode, conversion;
        Pixel expected;
    };
    const Case cases[] = {
        {BlitFramebufferDrawQuad::kAlphaOne, BlitFramebufferDrawQuad::kConversionNone, {128, 128, 128, 255}},
        {BlitFramebufferDrawQuad::kAlphaKeep, BlitFramebufferDrawQuad::kConversionNone, {128, 128, 128, 0}},
        {BlitFramebufferDrawQuad::kAlphaOne,
         BlitFramebufferDrawQuad::kConversionLinearToSRGB,
         {static_cast<uint8_t>(srgb), static_cast<uint8_t>(srgb), static_cast<uint8_t>(srgb), 255}},
    };
    for (const Case& c : cases)
    {
        ClearTo(1, 0, 0, 1);
        BlitFramebufferDrawQuad quad;
        // The quad is set up for one pair of alpha mode and conversion, so each case initialises
        // its own and releases it after the blit.
        ASSERT_TRUE(gles::InitializeBlitFramebuffer(quad, *device, c.alphaMode, c.conversion));
        gles::BlitFramebuffer(quad, *device, texture);
        gles::UninitializeBlitFramebuffer(quad, device->GetApi());
        const std::vector<Pixel> pixels = gpu.Read();
        // Two opposite corners are sampled to show that the quad reaches the whole target; a part
        // it missed would still be the red of the clear.
        EXPECT_TRUE(Near(At(pixels, 0, 0), c.expected)) << Text(At(pixels, 0, 0));
        EXPECT_TRUE(Near(At(pixels, 63, 63), c.expected)) << Text(At(pixels, 63, 63));
    }
    EXPECT_NEAR(srgb / 255.0f, 0.735f, 0.005f);
    device->DeleteTexture(id);
}

TEST_P(GfxDeviceRealGLES, BlitQuadRectangleLeavesTheRestAndRestoresViewportAndScissor)
{
    const TextureID id(502);
    // Left column red, right column green.
    const std::vector<uint8_t> texels = {255, 0, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255};
    ASSERT_TRUE(device->UploadTexture2D(id, kTexDim2D, texels.data(), static_cast<int>(texels.size()), 2, 2,
                                        kTexFormatRGBA32, 1, 0, kTexColorSpaceLinear));
    device->SetTextureParams(id, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, 0.0f, false, kTexColorSpaceLinear,
                             kShadowSamplingNone);
    ClearTo(0, 0, 0, 1);
    // The scissor is set after the clear, so the clear covers the whole target. It lies far from
    // the blit's rectangle, so a blit clipped by it would write nothing there.
    device->SetScissorRect(RectInt(0, 0, 4, 4));
    BlitFramebufferDrawQuad quad;
    ASSERT_TRUE(gles::InitializeBlitFramebuffer(quad, *device, BlitFramebufferDrawQuad::kAlphaOne,
                                                BlitFramebufferDrawQuad::kConversionNone));
    // The texture's right column into the top-right quarter.
    gles::BlitFramebuffer(quad, *device, device->GetNativeTexturePointer(id), 2, 2, 1, 0, 1, 2, 32, 32, 32, 32);
    gles::UninitializeBlitFramebuffer(quad, device->GetApi());
    // The blit has to work around the caller's scissor and full-size viewport and then bring both
    // back. The device's own record is checked here, before the scissor is turned off for the
    // readback.
    EXPECT_TRUE(device->GetState().scissorEnabled);
    EXPECT_EQ(device->GetViewport().width, kSize);
    device->DisableScissor();
    const std::vector<Pixel> pixels = gpu.Read();
    // The rectangle starts at (32, 32), so (40, 40) lies in it and (20, 20) outside. Red at (40,
    // 40) would mean that the source offset of one texel had been ignored.
    EXPECT_EQ(At(pixels, 40, 40), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(At(pixels, 20, 20), (Pixel{0, 0, 0, 255}));
    device->DeleteTexture(id);
}

TEST_P(GfxDeviceRealGLES, AViewportSetBehindTheDevicesBackIsReplacedAtTheNextDraw)
{
    ClearTo(0, 0, 1, 1);
    // This first draw makes the device apply its own full-size viewport, so without the forgetting
    // below it would have reason to believe that nothing needs setting again.
    gpu.DrawRect(*flat, kRed, -1, -1, 1, 1);
    // Someone else shrinks GL's viewport and says so.
    device->GetApi().glViewport(0, 0, 8, 8);
    device->ForgetFramebufferBindings();
    gpu.DrawRect(*flat, kGreen, -1, -1, 1, 1);
    // With the 8 x 8 viewport still in force, green would reach only pixels 0..7. (2, 2) would
    // pass even then; (60, 60) and (32, 4) would stay red and reveal it.
    const std::vector<Pixel> pixels = gpu.Read();
    ASSERT_FALSE(pixels.empty());
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{60, 60}, std::pair{32, 4}})
        EXPECT_EQ(At(pixels, x, y), (Pixel{0, 255, 0, 255})) << x << "," << y << " " << Text(At(pixels, x, y));
}

// ---- Render textures ----
// ---- Render textures ----

class RenderTexturesRealGLES : public GfxDeviceRealGLES
{
protected:
    void TearDown() override
    {
        // Without a device the test was skipped and no surface was made, so there is nothing to
        // destroy.
        if (!device)
            return;
        // The surfaces go before the base class checks for GL errors, so errors raised by
        // destroying them are reported too, and while the device that made them still exists.
        for (RenderSurfaceBase* surface : surfaces)
            device->DestroyRenderSurface(surface);
        GfxDeviceRealGLES::TearDown();
    }
    // Creates a colour surface and records it for TearDown, which destroys it; the caller only
    // borrows the pointer. Id 0 gives a renderbuffer with no texture behind it, as the
    // multisampled surfaces here use. A test that destroys a surface itself must take it out of
    // the list first.
    RenderSurfaceBase* Color(uint32_t id, int samples = 1, int width = kSize, int height = kSize)
    {
        surfaces.push_back(
            device->CreateRenderColorSurface(TextureID(id), width, height, samples, 1, kTexDim2D, kRTFormatARGB32, 0));
        return surfaces.back();
    }
    // Creates a single-sampled depth surface of the full size, recorded for TearDown like the
    // colour ones. Id 0 again means a renderbuffer and any other id a texture.
    RenderSurfaceBase* Depth(uint32_t id)
    {
        surfaces.push_back(
            device->CreateRenderDepthSurface(TextureID(id), kSize, kSize, 1, kTexDim2D, kDepthFormat24, 0));
        return surfaces.back();
    }
    // Turns on less-or-equal testing. Passing false keeps the depth buffer unchanged, for draws
    // that only probe what it holds.
    void DepthTest(bool write)
    {
        GfxDepthState lessEqual; // LEqual
        lessEqual.depthWrite = write;
        device->SetDepthState(device->CreateDepthState(lessEqual));
    }
    // The answer depends on the capabilities of the running device, so it is meaningful only after
    // SetUp has started the level.
    static bool HasMultisampling()
    {
        return GetGraphicsCaps().hasMultiSample && GetGraphicsCaps().gles.maxAASamples >= 4;
    }
    // Red below the diagonal from the bottom-left to the top-right corner.
    void DrawDiagonal() { gpu.DrawStrip(*flat, kRed, {-1, -1, 0, 1, -1, 0, 1, 1, 0}); }

    // Surfaces that TearDown still has to destroy. An entry must not be a surface already
    // destroyed.
    std::vector<RenderSurfaceBase*> surfaces;
};

TEST_P(RenderTexturesRealGLES, FourSamplesResolveIntoTheTexture)
{
    if (!HasMultisampling())
        GTEST_SKIP() << "no multisampled renderbuffers at this level";
    RenderSurfaceBase* multisampled = Color(0, 4);
    RenderSurfaceBase* texture = Color(601);
    // Confirms that the surface really has four samples; with fewer, the check for in-between
    // values below would say nothing about the resolve.
    ASSERT_EQ(multisampled->samples, 4);
    device->SetRenderTargets(multisampled, nullptr);
    ClearTo(0, 0, 0, 1);
    DrawDiagonal();
    // Drawing goes to the multisampled surface and the texture gets its content only from this
    // resolve, so the texture is bound for reading afterwards.
    device->ResolveColorSurface(multisampled, texture);
    device->SetRenderTargets(texture, nullptr);
    const std::vector<Pixel> pixels = gpu.Read();
    EXPECT_EQ(At(pixels, 56, 8), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 8, 56), (Pixel{0, 0, 0, 255}));
    // The diagonal's pixels are partly covered: only samples give them a value in between.
    int between = 0;
    // With four samples a pixel on the diagonal averages to a quarter step, for example 2 of 4
    // covered gives about 128. The limits 10 and 245 leave out pure black and pure red, and more
    // than 32 of the 64 pixels must lie between them.
    for (int i = 0; i < kSize; ++i)
        between += At(pixels, i, i)[0] > 10 && At(pixels, i, i)[0] < 245;
    EXPECT_GT(between, kSize / 2);
}

TEST_P(RenderTexturesRealGLES, AResolveCoversTheWholeSurfaceWhileAScissorIsOn)
{
    if (!HasMultisampling())
        GTEST_SKIP() << "no multisampled renderbuffers at this level";
    RenderSurfaceBase* multisampled = Color(0, 4);
    RenderSurfaceBase* texture = Color(608);
    device->SetRenderTargets(texture, nullptr);
    // Blue marks the parts of the texture that the resolve does not reach, since neither the red
    // clear nor the green draw puts blue into the source.
    ClearTo(0, 0, 1, 1);
    device->SetRenderTargets(multisampled, nullptr);
    ClearTo(1, 0, 0, 1);
    // A clipped draw leaves its scissor on, as a user interface's clipping does.
    device->SetScissorRect(RectInt(0, 0, 16, 16));
    gpu.DrawRect(*flat, kGreen, -1, -1, 1, 1);
    // OpenGL clips framebuffer blits with the scissor of the destination. If the 16 x 16 scissor
    // stayed on during the resolve, (8, 8) would still be right but (40, 40) would remain blue.
    device->ResolveColorSurface(multisampled, texture);
    device->DisableScissor();
    device->SetRenderTargets(texture, nullptr);
    const std::vector<Pixel> pixels = gpu.Read();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(At(pixels, 8, 8), (Pixel{0, 255, 0, 255})) << Text(At(pixels, 8, 8));
    EXPECT_EQ(At(pixels, 40, 40), (Pixel{255, 0, 0, 255})) << Text(At(pixels, 40, 40));
}

TEST_P(RenderTexturesRealGLES, ADepthCopyGivesTheDestinationTheSourcesDepth)
{
    if (!GetGraphicsCaps().gles.hasBlitFramebuffer)
        GTEST_SKIP() << "no framebuffer blits at this level";
    RenderSurfaceBase* color = Color(611);
    RenderSurfaceBase* sourceDepth = Depth(0); // a renderbuffer
    RenderSurfaceBase* copy = Depth(612);      // a texture
    RenderSurfaceBase* checkColor = Color(613);
    // The copy starts all near, so a copy that does nothing shows as nothing drawn.
    device->SetRenderTargets(checkColor, copy);
    device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 0.0f, 0);
    // Source: the left half near (window depth 0.5), the rest far (1.0).
    device->SetRenderTargets(color, sourceDepth);
    ClearTo(0, 0, 0, 1);
    DepthTest(true);
    // Clip z 0 is window depth 0.5. The right half is not drawn and keeps the 1.0 of the clear.
    gpu.DrawRect(*flat, kRed, -1, -1, 0, 1, 0.0f);
    device->ResolveDepthIntoTexture(sourceDepth, copy);
    // A quad between the two depths is hidden by the near half only.
    device->SetRenderTargets(checkColor, copy);
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // The probing draw must not write depth, so it leaves the copied values as the copy made them.
    DepthTest(false);
    // Clip z 0.5 is window depth 0.75. On the left 0.75 fails against 0.5, on the right it passes
    // against 1.0; against the 0.0 from the start it would fail on both sides.
    gpu.DrawRect(*flat, kGreen, -1, -1, 1, 1, 0.5f);
    const std::vector<Pixel> pixels = gpu.Read();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(At(pixels, 8, 32), (Pixel{0, 0, 0, 255})) << Text(At(pixels, 8, 32));
    EXPECT_EQ(At(pixels, 56, 32), (Pixel{0, 255, 0, 255})) << Text(At(pixels, 56, 32));
}

TEST_P(RenderTexturesRealGLES, AScaledBlitHalvesTheSourceIntoTheDestination)
{
    if (!GetGraphicsCaps().gles.hasBlitFramebuffer)
        GTEST_SKIP() << "no framebuffer blits at this level";
    RenderSurfaceBase* source = Color(614);
    RenderSurfaceBase* destination = Color(615, 1, 32, 32);
    device->SetRenderTargets(destination, nullptr);
    ClearTo(0, 0, 1, 1);
    device->SetRenderTargets(source, nullptr);
    ClearTo(0, 0, 0, 1);
    gpu.DrawRect(*flat, kRed, -1, -1, 0, 1);  // left half red
    gpu.DrawRect(*flat, kGreen, 0, -1, 1, 1); // right half green
    ApiGLES& api = device->GetApi();
    RenderSurfaceBase* const from[1] = {source};
    RenderSurfaceBase* const to[1] = {destination};
    // The framebuffer names are asked for by the surfaces attached, one colour and no depth,
    // because the blit below goes straight to the API layer, which works with names rather than
    // surfaces.
    const uint32_t read = device->GetFramebufferName(from, 1, nullptr, 0, -1);
    const uint32_t draw = device->GetFramebufferName(to, 1, nullptr, 0, -1);
    // The whole source into the destination's bottom-left 16 x 16.
    api.BlitFramebuffer(read, gl::kFramebufferReadColor0, draw, 0, 0, 0, kSize, kSize, 0, 0, 16, 16,
                        gl::kFramebufferColorBit);
    // The source was the last render target set, so its framebuffer was the draw binding before
    // the blit. A blit that left the destination bound would send later draws to the wrong
    // surface.
    EXPECT_EQ(api.GetFramebufferBinding(gl::kDrawFramebuffer), read) << "the draw binding is put back";
    device->SetRenderTargets(destination, nullptr);
    // The destination is 32 pixels wide, so the local function below steps by 32 per row where At
    // would step by 64.
    const std::vector<Pixel> pixels = gpu.Read(32, 32);
    ASSERT_FALSE(pixels.empty());
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 32 + x]; };
    // 64 source pixels land on 16, so destination pixel 2 comes from source columns 8..11 (red)
    // and pixel 13 from 52..55 (green). (24, 24) and (8, 20) lie outside the 16 x 16 rectangle and
    // keep the blue.
    EXPECT_EQ(at(2, 8), (Pixel{255, 0, 0, 255})) << Text(at(2, 8));
    EXPECT_EQ(at(13, 8), (Pixel{0, 255, 0, 255})) << Text(at(13, 8));
    EXPECT_EQ(at(24, 24), (Pixel{0, 0, 255, 255})) << Text(at(24, 24));
    EXPECT_EQ(at(8, 20), (Pixel{0, 0, 255, 255})) << Text(at(8, 20));
}

TEST_P(RenderTexturesRealGLES, ResolvingABoundSecondTargetReadsItsOwnSlot)
{
    if (!HasMultisampling() || !GetGraphicsCaps().gles.hasBlitFramebuffer || GetGraphicsCaps().maxMRTs < 2)
        GTEST_SKIP() << "no multisampled multiple targets at this level";
    RenderSurfaceBase* first = Color(0, 4);
    RenderSurfaceBase* second = Color(0, 4);
    RenderSurfaceBase* texture = Color(616);
    RenderSurfaceBase* const colors[2] = {first, second};
    // The two targets are cleared one at a time, because a clear with both bound would give them
    // the same colour and the slots could not be told apart.
    device->SetRenderTargets(second, nullptr);
    ClearTo(0, 1, 0, 1);
    device->SetRenderTargets(first, nullptr);
    ClearTo(1, 0, 0, 1);
    device->SetRenderTargets(colors, 2, nullptr, 0, -1);
    // The surface to resolve sits in slot 1 of the bound pair. Reading slot 0 by default would
    // bring the red of the first target into the texture instead of green.
    device->ResolveColorSurface(second, texture);
    device->SetRenderTargets(texture, nullptr);
    EXPECT_EQ(At(gpu.Read(), 32, 32), (Pixel{0, 255, 0, 255}));
}

TEST_P(RenderTexturesRealGLES, ReadingAMultisampledTargetResolvesFirst)
{
    if (!HasMultisampling())
        GTEST_SKIP() << "no multisampled renderbuffers at this level";
    // The multisampled surface is still the bound target when the readback runs, and OpenGL cannot
    // read pixels straight from a multisampled framebuffer. The device has to resolve it on its
    // own, without a call from the test.
    device->SetRenderTargets(Color(0, 4), nullptr);
    ClearTo(0, 0, 1, 1);
    DrawDiagonal();
    const std::vector<Pixel> pixels = gpu.Read();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(At(pixels, 56, 8), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 8, 56), (Pixel{0, 0, 255, 255}));
}

TEST_P(RenderTexturesRealGLES, AGrabOfAWholeMultisampledTargetResolvesIntoTheTexture)
{
    if (!HasMultisampling())
        GTEST_SKIP() << "no multisampled renderbuffers at this level";
    RenderSurfaceBase* multisampled = Color(0, 4);
    RenderSurfaceBase* texture = Color(602);
    device->SetRenderTargets(multisampled, nullptr);
    ClearTo(0, 1, 0, 1);
    // The rectangle covers the whole source and the sizes match, which is the case a multisampled
    // resolve can serve directly.
    device->GrabIntoRenderTexture(texture, nullptr, 0, 0, kSize, kSize);
    device->SetRenderTargets(texture, nullptr);
    EXPECT_EQ(At(gpu.Read(), 32, 32), (Pixel{0, 255, 0, 255}));
}

TEST_P(RenderTexturesRealGLES, AGrabOfAWholeMultisampledBackBufferResolvesIntoACompatibleTexture)
{
    if (!HasMultisampling())
        GTEST_SKIP() << "no multisampled renderbuffers at this level";
    // A back buffer of the shell's kind: its own multisampled renderbuffer and framebuffer.
    ApiGLES& api = device->GetApi();
    uint32_t renderbuffer = api.CreateRenderbuffer(4, gl::kTexFormatRGBA8, kSize, kSize);
    uint32_t framebuffer = api.CreateFramebuffer();
    // The framebuffer must be bound before the attachment call, which acts on the bound object.
    // GL_FRAMEBUFFER stands for the draw target there, so binding the draw side is enough.
    api.BindFramebuffer(gl::kDrawFramebuffer, framebuffer);
    api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    RenderSurfaceDesc desc;
    desc.width = desc.height = kSize;
    desc.samples = 4;
    RenderSurfaceBase* back = device->CreateExternalSurface(nullptr, true, 0, renderbuffer, GL_RGBA8, desc);
    // Names this surface and framebuffer as the device's back buffer, so the grab below reads from
    // the default target and not from an ordinary render texture.
    device->UpdateDefaultFramebuffer(back, nullptr, framebuffer);
    device->SetRenderTargets(back, nullptr);
    ClearTo(1, 0, 1, 1);
    RenderSurfaceBase* texture = Color(606);
    device->GrabIntoRenderTexture(texture, nullptr, 0, 0, kSize, kSize);
    device->SetRenderTargets(texture, nullptr);
    EXPECT_EQ(At(gpu.Read(), 32, 32), (Pixel{255, 0, 255, 255}));
    // The test frees these objects itself, as they are not in the fixture's list. The texture is
    // the bound target by now, so the back surface is not in use, and the framebuffer goes before
    // the renderbuffer attached to it.
    device->DeallocRenderSurface(back);
    api.DeleteFramebuffer(framebuffer, 0);
    api.DeleteRenderbuffer(renderbuffer);
}

TEST_P(RenderTexturesRealGLES, AGrabOfARectangleCopiesItToTheOrigin)
{
    // An 8-bit texture is drawn through the blit quad; a 5-6-5 renderbuffer can be neither
    // sampled nor copied into 8-bit RGBA on OpenGL ES, so it goes through a framebuffer blit.
    struct Source
    {
        const char* what;
        RenderTextureFormat format;
        uint32_t id, destinationId;
    };
    const Source sources[] = {{"8-bit texture", kRTFormatARGB32, 603, 604},
                              {"5-6-5 renderbuffer", kRTFormatRGB565, 0, 607}};
    for (const Source& from : sources)
    {
        SCOPED_TRACE(from.what);
        // An unsupported format leaves out only its own case, so the other source is still tested
        // at this level.
        if (!GetGraphicsCaps().supportsRenderTextureFormat[from.format])
            continue;
        surfaces.push_back(
            device->CreateRenderColorSurface(TextureID(from.id), kSize, kSize, 1, 1, kTexDim2D, from.format, 0));
        RenderSurfaceBase* source = surfaces.back();
        // The destination is exactly as large as the rectangle, 32 x 64, so a correct grab fills
        // it completely and every pixel can be checked.
        RenderSurfaceBase* destination = Color(from.destinationId, 1, 32, 64);
        device->SetRenderTargets(source, nullptr);
        ClearTo(0, 0, 0, 1);
        gpu.DrawRect(*flat, kGreen, 0, -1, 1, 1); // the right half
        // The rectangle starts at x = 32, where the green half begins. If the offset were lost,
        // the left half would be copied and the result would be black.
        device->GrabIntoRenderTexture(destination, nullptr, 32, 0, 32, 64);
        device->SetRenderTargets(destination, nullptr);
        const std::vector<Pixel> pixels = gpu.Read(32, 64);
        ASSERT_FALSE(pixels.empty());
        int wrong = 0;
        for (const Pixel& p : pixels)
            wrong += p != Pixel{0, 255, 0, 255};
        EXPECT_EQ(wrong, 0) << "first pixel " << Text(pixels[0]);
    }
}

TEST_P(RenderTexturesRealGLES, AGrabOfAHalfFloatTargetIntoAnEightBitTextureConvertsThroughABlit)
{
    if (!GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBHalf] || !GetGraphicsCaps().hasMultiSample ||
        !GetGraphicsCaps().gles.hasBlitFramebuffer)
        GTEST_SKIP() << "no half-float targets or framebuffer blits at this level";
    // A renderbuffer in half floats: neither a copy nor a blit may go straight into 8 bits.
    surfaces.push_back(
        device->CreateRenderColorSurface(TextureID(), kSize, kSize, 1, 1, kTexDim2D, kRTFormatARGBHalf, 0));
    RenderSurfaceBase* source = surfaces.back();
    RenderSurfaceBase* destination = Color(606);
    device->SetRenderTargets(destination, nullptr);
    // The destination starts blue, so a conversion that fails without a GL error still shows as
    // the wrong colour.
    ClearTo(0, 0, 1, 1);
    device->SetRenderTargets(source, nullptr);
    ClearTo(0, 1, 0, 1);
    device->GrabIntoRenderTexture(destination, nullptr, 0, 0, kSize, kSize);
    device->SetRenderTargets(destination, nullptr);
    const std::vector<Pixel> pixels = gpu.Read();
    ASSERT_FALSE(pixels.empty());
    // Samples near two opposite corners and in the centre, so a blit that covers only part of the
    // destination is noticed.
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{32, 32}, std::pair{62, 62}})
        EXPECT_EQ(At(pixels, x, y), (Pixel{0, 255, 0, 255})) << x << "," << y << " " << Text(At(pixels, x, y));
}

TEST_P(RenderTexturesRealGLES, DrawsAfterTheActiveTargetIsDestroyedReachTheBackBuffer)
{
    // Blue goes into the back buffer before the render texture is bound and must still be there at
    // the end, where the last draw does not reach.
    ClearTo(0, 0, 1, 1); // the back buffer
    RenderSurfaceBase* target = Color(605);
    device->SetRenderTargets(target, nullptr);
    ClearTo(1, 0, 0, 1);
    {
        LogRecorderGLES log;
        // The test destroys the surface itself, so the list is emptied first; otherwise TearDown
        // would destroy it a second time.
        surfaces.clear();
        device->DestroyRenderSurface(target);
        EXPECT_EQ(log.Count("Destroying active render texture"), 1);
    }
    // No target is set between the destruction and this draw, so the device has to have returned
    // to the back buffer by itself.
    gpu.DrawRect(*flat, kGreen, -1, -1, 0, 1);
    const std::vector<Pixel> pixels = gpu.Read();
    EXPECT_EQ(At(pixels, 8, 32), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(At(pixels, 56, 32), (Pixel{0, 0, 255, 255}));
}

TEST_P(RenderTexturesRealGLES, ATargetWithoutSizeYetDrawsIntoTheBackBuffer)
{
    ClearTo(0, 0, 1, 1); // the back buffer
    // A window surface that has not been laid out.
    RenderSurfaceBase* unsized = device->CreateDummySurface(nullptr, true, RenderSurfaceDesc{0, 0, 1, 1, 1});
    device->SetRenderTargets(unsized, nullptr);
    ClearTo(0, 1, 0, 1);
    gpu.DrawRect(*flat, kRed, -1, -1, 0, 1); // the left half
    // The real back buffer is bound before the readback, so the pixels are certain to come from
    // it. It also means that the unsized surface is no longer the target when it is freed.
    device->SetRenderTargets(device->GetBackBufferColorSurface(), device->GetBackBufferDepthSurface());
    const std::vector<Pixel> pixels = gpu.Read();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(At(pixels, 8, 32), (Pixel{255, 0, 0, 255})) << Text(At(pixels, 8, 32));
    EXPECT_EQ(At(pixels, 56, 32), (Pixel{0, 255, 0, 255})) << Text(At(pixels, 56, 32));
    device->DeallocRenderSurface(unsized);
}

// ---- The loading thread's data context ----

class LoadingContextRealGLES : public ::testing::TestWithParam<GfxDeviceLevelGL>
{
protected:
    void SetUp() override
    {
        // The second argument asks for shared contexts, which the other fixtures do without. Where
        // they cannot be had, the test is skipped.
        if (!gpu.Start(GetParam(), true))
            GTEST_SKIP() << "no shared contexts of level " << GetParam();
    }
    void TearDown() override { EXPECT_EQ(gpu.DrainGLErrors(), 0u) << "GL errors were raised during the test"; }
    RealGfxDeviceGLES gpu;
};

TEST_P(LoadingContextRealGLES, ATextureTheLoaderMadeThroughTheDataContextIsDrawnByTheDeviceOnTheMainContext)
{
    GfxDeviceGLES& device = *gpu.device;
    // The context meant for the loading thread. The checks below establish that it exists, differs
    // from the one current here and shares objects with it; only with sharing is a texture name
    // made in one valid in the other.
    GlesContext* data = ContextGLES::GetDataContext();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data, GlesContext::Current()) << "the data context is not the one the device renders with";
    ASSERT_TRUE(gpu.gl->SharesGroupWith(*data));

    const GfxDeviceLevelGL level = device.GetGLDeviceLevel();
    const uint8_t color[4] = {30, 160, 220, 255};
    const uint32_t texture = UploadTextureOnLoadingThread(data, level, color);
    ASSERT_NE(texture, 0u);

    const TextureID id(601);
    // Ties the name made by the loader to an id of the device, so the device can look it up again
    // below like a texture it created itself.
    device.RegisterNativeTexture(id, texture, kTexDim2D);
    // Red differs from the texel colour in every channel but alpha, so a blit that draws nothing
    // cannot pass the comparison.
    device.Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    BlitFramebufferDrawQuad quad;
    ASSERT_TRUE(gles::InitializeBlitFramebuffer(quad, device, BlitFramebufferDrawQuad::kAlphaOne,
                                                BlitFramebufferDrawQuad::kConversionNone));
    gles::BlitFramebuffer(quad, device, device.GetNativeTexturePointer(id));
    gles::UninitializeBlitFramebuffer(quad, device.GetApi());
    const std::vector<Pixel> pixels = gpu.Read();
    ASSERT_FALSE(pixels.empty());
    // Samples the first pixel, the left edge at half height (element 2048 of 4096 is row 32,
    // column 0) and the last pixel.
    for (const Pixel& p : {pixels[0], pixels[pixels.size() / 2], pixels.back()})
        EXPECT_TRUE(Near(p, Pixel{30, 160, 220, 255})) << Text(p);
    device.DeleteTexture(id); // the name belongs to the share group: the main context deletes it
}

// The level's number goes into the test name, because GoogleTest accepts only letters, digits and
// underscores there and needs each name to be unique.
INSTANTIATE_TEST_SUITE_P(Levels, LoadingContextRealGLES,
                         ::testing::Values(kGfxLevelES2, kGfxLevelES3, kGfxLevelES31AEP, kGfxLevelCore45),
                         [](const ::testing::TestParamInfo<GfxDeviceLevelGL>& info)
                         { return "Level" + std::to_string(static_cast<int>(info.param)); });

// The derived fixture is a suite of its own and needs its own instantiation; the one for the base
// fixture runs only the tests declared with the base.
INSTANTIATE_TEST_SUITE_P(Levels, RenderTexturesRealGLES,
                         ::testing::Values(kGfxLevelES2, kGfxLevelES3, kGfxLevelES31AEP, kGfxLevelCore45),
                         [](const ::testing::TestParamInfo<GfxDeviceLevelGL>& info)
                         { return "Level" + std::to_string(static_cast<int>(info.param)); });

INSTANTIATE_TEST_SUITE_P(Levels, GfxDeviceRealGLES,
                         ::testing::Values(kGfxLevelES2, kGfxLevelES3, kGfxLevelES31AEP, kGfxLevelCore45),
                         [](const ::testing::TestParamInfo<GfxDeviceLevelGL>& info)
                         { return "Level" + std::to_string(static_cast<int>(info.param)); });
} // namespace
} // namespace GfxDeviceRealGLESTests
