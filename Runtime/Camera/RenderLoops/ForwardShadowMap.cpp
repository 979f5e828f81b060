/*
 * Turns the objects that receive each light's shadows into shadow maps that the drawing code can
 * look up. The work runs in stages: receivers are added first, preparation then takes a cached map
 * or obtains a job header from the finished bounds, and rendering fills each record's texture and
 * matrix before drawing asks for it by light. Stereo textures and job headers are given back last.
 * Records match lights by address, so the ActiveLight objects must stay in place from the first
 * receiver to the last lookup.
 */
#include "Runtime/Camera/RenderLoops/ForwardShadowMap.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// The key under which a light's map is looked up and stored in the cache. Lights without shared
// data all get key 0.
int LightInstance(const ActiveLight& light)
{
    return light.light != nullptr ? light.light->m_OwnerInstanceID : 0;
}

int TypeOfLight(const ActiveLight& light)
{
    return light.light != nullptr ? light.light->m_Type : kLightPoint;
}

// A light without shared data counts as casting no shadow, so LightCastsShadows turns it away
// before a receiver is added for it as a main light.
int ShadowTypeOfLight(const ActiveLight& light)
{
    return light.light != nullptr ? light.light->m_Shadows.m_Type : kShadowNone;
}

void AddBounds(MinMaxAABB& to, const AABB& bounds)
{
    to.Encapsulate(MinMaxAABB(bounds));
}

// Needs cachedData to be set. The record keeps only the first matrix; the full set of cascades
// stays in the cached data, where RenderLightShadowMaps reads it.
void TakeCached(ForwardShadowMap& map)
{
    map.texture = map.cachedData->shadowMap;
    map.shadowMatrix = map.cachedData->shadowMatrices[0];
}
} // namespace

bool LightCastsShadows(const ActiveLight& light)
{
    return ShadowTypeOfLight(light) != kShadowNone;
}

// A linear search by light address, so each light has at most one record here. The distance test
// runs only for a light that has no record yet.
void PutAdditionalShadowLight(const AABB& bounds, const ActiveLight& light, const Matrix4x4f& worldToCamera,
                              float shadowDistance, dynamic_array<ForwardShadowMap>& maps)
{
    for (ForwardShadowMap& map : maps)
    {
        if (map.light != &light)
            continue;
        AddBounds(map.receiverBounds, bounds);
        return;
    }
    if (TypeOfLight(light) != kLightDirectional && light.light != nullptr)
    {
        const float z = worldToCamera.MultiplyPoint3(light.light->m_WorldPosition).z;
        // The camera looks down negative z, so -z is the depth of the light and subtracting the
        // range gives its nearest reach. A light at z = -60 with range 10 reaches to 50 and is
        // dropped at a shadow distance of 40. A light behind the camera has a negative depth and
        // is kept.
        if (-z - light.light->m_Range > shadowDistance)
            return;
    }
    // This reference holds only until the array grows again, so it must not be kept beyond the
    // call.
    ForwardShadowMap& map = maps.emplace_back();
    map.light = &light;
    AddBounds(map.receiverBounds, bounds);
}

// Run this after the last receiver has been added, because the bounds are handed to the shadow job
// here. With a cached map the bounds are not used and no job header is made.
void SetupLightContext(ForwardShadowMap& map, const ActiveLight& light, const CullResults& cull, ShadowMapCache* cache)
{
    map.cachedData = FindShadowMapInCache(cache, LightInstance(light));
    map.light = &light;
    if (map.cachedData != nullptr)
        return;
    // The margin gives flat receivers some volume: a plane lying at y = 0 becomes a box from -0.01
    // to 0.01.
    const Vector3f grow(0.01f, 0.01f, 0.01f);
    map.receiverBounds.m_Min -= grow;
    map.receiverBounds.m_Max += grow;
    map.jobHeader = PrepareShadowMaps(cull, light, map.receiverBounds);
}

// The caller keeps mainShadowLight across the receivers of one call and starts it at null. If the
// receivers' main lights are A, B, A, then A gathers the first and third in the main map and B
// gets an additional one.
void ForwardShadowMaps::AddMainLightReceiver(const ActiveLight& mainLight, const AABB& bounds,
                                             const Matrix4x4f& worldToCamera, float shadowDistance,
                                             const ActiveLight*& mainShadowLight)
{
    if (!LightCastsShadows(mainLight))
        return;
    if (mainShadowLight == nullptr)
        mainShadowLight = &mainLight;
    if (mainShadowLight == &mainLight)
        AddBounds(mainShadowMap.receiverBounds, bounds);
    else
        PutAdditionalShadowLight(bounds, mainLight, worldToCamera, shadowDistance, additionalShadowMaps);
}

// Additional records that get neither a cached map nor a job header stay in the list with a null
// texture, and RenderShadowMaps passes over them.
const ActiveLight* ForwardShadowMaps::PrepareShadowMaps(const ActiveLight* mainShadowLight, const CullResults& cull,
                                                        ShadowMapCache* cache)
{
    if (mainShadowLight != nullptr)
    {
        SetupLightContext(mainShadowMap, *mainShadowLight, cull, cache);
        if (mainShadowMap.cachedData != nullptr)
            TakeCached(mainShadowMap);
        else if (mainShadowMap.jobHeader == nullptr)
            mainShadowLight = nullptr;
    }
    for (ForwardShadowMap& map : additionalShadowMaps)
    {
        SetupLightContext(map, *map.light, cull, cache);
        if (map.cachedData != nullptr)
            TakeCached(map);
    }
    return mainShadowLight;
}

// For a camera that is not stereo m_Camera stays null, which tells the destructor that there is
// nothing to restore.
StereoShadowCullView::StereoShadowCullView(Camera& camera, const ShadowCullData& cullData)
{
    if (!camera.GetStereoEnabled())
        return;
    m_Camera = &camera;
    // The state has to be saved before the two setters below overwrite it.
    camera.SaveMatrixState(m_Saved);
    camera.SetWorldToCameraMatrix(cullData.stereoCombinedWorldToCamera);
    camera.SetProjectionMatrix(cullData.stereoCombinedProjection);
}

StereoShadowCullView::~StereoShadowCullView()
{
    if (m_Camera != nullptr)
        m_Camera->RestoreMatrixState(m_Saved);
}

RenderTexture* RenderShadowMapsForCamera(Camera& camera, ShadowMapJobHeader* header, ShaderPassContext& context)
{
    if (header == nullptr)
        return nullptr;
    // The view must be a named local: it lives until RenderShadowMaps has returned, so the whole
    // render sees the combined matrices.
    StereoShadowCullView view(camera, header->cullData);
    return RenderShadowMaps(header, context);
}

void ForwardShadowMaps::RenderShadowMaps(Camera& camera, const Matrix4x4f& worldToCamera, ShadowMapCache* cache,
                                         bool softShadows, ShaderPassContext& context)
{
    // The main record's light is set by SetupLightContext, so it is still null when no receiver
    // had a main shadow light.
    if (mainShadowMap.light != nullptr && (mainShadowMap.cachedData != nullptr || mainShadowMap.jobHeader != nullptr))
        RenderLightShadowMaps(mainShadowMap, camera, worldToCamera, cache, softShadows, context);
    for (ForwardShadowMap& map : additionalShadowMaps)
        if (map.cachedData != nullptr || map.jobHeader != nullptr)
            RenderLightShadowMaps(map, camera, worldToCamera, cache, softShadows, context);
}

// Fills the record's texture and matrix, either from the cache or by rendering, and collects a
// directional light's map into screen space where that applies. The record must hold a light.
void ForwardShadowMaps::RenderLightShadowMaps(ForwardShadowMap& map, Camera& camera, const Matrix4x4f& worldToCamera,
                                              ShadowMapCache* cache, bool softShadows, ShaderPassContext& context)
{
    const ActiveLight& light = *map.light;
    const int shadowType = ShadowTypeOfLight(light);
    SetShadowsKeywords(context, TypeOfLight(light), shadowType, false, softShadows);
    GetGfxDevice().SetViewMatrix(worldToCamera);

    const bool cached = map.cachedData != nullptr;
    ShadowCachingData data;
    if (cached)
    {
        data = *map.cachedData;
    }
    else if (map.jobHeader != nullptr)
    {
        RenderTexture* texture = RenderShadowMapsForCamera(camera, map.jobHeader, context);
        // The result is read after the render, and its map is then replaced by the texture the
        // render returned.
        data = map.jobHeader->result;
        data.shadowMap = texture;
    }
    map.texture = data.shadowMap;
    map.shadowMatrix = data.shadowMatrices[0];
    map.collectedInStereo = false;

    const bool stereo = camera.GetStereoEnabled();
    // Without stereo the cache holds the texture already collected, so a cached entry is used as
    // it is; collecting it again would treat a screen-space texture as a shadow map. With stereo
    // the cache holds the uncollected map, and every call collects its own texture.
    if (GetUseScreenSpaceShadows() && map.texture != nullptr && TypeOfLight(light) == kLightDirectional &&
        light.light != nullptr && !(cached && !stereo))
    {
        SetShadowsKeywords(context, kLightDirectional, shadowType, false, softShadows);
        RenderTexture* collected = CollectShadows(camera, data, *light.light, softShadows, context);
        map.texture = collected;
        // This choice decides ownership. A stereo texture is flagged for ReleaseStereoTextures and
        // kept out of the cache, while the other kind replaces the map in the data that is stored
        // below.
        if (stereo)
            map.collectedInStereo = true;
        else
            data.shadowMap = collected;
    }
    else
    {
        SetNoShadowsKeywords(context);
    }

    // Data that came from the cache is not stored again, and a render that gave no texture leaves
    // no entry behind.
    if (!cached && data.shadowMap != nullptr)
        StoreShadowMapInCache(cache, data, LightInstance(light));
}

RenderTexture* ForwardShadowMaps::CollectShadows(Camera& camera, ShadowCachingData& data, const SharedLightData& light,
                                                 bool, ShaderPassContext& context)
{
    camera.SetupRender(context, 0);
    SetLightShadowProps(camera, light, data.shadowMap, data.shadowMatrices[0], context);
    SetCascadedShadowShaderParams(data.shadowMatrices, data.cascadeCount, data.splitDistances,
                                  data.splitSphereCentersAndSquaredRadii, context);
    // The light's colour and cookie are set by the lighting code once lights exist.
    return ComputeScreenSpaceShadowMap(camera, light, data.shadowMap, light.m_Shadows.m_Type, context);
}

void ForwardShadowMaps::SetLightShadowProps(const Camera& camera, const SharedLightData& light, Texture* texture,
                                            const Matrix4x4f& matrix, ShaderPassContext& context) const
{
    GfxDevice& device = GetGfxDevice();
    SetBuiltinMatrix(device, "_World2Shadow", matrix);
    context.properties.SetTexture(Prismel::FastPropertyName("_ShadowMapTexture"), texture);
    if (light.m_Type == kLightPoint)
    {
        const Vector3f p = light.m_WorldPosition;
        // The w component holds the reciprocal of the range, so a range of 20 gives 0.05 and a
        // shader can scale distances by multiplying.
        SetBuiltinVector(device, "_LightPositionRange", Vector4f(p.x, p.y, p.z, 1.0f / light.m_Range));
    }
    Vector4f fade;
    CalculateLightShadowFade(camera, light.m_Shadows.m_Strength, shadowFadeCenter, shadowFadeType, fade);
    SetBuiltinVector(device, "orvane_LightmapFade", fade);
    SetBuiltinVector(device, "_LightShadowData", fade);
    const int width = texture != nullptr ? texture->GetDataWidth() : 0;
    const int height = texture != nullptr ? texture->GetDataHeight() : 0;
    // Half a texel in each direction, so the four offsets are the corners of a texel-sized square
    // around the sample point. A map 1024 wide gives h = 0.00048828125. Without a texture the
    // offsets are zero, which avoids a division by zero.
    const float h = width > 0 ? 0.5f / static_cast<float>(width) : 0.0f;
    const float v = height > 0 ? 0.5f / static_cast<float>(height) : 0.0f;
    SetBuiltinVector(device, "_ShadowOffsets0", Vector4f(-h, -v, 0.0f, 0.0f));
    SetBuiltinVector(device, "_ShadowOffsets1", Vector4f(h, -v, 0.0f, 0.0f));
    SetBuiltinVector(device, "_ShadowOffsets2", Vector4f(-h, v, 0.0f, 0.0f));
    SetBuiltinVector(device, "_ShadowOffsets3", Vector4f(h, v, 0.0f, 0.0f));
}

// A main light that preparation turned down no longer equals mainShadowLight, so it gets null here
// unless it also has an additional record.
const ForwardShadowMap* ForwardShadowMaps::FindShadowMap(const ActiveLight* light,
                                                         const ActiveLight* mainShadowLight) const
{
    if (light == nullptr)
        return nullptr;
    if (light == mainShadowLight)
        return &mainShadowMap;
    for (const ForwardShadowMap& map : additionalShadowMaps)
        if (map.light == light)
            return &map;
    return nullptr;
}

// Only flagged textures go back to the pool; the others may be held by the cache. Call it after
// the last draw that samples them, since the records lose their textures here.
void ForwardShadowMaps::ReleaseStereoTextures()
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    auto release = [pool](ForwardShadowMap& map)
    {
        if (map.texture != nullptr && map.collectedInStereo && pool != nullptr)
            pool->ReleaseTempBuffer(static_cast<RenderTexture*>(map.texture));
        map.texture = nullptr;
        map.collectedInStereo = false;
    };
    if (mainShadowMap.collectedInStereo)
        release(mainShadowMap);
    for (ForwardShadowMap& map : additionalShadowMaps)
        if (map.collectedInStereo)
            release(map);
}

// Clearing the pointers makes a second call harmless and keeps a later render from using a
// released header. Cached records have no header to release.
void ForwardShadowMaps::CleanupShadowJobHeaders()
{
    if (mainShadowMap.jobHeader != nullptr)
        mainShadowMap.jobHeader->Release(kMemTempJobAlloc);
    mainShadowMap.jobHeader = nullptr;
    for (ForwardShadowMap& map : additionalShadowMaps)
    {
        if (map.jobHeader != nullptr)
            map.jobHeader->Release(kMemTempJobAlloc);
        map.jobHeader = nullptr;
    }
}
