#pragma once
// The Metal device's texture table: one record per texture id (entered in the engine-wide
// TextureIdMap), its sampler settings, the sampler states cached per distinct setting, and the
// uploads with format translation and CPU decompression.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <map>
#include <memory>

namespace mtl
{
class SamplerState;
class Texture;
} // namespace mtl

class TexturesMetal
{
public:
    struct MetalSampler
    {
        uint32_t zero = 0;
        uint8_t filter = 0; // 0 point, 1 bilinear, 2 trilinear
        uint8_t wrap = 0;   // 0 repeat, 1 clamp
        uint8_t anisotropy = 0;
        uint8_t flags = 0; // bit 0 has mipmaps, bit 1 registered with the flag
        bool operator<(const MetalSampler& o) const;
    };
    struct Record
    {
        std::shared_ptr<mtl::Texture> texture;
        MetalSampler sampler;
    };

    TexturesMetal() = default;
    ~TexturesMetal();
    TexturesMetal(const TexturesMetal&) = delete;
    TexturesMetal& operator=(const TexturesMetal&) = delete;

    void AddCreatedTexture(TextureID id, std::shared_ptr<mtl::Texture> texture, bool flag);
    void RemoveCreatedTexture(TextureID id) { DeleteTexture(id); }
    void DeleteTexture(TextureID id);
    mtl::Texture* GetNativeTexture(TextureID id) const;
    std::shared_ptr<mtl::Texture> GetNativeTextureShared(TextureID id) const;
    const Record* GetRecord(TextureID id) const;
    void SetTextureParams(TextureID id, TextureFilterMode filter, TextureWrapMode wrap, int anisotropy, bool hasMipMap);
    // Binds the id's texture and sampler on the open encoder for the stage; false without a record.
    bool SetTexture(ShaderType stage, int slot, int samplerSlot, TextureID id);
    std::shared_ptr<mtl::SamplerState> GetSampler(const MetalSampler& sampler);
    void RegisterDummyTexture2D(TextureID id);
    void ClearTextureResources();
    size_t SamplerCount() const { return m_Samplers.size(); }

    // Uploads take the data size and refuse short data (false, one error line).
    bool UploadTexture2D(TextureID id, TextureDimension dimension, const uint8_t* data, int dataSize, int width,
                         int height, TextureFormat format, int mipCount, TextureColorSpace colorSpace);
    bool UploadTextureCube(TextureID id, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           TextureFormat format, int mipCount, TextureColorSpace colorSpace);
    bool UploadTexture3D(TextureID id, const uint8_t* data, int dataSize, int width, int height, int depth,
                         TextureFormat format, int mipCount);
    // Level 0 only; no conversion.
    void UploadTextureSubData2D(TextureID id, const uint8_t* data, int dataSize, int x, int y, int width, int height,
                                TextureFormat format);

private:
    bool UploadTexture(TextureID id, TextureDimension dimension, TextureFormat format, const uint8_t* data,
                       int dataSize, int faceDataSize, int width, int height, int depth, int mipCount,
                       TextureColorSpace colorSpace);
    std::map<uint32_t, std::unique_ptr<Record>> m_Records;
    std::map<MetalSampler, std::shared_ptr<mtl::SamplerState>> m_Samplers;
    std::shared_ptr<mtl::Texture> m_DummyTexture;
};
