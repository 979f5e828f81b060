/*
 * Turns visible nodes into draws with a replacement shader, in two phases that share one pass
 * object. On the calling thread the entry points create the pass, flatten renderers into its node
 * queue, add a record for each material slot that has a usable subshader, and start the sort. The
 * device then runs the job, which walks the sorted records and applies and draws the passes of
 * each one's subshader. After PerformRendering the caller must leave the pass alone, because the
 * job may be using or freeing it.
 */
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace scenepass
{
// A missing render manager counts as having no camera, so callers need only one null test.
Camera* CurrentCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCamera() : nullptr;
}

ShaderReplaceData MakeReplaceData(Shader* shader, const std::string& tag)
{
    ShaderReplaceData data;
    InitShaderReplaceData(shader, tag, data);
    return data;
}
} // namespace scenepass

// Both keys sort ascending, and the packed sort key matters only between equal sorting keys. The
// priorities are compared as unsigned 16-bit values, highest first: -1 becomes 65535 and so goes
// ahead of 5.
bool ROSorterReplacement::operator()(const RODataReplacement& a, const RODataReplacement& b) const
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.sortKey != b.sortKey)
        return a.sortKey < b.sortKey;
    return static_cast<uint16_t>(a.distanceSortPriority) > static_cast<uint16_t>(b.distanceSortPriority);
}

ReplacementPass* ReplacementPass::Create()
{
    return ORVANE_NEW_ALIGNED(ReplacementPass, kMemTempJobAlloc, 16)();
}

void ReplacementPass::BeginPrepare(const Camera& camera, size_t listSize)
{
    worldToCamera = camera.GetWorldToCameraMatrix();
    // This is only a starting capacity, since emplace_back can grow the array: 100 entries reserve
    // room for 25, and 3 entries reserve none.
    objects.reserve(listSize / 4);
}

void ReplacementPass::Prepare(const Camera& camera, const dynamic_array<VisibleNode>& nodes,
                              const ShaderReplaceData& replace)
{
    BeginPrepare(camera, nodes.size());
    scenepass::RendererNodeMap map;
    for (const VisibleNode& node : nodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr)
            continue;
        // The depth is taken once per node, so the sort keys of its slots can differ only by
        // subshader and material.
        const float depth = scenepass::ViewDepthOfNode(worldToCamera, node);
        const int count = renderer->GetMaterialCount();
        for (int slot = 0; slot < count; ++slot)
            PrepareSubset(renderer->GetMaterial(slot), slot, node, depth, replace, map);
    }
}

void ReplacementPass::PrepareSubset(Orvane::Material* material, int materialSlot, const VisibleNode& node,
                                    float distance, const ShaderReplaceData& replace, scenepass::RendererNodeMap& map)
{
    // Without a material there is no tag to read, so -1 is passed on even though the default
    // material then supplies the shader.
    int overrideValue = -1;
    if (material != nullptr)
        overrideValue = material->GetOverrideTag(replace.replacementTagID);
    else
        material = Orvane::Material::GetDefault();
    if (material == nullptr || node.renderer == nullptr)
        return;
    // The subshader is chosen before the node lookup, so a slot without a match adds nothing to
    // the queue.
    const int subShader = CalculateSubShaderIndexToUse(material->GetShader(), replace.replacementShader,
                                                       replace.replacementTagID, overrideValue);
    if (subShader < 0)
        return;

    BaseRenderer& renderer = *node.renderer;
    const int nodeIndex = scenepass::FindOrAddNode(nodeQueue, map, node, replace.replacementTagID);
    if (nodeIndex < 0)
        return;

    RODataReplacement& object = objects.emplace_back();
    object.sortKey =
        scenepass::PackSortKey(subShader, renderer.GetStaticBatchIndex(), distance, material->GetInstanceID());
    object.nodeIndex = static_cast<uint32_t>(nodeIndex);
    object.subShaderIndex = subShader;
    object.shader = replace.replacementShader;
    object.materialSlot = materialSlot;
    object.lodFade = node.lodFade;
    object.sortingKey = renderer.GetSortingKey();
    object.distanceSortPriority = renderer.GetDistanceSortPriority();
}

void ReplacementPass::PerformRendering(ShaderPassContext& callerContext)
{
    // The job can run after the caller has moved on, so it reads this copy and not the caller's
    // context.
    context.CopyFrom(callerContext);
    SortRecordsMT(sortFence, objects.data(), static_cast<int>(objects.size()), ROSorterReplacement());
    // The job gets its own reference before it is queued. Without it, dropping the creator's
    // reference below could free the pass while the job still draws from it.
    AddRef();
    GfxDevice& device = GetGfxDevice();
    device.ExecuteAsync(&ReplacementPassJob, this, sortFence);
    device.ReleaseAsyncCommandHeader(this);
}

void ReplacementPassJob(void* data)
{
    ReplacementPass& pass = *static_cast<ReplacementPass*>(data);
    GfxDevice& device = GetGfxDevice();
    RenderLoopStats stats;
    BatchRenderer batch(stats, &pass.nodeQueue);
    device.SetViewMatrix(pass.worldToCamera);
    for (const RODataReplacement& object : pass.objects)
    {
        const RenderNodeQueue::Node& node = pass.nodeQueue.nodes[object.nodeIndex];
        const RenderNodeQueue::MaterialEntry& entry = pass.nodeQueue.GetMaterial(object.nodeIndex, object.materialSlot);
        const Prismel::IntShader* runtime = object.shader != nullptr ? object.shader->GetPrismelShader() : nullptr;
        // A record is skipped when its slot has no shared material data, its shader has no runtime
        // form, or its index is past the end: index 2 of a shader with two subshaders draws
        // nothing.
        if (entry.shared == nullptr || runtime == nullptr || object.subShaderIndex >= runtime->GetSubShaderCount())
            continue;
        // The fade sets keywords in the pass's context, so it must come before
        // ApplyPassWithMaterial, which adds the material's keywords to that same context.
        SetupLODFade(device, pass.context, object.lodFade);
        SetupOddNegativeScale(device, (node.transformType & kOddNegativeScaleTransform) != 0);
        const Prismel::SubShader& sub = runtime->GetSubShader(object.subShaderIndex);
        const int subset = pass.nodeQueue.GetSubset(object.nodeIndex, object.materialSlot);
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            const ChannelAssigns* channels =
                scenepass::ApplyPassWithMaterial(sub.GetPass(p), *entry.shared, pass.context, object.shader, p);
            if (channels != nullptr)
                batch.RenderSingle(object.nodeIndex, subset, channels);
        }
    }
    pass.nodeQueue.Cleanup();
    // Balances the AddRef in PerformRendering and names the same allocator label as Create. The
    // pass may be gone after this call.
    pass.Release(kMemTempJobAlloc);
}

void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, Shader* shader, const std::string& tag,
                                  ShaderPassContext& context)
{
    RenderSceneShaderReplacement(nodes, scenepass::MakeReplaceData(shader, tag), context);
}

void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& replace,
                                  ShaderPassContext& context)
{
    // The camera is tested before the pass is created, so the early return leaves no reference
    // behind to release.
    Camera* camera = scenepass::CurrentCamera();
    if (camera == nullptr)
        return;
    ReplacementPass* pass = ReplacementPass::Create();
    pass->Prepare(*camera, nodes, replace);
    pass->PerformRendering(context);
}
