#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <unistd.h>

#include <cstdlib>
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
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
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

TEST(TextureImageLoad, PNGDecodesToRGBA32BottomRowFirst)
{
    Image source = TwoByTwo();
    std::vector<uint8_t> bytes = PNGBytes(source);
    std::unique_ptr<Image> image = DecodePNGOrJPEG(bytes.data(), bytes.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 2);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_EQ(image->GetFormat(), kTexFormatRGBA32);
    EXPECT_EQ(std::memcmp(image->GetImageData(), source.GetImageData(), 16), 0);
}

TEST(TextureImageLoad, JPEGDecodesWithOpaqueAlpha)
{
    std::vector<uint8_t> bytes = GreyJPEG(3, 5);
    std::unique_ptr<Image> image = DecodePNGOrJPEG(bytes.data(), bytes.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const uint8_t* pixel = image->GetPixel(x, y);
            EXPECT_NEAR(pixel[0], 128, 2);
            EXPECT_EQ(pixel[3], 255);
        }
}

TEST(TextureImageLoad, BrokenBytesDoNotDecode)
{
    std::vector<uint8_t> png = PNGBytes(TwoByTwo());
    std::vector<uint8_t> jpeg = GreyJPEG(8, 8);
    const std::vector<uint8_t> cases[] = {
        {},
        {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
        std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2),
        std::vector<uint8_t>(png.begin(), png.begin() + 8),
        std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20),
    };
    for (const std::vector<uint8_t>& bytes : cases)
        EXPECT_EQ(DecodePNGOrJPEG(bytes.data(), bytes.size()), nullptr) << bytes.size();
}

class TextureLoadObjectTest : public ObjectModelTest
{
};

TEST_F(TextureLoadObjectTest, LoadIntoTextureGivesTheErrorPictureWhenTheBytesDoNotDecode)
{
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_NE(texture, nullptr);
    std::vector<uint8_t> png = PNGBytes(TwoByTwo());
    EXPECT_TRUE(LoadMemoryBufferIntoTexture(*texture, png.data(), png.size(), 0, false));
    EXPECT_EQ(texture->GetDataWidth(), 2);
    EXPECT_TRUE(texture->IsReadable());

    const char junk[] = "junk";
    EXPECT_FALSE(LoadMemoryBufferIntoTexture(*texture, junk, sizeof(junk), 0, true));
    ASSERT_NE(texture->GetReadableImage(), nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetDataHeight(), 8);
    EXPECT_FALSE(texture->IsReadable());
    DestroySingleObject(texture);
}

TEST_F(TextureLoadObjectTest, TextureHandlerDecodesATwoByTwoPNGOnComplete)
{
    std::vector<uint8_t> png = PNGBytes(TwoByTwo());
    auto* handler = new DownloadHandlerTexture(false);
    handler->OnReceiveContentLength(png.size());
    handler->OnReceiveData(png.data(), 10);
    handler->OnReceiveData(png.data() + 10, png.size() - 10);
    EXPECT_EQ(handler->GetTexture(), nullptr);
    handler->OnCompleteContent();
    ASSERT_TRUE(handler->IsDone());
    Texture2D* texture = handler->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->GetInstanceID(), 0);
    EXPECT_EQ(Object::IDToPointer(texture->GetInstanceID()), texture);
    ASSERT_NE(texture->GetReadableImage(), nullptr);
    EXPECT_EQ(texture->GetReadableImage()->GetImageData()[15], 128); // the top right pixel's alpha
    DestroySingleObject(texture);
    handler->Release();

    auto* broken = new DownloadHandlerTexture(true);
    broken->OnReceiveData("nope", 4);
    broken->OnCompleteContent();
    EXPECT_TRUE(broken->IsDone());
    EXPECT_EQ(broken->GetTexture(), nullptr);
    broken->Release();

    auto* empty = new DownloadHandlerTexture(true);
    empty->OnCompleteContent();
    EXPECT_EQ(empty->GetTexture(), nullptr);
    empty->Release();
}

// ---- headers that declare more than their bytes hold ----------------------------------------

void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}

// A real PNG whose header chunk claims another size (with its checksum made right).
std::vector<uint8_t> PNGClaiming(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> bytes = PNGBytes(TwoByTwo());
    PutBigEndian(bytes, 16, width, 4);
    PutBigEndian(bytes, 20, height, 4);
    PutBigEndian(bytes, 29, ComputeCRC32(bytes.data() + 12, 17), 4);
    return bytes;
}

// A real JPEG whose frame header claims another size.
std::vector<uint8_t> JPEGClaiming(uint16_t width, uint16_t height)
{
    std::vector<uint8_t> bytes = GreyJPEG(16, 16);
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
    if (reset)
        std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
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
        const long before = PeakResidentKiB(true);
        ASSERT_GT(before, 0);
        EXPECT_EQ(DecodePNGOrJPEG(c.bytes.data(), c.bytes.size()), nullptr);
        // A decoder that believed the header would have taken 256 MiB or more.
        EXPECT_LT(PeakResidentKiB(false) - before, 32 * 1024);
    }
}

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
