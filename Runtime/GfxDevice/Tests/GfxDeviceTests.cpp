/*
 * Checks the behaviour shared by graphics devices, using the null device where returned state is
 * enough and the recording device where calls or contents must be read back. It covers installing
 * devices in the global slots, interned state objects, projection and viewport flips, screen
 * memory figures, built-in shader values and the lists of live buffers. Most tests build their own
 * device on the stack, so they share nothing; the first one changes the global device pointers and
 * has to clear them again.
 */
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(GfxDevice, TheCurrentAndTheRealDeviceAreInstalledByTheirOwners)
{
    // Requires that no device is installed when the test starts, so any other test that installs
    // one must take it out again.
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(GetUncheckedRealGfxDevice(), nullptr);
    GfxDeviceNull device;
    SetGfxDevice(&device);
    EXPECT_TRUE(IsGfxDevice());
    EXPECT_EQ(&GetGfxDevice(), &device);
    EXPECT_EQ(&GetRealGfxDevice(), &device); // no client in front: the current one
    RecordingGfxDevice real;
    SetRealGfxDevice(&real);
    EXPECT_EQ(&GetRealGfxDevice(), &real);
    // Both pointers refer to locals of this test and are cleared before those are destroyed;
    // otherwise later code would find a device that no longer exists.
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
    EXPECT_FALSE(IsGfxDevice());
}

TEST(GfxDevice, TheNullDeviceKeepsItsFrameAndSRGBStateAndPresentsAfterDrawing)
{
    GfxDeviceNull device;
    EXPECT_EQ(device.GetRenderer(), kGfxRendererNull);
    EXPECT_EQ(device.GetPresentMode(), GfxDevice::kPresentAfterDraw);
    EXPECT_TRUE(device.IsValidState());
    EXPECT_TRUE(device.HandleInvalidState());
    EXPECT_FALSE(device.IsInsideFrame());
    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    device.SetSRGBWrite(true);
    EXPECT_TRUE(device.GetSRGBWrite());
    device.SetInvertProjectionMatrix(true);
    EXPECT_TRUE(device.GetInvertProjectionMatrix());
    // The buffer starts with known bytes, so the check after the failed capture can tell that the
    // first one was left alone.
    uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(device.CaptureScreenshot(0, 0, 1, 1, pixel));
    EXPECT_EQ(pixel[0], 1);
}

// Equal descriptions must give the same pointer, so that comparing pointers is enough to compare
// states. Each device keeps its own set.
TEST(GfxDevice, StateObjectsAreInternedByTheirDescription)
{
    GfxDeviceNull device;
    GfxBlendState blend;
    const DeviceBlendState* opaque = device.CreateBlendState(blend);
    EXPECT_EQ(device.CreateBlendState(blend), opaque);
    blend.renderTargetWriteMask = 0;
    const DeviceBlendState* noColor = device.CreateBlendState(blend);
    EXPECT_NE(noColor, opaque);
    // The object carries the description it was made from, so the state can be read back from the
    // pointer.
    EXPECT_EQ(noColor->sourceState.renderTargetWriteMask, 0u);

    GfxDepthState depth;
    depth.depthWrite = 0;
    EXPECT_EQ(device.CreateDepthState(depth), device.CreateDepthState(depth));
    EXPECT_NE(device.CreateDepthState(depth), device.CreateDepthState(GfxDepthState()));
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    EXPECT_EQ(device.CreateStencilState(stencil), device.CreateStencilState(stencil));
    GfxRasterState raster;
    raster.slopeScaledDepthBias = -0.0f; // another bit pattern than 0.0: another object
    EXPECT_NE(device.CreateRasterState(raster), device.CreateRasterState(GfxRasterState()));

    // Another device has objects of its own.
    GfxDeviceNull other;
    EXPECT_NE(other.CreateBlendState(GfxBlendState()), opaque);
}

TEST(RecordingGfxDevice, ScreenshotsHoldTheirPatternAndFailWhenAsked)
{
    RecordingGfxDevice device;
    uint8_t pixels[2 * 3 * 4];
    ASSERT_TRUE(device.CaptureScreenshot(5, 7, 2, 3, pixels));
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 2; ++column)
        {
            uint8_t expect[4];
            // The pattern depends on the position on the screen, not in the rectangle, so a
            // capture that ignored its origin of (5, 7) would fail.
            RecordingGfxDevice::PatternPixel(5 + column, 7 + row, expect);
            // Rows are packed without padding at four bytes a pixel: row 2, column 1 starts at
            // byte (2 * 2 + 1) * 4 = 20.
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_EQ(pixels[(row * 2 + column) * 4 + channel], expect[channel]);
        }
    }
    device.captureSucceeds = false;
    EXPECT_FALSE(device.CaptureScreenshot(0, 0, 1, 1, pixels));
    // The capture that failed is recorded as well, after the one that succeeded.
    EXPECT_EQ(device.Calls(), (std::vector<std::string>{"CaptureScreenshot 5 7 2 3", "CaptureScreenshot 0 0 1 1"}));
}

// Texture 11 stays live while 12 is deleted and its ID freed. Clearing must empty the lists of
// past uploads and deletions without losing the contents of the texture that still exists.
TEST(RecordingGfxDevice, ClearRecordsDropsPastTrafficAndDeletedTexturesAndKeepsLiveOnes)
{
    RecordingGfxDevice device;
    const uint8_t live[4] = {1, 2, 3, 4};
    const uint8_t gone[4] = {9, 9, 9, 9};
    ASSERT_TRUE(
        device.UploadTexture2D(TextureID(11), kTexDim2D, live, 4, 2, 2, kTexFormatAlpha8, 1, 0, kTexColorSpaceLinear));
    ASSERT_TRUE(
        device.UploadTexture2D(TextureID(12), kTexDim2D, gone, 4, 2, 2, kTexFormatAlpha8, 1, 0, kTexColorSpaceLinear));
    device.DeleteTexture(TextureID(12));
    device.FreeTextureID(TextureID(12));
    ASSERT_NE(device.FindTexture(TextureID(12)), nullptr); // kept until cleared, as tests read it

    device.ClearRecords();
    EXPECT_TRUE(device.Calls().empty());
    EXPECT_TRUE(device.textureUploads.empty());
    EXPECT_TRUE(device.deletedTextures.empty());
    EXPECT_TRUE(device.freedTextureIDs.empty());
    EXPECT_EQ(device.FindTexture(TextureID(12)), nullptr);
    const RecordingGfxDevice::RecordedTexture* kept = device.FindTexture(TextureID(11));
    ASSERT_NE(kept, nullptr);
    // The texture is 2 by 2 with one byte a pixel, so (1, 1) is the last of the four uploaded
    // bytes.
    EXPECT_EQ(kept->At(1, 1), 4);
}

TEST(GfxDevice, DeviceProjectionsFollowTheClipSpaceAndTheFlip)
{
    RecordingGfxDevice device;
    Matrix4x4f m;
    // Element i holds i + 1, so each value names its place: row r of column j is r + 1 + 4 * j.
    for (int i = 0; i < 16; ++i)
        m[i] = float(i + 1);
    struct Case
    {
        const char* name;
        bool openGLClipSpace;
        bool invertY;
        // Column-major elements expected; rows 0 and 3 are never touched.
        float row1[4];
        float row2[4];
    };
    // Halving the sum of rows 2 and 3 takes a depth range of -w..w to 0..w. In column 0 that is (3
    // + 4) / 2 = 3.5. With OpenGL clip space even a requested flip is ignored.
    const Case cases[] = {
        {"OpenGL clip space keeps the matrix, flipped or not", true, true, {2, 6, 10, 14}, {3, 7, 11, 15}},
        {"depth 0..1: row 2 is the mean of rows 2 and 3", false, false, {2, 6, 10, 14}, {3.5f, 7.5f, 11.5f, 15.5f}},
        {"a flip negates row 1 as well", false, true, {-2, -6, -10, -14}, {3.5f, 7.5f, 11.5f, 15.5f}},
    };
    for (const Case& c : cases)
    {
        const Matrix4x4f out = device.CalculateDeviceProjectionMatrix(m, c.openGLClipSpace, c.invertY);
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_EQ(out[4 * j], m[4 * j]) << c.name;
            EXPECT_EQ(out[1 + 4 * j], c.row1[j]) << c.name << " column " << j;
            EXPECT_EQ(out[2 + 4 * j], c.row2[j]) << c.name << " column " << j;
            EXPECT_EQ(out[3 + 4 * j], m[3 + 4 * j]) << c.name;
        }
    }
}

TEST(GfxDevice, FlippedViewportRectanglesStayInsideTheTarget)
{
    struct Case
    {
        const char* name;
        RectInt rect;
        int height;
        RectInt expected;
    };
    // The new y is the height minus the old upper edge: 100 - (10 + 30) = 60. Reaching past the
    // top gives 100 - 120 = -20, which is cut to 0 and takes 20 off the height. A rectangle wholly
    // above ends below 0 after the flip, so its height becomes 0, not negative.
    const Case cases[] = {
        {"inside", RectInt(3, 10, 20, 30), 100, RectInt(3, 60, 20, 30)},
        {"the whole target", RectInt(0, 0, 50, 100), 100, RectInt(0, 0, 50, 100)},
        {"reaching past the top is cut at 0", RectInt(0, 80, 10, 40), 100, RectInt(0, 0, 10, 20)},
        {"a negative height spans the other way", RectInt(0, 10, 10, -30), 100, RectInt(0, 90, 10, 30)},
        {"wholly above the target is empty", RectInt(0, 150, 10, 20), 100, RectInt(0, 0, 10, 0)},
    };
    for (const Case& c : cases)
    {
        const RectInt out = GfxDevice::FlipRectForViewport(c.rect, c.height);
        EXPECT_EQ(out.x, c.expected.x) << c.name;
        EXPECT_EQ(out.width, c.expected.width) << c.name;
        EXPECT_EQ(out.y, c.expected.y) << c.name;
        EXPECT_EQ(out.height, c.expected.height) << c.name;
    }
}

TEST(GfxDevice, ScreenParametersKeepWhatANegativeValueLeavesOut)
{
    RecordingGfxDevice device;
    EXPECT_EQ(device.GetStats().screenBytes, 49152); // 64 × 64 × (4 + 1 × (4 + 4))
    device.SetScreenParams(100, 50, 4, 2, 3, 4);
    // The arguments after the size are back buffer bytes, front buffer bytes, depth bytes and
    // samples. Samples multiply only the back buffer and depth: 5000 * (2 + 4 * (4 + 3)) = 150000.
    EXPECT_EQ(device.GetStats().screenBytes, int64_t(100) * 50 * (2 + 4 * (4 + 3)));
    device.SetScreenParams(10, 20, -1, -1, 0, -1); // only the depth bytes change
    // Zero and negative differ: the depth argument of 0 is stored, while each -1 keeps the value
    // set before.
    EXPECT_EQ(device.GetStats().frontBufferBytesPerPixel, 2);
    EXPECT_EQ(device.GetStats().antiAliasingSamples, 4);
    // With the depth bytes gone this is 200 * (2 + 4 * 4) = 3600.
    EXPECT_EQ(device.GetStats().screenBytes, int64_t(10) * 20 * (2 + 4 * 4));
    device.SetScreenParams(10, 20, -1, -1, -1, 0); // no samples count as one
    EXPECT_EQ(device.GetStats().screenBytes, int64_t(10) * 20 * (2 + 1 * 4));
}

TEST(GfxDevice, AContextCopyTakesTheOtherDevicesBuiltinValuesAndOneGPUIsReported)
{
    RecordingGfxDevice a, b;
    // Writes straight into the first device's value store; the second device is never given these
    // values other than by the copy.
    a.GetBuiltinParamValues().GetWritableVectorParam(0) = Vector4f(1, 2, 3, 4);
    a.GetBuiltinParamValues().GetWritableMatrixParam(1)[5] = 7.0f;
    b.CopyContextDataFrom(a);
    EXPECT_EQ(b.GetBuiltinParamValues().GetVectorParam(0), Vector4f(1, 2, 3, 4));
    EXPECT_EQ(b.GetBuiltinParamValues().GetMatrixParam(1)[5], 7.0f);
    EXPECT_EQ(b.GetMultiGPUCount(), 1);
    EXPECT_EQ(b.GetCurrentGPU(), 0);
}

TEST(GfxDevice, TheProjectionFlipTurnsTheBuiltinProjectionOverOnceAndSetsItsSign)
{
    // The names must be registered before the lookups below can find the two parameters.
    InitializeBuiltinShaderParamNames();
    GfxDeviceNull device;
    int params = -1, projection = -1;
    ASSERT_TRUE(IsVectorBuiltinParam("_ProjectionParams", &params));
    ASSERT_TRUE(IsMatrixBuiltinParam("glstate_matrix_projection", &projection));
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    Matrix4x4f original;
    for (int i = 0; i < 16; ++i)
        original.m_Data[i] = float(i + 1);
    // Stored through the writable reference and not through a device setter, so the flip has to
    // work on whatever the value store holds at that moment.
    values.GetWritableMatrixParam(projection) = original;
    values.GetWritableVectorParam(params) = Vector4f(1.0f, 0.3f, 1000.0f, 0.001f);

    struct Step
    {
        bool invert;
        float sign; // of elements 5 and 13 and of the parameters' x afterwards
    };
    // Asking again for the state it is in changes nothing.
    const Step steps[] = {{true, -1.0f}, {true, -1.0f}, {false, 1.0f}, {false, 1.0f}, {true, -1.0f}};
    // The flip negates values in place, so it must act only when the state changes. Element 5 goes
    // 6, -6, -6, 6, 6, -6 over the steps; negating on each call would already give 6 at the second
    // step.
    for (const Step& s : steps)
    {
        device.SetInvertProjectionMatrix(s.invert);
        EXPECT_EQ(device.GetInvertProjectionMatrix(), s.invert);
        const Matrix4x4f& m = values.GetMatrixParam(projection);
        for (int i = 0; i < 16; ++i)
        {
            // Elements 5 and 13 are row 1 in columns 1 and 3. The rest of that row, elements 1 and
            // 9, keeps its sign even though it is not zero in this matrix.
            const float want = (i == 5 || i == 13) ? s.sign * original.m_Data[i] : original.m_Data[i];
            EXPECT_EQ(m.m_Data[i], want) << "element " << i << " after " << s.invert;
        }
        // Only x carries the sign of the flip; the other three components must come through
        // unchanged.
        EXPECT_EQ(values.GetVectorParam(params), Vector4f(s.sign, 0.3f, 1000.0f, 0.001f)) << s.invert;
    }
}

TEST(GfxDevice, TheDeviceListsEveryLiveBufferOfEachKind)
{
    // Both devices go through the same steps, since each has to enter its buffers in the lists and
    // take them out on deletion.
    for (bool recording : {false, true})
    {
        std::unique_ptr<GfxDevice> device;
        if (recording)
            device = std::make_unique<RecordingGfxDevice>();
        else
            device = std::make_unique<GfxDeviceNull>();
        SCOPED_TRACE(recording ? "recording device" : "null device");
        GfxBuffer* a = device->CreateVertexBuffer();
        GfxBuffer* b = device->CreateVertexBuffer();
        GfxBuffer* c = device->CreateVertexBuffer();
        GfxBuffer* index = device->CreateIndexBuffer();
        // Walks one kind's list from its first buffer until null, so the checks below compare
        // order as well as membership.
        const auto listed = [&](GfxBufferTarget target)
        {
            std::vector<GfxBuffer*> out;
            for (GfxBuffer* it = device->GetFirstLiveBuffer(target); it != nullptr; it = GfxDevice::NextLiveBuffer(it))
                out.push_back(it);
            return out;
        };
        // New buffers are linked in at the head, so the list runs from the newest to the oldest.
        // Vertex and index buffers have separate lists.
        EXPECT_EQ(listed(kGfxBufferTargetVertex), (std::vector<GfxBuffer*>{c, b, a}));
        EXPECT_EQ(listed(kGfxBufferTargetIndex), (std::vector<GfxBuffer*>{index}));
        EXPECT_EQ(device->GetLiveBufferCount(kGfxBufferTargetVertex), 3u);
        // Unlinking from the middle, the head and the tail.
        device->DeleteBuffer(b);
        EXPECT_EQ(listed(kGfxBufferTargetVertex), (std::vector<GfxBuffer*>{c, a}));
        device->DeleteBuffer(c);
        EXPECT_EQ(listed(kGfxBufferTargetVertex), (std::vector<GfxBuffer*>{a}));
        device->DeleteBuffer(a);
        device->DeleteBuffer(index);
        EXPECT_EQ(device->GetFirstLiveBuffer(kGfxBufferTargetVertex), nullptr);
        EXPECT_EQ(device->GetFirstLiveBuffer(kGfxBufferTargetIndex), nullptr);
        EXPECT_EQ(device->GetLiveBufferCount(kGfxBufferTargetVertex), 0u);
        EXPECT_EQ(device->GetLiveBufferCount(kGfxBufferTargetIndex), 0u);
    }
}

// The order of the product matters here: the world matrix moves the origin to (1, 2, 3) and the
// view then scales that to (2, 4, -3). Multiplied the other way round, the origin would be scaled
// first and end at (1, 2, 3).
TEST(GfxDevice, TheWorldViewMatrixIsViewTimesWorld)
{
    GfxDeviceNull device;
    Matrix4x4f world, view;
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    view.SetScale(Vector3f(2.0f, 2.0f, -1.0f));
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    const Vector3f p = device.GetWorldViewMatrix().MultiplyPoint3(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(p, Vector3f(2.0f, 4.0f, -3.0f));
}
