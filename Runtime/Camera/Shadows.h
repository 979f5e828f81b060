#pragma once
// Shadow services the render loops call: whether shadows are used, the shadow keywords, the
// cascade values of receivers, a camera's per-frame cache of shadow maps, and the shadow map
// render and screen-space collection. Shadow maps themselves are not rendered yet: a render
// asked for gets no job header, and the loops draw such lights without shadows.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

#include <map>

class Camera;
class CullResults;
class MinMaxAABB;
class RenderTexture;
struct ActiveLight;
struct SharedLightData;
struct ShaderPassContext;
struct ShaderKeywordSet;

// Built-in keyword numbers of the shadow keywords.
enum ShadowKeyword : int
{
    kKeywordShadowsOff = 5,
    kKeywordShadowsDepth = 6,
    kKeywordShadowsScreen = 7,
    kKeywordShadowsCube = 8,
    kKeywordShadowsSoft = 9,
    kKeywordShadowsSplitSpheres = 10,
    kKeywordShadowsNative = 11,
    kKeywordShadowsSingleCascade = 12,
};

// A rendered shadow map with what receivers need of it.
struct ShadowCachingData
{
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f shadowMatrices[4];
    float splitDistances[5] = {};
    Vector4f splitSphereCentersAndSquaredRadii[4];
    int cascadeCount = 1;
};

// The shadow maps one camera rendered this frame, by light instance ID.
struct ShadowMapCache
{
    std::map<int, ShadowCachingData> maps;
};

ShadowMapCache* CreateShadowMapCache();
void DestroyShadowMapCache(ShadowMapCache* cache);
// Gives every cached map back to the render buffer manager, then empties the cache.
void ClearShadowMapCache(ShadowMapCache* cache);
// Null without a cache or without a record for the light.
ShadowCachingData* FindShadowMapInCache(ShadowMapCache* cache, int lightInstanceID);
// A copy; a record already stored for the light stays.
void StoreShadowMapInCache(ShadowMapCache* cache, const ShadowCachingData& data, int lightInstanceID);

// One light's shadow map render, prepared over the receivers' bounds. Counted: the render
// loop releases its reference when it is done (label kMemTempJobAlloc).
struct ShadowMapJobHeader : public ThreadSharedObject
{
    const ActiveLight* light = nullptr;
    RenderTexture* texture = nullptr;
    ShadowCachingData result;
};

// Null while shadow maps are not rendered: the light then draws without shadows.
ShadowMapJobHeader* PrepareShadowMaps(const CullResults& cull, const ActiveLight& light, const MinMaxAABB& bounds);
// Renders the prepared map; null when there is none.
RenderTexture* RenderShadowMaps(ShadowMapJobHeader* header, ShaderPassContext& context);
// A screen-sized texture of the collected shadows, cleared to fully lit (the collect shader
// does not exist yet); the shadow map goes back to the pool unless the camera is stereo.
RenderTexture* ComputeScreenSpaceShadowMap(const Camera& camera, const SharedLightData& light, RenderTexture* shadowMap,
                                           int shadowType, ShaderPassContext& context);

bool GetSoftShadowsEnabled();
void SetShadowsKeywords(ShaderPassContext& context, int lightType, int shadowType, bool screenSpace, bool softAllowed);
void SetNoShadowsKeywords(ShaderPassContext& context);
void SetCascadedShadowShaderParams(const Matrix4x4f* worldToShadow, int cascadeCount, const float* splitDistances,
                                   const Vector4f* splitSpheres, ShaderPassContext& context);
// Receivers' fade vector "_LightShadowData": (1 - strength, far / distance, 1 / (0.2
// distance), -(fade - 0.2 distance) / (0.2 distance)), or (1 - strength, inf, 0, 1) without
// a fade distance.
void CalculateLightShadowFade(const Camera& camera, float strength, float shadowDistance, float fadeDistance,
                              Vector4f& out);

// The graphics settings' "useScreenSpaceShadows"; without graphics settings, a flag of its own
// (false until set).
bool GetUseScreenSpaceShadows();
void SetUseScreenSpaceShadows(bool use);
