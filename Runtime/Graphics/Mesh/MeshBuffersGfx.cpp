// The mesh's device side: the upload of what changed, the release of the CPU copy after it,
// and the buffers a draw takes.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshRenderingData.h"

#include <algorithm>
#include <cstring>

int Mesh::GetSubMeshIndex(int index) const
{
    const int count = GetSubMeshCount();
    if (count == 0)
        return 0;
    return std::clamp(index, 0, count - 1);
}

// ---- Rendering data ----

SharedMeshRenderingData* Mesh::AcquireSharedMeshRenderingData() const
{
    m_RenderingData->AddRef();
    return m_RenderingData;
}

void Mesh::UnshareMeshRenderingData()
{
    if (m_RenderingData->GetRefCount() == 1)
        return;
    SharedMeshRenderingData* copy = m_RenderingData->CloneSharingBuffers();
    m_RenderingData->Release();
    m_RenderingData = copy;
}

void Mesh::ReleaseGfxBuffers()
{
    UnshareMeshRenderingData();
    m_RenderingData->Unload();
    InvalidateGpuSkinSourceBuffers();
    m_StateBits |= kVerticesDirty | kIndicesDirty;
}

// ---- Upload ----

namespace
{
// Indices whose bytes are gone (given up after an upload) while submeshes still count some.
bool MeshIndicesReleased(const SharedMeshData& shared)
{
    if (shared.GetIndexByteCount() >= 2)
        return false;
    for (const SubMesh& sm : shared.GetSubMeshes())
        if (sm.indexCount != 0)
            return true;
    return false;
}
} // namespace

void Mesh::CreateMesh()
{
    const uint8_t bits = m_StateBits;
    GfxDevice* current = GetUncheckedGfxDevice();
    if (current == nullptr)
        return;
    GfxDevice& device = *current;
    SharedMeshData* shared = AcquireSharedMeshData();
    UnshareMeshRenderingData();
    SharedMeshRenderingData& data = *m_RenderingData;
    // Buffers of another device cannot be updated: everything goes up again to this one.
    if (!data.IsOnCurrentDevice())
    {
        data.Unload();
        m_StateBits |= kVerticesDirty | kIndicesDirty;
    }
    const GfxBufferMode mode = (bits & kDynamic) ? kGfxBufferModeDynamic : kGfxBufferModeImmutable;
    const GfxBufferLabel label = (bits & kStreamUsageHint) ? static_cast<GfxBufferLabel>(1) : kGfxBufferLabelDefault;
    const char* name = GetName();

    const VertexData& vertices = shared->GetVertexData();
    const uint32_t vertexCount = vertices.GetVertexCount();
    // A block given up after an earlier upload is not read: the device keeps what it has.
    const bool verticesReleased = vertices.GetDataPtr() == nullptr && vertexCount != 0;
    if ((m_StateBits & kVerticesDirty) && !verticesReleased)
    {
        InvalidateGpuSkinSourceBuffers();
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = vertices.GetStream(s);
            if (stream.channelMask == 0 || vertexCount == 0)
            {
                data.UnloadVertexStream(s);
                continue;
            }
            GfxBuffer* buffer = data.CreateVertexStream(device, s, stream.stride);
            device.UpdateBuffer(buffer, mode, label, size_t(vertexCount) * stream.stride,
                                vertices.GetDataPtr() + stream.offset, 1);
            device.SetBufferName(buffer, name);
        }
        data.SetVertexFormat(GetMeshVertexFormatManager().GetMeshVertexFormat(vertices.GetChannelsInfo()));
    }

    if ((m_StateBits & kIndicesDirty) && !MeshIndicesReleased(*shared))
    {
        if (shared->GetIndexByteCount() < 2)
        {
            data.UnloadIndexBuffer();
        }
        else
        {
            GfxBuffer* buffer = data.CreateIndexBuffer(device);
            std::vector<SubMesh>& subMeshes = shared->m_SubMeshes;
            const bool convert =
                std::any_of(subMeshes.begin(), subMeshes.end(),
                            [](const SubMesh& sm)
                            { return sm.topology == kPrimitiveQuads || sm.topology == kPrimitiveTriangleStrip; });
            if (convert)
            {
                // The triangle forms go after all indices; the submeshes record where. The
                // ranges follow from the indices alone, so other holders of the data read
                // the same values either way.
                std::vector<uint16_t> indices = shared->GetIndices();
                for (SubMesh& sm : subMeshes)
                    sm.trianglesFirstByte = sm.trianglesIndexCount = 0;
                ConvertSubMeshesToTriangles(subMeshes, indices);
                device.UpdateBuffer(buffer, mode, label, indices.size() * 2, indices.data(), 0);
            }
            else
            {
                device.UpdateBuffer(buffer, mode, label, shared->GetIndexByteCount(), shared->GetIndexBytes(), 1);
            }
            device.SetBufferName(buffer, name);
        }
    }

    // The device may read the shared bytes until it lets go of this reference.
    device.ReleaseSharedMeshData(shared);
    ClearDirtyBits();
    InvalidateGpuSkinSourceBuffers();
}

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    ClearSkinCache();
    UpdateVertexFormat();
    // Without a device nothing went up, so the CPU copy is all there is.
    if (GetUncheckedGfxDevice() == nullptr)
        return;
    if (m_StateBits & (kVerticesDirty | kIndicesDirty))
        CreateMesh();
    if (m_IsReadable || !m_SharedData->m_Skinning.skin.empty())
        return;
    UnshareMeshData();
    if (!m_KeepVertices)
        m_SharedData->m_VertexData.Deallocate();
    if (!m_KeepIndices)
        std::vector<uint8_t>().swap(m_SharedData->m_IndexBuffer);
}

// ---- Draw buffers ----

bool Mesh::GetMeshBuffers(MeshBuffers& buffers, uint32_t requiredChannels, const Mesh* additionalStreams, bool keep)
{
    // A released block is not read again (CreateMesh keeps the device's copy), so a dirty mesh
    // is always sent up here.
    if (m_StateBits & (kVerticesDirty | kIndicesDirty))
        CreateMesh();
    else if (!m_RenderingData->IsOnCurrentDevice() && GetUncheckedGfxDevice() != nullptr)
    {
        ReleaseGfxBuffers();
        CreateMesh();
    }
    const SharedMeshRenderingData* additional = additionalStreams ? additionalStreams->m_RenderingData : nullptr;
    const uint32_t additionalChannels = additionalStreams ? additionalStreams->GetAvailableChannels() : 0;
    return FillMeshBuffers(buffers, *m_RenderingData, GetVertexCount(), GetAvailableChannels(), additional,
                           additionalChannels, requiredChannels, keep);
}
