#include "Platform/Camera/ImageDecode.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <string>

namespace
{
bool SideOk(long width, long height)
{
    return width > 0 && height > 0 && width <= ImageDecode::kMaxImageSide && height <= ImageDecode::kMaxImageSide;
}

// A file shorter than its coded pixels can be is refused before they are allocated: deflate
// packs at most 1032 bytes into one (rows at one bit a pixel), a JPEG spends at least one bit
// on each 8 x 8 block.
bool PNGLongEnough(size_t size, uint64_t width, uint64_t height)
{
    return size >= height * (1 + (width + 7) / 8) / 1032;
}

bool JPEGLongEnough(size_t size, uint64_t width, uint64_t height)
{
    return size >= ((width + 7) / 8) * ((height + 7) / 8) / 8;
}

bool DecodePNG(const uint8_t* data, size_t size, CaptureFrame& out, std::string& error)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
    {
        error = std::string("not a PNG this reader takes: ") + image.message;
        return false;
    }
    if (!SideOk(image.width, image.height))
    {
        png_image_free(&image);
        error = "the PNG is larger than " + std::to_string(ImageDecode::kMaxImageSide) + " pixels on a side";
        return false;
    }
    if (!PNGLongEnough(size, image.width, image.height))
    {
        png_image_free(&image);
        error = "the PNG is shorter than its size needs";
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.bytesPerRow = out.width * 4;
    out.pixels.assign(static_cast<size_t>(out.bytesPerRow) * out.height, 0);
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), out.bytesPerRow, nullptr))
    {
        error = std::string("the PNG does not decode: ") + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

struct JpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info)
{
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// A progressive file may repeat a scan any number of times, each a pass over every block: a
// file with more scans than any encoder writes is refused.
constexpr int kMaxJpegScans = 100;

void JpegLimitScans(j_common_ptr common)
{
    const auto info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number <= kMaxJpegScans)
        return;
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    std::snprintf(error->message, sizeof(error->message), "more than %d scans", kMaxJpegScans);
    std::longjmp(error->jump, 1);
}

// The library's warnings (a corrupt byte it skipped, an unknown revision) would go straight to
// standard error, once per frame of a camera folder; a frame that decodes is what counts, and
// one that does not is reported with the library's message.
void JpegQuietMessage(j_common_ptr) {}

// Only plain data lives between the setjmp and the library's calls: a longjmp out of the
// library skips no destructor. The pixels go to a buffer the caller owns.
bool DecodeJPEGRows(const uint8_t* data, size_t size, unsigned char* (*allocate)(void*, int, int), void* context,
                    char* message)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &JpegErrorExit;
    error.manager.output_message = &JpegQuietMessage;
    error.message[0] = '\0';
    if (setjmp(error.jump))
    {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", error.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_progress_mgr progress = {};
    progress.progress_monitor = &JpegLimitScans;
    jpeg_create_decompress(&info);
    info.progress = &progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    if (!SideOk(info.image_width, info.image_height))
    {
        std::snprintf(message, JMSG_LENGTH_MAX, "the JPEG is larger than %d pixels on a side",
                      ImageDecode::kMaxImageSide);
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (!JPEGLongEnough(size, info.image_width, info.image_height))
    {
        std::snprintf(message, JMSG_LENGTH_MAX, "the JPEG is shorter than its size needs");
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    unsigned char* pixels =
        allocate(context, static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    const size_t stride = static_cast<size_t>(info.output_width) * 4;
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = pixels + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Only plain data between the setjmp and the library's calls, as above.
bool ReadJPEGSize(const uint8_t* data, size_t size, unsigned* width, unsigned* height, char* message)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &JpegErrorExit;
    error.manager.output_message = &JpegQuietMessage;
    error.message[0] = '\0';
    if (setjmp(error.jump))
    {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", error.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    *width = info.image_width;
    *height = info.image_height;
    jpeg_destroy_decompress(&info);
    return true;
}

bool DecodeJPEG(const uint8_t* data, size_t size, CaptureFrame& out, std::string& error)
{
    char message[JMSG_LENGTH_MAX] = {};
    auto allocate = [](void* context, int width, int height) -> unsigned char*
    {
        CaptureFrame& frame = *static_cast<CaptureFrame*>(context);
        frame.width = width;
        frame.height = height;
        frame.bytesPerRow = width * 4;
        frame.pixels.assign(static_cast<size_t>(frame.bytesPerRow) * height, 0);
        return frame.pixels.data();
    };
    if (DecodeJPEGRows(data, size, allocate, &out, message))
        return true;
    error = std::string("the JPEG does not decode: ") + message;
    out = CaptureFrame();
    return false;
}
} // namespace

namespace ImageDecode
{
bool DecodeToBGRA(const uint8_t* data, size_t size, CaptureFrame& out, std::string& error)
{
    out = CaptureFrame();
    static const uint8_t kPNG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 8 && std::memcmp(data, kPNG, 8) == 0)
        return DecodePNG(data, size, out, error);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return DecodeJPEG(data, size, out, error);
    error = "neither a PNG nor a JPEG";
    return false;
}

bool ReadImageSize(const uint8_t* data, size_t size, int& width, int& height, std::string& error)
{
    width = height = 0;
    static const uint8_t kPNG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto word = [data](size_t at)
    {
        return static_cast<uint32_t>(data[at]) << 24 | static_cast<uint32_t>(data[at + 1]) << 16 |
               static_cast<uint32_t>(data[at + 2]) << 8 | static_cast<uint32_t>(data[at + 3]);
    };
    if (size >= 8 && std::memcmp(data, kPNG, 8) == 0)
    {
        // The header chunk comes first: length 13, type, width, height.
        if (size < 24 || word(8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
        {
            error = "not a PNG this reader takes: no header chunk";
            return false;
        }
        const uint32_t w = word(16), h = word(20);
        if (!SideOk(w, h))
        {
            error = "the PNG is larger than " + std::to_string(ImageDecode::kMaxImageSide) + " pixels on a side";
            return false;
        }
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
    }
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
    {
        char message[JMSG_LENGTH_MAX] = {};
        unsigned w = 0, h = 0;
        if (!ReadJPEGSize(data, size, &w, &h, message))
        {
            error = std::string("the JPEG does not decode: ") + message;
            return false;
        }
        if (!SideOk(w, h))
        {
            error = "the JPEG is larger than " + std::to_string(ImageDecode::kMaxImageSide) + " pixels on a side";
            return false;
        }
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
    }
    error = "neither a PNG nor a JPEG";
    return false;
}
} // namespace ImageDecode
