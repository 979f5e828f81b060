/*
 * Manages owned pixel buffers and fills raw pixel memory with mip levels, padded borders and
 * compressed blocks. SetImage changes the description and reallocates when the old buffer does not
 * suit, while ReformatImage fills a second image and moves it into place. Pixel conversion and
 * scaling are left to BlitImage of the base class. The mip and compressed-copy functions own none
 * of the pixels: they work on memory the caller has sized, with rows tightly packed.
 */
#include "Runtime/Graphics/Image/Image.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace
{
// Null for an empty size or a format that is not an image format, so an Image can carry a
// description without having pixels.
uint8_t* AllocateImage(int width, int height, TextureFormat format, int rowBytes)
{
    if (width < 1 || height < 1 || !IsImageTextureFormat(format))
        return nullptr;
    // Both factors are widened first, so the product is not formed in int. The spare pixel is
    // sized for the widest format, not for this one.
    const size_t bytes = static_cast<size_t>(height) * static_cast<size_t>(rowBytes) + GetMaxBytesPerPixel();
    return static_cast<uint8_t*>(ORVANE_MALLOC_ALIGNED(kMemNewDelete, bytes, 16));
}

int RowBytesOf(int width, TextureFormat format)
{
    return GetBytesFromTextureFormat(format) * width;
}
} // namespace

Image::Image(int width, int height, TextureFormat format)
    : ImageReference(width, height, RowBytesOf(width, format), format, nullptr)
{
    // The base constructor receives null because the allocation needs the m_RowBytes it has just
    // set.
    m_Data = AllocateImage(width, height, format, m_RowBytes);
}

Image::~Image()
{
    Free();
}

// The base copy takes the pointer too, so it must be cleared in other, or both destructors would
// free one buffer. The other fields of the source keep their values.
Image::Image(Image&& other) noexcept : ImageReference(other)
{
    other.m_Data = nullptr;
}

Image& Image::operator=(Image&& other) noexcept
{
    if (this != &other)
    {
        // The old buffer must go before the assignment below overwrites the last pointer to it.
        Free();
        static_cast<ImageReference&>(*this) = other;
        other.m_Data = nullptr;
    }
    return *this;
}

void Image::Free()
{
    if (m_Data != nullptr)
        ORVANE_FREE(kMemNewDelete, m_Data);
    m_Data = nullptr;
}

int Image::GetBytesPerPixel() const
{
    return GetBytesFromTextureFormat(m_Format);
}

void Image::SetImage(int width, int height, TextureFormat format, bool shrinkAllowed)
{
    // Taken before the fields change, and from the description, not from the real allocation. An
    // 8x8 image of 4-byte pixels counts 260 bytes; reduced to 4x4 (68) without shrinking it keeps
    // its buffer, but going back to 8x8 then compares 68 with 260 and allocates again.
    const int64_t oldBytes = static_cast<int64_t>(m_Height) * m_RowBytes + GetBytesFromTextureFormat(m_Format);
    const int rowBytes = RowBytesOf(width, format);
    const int64_t newBytes = static_cast<int64_t>(height) * rowBytes + GetBytesFromTextureFormat(format);
    const bool keep = m_Data != nullptr && (shrinkAllowed ? oldBytes == newBytes : oldBytes >= newBytes);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = rowBytes;
    // A buffer that fits is still dropped when the new description is empty or no image format;
    // AllocateImage then leaves m_Data null.
    if (keep && width >= 1 && height >= 1 && IsImageTextureFormat(format))
        return;
    Free();
    m_Data = AllocateImage(width, height, format, rowBytes);
}

void Image::SetImage(const ImageReference& source, bool shrinkAllowed)
{
    // Compares objects, not pixel pointers: source must not be another view of this image's
    // buffer, which the resize may free before the blit reads it.
    if (&source == this)
        return;
    SetImage(source.GetWidth(), source.GetHeight(), source.GetFormat(), shrinkAllowed);
    BlitImage(source, BLIT_COPY);
}

void Image::ReformatImage(const ImageReference& source, int width, int height, TextureFormat format, int blitMode)
{
    // The new image is filled before the move frees the old buffer, which is why source may view
    // this image's own pixels.
    Image fresh(width, height, format);
    fresh.BlitImage(source, 0, blitMode);
    *this = std::move(fresh);
}

void Image::ReformatImage(int width, int height, TextureFormat format, int blitMode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    const ImageReference self = *this;
    ReformatImage(self, width, height, format, blitMode);
}

void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format)
{
    CreateMipMapLevels(data, width, height, depth, format, CalculateMipMapCount3D(width, height, depth));
}

void CreateMipMapLevels(uint8_t* data, int width, int height, int depth, TextureFormat format, int levelCount)
{
    const int bytes = GetBytesFromTextureFormat(format);
    // levelCount includes level 0, so 1 leaves nothing to generate; a count beyond the full chain
    // is cut to it.
    const int count = std::min(levelCount, CalculateMipMapCount3D(width, height, depth));
    if (count < 2 || data == nullptr || bytes == 0)
        return;
    uint8_t* scratch = nullptr;
    for (int step = 1; step < count; ++step)
    {
        // The next level starts after all slices of this one. For 4x4x1 with 4-byte pixels, level
        // 1 is at byte 64 and level 2 at 64 + 16 = 80.
        uint8_t* next = data + static_cast<size_t>(bytes) * width * height * depth;
        // Each side halves rounding down but stops at 1: 5x2 gives 2x1, then 1x1.
        const int w = std::max(width / 2, 1), h = std::max(height / 2, 1), d = std::max(depth / 2, 1);
        if (depth < 2)
        {
            const ImageReference from(width, height, bytes * width, format, data);
            ImageReference to(w, h, bytes * w, format, next);
            to.BlitImage(from, 0, ImageReference::BLIT_BILINEAR);
        }
        else
        {
            const size_t slice = static_cast<size_t>(bytes) * width * height;
            const size_t outSlice = static_cast<size_t>(bytes) * w * h;
            // Allocated once, at the first step with depth; later levels are no larger, so the
            // same slice buffer serves them all.
            if (scratch == nullptr)
                scratch = static_cast<uint8_t*>(ORVANE_MALLOC_ALIGNED(kMemTempAlloc, outSlice + bytes, 16));
            for (int z = 0; z < d; ++z)
            {
                ImageReference out(w, h, bytes * w, format, next + outSlice * z);
                ImageReference temp(w, h, bytes * w, format, scratch);
                // Output slice z blends source slices 2z and 2z + 1, each first reduced in width
                // and height. With depth 5, d is 2 and slices 0 to 3 are read; slice 4 has no part
                // in the result.
                out.BlitImage(ImageReference(width, height, bytes * width, format, data + slice * (2 * z)), 0,
                              ImageReference::BLIT_BILINEAR);
                temp.BlitImage(ImageReference(width, height, bytes * width, format, data + slice * (2 * z + 1)), 0,
                               ImageReference::BLIT_BILINEAR);
                uint8_t* o = next + outSlice * z;
                // The sum is formed in int, so 255 + 255 does not wrap; the shift rounds down, and
                // 10 with 13 gives 11.
                for (size_t i = 0; i < outSlice; ++i)
                    o[i] = static_cast<uint8_t>((o[i] + scratch[i]) >> 1);
            }
        }
        data = next;
        width = w;
        height = h;
        depth = d;
    }
    if (scratch != nullptr)
        ORVANE_FREE(kMemTempAlloc, scratch);
}

void PadImageBorder(ImageReference& image, int sourceWidth, int sourceHeight)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    const int bytes = GetBytesFromTextureFormat(image.GetFormat());
    if (!image.IsValid() || bytes == 0 || sourceWidth < 1 || sourceHeight < 1 || sourceWidth > width ||
        sourceHeight > height)
        return;
    // Rows are widened to the right first, then the last source row is repeated. For 3x3 inside
    // 4x4, column 3 copies column 2, row 3 copies row 2, and pixel (3, 3) takes the value of (2,
    // 2).
    for (int y = 0; y < sourceHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        const uint8_t* edge = row + static_cast<size_t>(sourceWidth - 1) * bytes;
        for (int x = sourceWidth; x < width; ++x)
            std::memcpy(row + static_cast<size_t>(x) * bytes, edge, bytes);
    }
    const uint8_t* lastRow = image.GetRowPtr(sourceHeight - 1);
    for (int y = sourceHeight; y < height; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        std::memcpy(row, lastRow, static_cast<size_t>(sourceWidth) * bytes);
        const uint8_t* corner = lastRow + static_cast<size_t>(sourceWidth - 1) * bytes;
        for (int x = sourceWidth; x < width; ++x)
            std::memcpy(row + static_cast<size_t>(x) * bytes, corner, bytes);
    }
}

bool BlitCopyCompressedImage(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                             uint8_t* destination, int destWidth, int destHeight, bool fillRest)
{
    // SIZE_MAX makes both size checks pass, so the caller must guarantee that the buffers hold
    // their full block grids.
    return BlitCopyCompressedImage(format, source, SIZE_MAX, sourceWidth, sourceHeight, destination, SIZE_MAX,
                                   destWidth, destHeight, fillRest);
}

bool BlitCopyCompressedImage(TextureFormat format, const uint8_t* source, size_t sourceSize, int sourceWidth,
                             int sourceHeight, uint8_t* destination, size_t destinationSize, int destWidth,
                             int destHeight, bool fillRest)
{
    // PVRTC interleaves its blocks over the whole image, crunch is a stream: neither copies as
    // rows of blocks.
    if ((format >= 28 && format <= 33) || source == nullptr || destination == nullptr)
        return false;
    int block = 4;
    if (format >= 48 && format <= 59)
    {
        static const int kEdges[6] = {4, 5, 6, 8, 10, 12};
        block = kEdges[(format - 48) % 6];
    }
    const int f = static_cast<int>(format);
    const size_t blockBytes = (f == 10 || f == 34 || f == 35 || f == 41 || f == 42 || f == 45 || f == 46) ? 8 : 16;
    // Partly used blocks count as whole: 5 pixels with a 4-pixel edge need 2 blocks. The fit is
    // judged in blocks, so a 6-pixel width is accepted for a 5-pixel destination.
    const int sx = (sourceWidth + block - 1) / block, sy = (sourceHeight + block - 1) / block;
    const int dx = (destWidth + block - 1) / block, dy = (destHeight + block - 1) / block;
    if (sx > dx || sy > dy || sx < 0 || sy < 0)
        return false; // the source must fit the destination's grid
    const size_t sourceRow = sx * blockBytes, destRow = dx * blockBytes;
    // The whole destination grid must fit even when fillRest is false and fewer blocks are
    // written.
    if (sourceRow * static_cast<size_t>(sy) > sourceSize || destRow * static_cast<size_t>(dy) > destinationSize)
        return false;
    for (int y = 0; y < sy; ++y)
    {
        std::memcpy(destination + y * destRow, source + y * sourceRow, sourceRow);
        if (fillRest)
            std::memset(destination + y * destRow + sourceRow, 0, destRow - sourceRow);
    }
    if (fillRest)
        std::memset(destination + sy * destRow, 0, (dy - sy) * destRow);
    return true;
}

void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int width, int height, uint8_t* destination, int destWidth,
                                  int)
{
    const int bx = (width + 3) / 4, by = (height + 3) / 4;
    // The output stride follows destWidth, so a wider destination keeps its grid; blocks beyond
    // the source are not touched.
    const size_t destRow = static_cast<size_t>((destWidth + 3) / 4) * 16;
    for (int y = 0; y < by; ++y)
        for (int x = 0; x < bx; ++x)
        {
            // A DXT5 block is 8 bytes of alpha followed by 8 bytes of colour, so the source block
            // goes into the second half without being decoded. In the first half the endpoints are
            // equal, a mode in which index 7, set here for all 16 pixels, means 255.
            uint8_t* out = destination + y * destRow + x * 16;
            std::memset(out, 0xFF, 8); // an alpha block that decodes as opaque
            std::memcpy(out + 8, source + (static_cast<size_t>(y) * bx + x) * 8, 8);
        }
}
