/*
 * Finds a mip level inside a texture's CPU bytes by arithmetic alone, allocating and copying
 * nothing. Every address goes through GetMipData, which asks GetAvailableMipCount how many levels
 * imageSize really holds. Sizes and ImageReference views start from that address, so they refuse
 * the same indices it does.
 */
#include "Runtime/Graphics/TextureData.h"

#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <algorithm>

int TextureData::GetAvailableMipCount() const
{
    int count = std::max(mipCount, 1);
    // The offset of level count is the size of all levels before it: a 4 x 4 RGBA32 chain of 3
    // needs 64 + 16 + 4 = 84 bytes, so an imageSize of 80 leaves 2.
    while (count > 1 && CalculateMipMapOffset(width, height, format, count) > imageSize)
        --count;
    return count;
}

uint8_t* TextureData::GetMipData(int imageIndex, int mip) const
{
    if (data == nullptr || imageIndex < 0 || imageIndex >= imageCount || mip < 0 || mip >= GetAvailableMipCount())
        return nullptr;
    return data + static_cast<size_t>(imageIndex) * static_cast<size_t>(imageSize) +
           static_cast<size_t>(CalculateMipMapOffset(width, height, format, mip));
}

size_t TextureData::GetMipDataSize(int imageIndex, int mip) const
{
    if (GetMipData(imageIndex, mip) == nullptr)
        return 0;
    return static_cast<size_t>(CalculateImageSize(std::max(width >> mip, 1), std::max(height >> mip, 1), format));
}

bool TextureData::GetImageReference(ImageReference* out, int imageIndex, int mip) const
{
    *out = ImageReference();
    if (IsCompressedTextureFormat(format))
        return false;
    uint8_t* level = GetMipData(imageIndex, mip);
    if (level == nullptr)
        return false;
    const int levelWidth = std::max(width >> mip, 1);
    const int levelHeight = std::max(height >> mip, 1);
    *out = ImageReference(levelWidth, levelHeight, static_cast<int>(GetRowBytesFromWidthAndFormat(levelWidth, format)),
                          format, level);
    return out->IsValid();
}

ImageReference TextureData::GetImageReference(int imageIndex, int mip) const
{
    ImageReference reference;
    GetImageReference(&reference, imageIndex, mip);
    return reference;
}
