#include "Runtime/Misc/Cursor.h"

#include <cmath>

namespace Cursors
{
namespace
{
CursorManager<OrvaneCursor<int>>* s_CursorManager = nullptr;

CursorManager<OrvaneCursor<int>>& GetOrCreate()
{
    if (s_CursorManager == nullptr)
        s_CursorManager = new CursorManager<OrvaneCursor<int>>();
    return *s_CursorManager;
}

OrvaneCursor<int> MakeCursor(const Texture2D& texture, Vector2f hotspot)
{
    OrvaneCursor<int> cursor;
    cursor.textureInstanceID = texture.GetInstanceID();
    cursor.hotspotX = hotspot.x;
    cursor.hotspotY = hotspot.y;
    return cursor;
}
} // namespace

void InitializeCursors(Texture2D* defaultTexture, Vector2f hotspot)
{
    CursorManager<OrvaneCursor<int>>& manager = GetOrCreate();
    if (defaultTexture == nullptr)
        return;
    manager.defaultCursor = MakeCursor(*defaultTexture, hotspot);
    manager.currentCursor = manager.defaultCursor;
    manager.initialized = true;
}

void SetCursor(Texture2D* texture, Vector2f hotspot, CursorMode)
{
    CursorManager<OrvaneCursor<int>>& manager = GetOrCreate();
    if (texture == nullptr)
    {
        manager.currentCursor = manager.defaultCursor;
        return;
    }
    const TextureID id = texture->GetTextureID();
    auto found = manager.cache.find(id);
    if (found != manager.cache.end() && std::fabs(found->second.hotspotX - hotspot.x) <= 1e-6f &&
        std::fabs(found->second.hotspotY - hotspot.y) <= 1e-6f)
    {
        manager.currentCursor = found->second;
        return;
    }
    if (found != manager.cache.end())
        manager.cache.erase(found);
    const OrvaneCursor<int> cursor = MakeCursor(*texture, hotspot);
    manager.cache[id] = cursor;
    manager.currentCursor = cursor;
}

void CleanupCursors()
{
    GetOrCreate();
    delete s_CursorManager;
    s_CursorManager = nullptr;
}

CursorManager<OrvaneCursor<int>>* GetCursorManagerPtr()
{
    return s_CursorManager;
}
} // namespace Cursors
