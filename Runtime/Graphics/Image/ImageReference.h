#pragma once
// A non-owning view of pixels: format, size, row pitch and data. BlitImage copies another
// view into it, converting between uncompressed formats.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class ImageReference
{
public:
    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data)
        : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes), m_Data(static_cast<uint8_t*>(data))
    {
    }

    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Data; }
    bool IsValid() const { return m_Data && m_Width > 0 && m_Height > 0; }

    // The part of this view inside the rectangle; empty (no data) when they do not meet.
    ImageReference ClipImage(int x, int y, int width, int height) const;
    // Copies the source's pixels from its bottom-left corner into this view's, over the
    // smaller of the two sizes; false when either format cannot be converted here.
    bool BlitImage(const ImageReference& source, int mode = 0);

private:
    TextureFormat m_Format = kTexFormatRGBA32;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_Data = nullptr;
};

// Whether BlitImage reads and writes the format.
bool CanBlitTextureFormat(TextureFormat format);
