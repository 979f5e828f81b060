#pragma once
// A view of a texture's CPU images over bytes someone else owns: every image, each its mip
// levels back to back, largest first. The shared CPU pixels of a texture and the copies the
// streamed upload builds in its ring buffer are both read and written through it, so the level
// arithmetic and its bounds checks exist once.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

class ImageReference;

struct TextureData
{
    uint8_t* data = nullptr;
    int imageSize = 0; // bytes of one image with all its levels
    int width = 0;
    int height = 0;
    int imageCount = 0;
    TextureFormat format = kTexFormatRGBA32;
    int mipCount = 1;

    size_t GetDataSize() const
    {
        return data == nullptr || imageSize <= 0 || imageCount <= 0
                   ? 0
                   : static_cast<size_t>(imageSize) * static_cast<size_t>(imageCount);
    }
    // The levels whose bytes lie inside one image: the mip count, less the levels a chain sized
    // for a larger (fitted) size names but the image does not hold.
    int GetAvailableMipCount() const;
    // The address of a mip of an image; null without bytes or for indices outside.
    uint8_t* GetMipData(int imageIndex, int mip) const;
    // Bytes of one mip level (0 when it lies outside the data).
    size_t GetMipDataSize(int imageIndex, int mip) const;
    // A view of one mip of one image; false (and an empty view) without bytes, for compressed
    // formats, or for an image or mip outside the data.
    bool GetImageReference(ImageReference* out, int imageIndex, int mip) const;
    ImageReference GetImageReference(int imageIndex, int mip) const;
};
