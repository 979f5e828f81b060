/*
 * Hands out a writable address inside an atlas texture's pixels, checked anew at each request. The
 * texture object only owns an updater, and the updater does the address work from the offset,
 * pitch and size it was built with. The allocator yields no textures at all.
 */
#include "Runtime/GI/Enlighten/OrvaneGPUTexture.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GI/GIUtils.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Utilities/LogAssert.h"

OrvaneGPUTextureUpdater::OrvaneGPUTextureUpdater(Enlighten::TextureFormat format, uint32_t rowPitch, Texture2D* texture,
                                                 size_t offset, int width, int height, int colorSpace, float rgbmRange,
                                                 int outputType)
    : m_Format(format), m_RowPitch(rowPitch), m_Texture(texture), m_Offset(offset), m_Width(width), m_Height(height),
      m_ColorSpace(colorSpace), m_RgbmRange(rgbmRange), m_OutputType(outputType)
{
}

void OrvaneGPUTextureUpdater::Release()
{
    delete this;
}

bool OrvaneGPUTextureUpdater::IsLinearColourSpace() const
{
    return m_ColorSpace == kLinearColorSpace;
}

// The mip argument is ignored: the address is in the first image's top level.
void* OrvaneGPUTextureUpdater::GetCpuAccessiblePointer(int)
{
    Texture2D* texture = m_Texture;
    ImageReference image;
    if (texture == nullptr || m_Width <= 0 || m_Height <= 0 || !texture->GetWriteImageReference(&image, 0, 0))
        return nullptr;
    // End of the rectangle in bytes, at 4 bytes a pixel; the last row counts only its width, not a
    // full pitch. Offset 512, pitch 256, 8 × 4 pixels: 512 + 3 × 256 + 32 = 1312. The sum is
    // 64-bit so large sizes don't wrap.
    const uint64_t end = static_cast<uint64_t>(m_Offset) + static_cast<uint64_t>(m_Height - 1) * m_RowPitch +
                         static_cast<uint64_t>(m_Width) * 4u;
    const uint64_t size = static_cast<uint64_t>(image.GetRowBytes()) * static_cast<uint64_t>(image.GetHeight());
    // The caller steps rows by GetRowPitch, so an image with another row size would be written
    // askew.
    if (static_cast<uint32_t>(image.GetRowBytes()) != m_RowPitch || end > size)
        return nullptr;
    return image.GetImageData() + m_Offset;
}

OrvaneGPUTexture* OrvaneGPUTexture::Create(OrvaneGPUTextureUpdater* updater)
{
    return updater != nullptr ? new OrvaneGPUTexture(updater) : nullptr;
}

void OrvaneGPUTexture::Release()
{
    // The updater is owned here and goes with the texture.
    m_Updater->Release();
    delete this;
}

Enlighten::IGpuTexture* OrvaneGPUTextureAllocator::CreateCubeMap(int size, Enlighten::TextureFormat)
{
    Cubemap* cubemap = BuildSystemTexture(size, false);
    if (cubemap == nullptr)
        ErrorString("Error allocating texture for dynamic cubemap.");
    else
        DestroySingleObject(cubemap);
    return nullptr;
}
