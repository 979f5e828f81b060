#pragma once
// SparseTexture: a 2D texture whose device storage is committed tile by tile. The device picks
// the tile size; the application uploads (or, without data, leaves empty) single tiles of
// single mip levels. No CPU pixels are kept, and nothing works where the device has no sparse
// textures.
#include "Runtime/Graphics/Texture.h"

#include <cstdint>

struct ColorRGBA32;

class SparseTexture : public Texture
{
    ORVANE_DECLARE_OBJECT(SparseTexture, Texture, static_cast<ClassIDType>(171), "SparseTexture")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    SparseTexture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SparseTexture() override;

    // Reading only stores the values; the device texture is made by InitTexture.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Creates the device texture (mipCount -1: the whole chain; clamped to 1 .. whole chain).
    // False, logged, for an invalid or unsampled format, no sparse support, or a side outside
    // 1-16384.
    bool InitTexture(int width, int height, TextureFormat format, int mipCount, bool linear);
    // Uploads one tile of a level: the level's size, each side limited to the tile size, in the
    // texture's format. Null data leaves the tile empty.
    void UploadTile(int tileX, int tileY, int mip, const unsigned char* data, unsigned long size);
    // The same from 32-bit colours, converted to the texture's format; not for compressed ones.
    void UploadTileColor32(int tileX, int tileY, int mip, const ColorRGBA32* pixels, unsigned long count);
    // The checks of a tile upload, logged with the texture. The tile range is the level's own.
    bool TileUploadErrorCheck(int tileX, int tileY, int mip) const;
    void DeleteGfxTexture();

    bool IsCreated() const { return m_Created; }
    int GetTileWidth() const { return m_TileWidth; }
    int GetTileHeight() const { return m_TileHeight; }

    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void UnloadFromGfxDevice(bool) override { DeleteGfxTexture(); }
    void UploadToGfxDevice() override {}
    // The tiles live on the device only.
    bool ExtractImageImpl(ImageReference*, int, bool, int) const override { return false; }
    void MainThreadCleanup() override;

    // The texels one tile of a level covers: the tile size, limited to the level's size. The
    // level must be one the texture has (TileUploadErrorCheck).
    struct Region
    {
        int width, height;
    };
    Region TileRegion(int mip) const;

private:
    int m_Width = 0;
    int m_Height = 0;
    int m_TileWidth = 1;
    int m_TileHeight = 1;
    bool m_Created = false;
};

void RegisterClass_SparseTexture();
