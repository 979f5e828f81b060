#pragma once
// What the substance worker needs of a procedural material: a snapshot copied on the main
// thread whenever work is posted, used by the worker to push inputs and outputs to the kit
// and compute, and merged back into the material on the main thread.
#include "Platform/ProceduralTextures/SubstanceKit.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceInput.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Image;
class ProceduralMaterial;
class SubstanceArchiveData;
struct SubstanceData;

using SubstanceResults = std::map<int, SubstanceTexture_>;
using SubstanceUIDSet = std::set<uint32_t>;

// One image input: the texture that feeds it and the pixels handed to the kit.
struct TextureInput
{
    int textureID = 0;
    SubstanceTextureInput_ inputParameters;
    std::shared_ptr<Image> image;
    uint8_t* buffer = nullptr; // 16-bit conversions

    TextureInput() = default;
    TextureInput(const TextureInput& other);
    TextureInput& operator=(const TextureInput& other);
    ~TextureInput() { Clean(); }
    void Clean();
    Image& GetImage();
    void ClearImage();
    void CheckFor16bOrGrayscaleConversion(bool grayscale, bool sixteenBit, int bytesPerPixel);
};

class ProceduralMaterialData
{
public:
    ProceduralMaterialData() = default;
    ProceduralMaterialData(const ProceduralMaterialData&) = delete;
    ProceduralMaterialData& operator=(const ProceduralMaterialData&) = delete;
    ~ProceduralMaterialData();

    void CopyFromData(const ProceduralMaterialData& other);
    void CopyFromMaterial(ProceduralMaterial* material);
    void SetArchiveData(SubstanceArchiveData* data);
    void SetSubstanceData(SubstanceData* data);
    void Clean();
    void SyncMaterial(ProceduralMaterial* material);
    void ReleaseTextureInputs();

    // ---- Worker ----
    bool ProcessTextures(SubstanceResults& results);
    void ApplyInputs(bool& changed, bool hints, SubstanceUIDSet& altered);
    void ApplyOutputs(bool& changed, bool hints, SubstanceUIDSet& altered, const SubstanceUIDSet& cached);
    // The record the kit reads the image from, or null.
    SubstanceTextureInput_* ApplyTextureInput(int inputIndex, const SubstanceTextureInput_& requested);

    // ---- Disk cache (ProceduralTextureCache.cpp) ----
    bool PreProcess(SubstanceUIDSet& cached);
    void PostProcess(const SubstanceResults& results, const SubstanceUIDSet& cached);
    bool IsCachedDataAvailable() const;
    std::string GetCacheFolder() const;

    bool IsFlagSet(uint32_t flag) const { return (flags & flag) != 0; }
    void EnableFlag(uint32_t flag, bool enabled = true) { flags = enabled ? (flags | flag) : (flags & ~flag); }
    SubstanceHandle_* GetHandle() const;

    int materialID = 0;
    SubstanceData* substanceData = nullptr;
    SubstanceArchiveData* archiveData = nullptr;
    std::string prototypeName;
    uint32_t flags = 0;
    SubstanceInputs inputs;
    std::vector<TextureInput> textureInputs;
    std::vector<ProceduralTextureData> outputs;
    Hash128 hash;
    int loadingBehavior = 1;
};
