#pragma once
// A placeholder 2D texture under a texture ID, so that the ID can be bound before the texture
// that will show there exists (a camera's, before its first frame). Metal only.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

void Metal_RegisterDummyTexture2D(TextureID texture);
