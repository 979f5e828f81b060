#pragma once
// DetailRenderer: one terrain's grass and detail meshes for one camera. It keeps one mesh per
// patch and render mode, built the first time the patch is near the camera and kept across
// frames, culls them against the view distance and the frustum, and queues the visible ones with
// the waving-grass and camera parameters as the camera's intermediate renderers.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/IMGUI/PoolAllocator.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Terrain/DetailDatabase.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

class Camera;
class Mesh;
class ShaderPropertySheet;
class TerrainData;
namespace Orvane
{
class Material;
}

// One cached patch mesh.
struct DetailPatchRender
{
    // Owned; null when the patch has nothing to draw in this mode.
    Mesh* mesh = nullptr;
    int meshID = 0;
    bool isCulledVisible = false;
    bool isMeshNull = false;
    bool inited = false;
    int lastUsed = 0;
    int x = 0;
    int y = 0;
};

class DetailRenderer
{
public:
    using PatchMap = std::map<uint32_t, DetailPatchRender, std::less<uint32_t>,
                              PoolAllocator<std::pair<const uint32_t, DetailPatchRender>>>;

    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // One frame for one camera: builds what the window around the camera needs, culls, and
    // queues the visible patch meshes on the camera's layer list.
    void Render(Camera& camera, float viewDistance, int layer, float density, bool collectPatches);
    // The entry of a patch in one mode, its mesh built on first use.
    DetailPatchRender& GrabCachedPatch(int x, int y, int renderMode, float density);
    // Drops every cached mesh (density changes, heightmap edits, flushes).
    void ReloadAllDetails();
    // Drops the meshes of patches whose counts changed.
    void ReloadDirtyDetails();
    void SetLightmapIndex(int index, int type);
    void SetLightmapST(const Vector4f& scaleOffset, int type);
    // Destroys the materials and the meshes; the entries stay, marked not built.
    void Cleanup();

    const PatchMap& GetPatches(int renderMode) const { return m_Patches[renderMode]; }
    Orvane::Material* GetMaterial(int renderMode) const { return m_Materials[renderMode]; }
    int GetRenderCount() const { return m_RenderCount; }
    float GetWaveTime() const { return m_WaveTime; }
    const Vector3f& GetTerrainSize() const { return m_TerrainSize; }

    static constexpr const char* kShaderNames[kDetailRenderModeCount] = {
        "Hidden/TerrainEngine/Details/BillboardWavingDoublePass", "Hidden/TerrainEngine/Details/Vertexlit",
        "Hidden/TerrainEngine/Details/WavingDoublePass"};

private:
    void DestroyEntryMesh(DetailPatchRender& entry);

    Orvane::Material* m_Materials[kDetailRenderModeCount] = {};
    int m_MaterialIDs[kDetailRenderModeCount] = {};
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize{0.0f, 0.0f, 0.0f};
    uint16_t m_LightmapIndices[2] = {0xFFFF, 0xFFFF};
    Vector4f m_LightmapST[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)};
    PatchMap m_Patches[kDetailRenderModeCount];
    Vector3f m_Position;
    int m_RenderCount = 0;
    // The detail map layout the cached patches were built for; -1 before the first frame.
    int64_t m_MapGeneration = -1;
    float m_WaveTime = 0.0f;
    // Filled once per mode and frame; each queued renderer takes a copy.
    ShaderPropertySheet* m_Properties = nullptr;
};
