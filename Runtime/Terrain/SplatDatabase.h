#pragma once
// The painted texture layers of a terrain asset: the layer descriptions, the alphamaps that store
// each layer's weight per texel (four layers per texture, one per colour channel), and two
// textures made from them: the base map, one pre-blended colour texture drawn at a distance
// instead of the layers, and the specular/metallic map. The base map is made on the loading
// thread while the asset loads, and after changes lazily through a dirty flag the terrain manager
// checks every frame, so painting costs one regeneration per frame at most.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class TerrainData;
class Texture2D;
enum AwakeFromLoadMode : int;

struct SplatPrototype
{
    DECLARE_SERIALIZE(SplatPrototype)
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15.0f, 15.0f);
    Vector2f tileOffset = Vector2f(0.0f, 0.0f);
    Vector4f specularMetallic = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    float smoothness = 0.0f;
};

class SplatDatabase
{
public:
    static constexpr int kMinAlphamapResolution = 16;
    static constexpr int kMaxAlphamapResolution = 2048;

    explicit SplatDatabase(TerrainData* owner = nullptr) : m_TerrainData(owner) {}
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    DECLARE_SERIALIZE(SplatDatabase)

    // Load events, forwarded by the asset.
    void AwakeFromLoadThreaded();
    void AwakeFromLoad(AwakeFromLoadMode mode);
    void MainThreadCleanup();

    // Every layer slot has an alphamap (missing ones are made, marking the base map dirty).
    void CheckConsistency();
    bool CheckResourcesAvailable() const;
    bool CheckAlphamaps(bool mainThread) const;

    void RecalculateBasemap(bool threaded);
    void RecalculateBasemapIfDirty();
    void UploadBasemap();

    void SetSplatPrototypes(const dynamic_array<SplatPrototype>& layers);
    // Clamped to 16..2048; every alphamap is resized and cleared (the painting is lost).
    void SetAlphamapResolution(int resolution);
    void SetBaseMapResolution(int resolution);
    void SetMaterialRequiresMetallic(bool required);
    void SetMaterialRequiresSmoothness(bool required);

    // Weights of a block, interleaved per texel: element (r * width + c) * layers + k. A block
    // outside the alphamap or an array shorter than width * height * layers is refused (logged
    // against the asset, nothing read or written).
    bool GetAlphamaps(int x, int y, int width, int height, float* out, size_t outCount);
    bool SetAlphamaps(int x, int y, int width, int height, const float* values, size_t valueCount);
    // Every texel's byte weights, with the alphamap resolution as the row width.
    void GetAlphamaps(dynamic_array<uint8_t>& out, bool mainThread);

    // Null when the alphamap does not resolve; the caller keeps the index in range.
    Texture2D* GetAlphaTexture(int index) const;
    // Null until the map exists and has an instance ID; a colour-space switch regenerates first.
    Texture2D* GetBasemap();
    Texture2D* GetSpecularMetallicMap() const;

    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    int GetColorSpace() const { return m_ColorSpace; }
    bool IsBaseMapDirty() const { return m_BaseMapDirty; }
    void SetBaseMapDirty(bool dirty) { m_BaseMapDirty = dirty; }
    bool GetMaterialRequiresMetallic() const { return m_MaterialRequiresMetallic; }
    bool GetMaterialRequiresSmoothness() const { return m_MaterialRequiresSmoothness; }
    const dynamic_array<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    const dynamic_array<PPtr<Texture2D>>& GetAlphaTextures() const { return m_AlphaTextures; }
    int GetAlphamapCount() const { return static_cast<int>(m_AlphaTextures.size()); }
    int GetDepth() const { return static_cast<int>(m_Splats.size()); }

    // A new alphamap texture of the resolution, filled with the colour.
    Texture2D* AllocateAlphamap(const ColorRGBAf& fill);

private:
    int NeededAlphamaps() const { return (static_cast<int>(m_Splats.size()) + 3) / 4; }
    // Stored resolutions outside 16..2048 are clamped, with a log line.
    void ClampLoadedResolutions();
    // Creates or reshapes a generated map of side x side, format RGBA32 with mipmaps.
    bool PrepareGeneratedMap(Texture2D*& map, int side);
    bool CheckBlock(int x, int y, int width, int height, size_t count, const char* operation) const;
    int OwnerInstanceID() const;

    dynamic_array<SplatPrototype> m_Splats = dynamic_array<SplatPrototype>(kMemTerrain);
    dynamic_array<PPtr<Texture2D>> m_AlphaTextures = dynamic_array<PPtr<Texture2D>>(kMemTerrain);
    Texture2D* m_BaseMap = nullptr;
    Texture2D* m_SpecularMetallicMap = nullptr;
    // Their instance IDs once uploaded: a map the engine already destroyed is not destroyed twice.
    int m_BaseMapID = 0;
    int m_SpecularMetallicMapID = 0;
    TerrainData* m_TerrainData;
    int m_AlphamapResolution = 512;
    int m_BaseMapResolution = 512;
    int m_ColorSpace = -1;
    bool m_MaterialRequiresMetallic = true;
    bool m_MaterialRequiresSmoothness = true;
    bool m_BaseMapDirty = true;
};

// The base-map blends of one texel, exposed for their tests. Bytes: per channel the sum of
// (weight * channel) >> 8, saturating at 255. Float: 255 * sqrt(sum of weight * channel^2),
// weights and channels in 0..1, truncated.
uint32_t BlendBasemapTexelBytes(const uint8_t* weights, const ColorRGBA32* pixels, int layers);
ColorRGBA32 BlendBasemapTexelFloat(const float* weights, const ColorRGBAf* pixels, int layers);
