#pragma once
// Graphics helpers: clearing the active target (with the device or, when only a part of it may
// be cleared, by drawing a quad with the screen-clear shader), the full-screen quad, packing a
// pass's program values into one buffer, and binding render targets from surfaces.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <vector>

class GfxDevice;
class GpuProgram;
class GpuProgramParameters;
class ShaderPropertySheet;
struct ColorRGBAf;
struct RenderSurfaceBase;
struct ShaderPassContext;
namespace Prismel
{
class SubProgram;
}

namespace GraphicsHelper
{
// Clear flags: bit 0 colour, bit 1 depth, bit 2 stencil. A viewport that does not cover the
// whole target is cleared by a quad unless the device's clear honours the viewport.
void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil, ShaderPassContext& context);
// Draws the viewport-filling quad with pass clearFlags & 7 of the screen-clear shader; nothing
// when there is no such shader or its active sub-shader has not exactly 8 passes.
void ClearByDrawingQuad(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil,
                        ShaderPassContext& context);
// The unit quad at depth 0.1 in white, uv (0, 0) to (uvMaxX, uvMaxY) on all four units (flipped
// vertically when invertY).
void DrawQuad(GfxDevice& device, const ChannelAssigns* channels, bool invertY, float uvMaxX, float uvMaxY);

// Packs the values of every stage's sub-program into one buffer (local properties, then
// global); per stage, the GPU program, its layout and where its values start (null for a
// stage without a sub-program). The pointers stay valid until the buffer changes again.
void PrepareShaderParameterBuffer(std::vector<uint8_t>& buffer, GpuProgram* programs[kShaderTypeCount],
                                  const GpuProgramParameters* params[kShaderTypeCount],
                                  const uint8_t* paramsData[kShaderTypeCount],
                                  Prismel::SubProgram* const subPrograms[kShaderTypeCount],
                                  const ShaderPropertySheet* local, const ShaderPropertySheet* global);

// Binds the surfaces, taking each one's pending load and store actions into the setup (they
// are reset to 0 on the surface).
void SetRenderTargets(GfxDevice& device, int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                      int mipLevel, int cubeFace, uint32_t flags);
} // namespace GraphicsHelper
