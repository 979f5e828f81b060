#include "Runtime/GfxDevice/MetalDummyTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"

// This host has no Metal device: the placeholder is a registration with nothing behind it,
// which the current device binds as no texture until a real one replaces it.
void Metal_RegisterDummyTexture2D(TextureID texture)
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->RegisterNativeTexture(texture, 0, kTexDim2D);
}
