/*
 * Draws the objects of a deferred loop in order, each with those passes of its subshader that have
 * the requested light mode, and gathers neighbours with equal state into batches. An object
 * without a usable subshader goes to the forward list; for the others, render state, stencil
 * reference and pass decide whether the pending batch is flushed before the device changes. Along
 * the way the bounds of shadow receivers widen the caller's box. The last state, pass and
 * reference carry over from object to object, so the incoming order decides how well batches form.
 */
#include "Runtime/Camera/RenderLoops/DeferredObjectPass.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/BasicShaderRenderState.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// Replace under an always-passing test stores the reference through the write mask 0xEF: a
// reference of 0xC3 lands whole, while bit 0x10 keeps its old value for the light volumes.
GfxStencilState ObjectStencilState()
{
    GfxStencilState s;
    s.stencilEnable = 1;
    s.readMask = 0xFF;
    s.writeMask = kStencilObjectWriteMask;
    s.stencilFuncFront = s.stencilFuncBack = kFuncAlways;
    s.stencilPassOpFront = s.stencilPassOpBack = kStencilOpReplace;
    return s;
}
} // namespace

// The distance in the shadow cull data wins over the quality settings, which serve only without
// that data; with neither the distance is 0.
float DeferredShadowDistance(const RenderLoopContext& context)
{
    if (context.shadowCullData != nullptr)
        return context.shadowCullData->shadowDistance;
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetShadowDistanceForRendering() : 0.0f;
}

// receiverBounds is only widened and never reset, so the caller passes an empty box or one it
// wants to extend; outHasShadowReceivers starts over at each call. With writeStencil off, drawn
// receivers change neither, but receivers put on the forward list still do.
void RenderDeferredObjectPass(const RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                              const DeferredObjectPassSettings& settings, const LightingLayers& layers,
                              dynamic_array<RenderObjectData>* forwardObjects, bool& outHasShadowReceivers,
                              MinMaxAABB& receiverBounds)
{
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetDefaultPassContext();
    RenderLoopStats localStats;
    RenderLoopStats& stats = context.renderLoop != nullptr ? context.renderLoop->stats : localStats;
    BatchRenderer batch(stats);
    SHConstantCache shCache(batch, stats);
    LightmapSTCache lightmapCache(batch, stats);
    const DeviceStencilState* stencilState =
        settings.writeStencil ? device.CreateStencilState(ObjectStencilState()) : nullptr;
    const float shadowDistance = DeferredShadowDistance(context);
    const Vector3f viewRow(context.worldToCamera.Get(2, 0), context.worldToCamera.Get(2, 1),
                           context.worldToCamera.Get(2, 2));
    const RenderSettings* renderSettings = GetRenderSettingsPtr();
    if (forwardObjects != nullptr)
        forwardObjects->reserve(objects.size() / 16);
    outHasShadowReceivers = false;

    BasicShaderRenderState previous;
    bool havePrevious = false;
    int previousPass = -1;
    uint32_t previousRef = ~0u;
    const ChannelAssigns* channels = nullptr;
    for (RenderObjectData& object : objects)
    {
        BaseRenderer* renderer = object.node != nullptr ? object.node->renderer : nullptr;
        if (renderer == nullptr || object.shader == nullptr || object.shader->GetPrismelShader() == nullptr)
            continue;
        const AABB& bounds = object.node->transformInfo.worldAABB;
        const bool beyond = IsBeyondShadowDistance(object.viewDepth, shadowDistance, bounds, viewRow);
        const bool receiver = !beyond && renderer->GetReceiveShadows();

        int sub = object.GetSubShaderIndex();
        if (sub == kSubShaderIndexUnset)
            sub = FirstSubShaderForDeferredPath(object.shader, settings.pathIndex);
        Prismel::IntShader* runtime = object.shader->GetPrismelShader();
        if (sub < 0 || sub >= runtime->GetSubShaderCount())
        {
            if (forwardObjects != nullptr)
            {
                if (receiver)
                {
                    receiverBounds.Encapsulate(MinMaxAABB(bounds));
                    outHasShadowReceivers = true;
                }
                forwardObjects->push_back(object);
            }
            continue;
        }

        BasicShaderRenderState state;
        state.Init(object);
        // The top bit of the word is kept and the rest replaced by the resolved index: 0x8000 with
        // sub 2 gives 0x8002. States are thus compared by the subshader really drawn, not by an
        // unset index.
        state.subShaderWord = static_cast<uint16_t>((object.subShaderWord & 0x8000) | sub);
        const bool changed = !havePrevious || state.IsDifferent(previous);
        if (changed)
        {
            // Pending objects were queued under the old state, so they must be drawn before the
            // fade and scale sign change.
            batch.Flush();
            previous = state;
            havePrevious = true;
            SetupLODFade(device, passContext, state.lodFade);
            SetupOddNegativeScale(device, object.GetOddNegativeScale());
        }
        else if (settings.flushWhereBatchingDisabled && Shader::ShaderDisablesBatching(object.shader, state.lodFade))
        {
            batch.Flush();
        }
        if (settings.applyAmbient)
        {
            lightmapCache.Apply(*renderer, object.staticBatchIndex);
            shCache.Set(renderSettings != nullptr ? renderSettings->GetFinalAmbientProbe() : shCache.GetNeutral());
        }

        // A lightmap index from 0xFFFE up counts as no lightmap.
        const bool noLightmap = renderer->GetLightProbeUsage() == 0 && object.lightmapIndices.indices[0] >= 0xFFFE;
        const uint32_t ref =
            settings.writeStencil ? DeferredObjectStencilRef(noLightmap, beyond, renderer->GetLayer(), layers) : 0;
        const Prismel::SubShader& subShader = runtime->GetSubShader(sub);
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            Prismel::Pass* pass = subShader.GetPass(p);
            if (pass->GetLightMode() != settings.lightMode)
                continue;
            // Two objects with the same state but different stencil references still end up in
            // separate batches, since the reference is device state. When nothing differs, the
            // channels of the last SetPassFast are used again.
            if (changed || p != previousPass || ref != previousRef)
            {
                batch.Flush();
                channels = object.material->SetPassFast(pass, passContext, object.shader, p);
                if (settings.writeStencil)
                    device.SetStencilState(stencilState,
                                           static_cast<int>(ref) | device.GetStencilRefWhenStencilWasSkipped());
                previousPass = p;
                previousRef = ref;
            }
            if (receiver && settings.writeStencil)
            {
                receiverBounds.Encapsulate(MinMaxAABB(bounds));
                outHasShadowReceivers = true;
            }
            if (channels != nullptr)
                batch.Add(*renderer, object.node->transformInfo, object.subsetIndex, channels);
        }
    }
    // The last batch has no following object to flush it.
    batch.Flush();
}
