/*
 * Draws sub-meshes, either from a Mesh or from the record a render node holds, and vertexless
 * geometry, all on the device GetGfxDevice returns. Mesh draws take the buffers for the channels
 * in sourceMask, then pick the sub-mesh's index range by whether tessellation is active, so the
 * shaders must be bound before the call. The DrawMesh forms set view and world matrices around
 * DrawMeshRaw and put them back; DrawMeshRawFromNodeQueue leaves the node's matrix and properties
 * on the device. Empty or unavailable geometry is skipped without a message, while unsupported
 * procedural draws log an error.
 */
#include "Runtime/Graphics/DrawUtil.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace DrawUtil
{
bool TessellationStagesActive()
{
    GfxDevice& device = GetGfxDevice();
    return device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);
}

void DrawMeshBuffersRaw(const MeshBuffers& buffers, const Mesh& mesh, const ChannelAssigns& channels, int subMeshIndex)
{
    // With no sub-meshes there is no last one to clamp the index to, so this test comes before
    // GetSubMeshIndex.
    if (mesh.GetSubMeshCount() == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // Tessellation stages take triangle lists: strips are handed over in that form.
    const bool tessellated = TessellationStagesActive();
    const DrawBuffersRange range = mesh.GetSubMeshDrawBuffersRange(mesh.GetSubMeshIndex(subMeshIndex), tessellated);
    if (range.vertexCount == 0)
        return;
    device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1,
                       buffers.vertexDecl, channels);
}

void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex, const Mesh* additionalStreams)
{
    MeshBuffers buffers;
    // When the mesh yields no buffers for these channels, nothing is drawn and the caller is not
    // told.
    if (mesh.GetMeshBuffers(buffers, channels.sourceMask, additionalStreams))
        DrawMeshBuffersRaw(buffers, mesh, channels, subMeshIndex);
}

bool ReadNodeMeshRenderingData(const RenderNodeQueue& queue, int nodeIndex, MeshRenderingData& out)
{
    if (nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= queue.nodes.size())
        return false;
    const int offset = queue.nodes[static_cast<size_t>(nodeIndex)].rendererDataOffset;
    // The sign is tested before the cast, since a negative offset would turn into a huge size_t.
    // The whole record must fit: one that starts inside the block but runs past its end is
    // refused.
    if (offset < 0 || static_cast<size_t>(offset) + sizeof(MeshRenderingData) > queue.additionalData.size())
        return false;
    // A byte copy runs no constructor, so it counts no new references: those the record names
    // still belong to the block. The output is overwritten even when the null test below returns
    // false.
    std::memcpy(&out, queue.additionalData.data() + offset, sizeof(out));
    return out.sharedMeshData != nullptr;
}

void DrawMeshRawFromNodeQueue(const RenderNodeQueue& queue, int nodeIndex, const ChannelAssigns& channels,
                              int subMeshIndex)
{
    MeshRenderingData record;
    if (!ReadNodeMeshRenderingData(queue, nodeIndex, record))
        return;
    const std::vector<SubMesh>& subMeshes = record.sharedMeshData->GetSubMeshes();
    MeshBuffers buffers;
    // The empty test also protects the clamp below, whose upper bound would be -1 without
    // sub-meshes.
    if (subMeshes.empty() || !record.ExtractMeshBuffers(channels.sourceMask, buffers))
        return;
    GfxDevice& device = GetGfxDevice();
    const bool tessellated = TessellationStagesActive();
    const int last = static_cast<int>(subMeshes.size()) - 1;
    // With 3 sub-meshes, index 5 draws number 2 and -1 draws number 0; here -1 does not mean all
    // of them, as it does in DrawMesh.
    const DrawBuffersRange range =
        GetSubMeshDrawRange(subMeshes[static_cast<size_t>(std::clamp(subMeshIndex, 0, last))], tessellated);
    const RenderNodeQueue::Node& node = queue.nodes[static_cast<size_t>(nodeIndex)];
    // Matrix and properties are set before the range is tested, so a node with an empty sub-mesh
    // still changes the device state.
    device.SetWorldMatrixAndType(node.worldMatrix, static_cast<int>(node.transformType));
    if (node.customProperties != nullptr)
        device.SetShaderPropertiesShared(*node.customProperties);
    if (range.vertexCount == 0)
        return;
    device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1,
                       buffers.vertexDecl, channels);
}

void CleanupDrawMeshRawFromNodeQueue(RenderNodeQueue& queue, int nodeIndex)
{
    MeshRenderingData record;
    if (!ReadNodeMeshRenderingData(queue, nodeIndex, record))
        return;
    // This releases through the local copy, so the block must be overwritten with it afterwards or
    // it would go on naming references already given back.
    record.Release();
    // The block keeps the emptied record: a second clean-up finds nothing to give back.
    std::memcpy(queue.additionalData.data() + queue.nodes[static_cast<size_t>(nodeIndex)].rendererDataOffset, &record,
                sizeof(record));
}

void DrawTextMeshRaw(const ChannelAssigns& channels, Mesh& mesh, uint32_t channelMask)
{
    (void)channelMask;
    DrawMeshRaw(channels, mesh, 0);
}

namespace
{
void DrawMeshWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int transformType,
                        int subMeshIndex)
{
    GfxDevice& device = GetGfxDevice();
    // DrawMeshRaw uses whatever matrices the device holds, so both are set before the draws and
    // restored after the last one.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The view is put back only where it was changed: setting it marks every view-derived
    // value for upload again at the next draw.
    Camera* camera = GetRenderManager().GetCurrentCamera();
    const Matrix4x4f savedView = camera != nullptr ? device.GetViewMatrix() : Matrix4x4f::identity;
    if (camera != nullptr)
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    device.SetWorldMatrixAndType(matrix, transformType);
    if (subMeshIndex == -1)
    {
        for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshRaw(channels, mesh, i);
    }
    else
    {
        DrawMeshRaw(channels, mesh, subMeshIndex);
    }
    if (camera != nullptr)
        device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
} // namespace

void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation,
              int subMeshIndex)
{
    Matrix4x4f matrix;
    // Rotation fills the matrix first and the position then goes into column 3: position (1, 2, 3)
    // lands in rows 0, 1 and 2.
    QuaternionToMatrix(rotation, matrix);
    matrix.Get(0, 3) = position.x;
    matrix.Get(1, 3) = position.y;
    matrix.Get(2, 3) = position.z;
    DrawMeshWithMatrix(channels, mesh, matrix, 0, subMeshIndex);
}

void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex)
{
    DrawMeshWithMatrix(channels, mesh, matrix, 1, subMeshIndex);
}

void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    // Counts of 0 and 1 pass without instancing support.
    if (instanceCount >= 2 && !GetGraphicsCaps().hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    // For the statistics a count of 0 is one instance: 6 vertices give 6 with 0 instances and 18
    // with 3.
    const int total = vertexCount * std::max(instanceCount, 1);
    device.AddDrawStats(1, 1, static_cast<int>(GetPrimitiveCount(topology, static_cast<uint32_t>(total))), total);
}

void DrawProceduralIndirect(GfxPrimitiveType topology, const ComputeBufferID& bufferID, uint32_t argsOffset)
{
    if (!GetGraphicsCaps().hasInstancing || !GetGraphicsCaps().hasComputeShaders)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (bufferID.m_ID == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, bufferID, argsOffset);
    // The real counts sit in the argument buffer and are not read back here, so the statistics get
    // a fixed 1 for each figure.
    device.AddDrawStats(1, 1, 1, 1);
}
} // namespace DrawUtil
