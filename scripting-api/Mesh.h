#pragma once
// Mesh: a script's handle of an engine mesh (the script class "Mesh"). It keeps no state of
// its own: every channel, index list, skin and blend shape lives in the native mesh, so copies
// of a handle name the same mesh and whatever holds the native mesh (a canvas renderer, a mesh
// filter) sees what the script wrote. Members that read or write vertex or index data refuse a
// mesh that is not readable, with a log naming it; a null or destroyed mesh raises the
// null-reference exception in every member.
//
// Lists are the script's generic lists: a pointer to the vector (null for a null list), read
// and written in place. Arrays are vectors passed by value.
#include "scripting-api/Bounds.h"
#include "scripting-api/Color.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/Vector4.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Mesh;

namespace OrvaneEngine
{
// The wrapper class of meshes, a distinct C++ type so the class table finds it.
struct MeshObject : Object
{
};

// The skin weights of one vertex, laid out as the engine's bone influence record.
struct BoneWeight
{
    float weight0 = 0.0f, weight1 = 0.0f, weight2 = 0.0f, weight3 = 0.0f;
    int32_t boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;

    int GetHashCode() const;
    // Exact on the weights.
    bool Equals(const BoneWeight& other) const;
};
// Approximate on the weights (the vector equality), exact on the indices.
bool operator==(const BoneWeight& a, const BoneWeight& b);
inline bool operator!=(const BoneWeight& a, const BoneWeight& b)
{
    return !(a == b);
}
static_assert(sizeof(BoneWeight) == 32, "copied byte for byte to and from the engine's influences");

enum class MeshTopology : int
{
    Triangles = 0,
    Quads = 2,
    Lines = 3,
    LineStrip = 4,
    Points = 5,
};

class Mesh;

// One input of a mesh combination; the mesh is held by instance ID, so a destroyed one reads
// back as null.
struct CombineInstance
{
    int32_t meshInstanceID = 0;
    int32_t subMeshIndex = 0;
    Matrix4x4 transform;

    Mesh get_mesh() const;
    void set_mesh(const ObjectRefBase& mesh);
};
static_assert(sizeof(CombineInstance) == 72, "two ints and a matrix");

class Mesh : public ObjectRef<>
{
public:
    // A new native mesh, awake as made from code, bound to a new handle.
    Mesh();
    Mesh(std::nullptr_t) {}
    // Any wrapper bound to a mesh: one made by the class table, or a plain object wrapper where
    // a runtime has no mesh class.
    explicit Mesh(Object* wrapper) : ObjectRef<>(wrapper) {}
    // The handle of an existing native mesh (null for null).
    static Mesh Of(::Mesh* native);
    // The native mesh, or the null-reference exception.
    ::Mesh& Native() const;

    // ---- Creation and clearing ----
    void Clear(bool keepVertexLayout = true) const;
    void Optimize() const {}
    void MarkDynamic() const;
    void UploadMeshData(bool markNoLongerReadable) const;
    bool get_isReadable() const;
    bool get_canAccess() const { return get_isReadable(); }

    // ---- Vertex channels ----
    std::vector<Vector3> get_vertices() const;
    void set_vertices(const std::vector<Vector3>& value) const;
    void SetVertices(const std::vector<Vector3>* list) const;
    std::vector<Vector3> get_normals() const;
    void set_normals(const std::vector<Vector3>& value) const;
    void SetNormals(const std::vector<Vector3>* list) const;
    std::vector<Vector4> get_tangents() const;
    void set_tangents(const std::vector<Vector4>& value) const;
    void SetTangents(const std::vector<Vector4>* list) const;
    std::vector<Vector2> get_uv() const { return UVArray(0); }
    void set_uv(const std::vector<Vector2>& value) const { SetUVs(0, &value); }
    std::vector<Vector2> get_uv2() const { return UVArray(1); }
    void set_uv2(const std::vector<Vector2>& value) const { SetUVs(1, &value); }
    std::vector<Vector2> get_uv3() const { return UVArray(2); }
    void set_uv3(const std::vector<Vector2>& value) const { SetUVs(2, &value); }
    std::vector<Vector2> get_uv4() const { return UVArray(3); }
    void set_uv4(const std::vector<Vector2>& value) const { SetUVs(3, &value); }
    // A null list raises NullReferenceException; a channel outside 0..3 does nothing.
    void SetUVs(int channel, const std::vector<Vector2>* list) const;
    void SetUVs(int channel, const std::vector<Vector3>* list) const;
    void SetUVs(int channel, const std::vector<Vector4>* list) const;
    // A null list raises ArgumentException; a channel the mesh lacks (or outside 0..3) empties
    // the list; otherwise it ends with exactly vertexCount vectors.
    void GetUVs(int channel, std::vector<Vector2>* list) const;
    void GetUVs(int channel, std::vector<Vector3>* list) const;
    void GetUVs(int channel, std::vector<Vector4>* list) const;
    std::vector<Color> get_colors() const;
    void set_colors(const std::vector<Color>& value) const;
    void SetColors(const std::vector<Color>* list) const;
    std::vector<Color32> get_colors32() const;
    void set_colors32(const std::vector<Color32>& value) const;
    void SetColors(const std::vector<Color32>* list) const;
    void RecalculateBounds() const;
    void RecalculateNormals() const;
    int get_vertexCount() const;
    Bounds get_bounds() const;
    void set_bounds(const Bounds& value) const;

    // ---- Indices and sub-meshes ----
    std::vector<int> get_triangles() const;
    void set_triangles(const std::vector<int>& value) const;
    std::vector<int> GetTriangles(int submesh) const;
    void SetTriangles(const std::vector<int>& triangles, int submesh) const;
    void SetTriangles(const std::vector<int>* list, int submesh) const;
    std::vector<int> GetIndices(int submesh) const;
    void SetIndices(const std::vector<int>& indices, MeshTopology topology, int submesh) const;
    // Outside 0..subMeshCount-1 logs and gives 0.
    MeshTopology GetTopology(int submesh) const;
    // The most sub-meshes a script may ask for.
    static constexpr int kMaxScriptSubMeshCount = 1 << 20;

    int get_subMeshCount() const;
    // A negative count logs and changes nothing; one above kMaxScriptSubMeshCount raises
    // ArgumentException and changes nothing.
    void set_subMeshCount(int value) const;
    void CombineMeshes(const std::vector<CombineInstance>* combine, bool mergeSubMeshes = true,
                       bool useMatrices = true) const;

    // ---- Skin ----
    std::vector<BoneWeight> get_boneWeights() const;
    void set_boneWeights(const std::vector<BoneWeight>& value) const;
    std::vector<Matrix4x4> get_bindposes() const;
    void set_bindposes(const std::vector<Matrix4x4>& value) const;

    // ---- Blend shapes ----
    int get_blendShapeCount() const;
    int GetBlendShapeIndex(const std::string& name) const;
    std::string GetBlendShapeName(int shapeIndex) const;
    int GetBlendShapeFrameCount(int shapeIndex) const;
    float GetBlendShapeFrameWeight(int shapeIndex, int frameIndex) const;
    // Null normal or tangent outputs are skipped.
    void GetBlendShapeFrameVertices(int shapeIndex, int frameIndex, std::vector<Vector3>* deltaVertices,
                                    std::vector<Vector3>* deltaNormals, std::vector<Vector3>* deltaTangents) const;
    void ClearBlendShapes() const;
    void AddBlendShapeFrame(const std::string& shapeName, float frameWeight, const std::vector<Vector3>* deltaVertices,
                            const std::vector<Vector3>* deltaNormals, const std::vector<Vector3>* deltaTangents) const;

    // Not a script member: the vertex helper's fill of a mesh it has just cleared, with what
    // SetVertices, SetColors, SetUVs 0 and 1, SetNormals, SetTangents, SetTriangles of sub-mesh 0
    // and RecalculateBounds leave, the streams written in one pass. False, with nothing changed,
    // where that road does not apply (a mesh scripts may not read, no vertices, streams of
    // different lengths, a layout that must change): the caller then makes the calls.
    bool FillFromStreams(const std::vector<Vector3>& positions, const std::vector<Color32>& colors,
                         const std::vector<Vector2>& uv0, const std::vector<Vector2>& uv1,
                         const std::vector<Vector3>& normals, const std::vector<Vector4>& tangents,
                         const std::vector<int>& indices) const;
    // The same from vertices packed as the engine's UI vertex (60 bytes each: position, normal,
    // colour, uv0, uv1, tangent) with the quad triangles (s, s+1, s+2), (s+2, s+3, s) of each
    // four; count is a multiple of four. box, when given, is the positions' box (lo then hi) as
    // the mesh folds it from them, which spares it folding them again.
    bool FillFromPackedQuads(const void* vertices, size_t count, const float* box = nullptr) const;
    // The same with the vertices written by write(context, to, count, box) straight into the
    // mesh's block, and their box (lo then hi, as the mesh folds it) into box: one pass over them
    // instead of packing them first and copying them in.
    using PackedQuadWriter = void (*)(void* context, void* to, uint32_t count, float* box);
    bool FillFromPackedQuads(PackedQuadWriter write, void* context, size_t count) const;

    static void Register();

private:
    std::vector<Vector2> UVArray(int channel) const;
    template<class V>
    void SetUVsOf(int channel, const std::vector<V>* list) const;
    template<class V>
    void GetUVsOf(int channel, std::vector<V>* list) const;
};
} // namespace OrvaneEngine
