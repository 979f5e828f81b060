#pragma once
// Small GI helpers: the meta pass a material's shader bakes GI input with, and the textures
// that receive GI output.
namespace Orvane
{
class Material;
}
namespace Prismel
{
class Pass;
}
class Cubemap;
class Texture2D;

// What a GI output texture holds; directional and indirect data are stored linear and sampled
// by the GI shaders, the rest are sRGB colours. Point-filtered types are read texel for texel.
enum GITextureType
{
    kGITextureIrradiance = 0,
    kGITextureDirectionality = 1,
    kGITextureLinearData = 2,
    kGITextureLinearDirectional = 3,
    kGITextureAlbedo = 4,
    kGITextureEmissive = 5,
    kGITextureTransparency = 6,
    kGITextureDebug = 7
};

// The last pass of the shader's active sub-shader whose light mode is the meta mode; pass null
// and index -1 when the material has no shader or no such pass.
void GetMetaShaderPass(const Orvane::Material& material, const Prismel::Pass*& pass, int& passIndex);
int GetMetaShaderPassIndex(const Orvane::Material& material);

// Hidden, never-saved RGBA32 textures zeroed and uploaded; the caller owns and destroys them.
// Null when the texture cannot be made (a bad size is refused and logged by the texture).
Texture2D* BuildSystemTexture(int width, int height, GITextureType type, const char* name);
Cubemap* BuildSystemTexture(int size, bool mipmaps);
