/*
 * Takes counted references on a mesh's shared blocks for one draw node, builds draw buffers from
 * them on request and gives them back at the end. Init comes first and Release last; in between,
 * ExtractMeshBuffers only reads the fields and may run any number of times.
 */
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshRenderingData.h"

void MeshRenderingData::Init(Mesh& mesh, Mesh* additionalStreams, int user, GfxBuffer* overrideBuffer)
{
    // Init overwrites the fields without looking at them, so references from an earlier Init must
    // be given back through Release first.
    sharedMeshData = mesh.AcquireSharedMeshData();
    renderingData = mesh.AcquireSharedMeshRenderingData();
    additionalSharedMeshData = additionalStreams ? additionalStreams->AcquireSharedMeshData() : nullptr;
    additionalRenderingData = additionalStreams ? additionalStreams->AcquireSharedMeshRenderingData() : nullptr;
    userValue = user;
    overrideVertexBuffer = overrideBuffer;
}

bool MeshRenderingData::ExtractMeshBuffers(uint32_t requiredChannels, MeshBuffers& buffers, bool keep) const
{
    if (sharedMeshData == nullptr || renderingData == nullptr)
    {
        // The output is reset, so a caller that ignores the result does not draw with buffers left
        // from another mesh.
        buffers = MeshBuffers();
        return false;
    }
    const uint32_t additionalChannels = additionalSharedMeshData ? additionalSharedMeshData->GetChannelMask() : 0;
    return FillMeshBuffers(buffers, *renderingData, sharedMeshData->GetVertexCount(), sharedMeshData->GetChannelMask(),
                           additionalRenderingData, additionalChannels, requiredChannels, keep, overrideVertexBuffer);
}

void MeshRenderingData::Release()
{
    for (SharedMeshData** shared : {&sharedMeshData, &additionalSharedMeshData})
    {
        // Either additional field may be null, and after one pass all four are, so a second
        // Release does nothing.
        if (*shared != nullptr)
            (*shared)->Release();
        *shared = nullptr;
    }
    for (SharedMeshRenderingData** data : {&renderingData, &additionalRenderingData})
    {
        if (*data != nullptr)
            (*data)->Release();
        *data = nullptr;
    }
    overrideVertexBuffer = nullptr;
}
