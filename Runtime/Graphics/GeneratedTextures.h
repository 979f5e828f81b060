#pragma once
// The small textures the engine computes at start-up: plain colours, a flat normal map, a grey
// ramp, a halo, a light-attenuation curve, a specular lookup, per-texel random rotations,
// dither masks, a black cubemap and one default texture per dimension. They are hidden, never
// saved, and bound as the device's built-in texture parameters ("white", "bump", ...), so a
// shader always has something to sample; the defaults fill texture properties set nowhere.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/TexEnv.h"

class Cubemap;
class Texture2D;

namespace builtintex
{
// Makes every texture once per start of graphics (a second call returns at once), fills the
// defaults and binds the built-in parameters. Needs the graphics device.
void GenerateBuiltinTextures();
// Forgets the textures (objects, which the engine's clean-up destroys with all the others), the
// defaults and the made flag, so that graphics started again make them anew instead of handing
// out the ids of destroyed textures. Part of the graphics clean-up.
void CleanupBuiltinTextures();
// Binds the built-in parameters of the current device again from the existing textures.
void ReinitBuiltinTextures();

// Null when not made.
Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
Cubemap* GetBlackCube();
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();

// The default of a dimension (0 for dimensions without one; "any" takes the 2D default).
TextureID GetDefaultTexture(TextureDimension dimension);
Prismel::TexEnv GetDefaultTexEnv(TextureDimension dimension);

} // namespace builtintex
