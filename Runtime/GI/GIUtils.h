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

// The last pass of the shader's active sub-shader whose light mode is the meta mode; pass null
// and index -1 when the material has no shader or no such pass.
void GetMetaShaderPass(const Orvane::Material& material, const Prismel::Pass*& pass, int& passIndex);
int GetMetaShaderPassIndex(const Orvane::Material& material);
