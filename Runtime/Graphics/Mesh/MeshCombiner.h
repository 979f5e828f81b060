#pragma once
// MeshCombiner: merges the geometry of several mesh instances into one mesh. Vertices are moved
// into the combined space, each instance's lightmap scale and offset is baked into its lightmap
// coordinates, every channel any instance has is kept (with defaults where one lacks it), skin
// data is concatenated, and triangle lists are rebuilt with offset indices, reversed for
// mirroring transforms. Scripts combine through CombineMeshes; static batching calls the vertex
// and index steps itself.
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr;
    // A second mesh with extra channels for the same vertices; may be null.
    Mesh* additionalStreams = nullptr;
    int32_t subMeshIndex = 0;
    Matrix4x4f transform;
    Vector4f lightmapScaleOffset = Vector4f(1, 1, 0, 0);
    Vector4f realtimeLightmapScaleOffset = Vector4f(1, 1, 0, 0);
    // First vertex of the instance in the combined mesh, when the caller supplies offsets.
    int32_t vertexOffset = 0;
};

using CombineInstances = std::vector<CombineInstance>;

// The mesh exists with its vertices in memory, the sub-mesh is one of its own, and additional
// streams (when given) have as many vertices.
bool IsMeshBatchable(const CombineInstance& instance);
// The mesh that supplies a channel of an instance: the additional streams when they have it.
const Mesh* IsBatchableAndGetMeshForChannel(const CombineInstance& instance, ShaderChannel channel, bool& batchable);

// Clears and names the target and fills its vertex data from the batchable instances, in order.
void CombineMeshVerticesForStaticBatching(const CombineInstances& instances, const std::string& name, Mesh& target,
                                          bool useTransforms);
// One sub-mesh of all triangles (merge) or one per instance, in input order.
void CombineMeshIndicesForStaticBatching(const CombineInstances& instances, Mesh& target, bool mergeSubMeshes,
                                         bool useVertexOffsets);
// The triangle list of the instance's sub-mesh, offset (and reversed for a mirroring transform),
// written as 16-bit indices; the number written. runningVertexCount advances by the mesh's
// vertex count.
size_t ExtractMeshIndices(std::vector<uint32_t>& scratch, const CombineInstance& instance, bool useVertexOffsets,
                          uint32_t& runningVertexCount, uint16_t* out);
// The scripts' entry: checks and filters the inputs (logging what it skips), then combines into
// target. Refused whole, target unchanged: a target scripts may not access, a target among the
// inputs, and a result beyond the 16-bit index range.
void CombineMeshes(const CombineInstances& instances, Mesh& target, bool mergeSubMeshes, bool useMatrices);

// Whether combining may move vertices in the processor's 512-bit registers where it has them
// (the results are the same bits either way; tests compare the two); returns the last setting.
bool AllowWideVertexMoves(bool allowed);

// Per vertex: the source's components, then fill up to the destination's component count.
void strided_vector_copy_fill(StrideIterator<float> begin, StrideIterator<float> end, StrideIterator<float> dest,
                              int sourceComponents, float fill, int destComponents);
