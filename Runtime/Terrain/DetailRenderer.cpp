#include "Runtime/Terrain/DetailRenderer.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace DetailRendererLocal
{
constexpr int kDetailHideFlags = 61;

Shader* FindDetailShader(const char* name)
{
    if (GetScriptMapperPtr() == nullptr)
        return nullptr;
    return GetScriptMapper().FindShader(name);
}

// The vector normalised, or zero when it is too short to have a direction.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace DetailRendererLocal

DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position)
    : m_TerrainData(terrainData), m_Position(position)
{
    bool missing = false;
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        Shader* shader = DetailRendererLocal::FindDetailShader(kShaderNames[mode]);
        if (shader == nullptr)
        {
            shader = DetailRendererLocal::FindDetailShader("Diffuse");
            missing = true;
        }
        if (shader == nullptr)
            continue;
        m_Materials[mode] = Orvane::Material::CreateMaterial(*shader, DetailRendererLocal::kDetailHideFlags);
        m_MaterialIDs[mode] = m_Materials[mode]->GetInstanceID();
        m_Materials[mode]->SetFloat(Prismel::FastPropertyName("_Cutoff"), 0.375f);
    }
    if (missing)
        ErrorString(
            "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in "
            "Graphics settings.");
    m_Properties = ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemTerrain);
}

DetailRenderer::~DetailRenderer()
{
    Cleanup();
    for (PatchMap& patches : m_Patches)
        patches.clear();
    if (m_Properties != nullptr)
        m_Properties->Release(kMemShader);
}

void DetailRenderer::DestroyEntryMesh(DetailPatchRender& entry)
{
    // A whole-world tear-down may have destroyed the mesh already.
    if (entry.mesh != nullptr && Object::IDToPointer(entry.meshID) == entry.mesh)
        DestroySingleObject(entry.mesh);
    entry.mesh = nullptr;
    entry.meshID = 0;
}

void DetailRenderer::Cleanup()
{
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        if (m_Materials[mode] != nullptr && Object::IDToPointer(m_MaterialIDs[mode]) == m_Materials[mode])
            DestroySingleObject(m_Materials[mode]);
        m_Materials[mode] = nullptr;
        m_MaterialIDs[mode] = 0;
        for (auto& [key, entry] : m_Patches[mode])
        {
            DestroyEntryMesh(entry);
            entry.inited = false;
        }
    }
}

void DetailRenderer::ReloadAllDetails()
{
    for (PatchMap& patches : m_Patches)
    {
        for (auto& [key, entry] : patches)
            DestroyEntryMesh(entry);
        patches.clear();
    }
}

void DetailRenderer::ReloadDirtyDetails()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    const DetailDatabase& details = data->GetDetailDatabase();
    for (PatchMap& patches : m_Patches)
    {
        for (auto it = patches.begin(); it != patches.end();)
        {
            if (details.IsPatchDirty(it->second.x, it->second.y))
            {
                DestroyEntryMesh(it->second);
                it = patches.erase(it);
            }
            else
                ++it;
        }
    }
}

void DetailRenderer::SetLightmapIndex(int index, int type)
{
    m_LightmapIndices[type == 1 ? 1 : 0] = uint16_t(index);
}

void DetailRenderer::SetLightmapST(const Vector4f& scaleOffset, int type)
{
    m_LightmapST[type == 1 ? 1 : 0] = scaleOffset;
}

DetailPatchRender& DetailRenderer::GrabCachedPatch(int x, int y, int renderMode, float density)
{
    TerrainData* data = m_TerrainData;
    const int N = data != nullptr ? data->GetDetailDatabase().GetPatchCount() : 0;
    DetailPatchRender& entry = m_Patches[renderMode][uint32_t(x) + uint32_t(y) * uint32_t(N)];
    if (!entry.inited)
    {
        entry.mesh =
            data != nullptr ? data->GetDetailDatabase().BuildMesh(x, y, m_TerrainSize, renderMode, density) : nullptr;
        entry.meshID = entry.mesh != nullptr ? entry.mesh->GetInstanceID() : 0;
        entry.isMeshNull = entry.mesh == nullptr;
        entry.x = x;
        entry.y = y;
        entry.inited = true;
    }
    entry.lastUsed = m_RenderCount;
    return entry;
}

void DetailRenderer::Render(Camera& camera, float viewDistance, int layer, float density, bool collectPatches)
{
    density = density < 0.0f ? 0.0f : std::min(1.0f, density);
    if (IsWorldPlaying())
    {
        TerrainData* playing = m_TerrainData;
        if (playing != nullptr)
            m_WaveTime += playing->GetDetailDatabase().m_WavingGrassStrength * GetTimeManager().GetDeltaTime() * 0.05f;
    }
    ++m_RenderCount;
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    m_TerrainSize = data->GetHeightmap().GetSize();
    DetailDatabase& details = data->GetDetailDatabase();
    // A map laid out anew keys its patches anew: a cached patch would be drawn where no detail
    // is left, or stand in for the new patch that takes its key.
    if (m_MapGeneration != int64_t(details.GetMapGeneration()))
    {
        ReloadAllDetails();
        m_MapGeneration = details.GetMapGeneration();
    }
    const int N = details.GetPatchCount();
    if (N <= 0)
        return;
    details.UpdateDetailPrototypesIfDirty();
    const Prismel::FastPropertyName mainTex("_MainTex");
    for (Orvane::Material* material : m_Materials)
        if (material != nullptr && material->HasProperty(mainTex))
            material->SetTexture(mainTex, details.GetAtlasTexture());

    // The window of patches around the camera, clamped to the terrain.
    const Vector3f d = camera.GetPosition() - m_Position;
    const float sizeX = m_TerrainSize.x, sizeZ = m_TerrainSize.z;
    auto clampPatch = [N](double v) { return int(std::clamp(v, 0.0, double(N - 1))); };
    const double cx = std::floor(double(float(N) * d.x / sizeX + 0.5f));
    const double cz = std::floor(double(float(N) * d.z / sizeZ + 0.5f));
    const double rx = std::trunc(double(std::ceil(float(N) * viewDistance / sizeX)) + 1.0);
    const double rz = std::trunc(double(std::ceil(float(N) * viewDistance / sizeZ)) + 1.0);
    // NaN (a zero-sized terrain, a camera at infinity) makes an empty window.
    const bool windowValid =
        !std::isnan(cx - rx) && !std::isnan(cz - rz) && !std::isnan(cx + rx) && !std::isnan(cz + rz);
    const int firstX = windowValid ? clampPatch(cx - rx) : 0, lastX = windowValid ? clampPatch(cx + rx) : -1;
    const int firstZ = windowValid ? clampPatch(cz - rz) : 0, lastZ = windowValid ? clampPatch(cz + rz) : -1;
    Plane planes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);

    const bool billboardSupported = m_Materials[kDetailBillboard] != nullptr &&
                                    m_Materials[kDetailBillboard]->GetShader() != nullptr &&
                                    m_Materials[kDetailBillboard]->GetShader()->IsSupported();
    const float maxDistanceSqr = viewDistance * viewDistance;
    auto visit = [&](int x, int y)
    {
        if (details.IsPatchEmpty(x, y))
            return;
        for (int mode = billboardSupported ? 0 : 1; mode < kDetailRenderModeCount; ++mode)
        {
            DetailPatchRender& entry = GrabCachedPatch(x, y, mode, density);
            entry.isCulledVisible = false;
            if (entry.mesh == nullptr)
                continue;
            const AABB& bounds = entry.mesh->GetLocalAABB();
            if (CalculateSqrDistance(d, bounds) > maxDistanceSqr)
                continue;
            entry.isCulledVisible =
                IntersectAABBFrustumFull(AABB(bounds.GetCenter() + m_Position, bounds.GetExtent()), planes);
        }
    };
    if (collectPatches)
    {
        for (int y = firstZ; y <= lastZ; ++y)
            for (int x = firstX; x <= lastX; ++x)
                visit(x, y);
    }
    else
    {
        // Every patch is built and kept; those beyond the window are fetched but not drawn.
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x)
            {
                if (x > lastX || y > lastZ)
                {
                    if (!details.IsPatchEmpty(x, y))
                        for (int mode = billboardSupported ? 0 : 1; mode < kDetailRenderModeCount; ++mode)
                            GrabCachedPatch(x, y, mode, density).isCulledVisible = false;
                    continue;
                }
                visit(x, y);
            }
    }

    // The camera's right and up for the billboards, in world space.
    const Matrix4x4f worldToCamera = camera.GetWorldToCameraMatrix();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    Vector3f localUp = worldToCamera.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
    localUp.z = 0.0f;
    const Vector3f up = DetailRendererLocal::NormalizeOrZero(cameraToWorld.MultiplyVector3(localUp));
    const Vector3f forward = cameraToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, -1.0f));
    const Vector3f right = DetailRendererLocal::NormalizeOrZero(Cross(forward, up));

    Matrix4x4f placement;
    placement.SetTranslate(m_Position);
    const Vector3f cameraRelative = camera.GetPosition() - m_Position;
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        if (m_Materials[mode] == nullptr)
            continue;
        ShaderPropertySheet& sheet = *m_Properties;
        sheet.Clear(true);
        sheet.ReservePropertyCount(6);
        sheet.SetFloat(Prismel::FastPropertyName("_maxDistanceSqr"), maxDistanceSqr);
        sheet.SetVector(Prismel::FastPropertyName("_CameraPosition"),
                        Vector4f(cameraRelative.x, cameraRelative.y, cameraRelative.z, 1.0f / maxDistanceSqr));
        sheet.SetVector(Prismel::FastPropertyName("_WaveAndDistance"),
                        Vector4f(m_WaveTime, details.m_WavingGrassSpeed * 0.4f,
                                 mode == kDetailMeshLit ? 0.0f : details.m_WavingGrassAmount * 6.0f, maxDistanceSqr));
        const ColorRGBAf& tint = details.m_WavingGrassTint;
        sheet.SetVector(Prismel::FastPropertyName("_WavingTint"), Vector4f(tint.r, tint.g, tint.b, tint.a), true);
        sheet.SetVector(Prismel::FastPropertyName("_CameraRight"), Vector4f(right.x, right.y, right.z, 0.0f));
        sheet.SetVector(Prismel::FastPropertyName("_CameraUp"), Vector4f(up.x, up.y, up.z, 0.0f));
        sheet.ComputeHash();
        for (auto& [key, entry] : m_Patches[mode])
        {
            if (!entry.isCulledVisible || entry.mesh == nullptr)
                continue;
            MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
                placement, entry.mesh, PPtr<Orvane::Material>(m_Materials[mode]), layer, 0, true, 0, &camera);
            if (renderer == nullptr)
                continue;
            renderer->CopyCustomPropertiesFrom(sheet);
            for (int type = 0; type < 2; ++type)
            {
                const int index = m_LightmapIndices[type] == 0xFFFF ? -1 : int(m_LightmapIndices[type]);
                renderer->SetLightmapIndexIntNoDirty(index, LightmapType(type));
                renderer->SetLightmapSTNoDirty(m_LightmapST[type], LightmapType(type));
            }
        }
    }

    if (!collectPatches)
        return;
    // Patches that left the window this frame are dropped at once.
    for (PatchMap& patches : m_Patches)
    {
        for (auto it = patches.begin(); it != patches.end();)
        {
            if (it->second.lastUsed < m_RenderCount)
            {
                DestroyEntryMesh(it->second);
                it = patches.erase(it);
            }
            else
                ++it;
        }
    }
}
