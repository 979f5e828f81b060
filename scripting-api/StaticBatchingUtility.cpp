/*
 * Merges the meshes of many scene objects into a few shared ones and points each object's filter
 * and renderer at the result. Both public Combine calls end in CombineGameObjects, which sorts the
 * objects, drops the ineligible ones and gathers two parallel records: one entry per mesh and one
 * per drawn sub-mesh. MakeBatch takes each full set, has the vertices built first and the indices
 * second, then rewires the objects. The link between the steps is position: the k-th subset
 * becomes the k-th sub-mesh of the combined mesh, so these lists must keep their order and stay
 * equal in length.
 */
#include "scripting-api/StaticBatchingUtility.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/MeshRendererRef.h"
#include "scripting-api/RendererFaceSupport.h"

#include <algorithm>
#include <string>

namespace OrvaneEngine
{
namespace
{
using MeshSubsetCombineUtility::MeshInstance;
using MeshSubsetCombineUtility::SubMeshInstance;

// Null for an empty or destroyed reference, so callers test the result instead of raising.
Orvane::GameObject* LiveGameObject(const GameObjectRef& go)
{
    return go ? static_cast<Orvane::GameObject*>(static_cast<::Object*>(go.GetCachedPtr())) : nullptr;
}

// The renderer the sort keys read: the mesh filter's game object's, null without a filter.
::Renderer* SortRendererOf(const GameObjectRef& go)
{
    Orvane::GameObject* native = LiveGameObject(go);
    MeshFilter* filter = native != nullptr ? native->QueryComponent<MeshFilter>() : nullptr;
    return filter != nullptr ? filter->GetGameObject().QueryComponent<::Renderer>() : nullptr;
}

// Only the first material counts, so an object with materials A and B is grouped with the A
// objects. No renderer, no slots or an empty first slot all give 0.
int MaterialKey(const ::Renderer* renderer)
{
    if (renderer == nullptr || renderer->GetMaterialCount() == 0)
        return 0;
    const Orvane::Material* material = renderer->GetMaterial(0);
    return material != nullptr ? material->GetInstanceID() : 0;
}

// An object without a renderer gets -1 and so sorts ahead of lightmap index 0 when the material
// keys are equal.
int LightmapKey(const ::Renderer* renderer)
{
    return renderer != nullptr ? renderer->GetLightmapIndexInt(kStaticLightmap) : -1;
}

// One such material in any slot keeps the whole object out. A slot without a material, shader or
// runtime shader does not count against it.
bool AnyMaterialDisablesBatching(const ::Renderer& renderer)
{
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
    {
        const Orvane::Material* material = renderer.GetMaterial(i);
        const ::Shader* shader = material != nullptr ? material->GetShader() : nullptr;
        const Prismel::IntShader* runtime = shader != nullptr ? shader->GetPrismelShader() : nullptr;
        if (runtime != nullptr && runtime->GetDisableBatching() != 0)
            return true;
    }
    return false;
}

::Mesh* MeshOfInstanceID(int instanceID)
{
    // The cast turns an ID that finds no object, or finds something other than a mesh, into null.
    return dynamic_cast<::Mesh*>(::Object::IDToPointer(instanceID));
}
} // namespace

// ---- StaticBatchingUtility ----

void StaticBatchingUtility::Combine(const GameObjectRef& staticBatchRoot)
{
    InternalStaticBatchingUtility::CombineRoot(staticBatchRoot);
}

// The false keeps the rule that a mesh must be accessible from scripts to be merged.
void StaticBatchingUtility::Combine(std::vector<GameObjectRef>& gos, const GameObjectRef& staticBatchRoot)
{
    InternalStaticBatchingUtility::CombineGameObjects(gos, staticBatchRoot, false);
}

// Resolves the instance IDs back to engine meshes and hands them to the combiner in the given
// order. That order decides where each mesh's vertices start, and CombineGameObjects has already
// written those starts into the subsets.
Mesh StaticBatchingUtility::InternalCombineVertices(const std::vector<MeshInstance>& meshes, const std::string& name)
{
    CombineInstances instances(meshes.size());
    for (size_t i = 0; i < meshes.size(); ++i)
    {
        instances[i].mesh = MeshOfInstanceID(meshes[i].meshInstanceID);
        instances[i].additionalStreams = MeshOfInstanceID(meshes[i].additionalVertexStreamsMeshInstanceID);
        instances[i].transform = EngineMatrixOf(meshes[i].transform);
        instances[i].lightmapScaleOffset = EngineVectorOf(meshes[i].lightmapScaleOffset);
        instances[i].realtimeLightmapScaleOffset = EngineVectorOf(meshes[i].realtimeLightmapScaleOffset);
    }
    Mesh combined;
    // Native() is asked for only on a live mesh; otherwise the empty reference is returned and
    // MakeBatch stops on it.
    if (combined)
        CombineMeshVerticesForStaticBatching(instances, name, combined.Native(), true);
    return combined;
}

// Runs after InternalCombineVertices on the same mesh, because every vertexOffset refers to
// vertices already placed there.
void StaticBatchingUtility::InternalCombineIndices(const std::vector<SubMeshInstance>& submeshes,
                                                   const Mesh& combinedMesh)
{
    ::Mesh& target = combinedMesh.Native();
    CombineInstances instances(submeshes.size());
    for (size_t i = 0; i < submeshes.size(); ++i)
    {
        instances[i].mesh = MeshOfInstanceID(submeshes[i].meshInstanceID);
        instances[i].vertexOffset = submeshes[i].vertexOffset;
        instances[i].subMeshIndex = submeshes[i].subMeshIndex;
        instances[i].transform = EngineMatrixOf(submeshes[i].transform);
    }
    CombineMeshIndicesForStaticBatching(instances, target, false, true);
    // Both flags are set before AwakeFromLoad, which then works with their final values.
    target.SetIsReadable(false);
    target.SetKeepIndices(true);
    target.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// ---- InternalStaticBatchingUtility ----

void InternalStaticBatchingUtility::Combine(const GameObjectRef& staticBatchRoot, bool combineOnlyStatic,
                                            bool isEditorPostprocessScene)
{
    // Starts from every GameObject found and narrows the list. The root and static tests apply
    // only when a root is given or combineOnlyStatic is set.
    const ScriptRef<MonoArray> found =
        ObjectRefBase::FindObjectsOfType(scripting_class_get_object(EngineClass("GameObject")));
    const TransformRef rootTransform = staticBatchRoot ? TransformRef(staticBatchRoot.get_transform()) : TransformRef();
    std::vector<GameObjectRef> kept;
    // A missing array counts as empty, and CombineGameObjects then runs on an empty list without
    // harm.
    const uintptr_t count = found ? mono_array_length(found.Get()) : 0;
    for (uintptr_t i = 0; i < count; ++i)
    {
        MonoObject* element =
            *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(found.Get(), sizeof(MonoObject*), i));
        const GameObjectRef go(static_cast<Object*>(element));
        if (!go)
            continue;
        if (rootTransform && !TransformRef(go.get_transform()).IsChildOf(rootTransform))
            continue;
        if (combineOnlyStatic && !go.get_isStaticBatchable())
            continue;
        kept.push_back(go);
    }
    CombineGameObjects(kept, staticBatchRoot, isEditorPostprocessScene);
}

void InternalStaticBatchingUtility::CombineGameObjects(std::vector<GameObjectRef>& gos,
                                                       const GameObjectRef& staticBatchRoot,
                                                       bool isEditorPostprocessScene)
{
    // Brings world space into the root's space; identity without a root, so vertices then stay in
    // world space. With an unrotated, unscaled root at x = 10, an object at x = 12 has its
    // vertices placed around x = 2.
    Matrix4x4f inverse;
    inverse.SetIdentity();
    TransformRef rootTransform;
    if (staticBatchRoot)
    {
        rootTransform = TransformRef(staticBatchRoot.get_transform());
        inverse = EngineMatrixOf(rootTransform.get_worldToLocalMatrix());
    }

    // Stable, so objects of equal keys keep the order they came in.
    const SortGO sorter;
    std::stable_sort(gos.begin(), gos.end(),
                     [&](const GameObjectRef& a, const GameObjectRef& b) { return sorter.Compare(a, b) < 0; });

    // verticesInBatch is also the vertexOffset of the next mesh, so it must go back to 0 whenever
    // the lists are cleared.
    int batchIndex = 0;
    int verticesInBatch = 0;
    std::vector<MeshInstance> meshes;
    std::vector<SubMeshInstance> subsets;
    std::vector<GameObjectRef> subsetGOs;
    for (const GameObjectRef& go : gos)
    {
        Orvane::GameObject* native = LiveGameObject(go);
        MeshFilter* filter = native != nullptr ? native->QueryComponent<MeshFilter>() : nullptr;
        ::Mesh* mesh = filter != nullptr ? static_cast<::Mesh*>(filter->GetSharedMesh()) : nullptr;
        // The script access rule is waived only for the editor's scene postprocessing.
        if (mesh == nullptr || (!isEditorPostprocessScene && !mesh->CanAccessFromScript()))
            continue;
        ::Renderer* renderer = filter->GetGameObject().QueryComponent<::Renderer>();
        // Besides disabled renderers, one with a non-zero static batch index is passed over.
        if (renderer == nullptr || !renderer->GetEnabled() || renderer->GetStaticBatchIndex() != 0)
            continue;
        if (AnyMaterialDisablesBatching(*renderer))
            continue;
        const int vertexCount = static_cast<int>(mesh->GetVertexCount());
        if (vertexCount == 0)
            continue;
        auto* meshRenderer = dynamic_cast<::MeshRenderer*>(renderer);
        ::Mesh* streams = meshRenderer != nullptr ? meshRenderer->GetAdditionalVertexStreams() : nullptr;
        // Additional streams are matched to the mesh vertex by vertex, so a differing count rules
        // the object out.
        if (streams != nullptr && static_cast<int>(streams->GetVertexCount()) != vertexCount)
            continue;

        // Tested before adding, so a batch may reach exactly 64000. With 60000 gathered, a mesh of
        // 5000 closes the batch and starts the next at offset 0. A mesh of 70000 vertices always
        // ends up alone, and MakeBatch then leaves it as it is. The batch number advances even
        // when MakeBatch declines.
        if (verticesInBatch + vertexCount > kMaxVerticesInBatch)
        {
            MakeBatch(meshes, subsets, subsetGOs, rootTransform, batchIndex++);
            meshes.clear();
            subsets.clear();
            subsetGOs.clear();
            verticesInBatch = 0;
        }

        MeshInstance instance;
        instance.meshInstanceID = mesh->GetInstanceID();
        instance.rendererInstanceID = renderer->GetInstanceID();
        instance.additionalVertexStreamsMeshInstanceID = streams != nullptr ? streams->GetInstanceID() : 0;
        instance.transform =
            ScriptMatrixOf(inverse * filter->GetGameObject().QueryComponent<Transform>()->GetLocalToWorldMatrix());
        instance.lightmapScaleOffset = ScriptVectorOf(renderer->GetLightmapST(kStaticLightmap));
        instance.realtimeLightmapScaleOffset = ScriptVectorOf(renderer->GetLightmapST(kDynamicLightmap));
        meshes.push_back(instance);

        const int subMeshCount = mesh->GetSubMeshCount();
        // Each material must have its own sub-mesh here, so extra slots are cut from the renderer
        // itself, with a warning that names the mesh.
        if (renderer->GetMaterialCount() > subMeshCount)
        {
            Debug::LogWarning(Format("Static batching: the renderer has %d materials but its mesh '%s' has only %d "
                                     "sub-meshes; the extra materials are dropped.",
                                     renderer->GetMaterialCount(), mesh->GetName(), subMeshCount),
                              RendererRef::From(renderer));
            renderer->SetMaterialCount(subMeshCount);
        }
        // With 2 materials and 3 sub-meshes only sub-meshes 0 and 1 are recorded; the third was
        // not drawn before either.
        const int drawn = std::min(renderer->GetMaterialCount(), subMeshCount);
        for (int i = 0; i < drawn; ++i)
        {
            SubMeshInstance subset;
            subset.meshInstanceID = mesh->GetInstanceID();
            subset.vertexOffset = verticesInBatch;
            subset.gameObjectInstanceID = native->GetInstanceID();
            subset.subMeshIndex = i;
            subset.transform = instance.transform;
            subsets.push_back(subset);
            // Pushed together with the subset, because MakeBatch finds the object of subset k at
            // index k here.
            subsetGOs.push_back(go);
        }
        // Advanced once per mesh and after its subsets, which all need the mesh's start. Meshes of
        // 100 and 50 vertices start at 0 and 100.
        verticesInBatch += vertexCount;
    }
    // The last batch is never closed inside the loop. It may be empty, which MakeBatch accepts.
    MakeBatch(meshes, subsets, subsetGOs, rootTransform, batchIndex);
}

void InternalStaticBatchingUtility::MakeBatch(const std::vector<MeshInstance>& meshes,
                                              const std::vector<SubMeshInstance>& subsets,
                                              const std::vector<GameObjectRef>& subsetGOs,
                                              const TransformRef& staticBatchRootTransform, int batchIndex)
{
    if (meshes.size() < 2)
        return;
    std::string name = std::string(kCombinedMeshPrefix) + kRootOpening +
                       (staticBatchRootTransform ? staticBatchRootTransform.get_name() : std::string(kWholeScene)) +
                       kRootClosing;
    // batchIndex counts from 0 and the name from 1: index 0 gives "Combined Mesh (root: scene)",
    // index 1 gives "Combined Mesh (root: scene) 2".
    if (batchIndex > 0)
        name += kBatchSeparator + std::to_string(batchIndex + 1);
    const Mesh combined = StaticBatchingUtility::InternalCombineVertices(meshes, name);
    // No object has been changed yet, so a failure leaves them all drawing their own meshes.
    if (!combined)
        return;
    StaticBatchingUtility::InternalCombineIndices(subsets, combined);
    // An object with several sub-meshes comes by once for each; the mesh and root are simply set
    // again, while the subset index differs.
    for (size_t k = 0; k < subsets.size(); ++k)
    {
        Orvane::GameObject* native = LiveGameObject(subsetGOs[k]);
        if (native == nullptr)
            continue;
        MeshFilterRef::From(native->QueryComponent<MeshFilter>()).set_sharedMesh(combined);
        ::Renderer* renderer = native->QueryComponent<::Renderer>();
        const RendererRef face = RendererRef::From(renderer);
        // Maps the object's own sub-mesh to its place in the combined mesh. If A has two
        // sub-meshes and B one, A's 0 and 1 go to 0 and 1, and B's 0 goes to 2.
        face.SetSubsetIndex(subsets[k].subMeshIndex, static_cast<int>(k));
        face.set_staticBatchRootTransform(staticBatchRootTransform);
        // Off and on again, so the renderer joins the scene again with the combined mesh.
        face.set_enabled(false);
        face.set_enabled(true);
        // The streams went into the combined vertices and match the old mesh's vertex count, so
        // they must not stay attached.
        if (auto* meshRenderer = dynamic_cast<::MeshRenderer*>(renderer))
            MeshRendererRef::From(meshRenderer).set_additionalVertexStreams(Mesh(nullptr));
    }
}

// Negative puts a first. The keys are compared with < and not subtracted, so IDs of opposite sign
// cannot overflow; -20 comes before 10.
int InternalStaticBatchingUtility::SortGO::Compare(const GameObjectRef& a, const GameObjectRef& b) const
{
    if (a.GetWrapper() == b.GetWrapper())
        return 0;
    const ::Renderer* ra = SortRendererOf(a);
    const ::Renderer* rb = SortRendererOf(b);
    const int materialA = MaterialKey(ra), materialB = MaterialKey(rb);
    if (materialA != materialB)
        return materialA < materialB ? -1 : 1;
    const int lightmapA = LightmapKey(ra), lightmapB = LightmapKey(rb);
    if (lightmapA != lightmapB)
        return lightmapA < lightmapB ? -1 : 1;
    return 0;
}
} // namespace OrvaneEngine
