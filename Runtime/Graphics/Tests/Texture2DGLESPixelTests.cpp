// A 2D texture's whole road on Mesa: pixels set from code, uploaded by Apply, drawn over the
// whole target by a textured program, and read back into a texture by ReadPixels.
#include "Platform/Camera/ImageDecode.h"
#include "PlatformDependent/iPhonePlayer/Testing/QRImages.h"
#include "PlatformDependent/iPhonePlayer/ZbarLib.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/PixelWords.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace Texture2DGLESPixelTesting
{
// The target and the full-size textures share these dimensions, so one texel falls on one pixel
// and images can be compared byte for byte.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Each test draws a texture on a real OpenGL ES 3 device and compares what comes back. The fixture
// owns the textures and the device, and a machine without such a context skips the tests.
class Texture2DGLESPixelTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // A skip in SetUp leaves out the test body, but gtest still runs TearDown, so the clean-up
        // there also has to work when the device did not start.
        if (!gles.Start(kGfxLevelES3, false, kWidth, kHeight))
            GTEST_SKIP() << "no OpenGL ES 3 context";
        // Neither the depth test nor the winding of the triangles may then drop any part of the
        // full-target quad.
        gles.DisableDepthAndCulling();
    }
    void TearDown() override
    {
        // The order matters: the textures go while the device they were uploaded to still runs,
        // and the object model that destroys them stops last.
        DestroyTextures();
        gles.Stop();
        ObjectModelTest::TearDown();
    }
    void DestroyTextures()
    {
        for (Texture2D* texture : m_Textures)
            DestroySingleObject(texture);
        // Emptying the list lets a test call this early; the call in TearDown then finds nothing
        // left to destroy twice.
        m_Textures.clear();
    }
    Texture2D* Make(int width, int height, TextureFormat format)
    {
        auto* texture = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        EXPECT_TRUE(texture->InitTexture(width, height, format, 0, 1, 1));
        // Nearest filtering returns one texel unchanged, where blending neighbours would spoil the
        // exact comparisons.
        texture->SetFilterMode(kTexFilterNearest);
        // The list owns the texture from here on, so tests must not destroy the returned pointer
        // themselves.
        m_Textures.push_back(texture);
        return texture;
    }
    // Draws the texture over the whole target, texel centres on pixel centres.
    void DrawFullTarget(const Texture2D& texture)
    {
        // One source holds both stages, chosen by the VERTEX and FRAGMENT macros. UVs come from
        // the position: -1 * 0.5 + 0.5 = 0 at the left and bottom edges, and 1 at the right and
        // top.
        RealGfxDeviceGLES::Program& program = gles.Build(
            "#version 300 es\n"
            "#ifdef VERTEX\nin vec4 _glesVertex;\nout highp vec2 uv;\n"
            "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
            "#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nin highp vec2 uv;\nout highp vec4 color;\n"
            "void main() { color = texture(_MainTex, uv); }\n#endif\n");
        // The program above has no _Color uniform, so these zeros do not affect what is drawn.
        const float none[4] = {};
        const std::vector<unsigned char> values = RealGfxDeviceGLES::Values(program, "_Color", none);
        gles.device->SetShaders(program.program.get(), &program.params, values.data());
        GfxTextureParam param;
        param.texture = texture.GetTextureID();
        gles.device->SetTextures(kShaderFragment, 1, &param);
        // Corners as x, y, z in clip space: bottom left, bottom right, top left, top right.
        gles.DrawCorners(program, {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0});
    }

    RealGfxDeviceGLES gles;
    std::vector<Texture2D*> m_Textures;
};

TEST_F(Texture2DGLESPixelTest, AFrameAppliedDrawnAndReadBackEqualsItsPixels)
{
    // The casts keep the low byte, so the pattern repeats every 256 pixels: the pixel (300, 10)
    // holds red 44, green 10 and blue 38.
    std::vector<ColorRGBA32> frame(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            frame[static_cast<size_t>(y) * kWidth + x] =
                ColorRGBA32(static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y), 255);
    Texture2D* source = Make(kWidth, kHeight, kTexFormatRGBA32);
    source->SetPixels32(0, frame.data(), static_cast<int>(frame.size()));
    source->Apply(false, false);
    ASSERT_TRUE(source->IsUploaded());
    DrawFullTarget(*source);

    // The target puts alpha first while the source puts it last, so the read also has to reorder
    // the bytes. GetPixels32 gives colours in one order for both formats.
    Texture2D* target = Make(kWidth, kHeight, kTexFormatARGB32);
    CapturedLog log;
    target->ReadPixels(0, 0, 0, kWidth, kHeight, 0, 0, false, false);
    EXPECT_EQ(log.Text(), "");
    std::vector<ColorRGBA32> back(frame.size());
    ASSERT_TRUE(target->GetPixels32(0, back.data(), static_cast<int>(back.size())));
    // Counting the differences gives one failure for the whole image instead of up to 307200.
    size_t differing = 0;
    for (size_t i = 0; i < frame.size(); ++i)
        differing += std::memcmp(&frame[i], &back[i], 4) != 0 ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "first pixel read " << int(back[1].r) << "," << int(back[1].g);
    EXPECT_EQ(gles.DrainGLErrors(), 0u);
}

TEST_F(Texture2DGLESPixelTest, AStreamedTextureArrivesThroughTheUploadRingAndSamplesItsPixels)
{
    // The resource file is read through the run time's file system, on the file-read thread.
    const bool startedRuntime = !IsRuntimeInitialized();
    // The flag is read before this call, so the end of the test shuts the run time down only if it
    // was started here.
    RuntimeInitialize();
    // Asked after RuntimeInitialize, so a manager that was already running by then is left alone
    // at the end.
    const bool startedReads = !IsAsyncReadManagerRunning();
    if (startedReads)
        InitializeAsyncReadManager();
    const char* kFile = "texture2d_async_stream_test.resS";
    constexpr uint32_t kOffset = 48;
    const size_t size = static_cast<size_t>(kWidth) * kHeight * 4;
    // The 48 bytes ahead of the pixels are filler. A read that ignored the offset would begin with
    // them and move the image by 48 / 4 = 12 pixels.
    std::vector<uint8_t> file(kOffset + size, 0xEE);
    for (size_t i = 0; i < size; i += 4)
    {
        const size_t pixel = i / 4;
        const int x = static_cast<int>(pixel % kWidth), y = static_cast<int>(pixel / kWidth);
        // Three different ramps, each cut to its low byte: the pixel (100, 2) holds 300 - 256 =
        // 44, 2 and 102.
        file[kOffset + i] = static_cast<uint8_t>(x * 3);
        file[kOffset + i + 1] = static_cast<uint8_t>(y);
        file[kOffset + i + 2] = static_cast<uint8_t>(x + y);
        file[kOffset + i + 3] = 255;
    }
    FILE* out = std::fopen(kFile, "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    // Closing flushes the data, which must be in the file before the read thread opens it.
    std::fclose(out);

    Texture2D* streamed = Make(kWidth, kHeight, kTexFormatRGBA32);
    {
        // Released before the run time's clean-up.
        StreamingInfo stream;
        stream.path = kFile;
        stream.offset = kOffset;
        stream.size = static_cast<uint32_t>(size);
        streamed->SetStreamDataForTests(stream);
    }
    // This starts the streamed upload, so the stream's path, offset and size have to be set first.
    streamed->AwakeFromLoad(kDidLoadFromDisk);
    AsyncUploadManager& manager = GetAsyncUploadManager();
    const AsyncFence fence = manager.GetAsyncFence(*streamed);
    ASSERT_NE(fence.instruction, nullptr);
    // The file is read on another thread, but the fence stays open until the sync below is called
    // with the device.
    EXPECT_FALSE(manager.HasCompleted(fence));
    EXPECT_TRUE(streamed->GetPixelData().empty()); // no CPU pixels on the way
    // Returns once the fence has completed; drawing before that would sample a texture whose
    // pixels have not arrived.
    manager.SyncAsyncResourceUpload(*gles.device, fence, 4);
    EXPECT_TRUE(manager.HasCompleted(fence));
    DrawFullTarget(*streamed);

    Texture2D* target = Make(kWidth, kHeight, kTexFormatARGB32);
    target->ReadPixels(0, 0, 0, kWidth, kHeight, 0, 0, false, false);
    std::vector<ColorRGBA32> back(static_cast<size_t>(kWidth) * kHeight);
    ASSERT_TRUE(target->GetPixels32(0, back.data(), static_cast<int>(back.size())));
    size_t differing = 0;
    // The file stores red, green, blue, alpha in the memory order of ColorRGBA32, so the bytes
    // after the offset compare directly.
    for (size_t i = 0; i < back.size(); ++i)
        differing += std::memcmp(&file[kOffset + i * 4], &back[i], 4) != 0 ? 1 : 0;
    // Pixel 1 is x = 1, y = 0 and should read 3, 0, 1.
    EXPECT_EQ(differing, 0u) << "pixel 1 read " << int(back[1].r) << "," << int(back[1].g) << "," << int(back[1].b);
    EXPECT_EQ(gles.DrainGLErrors(), 0u);

    // Taken down from the user to the source: textures, upload manager, open files, then the file
    // itself, since some platforms refuse to delete an open file.
    DestroyTextures();
    manager.Reset();
    AsyncReadForceCloseAllFiles();
    std::remove(kFile);
    // What the test started is stopped in reverse order, reads before the run time.
    if (startedReads)
        CleanupAsyncReadManager();
    if (startedRuntime)
        RuntimeCleanup();
}

TEST_F(Texture2DGLESPixelTest, ATextureRedOnTopLandsInTheTopRows)
{
    // Rows are kept bottom first: the last row is the top of the picture.
    Texture2D* source = Make(4, 4, kTexFormatRGBA32);
    std::vector<ColorRGBA32> pixels(16, ColorRGBA32(0, 255, 0, 255));
    // Row 3 of 4 is the last one, entries 12 to 15.
    for (int x = 0; x < 4; ++x)
        pixels[3 * 4 + x] = ColorRGBA32(255, 0, 0, 255);
    source->SetPixels32(0, pixels.data(), 16);
    source->Apply(false, false);
    DrawFullTarget(*source);

    Texture2D* target = Make(kWidth, kHeight, kTexFormatRGB24);
    target->ReadPixels(0, 0, 0, kWidth, kHeight, 0, 0, false, false);
    std::vector<ColorRGBA32> back(static_cast<size_t>(kWidth) * kHeight);
    ASSERT_TRUE(target->GetPixels32(0, back.data(), static_cast<int>(back.size())));
    // Each texel covers 160 x 120 pixels, so column 10 of the last row is well inside a red texel,
    // and entry 10 of the first row inside a green one.
    const ColorRGBA32 top = back[static_cast<size_t>(kHeight - 1) * kWidth + 10];
    const ColorRGBA32 bottom = back[10];
    EXPECT_EQ(top.r, 255);
    EXPECT_EQ(top.g, 0);
    EXPECT_EQ(bottom.r, 0);
    EXPECT_EQ(bottom.g, 255);
    // Flipped, the red quarter is read into the bottom rows instead.
    target->ReadPixels(0, 0, 0, kWidth, kHeight, 0, 0, true, false);
    ASSERT_TRUE(target->GetPixels32(0, back.data(), static_cast<int>(back.size())));
    EXPECT_EQ(back[10].r, 255);
}
// The QR road: an image-folder camera's frame (a PNG file decoded to BGRA, rows top-down) is
// copied into a texture the way the login screen does, drawn, read back and decoded.
// The scan texture's level (alpha first in memory) written whole from colours, by eight-pixel
// shuffles and pixel by pixel: both uploads draw the colours given, pixel for pixel.
TEST_F(Texture2DGLESPixelTest, AnAlphaFirstTextureWrittenWholeDrawsTheColoursGiven)
{
    // Red across, green up, blue in a checkerboard of 80 x 60 cells, alpha opaque.
    std::vector<ColorRGBA32> frame(static_cast<size_t>(kWidth) * kHeight);
    // Red and green reach exactly 255 at the far edges without wrapping. Blue changes with each
    // cell: (80, 0) is in an odd cell and gets 255, (80, 60) in an even one and gets 0.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            frame[static_cast<size_t>(y) * kWidth + x] =
                ColorRGBA32(static_cast<uint8_t>(x * 255 / (kWidth - 1)), static_cast<uint8_t>(y * 255 / (kHeight - 1)),
                            ((x / 80 + y / 60) % 2) != 0 ? 255 : 0, 255);
    // The call returns the earlier setting, which is put back after the loop so that later tests
    // run with it.
    const bool wideBefore = PixelWords::AllowWideShuffles(true);
    for (const bool wide : {true, false})
    {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        PixelWords::AllowWideShuffles(wide);
        Texture2D* texture = Make(kWidth, kHeight, kTexFormatARGB32);
        // The colours have alpha last and the texture has it first, so all four bytes of a pixel
        // move. The setting above chooses how that is done, and the result must not depend on it.
        texture->SetPixels32(0, frame.data(), static_cast<int>(frame.size()));
        texture->Apply(false, false);
        ASSERT_TRUE(texture->IsUploaded());
        DrawFullTarget(*texture);
        // Read straight from the device rather than through ReadPixels, so a mistake in the
        // texture's own read conversion cannot hide one in the write.
        const std::vector<RealGfxDeviceGLES::Pixel> back = gles.Read(kWidth, kHeight);
        ASSERT_EQ(back.size(), frame.size());
        size_t differing = 0;
        for (size_t i = 0; i < frame.size(); ++i)
            differing += std::memcmp(&frame[i], back[i].data(), 4) != 0 ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "pixel (1, 0) reads " << RealGfxDeviceGLES::Text(back[1]);
        KeepPNG(back, kWidth, kHeight, wide ? "argb-scan-wide.png" : "argb-scan-narrow.png");
        EXPECT_EQ(gles.DrainGLErrors(), 0u);
        // The next pass starts with a texture of its own and cannot draw what this one uploaded.
        DestroyTextures();
    }
    PixelWords::AllowWideShuffles(wideBefore);
}

TEST_F(Texture2DGLESPixelTest, ACameraFrameThroughATextureDecodesToItsText)
{
    const std::string text = "orvane-qr-road 0123456789";
    const TestImage code = QRTestImage(text, 4, kWidth, kHeight);
    // The folder's file: the picture as a PNG (images keep their rows bottom first).
    Image picture(kWidth, kHeight, kTexFormatRGBA32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // The test image has its top row first and blue first, so row 0 goes to row 479 of the
            // picture and red and blue change places.
            const uint8_t* bgra = &code.pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
            uint8_t* rgba = picture.GetPixel(x, kHeight - 1 - y);
            rgba[0] = bgra[2], rgba[1] = bgra[1], rgba[2] = bgra[0], rgba[3] = bgra[3];
        }
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToPNGBuffer(picture, png));
    CaptureFrame frame;
    std::string error;
    ASSERT_TRUE(ImageDecode::DecodeToBGRA(png.data(), png.size(), frame, error)) << error;

    // The frame's pixels, bottom row first, into the texture.
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // Rows are stepped by bytesPerRow, because a decoded frame's rows may be longer than
            // its width times four.
            const uint8_t* bgra = &frame.pixels[static_cast<size_t>(y) * frame.bytesPerRow + x * 4];
            pixels[static_cast<size_t>(kHeight - 1 - y) * kWidth + x] = ColorRGBA32(bgra[2], bgra[1], bgra[0], bgra[3]);
        }
    Texture2D* camera = Make(kWidth, kHeight, kTexFormatRGBA32);
    camera->SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    camera->Apply(false, false);
    DrawFullTarget(*camera);
    Texture2D* screen = Make(kWidth, kHeight, kTexFormatARGB32);
    screen->ReadPixels(0, 0, 0, kWidth, kHeight, 0, 0, false, false);
    std::vector<ColorRGBA32> back(pixels.size());
    ASSERT_TRUE(screen->GetPixels32(0, back.data(), static_cast<int>(back.size())));
    // The comparison covers alpha as well. It separates a fault on the way through the texture
    // from one in the decoder, which is tried next.
    EXPECT_EQ(std::memcmp(back.data(), pixels.data(), back.size() * 4), 0) << "the frame reads back exactly";

    // The decoder takes BGRA rows top-down.
    std::vector<uint8_t> bgra(back.size() * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // Undoes the flip made for the texture: output row 0 comes from row 479.
            const ColorRGBA32& c = back[static_cast<size_t>(kHeight - 1 - y) * kWidth + x];
            uint8_t* out = &bgra[(static_cast<size_t>(y) * kWidth + x) * 4];
            out[0] = c.b, out[1] = c.g, out[2] = c.r, out[3] = c.a;
        }
    std::vector<uint8_t> decoded(kDecodeOutSize, 0);
    const int32_t length = Decode(kWidth, kHeight, bgra.data(), static_cast<int32_t>(bgra.size()), decoded.data());
    // The length must match before that many bytes are taken from the buffer as text; the string
    // is built from the count and needs no terminator.
    ASSERT_EQ(length, static_cast<int32_t>(text.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoded.data()), text.size()), text);
}
} // namespace Texture2DGLESPixelTesting
