#include "Runtime/Graphics/SharedTextureData.h"

#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <algorithm>

SharedTextureData::SharedTextureData(int width, int height, TextureFormat format, int imageSize, int imageCount,
                                     int mipCount, bool initialise, bool allocate)
    : m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize), m_ImageCount(imageCount),
      m_MipCount(mipCount)
{
    if (allocate)
        Allocate(initialise);
}

void SharedTextureData::Allocate(bool initialise)
{
    // Exactly the images: every reader here is bounds-checked, so no slack pixel is kept.
    const size_t size = static_cast<size_t>(std::max(m_ImageSize, 0)) * static_cast<size_t>(std::max(m_ImageCount, 0));
    if (initialise)
        m_Data.assign(size, uint8_t(0xCD));
    else
        m_Data.resize(size);
}

void SharedTextureData::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

SharedTextureData* SharedTextureData::Clone() const
{
    auto* copy =
        new SharedTextureData(m_Width, m_Height, m_Format, m_ImageSize, m_ImageCount, m_MipCount, false, false);
    copy->m_Data = m_Data;
    return copy;
}

int SharedTextureData::GetAvailableMipCount() const
{
    int count = std::max(m_MipCount, 1);
    while (count > 1 && CalculateMipMapOffset(m_Width, m_Height, m_Format, count) > m_ImageSize)
        --count;
    return count;
}

uint8_t* SharedTextureData::GetMipData(int imageIndex, int mip)
{
    if (m_Data.empty() || imageIndex < 0 || imageIndex >= m_ImageCount || mip < 0 || mip >= GetAvailableMipCount())
        return nullptr;
    return m_Data.data() + static_cast<size_t>(imageIndex) * static_cast<size_t>(m_ImageSize) +
           static_cast<size_t>(CalculateMipMapOffset(m_Width, m_Height, m_Format, mip));
}

size_t SharedTextureData::GetMipDataSize(int imageIndex, int mip)
{
    if (GetMipData(imageIndex, mip) == nullptr)
        return 0;
    return static_cast<size_t>(CalculateImageSize(std::max(m_Width >> mip, 1), std::max(m_Height >> mip, 1), m_Format));
}

bool SharedTextureData::GetImageReference(ImageReference* out, int imageIndex, int mip)
{
    *out = ImageReference();
    if (IsCompressedTextureFormat(m_Format))
        return false;
    uint8_t* data = GetMipData(imageIndex, mip);
    if (data == nullptr)
        return false;
    const int width = std::max(m_Width >> mip, 1);
    const int height = std::max(m_Height >> mip, 1);
    *out =
        ImageReference(width, height, static_cast<int>(GetRowBytesFromWidthAndFormat(width, m_Format)), m_Format, data);
    return out->IsValid();
}

ImageReference SharedTextureData::GetImageReference(int imageIndex, int mip)
{
    ImageReference reference;
    GetImageReference(&reference, imageIndex, mip);
    return reference;
}
