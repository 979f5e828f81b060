/*
 * Runs generated barcode images through Decode() and checks the returned number together with the
 * bytes written. The fixture resets the shared scanner, listens to the log and zeroes the output
 * buffer before each test; Run() then passes an image and that buffer to the decoder. Both results
 * are needed because a small return value can be a payload length as well as a refusal code.
 */
#include "PlatformDependent/iPhonePlayer/Testing/QRImages.h"
#include "PlatformDependent/iPhonePlayer/ZbarLib.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>
#include <zbar.h>

namespace
{
// A global, because the log callback is a plain function with no object to write into. It is
// emptied before each test and again before each refused buffer.
std::vector<std::string> s_DecodeLog;
void RecordDecodeLog(const std::string& message, const std::string&, LogType, bool)
{
    s_DecodeLog.push_back(message);
}

class DecodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh start also sets the count of created scanners back to 0, which
        // OneScannerServesEveryCallAndEverySize relies on.
        ResetDecodeScannerForTests();
        s_DecodeLog.clear();
        GlobalCallbacks::Get().logMessage.Register(&RecordDecodeLog);
        out.fill(0);
    }
    void TearDown() override
    {
        // Pairs with the Register in SetUp; left registered, the callback would go on recording
        // the log lines of other tests.
        GlobalCallbacks::Get().logMessage.Unregister(&RecordDecodeLog);
        ResetDecodeScannerForTests();
    }
    int32_t Run(const TestImage& image)
    {
        return Decode(image.width, image.height, image.pixels.data(), static_cast<int32_t>(image.pixels.size()),
                      out.data());
    }
    // Takes the length from the caller, since a payload may contain zero bytes and a C string
    // would end at the first.
    std::string OutBytes(size_t count) const { return std::string(reinterpret_cast<const char*>(out.data()), count); }
    bool OutIsZero() const
    {
        for (uint8_t b : out)
            if (b)
                return false;
        return true;
    }

    // One byte more than the entry may write, to catch a write past its buffer.
    std::array<uint8_t, kDecodeOutSize + 1> out;
};

TEST_F(DecodeTest, PayloadsComeBackWithTheirLength)
{
    // 1024 bytes must come back whole, with none given up for a terminator. One byte more is
    // refused in TextLongerThanTheBufferIsRefusedWhole.
    const std::string exact(1024, 'q');
    // The explicit length 5 is needed: without it the string would stop at the leading zero byte
    // and be empty.
    const std::string withZeros("\0\0abc", 5);
    struct Case
    {
        std::string payload;
        int scale;
    };
    // The returned length counts bytes, not characters: the last payload is six escaped bytes and
    // the six of " login", so 12.
    const Case cases[] = {{"abc", 4}, {exact, 2}, {withZeros, 4}, {"\xe6\x89\xab\xe7\xa0\x81 login", 4}};
    for (const Case& c : cases)
    {
        // Cleared for each case, so that neither an earlier payload nor an earlier stray byte can
        // decide the checks below.
        out.fill(0);
        SCOPED_TRACE(c.payload.size());
        const TestImage image = QRTestImage(c.payload, c.scale);
        ASSERT_FALSE(image.pixels.empty());
        EXPECT_EQ(Run(image), static_cast<int32_t>(c.payload.size()));
        EXPECT_EQ(OutBytes(c.payload.size()), c.payload);
        EXPECT_EQ(out[kDecodeOutSize], 0) << "wrote past the buffer";
    }
    // "abc" returns 3, the code of a refused setting: the buffer tells the two apart.
    out.fill(0);
    EXPECT_EQ(Run(QRTestImage("abc")), 3);
    EXPECT_NE(out[0], 0);
}

TEST_F(DecodeTest, ColouredCodesReadByTheirBrightnessAsAPersonSeesIt)
{
    struct Case
    {
        const char* name;
        uint8_t dark[4]; // alpha, red, green, blue: the texture bytes the callers hand over
        uint8_t light[4];
        int32_t expected;
    };
    // What counts is that the dark modules are less bright than the light ones, however small the
    // difference or whatever the hue. Alpha plays no part, as the case with alpha 0 reads too. The
    // expected 5 is the length of "hello".
    const Case cases[] = {
        {"red on green", {255, 255, 0, 0}, {255, 0, 255, 0}, 5},
        {"blue on yellow", {255, 0, 0, 255}, {255, 255, 255, 0}, 5},
        {"yellow on white", {255, 255, 255, 0}, {255, 255, 255, 255}, 5},
        {"dark red on pale blue", {255, 140, 0, 0}, {255, 160, 200, 255}, 5},
        {"low contrast grey", {255, 120, 120, 120}, {255, 160, 160, 160}, 5},
        {"black on white, alpha 0", {0, 0, 0, 0}, {0, 255, 255, 255}, 5},
        // Green is brighter than red: this one is light on dark and reads as no code.
        {"green on red", {255, 0, 255, 0}, {255, 255, 0, 0}, kDecodeNothingFound},
    };
    for (const Case& c : cases)
    {
        out.fill(0);
        EXPECT_EQ(Run(ColouredQRTestImage("hello", c.dark, c.light)), c.expected) << c.name;
        if (c.expected == 5)
        {
            EXPECT_EQ(OutBytes(5), "hello") << c.name;
        }
    }
}

TEST_F(DecodeTest, TextLongerThanTheBufferIsRefusedWhole)
{
    EXPECT_EQ(Run(QRTestImage(std::string(1025, 'q'), 2)), kDecodeScanError);
    // The text is not cut to fit: not one of its bytes reaches the buffer.
    EXPECT_TRUE(OutIsZero());
}

TEST_F(DecodeTest, ImageWithoutCodeGivesFourAndLeavesTheBuffer)
{
    EXPECT_EQ(Run(BlankTestImage(320, 240)), kDecodeNothingFound);
    EXPECT_TRUE(OutIsZero());
}

TEST_F(DecodeTest, OtherSymbologiesAreNotRead)
{
    const TestImage ean = EAN13TestImage("5901234123457");
    // The drawing is a barcode a default scanner reads...
    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    zbar::zbar_image_t* rgb = zbar::zbar_image_create();
    // zbar scans 8-bit grey images, so the four-byte pixels are wrapped as RGB4 first and then
    // converted to Y800.
    zbar::zbar_image_set_format(rgb, zbar_fourcc('R', 'G', 'B', '4'));
    zbar::zbar_image_set_size(rgb, ean.width, ean.height);
    // No cleanup handler is given, so the pixels still belong to ean, which has to live as long as
    // this image.
    zbar::zbar_image_set_data(rgb, ean.pixels.data(), ean.pixels.size(), nullptr);
    zbar::zbar_image_t* grey = zbar::zbar_image_convert(rgb, zbar_fourcc('Y', '8', '0', '0'));
    // Without this check the test would also pass for a drawing that no scanner can read.
    ASSERT_EQ(zbar::zbar_scan_image(scanner, grey), 1);
    EXPECT_EQ(zbar::zbar_symbol_get_type(zbar::zbar_image_first_symbol(grey)), zbar::ZBAR_EAN13);
    zbar::zbar_image_destroy(grey);
    zbar::zbar_image_destroy(rgb);
    zbar::zbar_image_scanner_destroy(scanner);
    // ...which the QR entry ignores.
    EXPECT_EQ(Run(ean), kDecodeNothingFound);
    EXPECT_TRUE(OutIsZero());
}

TEST_F(DecodeTest, OneScannerServesEveryCallAndEverySize)
{
    // No scanner exists until the first decode. Three images of different sizes, one of them
    // without a code, then share the one that was made.
    EXPECT_EQ(DecodeScannerCreationsForTests(), 0);
    EXPECT_EQ(Run(QRTestImage("first", 4, 640, 480)), 5);
    EXPECT_EQ(OutBytes(5), "first");
    EXPECT_EQ(Run(QRTestImage("second frame", 3, 200, 150)), 12);
    EXPECT_EQ(OutBytes(12), "second frame");
    EXPECT_EQ(Run(BlankTestImage(64, 64)), kDecodeNothingFound);
    EXPECT_EQ(DecodeScannerCreationsForTests(), 1);
}

TEST_F(DecodeTest, BuffersThatDoNotHoldTheImageAreRefused)
{
    const TestImage image = QRTestImage("abc");
    const int32_t full = static_cast<int32_t>(image.pixels.size());
    struct Case
    {
        int32_t width, height, size;
        bool nullPixels;
    };
    // Each row spoils one thing: a size one byte short, zero or negative, a zero or negative
    // dimension, a null pointer, or dimensions whose byte count does not fit in 32 bits.
    const Case cases[] = {
        {image.width, image.height, full - 1, false},
        {image.width, image.height, 0, false},
        {0, image.height, full, false},
        {image.width, -4, full, false},
        {image.width, image.height, -1, false},
        {image.width, image.height, full, true},
        // 65536 x 65536 x 4 wraps to 0 in 32 bits.
        {65536, 65536, full, false},
        {0x7fffffff, 0x7fffffff, full, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.size);
        // Emptied per case, so that the count of 1 below means one log line for each refusal.
        s_DecodeLog.clear();
        EXPECT_EQ(Decode(c.width, c.height, c.nullPixels ? nullptr : image.pixels.data(), c.size, out.data()),
                  kDecodeBadImage);
        EXPECT_EQ(s_DecodeLog.size(), 1u);
        EXPECT_TRUE(OutIsZero());
    }
    // A larger buffer than needed is fine: the texture's raw data may carry more.
    std::vector<uint8_t> larger = image.pixels;
    // 64 bytes beyond the image are ignored, and the call returns 3, the length of "abc".
    larger.resize(larger.size() + 64, 255);
    EXPECT_EQ(Decode(image.width, image.height, larger.data(), static_cast<int32_t>(larger.size()), out.data()), 3);
}
} // namespace
