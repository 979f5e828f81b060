/*
 * Drives the pixel calls of Texture2D and checks the bytes they leave in CPU memory together with
 * the messages they log. The fixture installs a recording device and resets once-only messages,
 * and Make builds a texture whose bytes start as 0xCD. That fill tells an untouched byte from a
 * written one, which is how refused calls are shown to change nothing. Calls that read back from
 * the device are checked through what the recording device noted. Source mip selection and
 * extraction through the Texture base class come last.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/Testing/GraphicsCapsPresets.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace Texture2DPixelTesting
{
using ObjectModelTesting::ObjectModelTest;

// Ties the caps preset, the recording device and the run time to the length of one test. Tests are
// independent of each other because the log state and the device are fresh each time.
class Texture2DPixelTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetGfxDevice(&m_Device);
        // Once-only messages are kept from run-time initialisation on.
        m_StartedRuntime = !IsRuntimeInitialized();
        RuntimeInitialize();
        // A once-only message logged by an earlier test would otherwise stay silent here, and a
        // test that counts it would see 0 instead of 1.
        ClearRepeatingLogMessageState();
    }
    void TearDown() override
    {
        ClearRepeatingLogMessageState();
        // The base class is torn down while the recording device is still installed, so device
        // calls made during that step still reach m_Device. Setting the device to null first would
        // take it away too early.
        ObjectModelTest::TearDown();
        SetGfxDevice(nullptr);
        // A run time that was already up before SetUp belongs to someone else and stays up.
        if (m_StartedRuntime)
            RuntimeCleanup();
    }
    Texture2D* Make(int width, int height, TextureFormat format, int flags = 0)
    {
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetName("pixels");
        // One image, and -1 for the mip count: the full chain when flags ask for mips, a single
        // level otherwise.
        EXPECT_TRUE(texture->InitTexture(width, height, format, flags, 1, -1));
        return texture;
    }

    // Declared before m_Device, so the preset is in force when the device is constructed and is
    // undone after the device is gone.
    ScopedGraphicsCapsPreset m_Caps{GraphicsCapsPreset::kThisHost};
    RecordingGfxDevice m_Device;
    bool m_StartedRuntime = false;
};

TEST_F(Texture2DPixelTest, GetPixelOnAnUnreadableTextureLogsOnceAndGivesWhite)
{
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32);
    texture->SetIsReadable(false);
    // Readability has to be cleared before the upload, since it is the upload that drops the
    // pixels of an unreadable texture.
    texture->UploadTexture(false);
    ASSERT_TRUE(texture->GetPixelData().empty()) << "an unreadable texture drops its pixels after the upload";
    CapturedLog log;
    // Two calls, so that the count of 1 below shows the message is held back the second time while
    // the white fallback is still returned.
    for (int i = 0; i < 2; ++i)
    {
        const ColorRGBAf color = texture->GetPixel(0, 1, 1);
        EXPECT_EQ(color.r, 1.0f);
        EXPECT_EQ(color.a, 1.0f);
    }
    EXPECT_EQ(log.Count("Texture 'pixels' is not readable, the texture memory can not be accessed from scripts."), 1u)
        << log.Text();
}

TEST_F(Texture2DPixelTest, AnUndefinedImageIsNamedWithTheValidRange)
{
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32);
    CapturedLog log;
    // The first argument is the image index. The texture has one image, so index 1 is just past
    // the end and the message gives the range 0 - 0.
    texture->SetPixel(1, 0, 0, ColorRGBAf(0, 0, 0, 0));
    EXPECT_TRUE(log.Contains("SetPixel called on an undefined image (valid values are 0 - 0")) << log.Text();
    EXPECT_EQ(texture->GetPixelData()[0], 0xCD) << "nothing written";
    // Image 0, x 1, y 0: at four bytes a pixel the red byte lands at offset 4 and the green one at
    // 5.
    texture->SetPixel(0, 1, 0, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(texture->GetPixelData()[4], 255);
    EXPECT_EQ(texture->GetPixelData()[5], 0);
}

TEST_F(Texture2DPixelTest, SetPixels32TakesOnlyAWholeLevelOrABlockInside)
{
    Texture2D* texture = Make(10, 10, kTexFormatRGBA32);
    const std::vector<ColorRGBA32> pixels(100, ColorRGBA32(1, 2, 3, 4));
    CapturedLog log;
    // The level holds 10 x 10 = 100 pixels. A count of 50 is refused without a message rather than
    // written in part.
    texture->SetPixels32(0, pixels.data(), 50);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(texture->GetPixelData()[0], 0xCD) << "a wrong count changes nothing";
    // Columns 8 to 10 do not fit a width of 10. The byte checked is that of pixel (8, 8), which
    // lies inside the texture, so this also shows the block is not clipped to the part that would
    // fit.
    texture->SetPixels32(8, 8, 3, 3, 0, pixels.data());
    EXPECT_EQ(texture->GetPixelData()[(8 * 10 + 8) * 4], 0xCD) << "a block past the edge changes nothing";
    // 8 + 2 = 10 just fits. The byte checked next is offset 399, the alpha of the last pixel, so
    // the block's far corner was written.
    texture->SetPixels32(8, 8, 2, 2, 0, pixels.data());
    EXPECT_EQ(texture->GetPixelData()[(9 * 10 + 9) * 4 + 3], 4);
    texture->SetPixels32(0, pixels.data(), 100);
    EXPECT_EQ(texture->GetPixelData()[2], 3);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(Texture2DPixelTest, ABlockWhoseCornerPlusSizeWouldWrapChangesNothing)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case
    {
        int x, y, width, height;
    };
    // In each case a corner plus a size goes past the largest int. A sum such as kMax + 1 that
    // wrapped to a negative number would pass a plain comparison with 10, so the bounds check must
    // not depend on that sum.
    const Case cases[] = {{kMax, 0, 1, 1}, {0, kMax, 1, 1}, {1, 0, kMax, 1}, {0, 1, 1, kMax}, {kMax, kMax, kMax, kMax}};
    const std::vector<ColorRGBA32> pixels(100, ColorRGBA32(1, 2, 3, 4));
    for (const Case& c : cases)
    {
        Texture2D* texture = Make(10, 10, kTexFormatRGBA32);
        texture->SetPixels32(c.x, c.y, c.width, c.height, 0, pixels.data());
        const std::vector<uint8_t>& bytes = texture->GetPixelData();
        // 10 x 10 pixels of four bytes are 400 bytes, and all of them must still hold the fill.
        EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + 400, 0xCD), 400)
            << c.x << "," << c.y << " " << c.width << "x" << c.height;
    }
}

// A whole level goes through the direct copy or byte rotation for the 32-bit formats and
// through the blitter otherwise; a block always goes through the blitter. Both must leave the
// same bytes, whatever the level's width (odd widths leave a tail after any wide steps).
TEST_F(Texture2DPixelTest, AWholeLevelWritesWhatTheSameColoursWrittenAsABlockWrite)
{
    for (const TextureFormat format : {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatBGRA32, kTexFormatRGB24})
    {
        // 37 is two steps of 16 and a tail of 5, 16 has no tail, and 1, 3 and 7 are shorter than a
        // step of 16.
        for (const int width : {1, 3, 7, 16, 37})
        {
            const int height = 5;
            std::vector<ColorRGBA32> pixels;
            // The colour bytes wrap from pixel 64 on (64 * 4 + 1 is stored as 1), but alpha falls
            // by one per pixel. With at most 37 * 5 = 185 pixels no two are alike, so a swapped or
            // shifted pixel shows in the formats that keep alpha.
            for (int i = 0; i < width * height; ++i)
                pixels.emplace_back(uint8_t(i * 4 + 1), uint8_t(i * 4 + 2), uint8_t(i * 4 + 3), uint8_t(255 - i));
            Texture2D* whole = Make(width, height, format);
            Texture2D* block = Make(width, height, format);
            whole->SetPixels32(0, pixels.data(), width * height);
            block->SetPixels32(0, 0, width, height, 0, pixels.data());
            EXPECT_EQ(whole->GetPixelData(), block->GetPixelData()) << "format " << format << ", width " << width;
            if (format == kTexFormatARGB32)
            {
                const std::vector<uint8_t>& bytes = whole->GetPixelData();
                // Guards the iterator range of four bytes below.
                ASSERT_GE(bytes.size(), 4u);
                // Pixel 0 is red 1, green 2, blue 3, alpha 255. This pins the absolute order,
                // which the comparison of the two textures alone would miss if both paths were
                // wrong in the same way.
                EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4)),
                          (std::vector<uint8_t>{255, 1, 2, 3}))
                    << "alpha first, then red, green and blue";
            }
        }
    }
}

TEST_F(Texture2DPixelTest, GetPixels32NamesTheBufferItNeeds)
{
    struct Case
    {
        int width, height;
        TextureFormat format;
        int mip, capacity;
        const char* message; // "" when the buffer is large enough
    };
    // The capacity counts pixels, not bytes. Each size is tried just or well below the need, then
    // at exactly the need: 10 x 10 = 100 and 16 x 16 = 256.
    const Case cases[] = {
        {10, 10, kTexFormatRGBA32, 0, 50, "insufficent pixel buffer size (50), must be at least 10 x 10"},
        {10, 10, kTexFormatRGBA32, 0, 100, ""},
        // Mip 3 of 64x64 is 8x8, raised to the format's minimum of 16.
        {64, 64, kTexFormatPVRTC_RGBA2, 3, 255, "insufficent pixel buffer size (255), must be at least 16 x 16"},
        {64, 64, kTexFormatPVRTC_RGBA2, 3, 256, ""},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = Make(c.width, c.height, c.format, Texture2D::kInitMipMaps);
        std::vector<ColorRGBA32> output(static_cast<size_t>(c.capacity));
        CapturedLog log;
        const bool got = texture->GetPixels32(c.mip, output.data(), c.capacity);
        // With a large enough buffer only the absence of the size message is checked, not the
        // result, because a block format may still fail for want of a decoder.
        if (*c.message)
        {
            EXPECT_FALSE(got);
            EXPECT_TRUE(log.Contains(std::string("GetPixels32 failed: ") + c.message)) << log.Text();
        }
        else
            EXPECT_FALSE(log.Contains("insufficent")) << c.format << " " << log.Text();
    }
}

TEST_F(Texture2DPixelTest, ReadPixelsClipsAndRefusesWhatItCannotRead)
{
    struct Case
    {
        TextureFormat format;
        int x, y, destX, destY;
        const char* message;
        int readWidth, readHeight; // 0: nothing read
    };
    // A 10 x 10 read into an 8 x 8 texture. From destination 5 there is room for 8 - 5 = 3 pixels
    // a side. A source corner of (-2, -4) loses 2 columns and 4 rows, leaving 8 x 6 read from (0,
    // 0), and destX stays 0. Destination 8 leaves no room at all.
    const Case cases[] = {
        {kTexFormatAlpha8, 0, 0, 5, 5, "", 3, 3},
        {kTexFormatARGB32, 0, 0, 5, 5, "", 3, 3},
        {kTexFormatAlpha8, -2, -4, 0, 0, "", 8, 6},
        {kTexFormatAlpha8, 0, 0, 8, 0, "Trying to read pixels out of bounds", 0, 0},
        {kTexFormatRGBA32, 0, 0, 0, 0, "Unsupported texture format for ReadPixels", 0, 0},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = Make(8, 8, c.format);
        // The device outlives the loop, so the readbacks of the previous case are dropped before
        // the count is checked.
        m_Device.readbacks.clear();
        CapturedLog log;
        texture->ReadPixels(0, c.x, c.y, 10, 10, c.destX, c.destY, false, false);
        if (*c.message)
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        else
            EXPECT_EQ(log.Text(), "");
        if (c.readWidth == 0)
        {
            EXPECT_TRUE(m_Device.readbacks.empty());
            continue;
        }
        ASSERT_EQ(m_Device.readbacks.size(), 1u);
        const auto& read = m_Device.readbacks[0];
        EXPECT_EQ(read.x, 0);
        EXPECT_EQ(read.y, 0);
        EXPECT_EQ(read.width, c.readWidth);
        EXPECT_EQ(read.height, c.readHeight);
        EXPECT_EQ(read.destX, c.destX);
        EXPECT_EQ(read.format, c.format);
    }
}

TEST_F(Texture2DPixelTest, ReadPixelsFlippedTurnsTheWrittenRectangleUpsideDown)
{
    Texture2D* texture = Make(1, 2, kTexFormatAlpha8);
    m_Device.readbackColor = 0x11000000u; // alpha 0x11
    // The first true asks for the flip. Only one row is written, so turning it over leaves it in
    // row 0; flipping the whole image instead would put 0x11 in the second byte.
    texture->ReadPixels(0, 0, 0, 1, 1, 0, 0, true, false);
    EXPECT_EQ(texture->GetPixelData(), (std::vector<uint8_t>{0x11, 0xCD}));
    m_Device.readbackColor = 0x22000000u;
    // Now both rows are read, and row 0 loses the 0x11 from before.
    texture->ReadPixels(0, 0, 0, 1, 2, 0, 0, true, false);
    EXPECT_EQ(texture->GetPixelData(), (std::vector<uint8_t>{0x22, 0x22}));
}

TEST_F(Texture2DPixelTest, RawDataMustCoverTheWholeImage)
{
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32, Texture2D::kInitMipMaps);
    // The size covers the mip chain: 64 + 16 + 4 = 84 bytes for 4 x 4, 2 x 2 and 1 x 1.
    const size_t imageSize = static_cast<size_t>(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32));
    std::vector<uint8_t> raw(imageSize, 0x5A);
    // One byte short is refused before anything is copied, so byte 0 keeps its fill.
    EXPECT_FALSE(texture->LoadRawTextureData(raw.data(), imageSize - 1));
    EXPECT_EQ(texture->GetPixelData()[0], 0xCD);
    EXPECT_TRUE(texture->LoadRawTextureData(raw.data(), imageSize));
    EXPECT_EQ(texture->GetPixelData(), raw);
}

TEST_F(Texture2DPixelTest, EncodingRefusesCompressedFormats)
{
    Texture2D* compressed = Make(8, 8, kTexFormatDXT1);
    dynamic_array<uint8_t> png;
    CapturedLog log;
    EXPECT_FALSE(compressed->EncodeToPNG(png));
    EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float "
                             "formats"))
        << log.Text();
    Texture2D* plain = Make(8, 8, kTexFormatRGBA32);
    EXPECT_TRUE(plain->EncodeToPNG(png));
    ASSERT_GT(png.size(), 8u);
    // A PNG file begins with an eight-byte signature whose second to fourth bytes spell PNG.
    EXPECT_EQ(png[1], 'P');
}

TEST_F(Texture2DPixelTest, AWriteLeavesTheBlockAnUploadStillHoldsUnchanged)
{
    Texture2D* texture = Make(2, 2, kTexFormatRGBA32);
    SharedTextureData* inFlight = texture->GetSharedTextureData();
    // Stands in for an upload that still reads the block. With two holders, the next write has to
    // move the texture to a block of its own.
    inFlight->AddRef();
    const std::vector<ColorRGBA32> red(4, ColorRGBA32(255, 0, 0, 255));
    texture->SetPixels32(0, red.data(), 4);
    EXPECT_NE(texture->GetSharedTextureData(), inFlight);
    EXPECT_EQ(inFlight->GetBytes()[0], 0xCD) << "the upload's bytes were changed under it";
    EXPECT_EQ(texture->GetPixelData()[0], 255);
    // The texture gave up its reference when it changed blocks, so only the one taken above is
    // left.
    EXPECT_EQ(inFlight->GetRefCount(), 1);
    inFlight->Release();
}

TEST(TextureBlitMip, SourceMipFollowsTheLargerRatio)
{
    struct Case
    {
        int sw, sh, dw, dh, mip;
    };
    // 256 to 64 is a ratio of 4, which is two halvings. 256 x 64 to 64 x 64 has ratios 4 and 1,
    // and the larger gives mip 2. Enlarging 100 x 60 stays at level 0, and 64 to 1 takes six
    // halvings.
    const Case cases[] = {{256, 256, 64, 64, 2}, {256, 64, 64, 64, 2}, {100, 60, 128, 64, 0}, {64, 64, 1, 1, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(SourceMipLevelForBlit(c.sw, c.sh, c.dw, c.dh), c.mip) << c.sw << "x" << c.sh;
}
// Atlas packing and the script's reads go through the base class: a 2D texture answers with its
// own pixels from the level that covers the destination, a render texture has none to give.
TEST_F(Texture2DPixelTest, ExtractingThroughTheBaseClassReadsTheLevelThatCoversTheDestination)
{
    Texture2D* texture = Make(8, 8, kTexFormatRGBA32, Texture2D::kInitMipMaps);
    const std::vector<ColorRGBA32> level0(64, ColorRGBA32(255, 0, 0, 255));
    const std::vector<ColorRGBA32> level1(16, ColorRGBA32(0, 255, 0, 255));
    texture->SetPixels32(0, level0.data(), 64);
    // The first argument is the mip level here. Level 1 of 8 x 8 is 4 x 4, hence 16 pixels,
    // exactly the size of the destination below.
    texture->SetPixels32(1, level1.data(), 16);
    const Texture& base = *texture;

    struct Case
    {
        bool chooseMip;
        ColorRGBA32 expected;
    };
    // Without mip choice the red level 0 is scaled down, and since it is one flat colour the
    // result is red. With it, the green level 1 is read.
    for (const Case& c : {Case{false, ColorRGBA32(255, 0, 0, 255)}, Case{true, ColorRGBA32(0, 255, 0, 255)}})
    {
        std::vector<ColorRGBA32> out(16);
        // 16 is the row length in bytes: four pixels of four bytes.
        ImageReference destination(4, 4, 16, kTexFormatRGBA32, out.data());
        ASSERT_TRUE(base.ExtractImageImpl(&destination, ImageReference::BLIT_COPY, c.chooseMip, 0));
        EXPECT_EQ(out[5], c.expected) << "choose mip " << c.chooseMip;
    }

    auto* target =
        static_cast<Texture*>(Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<ColorRGBA32> out(16);
    ImageReference destination(4, 4, 16, kTexFormatRGBA32, out.data());
    EXPECT_FALSE(target->ExtractImageImpl(&destination, ImageReference::BLIT_COPY, false, 0));
}
} // namespace Texture2DPixelTesting
