// The mesh's skin: bone influences and bind poses, the reduced influence forms for two and one
// bones per vertex, per-bone bind-pose bounds, the bone-index check and the device copies of
// the influences that skinning on the GPU reads.
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <memory>

namespace
{
// Bytes per vertex of the influence form for 1, 2 and 4 bones (0: no such form).
uint32_t SkinSourceBytesPerVertex(int bonesPerVertex)
{
    // Each size matches one element of what GetSkinInfluence returns: a single 32-bit bone index
    // (4), two weights and two indices (16), four of each (32).
    switch (bonesPerVertex)
    {
    case 1:
        return 4;
    case 2:
        return 16;
    case 4:
        return 32;
    default:
        return 0;
    }
}

// Picks the device copy for a bone count. Everything other than 4 and 2 lands on slot 2, so the
// count has to be checked beforehand, as QueryGpuSkinSourceBuffer does through the byte size.
int SkinSourceSlot(int bonesPerVertex)
{
    return bonesPerVertex == 4 ? 0 : bonesPerVertex == 2 ? 1 : 2;
}
} // namespace

// Replaces the whole skin; a count of 0 removes it. Any other count must equal the vertex count,
// and a mismatch logs an error and keeps the old skin, though the forms derived from it have been
// dropped by then and are rebuilt on the next request.
bool Mesh::SetBoneWeights(const BoneInfluence* influences, uint32_t count)
{
    UnshareMeshData();
    ClearSkinCache();
    if (count != 0 && count != GetVertexCount())
    {
        ErrorStringObject("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                          "Mesh.vertices array.",
                          GetInstanceID());
        return false;
    }
    std::vector<BoneInfluence>& skin = m_SharedData->m_Skinning.skin;
    if (count == 0)
    {
        // Swapping with an empty vector gives the memory back, where clear() would keep the
        // capacity.
        std::vector<BoneInfluence>().swap(skin);
    }
    else
    {
        skin.assign(influences, influences + count);
        NotifyObjectUsers(kDidModifyMesh);
    }
    UpdateVertexFormat();
    // Skinned meshes keep the skinned channels in a stream of their own.
    VertexData& vertices = m_SharedData->m_VertexData;
    if (GetVertexCount() != 0)
    {
        const VertexStreamsLayout wanted = CalculateStreamsLayout();
        const VertexStreamsLayout current = vertices.GetStreamsLayout();
        const uint32_t present = GetAvailableChannels();
        bool same = true;
        // Only channels the mesh has are compared, so a layout that differs just in absent
        // channels does not cause a rebuild.
        for (int s = 0; s < kMaxVertexStreams; ++s)
            same = same && (wanted.channelMasks[s] & present) == (current.channelMasks[s] & present);
        if (!same)
        {
            vertices.Resize(GetVertexCount(), 0, 0, wanted, vertices.GetChannelsLayout());
            m_StateBits |= kVerticesDirty;
        }
    }
    return true;
}

void Mesh::SetBindposes(const Matrix4x4f* poses, uint32_t count)
{
    UnshareMeshData();
    m_SharedData->m_Skinning.bindPoses.assign(poses, poses + count);
}

// Returns one element per vertex in the form for 4, 2 or 1 bones, or null without a skin or for
// another count. The pointer goes into vectors of the shared data, so it is good only until the
// skin changes or ClearSkinCache runs.
const void* Mesh::GetSkinInfluence(int bonesPerVertex)
{
    MeshSkinningData& skinning = m_SharedData->m_Skinning;
    const std::vector<BoneInfluence>& skin = skinning.skin;
    if (skin.empty())
        return nullptr;
    // The reduced forms follow from the skin alone: built in place on first request, they read
    // the same for every holder of the data.
    switch (bonesPerVertex)
    {
    case 4:
        return skin.data();
    case 2:
        // Size is the only sign that the reduced form is current. A new skin of the same length
        // would pass this test, which is why every change of the skin must go through
        // ClearSkinCache.
        if (skinning.skin2.size() != skin.size())
        {
            skinning.skin2.resize(skin.size());
            for (size_t v = 0; v < skin.size(); ++v)
            {
                const BoneInfluence& in = skin[v];
                BoneInfluence2& out = skinning.skin2[v];
                // The two kept weights are scaled to add up to 1 again: 0.5 and 0.3 have the sum
                // 0.8 and become 0.625 and 0.375.
                const float sum = in.weight[0] + in.weight[1];
                // No weight on the first two bones: the vertex follows the first one, as in
                // the one-bone form.
                out.weight[0] = sum == 0.0f ? 1.0f : in.weight[0] / sum;
                out.weight[1] = sum == 0.0f ? 0.0f : in.weight[1] / sum;
                out.boneIndex[0] = in.boneIndex[0];
                out.boneIndex[1] = in.boneIndex[1];
            }
        }
        return skinning.skin2.data();
    case 1:
        if (skinning.skin1.size() != skin.size())
        {
            skinning.skin1.resize(skin.size());
            for (size_t v = 0; v < skin.size(); ++v)
                skinning.skin1[v] = skin[v].boneIndex[0];
        }
        return skinning.skin1.data();
    default:
        return nullptr;
    }
}

// Drops everything computed from the skin: bone boxes, the index check's result, the device copies
// and the reduced forms.
void Mesh::ClearSkinCache()
{
    m_CachedBonesAABB.clear();
    m_MaxBoneIndex = -1;
    InvalidateGpuSkinSourceBuffers();
    const MeshSkinningData& skinning = m_SharedData->m_Skinning;
    // The reduced forms sit in the shared data, so the block is unshared only when there is
    // something to drop.
    if (skinning.skin2.empty() && skinning.skin1.empty())
        return;
    UnshareMeshData();
    // Reached through m_SharedData again, because unsharing may have put another block there than
    // the one the local reference names.
    std::vector<BoneInfluence2>().swap(m_SharedData->m_Skinning.skin2);
    std::vector<int32_t>().swap(m_SharedData->m_Skinning.skin1);
}

// Tells whether every bone index of the skin is in 0 to boneCount - 1. The scan runs once and
// leaves its result in m_MaxBoneIndex: -1 is not scanned yet, -2 a negative index was found,
// anything else the largest index. With 19 as the largest, 20 bones pass and 19 fail.
bool Mesh::VerifyBoneIndices(int boneCount)
{
    if (m_MaxBoneIndex == -2)
        return false;
    if (m_MaxBoneIndex >= 0)
        return m_MaxBoneIndex < boneCount;
    // Set ahead of the scan, so the early return on a negative index leaves the failure recorded.
    m_MaxBoneIndex = -2;
    int largest = 0;
    for (const BoneInfluence& influence : m_SharedData->m_Skinning.skin)
    {
        // All four indices count here, even those with zero weight.
        for (int32_t index : influence.boneIndex)
        {
            if (index < 0)
                return false;
            largest = std::max(largest, static_cast<int>(index));
        }
    }
    m_MaxBoneIndex = largest;
    return largest < boneCount;
}

const std::vector<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    const std::vector<Matrix4x4f>& poses = m_SharedData->m_Skinning.bindPoses;
    // One box per bind pose marks the list as filled; a mesh without bind poses returns its empty
    // list here and skips the index check.
    if (m_CachedBonesAABB.size() == poses.size())
        return m_CachedBonesAABB;
    const int boneCount = static_cast<int>(poses.size());
    if (!VerifyBoneIndices(boneCount))
    {
        ErrorStringObject("Bone influences index is not within the number of bones.", GetInstanceID());
        m_CachedBonesAABB.clear();
        return m_CachedBonesAABB;
    }
    m_CachedBonesAABB.assign(poses.size(), MinMaxAABB());
    const std::vector<BoneInfluence>& skin = m_SharedData->m_Skinning.skin;
    StrideIterator<Vector3f> positions = GetChannelBegin<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    // Without positions (a released block) or with a skin of another length there is nothing to
    // measure: every box stays empty.
    if (!positions.IsNull() && skin.size() == GetVertexCount())
        ComputeBoneBindPoseAABB(poses.data(), boneCount, positions, skin.data(), GetVertexCount(), m_Shapes.vertices,
                                m_CachedBonesAABB.data());
    return m_CachedBonesAABB;
}

// Grows each bone's box, in that bone's bind space, by the vertices it influences. The boxes in
// bounds are extended and not reset, so the caller passes boneCount empty ones.
void ComputeBoneBindPoseAABB(const Matrix4x4f* bindPoses, int boneCount, StrideIterator<Vector3f> positions,
                             const BoneInfluence* skin, uint32_t vertexCount,
                             const std::vector<BlendShapeVertex>& blendShapeVertices, MinMaxAABB* bounds)
{
    const auto grow = [&](uint32_t v, const Vector3f& point)
    {
        const BoneInfluence& influence = skin[v];
        for (int k = 0; k < 4; ++k)
        {
            const int bone = influence.boneIndex[k];
            // An influence without weight does not move the vertex and must not widen the box; the
            // range test keeps the write inside bounds.
            if (influence.weight[k] > 0.0f && bone >= 0 && bone < boneCount)
                bounds[bone].Encapsulate(bindPoses[bone].MultiplyPoint3(point));
        }
    };
    if (blendShapeVertices.empty())
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
            grow(v, positions[v]);
        return;
    }
    // Per vertex the box of the position and of the position plus every delta that moves it:
    // two corners of 12 bytes, on the stack for small meshes.
    const size_t bytes = size_t(vertexCount) * 2 * sizeof(Vector3f);
    alignas(16) uint8_t local[2000];
    std::unique_ptr<uint8_t[]> heap;
    uint8_t* block = local;
    // At 24 bytes per vertex, 82 vertices need 1968 bytes and stay on the stack, while 83 need
    // 1992 and go to the heap.
    if (bytes + 15 >= sizeof(local))
    {
        heap.reset(new uint8_t[bytes]);
        block = heap.get();
    }
    Vector3f* lo = reinterpret_cast<Vector3f*>(block);
    Vector3f* hi = lo + vertexCount;
    for (uint32_t v = 0; v < vertexCount; ++v)
        lo[v] = hi[v] = positions[v];
    for (const BlendShapeVertex& delta : blendShapeVertices)
    {
        // A delta for a vertex the mesh lacks is skipped, since it would write past the corner
        // arrays.
        if (delta.index >= vertexCount)
            continue;
        // Each delta is applied alone to the base position: x = 1 with deltas +2 and -3 ends as
        // lo.x = -2 and hi.x = 3.
        const Vector3f moved = positions[delta.index] + delta.vertex;
        lo[delta.index] = Min(lo[delta.index], moved);
        hi[delta.index] = Max(hi[delta.index], moved);
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        grow(v, lo[v]);
        grow(v, hi[v]);
    }
}

// Returns the device copy of the influences, made on first request and kept by the mesh, so the
// caller does not release it. Null means no such form, no skin, no device or no index buffer.
GfxBuffer* Mesh::QueryGpuSkinSourceBuffer(int bonesPerVertex)
{
    const uint32_t bytesPerVertex = SkinSourceBytesPerVertex(bonesPerVertex);
    const void* influences = bytesPerVertex != 0 ? GetSkinInfluence(bonesPerVertex) : nullptr;
    if (influences == nullptr || GetUncheckedGfxDevice() == nullptr)
        return nullptr;
    MeshBuffers buffers;
    GetMeshBuffers(buffers, GetAvailableChannels());
    if (buffers.indexBuffer == nullptr)
        return nullptr;
    SharedGfxBuffer*& slot = m_GpuSkinSourceBuffers[SkinSourceSlot(bonesPerVertex)];
    if (slot == nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        slot = SharedGfxBuffer::CreateVertexBuffer(device);
        // The contents are written once, at creation. A changed skin therefore needs a new buffer,
        // which ClearSkinCache brings about by emptying the slots.
        device.UpdateBuffer(slot->Get(), kGfxBufferModeImmutable, kGfxBufferLabelDefault,
                            size_t(GetVertexCount()) * bytesPerVertex, influences, 0);
    }
    return slot->Get();
}

// Gives up the mesh's own reference on each copy; a null slot makes the next query create and fill
// a new one.
void Mesh::InvalidateGpuSkinSourceBuffers()
{
    for (SharedGfxBuffer*& buffer : m_GpuSkinSourceBuffers)
    {
        if (buffer != nullptr)
            buffer->Release();
        buffer = nullptr;
    }
}
