#pragma once
// An image in memory: width, height, texture format and rows of tightly packed pixels, the
// first row at the bottom as the graphics device reads frames back.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>

enum ImageFormat : int
{
    kImageFormatRGB24 = 3,
    kImageFormatRGBA32 = 4,
};

class Image
{
public:
    Image(int width, int height, ImageFormat format);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    ImageFormat GetFormat() const { return m_Format; }
    int GetBytesPerPixel() const { return m_Format == kImageFormatRGB24 ? 3 : 4; }
    int GetRowBytes() const { return m_Width * GetBytesPerPixel(); }
    uint8_t* GetImageData() { return m_Data.data(); }
    const uint8_t* GetImageData() const { return m_Data.data(); }
    uint8_t* GetPixel(int x, int y)
    {
        return m_Data.data() + static_cast<size_t>(y) * GetRowBytes() + x * GetBytesPerPixel();
    }

    // Converts the pixels in place; only RGBA32 to RGB24 (alpha dropped) and no-op conversions.
    bool ReformatImage(ImageFormat format);

private:
    int m_Width;
    int m_Height;
    ImageFormat m_Format;
    dynamic_array<uint8_t> m_Data;
};

// Writes the image as a PNG file (8 bits per channel, the top row first); false when the file
// cannot be written or the format has no PNG form.
bool ConvertImageToPNGFile(const Image& image, const std::string& path);
