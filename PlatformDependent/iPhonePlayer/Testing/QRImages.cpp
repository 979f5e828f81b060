/*
 * Draws barcodes into RGBA test images in memory, so that camera and decoder tests need no picture
 * files. Each code starts as a blank white image on which FillRect paints the dark modules, with a
 * light margin left around them. The coloured variant repaints a finished black and white code.
 */
#include "PlatformDependent/iPhonePlayer/Testing/QRImages.h"

#include <algorithm>
#include <cstring>
#include <qrencode.h>

namespace
{
// Does not clip: the rectangle must lie inside the image.
void FillRect(TestImage& image, int x0, int y0, int w, int h, uint8_t value)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
        {
            // Widened before multiplying, so that large images do not overflow int.
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            p[0] = p[1] = p[2] = value;
            p[3] = 255;
        }
}
} // namespace

TestImage BlankTestImage(int width, int height)
{
    TestImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height * 4, 255);
    return image;
}

TestImage QRTestImage(const std::string& payload, int scale, int width, int height)
{
    QRcode* code = QRcode_encodeData(static_cast<int>(payload.size()),
                                     reinterpret_cast<const unsigned char*>(payload.data()), 0, QR_ECLEVEL_L);
    // A payload that cannot be encoded gives a default image, which callers can tell by its
    // missing pixels.
    if (!code)
        return TestImage();
    // Four light modules on each side: a 21-module code at scale 4 needs (21 + 8) * 4 = 116
    // pixels. A larger requested size only adds white around it.
    const int side = (code->width + 8) * scale;
    TestImage image = BlankTestImage(std::max(side, width), std::max(side, height));
    const int left = (image.width - side) / 2 + 4 * scale;
    const int top = (image.height - side) / 2 + 4 * scale;
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                FillRect(image, left + x * scale, top + y * scale, scale, scale, 0);
    QRcode_free(code);
    return image;
}

TestImage ColouredQRTestImage(const std::string& payload, const uint8_t dark[4], const uint8_t light[4], int scale)
{
    TestImage image = QRTestImage(payload, scale);
    // The first byte alone tells dark from light, as the source holds only 0 and 255.
    for (size_t i = 0; i + 4 <= image.pixels.size(); i += 4)
        std::memcpy(&image.pixels[i], image.pixels[i] == 0 ? dark : light, 4);
    return image;
}

// Expects 13 decimal digits; the last is drawn as given, not checked.
TestImage EAN13TestImage(const std::string& digits)
{
    // Left-half digit patterns (odd parity, "L"); "G" is the reverse of "R", "R" the
    // complement of "L"; the first digit picks the parities of the left half.
    static const char* const kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                       "0110001", "0101111", "0111011", "0110111", "0001011"};
    static const char* const kParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                            "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    auto r = [](int d)
    {
        std::string bits = kL[d];
        for (char& c : bits)
            c = c == '0' ? '1' : '0';
        return bits;
    };
    std::string modules = "101";
    const int first = digits[0] - '0';
    for (int i = 1; i <= 6; ++i)
    {
        const int d = digits[i] - '0';
        // A first digit of 5 selects "LGGLLG", so digits 2, 3 and 6 of the left half use G.
        if (kParity[first][i - 1] == 'L')
            modules += kL[d];
        else
        {
            // For 1: L is 0011001, R 1100110 and G 0110011.
            std::string g = r(d);
            std::reverse(g.begin(), g.end());
            modules += g;
        }
    }
    modules += "01010";
    for (int i = 7; i <= 12; ++i)
        modules += r(digits[i] - '0');
    modules += "101";

    const int scale = 3, quiet = 12;
    // The modules number 3 + 42 + 5 + 42 + 3 = 95, so the image is (95 + 24) * 3 = 357 pixels
    // wide.
    TestImage image = BlankTestImage((static_cast<int>(modules.size()) + 2 * quiet) * scale, 80);
    for (size_t i = 0; i < modules.size(); ++i)
        if (modules[i] == '1')
            FillRect(image, (quiet + static_cast<int>(i)) * scale, 10, scale, 60, 0);
    return image;
}
