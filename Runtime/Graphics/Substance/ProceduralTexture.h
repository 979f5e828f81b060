#pragma once
// A 2D texture whose pixels a procedural material generates through the substance worker, or
// which come baked with the asset. It shows a 1 x 1 placeholder until the first result, uploads
// each result, keeps a readable level-0 copy for readable materials, and can be cloned for
// instantiated materials. ProceduralTextureData is the per-output record the material code
// keeps beside it.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture.h"

#include <cstdint>
#include <vector>

class ProceduralMaterial;
class ProceduralTexture;
struct ColorRGBA32;
struct SubstanceTexture_;

struct ProceduralTextureData
{
    enum Flag : uint32_t
    {
        kFlagUploaded = 1u << 1,
        kFlagCloneWaiting = 1u << 2,
    };
    enum UploadState : int
    {
        kUploadNone = 0,
        kUploadWaiting = 1,
        kUploadBaked = 3,
        kUploadGenerated = 4,
    };

    PPtr<ProceduralTexture> texture;
    int type = 0;
    uint32_t flags = 0;
    int alphaSource = 0;
    uint32_t linkerSourceUID = 0;
    TextureFormat textureFormat = static_cast<TextureFormat>(0);
    int format = 0;
    bool alphaSourceIsGrayscale = true;
    bool alphaSourceIsInverted = false;
    int mipmapCount = 0;
    uint32_t linkedUID = 0;
    uint32_t packageUID = 0;
    uint32_t linkedAlphaSourceUID = 0;
    uint32_t packageAlphaSourceUID = 0;
    int uploadState = kUploadNone;
    bool generated = false;
    int usageMode = 0;

    void CopyFromData(const ProceduralTextureData& other) { *this = other; }
    // The texture's record with generated and usage mode from the texture; defaults for null.
    void CopyFromTexture(const ProceduralTexture* source);
    ProceduralTexture* GetProceduralTexture() const { return texture; }
    bool IsFlagSet(uint32_t flag) const { return (flags & flag) != 0; }
};

class ProceduralTexture : public Texture
{
    ORVANE_DECLARE_OBJECT(ProceduralTexture, Texture, 186, "ProceduralTexture")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    struct TextureParameters
    {
        int width = 0;
        int height = 0;
        int mipLevels = 0;
        int textureFormat = kNoFormat;

        static const char* GetTypeString() { return "TextureParameters"; }
        static constexpr bool MightContainPPtr() { return false; }
        static constexpr bool AllowTransferOptimization() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(width, "width");
            transfer.Transfer(height, "height");
            transfer.Transfer(mipLevels, "mipLevels");
            transfer.Transfer(textureFormat, "textureFormat");
        }
    };
    // The format of a texture that has no data yet.
    static constexpr int kNoFormat = 62;

    ProceduralTexture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ProceduralTexture() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    void MainThreadCleanup() override;
    TextureDimension GetDimension() const override { return kTexDim2D; }
    int GetDataWidth() const override { return m_DataWidth; }
    int GetDataHeight() const override { return m_DataHeight; }
    bool HasMipMap() const override { return m_MipCount != 1; }
    int CountMipmaps() const override { return m_MipCount; }
    void UnloadFromGfxDevice(bool forced) override;
    void UploadToGfxDevice() override;

    // ---- Owner and clones ----
    ProceduralTexture* Clone(ProceduralMaterial* owner);
    void AwakeClone();
    void SetOwner(ProceduralMaterial* material);
    ProceduralMaterial* GetOwner() const { return m_Owner; }
    PPtr<ProceduralMaterial> GetSubstanceMaterialPPtr() const { return m_SubstanceMaterial; }
    TextureID GetSourceTextureID() const { return m_SourceTextureID; }

    // ---- Data ----
    void Invalidate();
    void OnSyncMaterial(const ProceduralTextureData& record);
    // Main thread: uploads one generated result (buffer untouched; the caller frees it).
    void UploadSubstanceTexture(SubstanceTexture_& result);
    void RemoveTexture();
    bool GetPixels32(int x, int y, int blockWidth, int blockHeight, ColorRGBA32* colors) const;
    bool ExtractImageImpl(ImageReference* image, int blitMode, bool chooseMip, int imageIndex) const override;

    ProceduralTextureData& GetRecord() { return m_Record; }
    const ProceduralTextureData& GetRecord() const { return m_Record; }
    TextureFormat GetDataFormat() const { return m_DataFormat; }
    const std::vector<uint8_t>& GetBakedData() const { return m_BakedData; }
    std::vector<uint8_t>& GetWritableBakedData() { return m_BakedData; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    TextureParameters& GetWritableBakedParameters() { return m_BakedParameters; }
    int GetUploadState() const { return m_Record.uploadState; }
    // Tests: how many uploads reached the device.
    int GetUploadCountForTests() const { return m_UploadCount; }

private:
    void UploadWaitingTexture();
    void UploadBakedTexture();
    void FixNormalUsageAndFormatAtRuntime();
    TextureColorSpace UploadColorSpace() const;

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralMaterial* m_Owner = nullptr;
    int m_DataWidth = 0;
    int m_DataHeight = 0;
    TextureFormat m_DataFormat = static_cast<TextureFormat>(kNoFormat);
    std::vector<uint8_t> m_BakedData;
    std::vector<uint8_t> m_SpareData;
    TextureParameters m_BakedParameters;
    TextureID m_SourceTextureID;
    ProceduralTextureData m_Record;
    int m_UploadCount = 0;
};

void RegisterClass_ProceduralTexture();
