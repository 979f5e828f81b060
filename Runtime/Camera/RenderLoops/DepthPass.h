#pragma once
// The depth pass: the opaque objects (render queue 2500 or lower) that have a shadow-caster
// pass, drawn with it into a depth texture. Prepared, sorted and drawn like the
// replacement-shader pass; consecutive objects of one material, shader, subshader, custom
// properties and LOD fade class share one pass application.
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoopUtils.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/ThreadSharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <type_traits>

namespace Orvane
{
class Material;
}

struct RODataDepthPass
{
    uint64_t sortKey;
    uint32_t nodeIndex;
    int32_t subShaderIndex;
    // The replacement shader when there is one, else the material's.
    Shader* shader;
    int32_t materialSlot;
    float lodFade;
};

struct ROSorterDepthPass
{
    bool operator()(const RODataDepthPass& a, const RODataDepthPass& b) const { return a.sortKey < b.sortKey; }
};

// What decides whether an object may reuse the pass applied for the one before it.
struct DepthPassRenderState
{
    float lodFade = 0.0f;
    const SharedMaterialData* material = nullptr;
    const Shader* shader = nullptr;
    int subShaderIndex = -1;
    int32_t unused = 0;
    uint32_t customPropertiesHash = 0;

    // Same material data, shader, subshader and custom properties, and LOD fades that match:
    // the same sign class, negatives within 1e-6, non-negatives with equal floor(fade x 16).
    bool operator==(const DepthPassRenderState& other) const;
};

struct alignas(16) DepthPass : public ThreadSharedObject
{
    RenderNodeQueue nodeQueue;
    ShaderPassContext context;
    dynamic_array<RODataDepthPass> objects{kMemTempJobAlloc};
    JobFence sortFence;
    Matrix4x4f worldToCamera;
    // Forward objects drawn into a deferred depth texture: batches also break where a node's
    // second renderer value is 0.
    bool limitBatching = false;

    static DepthPass* Create(bool limitBatching);

    // The camera's matrix, room for half the list.
    void BeginPrepare(const Camera& camera, size_t listSize);
    // Renderers that only cast shadows, and slots without a material, add nothing.
    void Prepare(const Camera& camera, const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& replace);
    // Nothing for a transparent material or one whose shader has no shadow caster here.
    void PrepareSubset(Orvane::Material& material, int materialSlot, const VisibleNode& node, float distance,
                       const ShaderReplaceData& replace, scenepass::RendererNodeMap& map);
    void PerformRendering(ShaderPassContext& callerContext);
};

void DepthPassJob(void* pass);

// For the render manager's current camera.
void RenderSceneDepthPass(const dynamic_array<VisibleNode>& nodes, const ShaderReplaceData& replace, bool limitBatching,
                          ShaderPassContext& context);
// The render loops' object records (with `material`, `materialSlot`, `distance`, `node`).
template<class ObjectData>
requires(!std::is_same_v<ObjectData, VisibleNode>) void RenderSceneDepthPass(const dynamic_array<ObjectData>& objects,
                                                                             const ShaderReplaceData& replace,
                                                                             bool limitBatching,
                                                                             ShaderPassContext& context)
{
    Camera* camera = scenepass::CurrentCamera();
    if (camera == nullptr)
        return;
    DepthPass* pass = DepthPass::Create(limitBatching);
    pass->BeginPrepare(*camera, objects.size());
    scenepass::RendererNodeMap map;
    for (const ObjectData& object : objects)
        if (object.material != nullptr)
            pass->PrepareSubset(*object.material, object.materialSlot, *object.node, object.distance, replace, map);
    pass->PerformRendering(context);
}
