#pragma once
// Mesh: the geometry asset. Vertex data in channels and streams, 16-bit indices in submeshes,
// bounds, blend shapes and skin, all in copy-on-write shared data that drawers hold by
// reference. Every change unshares first, so a holder's data never changes under it; users
// hear of changes through the mesh messages.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Dynamics/CollisionMeshData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>
#include <vector>

class GfxBuffer;
class GfxDevice;
class SharedGfxBuffer;
class SharedMeshRenderingData;
struct MeshBuffers;
struct MessageIdentifier;

class Mesh : public NamedObject
{
    ORVANE_DECLARE_OBJECT(Mesh, NamedObject, 43, "Mesh")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        // The bound of 16-bit indices.
        kMaxSupportedVertexCount = 65536
    };
    enum StateBits : uint8_t
    {
        kVerticesDirty = 1 << 0,
        kIndicesDirty = 1 << 1,
        kDynamic = 1 << 2,
        kStreamUsageHint = 1 << 3,
        kColorsSwizzled = 1 << 4,
    };
    // Options of SetIndicesComplex.
    enum
    {
        k16BitIndices = 1 << 0,
        kRebuildCollisionTriangles = 1 << 2,
        kDontAssignIndices = 1 << 3,
        kDontSupportSubMeshVertexRanges = 1 << 4,
        kDontRecalculateBounds = 1 << 5,
    };

    // The min and max corners of positions (FoldPositions' result), +inf and -inf when empty.
    struct PositionBox
    {
        float lo[3];
        float hi[3];
    };

    Mesh(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Mesh() override;

    void MainThreadCleanup() override;
    void AwakeFromLoadThreaded() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // ---- Stored form (MeshTransfer.cpp) ----
    // Version 8. Compressed meshes (level 1 to 3) store their data packed, except in the
    // in-memory copies of cloning. After a read the data is checked; a mesh that fails a check
    // logs one error naming it and the check, and is left empty.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    // Whether the stored data passes the reader's checks; the first failing check is named.
    bool CheckStoredData(const char** failedCheck) const;

    // ---- Shared physics meshes ----
    CollisionMeshData& GetCollisionMeshData() { return m_CollisionMesh; }
    PhysicsModuleMesh* GetSharedPxConvexMesh() { return m_CollisionMesh.GetSharedNxConvexMesh(*this); }
    PhysicsModuleMesh* GetSharedPxMesh() { return m_CollisionMesh.GetSharedNxMesh(*this); }

    bool CanAccessFromScript() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // Whether an upload of a mesh scripts may not read keeps the vertex block or the indices.
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }

    // ---- Sharing and users ----
    void UnshareMeshData();
    // The shared data with one more reference, for the caller to Release.
    SharedMeshData* AcquireSharedMeshData() const;
    // Replaces this mesh's data by a copy of the given data (a view of what a holder keeps).
    void AssignSharedMeshData(const SharedMeshData& data);
    const SharedMeshData& GetSharedMeshData() const { return *m_SharedData; }
    void AddObjectUser(ListNode<Object>& node) { m_ObjectUsers.push_back(node); }
    IntermediateUsers& GetIntermediateUsers() { return m_IntermediateUsers; }
    void NotifyObjectUsers(const MessageIdentifier& message);
    void SetChannelsDirty(uint32_t channels, bool indices);
    uint8_t GetStateBits() const { return m_StateBits; }
    void ClearDirtyBits() { m_StateBits &= static_cast<uint8_t>(~(kVerticesDirty | kIndicesDirty)); }
    void MarkDynamic() { m_StateBits |= kDynamic; }
    int GetOwnerInstanceID() const { return m_Owner; }
    // The small number that tells meshes apart for sorting and batching; 0 before awakening.
    uint32_t GetMeshID() const { return m_MeshID; }
    // The owner's private copy of the mesh (made on first call).
    static Mesh* GetInstantiatedMesh(Mesh* mesh, Object& owner);

    // ---- Vertex channels ----
    uint32_t GetVertexCount() const { return m_SharedData->GetVertexCount(); }
    uint32_t GetAvailableChannels() const { return m_SharedData->GetChannelMask(); }
    const VertexData& GetVertexData() const { return m_SharedData->m_VertexData; }
    // The mesh's own vertex data, for writers that fill channels in place; they mark the
    // channels dirty afterwards.
    VertexData& GetWritableVertexData()
    {
        UnshareMeshData();
        return m_SharedData->m_VertexData;
    }
    void ResizeVertices(uint32_t count, uint32_t channels);
    void ResizeVertices(uint32_t count, uint32_t channels, uint32_t reformat, const VertexChannelsLayout& layout);
    void ResizeVertices(uint32_t count, uint32_t channels, uint32_t reformat, const VertexChannelsLayout& layout,
                        const VertexStreamsLayout& streams);
    // ResizeVertices(count, channels, reformat, layout) of a mesh whose block is then written
    // whole by the caller: a new block is not zero-filled (VertexData::ResizeForOverwrite).
    void ResizeVerticesForOverwrite(uint32_t count, uint32_t channels, uint32_t reformat,
                                    const VertexChannelsLayout& layout);
    VertexStreamsLayout CalculateStreamsLayout() const;
    void CreateCustomFormatChannel(ShaderChannel channel, uint8_t format, uint8_t dimension);

    void SetVertices(const Vector3f* positions, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    void SetUv(int uvIndex, const float* uvs, int components, uint32_t count);
    void SetUv(int uvIndex, const Vector2f* uvs, uint32_t count) { SetUv(uvIndex, &uvs->x, 2, count); }
    void SetColors(const ColorRGBA32* colors, uint32_t count);
    void SetColors(const ColorRGBAf* colors, uint32_t count);
    // One channel's elements, packed, for SetVertexStreams.
    struct StreamSource
    {
        ShaderChannel channel;
        uint8_t format;
        uint8_t dimension;
        const void* elements;
    };
    // SetVertices(positions, count) followed by the per-channel setters of the other sources, in
    // one pass over the vertex block, for a mesh without vertices whose kept layout already
    // holds every source's channel in its format. The first source is the positions (float x
    // 3); the other channels are colour, UVs, normals and tangents. Their box comes back in
    // folded (for SetFoldedBounds). False, with nothing changed, when the mesh does not qualify
    // (count 0 or too large, vertices present, another layout): the caller sets them one by one.
    bool SetVertexStreams(uint32_t count, const StreamSource* sources, int sourceCount, PositionBox& folded);
    // The same as SetVertexStreams with the six UI channels (position, colour, both UV sets,
    // normal, tangent), from vertices already packed as the block holds them (60 bytes: position,
    // normal, colour, uv0, uv1, tangent): false, with the mesh untouched, unless the mesh has
    // no vertices and keeps exactly that layout. With given, folded already holds the vertices'
    // box as this folds it, and is taken as it is.
    bool SetPackedUIVertices(uint32_t count, const void* vertices, PositionBox& folded, bool given = false);
    // The same with the packed vertices written by write(context, to, count, folded) straight
    // into the block (or, in the rare kept layout that places the channels otherwise, into a
    // scratch copy spread from there): count vertices, 60 bytes each, and their box as this
    // folds it. One pass over the vertices instead of writing them somewhere first and copying
    // them in.
    using PackedUIWriter = void (*)(void* context, uint8_t* to, uint32_t count, PositionBox& folded);
    bool SetPackedUIVertices(uint32_t count, PackedUIWriter write, void* context, PositionBox& folded);

    // Readers into arrays of the vertex count; a missing channel reads as zeros.
    void ExtractVertexArray(Vector3f* out) const;
    void ExtractColorArray(ColorRGBA32* out) const;
    void ExtractColorArray(ColorRGBAf* out) const;
    void ExtractUvArray(int uvIndex, float* out, int components) const;
    // Converted from the stored format, as the colour and UV readers are.
    void ExtractNormalArray(Vector3f* out) const;
    void ExtractTangentArray(Vector4f* out) const;

    // Strided access to a channel stored in the format with at least the dimension given;
    // null iterators otherwise.
    template<class T>
    StrideIterator<T> GetChannelBegin(ShaderChannel channel, uint8_t format, uint8_t dimension) const
    {
        const VertexData& v = GetVertexData();
        const ChannelInfo& c = v.GetChannel(channel);
        uint8_t* data = v.GetChannelDataPtr(channel);
        if (data == nullptr || c.format != format || c.dimension < dimension)
            return StrideIterator<T>();
        return StrideIterator<T>(data, v.GetChannelStride(channel));
    }
    template<class T>
    StrideIterator<T> GetChannelEnd(ShaderChannel channel, uint8_t format, uint8_t dimension) const
    {
        const StrideIterator<T> begin = GetChannelBegin<T>(channel, format, dimension);
        return begin.IsNull() ? begin : begin + GetVertexCount();
    }
    void GetVertexBufferData(VertexBufferData& out) const;
    // After loading: half-float channels become float when the device lacks 16-bit float
    // vertex components (a normal keeps three).
    void UpdateVertexFormat();

    void SwizzleVertexColorsIfNeeded(bool convert);
    void UnswizzleVertexColors(bool convert);

    // ---- Bounds, geometry, clearing ----
    void RecalculateBounds();
    // RecalculateBounds for a writer that folded the boxes while it wrote the positions and
    // indices: the whole mesh's and one per submesh (over the positions its indices name). The
    // checks and the box-to-bounds step are RecalculateBounds' own.
    void SetFoldedBounds(const PositionBox& whole, const PositionBox* subMeshes);
    void SetBounds(const AABB& bounds);
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    void RecalculateNormals();
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    void Clear(bool keepVertexLayout);
    BlendShapeData& GetWritableBlendShapeData() { return m_Shapes; }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    void SetSkin(const BoneInfluence* skin, uint32_t count);

    // ---- Indices and submeshes ----
    int GetSubMeshCount() const { return static_cast<int>(m_SharedData->m_SubMeshes.size()); }
    void SetSubMeshCount(int count, bool recalculateBounds = true);
    const SubMesh& GetSubMesh(int index) const { return m_SharedData->m_SubMeshes[static_cast<size_t>(index)]; }
    bool SetIndices(const uint32_t* indices, uint32_t count, int subMesh, GfxPrimitiveType topology);
    bool SetIndices(const uint16_t* indices, uint32_t count, int subMesh, GfxPrimitiveType topology);
    bool SetIndicesComplex(const void* indices, uint32_t count, int subMesh, GfxPrimitiveType topology, int options);
    void GetIndices(std::vector<uint32_t>& out, int subMesh) const;
    void GetTriangles(std::vector<uint32_t>& out) const;
    void GetTriangles(std::vector<uint32_t>& out, int subMesh) const;
    void AppendTriangles(std::vector<uint32_t>& out, int subMesh) const;
    bool ExtractTriangle(uint32_t triangle, uint32_t out[3]) const;
    uint32_t GetPrimitiveCount() const;
    const uint16_t* GetSubMeshBuffer16(int subMesh) const;
    void ByteSwapIndices();
    DrawBuffersRange GetSubMeshDrawBuffersRange(int subMesh, bool stripsAsTriangles) const;
    // The index clamped to the mesh's sub-meshes.
    int GetSubMeshIndex(int index) const;

    // ---- Device buffers (MeshBuffersGfx.cpp) ----
    // Uploads what changed since the last upload (vertices and indices apart); strip and quads
    // submeshes get their triangle-list forms after the indices.
    void CreateMesh();
    // Uploads what changed; then a mesh scripts may not read (optionally marked so here) and
    // without skin gives up its CPU copy, keeping its layout, counts, submeshes and bounds.
    void UploadMeshData(bool markNoLongerReadable);
    // The current device's buffers of the mesh (one per used stream; uploaded first when the
    // data changed), then those of the additional-streams mesh, the streams that stand in for
    // channels the shader reads and the meshes lack, and the declaration. With `keep` the
    // buffers already in `buffers` stay and only the streams are appended. False when there
    // is nothing to draw.
    bool GetMeshBuffers(MeshBuffers& buffers, uint32_t requiredChannels, const Mesh* additionalStreams = nullptr,
                        bool keep = false);
    // The rendering data with one more reference, for the caller to Release.
    SharedMeshRenderingData* AcquireSharedMeshRenderingData() const;
    const SharedMeshRenderingData& GetSharedMeshRenderingData() const { return *m_RenderingData; }
    void UnshareMeshRenderingData();
    // Drops the mesh's device buffers (deleted once no render node holds them) and marks
    // everything to upload again.
    void ReleaseGfxBuffers();

    // ---- Skin (MeshSkin.cpp) ----
    // One influence per vertex, or none (count 0); false, logged, when the count differs from
    // the vertex count. The vertex data is laid out again for skinning.
    bool SetBoneWeights(const BoneInfluence* influences, uint32_t count);
    void SetBindposes(const Matrix4x4f* poses, uint32_t count);
    const std::vector<Matrix4x4f>& GetBindposes() const { return m_SharedData->m_Skinning.bindPoses; }
    const std::vector<BoneInfluence>& GetBoneWeights() const { return m_SharedData->m_Skinning.skin; }
    // Per bind pose, the hash of its bone's path (how an animator's skeleton is matched).
    const std::vector<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    void SetBoneNameHashes(const std::vector<uint32_t>& hashes) { m_BoneNameHashes = hashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    // The influences for 4, 2 or 1 bones per vertex (the reduced forms built on first use);
    // null for other counts or without skin.
    const void* GetSkinInfluence(int bonesPerVertex);
    void ClearSkinCache();
    // Every bone index of every influence lies in [0, boneCount).
    bool VerifyBoneIndices(int boneCount);
    // Per bind pose, the box of the vertices it moves, in bind-pose space (empty boxes for bones
    // no vertex moves; an empty list when an index is out of range).
    const std::vector<MinMaxAABB>& GetCachedBonesBounds();
    // A device vertex buffer of the influences for the bones per vertex, made once; null
    // without skin or without uploaded indices.
    GfxBuffer* QueryGpuSkinSourceBuffer(int bonesPerVertex);
    void InvalidateGpuSkinSourceBuffers();

private:
    friend class CompressedMesh;
    // Empties the mesh after a refused read: no vertices, one empty submesh.
    void ClearRefusedData();
    void SetIndexData(int subMesh, uint32_t count, const void* data, GfxPrimitiveType topology, int options);
    void UpdateSubMeshVertexRange(int subMesh);

    // With boxes folded by the caller: the whole mesh's and, when given, one per submesh.
    void RecalculateBoundsInternal(const PositionBox* folded = nullptr, const PositionBox* subMeshes = nullptr);
    void RecalculateSubmeshBoundsInternal(int subMesh, const PositionBox* folded = nullptr);
    // Folds the positions the submesh's indices name (the submesh lies inside the buffer and the
    // positions are float x 3).
    void FoldSubMesh(const SubMesh& sm, float lo[3], float hi[3]);
    void NotifyBoundsChanged();
    // Whether a channel-setter count matches the vertex count; logs the "out of bounds" text.
    bool CheckSetterCount(uint32_t count, const char* name);
    // The common rule of the per-channel setters: null or 0 elements remove the channel, else
    // the count must match and the channel is rewritten in the format given (false: refused).
    bool SetChannel(ShaderChannel channel, const void* elements, uint32_t count, const char* name, uint8_t format,
                    uint8_t dimension);
    // The rest of a per-channel setter: recreate the channel and copy the elements in.
    void WriteChannel(ShaderChannel channel, uint8_t format, uint8_t dimension, const void* elements);
    void ExtractChannel(ShaderChannel channel, ChannelFormatDimension format, void* out) const;

    // Clear, keeping the layout, of data still shared with a holder: an empty copy of the layout
    // instead of a copy of everything about to be dropped, in the spare data when no one else
    // holds that any more.
    void ClearSharedData();
    // ResizeVertices' work; overwrite leaves a new block unfilled (ResizeForOverwrite).
    void ResizeVerticesAs(uint32_t count, uint32_t channels, uint32_t reformat, const VertexChannelsLayout& layout,
                          const VertexStreamsLayout& streams, bool overwrite);

    SharedMeshData* m_SharedData;
    // The data a Clear left to its holders, kept (with its blocks) for the Clear after the
    // holders let it go: a mesh refilled while drawn allocates nothing. Null until then.
    SharedMeshData* m_SpareSharedData = nullptr;
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint8_t m_StateBits = kVerticesDirty | kIndicesDirty;
    // Bit s (s below 32): sub-mesh s's box is what a fold of the positions its indices name gives
    // now. Set by the mesh's own fold of that sub-mesh, so that a refill's bounds recalculation
    // after SetIndices (which folds it) does not fold it again; cleared by every change of the
    // vertex data, the indices or the sub-meshes (each unshares first, or marks the positions or
    // the indices dirty after writing them). Boxes folded by a caller never set it.
    uint32_t m_FreshSubMeshBounds = 0;
    AABB m_LocalAABB;
    BlendShapeData m_Shapes;
    std::vector<uint32_t> m_BoneNameHashes;
    std::vector<MinMaxAABB> m_CachedBonesAABB;
    uint32_t m_RootBoneNameHash = 0;
    int m_MaxBoneIndex = -1;
    int32_t m_MeshUsageFlags = 0;
    uint32_t m_MeshID = 0;
    List<Object> m_ObjectUsers;
    IntermediateUsers m_IntermediateUsers;
    int m_Owner = 0;
    // Scratch of the submesh bounds, kept so refills do not allocate.
    std::vector<uint16_t> m_BoundsScratch;
    SharedMeshRenderingData* m_RenderingData;
    // For 4, 2 and 1 bones per vertex.
    SharedGfxBuffer* m_GpuSkinSourceBuffers[3] = {};
    CollisionMeshData m_CollisionMesh;
};

// Folds the positions (float x 3, read 16 bytes at a time) of the listed vertices, or of the
// first count when indices is null, into lo and hi; indices at or above vertexCount are skipped.
void FoldPositions(const uint8_t* positions, uint32_t stride, uint32_t count, const uint16_t* indices,
                   uint32_t vertexCount, float lo[3], float hi[3]);

// Copies packed positions into a strided channel and folds them into lo and hi on the way.
void CopyPositionsFolding(const Vector3f* positions, uint32_t count, uint8_t* out, uint32_t stride, float lo[3],
                          float hi[3]);

// Area-weighted vertex normals of a triangle list.
void CalculateNormals(const Vector3f* positions, const uint32_t* triangles, uint32_t vertexCount,
                      uint32_t triangleCount, Vector3f* normals);
// Each whole quad (a, b, c, d) as the triangles (a, b, c) and (a, c, d).
void QuadsToTriangles(const uint16_t* quads, uint32_t count, std::vector<uint32_t>& out);
// Appends the triangle-list forms of strip and quads submeshes and records where they start.
void ConvertSubMeshesToTriangles(std::vector<SubMesh>& subMeshes, std::vector<uint16_t>& indices);

// Grows each bone's box (in bind-pose space) by the vertices it moves with a weight above 0;
// with blend-shape vertices, by the corners of each vertex's box over all of its deltas.
// Influences naming a bone outside [0, boneCount) and deltas of vertices past the count are
// skipped.
void ComputeBoneBindPoseAABB(const Matrix4x4f* bindPoses, int boneCount, StrideIterator<Vector3f> positions,
                             const BoneInfluence* skin, uint32_t vertexCount,
                             const std::vector<BlendShapeVertex>& blendShapeVertices, MinMaxAABB* bounds);

void RegisterClass_Mesh();
