/*
 * Manages a camera's map of shadow records, which point to textures borrowed from the render
 * buffer pool.
 */
#include "Runtime/Camera/PersistentShadowMaps.h"

#include "Runtime/Graphics/RenderBufferManager.h"

ShadowMapCache* CreateShadowMapCache()
{
    return new ShadowMapCache();
}

void DestroyShadowMapCache(ShadowMapCache* cache)
{
    // Frees the records but not the textures they point to, so ClearShadowMapCache has to run
    // first.
    delete cache;
}

void ClearShadowMapCache(ShadowMapCache* cache)
{
    if (cache == nullptr)
        return;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    for (auto& entry : cache->maps)
        if (pool != nullptr && entry.second.shadowMap != nullptr)
            pool->ReleaseTempBuffer(entry.second.shadowMap);
    cache->maps.clear();
}

ShadowCachingData* FindShadowMapInCache(ShadowMapCache* cache, int lightInstanceID)
{
    if (cache == nullptr)
        return nullptr;
    auto it = cache->maps.find(lightInstanceID);
    // The pointer stays valid while other lights are stored, until the cache is cleared or
    // destroyed.
    return it != cache->maps.end() ? &it->second : nullptr;
}

void StoreShadowMapInCache(ShadowMapCache* cache, const ShadowCachingData& data, int lightInstanceID)
{
    if (cache != nullptr)
        cache->maps.emplace(lightInstanceID, data);
}
