#pragma once
// Texture3D: a volume texture of width x height x depth texels of one uncompressed format,
// with an optional mip chain, kept whole in one CPU buffer and uploaded whole where the device
// samples volume textures. Sides are powers of two up to 2048.
#include "Runtime/Graphics/Texture.h"

#include <cstdint>

class ImageReference;
struct ColorRGBA32;
struct ColorRGBAf;

class Texture3D : public Texture
{
    ORVANE_DECLARE_OBJECT(Texture3D, Texture, static_cast<ClassIDType>(117), "Texture3D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Texture3D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Texture3D() override;

    // Stored form version 2 (version 1 kept "m_MipMap" in place of "m_MipCount"). A read whose
    // sizes, format, mip count or data size break the rules is refused with an error and leaves
    // the texture as it was.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Allocates (filled with 0xCD) and sizes the texture; nothing is uploaded. False, logged,
    // for a side that is not a power of two or above 2048, a format outside 1-9, or more than
    // 2^31 - 1 bytes.
    bool InitTexture(int width, int height, int depth, TextureFormat format, bool mipmaps);
    // False where the device has no volume textures, or without data; the CPU buffer stays.
    bool UploadTexture(bool reupload);
    void UpdateImageData(bool rebuildMipmaps);
    void RebuildMipMap();
    void DeleteGfxTexture();

    // A level is a 2D image of the level's width and its height times its depth (the slices
    // stacked). Setters and getters take or fill the whole level.
    void SetPixels(int count, const ColorRGBAf* pixels, int mip);
    void SetPixels32(int count, const ColorRGBA32* pixels, int mip);
    void GetPixels(ColorRGBAf* output, int mip) const;
    void GetPixels32(ColorRGBA32* output, int mip) const;
    // The first slice of level 0 blitted into the destination; false without data.
    bool ExtractImageImpl(ImageReference* destination, int blitMode, bool chooseMip, int imageIndex) const override;

    int GetDepth() const { return m_Depth; }
    const uint8_t* GetData() const { return m_Data; }
    // For code that fills a texture it made (call UpdateImageData afterwards).
    uint8_t* GetData() { return m_Data; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_Uploaded; }

    TextureDimension GetDimension() const override { return kTexDim3D; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    size_t GetRuntimeMemorySize() const override { return m_DataSize; }
    void UnloadFromGfxDevice(bool) override { DeleteGfxTexture(); }
    void UploadToGfxDevice() override { UploadTexture(true); }
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Reset() override;

    // The buffer of `size` bytes plus one texel of slack, 32-byte aligned (texture label),
    // filled with 0xCD when asked; null when it cannot be had.
    static uint8_t* AllocateTextureData(int size, TextureFormat format, bool initialise);

private:
    // The level's first byte; the level sizes come from LevelSize.
    uint8_t* LevelData(int mip) const;
    void FreeData();

    int m_Width = 0;
    int m_Height = 0;
    int m_Depth = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    bool m_Uploaded = false;
};

// Bytes of levels 0 to level - 1 of a volume (each side halved per level, at least 1), in 64
// bits so that every total past 2^31 is seen.
uint64_t CalculateMipOffset3D(int mipLevel, int width, int height, int depth, TextureFormat format);
// The pixel-access checks: false without a message for no pixels (or a count of 0); "Texture
// has no data" and "Invalid mip level" are logged with the texture.
bool CheckTexture3DSetPixelsArgs(const Texture3D& texture, int count, const void* pixels, int mip);
bool CheckTexture3DGetPixelsArgs(const Texture3D& texture, const void* output, int mip);

void RegisterClass_Texture3D();
