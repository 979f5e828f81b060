// The mesh's stored form: its fields in order, the older layouts the checked read converts, and
// the checks every read ends with, so broken bytes never reach the draw code.
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr TransferMetaFlags kMeshFieldFlags = 1;

constexpr uint32_t StoredChannelBit(int channel)
{
    return 1u << channel;
}
} // namespace

// ---- Records ----

template<class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // The topology travels as a plain 32-bit integer and is turned back into the enum only on
    // reading.
    int32_t storedTopology = static_cast<int32_t>(topology);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    transfer.Transfer(storedTopology, "topology");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Version 1 had a strip flag in place of the topology: a stored 1 becomes a triangle strip
        // and 0 a triangle list, replacing whatever the topology field gave.
        if (transfer.IsOldVersion(1))
        {
            uint32_t isTriStrip = 0;
            transfer.Transfer(isTriStrip, "isTriStrip");
            storedTopology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
        }
    }
    // Any value is kept as stored; the mesh's checks refuse topologies outside 0 to 5.
    if constexpr (TransferFunction::IsReading())
        topology = static_cast<GfxPrimitiveType>(storedTopology);
}

template<class TransferFunction>
void BoneInfluence::Transfer(TransferFunction& transfer)
{
    // Four weights, then four indices: the order of these calls is the stored order, so moving a
    // line changes the format.
    transfer.Transfer(weight[0], "weight[0]");
    transfer.Transfer(weight[1], "weight[1]");
    transfer.Transfer(weight[2], "weight[2]");
    transfer.Transfer(weight[3], "weight[3]");
    transfer.Transfer(boneIndex[0], "boneIndex[0]");
    transfer.Transfer(boneIndex[1], "boneIndex[1]");
    transfer.Transfer(boneIndex[2], "boneIndex[2]");
    transfer.Transfer(boneIndex[3], "boneIndex[3]");
}

template<class TransferFunction>
void BlendShapeVertex::Transfer(TransferFunction& transfer)
{
    TRANSFER(vertex);
    TRANSFER(normal);
    TRANSFER(tangent);
    TRANSFER(index);
}

template<class TransferFunction>
void BlendShape::Transfer(TransferFunction& transfer)
{
    TRANSFER(firstVertex);
    TRANSFER(vertexCount);
    TRANSFER(hasNormals);
    TRANSFER(hasTangents);
    // The two flags before this do not fill a whole word, so padding keeps the next record's
    // integers aligned.
    transfer.Align();
}

template<class TransferFunction>
void BlendShapeChannel::Transfer(TransferFunction& transfer)
{
    TRANSFER(name);
    // The name can have any length; padding after it puts nameHash back on an aligned offset.
    transfer.Align();
    TRANSFER(nameHash);
    TRANSFER(frameIndex);
    TRANSFER(frameCount);
}

template<class TransferFunction>
void BlendShapeData::Transfer(TransferFunction& transfer)
{
    TRANSFER(vertices);
    TRANSFER(shapes);
    TRANSFER(channels);
    TRANSFER(fullWeights);
}

// ---- Checks after reading ----

bool Mesh::CheckStoredData(const char** failedCheck) const
{
    // The first failure ends the check. The text handed out is a string literal, so the pointer
    // stays valid after the return, and a caller that needs no reason passes null.
    const auto fail = [failedCheck](const char* check)
    {
        if (failedCheck != nullptr)
            *failedCheck = check;
        return false;
    };
    const SharedMeshData& data = *m_SharedData;
    const uint32_t vertexCount = data.GetVertexCount();
    const std::vector<uint8_t>& indexBytes = data.m_IndexBuffer;
    for (const SubMesh& subMesh : data.m_SubMeshes)
    {
        // The unsigned cast catches negative values in the same test: -1 becomes 4294967295 and is
        // refused just like 6.
        if (static_cast<uint32_t>(subMesh.topology) > kPrimitivePoints)
            return fail("a submesh topology is not 0 to 5");
        // Indices are 16 bits wide, hence two bytes each and an even start. The sum is formed in
        // 64 bits: firstByte 4294967290 with 3 indices gives 4294967296, which would wrap to 0 in
        // 32 bits and pass. The loop over the indices reads the buffer relying on this test.
        if (uint64_t(subMesh.firstByte) + 2 * uint64_t(subMesh.indexCount) > indexBytes.size() ||
            (subMesh.firstByte & 1) != 0)
            return fail("a submesh lies outside the index buffer");
        if (uint64_t(subMesh.firstVertex) + subMesh.vertexCount > vertexCount)
            return fail("a submesh vertex range lies outside the vertices");
        for (uint32_t i = 0; i < subMesh.indexCount; ++i)
        {
            uint16_t index;
            std::memcpy(&index, indexBytes.data() + subMesh.firstByte + 2 * size_t(i), sizeof(index));
            // The limit is the vertex count of the whole mesh, not the submesh's own vertex range:
            // with 4 vertices, 0 to 3 are accepted.
            if (index >= vertexCount)
                return fail("an index is not below the vertex count");
        }
    }
    const size_t skinCount = data.m_Skinning.skin.size();
    // Only the length of the skin is tested here. Bone indices need a bone count to be measured
    // against and are left to VerifyBoneIndices.
    if (skinCount != 0 && skinCount != vertexCount)
        return fail("the skin count is neither 0 nor the vertex count");
    // The index names the mesh vertex that the delta moves, so it has to exist.
    for (const BlendShapeVertex& v : m_Shapes.vertices)
        if (v.index >= vertexCount)
            return fail("a blend-shape vertex is not below the vertex count");
    for (const BlendShape& frame : m_Shapes.shapes)
        if (uint64_t(frame.firstVertex) + frame.vertexCount > m_Shapes.vertices.size())
            return fail("a blend-shape frame lies outside the blend-shape vertices");
    // The frame fields are signed, so negative values are refused before the sums. The range must
    // fit the frames and their weights alike: frameIndex 2 with frameCount 3 needs at least 5
    // entries in both lists.
    for (const BlendShapeChannel& channel : m_Shapes.channels)
        if (channel.frameIndex < 0 || channel.frameCount < 0 ||
            int64_t(channel.frameIndex) + channel.frameCount > int64_t(m_Shapes.shapes.size()) ||
            int64_t(channel.frameIndex) + channel.frameCount > int64_t(m_Shapes.fullWeights.size()))
            return fail("a blend-shape channel lies outside the frames");
    return true;
}

// Leaves an empty mesh with one default submesh, so nothing from a refused read remains to be
// drawn. It writes straight into the shared data, which the caller must have unshared, and does
// not touch the forms derived from the skin; Transfer drops those afterwards.
void Mesh::ClearRefusedData()
{
    m_FreshSubMeshBounds = 0;
    SharedMeshData& data = *m_SharedData;
    data.m_SubMeshes.assign(1, SubMesh());
    data.m_IndexBuffer.clear();
    VertexData empty;
    data.m_VertexData.Swap(empty);
    data.m_Skinning.skin.clear();
    data.m_Skinning.bindPoses.clear();
    m_BoneNameHashes.clear();
    ClearBlendShapes(m_Shapes);
    m_LocalAABB = AABB();
}

// ---- The transfer ----

namespace
{
// A version 5 mesh stored its channels as six separate arrays.
template<class TransferFunction>
void TransferLegacyChannels(TransferFunction& transfer, Mesh& mesh)
{
    // The arrays are read into locals first, because the vertex block can be laid out only once it
    // is known which of them hold anything.
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv0, uv1;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBA32> colors;
    transfer.Transfer(positions, "m_Vertices", kMeshFieldFlags);
    transfer.Transfer(uv0, "m_UV", kMeshFieldFlags);
    transfer.Transfer(uv1, "m_UV1", kMeshFieldFlags);
    transfer.Transfer(tangents, "m_Tangents", kMeshFieldFlags);
    transfer.Transfer(normals, "m_Normals", kMeshFieldFlags);
    transfer.Transfer(colors, "m_Colors", kMeshFieldFlags);

    // The positions alone set the vertex count; the other arrays are fitted to it.
    const uint32_t count = static_cast<uint32_t>(positions.size());
    uint32_t mask = 0;
    mask |= positions.empty() ? 0 : StoredChannelBit(kShaderChannelVertex);
    mask |= normals.empty() ? 0 : StoredChannelBit(kShaderChannelNormal);
    mask |= colors.empty() ? 0 : StoredChannelBit(kShaderChannelColor);
    mask |= uv0.empty() ? 0 : StoredChannelBit(kShaderChannelTexCoord0);
    mask |= uv1.empty() ? 0 : StoredChannelBit(kShaderChannelTexCoord1);
    mask |= tangents.empty() ? 0 : StoredChannelBit(kShaderChannelTangent);
    // A block that already has this count and these channels keeps its layout; otherwise it is
    // rebuilt with the default channel formats.
    if (count != mesh.GetVertexCount() || mask != mesh.GetAvailableChannels())
        mesh.ResizeVertices(count, mask, mask, VertexLayouts::kVertexChannelsDefault, mesh.CalculateStreamsLayout());

    // Each array fills its channel up to the shorter of the two; a channel in another format
    // (a mesh that kept its layout) is left as it is.
    const auto copy = [&mesh, count](ShaderChannel channel, uint8_t format, uint8_t dimension, const auto& values)
    {
        using Element = typename std::decay_t<decltype(values)>::value_type;
        const StrideIterator<Element> out = mesh.GetChannelBegin<Element>(channel, format, dimension);
        if (out.IsNull())
            return;
        // With 100 positions and 80 normals, 80 normals are copied; with 120 normals, the last 20
        // are dropped instead of running past the block.
        const size_t n = std::min<size_t>(values.size(), count);
        for (size_t i = 0; i < n; ++i)
            std::memcpy(&out[i], &values[i], sizeof(Element));
    };
    copy(kShaderChannelVertex, kChannelFormatFloat, 3, positions);
    copy(kShaderChannelNormal, kChannelFormatFloat, 3, normals);
    copy(kShaderChannelTexCoord0, kChannelFormatFloat, 2, uv0);
    copy(kShaderChannelTexCoord1, kChannelFormatFloat, 2, uv1);
    copy(kShaderChannelTangent, kChannelFormatFloat, 4, tangents);
    copy(kShaderChannelColor, kChannelFormatColor, 4, colors);
}
} // namespace

// One body serves reading, writing, cloning and reference remapping, so the order of the calls is
// the stored layout. Geometry travels either in the plain fields or in the compressed one, and
// both sets are visited either way. Reading finishes with the checks and with dropping all that
// was derived from the old contents.
template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    // Has to come before the data reference is taken below, as the block may be replaced by one
    // that this mesh holds alone.
    UnshareMeshData();
    // Stored colours are always in red, green, blue, alpha order.
    const bool swizzled = (m_StateBits & kColorsSwizzled) != 0;
    UnswizzleVertexColors(true);
    SharedMeshData& data = *m_SharedData;
    // Puts the colours back into the order the mesh had on entry. Each way out after the
    // unswizzling has to call it, or a mesh that is merely written would be left with its colours
    // changed.
    const auto reswizzle = [this, swizzled]()
    {
        if (!swizzled)
            return;
        SwizzleVertexColorsIfNeeded(true);
        m_StateBits |= kColorsSwizzled;
    };

    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // The vertex data is visited (it holds no reference); nothing else is.
        transfer.Transfer(data.m_VertexData, "m_VertexData", kMeshFieldFlags);
        reswizzle();
        return;
    }
    else
    {
        // The compression setting is among these fields because it decides below how the geometry
        // is read; it must be known before the packed test.
        transfer.Transfer(data.m_SubMeshes, "m_SubMeshes", kMeshFieldFlags);
        transfer.Transfer(m_Shapes, "m_Shapes", kMeshFieldFlags);
        transfer.Transfer(data.m_Skinning.bindPoses, "m_BindPose", kMeshFieldFlags);
        transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kMeshFieldFlags);
        transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kMeshFieldFlags);
        transfer.Transfer(m_MeshCompression, "m_MeshCompression", kMeshFieldFlags);
        transfer.Transfer(m_IsReadable, "m_IsReadable", kMeshFieldFlags);
        transfer.Transfer(m_KeepVertices, "m_KeepVertices", kMeshFieldFlags);
        transfer.Transfer(m_KeepIndices, "m_KeepIndices", kMeshFieldFlags);
        transfer.Align();

        constexpr bool kSafe = TransferFunction::IsSafeBinaryRead();
        // Index and vertex data are stored as raw bytes, which the transfer cannot swap without
        // knowing their element sizes. Data of the other byte order is therefore swapped by hand
        // after it has been read.
        bool swapBytes = false;
        if constexpr (kSafe)
            swapBytes = transfer.ConvertEndianess();
        else if constexpr (TransferFunction::IsReading())
            swapBytes = TransferFunction::IsSwapping();

        // Cloning copies the mesh as it is; only stored meshes travel packed.
        const bool packed = m_MeshCompression != 0 && !transfer.IsCloningObject();
        // Collects refusals from the vertex data and from the unpacking, so the final check is
        // skipped for a mesh that has already failed.
        bool refused = false;
        if (!packed)
        {
            transfer.Transfer(data.m_IndexBuffer, "m_IndexBuffer", kMeshFieldFlags);
            transfer.Align();
            if (TransferFunction::IsReading() && swapBytes)
                ByteSwapIndices();
            transfer.Transfer(data.m_Skinning.skin, "m_Skin", kMeshFieldFlags);
            bool legacy = false;
            // Only the checked read can meet an older layout, so for every other transfer this
            // stays false.
            if constexpr (kSafe)
                legacy = transfer.IsVersionSmallerOrEqual(5);
            if (legacy)
                TransferLegacyChannels(transfer, *this);
            else
            {
                transfer.Transfer(data.m_VertexData, "m_VertexData", kMeshFieldFlags);
                if constexpr (TransferFunction::IsReading())
                {
                    refused = data.m_VertexData.LastReadRefused();
                    if (swapBytes)
                        data.m_VertexData.SwapEndianess();
                }
            }
        }
        else
        {
            // A packed mesh still visits the plain fields, through empty locals: the layout stays
            // the same, and writing stores no second copy of the geometry. On reading, whatever
            // stood there is discarded with them.
            std::vector<uint8_t> indexBuffer;
            std::vector<BoneInfluence> skin;
            VertexData vertices;
            transfer.Transfer(indexBuffer, "m_IndexBuffer", kMeshFieldFlags);
            transfer.Align();
            transfer.Transfer(skin, "m_Skin", kMeshFieldFlags);
            transfer.Transfer(vertices, "m_VertexData", kMeshFieldFlags);
        }
        transfer.Align();

        // Transferred even when nothing is packed, so the field has its place in every stored
        // mesh; it then just holds an empty object.
        CompressedMesh compressed;
        if constexpr (TransferFunction::IsWriting())
        {
            if (packed)
                compressed.Compress(*this, CompressedMesh::GetQuality(m_MeshCompression));
        }
        const bool storedPacked = TransferFieldReportingPresence(transfer, compressed, "m_CompressedMesh", 0);
        if constexpr (TransferFunction::IsReading())
        {
            // Unpacking writes into this mesh, and a failure there refuses the whole mesh.
            if (packed && storedPacked)
                refused = refused || !compressed.Decompress(*this);
        }
        // Must follow the last step that fills in vertices, so that colours just read or unpacked
        // are converted too.
        reswizzle();

        transfer.Transfer(m_LocalAABB, "m_LocalAABB", kMeshFieldFlags);
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMeshFieldFlags);
        m_CollisionMesh.Transfer(transfer);

        if constexpr (TransferFunction::IsReading())
        {
            // A refused part has logged its own error already.
            const char* failed = nullptr;
            // Runs once all parts are in place, since it compares them with each other, and so
            // covers plain, converted and unpacked geometry alike.
            if (!refused && !CheckStoredData(&failed))
            {
                ErrorStringObject((std::string("Mesh '") + GetName() + "' refused: " + failed).c_str(),
                                  GetInstanceID());
                refused = true;
            }
            // Comes after m_LocalAABB has been read; clearing earlier would let the stored box
            // overwrite the emptied one.
            if (refused)
                ClearRefusedData();
            // Device buffers made from the previous contents no longer match, so both kinds are
            // marked.
            m_StateBits |= kVerticesDirty | kIndicesDirty;
            // Without this, a new skin as long as the old one would go on using the old reduced
            // forms, because GetSkinInfluence compares only sizes.
            ClearSkinCache();
            m_CachedBonesAABB.clear();
            m_MaxBoneIndex = -1;
        }
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Mesh)
// The records are instantiated for every transfer function: test fixtures write older layouts
// out of them.
INSTANTIATE_TEMPLATE_TRANSFER(SubMesh)
INSTANTIATE_TEMPLATE_TRANSFER(BoneInfluence)
INSTANTIATE_TEMPLATE_TRANSFER(BlendShapeData)
