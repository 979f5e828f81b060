#pragma once
// An image that owns its pixels: an ImageReference whose buffer (height x row bytes plus one
// spare pixel, 16-byte aligned) lives as long as the image. Rows are tightly packed; the
// first row is the bottom of the picture, as the graphics device reads frames back. Pixel
// content is never initialised or preserved by a resize.
#include "Runtime/Graphics/Image/ImageReference.h"

#include <cstddef>
#include <cstdint>

class Image : public ImageReference
{
public:
    Image() = default;
    Image(int width, int height, TextureFormat format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    int GetBytesPerPixel() const;
    uint8_t* GetPixel(int x, int y) const { return GetRowPtr(y) + static_cast<intptr_t>(x) * GetBytesPerPixel(); }

    // New description; the buffer is kept when it is large enough and shrinking is not
    // allowed, or exactly as large when it is.
    void SetImage(int width, int height, TextureFormat format, bool shrinkAllowed);
    void SetImage(const ImageReference& source, bool shrinkAllowed);
    // A new buffer of (width, height, format) filled from source (which may be this image).
    void ReformatImage(const ImageReference& source, int width, int height, TextureFormat format,
                       int blitMode = BLIT_COPY);
    void ReformatImage(int width, int height, TextureFormat format, int blitMode = BLIT_COPY);

private:
    void Free();
};

// Fills the mip levels that follow level 0 in data (each level right after the previous).
void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format);
// The same for data that holds only its first levelCount levels: no level past them is written
// (a stored texture may keep a shorter chain than its size allows).
void CreateMipMapLevels(uint8_t* data, int width, int height, int depth, TextureFormat format, int levelCount);
// Replicates the edge pixels of the top-left sourceWidth x sourceHeight area into the rest.
void PadImageBorder(ImageReference& image, int sourceWidth, int sourceHeight);
// Copies block rows into a larger block grid, zeroing the rest when fillRest is set. False, with
// nothing written, for formats whose blocks are not laid out in rows (PVRTC, crunch) and for a
// source larger than the destination's grid.
bool BlitCopyCompressedImage(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                             uint8_t* destination, int destWidth, int destHeight, bool fillRest);
// The same, refusing (false, nothing written) a copy that would read more than sourceSize bytes
// or write more than destinationSize.
bool BlitCopyCompressedImage(TextureFormat format, const uint8_t* source, size_t sourceSize, int sourceWidth,
                             int sourceHeight, uint8_t* destination, size_t destinationSize, int destWidth,
                             int destHeight, bool fillRest);
// DXT1 blocks as opaque DXT5 blocks.
void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int width, int height, uint8_t* destination, int destWidth,
                                  int destHeight);
