/*
 * Carries a script's mesh calls to the engine's mesh, turning script vectors, colors, matrices and
 * indices into engine types on the way in and back on the way out. A typical call resolves the
 * native mesh first, then tests whether scripts may read it, then copies and forwards. The fill
 * functions take a faster path: vertices go in first, then triangles with bounds recalculation
 * switched off, and last the box gathered while the positions were written. Blend shape calls look
 * up a channel and then a frame, and raise on a bad index where the vertex accessors log and
 * return.
 */
#include "scripting-api/Mesh.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"

#include <bit>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace OrvaneEngine
{
// Several paths below hand script memory straight to the engine or copy it as bytes: the UV
// accessors, FillFromStreams and the matrices in CombineMeshes. A size that differed would shift
// every element after the first, so it stops the build instead.
static_assert(sizeof(Vector3) == sizeof(Vector3f) && sizeof(Vector2) == sizeof(Vector2f) &&
                  sizeof(Vector4) == sizeof(Vector4f) && sizeof(Color32) == sizeof(ColorRGBA32) &&
                  sizeof(Color) == sizeof(ColorRGBAf) && sizeof(Matrix4x4) == sizeof(Matrix4x4f),
              "script values are the engine's packed floats, bytes and column-major matrices");
// std::bit_cast in the bone weight accessors needs both types to have the same size.
static_assert(sizeof(BoneWeight) == sizeof(BoneInfluence), "the same record");

namespace
{
// "Not allowed to <what> on mesh '<name>'" when the mesh is not readable.
bool Readable(const ::Mesh& mesh, const char* what)
{
    // The readable case leaves before any text is formatted. On refusal the callers return an
    // empty result or leave the mesh as it was; nothing is raised.
    if (mesh.CanAccessFromScript())
        return true;
    char message[256];
    // snprintf stops at 256 bytes with the terminator, so a long mesh name is cut rather than
    // overrunning the buffer.
    std::snprintf(message, sizeof(message), "Not allowed to %s on mesh '%s'", what, mesh.GetName());
    ErrorStringObject(message, mesh.GetInstanceID());
    return false;
}

// An absent list and an empty one both become a null pointer, since data() of an empty vector has
// no fixed value. Together with CountOf the engine gets null and 0 for either.
template<class T>
const T* DataOf(const std::vector<T>* list)
{
    return list != nullptr && !list->empty() ? list->data() : nullptr;
}

template<class T>
uint32_t CountOf(const std::vector<T>* list)
{
    return list != nullptr ? static_cast<uint32_t>(list->size()) : 0u;
}

// The engine's copy of a script array: the engine reads its own types, never the script's
// bytes through them. An absent array becomes an empty one.
template<class T>
std::vector<typename NativeLayoutOf<T>::Native> NativeCopy(const std::vector<T>* list)
{
    if (list == nullptr)
        return {};
    return ToNativeArray(*list);
}

// Indices travel as the engine's unsigned values: a negative one becomes too large and is
// refused by the engine's range test rather than wrapping onto a real vertex.
const uint32_t* AsIndices(const std::vector<int>& indices)
{
    static_assert(sizeof(int) == sizeof(uint32_t), "same width");
    // Reading an int through its unsigned counterpart is allowed by the language, so nothing is
    // copied; -1 reads as 4294967295. The pointer is good only while the vector lives and is not
    // resized.
    return reinterpret_cast<const uint32_t*>(indices.data());
}

std::vector<int> ToScript(const std::vector<uint32_t>& indices)
{
    return std::vector<int>(indices.begin(), indices.end());
}

// The float's bit pattern as an integer, for hashing: 1.0f gives 0x3F800000. memcpy is used
// because reading a float through an int pointer would break the aliasing rules.
int Bits(float f)
{
    int32_t i;
    std::memcpy(&i, &f, sizeof(i));
    return i;
}

// Turns an element's size in bytes into its number of floats: 8 gives 2, 12 gives 3, 16 gives 4.
// The general template has no body, so an element type of another size does not compile.
template<int N>
struct UVDimension;
template<>
struct UVDimension<sizeof(Vector2)>
{
    static constexpr int value = 2;
};
template<>
struct UVDimension<sizeof(Vector3)>
{
    static constexpr int value = 3;
};
template<>
struct UVDimension<sizeof(Vector4)>
{
    static constexpr int value = 4;
};

// Shared by the UV getters and setters, so both refusals carry the same text.
constexpr const char* kNotUV = "access uv";

// Whether the indices are quads over the vertices in order, 4q 4q+1 4q+2 4q+2 4q+3 4q for
// each quad q, as the UI's vertex helper writes them: then they name every vertex.
bool AreQuadsInOrder(const std::vector<int>& indices, uint32_t count)
{
    // Eight vertices are two quads and need exactly 12 indices. The length is settled here, so the
    // loops below can step in whole quads without running past the end. The product is formed in
    // size_t so that a large count cannot wrap.
    if (count % 4 != 0 || indices.size() != size_t(count) / 4 * 6)
        return false;
    const int* in = indices.data();
    const size_t n = indices.size();
    size_t i = 0;
    int base = 0;
#if defined(__SSE2__)
    // Two quads (twelve indices) at a time against the pattern moved on by eight vertices.
    const __m128i p0 = _mm_setr_epi32(0, 1, 2, 2), p1 = _mm_setr_epi32(3, 0, 4, 5), p2 = _mm_setr_epi32(6, 6, 7, 4);
    __m128i offset = _mm_setzero_si128();
    const __m128i step = _mm_set1_epi32(8);
    // Starts with all bits set; a lane that differs once is cleared and stays cleared. The loop
    // can therefore run without a branch per block and the verdict is read once after it.
    __m128i same = _mm_set1_epi32(-1);
    for (; i + 12 <= n; i += 12, base += 8)
    {
        // The unaligned load is needed because in + i + k need not fall on a 16-byte boundary.
        const auto at = [in, i](size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + k)); };
        same = _mm_and_si128(same, _mm_cmpeq_epi32(at(0), _mm_add_epi32(p0, offset)));
        same = _mm_and_si128(same, _mm_cmpeq_epi32(at(4), _mm_add_epi32(p1, offset)));
        same = _mm_and_si128(same, _mm_cmpeq_epi32(at(8), _mm_add_epi32(p2, offset)));
        offset = _mm_add_epi32(offset, step);
    }
    // One mask bit per byte of the register: 0xFFFF means that no lane ever differed.
    if (_mm_movemask_epi8(same) != 0xFFFF)
        return false;
#endif
    static constexpr int kQuad[6] = {0, 1, 2, 2, 3, 0};
    // Takes over where the vector loop stopped, or does all the work without SSE2. For 12 vertices
    // the blocks cover 12 of the 18 indices, leaving i = 12 and base = 8, and this loop expects 8
    // 9 10 10 11 8.
    for (; i < n; i += 6, base += 4)
        for (int k = 0; k < 6; ++k)
            if (in[i + k] != base + kQuad[k])
                return false;
    return true;
}

// Whether the indices name each of the first count vertices and no other.
bool NamesEveryVertex(const std::vector<int>& indices, uint32_t count)
{
    // Each index names one vertex, so fewer indices than vertices cannot name them all. An empty
    // mesh is answered with false, which also keeps a count of 0 away from the quad test.
    if (count == 0 || indices.size() < count)
        return false;
    // Ordered quads are recognised without touching the marks.
    if (AreQuadsInOrder(indices, count))
        return true;
    // A byte per vertex: each mark is a store of its own, where bits sharing a word would make
    // every index wait for the one before. Kept per thread, so a refill allocates nothing.
    // An index outside the vertices marks the byte past them instead of leaving the loop: no
    // branch per index, four marks an iteration.
    thread_local std::vector<uint8_t> seen;
    // One byte more than there are vertices: the last one collects indices outside the range. The
    // buffer grows and does not shrink, so it may be longer than this call needs.
    if (seen.size() < size_t(count) + 1)
        seen.resize(size_t(count) + 1);
    uint8_t* marks = seen.data();
    // An earlier call on this thread may have left marks. Clearing count + 1 bytes is enough, as
    // nothing beyond them is read here.
    std::memset(marks, 0, size_t(count) + 1);
    const auto mark = [marks, count](int index)
    {
        // The cast makes a negative index a very large number, so one comparison covers both ends.
        // With count 8, index -1 and index 8 both mark byte 8.
        const uint32_t v = static_cast<uint32_t>(index);
        marks[v < count ? v : count] = 1;
    };
    const int* in = indices.data();
    const size_t n = indices.size();
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        mark(in[i]);
        mark(in[i + 1]);
        mark(in[i + 2]);
        mark(in[i + 3]);
    }
    // The up to three indices left when the total is not a multiple of four.
    for (; i < n; ++i)
        mark(in[i]);
    if (marks[count] != 0)
        return false;
    // Marks are 0 or 1, so the sum counts distinct vertices however often each is named. For 4
    // vertices, the indices 0 1 2 2 1 0 give 3 and the answer is false.
    uint32_t named = 0;
    for (uint32_t v = 0; v < count; ++v)
        named += marks[v];
    return named == count;
}
} // namespace

// ---- BoneWeight ----

int BoneWeight::GetHashCode() const
{
    // Every field is shifted by a different amount before the XOR, so equal values in two slots do
    // not simply cancel: bone indices 1 and 1 in the first two slots contribute 1 ^ 4 = 5 instead
    // of 0. The weights enter by bit pattern.
    return boneIndex0 ^ (boneIndex1 << 2) ^ (boneIndex2 >> 2) ^ (boneIndex3 >> 1) ^ (Bits(weight0) << 5) ^
           (Bits(weight1) << 4) ^ (Bits(weight2) >> 4) ^ (Bits(weight3) >> 3);
}

// Bone indices must match exactly. The weights are packed into a Vector4 and judged by its Equals,
// whereas the operator below uses the Vector4 operator.
bool BoneWeight::Equals(const BoneWeight& other) const
{
    return boneIndex0 == other.boneIndex0 && boneIndex1 == other.boneIndex1 && boneIndex2 == other.boneIndex2 &&
           boneIndex3 == other.boneIndex3 &&
           Vector4(weight0, weight1, weight2, weight3)
               .Equals(Vector4(other.weight0, other.weight1, other.weight2, other.weight3));
}

// The four weights are compared together as one vector, so what tolerance applies is decided by
// Vector4; the bone indices get none.
bool operator==(const BoneWeight& a, const BoneWeight& b)
{
    return a.boneIndex0 == b.boneIndex0 && a.boneIndex1 == b.boneIndex1 && a.boneIndex2 == b.boneIndex2 &&
           a.boneIndex3 == b.boneIndex3 &&
           Vector4(a.weight0, a.weight1, a.weight2, a.weight3) == Vector4(b.weight0, b.weight1, b.weight2, b.weight3);
}

// ---- CombineInstance ----

Mesh CombineInstance::get_mesh() const
{
    // Id 0 stands for no mesh. An id that belongs to an object of another type fails the
    // dynamic_cast, and Of turns that null into an empty Mesh as well.
    if (meshInstanceID == 0)
        return Mesh(nullptr);
    auto* native = dynamic_cast<::Mesh*>(::Object::IDToPointer(meshInstanceID));
    return Mesh::Of(native);
}

void CombineInstance::set_mesh(const ObjectRefBase& mesh)
{
    // The record keeps an id rather than a pointer, so get_mesh and CombineMeshes look the object
    // up at the time of use.
    meshInstanceID = mesh ? mesh.GetInstanceID() : 0;
}

// ---- Creation ----

Mesh::Mesh()
{
    // If no object is produced, the constructor leaves early and there is nothing to reset or
    // wrap.
    auto* native = static_cast<::Mesh*>(::Object::Produce(::Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (native == nullptr)
        return;
    // The native mesh is reset and awakened before it gets its wrapper, so scripts do not get hold
    // of a half-made one.
    native->Reset();
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    *this = Of(native);
    // Without a script runtime there is no handle to hold it.
    if (GetWrapper() == nullptr)
        DestroySingleObject(native);
}

Mesh Mesh::Of(::Mesh* native)
{
    if (native == nullptr)
        return Mesh(nullptr);
    // The wrapper itself can be null, which the constructor tests for after calling this.
    return Mesh(static_cast<Object*>(Scripting::ScriptingWrapperFor(native)));
}

::Mesh& Mesh::Native() const
{
    // Gives a reference, so callers make no null test of their own. The cast is unchecked and
    // rests on the wrapper having been made for a mesh, as Of does.
    return static_cast<::Mesh&>(NativeObjectOrRaise(GetWrapper()));
}

void Mesh::Clear(bool keepVertexLayout) const
{
    Native().Clear(keepVertexLayout);
}

void Mesh::MarkDynamic() const
{
    ::Mesh& mesh = Native();
    // An unreadable mesh is passed over silently here and in UploadMeshData; the Readable helper
    // would log an error.
    if (mesh.CanAccessFromScript())
        mesh.MarkDynamic();
}

void Mesh::UploadMeshData(bool markNoLongerReadable) const
{
    ::Mesh& mesh = Native();
    if (mesh.CanAccessFromScript())
        mesh.UploadMeshData(markNoLongerReadable);
}

bool Mesh::get_isReadable() const
{
    return Native().CanAccessFromScript();
}

// ---- Vertex channels ----

std::vector<Vector3> Mesh::get_vertices() const
{
    ::Mesh& mesh = Native();
    std::vector<Vector3> out;
    // A refused mesh and one without the channel both give an empty array; the difference is that
    // the refusal is logged.
    if (!Readable(mesh, "access vertices") || !mesh.GetVertexData().HasChannel(kShaderChannelVertex))
        return out;
    // The extraction gets a bare pointer and no length, so the buffer must already hold one
    // element per vertex. The other channel getters follow the same order.
    std::vector<Vector3f> native(mesh.GetVertexCount());
    mesh.ExtractVertexArray(native.data());
    return ToScriptArray(native);
}

void Mesh::set_vertices(const std::vector<Vector3>& value) const
{
    SetVertices(&value);
}

void Mesh::SetVertices(const std::vector<Vector3>* list) const
{
    ::Mesh& mesh = Native();
    if (Readable(mesh, "access vertices"))
    {
        // An absent list becomes an empty copy and reaches the engine as null with a count of 0.
        // The normal, tangent and color setters treat it the same way.
        const std::vector<Vector3f> native = NativeCopy(list);
        mesh.SetVertices(DataOf(&native), CountOf(&native));
    }
}

std::vector<Vector3> Mesh::get_normals() const
{
    ::Mesh& mesh = Native();
    std::vector<Vector3> out;
    if (!Readable(mesh, "access normals") || !mesh.GetVertexData().HasChannel(kShaderChannelNormal))
        return out;
    std::vector<Vector3f> native(mesh.GetVertexCount());
    mesh.ExtractNormalArray(native.data());
    return ToScriptArray(native);
}

void Mesh::set_normals(const std::vector<Vector3>& value) const
{
    SetNormals(&value);
}

void Mesh::SetNormals(const std::vector<Vector3>* list) const
{
    ::Mesh& mesh = Native();
    if (Readable(mesh, "access normals"))
    {
        const std::vector<Vector3f> native = NativeCopy(list);
        mesh.SetNormals(DataOf(&native), CountOf(&native));
    }
}

std::vector<Vector4> Mesh::get_tangents() const
{
    ::Mesh& mesh = Native();
    std::vector<Vector4> out;
    if (!Readable(mesh, "access tangents") || !mesh.GetVertexData().HasChannel(kShaderChannelTangent))
        return out;
    std::vector<Vector4f> native(mesh.GetVertexCount());
    mesh.ExtractTangentArray(native.data());
    return ToScriptArray(native);
}

void Mesh::set_tangents(const std::vector<Vector4>& value) const
{
    SetTangents(&value);
}

void Mesh::SetTangents(const std::vector<Vector4>* list) const
{
    ::Mesh& mesh = Native();
    if (Readable(mesh, "access tangents"))
    {
        const std::vector<Vector4f> native = NativeCopy(list);
        mesh.SetTangents(DataOf(&native), CountOf(&native));
    }
}

template<class V>
void Mesh::SetUVsOf(int channel, const std::vector<V>* list) const
{
    ::Mesh& mesh = Native();
    // Tested before readability, so a null list raises even on an unreadable mesh. The vertex
    // setters accept null as empty; this one does not.
    if (list == nullptr)
        RaiseNullReference();
    if (!Readable(mesh, kNotUV))
        return;
    // No copy is made here: the engine reads the list's own floats, and the dimension tells it how
    // many belong to one element. front() of an empty list is undefined, hence the null pointer in
    // that case.
    mesh.SetUv(channel, list->empty() ? nullptr : &list->front().x, UVDimension<sizeof(V)>::value, CountOf(list));
}

template<class V>
void Mesh::GetUVsOf(int channel, std::vector<V>* list) const
{
    ::Mesh& mesh = Native();
    // A null list is an argument error here, while the setter raises a null reference.
    if (list == nullptr)
        throw System::ArgumentException("The list cannot be null.");
    // The vertex layout holds four texture channels; any other reads as absent.
    const bool present = Readable(mesh, kNotUV) && channel >= 0 && channel <= 3 &&
                         mesh.GetVertexData().HasChannel(static_cast<ShaderChannel>(kShaderChannelTexCoord0 + channel));
    // By now the channel number has been range-tested before it was added to the first texture
    // channel, so a 4 or a -1 was never taken for a neighbouring channel. An absent channel
    // empties the caller's list, so old values cannot pass for a result.
    if (!present)
    {
        list->clear();
        return;
    }
    const size_t n = mesh.GetVertexCount();
    // Reserving first asks for the vertex count itself instead of leaving the growth to resize. A
    // list that is already large enough keeps its memory, so repeated calls with the same list
    // need not allocate.
    if (list->capacity() < n)
        list->reserve(n);
    list->resize(n);
    // With no vertices the list is empty and front() may not be called.
    if (n != 0)
        mesh.ExtractUvArray(channel, &list->front().x, UVDimension<sizeof(V)>::value);
}

void Mesh::SetUVs(int channel, const std::vector<Vector2>* list) const
{
    SetUVsOf(channel, list);
}
void Mesh::SetUVs(int channel, const std::vector<Vector3>* list) const
{
    SetUVsOf(channel, list);
}
void Mesh::SetUVs(int channel, const std::vector<Vector4>* list) const
{
    SetUVsOf(channel, list);
}
void Mesh::GetUVs(int channel, std::vector<Vector2>* list) const
{
    GetUVsOf(channel, list);
}
void Mesh::GetUVs(int channel, std::vector<Vector3>* list) const
{
    GetUVsOf(channel, list);
}
void Mesh::GetUVs(int channel, std::vector<Vector4>* list) const
{
    GetUVsOf(channel, list);
}

std::vector<Vector2> Mesh::UVArray(int channel) const
{
    std::vector<Vector2> out;
    // The list is a local, so the null case cannot arise, and an absent channel comes back as an
    // empty array.
    GetUVsOf(channel, &out);
    return out;
}

std::vector<Color> Mesh::get_colors() const
{
    ::Mesh& mesh = Native();
    std::vector<Color> out;
    if (!Readable(mesh, "access colors") || !mesh.GetVertexData().HasChannel(kShaderChannelColor))
        return out;
    // The element type picks the ExtractColorArray overload: floats here, four bytes in
    // get_colors32, both from the same color channel.
    std::vector<ColorRGBAf> native(mesh.GetVertexCount());
    mesh.ExtractColorArray(native.data());
    return ToScriptArray(native);
}

void Mesh::set_colors(const std::vector<Color>& value) const
{
    SetColors(&value);
}

void Mesh::SetColors(const std::vector<Color>* list) const
{
    ::Mesh& mesh = Native();
    if (Readable(mesh, "access colors"))
    {
        const std::vector<ColorRGBAf> native = NativeCopy(list);
        mesh.SetColors(DataOf(&native), CountOf(&native));
    }
}

std::vector<Color32> Mesh::get_colors32() const
{
    ::Mesh& mesh = Native();
    std::vector<Color32> out;
    if (!Readable(mesh, "access colors") || !mesh.GetVertexData().HasChannel(kShaderChannelColor))
        return out;
    std::vector<ColorRGBA32> native(mesh.GetVertexCount());
    mesh.ExtractColorArray(native.data());
    return ToScriptArray(native);
}

void Mesh::set_colors32(const std::vector<Color32>& value) const
{
    SetColors(&value);
}

void Mesh::SetColors(const std::vector<Color32>* list) const
{
    ::Mesh& mesh = Native();
    if (Readable(mesh, "access colors"))
    {
        const std::vector<ColorRGBA32> native = NativeCopy(list);
        mesh.SetColors(DataOf(&native), CountOf(&native));
    }
}

void Mesh::RecalculateBounds() const
{
    ::Mesh& mesh = Native();
    if (Readable(mesh, "call RecalculateBounds()"))
        mesh.RecalculateBounds();
}

void Mesh::RecalculateNormals() const
{
    ::Mesh& mesh = Native();
    if (Readable(mesh, "call RecalculateNormals()"))
        mesh.RecalculateNormals();
}

int Mesh::get_vertexCount() const
{
    // Needs no readable mesh; the count is available either way.
    return static_cast<int>(Native().GetVertexCount());
}

Bounds Mesh::get_bounds() const
{
    const AABB& box = Native().GetLocalAABB();
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    // The engine's box stores half the size and the Bounds constructor takes the whole: an extent
    // of 1 becomes a size of 2.
    return Bounds(Vector3(c.x, c.y, c.z), Vector3(e.x, e.y, e.z) * 2.0f);
}

void Mesh::set_bounds(const Bounds& value) const
{
    const Vector3& c = value.get_center();
    // Extents are already half the size, so this direction needs no factor.
    const Vector3& e = value.get_extents();
    Native().SetBounds(AABB(Vector3f(c.x, c.y, c.z), Vector3f(e.x, e.y, e.z)));
}

bool Mesh::FillFromStreams(const std::vector<Vector3>& positions, const std::vector<Color32>& colors,
                           const std::vector<Vector2>& uv0, const std::vector<Vector2>& uv1,
                           const std::vector<Vector3>& normals, const std::vector<Vector4>& tangents,
                           const std::vector<int>& indices) const
{
    ::Mesh& mesh = Native();
    const size_t n = positions.size();
    // All six arrays must be present with one element per position. A mismatch returns false
    // without a log entry and before the mesh is touched.
    if (!mesh.CanAccessFromScript() || n == 0 || colors.size() != n || uv0.size() != n || uv1.size() != n ||
        normals.size() != n || tangents.size() != n)
        return false;
    // Each row tells the engine how to read one script array in place: channel, number format,
    // components per vertex and first element. Format and component count must match the element
    // type, for example three floats for a Vector3.
    const ::Mesh::StreamSource sources[] = {
        {kShaderChannelVertex, kChannelFormatFloat, 3, positions.data()},
        {kShaderChannelColor, kChannelFormatColor, 4, colors.data()},
        {kShaderChannelTexCoord0, kChannelFormatFloat, 2, uv0.data()},
        {kShaderChannelTexCoord1, kChannelFormatFloat, 2, uv1.data()},
        {kShaderChannelNormal, kChannelFormatFloat, 3, normals.data()},
        {kShaderChannelTangent, kChannelFormatFloat, 4, tangents.data()},
    };
    ::Mesh::PositionBox box;
    // The 6 is the number of rows in sources and has to change with them. The call also fills box,
    // which the bounds step below depends on.
    if (!mesh.SetVertexStreams(static_cast<uint32_t>(n), sources, 6, box))
        return false;
    // SetTriangles: its sub-mesh's box is left to the recalculation right after.
    const bool set =
        mesh.SetIndicesComplex(AsIndices(indices), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles,
                               ::Mesh::kRebuildCollisionTriangles | ::Mesh::kDontRecalculateBounds);
    // RecalculateBounds, with the positions' box folded while they went in; indices that name
    // every vertex (as a helper's quads do) have that box too, so they need not gather them.
    const bool namesEveryVertex = set && NamesEveryVertex(indices, static_cast<uint32_t>(n));
    // Must follow the index call, which was told to leave the bounds alone. The sub-mesh gets the
    // whole box only if the indices were accepted and reach every vertex: with four vertices and
    // the single triangle 0 1 2, vertex 3 could lie outside the sub-mesh's true box, so null is
    // passed.
    mesh.SetFoldedBounds(box, namesEveryVertex ? &box : nullptr);
    return true;
}

namespace
{
// The quads' triangles into a mesh just given count packed vertices, and its bounds: quads name
// every vertex, so the sub-mesh's box is the whole one.
void SetQuadIndices(::Mesh& mesh, size_t count, const ::Mesh::PositionBox& box)
{
    // The quads' triangles, in a list kept for the next fill.
    static thread_local std::vector<uint32_t> indices;
    // The callers have already refused a count that is not a multiple of four, so nothing is
    // dropped here.
    const size_t quads = count / 4;
    // Quad q has the same six indices whatever the total, so a list made for a larger mesh serves
    // a smaller one through its first part.
    if (indices.size() < quads * 6)
    {
        // The quads already written. Going from 2 quads to 3 gives from = 2 and writes just 8 9 10
        // 10 11 8 at position 12.
        const size_t from = indices.size() / 6;
        indices.resize(quads * 6);
        for (size_t q = from; q < quads; ++q)
        {
            const uint32_t s = static_cast<uint32_t>(q * 4);
            const uint32_t six[6] = {s, s + 1, s + 2, s + 2, s + 3, s};
            std::memcpy(indices.data() + q * 6, six, sizeof(six));
        }
    }
    // The length comes from this mesh's quads, not from the list, which may be longer after an
    // earlier fill.
    const bool set = mesh.SetIndicesComplex(indices.data(), static_cast<uint32_t>(quads * 6), 0, kPrimitiveTriangles,
                                            ::Mesh::kRebuildCollisionTriangles | ::Mesh::kDontRecalculateBounds);
    mesh.SetFoldedBounds(box, set ? &box : nullptr);
}
} // namespace

bool Mesh::FillFromPackedQuads(const void* vertices, size_t count, const float* folded) const
{
    ::Mesh& mesh = Native();
    // The limit is tested on the size_t value, before the count is narrowed to 32 bits. Refusals
    // are silent and leave the mesh as it was.
    if (!mesh.CanAccessFromScript() || count == 0 || count % 4 != 0 || count >= ::Mesh::kMaxSupportedVertexCount)
        return false;
    ::Mesh::PositionBox box;
    // A caller that already knows the box passes six floats, the low corner in 0 to 2 and the high
    // corner in 3 to 5. Otherwise box is still unset here, and the flag in the next call tells the
    // engine that.
    if (folded != nullptr)
    {
        std::memcpy(box.lo, folded, sizeof(box.lo));
        std::memcpy(box.hi, folded + 3, sizeof(box.hi));
    }
    if (!mesh.SetPackedUIVertices(static_cast<uint32_t>(count), vertices, box, folded != nullptr))
        return false;
    SetQuadIndices(mesh, count, box);
    return true;
}

bool Mesh::FillFromPackedQuads(PackedQuadWriter write, void* context, size_t count) const
{
    ::Mesh& mesh = Native();
    if (write == nullptr || !mesh.CanAccessFromScript() || count == 0 || count % 4 != 0 ||
        count >= ::Mesh::kMaxSupportedVertexCount)
        return false;
    // The engine's callback carries one pointer, but the writer needs its function and its own
    // context, so both travel in this record. It lives on this stack frame and is valid only until
    // the function returns.
    struct Forward
    {
        PackedQuadWriter write;
        void* context;
    } forward{write, context};
    // Captures nothing and gets its state through f. It adapts the script side's six floats to the
    // engine's box.
    const ::Mesh::PackedUIWriter into = [](void* f, uint8_t* to, uint32_t n, ::Mesh::PositionBox& box)
    {
        const Forward& w = *static_cast<const Forward*>(f);
        // Not initialised: the writer has to set all six values, low corner first, as they become
        // the mesh's bounds.
        float corners[6];
        w.write(w.context, to, n, corners);
        std::memcpy(box.lo, corners, sizeof(box.lo));
        std::memcpy(box.hi, corners + 3, sizeof(box.hi));
    };
    ::Mesh::PositionBox box;
    // The writer runs on behalf of this call, and box must be set before the triangles and bounds
    // are made from it.
    if (!mesh.SetPackedUIVertices(static_cast<uint32_t>(count), into, &forward, box))
        return false;
    SetQuadIndices(mesh, count, box);
    return true;
}

// ---- Indices and sub-meshes ----

std::vector<int> Mesh::get_triangles() const
{
    ::Mesh& mesh = Native();
    if (!Readable(mesh, "access triangles"))
        return {};
    std::vector<uint32_t> all;
    mesh.GetTriangles(all);
    return ToScript(all);
}

void Mesh::set_triangles(const std::vector<int>& value) const
{
    ::Mesh& mesh = Native();
    if (!Readable(mesh, "access triangles"))
        return;
    // Reduces the mesh to one sub-mesh first, because the whole list goes into sub-mesh 0 and
    // triangles left in others would still be drawn.
    mesh.SetSubMeshCount(1, true);
    mesh.SetIndices(AsIndices(value), static_cast<uint32_t>(value.size()), 0, kPrimitiveTriangles);
}

std::vector<int> Mesh::GetTriangles(int submesh) const
{
    ::Mesh& mesh = Native();
    if (!Readable(mesh, "call GetTriangles()"))
        return {};
    std::vector<uint32_t> out;
    mesh.GetTriangles(out, submesh);
    return ToScript(out);
}

void Mesh::SetTriangles(const std::vector<int>& triangles, int submesh) const
{
    SetTriangles(&triangles, submesh);
}

void Mesh::SetTriangles(const std::vector<int>* list, int submesh) const
{
    ::Mesh& mesh = Native();
    if (!Readable(mesh, "call SetTriangles()"))
        return;
    // Lets a null list take the same path as an empty one, as zero indices. Being static, it costs
    // no construction per call.
    static const std::vector<int> kNone;
    const std::vector<int>& indices = list != nullptr ? *list : kNone;
    mesh.SetIndices(AsIndices(indices), static_cast<uint32_t>(indices.size()), submesh, kPrimitiveTriangles);
}

std::vector<int> Mesh::GetIndices(int submesh) const
{
    ::Mesh& mesh = Native();
    if (!Readable(mesh, "call GetIndices()"))
        return {};
    std::vector<uint32_t> out;
    mesh.GetIndices(out, submesh);
    return ToScript(out);
}

void Mesh::SetIndices(const std::vector<int>& indices, MeshTopology topology, int submesh) const
{
    ::Mesh& mesh = Native();
    // The cast goes by number, so MeshTopology and the engine's primitive type must keep the same
    // values; GetTopology relies on this in the other direction.
    if (Readable(mesh, "call SetIndices()"))
        mesh.SetIndices(AsIndices(indices), static_cast<uint32_t>(indices.size()), submesh,
                        static_cast<GfxPrimitiveType>(topology));
}

MeshTopology Mesh::GetTopology(int submesh) const
{
    ::Mesh& mesh = Native();
    // The index is tested before GetSubMesh is called. A bad one is logged and answered with
    // Triangles, so a caller cannot tell it from a real triangle sub-mesh by the result alone.
    if (submesh < 0 || submesh >= mesh.GetSubMeshCount())
    {
        ErrorStringObject("Failed getting topology. Submesh index is out of bounds.", mesh.GetInstanceID());
        return MeshTopology::Triangles;
    }
    return static_cast<MeshTopology>(mesh.GetSubMesh(submesh).topology);
}

int Mesh::get_subMeshCount() const
{
    return Native().GetSubMeshCount();
}

void Mesh::set_subMeshCount(int value) const
{
    ::Mesh& mesh = Native();
    // A negative count is logged and ignored, whereas one above the limit below raises.
    if (value < 0)
    {
        ErrorStringObject("subMeshCount can't be set to negative value", mesh.GetInstanceID());
        return;
    }
    // The sub-mesh records are made at once: a count near the int limit would ask for tens of
    // gigabytes. Far more sub-meshes than any mesh draws (each is a draw of its own) still pass.
    if (value > kMaxScriptSubMeshCount)
        throw System::ArgumentException(
            Format("subMeshCount %d is more than the %d sub-meshes a mesh can hold.", value, kMaxScriptSubMeshCount));
    mesh.SetSubMeshCount(value, true);
}

void Mesh::CombineMeshes(const std::vector<CombineInstance>* combine, bool mergeSubMeshes, bool useMatrices) const
{
    ::Mesh& target = Native();
    CombineInstances records;
    if (combine != nullptr)
    {
        records.reserve(combine->size());
        for (const CombineInstance& in : *combine)
        {
            ::CombineInstance record;
            // Id 0, or an id that is not a mesh, gives a record with a null mesh. The record is
            // still added, so the engine's list keeps the order and length of the script's.
            record.mesh =
                in.meshInstanceID != 0 ? dynamic_cast<::Mesh*>(::Object::IDToPointer(in.meshInstanceID)) : nullptr;
            record.subMeshIndex = in.subMeshIndex;
            // Both matrices are sixteen floats in column order, so the bytes can be copied as they
            // stand.
            std::memcpy(record.transform.m_Data, &in.transform, sizeof(record.transform.m_Data));
            records.push_back(record);
        }
    }
    ::CombineMeshes(records, target, mergeSubMeshes, useMatrices);
}

// ---- Skin ----

std::vector<BoneWeight> Mesh::get_boneWeights() const
{
    const std::vector<BoneInfluence>& skin = Native().GetBoneWeights();
    std::vector<BoneWeight> out;
    out.reserve(skin.size());
    // Converts record by record through a bit-exact copy, so no weight is rounded or renormalised
    // on the way out.
    for (const BoneInfluence& influence : skin)
        out.push_back(std::bit_cast<BoneWeight>(influence));
    return out;
}

void Mesh::set_boneWeights(const std::vector<BoneWeight>& value) const
{
    std::vector<BoneInfluence> native;
    native.reserve(value.size());
    for (const BoneWeight& weight : value)
        native.push_back(std::bit_cast<BoneInfluence>(weight));
    // The engine gets null and 0 for an empty array.
    Native().SetBoneWeights(DataOf(&native), static_cast<uint32_t>(native.size()));
}

std::vector<Matrix4x4> Mesh::get_bindposes() const
{
    const std::vector<Matrix4x4f>& poses = Native().GetBindposes();
    return ToScriptArray(poses);
}

void Mesh::set_bindposes(const std::vector<Matrix4x4>& value) const
{
    // Converted into a named local, so the pointer passed below stays valid throughout the call.
    const std::vector<Matrix4x4f> native = ToNativeArray(value);
    Native().SetBindposes(DataOf(&native), static_cast<uint32_t>(native.size()));
}

// ---- Blend shapes ----

namespace
{
const char* const kShapeIndexError = "Blend shape index out of range.";
const char* const kFrameIndexError = "Blend shape frame index out of range.";

const BlendShapeChannel& ChannelOrRaise(const ::Mesh& mesh, int shapeIndex)
{
    const std::vector<BlendShapeChannel>& channels = mesh.GetBlendShapeData().channels;
    // The negative test comes first, because the cast would turn -1 into a huge size. The
    // reference returned points into the mesh's own channel list and holds only until that list
    // changes.
    if (shapeIndex < 0 || static_cast<size_t>(shapeIndex) >= channels.size())
        throw System::ArgumentException(kShapeIndexError);
    return channels[static_cast<size_t>(shapeIndex)];
}

// The frame's place in the shape list; raises for a frame outside the channel or the lists.
size_t FrameOrRaise(const ::Mesh& mesh, const BlendShapeChannel& channel, int frameIndex)
{
    const BlendShapeData& data = mesh.GetBlendShapeData();
    if (frameIndex < 0 || frameIndex >= channel.frameCount)
        throw System::ArgumentException(kFrameIndexError);
    // The frames of all channels share one list, and channel.frameIndex is where this channel's
    // begin. With frameIndex 3 and frameCount 2, frame 1 is at place 4 and frame 2 has already
    // been refused.
    const size_t at = static_cast<size_t>(channel.frameIndex) + static_cast<size_t>(frameIndex);
    // Stored data is taken as it is: a channel whose range leaves the lists has no such frame.
    if (channel.frameIndex < 0 || at >= data.shapes.size() || at >= data.fullWeights.size())
        throw System::ArgumentException(kFrameIndexError);
    return at;
}

bool SizeFits(const std::vector<Vector3>* list, uint32_t n, bool optional)
{
    // A missing list passes only where it is optional, but one that is given must have exactly n
    // elements in either case.
    return list == nullptr ? optional : list->size() == n;
}
} // namespace

int Mesh::get_blendShapeCount() const
{
    return static_cast<int>(Native().GetBlendShapeData().channels.size());
}

int Mesh::GetBlendShapeIndex(const std::string& name) const
{
    return GetChannelIndex(Native().GetBlendShapeData(), name);
}

std::string Mesh::GetBlendShapeName(int shapeIndex) const
{
    // The name is copied into the returned string, so it does not depend on the mesh's channel
    // list afterwards.
    return ChannelOrRaise(Native(), shapeIndex).name;
}

int Mesh::GetBlendShapeFrameCount(int shapeIndex) const
{
    return ChannelOrRaise(Native(), shapeIndex).frameCount;
}

float Mesh::GetBlendShapeFrameWeight(int shapeIndex, int frameIndex) const
{
    ::Mesh& mesh = Native();
    // The place was tested against both the shape list and the weight list, so it can index either
    // one.
    const size_t at = FrameOrRaise(mesh, ChannelOrRaise(mesh, shapeIndex), frameIndex);
    return mesh.GetBlendShapeData().fullWeights[at];
}

void Mesh::GetBlendShapeFrameVertices(int shapeIndex, int frameIndex, std::vector<Vector3>* deltaVertices,
                                      std::vector<Vector3>* deltaNormals, std::vector<Vector3>* deltaTangents) const
{
    ::Mesh& mesh = Native();
    const size_t at = FrameOrRaise(mesh, ChannelOrRaise(mesh, shapeIndex), frameIndex);
    const uint32_t n = mesh.GetVertexCount();
    // Tested before anything is written, so the script's arrays are unchanged when this raises.
    // They are not resized here; the script must size them, and only normals and tangents may be
    // left out.
    if (!SizeFits(deltaVertices, n, false) || !SizeFits(deltaNormals, n, true) || !SizeFits(deltaTangents, n, true))
        throw System::ArgumentException("GetBlendShapeFrameVertices() output arrays size must match mesh vertex count");
    const BlendShapeData& data = mesh.GetBlendShapeData();
    // Filled as the engine's vectors, then copied into the arrays the script asked for.
    std::vector<Vector3f> vertices(deltaVertices != nullptr ? n : 0);
    // An array that was not asked for gets a buffer of length zero, and the lambda below passes
    // null in its place.
    std::vector<Vector3f> normals(deltaNormals != nullptr ? n : 0);
    std::vector<Vector3f> tangents(deltaTangents != nullptr ? n : 0);
    auto out = [](std::vector<Vector3>* v, std::vector<Vector3f>& native)
    { return v != nullptr ? native.data() : nullptr; };
    // data.vertices holds the deltas of all shapes together, and data.shapes[at] picks the frame's
    // part of them.
    GetBlendShapeVertices(out(deltaVertices, vertices), out(deltaNormals, normals), out(deltaTangents, tangents),
                          data.vertices, data.shapes[at], n);
    // The size test above guarantees room for n elements, so the copy can write straight into the
    // script's array.
    if (deltaVertices != nullptr)
        CopyToScript(vertices.data(), n, deltaVertices->data());
    if (deltaNormals != nullptr)
        CopyToScript(normals.data(), n, deltaNormals->data());
    if (deltaTangents != nullptr)
        CopyToScript(tangents.data(), n, deltaTangents->data());
}

void Mesh::ClearBlendShapes() const
{
    ::Mesh& mesh = Native();
    ::ClearBlendShapes(mesh.GetWritableBlendShapeData());
}

void Mesh::AddBlendShapeFrame(const std::string& shapeName, float frameWeight,
                              const std::vector<Vector3>* deltaVertices, const std::vector<Vector3>* deltaNormals,
                              const std::vector<Vector3>* deltaTangents) const
{
    ::Mesh& mesh = Native();
    const uint32_t n = mesh.GetVertexCount();
    // Vertex deltas are required and the other two optional. This precedes the request for
    // writable data, so a wrong size raises first.
    if (!SizeFits(deltaVertices, n, false) || !SizeFits(deltaNormals, n, true) || !SizeFits(deltaTangents, n, true))
        throw System::ArgumentException("AddBlendShape() input arrays size must match mesh vertex count");
    BlendShapeData& data = mesh.GetWritableBlendShapeData();
    // A channel's frames are one unbroken run in the shared list, so a frame can be added only to
    // the last channel or to a new one. With channels A and B, B or an unused name C is accepted
    // and A raises.
    const int found = GetChannelIndex(data, shapeName);
    const int last = static_cast<int>(data.channels.size()) - 1;
    if (found >= 0 && found != last)
        throw System::ArgumentException("Blend shape name already exists");
    // The second test matters for a mesh without channels: last is then -1, and a negative found
    // must not lead to back() on an empty list.
    if (found == last && found >= 0)
    {
        const BlendShapeChannel& channel = data.channels.back();
        // Place of the channel's newest frame: start 3 with 2 frames gives 3 + 2 - 1 = 4.
        const size_t lastFrame = static_cast<size_t>(channel.frameIndex + channel.frameCount - 1);
        // Weights must strictly rise: after 50, another 50 raises and 60 passes. Writing it as a
        // negated greater-than also refuses NaN, which a plain less-or-equal test would let
        // through.
        if (lastFrame < data.fullWeights.size() && !(frameWeight > data.fullWeights[lastFrame]))
            throw System::ArgumentException("Blend shape frame weight must be greather than previous frame weight");
    }
    const std::vector<Vector3f> vertices = NativeCopy(deltaVertices);
    const std::vector<Vector3f> normals = NativeCopy(deltaNormals);
    const std::vector<Vector3f> tangents = NativeCopy(deltaTangents);
    // Goes by the script's pointer, not by the copy, so a list that was left out reaches the
    // engine as null.
    auto in = [](const std::vector<Vector3>* v, const std::vector<Vector3f>& native)
    { return v != nullptr ? native.data() : nullptr; };
    ::AddBlendShapeFrame(data, shapeName, frameWeight, in(deltaVertices, vertices), in(deltaNormals, normals),
                         in(deltaTangents, tangents), n);
}

void Mesh::Register()
{
    // Ties the script class to MeshObject as its C++ type, places it under Object and seals it
    // against derived classes.
    EngineClassBuilder("OrvaneEngine", "Mesh").Parent(EngineClass("Object")).Sealed().CppType<MeshObject>();
}
} // namespace OrvaneEngine
