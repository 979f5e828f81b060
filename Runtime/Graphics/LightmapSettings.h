#pragma once
// LightmapSettings: the level manager every scene file carries once. It owns the scene's baked
// lightmaps, the light-probe asset, the lightmaps mode, the GI settings, the realtime-GI scene
// mapping and the realtime-GI CPU budget. One instance is current (manager context slot 25);
// a scene loaded additively merges its lightmaps, GI systems and probes into it and shifts its
// renderers' lightmap indices to match; an unloaded scene's share is cut out again and the
// indices of the scenes behind it move back.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/GISettings.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class AwakeFromLoadQueue;
class LightProbes;
class Texture2D;
struct SphericalHarmonicsL2;
struct Vector3f;

// One baked lightmap: the lightmap and its second (directional or indirect) texture.
struct LightmapData
{
    DECLARE_SERIALIZE(LightmapData)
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

// 0 non-directional, 1 combined directional, 2 separate directional.
enum LightmapsMode : int
{
    kNonDirectionalLightmapsMode = 0,
    kCombinedDirectionalLightmapsMode = 1,
    kSeparateDirectionalLightmapsMode = 2,
};

// At most this many baked lightmaps over all loaded scenes: 0xFFFE and 0xFFFF mark renderers.
constexpr int kMaxLightmaps = 65533;

class LightmapSettings : public LevelGameManager
{
    ORVANE_DECLARE_OBJECT(LightmapSettings, LevelGameManager, 157, "LightmapSettings")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    LightmapSettings(MemLabelIdentifier label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override {}
    // The mode, the realtime budget and the GI settings back to their defaults; the lightmaps and
    // probes stay.
    void Reset() override;

    // The scene's light-probe asset; null without one.
    LightProbes* GetLightProbes() const;
    void SetLightProbes(LightProbes* probes);
    // The asset resolves and holds probes / tetrahedra.
    bool AreLightProbesBaked() const;
    bool HasLightProbeTetrahedra() const;
    // Probe lookups scaled by the indirect output scale; callers first ask AreLightProbesBaked (and
    // HasLightProbeTetrahedra to interpolate). tetrahedronIndex is the search hint, updated.
    void GetInterpolatedLightProbe(const Vector3f& position, int& tetrahedronIndex, SphericalHarmonicsL2& out) const;
    void GetNonInterpolatedLightProbe(int probeIndex, SphericalHarmonicsL2& out) const;

    // Scale of realtime probe lighting over the baked.
    float GetIndirectOutputScale() const { return m_GISettings.m_IndirectOutputScale; }
    void SetIndirectOutputScale(float scale) { m_GISettings.m_IndirectOutputScale = scale; }
    GISettings& GetGISettings() { return m_GISettings; }
    const GISettings& GetGISettings() const { return m_GISettings; }
    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }

    const dynamic_array<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    const dynamic_array<SceneRange>& GetLightmapSceneRanges() const { return m_LightmapSceneRanges; }
    // Replaces the lightmaps and forgets which scene owned which: a later unload removes none.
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
    static constexpr int kDefaultRuntimeCPUUsage = 25;
    int GetRuntimeCPUUsage() const { return m_RuntimeCPUUsage; }
    // Percent of the processors realtime GI solves on (clamped to 0..100 where it is used).
    void SetRuntimeCPUUsage(int percent) { m_RuntimeCPUUsage = percent; }

    // ---- Scenes ----
    // Appends a scene's lightmaps and their range; refused past kMaxLightmaps, with an error.
    void AppendLightmaps(int sceneHandle, const dynamic_array<LightmapData>& lightmaps);
    // Cuts a scene's lightmaps out; how the baked indices behind them move.
    RemapLightmapIndex RemoveLightmaps(int sceneHandle);
    // Everything present belongs to this one scene.
    void SetSceneHandle(int sceneHandle);
    // Merges the settings found in an additively loaded scene's queue into these.
    void MergeLightmapData(int sceneHandle, const AwakeFromLoadQueue& queue);
    // Cuts an unloaded scene's lightmaps and GI systems out and shifts the renderers behind them.
    void DidUnloadScene(int sceneHandle);

    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    dynamic_array<LightmapTexturePair> m_LightmapTextures;
    dynamic_array<RealtimeLightmapIDData> m_DynamicGILightmapTextures;
    LightmapTexturePair m_EmptyLightmapTextures;
    RealtimeLightmapIDData m_EmptyDynamicGILightmapTextures;
    PPtr<LightProbes> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps;
    dynamic_array<SceneRange> m_LightmapSceneRanges;
    int m_LightmapsMode = kCombinedDirectionalLightmapsMode;
    GISettings m_GISettings;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    int m_RuntimeCPUUsage = kDefaultRuntimeCPUUsage;
};

// The current scene's settings; null when the scene has none.
LightmapSettings* GetLightmapSettingsPtr();
LightmapSettings& GetLightmapSettings();
const GISettings& GetGISettings();
// The texture's ID, or the built-in black texture's for null.
TextureID GetTextureIDOrBlackFallback(Texture2D* texture);
void RegisterClass_LightmapSettings();
