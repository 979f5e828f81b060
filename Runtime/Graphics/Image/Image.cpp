#include "Runtime/Graphics/Image/Image.h"

#include <cstdio>
#include <png.h>

Image::Image(int width, int height, ImageFormat format)
    : m_Width(width > 0 ? width : 0), m_Height(height > 0 ? height : 0), m_Format(format), m_Data(kMemTexture)
{
    m_Data.resize_initialized(static_cast<size_t>(m_Width) * m_Height * GetBytesPerPixel(), 0);
}

bool Image::ReformatImage(ImageFormat format)
{
    if (format == m_Format)
        return true;
    if (m_Format != kImageFormatRGBA32 || format != kImageFormatRGB24)
        return false;
    const size_t pixels = static_cast<size_t>(m_Width) * m_Height;
    uint8_t* data = m_Data.data();
    for (size_t i = 0; i < pixels; ++i)
    {
        data[i * 3 + 0] = data[i * 4 + 0];
        data[i * 3 + 1] = data[i * 4 + 1];
        data[i * 3 + 2] = data[i * 4 + 2];
    }
    m_Format = format;
    m_Data.resize_uninitialized(pixels * 3);
    return true;
}

namespace
{
struct PngFile
{
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngFile()
    {
        if (png != nullptr)
            png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        if (file != nullptr)
            std::fclose(file);
    }
};
} // namespace

bool ConvertImageToPNGFile(const Image& image, const std::string& path)
{
    if (image.GetWidth() == 0 || image.GetHeight() == 0)
        return false;
    PngFile out;
    out.file = std::fopen(path.c_str(), "wb");
    if (out.file == nullptr)
        return false;
    out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (out.png == nullptr)
        return false;
    out.info = png_create_info_struct(out.png);
    if (out.info == nullptr)
        return false;
    // libpng reports write errors by a long jump back here; nothing with a destructor lives
    // between this point and the calls that can jump.
    if (setjmp(png_jmpbuf(out.png)))
        return false;
    png_init_io(out.png, out.file);
    png_set_IHDR(out.png, out.info, static_cast<png_uint_32>(image.GetWidth()),
                 static_cast<png_uint_32>(image.GetHeight()), 8,
                 image.GetFormat() == kImageFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(out.png, out.info);
    // Rows are stored bottom up; PNG starts at the top.
    for (int y = image.GetHeight() - 1; y >= 0; --y)
    {
        const uint8_t* row = image.GetImageData() + static_cast<size_t>(y) * image.GetRowBytes();
        png_write_row(out.png, const_cast<png_bytep>(row));
    }
    png_write_end(out.png, nullptr);
    return std::fflush(out.file) == 0;
}
