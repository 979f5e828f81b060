/*
 * Holds the pixel bytes of one or more equally sized images in a single block, shared by reference
 * count and deleted with the last release. Questions about mips and images go to a TextureData
 * view built from the current fields for each call, so the addressing rules stay in that type. A
 * view points into this block and must not be used after the block is freed or reallocated.
 */
#include "Runtime/Graphics/SharedTextureData.h"

#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <algorithm>

SharedTextureData::SharedTextureData(int width, int height, TextureFormat format, int imageSize, int imageCount,
                                     int mipCount, bool initialise, bool allocate)
    : m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize), m_ImageCount(imageCount),
      m_MipCount(mipCount)
{
    // Without allocation the block stays empty and View gives a null data pointer until Allocate
    // runs or, as in Clone, bytes are assigned.
    if (allocate)
        Allocate(initialise);
}

// Negative sizes or counts give 0 bytes. Widening before the multiplication matters: 2 images of
// 1,500,000,000 bytes need 3,000,000,000, more than a 32-bit int holds.
void SharedTextureData::Allocate(bool initialise)
{
    // Exactly the images: every reader here is bounds-checked, so no slack pixel is kept.
    const size_t size = static_cast<size_t>(std::max(m_ImageSize, 0)) * static_cast<size_t>(std::max(m_ImageCount, 0));
    // On a repeated call assign rewrites every byte, while resize keeps the ones already there.
    if (initialise)
        m_Data.assign(size, uint8_t(0xCD));
    else
        m_Data.resize(size);
}

void SharedTextureData::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier writes visible before the delete. The
    // object must come from new, and callers must not touch it after giving up their reference.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

SharedTextureData* SharedTextureData::Clone() const
{
    // Allocation is skipped because the assignment below supplies the bytes. The copy has its own
    // reference count.
    auto* copy =
        new SharedTextureData(m_Width, m_Height, m_Format, m_ImageSize, m_ImageCount, m_MipCount, false, false);
    copy->m_Data = m_Data;
    return copy;
}

TextureData SharedTextureData::View() const
{
    TextureData view;
    // The view is writable even though this method is const, so writing through it changes the
    // pixels every holder sees.
    view.data = m_Data.empty() ? nullptr : const_cast<uint8_t*>(m_Data.data());
    view.imageSize = m_ImageSize;
    view.width = m_Width;
    view.height = m_Height;
    view.imageCount = m_ImageCount;
    view.format = m_Format;
    view.mipCount = m_MipCount;
    return view;
}

int SharedTextureData::GetAvailableMipCount() const
{
    return View().GetAvailableMipCount();
}

uint8_t* SharedTextureData::GetMipData(int imageIndex, int mip)
{
    // Building the view afresh picks up the block's current address after an Allocate.
    return View().GetMipData(imageIndex, mip);
}

size_t SharedTextureData::GetMipDataSize(int imageIndex, int mip)
{
    return View().GetMipDataSize(imageIndex, mip);
}

bool SharedTextureData::GetImageReference(ImageReference* out, int imageIndex, int mip)
{
    return View().GetImageReference(out, imageIndex, mip);
}

ImageReference SharedTextureData::GetImageReference(int imageIndex, int mip)
{
    return View().GetImageReference(imageIndex, mip);
}
