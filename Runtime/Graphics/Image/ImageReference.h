#pragma once
// A non-owning view of pixel rows in one texture format: size, row pitch and data. A view
// keeps its data only when the size is positive and the format is an image format; every
// operation on a view without data does nothing.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

struct ColorRGBA32;

class ImageReference
{
public:
    enum BlitMode
    {
        BLIT_COPY = 0,     // format conversion only: the overlapping top-left area
        BLIT_POINT = 1,    // point-sampled scaling
        BLIT_BILINEAR = 2, // bilinear scaling
        BLIT_HIGH_QUALITY = 3,
    };
    enum ClearMode
    {
        CLEAR_COLOR = 1,
        CLEAR_ALPHA = 2,
        CLEAR_ALL = 3,
    };
    enum ColorSpace
    {
        COLORSPACE_LINEAR = 0,
        COLORSPACE_SRGB = 1,
    };

    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data);

    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Data; }
    uint8_t* GetRowPtr(int y) const { return m_Data + static_cast<intptr_t>(y) * m_RowBytes; }
    bool IsValid() const { return m_Data != nullptr; }

    // The sub-rectangle sharing these rows; a negative corner moves to 0 without shortening.
    ImageReference ClipImage(int x, int y, int width, int height) const;
    // Converts and scales the source into this view. False when a format is outside the
    // blit lists (nothing written, one log line); true otherwise, also for empty views.
    bool BlitImage(const ImageReference& source, int colorSpace, int blitMode);
    bool BlitImage(const ImageReference& source, int blitMode = BLIT_COPY) { return BlitImage(source, 0, blitMode); }
    // Copies the source unscaled with its top-left corner at (x, y), clipped to both views.
    void BlitImage(int x, int y, const ImageReference& source);
    void ClearImage(const ColorRGBA32& color, int clearMode = CLEAR_ALL);
    void FlipImageY();

protected:
    TextureFormat m_Format = static_cast<TextureFormat>(0);
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_Data = nullptr;
};

// Whether the blitters read and write the format (the integer, half and float layouts).
bool CanBlitTextureFormat(TextureFormat format);
