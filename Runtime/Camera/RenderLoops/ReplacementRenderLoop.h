#pragma once
// The replacement-shader pass: a scene drawn with the subshader of a replacement shader that a
// tag chooses per object (a camera rendering with a replacement shader, the depth-normals
// texture with "RenderType"). Prepared on the calling thread into a node queue and object
// records, sorted, then drawn by a job the device runs once the sort is done; the job reads
// only the pass and its nodes, never a renderer or material object.
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoopUtils.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/ThreadSharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <string>
#include <type_traits>

namespace Orvane
{
class Material;
}

struct RODataReplacement
{
    uint64_t sortKey;
    uint32_t nodeIndex;
    int32_t subShaderIndex;
    Shader* shader;
    int32_t materialSlot;
    float lodFade;
    uint32_t sortingKey;
    int32_t distanceSortPriority;
};

// Sorting key, then sort key, then the higher distance sort priority first.
struct ROSorterReplacement
{
    bool operator()(const RODataReplacement& a, const RODataReplacement& b) const;
};

struct alignas(16) ReplacementPass : public ThreadSharedObject
{
    RenderNodeQueue nodeQueue;
    ShaderPassContext context;
    dynamic_array<RODataReplacement> objects{kMemTempJobAlloc};
    JobFence sortFence;
    Matrix4x4f worldToCamera;

    // In temporary job memory with the creator's reference.
    static ReplacementPass* Create();

    // Step one of both forms: the camera's matrix, room for a quarter of the list.
    void BeginPrepare(const Camera& camera, size_t listSize);
    void Prepare(const Camera& camera, const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& replace);
    // One material slot of the node's renderer; a null material draws as the default one.
    void PrepareSubset(Orvane::Material* material, int materialSlot, const VisibleNode& node, float distance,
                       const ShaderReplaceData& replace, scenepass::RendererNodeMap& map);
    // Copies the context, sorts, hands the draw job to the device and drops the caller's
    // reference.
    void PerformRendering(ShaderPassContext& callerContext);
};

// The draw job (data: the pass).
void ReplacementPassJob(void* pass);

// A shader and tag name (empty: no tag) into replacement data, then the next form.
void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, Shader* shader, const std::string& tag,
                                  ShaderPassContext& context);
void RenderSceneShaderReplacement(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& replace,
                                  ShaderPassContext& context);

// The render loops' object records (any record with `material`, `materialSlot`, `distance` and
// `node`), for the render manager's current camera.
template<class ObjectData>
requires(!std::is_same_v<ObjectData, VisibleNode>) void RenderSceneShaderReplacement(
    const dynamic_array<ObjectData>& objects, const ShaderReplaceData& replace, ShaderPassContext& context);
template<class ObjectData>
requires(!std::is_same_v<ObjectData, VisibleNode>) void RenderSceneShaderReplacement(
    const dynamic_array<ObjectData>& objects, Shader* shader, const std::string& tag, ShaderPassContext& context);

// ---- Template bodies ----
template<class ObjectData>
requires(!std::is_same_v<ObjectData, VisibleNode>) void RenderSceneShaderReplacement(
    const dynamic_array<ObjectData>& objects, const ShaderReplaceData& replace, ShaderPassContext& context)
{
    Camera* camera = scenepass::CurrentCamera();
    if (camera == nullptr)
        return;
    ReplacementPass* pass = ReplacementPass::Create();
    pass->BeginPrepare(*camera, objects.size());
    scenepass::RendererNodeMap map;
    for (const ObjectData& object : objects)
        pass->PrepareSubset(object.material, object.materialSlot, *object.node, object.distance, replace, map);
    pass->PerformRendering(context);
}

template<class ObjectData>
requires(!std::is_same_v<ObjectData, VisibleNode>) void RenderSceneShaderReplacement(
    const dynamic_array<ObjectData>& objects, Shader* shader, const std::string& tag, ShaderPassContext& context)
{
    RenderSceneShaderReplacement(objects, scenepass::MakeReplaceData(shader, tag), context);
}
