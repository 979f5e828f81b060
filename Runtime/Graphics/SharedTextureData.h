#pragma once
// The CPU pixels of a 2D texture: every image, each its mip levels back to back, largest
// first. Shared by reference count between the texture and the uploads still reading it; a
// writer makes its own copy first (Texture2D::UnshareTextureData), so bytes an upload reads are
// never changed under it.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureData.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class ImageReference;

class SharedTextureData
{
public:
    // Starts with one reference. With allocate, holds imageSize x imageCount bytes, set to 0xCD
    // when initialise is set.
    SharedTextureData(int width, int height, TextureFormat format, int imageSize, int imageCount, int mipCount,
                      bool initialise, bool allocate);
    SharedTextureData(const SharedTextureData&) = delete;
    SharedTextureData& operator=(const SharedTextureData&) = delete;

    // Gives a block described without bytes its bytes (0xCD when initialise is set).
    void Allocate(bool initialise);
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one deletes the block.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    // A private copy of the six fields and the bytes, with one reference.
    SharedTextureData* Clone() const;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    TextureFormat GetFormat() const { return m_Format; }
    // Bytes of one image with all its mip levels.
    int GetImageSize() const { return m_ImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    int GetMipCount() const { return m_MipCount; }
    uint8_t* GetData() { return m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.data(); }
    bool HasData() const { return !m_Data.empty(); }
    size_t GetDataSize() const
    {
        return m_Data.empty() ? 0 : static_cast<size_t>(m_ImageSize) * static_cast<size_t>(m_ImageCount);
    }
    const std::vector<uint8_t>& GetBytes() const { return m_Data; }
    // The images as a view (no bytes while none are allocated); valid until the bytes change.
    TextureData View() const;
    std::vector<uint8_t>& GetBytes() { return m_Data; }
    // The levels whose bytes lie inside one image: the mip count, less the levels a chain sized
    // for a larger (fitted) size names but the image does not hold.
    int GetAvailableMipCount() const;
    // The address of a mip of an image; null when there are no bytes or the indices are outside.
    uint8_t* GetMipData(int imageIndex, int mip);
    // Bytes of one mip level (0 when it lies outside the data).
    size_t GetMipDataSize(int imageIndex, int mip);
    // A view of one mip of one image; false (and an empty view) without bytes, for compressed
    // formats, or for an image or mip outside the data.
    bool GetImageReference(ImageReference* out, int imageIndex, int mip);
    ImageReference GetImageReference(int imageIndex, int mip);

private:
    ~SharedTextureData() = default;

    std::vector<uint8_t> m_Data;
    int m_Width;
    int m_Height;
    TextureFormat m_Format;
    int m_ImageSize;
    int m_ImageCount;
    int m_MipCount;
    std::atomic<int> m_RefCount{1};
};
