// qr-frames: writes camera frames for the QR-code login's image-folder camera, a white picture
// with a code pasted at a camera rectangle (top-left origin, in camera pixels).
//   qr-frames OUT --text TEXT --size WxH --rect X,Y,W,H [--decoy ean|long|outside]
// OUT is the folder the frame goes to ("frame.png"; the folder is made when missing). The code
// is as large as fits the rectangle, centred in it. Decoys write what the scan must not send:
// an EAN-13 barcode in the rectangle (ean), a 1500-byte code in it (long), or the code outside
// it, in the frame's far corner (outside). Ends with status 2 for bad arguments, 1 when the
// frame cannot be written or the code does not fit.
#include "PlatformDependent/iPhonePlayer/Testing/QRImages.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
int Usage(const char* why)
{
    std::fprintf(stderr,
                 "qr-frames: %s\nusage: qr-frames OUT --text TEXT --size WxH --rect X,Y,W,H "
                 "[--decoy ean|long|outside]\n",
                 why);
    return 2;
}

bool ReadSize(const char* text, int& w, int& h)
{
    char tail = 0;
    return std::sscanf(text, "%dx%d%c", &w, &h, &tail) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

bool ReadRect(const char* text, int& x, int& y, int& w, int& h)
{
    char tail = 0;
    return std::sscanf(text, "%d,%d,%d,%d%c", &x, &y, &w, &h, &tail) == 4 && x >= 0 && y >= 0 && w > 0 && h > 0;
}

// The largest module size whose code fits the side.
TestImage LargestFitting(const std::string& text, int side)
{
    TestImage best;
    for (int scale = 1; scale <= 64; ++scale)
    {
        TestImage image = QRTestImage(text, scale);
        if (image.width > side || image.height > side)
            break;
        best = std::move(image);
    }
    return best;
}

void Paste(TestImage& frame, const TestImage& image, int x, int y)
{
    for (int row = 0; row < image.height; ++row)
        for (int col = 0; col < image.width; ++col)
        {
            const int px = x + col, py = y + row;
            if (px < 0 || py < 0 || px >= frame.width || py >= frame.height)
                continue;
            std::memcpy(&frame.pixels[(size_t(py) * frame.width + px) * 4],
                        &image.pixels[(size_t(row) * image.width + col) * 4], 4);
        }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage("no output folder");
    const std::string out = argv[1];
    std::string text, decoy;
    int width = 0, height = 0, rx = 0, ry = 0, rw = 0, rh = 0;
    bool haveSize = false, haveRect = false, haveText = false;
    for (int i = 2; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage(("no value for " + arg).c_str());
        const char* value = argv[++i];
        if (arg == "--text")
        {
            text = value;
            haveText = true;
        }
        else if (arg == "--size")
        {
            if (!ReadSize(value, width, height))
                return Usage("--size takes WxH, each 1 to 8192");
            haveSize = true;
        }
        else if (arg == "--rect")
        {
            if (!ReadRect(value, rx, ry, rw, rh))
                return Usage("--rect takes X,Y,W,H with X and Y at least 0 and a positive size");
            haveRect = true;
        }
        else if (arg == "--decoy")
        {
            decoy = value;
            if (decoy != "ean" && decoy != "long" && decoy != "outside")
                return Usage("--decoy takes ean, long or outside");
        }
        else
            return Usage(("unknown option " + arg).c_str());
    }
    if (!haveSize || !haveRect || (!haveText && decoy != "ean" && decoy != "long"))
        return Usage("--size, --rect and --text are needed");
    if (int64_t(rx) + rw > width || int64_t(ry) + rh > height)
        return Usage("the rectangle leaves the frame");

    TestImage frame = BlankTestImage(width, height);
    const int side = rw < rh ? rw : rh;
    TestImage code;
    if (decoy == "ean")
        code = EAN13TestImage("4006381333931");
    else if (decoy == "long")
        code = LargestFitting(std::string(1500, 'q'), side);
    else
        code = LargestFitting(text, side);
    if (code.width == 0 || code.width > rw || code.height > rh)
    {
        std::fprintf(stderr, "qr-frames: the code does not fit a %dx%d rectangle\n", rw, rh);
        return 1;
    }
    int x = rx + (rw - code.width) / 2;
    int y = ry + (rh - code.height) / 2;
    if (decoy == "outside")
    {
        // The corner farthest from the rectangle's centre.
        x = rx + rw / 2 < width / 2 ? width - code.width : 0;
        y = ry + rh / 2 < height / 2 ? height - code.height : 0;
    }
    Paste(frame, code, x, y);

    std::error_code error;
    std::filesystem::create_directories(out, error);
    const std::string path = (std::filesystem::path(out) / "frame.png").string();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_BGRA;
    if (!png_image_write_to_file(&png, path.c_str(), 0, frame.pixels.data(), 0, nullptr))
    {
        std::fprintf(stderr, "qr-frames: cannot write %s: %s\n", path.c_str(), png.message);
        return 1;
    }
    std::printf("qr-frames: %s (%dx%d, code %dx%d at %d,%d)\n", path.c_str(), width, height, code.width, code.height, x,
                y);
    return 0;
}
