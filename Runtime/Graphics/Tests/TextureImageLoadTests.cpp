/*
 * Exercises the path from PNG and JPEG bytes to images and textures, and back through the
 * encoders. Fixtures come from the project's own encoders or from libpng and libjpeg directly, and
 * some are then patched by byte offset into broken, oversized or scan-heavy files. DecodePNGOrJPEG
 * returns an image or null, while LoadMemoryBufferIntoTexture and the download handler show an
 * error picture for bytes that do not decode. Images hold the bottom row first and files the top
 * row first; PNGs decode to ARGB32 and JPEGs to RGB24, which the expected bytes rely on.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// A 2 x 2 image, bottom row first: red, green / blue, half-transparent white.
Image TwoByTwo()
{
    Image image(2, 2, kTexFormatRGBA32);
    const uint8_t pixels[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
    for (int i = 0; i < 4; ++i)
        std::memcpy(image.GetPixel(i % 2, i / 2), pixels[i], 4);
    return image;
}

// Encodes through a temporary file, which also runs ConvertImageToPNGFile. mkstemp both picks a
// unique name and creates the file; the descriptor is closed at once because the encoder and the
// stream open it by path.
std::vector<uint8_t> PNGBytes(const Image& image)
{
    char path[] = "/tmp/texture-load-XXXXXX";
    int fd = mkstemp(path);
    close(fd);
    EXPECT_TRUE(ConvertImageToPNGFile(image, path));
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    unlink(path);
    return bytes;
}

// A solid grey JPEG: lossy, so only a solid colour comes back exactly enough to check.
std::vector<uint8_t> GreyJPEG(int width, int height)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer and replaces it as it grows, so out and size hold their final
    // values only after jpeg_finish_compress, and the caller frees it.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space and input_components already set, and resets the other parameters, so
    // the quality comes after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3, 128);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    free(out);
    return bytes;
}

// A PNG written by libpng itself. Rows are given top first, as the file stores them.
struct PNGSpec
{
    // The defaults describe a plain 2 x 2, 8-bit RGB file; a test changes only what it is about.
    int width = 2, height = 2;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_color> palette;
    // One alpha byte per palette entry, written as the tRNS chunk; empty leaves the chunk out.
    std::vector<uint8_t> transparency;
    // Zero means no gAMA chunk.
    double gamma = 0.0;
};

void AppendPNGBytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

std::vector<uint8_t> WritePNG(const PNGSpec& spec)
{
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by a longjmp back to here, so a bad spec ends as a test failure and
    // empty bytes.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the fixture";
        return {};
    }
    png_set_write_fn(png, &bytes, &AppendPNGBytes, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
    if (spec.gamma > 0.0)
        png_set_gAMA(png, info, spec.gamma);
    // Writes the chunks that come before the pixels, so palette, transparency and gamma have to be
    // set by now.
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const std::vector<uint8_t>& row : spec.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

using Bytes = std::vector<uint8_t>;

Bytes PixelOf(const Image& image, int x, int y)
{
    const uint8_t* p = image.GetPixel(x, y);
    return Bytes(p, p + image.GetBytesPerPixel());
}

TEST(TextureImageLoad, PNGsDecodeToARGB32WithTheBottomRowFirst)
{
    struct Case
    {
        const char* what;
        PNGSpec spec;
        Bytes top;    // the file's first pixel, as ARGB32
        Bytes bottom; // the file's last row's first pixel
    };
    PNGSpec rgb;
    rgb.rows = {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 9, 9, 9}};
    PNGSpec grey;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    grey.rows = {{77, 78}, {200, 201}};
    PNGSpec greyAlpha;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.rows = {{10, 20, 30, 40}, {50, 60, 70, 80}};
    // The top left pixel is index 0, red with alpha 0, which gives {0, 255, 0, 0}: the colour
    // stays even though it is transparent.
    PNGSpec palette;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 255, 0}};
    palette.transparency = {0, 255}; // entry 0 fully transparent
    palette.rows = {{0, 1}, {1, 0}};
    // Samples are big-endian pairs and only the high byte is kept: 0x1234 gives 0x12 and 0xFE00
    // gives 0xFE. Rounded scaling would turn 0xFE00 into 65024 / 257 = 253, or 0xFD.
    PNGSpec sixteen;
    sixteen.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    sixteen.bitDepth = 16;
    sixteen.rows = {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0},
                    {0xFE, 0x00, 0x01, 0x00, 0x80, 0x00, 0x40, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}};
    PNGSpec interlaced = rgb;
    interlaced.interlaced = true;
    PNGSpec oneBit;
    oneBit.colorType = PNG_COLOR_TYPE_GRAY;
    oneBit.bitDepth = 1;
    // The highest bit is the leftmost pixel: 0x80 starts with 1, widened to 255, and 0x40 starts
    // with 0.
    oneBit.rows = {{0x80}, {0x40}};
    const Case cases[] = {
        {"RGB", rgb, {255, 255, 0, 0}, {255, 0, 0, 255}},
        {"grey: equal channels, opaque", grey, {255, 77, 77, 77}, {255, 200, 200, 200}},
        {"grey with alpha", greyAlpha, {20, 10, 10, 10}, {60, 50, 50, 50}},
        {"palette with transparency", palette, {0, 255, 0, 0}, {255, 0, 255, 0}},
        {"16 bits reduced to 8", sixteen, {0xFF, 0x12, 0x56, 0x9A}, {0x40, 0xFE, 0x01, 0x80}},
        {"interlaced", interlaced, {255, 255, 0, 0}, {255, 0, 0, 255}},
        {"1-bit grey", oneBit, {255, 255, 255, 255}, {255, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Bytes bytes = WritePNG(c.spec);
        std::unique_ptr<Image> image = DecodePNGOrJPEG(bytes.data(), bytes.size());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetFormat(), kTexFormatARGB32);
        EXPECT_EQ(image->GetWidth(), 2);
        EXPECT_EQ(PixelOf(*image, 0, 1), c.top);
        EXPECT_EQ(PixelOf(*image, 0, 0), c.bottom);
    }
}

TEST(TextureImageLoad, AGammaChunkConvertsToTheScreenGamma)
{
    PNGSpec spec;
    spec.colorType = PNG_COLOR_TYPE_GRAY;
    spec.rows = {{128, 0}, {255, 0}};
    spec.gamma = 1.0; // linear file, shown at 2.0: 128 brightens
    const Bytes bytes = WritePNG(spec);
    std::unique_ptr<Image> image = DecodePNGOrJPEG(bytes.data(), bytes.size());
    ASSERT_NE(image, nullptr);
    // The exponent is 1 / (1.0 * 2.0) = 0.5, so 128 becomes 255 * sqrt(128 / 255), about 181.
    // Index 1 is red in ARGB32, and 255 stays 255 under any exponent.
    EXPECT_GT(image->GetPixel(0, 1)[1], 170);
    EXPECT_EQ(image->GetPixel(0, 0)[1], 255);
}

TEST(TextureImageLoad, JPEGsDecodeToRGB24WithTheBottomRowFirst)
{
    // Neither side is a multiple of the 8-pixel JPEG block, and a row is 9 bytes, so partial
    // blocks and unaligned rows are covered.
    std::vector<uint8_t> bytes = GreyJPEG(3, 5);
    std::unique_ptr<Image> image = DecodePNGOrJPEG(bytes.data(), bytes.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetFormat(), kTexFormatRGB24);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_NEAR(image->GetPixel(x, y)[0], 128, 2);

    // Top 8 rows white, bottom 8 black, encoded by libjpeg directly.
    Image picture(16, 16, kTexFormatRGB24);
    for (int y = 0; y < 16; ++y)
        std::memset(picture.GetPixel(0, y), y < 8 ? 0 : 255, 16 * 3); // row 0 is the bottom
    dynamic_array<uint8_t> jpeg(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToJPGBuffer(picture, jpeg, 95));
    std::unique_ptr<Image> back = DecodePNGOrJPEG(jpeg.data(), jpeg.size());
    ASSERT_NE(back, nullptr);
    // Rows 2 and 13 lie well inside the black and white halves, away from the edge at row 8.
    EXPECT_LT(back->GetPixel(4, 2)[0], 10);
    EXPECT_GT(back->GetPixel(4, 13)[0], 245);
}

TEST(TextureImageLoad, EncodingAndDecodingRoundTrips)
{
    // PNG: exact, in the colour type the format calls for.
    Image rgba = TwoByTwo();
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToPNGBuffer(rgba, png));
    ASSERT_GT(png.size(), 26u);
    // Byte 25 is the header's colour type: 8 bytes of signature, 4 of length, 4 of chunk type, 8
    // of size and 1 of bit depth come before it.
    EXPECT_EQ(png[25], PNG_COLOR_TYPE_RGBA);
    std::unique_ptr<Image> back = DecodePNGOrJPEG(png.data(), png.size());
    ASSERT_NE(back, nullptr);
    for (int i = 0; i < 4; ++i)
    {
        const uint8_t* a = rgba.GetPixel(i % 2, i / 2);
        EXPECT_EQ(PixelOf(*back, i % 2, i / 2), (Bytes{a[3], a[0], a[1], a[2]})) << i;
    }
    Image rgb(3, 2, kTexFormatRGB24);
    for (int i = 0; i < 18; ++i)
        rgb.GetImageData()[i] = static_cast<uint8_t>(i * 13);
    dynamic_array<uint8_t> rgbPNG(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToPNGBuffer(rgb, rgbPNG));
    EXPECT_EQ(rgbPNG[25], PNG_COLOR_TYPE_RGB);
    back = DecodePNGOrJPEG(rgbPNG.data(), rgbPNG.size());
    ASSERT_NE(back, nullptr);
    // Pixel (2, 1) is the sixth, bytes 15 to 17 of the source: 15 * 13 = 195, then 208 and 221,
    // behind an added opaque alpha.
    EXPECT_EQ(PixelOf(*back, 2, 1), (Bytes{255, 195, 208, 221}));
    // A format without a PNG form is converted first: ARGB4444 has alpha, so RGBA.
    Image packed(1, 1, kTexFormatARGB4444);
    // Read as a little-endian word this is 0xF8C3: alpha F, red 8, green C, blue 3. Each nibble
    // times 17 gives 255, 136, 204 and 51.
    packed.GetImageData()[0] = 0xC3;
    packed.GetImageData()[1] = 0xF8;
    dynamic_array<uint8_t> packedPNG(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToPNGBuffer(packed, packedPNG));
    back = DecodePNGOrJPEG(packedPNG.data(), packedPNG.size());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PixelOf(*back, 0, 0), (Bytes{255, 136, 204, 51}));

    // JPEG: within what the quality loses on a smooth gradient.
    Image gradient(32, 16, kTexFormatRGBA32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
        {
            uint8_t* p = gradient.GetPixel(x, y);
            // Alpha 7 has no place in a JPEG and is left out of the comparison below.
            p[0] = static_cast<uint8_t>(x * 8), p[1] = static_cast<uint8_t>(y * 16), p[2] = 100, p[3] = 7;
        }
    for (int quality : {50, 90})
    {
        dynamic_array<uint8_t> jpeg(kMemTempAlloc);
        ASSERT_TRUE(ConvertImageToJPGBuffer(gradient, jpeg, quality));
        back = DecodePNGOrJPEG(jpeg.data(), jpeg.size());
        ASSERT_NE(back, nullptr);
        int worst = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(back->GetPixel(x, y)[c] - gradient.GetPixel(x, y)[c]));
        EXPECT_LE(worst, quality >= 90 ? 12 : 24) << quality;
        // An exact match would suggest that the image never went through JPEG compression.
        EXPECT_GT(worst, 0) << "a lossy round trip";
    }
}

TEST(TextureImageLoad, EncoderErrorsReportFailureWithNothingWritten)
{
    // libjpeg refuses rows longer than 65500 pixels before it reads any.
    const uint8_t row[3] = {};
    dynamic_array<uint8_t> out(kMemTempAlloc);
    struct Sink
    {
        // Totals the bytes handed over, so zero shows that not even a file header was written.
        static void Write(void* user, const void*, size_t size) { *static_cast<size_t*>(user) += size; }
    };
    size_t written = 0;
    // row holds a single pixel while the width says 70000, so the encoder has to refuse before it
    // touches the pixels.
    EXPECT_FALSE(ConvertBufferToJPGBuffer(row, 70000, 1, 0, 75, &written, &Sink::Write));
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(ConvertBufferToPNGBuffer(row, 0, 1, 3, kTexFormatRGB24, &written, &Sink::Write));
    EXPECT_FALSE(ConvertImageToPNGBuffer(Image(), out));
    EXPECT_TRUE(out.empty());
}

TEST(TextureImageLoad, BrokenBytesDoNotDecode)
{
    std::vector<uint8_t> png = PNGBytes(TwoByTwo());
    std::vector<uint8_t> jpeg = GreyJPEG(8, 8);
    std::vector<uint8_t> badCRC = png;
    badCRC[30] ^= 0xFF; // the header chunk's checksum
    std::vector<uint8_t> pngAsJPEG = png;
    // With 0xFF in front, the bytes are taken for a JPEG, and the otherwise intact PNG behind it
    // must not save them.
    pngAsJPEG[0] = 0xFF;
    const std::vector<uint8_t> cases[] = {
        {},
        {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
        std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2),
        std::vector<uint8_t>(png.begin(), png.begin() + 8),
        std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20),
        badCRC,
        pngAsJPEG,
        {0xFF},
        {0x89},
    };
    for (const std::vector<uint8_t>& bytes : cases)
        EXPECT_EQ(DecodePNGOrJPEG(bytes.data(), bytes.size()), nullptr) << bytes.size();
    EXPECT_EQ(DecodePNGOrJPEG(nullptr, 10), nullptr);
}

// Adds nothing to the base; the tests below use this fixture for the object system that
// Object::Produce and instance ids need.
class TextureLoadObjectTest : public ObjectModelTesting::ObjectModelTest
{
};

TEST_F(TextureLoadObjectTest, BytesThatDoNotDecodeGiveTheErrorPictureAndStillSucceed)
{
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_NE(texture, nullptr);
    std::vector<uint8_t> png = PNGBytes(TwoByTwo());
    // The last argument decides whether the pixels stay readable on the CPU: false keeps them so
    // here, and true in the loop below makes IsReadable false.
    EXPECT_TRUE(LoadMemoryBufferIntoTexture(*texture, png.data(), png.size(), 0, false));
    EXPECT_EQ(texture->GetDataWidth(), 2);
    EXPECT_EQ(texture->GetDataFormat(), kTexFormatARGB32);
    EXPECT_TRUE(texture->IsReadable());

    std::vector<uint8_t> notJPEG = png;
    notJPEG[0] = 0xFF; // tried as JPEG only, never as PNG
    const char junk[] = "junk";
    struct Case
    {
        const void* data;
        size_t size;
    };
    // The four cases are bytes of no known format, a null pointer, valid bytes with size 0, and a
    // PNG taken for a JPEG. All go into the same texture, whose former content must give way.
    const Case cases[] = {{junk, sizeof(junk)}, {nullptr, 0}, {png.data(), 0}, {notJPEG.data(), notJPEG.size()}};
    for (const Case& c : cases)
    {
        EXPECT_TRUE(LoadMemoryBufferIntoTexture(*texture, c.data, c.size, 0, true)) << c.size;
        EXPECT_EQ(texture->GetDataWidth(), 8);
        EXPECT_EQ(texture->GetDataHeight(), 8);
        EXPECT_EQ(texture->GetDataFormat(), kTexFormatRGB24);
        EXPECT_EQ(texture->GetPixelData(), Bytes(kDummyErrorImage, kDummyErrorImage + sizeof(kDummyErrorImage)));
        EXPECT_FALSE(texture->IsReadable());
    }
    // The picture: white, with the question mark's dot at the bottom in red.
    EXPECT_EQ(Bytes(kDummyErrorImage, kDummyErrorImage + 3), (Bytes{255, 255, 255}));
    // Byte 9 starts the fourth pixel of the bottom row, at 3 bytes each.
    EXPECT_EQ(Bytes(kDummyErrorImage + 9, kDummyErrorImage + 12), (Bytes{255, 0, 0}));
    DestroySingleObject(texture);
}

TEST_F(TextureLoadObjectTest, CompressionIsAskedForOnlyWhenTheDeviceHasS3TC)
{
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_NE(texture, nullptr);
    std::vector<uint8_t> png = PNGBytes(TwoByTwo());
    GetGraphicsCaps().hasS3TCCompression = false;
    EXPECT_TRUE(LoadMemoryBufferIntoTexture(*texture, png.data(), png.size(), 2, false));
    EXPECT_EQ(texture->GetDataFormat(), kTexFormatARGB32);
    GetGraphicsCaps().hasS3TCCompression = true;
    // Only the capability changed between the two calls, so the failure shows that the compression
    // request now gets through.
    EXPECT_FALSE(LoadMemoryBufferIntoTexture(*texture, png.data(), png.size(), 2, false));
    // The capabilities are global and would carry the forced flag into later tests.
    ResetGraphicsCapsForTests();
    DestroySingleObject(texture);
}

TEST_F(TextureLoadObjectTest, TextureHandlerDecodesATwoByTwoPNGOnComplete)
{
    std::vector<uint8_t> png = PNGBytes(TwoByTwo());
    auto* handler = new DownloadHandlerTexture(false);
    handler->OnReceiveContentLength(png.size());
    // The split falls after byte 10, inside the first chunk's length field, so the handler has to
    // join the pieces before it decodes.
    handler->OnReceiveData(png.data(), 10);
    handler->OnReceiveData(png.data() + 10, png.size() - 10);
    EXPECT_EQ(handler->GetTexture(), nullptr);
    handler->OnCompleteContent();
    ASSERT_TRUE(handler->IsDone());
    Texture2D* texture = handler->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->GetInstanceID(), 0);
    EXPECT_EQ(Object::IDToPointer(texture->GetInstanceID()), texture);
    ASSERT_EQ(texture->GetPixelData().size(), 16u);
    EXPECT_EQ(texture->GetPixelData()[12], 128); // the top right pixel's alpha (ARGB32)
    DestroySingleObject(texture);
    handler->Release();

    // Broken bytes give the error picture, as every load does.
    auto* broken = new DownloadHandlerTexture(true);
    broken->OnReceiveData("nope", 4);
    broken->OnCompleteContent();
    EXPECT_TRUE(broken->IsDone());
    ASSERT_NE(broken->GetTexture(), nullptr);
    EXPECT_EQ(broken->GetTexture()->GetDataWidth(), 8);
    DestroySingleObject(broken->GetTexture());
    broken->Release();

    // No bytes at all is different from broken bytes: no texture is made, not even the error
    // picture.
    auto* empty = new DownloadHandlerTexture(true);
    empty->OnCompleteContent();
    EXPECT_EQ(empty->GetTexture(), nullptr);
    empty->Release();
}

// ---- headers that declare more than their bytes hold ----------------------------------------

void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width)
{
    // Highest byte first: 8000 is 0x1F40, so a width of 2 writes 0x1F and then 0x40.
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}

// A real PNG whose header chunk claims another size (with its checksum made right).
std::vector<uint8_t> PNGClaiming(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> bytes = PNGBytes(TwoByTwo());
    // Width sits at byte 16 and height at 20. The checksum at 29 covers the 17 bytes from 12
    // (chunk type and 13 bytes of data), so it has to be computed last. Without a matching one the
    // file could be refused for its checksum instead of its size.
    PutBigEndian(bytes, 16, width, 4);
    PutBigEndian(bytes, 20, height, 4);
    PutBigEndian(bytes, 29, ComputeCRC32(bytes.data() + 12, 17), 4);
    return bytes;
}

// A real JPEG whose frame header claims another size.
std::vector<uint8_t> JPEGClaiming(uint16_t width, uint16_t height)
{
    std::vector<uint8_t> bytes = GreyJPEG(16, 16);
    // Starts after the two-byte start marker and looks for a baseline (0xC0) or progressive (0xC2)
    // frame header. After the marker come 2 bytes of length and 1 of precision, so height is at i
    // + 5 and width at i + 7; the bound i + 9 keeps both writes inside.
    for (size_t i = 2; i + 9 < bytes.size(); ++i)
    {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2))
        {
            PutBigEndian(bytes, i + 5, height, 2);
            PutBigEndian(bytes, i + 7, width, 2);
            return bytes;
        }
    }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

// The process's peak resident memory in KiB, after resetting it when reset is set.
long PeakResidentKiB(bool reset)
{
    // Writing 5 to clear_refs resets the peak on Linux. The temporary stream closes at the end of
    // its statement, so the reset takes effect before the status is read.
    if (reset)
        std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    // Without a VmHWM line there is nothing to measure; the caller asserts that its first reading
    // is above 0.
    return -1;
}

TEST(TextureImageLoad, HeadersThatDeclareMoreThanTheirBytesHoldAreRefusedBeforeAllocating)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"a 16384 x 16384 PNG of 69 bytes", PNGClaiming(16384, 16384)},
        {"an 8000 x 8000 PNG of 69 bytes", PNGClaiming(8000, 8000)},
        {"a 16384 x 16384 JPEG of a few hundred bytes", JPEGClaiming(16384, 16384)},
        {"an 8000 x 8000 JPEG of a few hundred bytes", JPEGClaiming(8000, 8000)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The reset makes each case start from current memory, so an earlier peak cannot hide a
        // new one.
        const long before = PeakResidentKiB(true);
        ASSERT_GT(before, 0);
        EXPECT_EQ(DecodePNGOrJPEG(c.bytes.data(), c.bytes.size()), nullptr);
        // A decoder that believed the header would have taken 256 MiB or more.
        EXPECT_LT(PeakResidentKiB(false) - before, 32 * 1024);
    }
}

// A marker whose length runs past the data is skipped to the end at once: the decode ends on
// the end-of-image marker the source adds, after a few refills, not one per two bytes asked.
TEST(TextureImageLoad, AJPEGMarkerLongerThanItsDataEndsTheDecodeInAFewRefills)
{
    // A start marker, then an APP1 marker whose length 0xFFFF promises 65535 bytes, 2 of them the
    // length itself; only 10 follow. Feeding the gap two bytes at a time would take over 32000
    // refills.
    std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF};
    bytes.insert(bytes.end(), 10, 'x');
    const uint64_t before = GetJpegSourceRefillCount();
    EXPECT_EQ(DecodePNGOrJPEG(bytes.data(), bytes.size()), nullptr);
    EXPECT_LT(GetJpegSourceRefillCount() - before, 8u);
}

// The counterpart to the refusals above: a flat picture packs into very few bytes per pixel, and a
// check of declared size against length has to leave room for it.
TEST(TextureImageLoad, LargeImagesThatReallyCompressWellStillDecode)
{
    std::vector<uint8_t> jpeg = GreyJPEG(1024, 1024);
    std::unique_ptr<Image> fromJPEG = DecodePNGOrJPEG(jpeg.data(), jpeg.size());
    ASSERT_NE(fromJPEG, nullptr) << jpeg.size() << " bytes";
    EXPECT_EQ(fromJPEG->GetWidth(), 1024);

    Image plain(2048, 2048, kTexFormatRGBA32);
    std::vector<uint8_t> png = PNGBytes(plain);
    std::unique_ptr<Image> fromPNG = DecodePNGOrJPEG(png.data(), png.size());
    ASSERT_NE(fromPNG, nullptr) << png.size() << " bytes";
    EXPECT_EQ(fromPNG->GetHeight(), 2048);
}
} // namespace

namespace TextureImageLoadScanTests
{
namespace
{
// A grey progressive JPEG written by libjpeg itself, with full-size chroma when asked.
std::vector<uint8_t> ProgressiveJPEG(int width, int height, bool fullChroma)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // The defaults give luma a sampling factor of 2 and chroma 1, so chroma is stored at a quarter
    // of the size. Setting luma to 1 makes all three components equal.
    if (fullChroma)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    // Sets the multi-scan script that makes the file progressive, so it must come before
    // jpeg_start_compress.
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3, 128);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    free(out);
    return bytes;
}

// The file with its last scan (from its marker to the end-of-image marker) repeated.
std::vector<uint8_t> WithLastScanRepeated(std::vector<uint8_t> bytes, int times)
{
    size_t last = 0;
    // Entropy-coded data follows a 0xFF byte with a zero, so 0xFF 0xDA cannot turn up inside it by
    // chance; the last hit is the final scan's header.
    for (size_t i = 2; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA)
            last = i;
    const size_t end = bytes.size() - 2; // the end-of-image marker
    const std::vector<uint8_t> scan(bytes.begin() + static_cast<std::ptrdiff_t>(last),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(end));
    // The copy stops before the end marker, because a decoder would not read scans placed after
    // it. The marker is put back once the repeats are in.
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), scan.begin(), scan.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// A file whose frame header claims another size, padded so its length could hold that size.
std::vector<uint8_t> Claiming(std::vector<uint8_t> bytes, uint16_t width, uint16_t height)
{
    for (size_t i = 2; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2))
        {
            PutBigEndian(bytes, i + 5, height, 2);
            PutBigEndian(bytes, i + 7, width, 2);
            break;
        }
    bytes.resize(std::max<size_t>(bytes.size(), 140000), 0);
    return bytes;
}
} // namespace

// A valid progressive image with its last scan repeated costs a pass over every block per
// copy on the loading thread: beyond any encoder's scan count the file is refused.
TEST(TextureImageLoad, AProgressiveJPEGWithMoreScansThanAnyEncoderWritesIsRefused)
{
    const std::vector<uint8_t> plain = ProgressiveJPEG(64, 64, false);
    const struct
    {
        int repeats;
        bool decodes;
    } cases[] = {{0, true}, {50, true}, {400, false}};
    // libjpeg's standard script has 10 scans for a colour image, so 50 repeats make 60, under the
    // limit of 100 in the message, and 400 make 410.
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> bytes = WithLastScanRepeated(plain, c.repeats);
        CapturedLog log;
        std::unique_ptr<Image> image = DecodePNGOrJPEG(bytes.data(), bytes.size());
        EXPECT_EQ(image != nullptr, c.decodes) << c.repeats;
        EXPECT_EQ(log.Contains("JPEG has more than 100 scans; not decoded."), !c.decodes) << c.repeats;
        if (image)
        {
            EXPECT_EQ(image->GetWidth(), 64);
        }
    }
}

// A progressive file keeps all its coefficients while it decodes: they count against the
// pixel budget, so a file whose header fits as a baseline image can still be too large.
TEST(TextureImageLoad, AProgressiveJPEGsCoefficientsCountAgainstThePixelBudget)
{
    // Full chroma means 3 coefficients per pixel: 75 million for 5000 x 5000, against 67 million
    // pixels in the baseline case, which needs no such store. At quarter chroma it is 1.5 per
    // pixel, about 25 million for 4096 x 4096.
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool overCap;
    } cases[] = {
        {"baseline 8192 x 8192", Claiming(GreyJPEG(16, 16), 8192, 8192), false},
        {"progressive 8192 x 8192, full chroma", Claiming(ProgressiveJPEG(16, 16, true), 8192, 8192), true},
        {"progressive 5000 x 5000, full chroma", Claiming(ProgressiveJPEG(16, 16, true), 5000, 5000), true},
        {"progressive 4096 x 4096, quarter chroma", Claiming(ProgressiveJPEG(16, 16, false), 4096, 4096), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsImageOverSizeCap(c.bytes.data(), c.bytes.size()), c.overCap) << c.what;
}
} // namespace TextureImageLoadScanTests
