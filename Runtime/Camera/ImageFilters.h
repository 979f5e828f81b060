#pragma once
// ImageFilters: full-screen blits from a texture into a render texture (or the screen for
// null) through a material's pass, the source bound as "_MainTex".
#include "Runtime/Math/Vector2.h"

class RenderTexture;
class Texture;
namespace Orvane
{
class Material;
}

namespace ImageFilters
{
// With the copy material, every pass; nothing when there is none.
void Blit(Texture* source, RenderTexture* destination);
// Pass -1 draws every pass. With setRT the destination is made active first; scale and offset
// go to the source's "_MainTex_ST".
void Blit(Texture* source, RenderTexture* destination, Orvane::Material* material, int pass, bool setRT, int cubeFace,
          const Vector2f& scale, const Vector2f& offset);
// The material of the plain blit, made on first use from the shader "Hidden/BlitCopy" (the
// shader registry's, else the built-in resources'). Null, with an error, while that shader
// cannot be found; the next call tries again.
Orvane::Material* GetBlitCopyMaterial();
// Forgets the copy material (run-time clean-up).
void CleanupImageFilterGlobals();
} // namespace ImageFilters
