#pragma once
// The scene's lightmap settings as culling and lighting ask them: whether the scene has light
// probes baked and their tetrahedra built, the light-probe asset and the realtime probe scale. Until scenes load a
// light probe asset the current settings are whatever was installed (tests install one); with none, no probes exist.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class LightProbes;
class Texture2D;

// One baked lightmap: the lightmap and its second (directional or indirect) texture.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
};

// The resolved textures of one baked lightmap, bound as "orvane_Lightmap" and "orvane_LightmapInd".
struct LightmapTexturePair
{
    TextureID lightmap;
    TextureID indirect;
};

// The textures of one realtime lightmap atlas: the lightmap, its directionality and its normals.
struct RealtimeLightmapIDData
{
    TextureID lightmap;
    TextureID directionality;
    TextureID normal;
};

// How realtime global illumination lights the scene.
struct GISettings
{
    float m_BounceScale = 1.0f;
    // Scale of indirect light; also applied to every light-probe lookup.
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    // The change below which realtime GI does not update.
    float m_TemporalCoherenceThreshold = 1.0f;
    // 0 realtime environment lighting, 1 baked.
    unsigned m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    void Reset() { *this = GISettings(); }
};

// 0 non-directional, 1 combined directional, 2 separate directional.
enum LightmapsMode : int
{
    kNonDirectionalLightmapsMode = 0,
    kCombinedDirectionalLightmapsMode = 1,
    kSeparateDirectionalLightmapsMode = 2,
};

class LightmapSettings
{
public:
    // The scene's light-probe asset; null without one.
    LightProbes* GetLightProbes() const;
    void SetLightProbesAsset(LightProbes* probes);
    // Scale of realtime probe lighting over the baked.
    float GetIndirectOutputScale() const { return m_GISettings.m_IndirectOutputScale; }
    void SetIndirectOutputScale(float scale) { m_GISettings.m_IndirectOutputScale = scale; }
    GISettings& GetGISettings() { return m_GISettings; }
    const GISettings& GetGISettings() const { return m_GISettings; }

    const dynamic_array<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Replaces the lightmaps and rebuilds their texture cache.
    void SetLightmaps(const dynamic_array<LightmapData>& lightmaps);
    // Resolves every lightmap's two textures again; one that is gone binds the black texture.
    void Rebuild();
    // The textures of baked lightmap `index`; the empty pair (no textures) past the list.
    const LightmapTexturePair& GetLightmapTextures(unsigned index) const;
    // The realtime lightmap atlases as the realtime GI runtime hands them over (count 0: none).
    void SetDynamicGILightmapTextures(const RealtimeLightmapIDData* data, size_t count);
    // The textures of realtime atlas `index`; the empty triple past the list.
    const RealtimeLightmapIDData& GetDynamicGILightmapTextures(unsigned index) const;
    // HDR decode values of the baked lightmaps: the first lightmap's texture decides for all.
    Vector4f GetLightmapDecodeValues() const;
    // The realtime lightmaps are stored with a fixed range of 5 and gamma 1/2.2 outside linear.
    Vector4f GetRealtimeLightmapDecodeValues() const;
    int GetLightmapsMode() const { return m_LightmapsMode; }
    // The caller keeps the mode within 0..2.
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetRuntimeCPUUsage() const { return m_RuntimeCPUUsage; }
    // The mode, the realtime budget and the GI settings back to their defaults; the lightmaps and
    // probes stay.
    void Reset();

    bool HasLightProbeTetrahedra() const { return m_HasLightProbeTetrahedra; }
    bool AreLightProbesBaked() const { return m_LightProbesBaked; }
    void SetLightProbes(bool hasTetrahedra, bool baked)
    {
        m_HasLightProbeTetrahedra = hasTetrahedra;
        m_LightProbesBaked = baked;
    }

private:
    dynamic_array<LightmapTexturePair> m_LightmapTextures;
    dynamic_array<RealtimeLightmapIDData> m_DynamicGILightmapTextures;
    LightmapTexturePair m_EmptyLightmapTextures;
    RealtimeLightmapIDData m_EmptyDynamicGILightmapTextures;
    bool m_HasLightProbeTetrahedra = false;
    bool m_LightProbesBaked = false;
    PPtr<LightProbes> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps;
    int m_LightmapsMode = kCombinedDirectionalLightmapsMode;
    int m_RuntimeCPUUsage = 25;
    GISettings m_GISettings;
};

// The current scene's settings; null when the scene has none.
LightmapSettings* GetLightmapSettingsPtr();
void SetLightmapSettingsPtr(LightmapSettings* settings);
