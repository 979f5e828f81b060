#include "PlatformDependent/iPhonePlayer/ZbarLib.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <vector>
#include <zbar.h>

namespace
{
// 'Y800' (8-bit grey) as the library's four-character code.
constexpr unsigned long kFormatY800 = 0x30303859;

zbar::zbar_image_scanner_t* s_Scanner = nullptr;
int s_ScannerCreations = 0;

// Reads QR codes only: every symbology off, then QR on. A refused setting drops the scanner,
// so the next call tries again rather than scanning with a configuration nobody asked for.
bool EnsureScanner()
{
    if (s_Scanner)
        return true;
    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    if (!scanner)
        return false;
    ++s_ScannerCreations;
    if (zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0) != 0 ||
        zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1) != 0)
    {
        zbar::zbar_image_scanner_destroy(scanner);
        return false;
    }
    s_Scanner = scanner;
    return true;
}

// The library aborts the process on a buffer smaller than the sizes claim, so the sizes are
// checked here, in 64 bits, before it sees them.
bool ImageFitsBuffer(int32_t width, int32_t height, const uint8_t* pixels, int32_t size)
{
    if (width <= 0 || height <= 0 || size < 0 || !pixels)
        return false;
    const uint64_t needed = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
    return static_cast<uint64_t>(size) >= needed;
}

// Releases the per-call image on every path.
struct ScopedImage
{
    zbar::zbar_image_t* image = nullptr;
    ~ScopedImage()
    {
        if (image)
            zbar::zbar_image_destroy(image);
    }
};

// The callers' A, R, G, B bytes (the texture's ARGB32 data, the library's packed 32-bit form)
// as 8-bit luma with the BT.601 weights (0.299, 0.587, 0.114 in 8.8 fixed point); alpha plays
// no part, so a colour code reads as a person sees it.
void ConvertARGBToGrey(const uint8_t* argb, size_t count, uint8_t* grey)
{
    for (size_t i = 0; i < count; ++i, argb += 4)
        grey[i] = static_cast<uint8_t>((77u * argb[1] + 150u * argb[2] + 29u * argb[3] + 128u) >> 8);
}
} // namespace

extern "C" int32_t Decode(int32_t width, int32_t height, const uint8_t* pixels, int32_t size, uint8_t* out)
{
    if (!ImageFitsBuffer(width, height, pixels, size) || !out)
    {
        ErrorString("Decode: the image sizes do not fit the pixel buffer");
        return kDecodeBadImage;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> luma(count);
    ConvertARGBToGrey(pixels, count, luma.data());
    ScopedImage grey;
    grey.image = zbar::zbar_image_create();
    if (!grey.image)
        return kDecodeConvertFailed;
    zbar::zbar_image_set_format(grey.image, kFormatY800);
    zbar::zbar_image_set_size(grey.image, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Borrowed: no clean-up handler, the vector outlives the scan.
    zbar::zbar_image_set_data(grey.image, luma.data(), static_cast<unsigned long>(count), nullptr);
    if (!EnsureScanner())
        return kDecodeScannerSetup;

    const int found = zbar::zbar_scan_image(s_Scanner, grey.image);
    if (found == 0)
        return kDecodeNothingFound;
    if (found < 0)
        return kDecodeScanError;
    const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(grey.image);
    if (!symbol)
        return kDecodeNoSymbol;
    const unsigned length = zbar::zbar_symbol_get_data_length(symbol);
    // Longer than the caller's buffer: refused whole rather than cut, since the login treats
    // the bytes as a complete code.
    if (length > static_cast<unsigned>(kDecodeOutSize))
        return kDecodeScanError;
    std::memcpy(out, zbar::zbar_symbol_get_data(symbol), length);
    return static_cast<int32_t>(length);
}

int DecodeScannerCreationsForTests()
{
    return s_ScannerCreations;
}

void ResetDecodeScannerForTests()
{
    if (s_Scanner)
        zbar::zbar_image_scanner_destroy(s_Scanner);
    s_Scanner = nullptr;
    s_ScannerCreations = 0;
}
