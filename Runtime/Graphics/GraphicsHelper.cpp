/*
 * Drawing helpers over the graphics device: clearing, a textured quad, binding render targets and
 * gathering shader constants. Clear asks the device directly unless the device would ignore a
 * partial viewport, in which case ClearByDrawingQuad draws the clear with a shader pass.
 * SetRenderTargets takes the pending load and store actions off the surfaces as it binds them, so
 * they count for one binding. PrepareShaderParameterBuffer packs the values of the present stages
 * into one buffer and hands back pointers into it, which hold only while that buffer is left
 * unchanged.
 */
#include "Runtime/Graphics/GraphicsHelper.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"

namespace GraphicsHelper
{
void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport = device.GetViewport();
    const int width = device.GetActiveRenderSurfaceWidth();
    const int height = device.GetActiveRenderSurfaceHeight();
    // A device that ignores the viewport would wipe the whole surface: with a 512 x 512 viewport
    // on a 1024 x 1024 target, three quarters of it wrongly.
    if (!GetGraphicsCaps().clearHonoursViewport &&
        (viewport.x != 0 || viewport.y != 0 || viewport.width != width || viewport.height != height))
    {
        ClearByDrawingQuad(clearFlags, color, depth, stencil, context);
        return;
    }
    device.Clear(clearFlags, color, depth, static_cast<int>(stencil));
}

void ClearByDrawingQuad(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil,
                        ShaderPassContext& context)
{
    Shader* shader = Shader::GetScreenClearShader();
    if (!shader || !shader->GetPrismelShader())
        return;
    // One pass per combination of the three clear flags, hence eight; the low three bits of
    // clearFlags pick it directly, so 5 uses pass 5.
    Prismel::SubShader* subShader = shader->GetPrismelShader()->GetActiveSubShaderPtr();
    if (!subShader || subShader->GetPassCount() != 8)
        return;
    Prismel::Pass* pass = subShader->GetPass(static_cast<int>(clearFlags & 7));
    const ChannelAssigns* channels = pass ? pass->ApplyPass(0, nullptr, context, shader, 0) : nullptr;
    if (!channels)
        return;
    GfxDevice& device = GetGfxDevice();
    // In wireframe the quad would fill only its edges, so it is off for the draw and put back
    // afterwards.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    {
        // The block bounds the lifetime of the saved matrices: they come back when it ends.
        DeviceMVPMatricesState saved(device);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        device.SetWorldMatrix(Matrix4x4f::identity);
        device.ImmediateBegin(kPrimitiveQuads, channels);
        device.ImmediateColor(color.r, color.g, color.b, color.a);
        device.ImmediateVertex(0.0f, 0.0f, -100.0f);
        device.ImmediateVertex(0.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 0.0f, -100.0f);
        device.ImmediateEnd();
    }
    device.SetWireframe(wireframe);
    (void)depth;
    (void)stencil;
}

void DrawQuad(GfxDevice& device, const ChannelAssigns* channels, bool invertY, float uvMaxX, float uvMaxY)
{
    // Swapping the two v values flips the image: with uvMaxY 0.75 and invertY, the y = 0 corners
    // get 0.75 and the y = 1 corners get 0. The pass and matrices must be set beforehand.
    const float t0 = invertY ? uvMaxY : 0.0f;
    const float t1 = invertY ? 0.0f : uvMaxY;
    device.ImmediateBegin(kPrimitiveQuads, channels);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.0f, t0, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, t1, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(uvMaxX, t1, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(uvMaxX, t0, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

void SetRenderTargets(GfxDevice& device, int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                      int mipLevel, int cubeFace, uint32_t flags)
{
    GfxRenderTargetSetup setup;
    count = count < 0 ? 0 : (count > GfxRenderTargetSetup::kMaxColor ? GfxRenderTargetSetup::kMaxColor : count);
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceBase* color = colors[i];
        // A null surface still takes its slot, so later colours keep their index.
        setup.color[i] = color;
        if (!color)
            continue;
        setup.colorLoadAction[i] = static_cast<uint8_t>(color->loadAction);
        setup.colorStoreAction[i] = static_cast<uint8_t>(color->storeAction);
        // Reset once copied; a surface listed twice therefore gives its second slot 0 for both
        // actions.
        color->loadAction = 0;
        color->storeAction = 0;
    }
    setup.depth = depth;
    if (depth)
    {
        setup.depthLoadAction = static_cast<uint8_t>(depth->loadAction);
        setup.depthStoreAction = static_cast<uint8_t>(depth->storeAction);
        depth->loadAction = 0;
        depth->storeAction = 0;
    }
    setup.colorCount = count;
    setup.mipLevel = mipLevel;
    setup.cubeFace = cubeFace;
    setup.flags = flags;
    device.SetRenderTargets(setup);
}

void PrepareShaderParameterBuffer(std::vector<uint8_t>& buffer, GpuProgram* programs[kShaderTypeCount],
                                  const GpuProgramParameters* params[kShaderTypeCount],
                                  const uint8_t* paramsData[kShaderTypeCount],
                                  Prismel::SubProgram* const subPrograms[kShaderTypeCount],
                                  const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    buffer.clear();
    size_t offsets[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        programs[stage] = nullptr;
        params[stage] = nullptr;
        paramsData[stage] = nullptr;
        Prismel::SubProgram* subProgram = subPrograms[stage];
        if (!subProgram)
            continue;
        GpuProgramParameters& layout = subProgram->GetParams();
        layout.MakeReady();
        // The offset is noted before the values are appended: if stage 0 adds 64 bytes, the next
        // present stage starts at 64.
        offsets[stage] = buffer.size();
        layout.PrepareValues(local, global, buffer);
        programs[stage] = subProgram->GetGpuProgram();
        params[stage] = &layout;
    }
    // Growing may have moved the buffer: the data pointers are taken only now.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        if (params[stage])
            paramsData[stage] = buffer.data() + offsets[stage];
}
} // namespace GraphicsHelper
