#pragma once
// DrawUtil: the plain mesh draws of the render loops, the GUI, text and scripts, and the
// procedural draws that read no vertex buffers.
#include "Runtime/GfxDevice/GfxBuffer.h"

#include <cstdint>

class Matrix4x4f;
class Mesh;
struct Quaternionf;
struct Vector3f;
struct MeshBuffers;
struct ComputeBufferID;
struct MeshRenderingData;
struct RenderNodeQueue;

namespace DrawUtil
{
// A hull or domain program is bound: sub-meshes are drawn from their triangle-list forms.
bool TessellationStagesActive();
// One sub-mesh (clamped to the last) from buffers already taken from the mesh.
void DrawMeshBuffersRaw(const MeshBuffers& buffers, const Mesh& mesh, const ChannelAssigns& channels, int subMeshIndex);
// One sub-mesh with the mesh's buffers for the channels the pass reads.
void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex, const Mesh* additionalStreams = nullptr);
// A node's sub-mesh from the mesh-rendering record it holds, with the node's matrix and (when
// it has one) property sheet. The clean-up gives back the references the record holds.
void DrawMeshRawFromNodeQueue(const RenderNodeQueue& queue, int nodeIndex, const ChannelAssigns& channels,
                              int subMeshIndex);
void CleanupDrawMeshRawFromNodeQueue(RenderNodeQueue& queue, int nodeIndex);
// A copy of the node's mesh-rendering record; false when the node has none.
bool ReadNodeMeshRenderingData(const RenderNodeQueue& queue, int nodeIndex, MeshRenderingData& out);
void DrawTextMeshRaw(const ChannelAssigns& channels, Mesh& mesh, uint32_t channelMask);
// With the current camera's view (when there is one) and the object matrix; -1 draws every
// sub-mesh. The device's view and world matrices are as before afterwards.
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation,
              int subMeshIndex);
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex);
// The program makes the vertices; instancing is needed for more than one instance.
void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount);
void DrawProceduralIndirect(GfxPrimitiveType topology, const ComputeBufferID& bufferID, uint32_t argsOffset);
} // namespace DrawUtil
