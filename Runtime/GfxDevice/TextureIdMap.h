#pragma once
// The engine-wide map from a texture id to the device's native handle of it (each device
// stores a pointer to its own texture record). One process-wide table, shared by devices.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

class TextureIdMap
{
public:
    // Created during device set-up (and on first use); Uninitialize empties and frees it.
    static void Initialize();
    static void Uninitialize();

    // 0 when the id has no handle.
    static uintptr_t QueryNativeTexture(TextureID id);
    // Inserts or overwrites; the two ids the table reserves (0xFFFFFFFF, 0xFFFFFFFE) and
    // a zero handle are refused.
    static bool UpdateTexture(TextureID id, uintptr_t native);
    static void RemoveTexture(TextureID id);
    static size_t Count();
};
