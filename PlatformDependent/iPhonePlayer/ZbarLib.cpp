#include "PlatformDependent/iPhonePlayer/ZbarLib.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <zbar.h>

namespace
{
// 'RGB4' and 'Y800' as the library's four-character codes.
constexpr unsigned long kFormatRGB4 = 0x34424752;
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

// Releases the per-call images on every path.
struct ImagePair
{
    zbar::zbar_image_t* rgb = nullptr;
    zbar::zbar_image_t* grey = nullptr;
    ~ImagePair()
    {
        if (grey)
            zbar::zbar_image_destroy(grey);
        if (rgb)
            zbar::zbar_image_destroy(rgb);
    }
};
} // namespace

extern "C" int32_t Decode(int32_t width, int32_t height, const uint8_t* pixels, int32_t size, uint8_t* out)
{
    if (!ImageFitsBuffer(width, height, pixels, size) || !out)
    {
        ErrorString("Decode: the image sizes do not fit the pixel buffer");
        return kDecodeBadImage;
    }
    ImagePair images;
    images.rgb = zbar::zbar_image_create();
    if (!images.rgb)
        return kDecodeBadImage;
    zbar::zbar_image_set_format(images.rgb, kFormatRGB4);
    zbar::zbar_image_set_size(images.rgb, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Borrowed: no clean-up handler, the caller keeps its buffer.
    zbar::zbar_image_set_data(images.rgb, pixels, static_cast<unsigned long>(size), nullptr);

    images.grey = zbar::zbar_image_convert(images.rgb, kFormatY800);
    if (!images.grey)
        return kDecodeConvertFailed;
    if (!EnsureScanner())
        return kDecodeScannerSetup;

    const int found = zbar::zbar_scan_image(s_Scanner, images.grey);
    if (found == 0)
        return kDecodeNothingFound;
    if (found < 0)
        return kDecodeScanError;
    const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(images.grey);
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
