#pragma once
// The shadow maps one camera keeps between the passes of a frame, by light instance ID: a
// render loop that needs a light's map again takes it from here instead of rendering it anew.
// Clearing gives every map back to the render buffer manager's pool.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <map>

class RenderTexture;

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
