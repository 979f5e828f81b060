#pragma once
// The registry of texture cursors: the default cursor from the player settings, the
// current cursor and one cached record per texture, so that the same request returns the
// same record. No native cursor is made here (every record's handle stays 0).
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Vector2.h"

#include <map>

namespace Cursors
{
enum CursorMode : int
{
    kAutoHardwareCursor = 0,
    kForceSoftwareCursor = 1,
};

template<class T>
struct OrvaneCursor
{
    T nativeCursor = 0;
    int textureInstanceID = 0;
    float hotspotX = 0.0f;
    float hotspotY = 0.0f;
};

template<class Cursor>
struct CursorManager
{
    Cursor defaultCursor;
    Cursor currentCursor;
    bool initialized = false;
    std::map<TextureID, Cursor> cache;
};

void InitializeCursors(Texture2D* defaultTexture, Vector2f hotspot);
void SetCursor(Texture2D* texture, Vector2f hotspot, CursorMode mode);
void CleanupCursors();

// Null until one of the three operations created it.
CursorManager<OrvaneCursor<int>>* GetCursorManagerPtr();
} // namespace Cursors
