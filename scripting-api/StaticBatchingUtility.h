#pragma once
// Static batching at run time: the meshes of objects that can share draw calls are merged into
// a few combined meshes of at most 64000 vertices, every merged object's filter then shows the
// combined mesh and its renderer draws its own sub-meshes of it. Objects are sorted by material
// and lightmap first so that neighbours in a combined mesh share materials. The vertex and
// index merging is the engine's mesh combiner.
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector4.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OrvaneEngine
{
namespace MeshSubsetCombineUtility
{
// One mesh of a combined mesh, for the vertex combiner.
struct MeshInstance
{
    int32_t meshInstanceID = 0;
    int32_t rendererInstanceID = 0; // not read by the combiner
    int32_t additionalVertexStreamsMeshInstanceID = 0;
    Matrix4x4 transform;
    Vector4 lightmapScaleOffset;
    Vector4 realtimeLightmapScaleOffset;
};
static_assert(sizeof(MeshInstance) == 108, "three ints, a matrix and two vectors");

// One sub-mesh of a combined mesh, for the index combiner.
struct SubMeshInstance
{
    int32_t meshInstanceID = 0;
    int32_t vertexOffset = 0;         // where the mesh's vertices start in the combined mesh
    int32_t gameObjectInstanceID = 0; // not read by the combiner
    int32_t subMeshIndex = 0;
    Matrix4x4 transform;
};
static_assert(sizeof(SubMeshInstance) == 80, "four ints and a matrix");
} // namespace MeshSubsetCombineUtility

class StaticBatchingUtility
{
public:
    // Every eligible object under the root (the whole scene for a null or destroyed root).
    static void Combine(const GameObjectRef& staticBatchRoot);
    // The given objects, sorted in place; vertices are kept relative to the root.
    static void Combine(std::vector<GameObjectRef>& gos, const GameObjectRef& staticBatchRoot);

    // A new mesh named name holding the vertices of every instance, transformed.
    static Mesh InternalCombineVertices(const std::vector<MeshSubsetCombineUtility::MeshInstance>& meshes,
                                        const std::string& name);
    // One sub-mesh per instance, in order; the mesh is then uploaded and keeps only its indices.
    static void InternalCombineIndices(const std::vector<MeshSubsetCombineUtility::SubMeshInstance>& submeshes,
                                       const Mesh& combinedMesh);
};

class InternalStaticBatchingUtility
{
public:
    static constexpr int kMaxVerticesInBatch = 64000;
    // The combined mesh is "Combined Mesh (root: <root or scene>)", then " <n>" from batch 2 on.
    static constexpr const char* kCombinedMeshPrefix = "Combined Mesh";
    static constexpr const char* kRootOpening = " (root: ";
    static constexpr const char* kWholeScene = "scene";
    static constexpr const char* kRootClosing = ")";
    static constexpr const char* kBatchSeparator = " ";

    static void CombineRoot(const GameObjectRef& staticBatchRoot) { Combine(staticBatchRoot, false, false); }
    static void Combine(const GameObjectRef& staticBatchRoot, bool combineOnlyStatic, bool isEditorPostprocessScene);
    static void CombineGameObjects(std::vector<GameObjectRef>& gos, const GameObjectRef& staticBatchRoot,
                                   bool isEditorPostprocessScene);
    // Does nothing for fewer than two meshes: a single mesh stays as it is.
    static void MakeBatch(const std::vector<MeshSubsetCombineUtility::MeshInstance>& meshes,
                          const std::vector<MeshSubsetCombineUtility::SubMeshInstance>& subsets,
                          const std::vector<GameObjectRef>& subsetGOs, const TransformRef& staticBatchRootTransform,
                          int batchIndex);

    // Material instance ID, then baked lightmap index, as signed integers.
    class SortGO
    {
    public:
        int Compare(const GameObjectRef& a, const GameObjectRef& b) const;
    };
};
} // namespace OrvaneEngine
