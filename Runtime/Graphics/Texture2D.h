#pragma once
// The 2D texture: CPU pixels, the sizes the device samples, the stored form and uploads.
#include "Runtime/Graphics/Texture.h"

class Image;
class ImageReference;

// The largest side a texture may have.
constexpr int kMaxTextureSide = 16384;
// A power of two fitted to the device: the format's size multiple first, then the next power of
// two where the device cannot sample the size.
bool IsNPOTTextureAllowed(bool hasMipMap);
int GetNextAllowedTextureSize(int size, bool hasMipMap, TextureFormat format);

class Texture2D : public Texture
{
    ORVANE_DECLARE_OBJECT(Texture2D, Texture, kClassTexture2D, "Texture2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // Stored form version 2 (version 1 kept "m_MipMap" in place of "m_MipCount"). A read that
    // breaks the stored rules is refused with an error naming the texture, which is left as it
    // was; nothing is allocated before the checks.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    int GetImageCount() const { return m_ImageCount; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    Texture2D(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode) {}
    // The size and pixel format of the data; the image itself comes with the texture's full
    // build.
    void InitTexture(int width, int height, TextureFormat format = kTexFormatRGBA32);
    // Flags of the full form: 0x1 mipmaps, 0x10 leave the new bytes uninitialised (else 0xCD).
    enum InitFlags
    {
        kInitMipMaps = 0x1,
        kInitNoFill = 0x10,
    };
    // Sizes every image (its whole chain with mipmaps; mipCount -1 takes the full chain of the
    // fitted size) and allocates imageCount of them. False, changing nothing, for a side above
    // 16384 or negative, an invalid format (both logged), or a size past 32 bits (silently).
    bool InitTexture(int width, int height, TextureFormat format, int flags, int imageCount, int mipCount);
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    TextureFormat GetDataFormat() const { return m_Format; }
    // Level 0 as tightly packed rows, bottom row first, for RGBA32, ARGB32, RGB24 and Alpha8
    // textures: the bytes are kept (and uploaded by UpdateImageDataDontTouchMipmap) when there
    // are exactly width x height pixels of the format; false, keeping nothing, otherwise.
    bool SetPixelData(const uint8_t* data, size_t size);
    const std::vector<uint8_t>& GetPixelData() const { return m_PixelData; }
    // Level 0 of the kept pixels as a view to write into, sized for the data size and format;
    // a view without data for the formats the texture cannot keep.
    ImageReference GetWriteImageReference();
    // Creates the device texture from the kept pixels and applies the sampling settings;
    // nothing happens without pixels or a device.
    void UpdateImageDataDontTouchMipmap();
    // The same: level 0 is the only level kept.
    void UpdateImageData() { UpdateImageDataDontTouchMipmap(); }
    void SetMipCount(int count) { m_MipCount = count; }
    // Deletes the device texture; the kept pixels stay for the next upload.
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    // Uploads the kept pixels again (nothing without any).
    void UploadToGfxDevice() override { UpdateImageDataDontTouchMipmap(); }
    void MainThreadCleanup() override;
    // The pixels scripts read (RGBA32), or null for a texture that keeps none.
    const Image* GetReadableImage() const { return m_ReadableImage.get(); }
    void SetReadableImage(std::shared_ptr<Image> image) { m_ReadableImage = std::move(image); }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

private:
    std::shared_ptr<Image> m_ReadableImage;
    bool m_IsReadable = true;
    int m_Width = 0;
    int m_Height = 0;
    int m_ImageCount = 1;
    bool m_ReadAllowed = true;
    // Every image, each its mip chain largest level first.
    std::vector<uint8_t> m_PixelData;
    StreamingInfo m_StreamData;
    bool m_OnDevice = false;
};

void RegisterClass_Texture2D();
