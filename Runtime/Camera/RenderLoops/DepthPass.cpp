/*
 * Collects a record for every material slot that can be drawn with a shadow-caster pass, sorts the
 * records on jobs and draws them in an asynchronous device job. The pass object carries everything
 * across: nodes, records, view matrix and a copy of the shader context, so the job does not depend
 * on the caller's data. Preparing must be finished before rendering is requested, and the pass
 * belongs to the job from then on.
 */
#include "Runtime/Camera/RenderLoops/DepthPass.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SharedMaterialData.h"

#include <cmath>

bool DepthPassRenderState::operator==(const DepthPassRenderState& other) const
{
    return material == other.material && shader == other.shader && subShaderIndex == other.subShaderIndex &&
           unused == other.unused && customPropertiesHash == other.customPropertiesHash &&
           LODFadesMatch(lodFade, other.lodFade);
}

DepthPass* DepthPass::Create(bool limitBatching)
{
    // The memory label must agree with the one given to Release at the end of the job.
    DepthPass* pass = ORVANE_NEW_ALIGNED(DepthPass, kMemTempJobAlloc, 16)();
    pass->limitBatching = limitBatching;
    return pass;
}

void DepthPass::BeginPrepare(const Camera& camera, size_t listSize)
{
    worldToCamera = camera.GetWorldToCameraMatrix();
    // Only a starting capacity; the array grows if more records are added.
    objects.reserve(listSize / 2);
}

void DepthPass::Prepare(const Camera& camera, const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& replace)
{
    BeginPrepare(camera, nodes.size());
    // Lets the slots of one renderer share a queue node: three usable materials give three records
    // that point to one node.
    scenepass::RendererNodeMap map;
    for (const VisibleNode& node : nodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || renderer->GetShadowCastingMode() == kShadowCastingShadowsOnly)
            continue;
        // Uses the matrix stored by BeginPrepare, and is computed once for all slots of the node.
        const float depth = scenepass::ViewDepthOfNode(worldToCamera, node);
        const int count = renderer->GetMaterialCount();
        for (int slot = 0; slot < count; ++slot)
            if (Orvane::Material* material = renderer->GetMaterial(slot))
                PrepareSubset(*material, slot, node, depth, replace, map);
    }
}

void DepthPass::PrepareSubset(Orvane::Material& material, int materialSlot, const VisibleNode& node, float distance,
                              const ShaderReplaceData& replace, scenepass::RendererNodeMap& map)
{
    // The limit is inclusive: queue 2500 is drawn, 2501 is not.
    if (node.renderer == nullptr || material.GetActualRenderQueue() > 2500)
        return;
    const int subShader =
        CalculateSubShaderIndexToUse(material.GetShader(), replace.replacementShader, replace.replacementTagID,
                                     material.GetOverrideTag(replace.replacementTagID));
    // Negative when no subshader fits, as with a replacement shader that has none for the
    // material's tag.
    if (subShader < 0)
        return;
    Shader* shader = replace.replacementShader != nullptr ? replace.replacementShader : material.GetShader();
    int casterPass = 0;
    // Tested before the node is added, so a rejected slot leaves nothing in the queue. The pass
    // found here is not kept; the job looks it up again.
    if (shader == nullptr || shader->GetShadowCasterPassToUse(subShader, casterPass) == nullptr)
        return;

    BaseRenderer& renderer = *node.renderer;
    const int nodeIndex = scenepass::FindOrAddNode(nodeQueue, map, node, replace.replacementTagID);
    if (nodeIndex < 0)
        return;

    RODataDepthPass& object = objects.emplace_back();
    object.sortKey =
        scenepass::PackSortKey(subShader, renderer.GetStaticBatchIndex(), distance, material.GetInstanceID());
    object.nodeIndex = static_cast<uint32_t>(nodeIndex);
    object.subShaderIndex = subShader;
    object.shader = shader;
    object.materialSlot = materialSlot;
    object.lodFade = node.lodFade;
}

void DepthPass::PerformRendering(ShaderPassContext& callerContext)
{
    // Copied because the caller may change its context before the job runs.
    context.CopyFrom(callerContext);
    SortRecordsMT(sortFence, objects.data(), static_cast<int>(objects.size()), ROSorterDepthPass());
    // This reference is the job's own and keeps the pass alive until the job releases it.
    AddRef();
    GfxDevice& device = GetGfxDevice();
    device.ExecuteAsync(&DepthPassJob, this, sortFence);
    device.ReleaseAsyncCommandHeader(this);
}

// Expects a DepthPass with one reference for this call, which it gives up at the end. The records
// are already in order, as the device was handed the sort fence along with the job.
void DepthPassJob(void* data)
{
    DepthPass& pass = *static_cast<DepthPass*>(data);
    GfxDevice& device = GetGfxDevice();
    RenderLoopStats stats;
    BatchRenderer batch(stats, &pass.nodeQueue);
    device.SetViewMatrix(pass.worldToCamera);
    // A zero bias keeps the caster pass from shifting vertices, so the depth matches the visible
    // surfaces.
    SetBuiltinVector(device, "orvane_LightShadowBias", Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    SetShadowsKeywords(pass.context, kLightDirectional, kShadowHard, false, true);

    // Consecutive equal states share one pass application and one batch.
    DepthPassRenderState previous;
    bool havePrevious = false;
    const ChannelAssigns* channels = nullptr;
    for (const RODataDepthPass& object : pass.objects)
    {
        const RenderNodeQueue::Node& node = pass.nodeQueue.nodes[object.nodeIndex];
        const RenderNodeQueue::MaterialEntry& entry = pass.nodeQueue.GetMaterial(object.nodeIndex, object.materialSlot);
        // Skipped without touching the previous state, so the records on either side can still
        // share a pass.
        if (entry.shared == nullptr)
            continue;
        DepthPassRenderState state;
        state.lodFade = object.lodFade;
        state.material = entry.shared;
        state.shader = object.shader;
        state.subShaderIndex = object.subShaderIndex;
        state.customPropertiesHash = node.customPropertiesHash;
        // Only neighbours are compared: states A, A, B, A apply three passes, not two.
        if (havePrevious && state == previous)
        {
            // Forward objects drawn into a deferred depth texture break batches where the
            // node asks for it.
            if (pass.limitBatching && node.rendererData[1] == 0)
                batch.Flush();
        }
        else
        {
            // Draws already collected must go out before the state they rely on is changed.
            batch.Flush();
            // Remembered before the pass is applied, so if that yields no channels, equal records
            // that follow are skipped without another attempt.
            previous = state;
            havePrevious = true;
            SetupLODFade(device, pass.context, object.lodFade);
            SetupOddNegativeScale(device, (node.transformType & kOddNegativeScaleTransform) != 0);
            int passIndex = 0;
            Prismel::Pass* caster = object.shader->GetShadowCasterPassToUse(object.subShaderIndex, passIndex);
            channels = scenepass::ApplyPassWithMaterial(caster, *entry.shared, pass.context, object.shader, passIndex);
        }
        if (channels != nullptr)
            batch.Add(object.nodeIndex, pass.nodeQueue.GetSubset(object.nodeIndex, object.materialSlot), channels);
    }
    // The batch refers to the node queue, so the last draws go out before the queue is cleaned up,
    // and the pass is released after both.
    batch.Flush();
    pass.nodeQueue.Cleanup();
    pass.Release(kMemTempJobAlloc);
}

void RenderSceneDepthPass(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& replace, bool limitBatching,
                          ShaderPassContext& context)
{
    Camera* camera = scenepass::CurrentCamera();
    // Leaves before the pass is created, so there is nothing to release.
    if (camera == nullptr)
        return;
    DepthPass* pass = DepthPass::Create(limitBatching);
    pass->Prepare(*camera, nodes, replace);
    // The pass may already be gone when this returns and must not be used afterwards.
    pass->PerformRendering(context);
}
