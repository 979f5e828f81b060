/*
 * Reads pixels back from the Metal back buffer in three ways: screenshot, image readback and grab
 * into a render texture. The tests fill the target by a clear or with a pattern that encodes row
 * and column, then compare exact bytes, so flipped rows, swapped channels and wrong offsets show
 * up as different numbers. They also check that a pass ended by a readback or grab can be reopened
 * with its contents loaded.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDrawFixture.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/Color.h"

#include <Imath/half.h>
#include <gtest/gtest.h>

class MetalReadback : public MetalDrawFixture
{
protected:
    // Rows of the back buffer (top row first, as the texture holds them) in BGRA bytes.
    void PaintBackBufferRows()
    {
        std::vector<uint8_t> bytes;
        for (int y = 0; y < kBackHeight; ++y)
            for (int x = 0; x < kBackWidth; ++x)
            {
                // Blue and red name the row and green names the column: the pixel at x = 5, y = 3
                // holds b = 30, g = 5, r = 203.
                const uint8_t b = uint8_t(10 * y), g = uint8_t(x), r = uint8_t(200 + y), a = 255;
                bytes.insert(bytes.end(), {b, g, r, a});
            }
        ASSERT_TRUE(backColor->texture->ReplaceRegion({{0, 0, 0}, {kBackWidth, kBackHeight, 1}}, 0, bytes.data(), 0,
                                                      bytes.size()));
    }
};

TEST_F(MetalReadback, AClearIsReadBackByTheScreenshot)
{
    device->Clear(kGfxClearColor, ColorRGBAf(1, 0.5f, 0, 1), 1, 0);
    // Eight pixels of 4 bytes; 0.5 is stored as 128, since 0.5 x 255 = 127.5 rounds up.
    std::vector<uint8_t> rgba(4 * 4 * 2, 0);
    ASSERT_TRUE(device->CaptureScreenshot(2, 1, 4, 2, rgba.data()));
    for (size_t i = 0; i < rgba.size(); i += 4)
        ASSERT_EQ(std::vector<uint8_t>(rgba.begin() + long(i), rgba.begin() + long(i) + 4),
                  (std::vector<uint8_t>{255, 128, 0, 255}))
            << i;
    EXPECT_NE(metal::g_CurrentCommandBuffer, nullptr) << "a new command buffer follows the readback";
}

TEST_F(MetalReadback, ScreenshotRowsRunBottomUp)
{
    PaintBackBufferRows();
    std::vector<uint8_t> rgba(kBackWidth * kBackHeight * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, kBackWidth, kBackHeight, rgba.data()));
    // The first row read is the texture's last: y = 3.
    EXPECT_EQ(rgba[0], 203);
    EXPECT_EQ(rgba[2], 30);
    // Index 3 x 8 x 4 = 96 starts the last row read, which is the texture's top row, y = 0, with
    // red 200 + 0.
    EXPECT_EQ(rgba[(kBackHeight - 1) * kBackWidth * 4], 200);
    EXPECT_EQ(rgba[5 * 4 + 1], 5) << "columns keep their order";
}

TEST_F(MetalReadback, ReadbackImageFlipsConvertsAndLandsAtTheOffset)
{
    PaintBackBufferRows();
    // The 0x11 filler marks bytes the readback must leave alone.
    std::vector<uint8_t> pixels(6 * 4 * 4, 0x11);
    ImageReference image(6, 4, 6 * 4, kTexFormatRGBA32, pixels.data());
    // Bottom two rows of the target, columns 1 to 4, into the image at (2, 1): cut to 4 wide.
    ASSERT_TRUE(device->ReadbackImage(image, 1, 0, 8, 2, 2, 1));
    // Addresses a pixel in the 6-wide image: (2, 1) is pixel 8, byte 32.
    auto at = [&](int x, int y) { return pixels.data() + (y * 6 + x) * 4; };
    EXPECT_EQ(at(2, 1)[0], 203) << "image row 1 holds the target's bottom row";
    EXPECT_EQ(at(2, 1)[1], 1);
    EXPECT_EQ(at(2, 1)[2], 30);
    // The copy's far corner: image column 5 is target column 1 + 3 = 4, and image row 2 is one
    // above the bottom, y = 2, so red is 202.
    EXPECT_EQ(at(5, 2)[0], 202);
    EXPECT_EQ(at(5, 2)[1], 4);
    EXPECT_EQ(at(1, 1)[0], 0x11) << "left of the offset is untouched";
    EXPECT_EQ(at(2, 0)[0], 0x11);
    EXPECT_EQ(at(2, 3)[0], 0x11);
    EXPECT_EQ(metal::g_OrvaneFBOState, metal::kFBOTargetSet) << "the next draw reopens the target";
    // Column 6 is the first one past the 6-wide image, so nothing could be written.
    EXPECT_FALSE(device->ReadbackImage(image, 0, 0, 2, 2, 6, 0)) << "an offset outside the image";

    // The reopened pass loads what was there.
    metal::PrepareRenderTargetIfNeeded();
    EXPECT_EQ(Encoder()->Pass().colorAttachments[0].loadAction, mtl::LoadAction::Load);
}

TEST_F(MetalReadback, GrabCopiesLikeFormatsAndConvertsOthers)
{
    device->Clear(kGfxClearColor, ColorRGBAf(1, 0.5f, 0, 1), 1, 0);
    RenderSurfaceBase* same =
        device->CreateRenderColorSurface(device->CreateTextureID(), 2, 2, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    device->GrabIntoRenderTexture(same, nullptr, 1, 1, 2, 2);
    const auto& encoders = metal::g_CurrentCommandBuffer->Encoders();
    ASSERT_FALSE(encoders.empty());
    const auto* blit = dynamic_cast<const mtl::BlitCommandEncoder*>(encoders.back().get());
    ASSERT_NE(blit, nullptr) << "like formats are copied by a blit";
    ASSERT_EQ(blit->Copies().size(), 1u);
    EXPECT_EQ(blit->Copies()[0].sourceOrigin.x, 1);
    EXPECT_EQ(blit->Copies()[0].sourceSize.width, 2);

    // The grab ended the pass; the next draw reopens the target with its contents.
    EXPECT_EQ(metal::g_OrvaneFBOState, metal::kFBOTargetSet);
    // Reopening here lets the second grab start from an open pass as well.
    metal::PrepareRenderTargetIfNeeded();
    RenderSurfaceBase* half =
        device->CreateRenderColorSurface(device->CreateTextureID(), 2, 2, 1, 1, kTexDim2D, kRTFormatARGBHalf, 0);
    device->GrabIntoRenderTexture(half, nullptr, 0, 0, 2, 2);
    // The copies exist in texture storage once the queue has carried out the command buffer, so
    // the frame is ended before Storage is read.
    EndFrame();
    const std::vector<uint8_t>& copied = static_cast<RenderSurfaceMetal*>(same)->texture->Storage(0, 0);
    // A like-format copy keeps the BGRA order, so the orange clear reads as 0, 128, 255, 255.
    EXPECT_EQ(std::vector<uint8_t>(copied.begin(), copied.begin() + 4), (std::vector<uint8_t>{0, 128, 255, 255}));
    const std::vector<uint8_t>& halves = static_cast<RenderSurfaceMetal*>(half)->texture->Storage(0, 0);
    // Four 16-bit channels make 8 bytes a pixel, here in RGBA order.
    ASSERT_EQ(halves.size(), 2u * 2u * 8u);
    uint16_t h[4];
    std::memcpy(h, halves.data(), 8);
    EXPECT_EQ(h[0], Imath::half(1.0f).bits());
    Imath::half green;
    green.setBits(h[1]);
    // Green passed through the 8-bit target first, so it is 128/255, about 0.502, and not exactly
    // 0.5.
    EXPECT_NEAR(float(green), 128.0f / 255.0f, 0.002f);
    EXPECT_EQ(h[2], 0);
    EXPECT_EQ(h[3], Imath::half(1.0f).bits());
    device->DestroyRenderSurface(same);
    device->DestroyRenderSurface(half);
}
