#include "scripting-api/UI/VertexHelper.h"

#include "Runtime/TextRendering/ScriptingTextGenerator.h"
#include "Runtime/UI/UIVertex.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/UI/ListPool.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>

#include "Runtime/Graphics/Mesh/PositionFold.h"
#endif

namespace OrvaneEngine::UI
{
namespace
{
const char* const kTooManyVertices = "Mesh can not have more than 65000 vertices";
constexpr float kInfinity = std::numeric_limits<float>::infinity();
} // namespace

VertexHelper::VertexHelper()
    : m_Positions(ListPool<Vector3>::Get()), m_Colors(ListPool<Color32>::Get()), m_Uv0S(ListPool<Vector2>::Get()),
      m_Uv1S(ListPool<Vector2>::Get()), m_Normals(ListPool<Vector3>::Get()), m_Tangents(ListPool<Vector4>::Get()),
      m_Indices(ListPool<int>::Get())
{
}

VertexHelper::VertexHelper(const Mesh& mesh) : VertexHelper()
{
    *m_Positions = mesh.get_vertices();
    *m_Colors = mesh.get_colors32();
    *m_Uv0S = mesh.get_uv();
    *m_Uv1S = mesh.get_uv2();
    *m_Normals = mesh.get_normals();
    *m_Tangents = mesh.get_tangents();
    *m_Indices = mesh.GetIndices(0);
    // A mesh missing a stream still gives six streams of one length.
    const size_t n = m_Positions->size();
    m_Colors->resize(n, Color32(255, 255, 255, 255));
    m_Uv0S->resize(n);
    m_Uv1S->resize(n);
    m_Normals->resize(n, defaultNormal);
    m_Tangents->resize(n, defaultTangent);
}

VertexHelper::~VertexHelper()
{
    if (m_Positions)
        Dispose();
}

void VertexHelper::Dispose()
{
    CheckAlive();
    DropLent();
    m_Packed.clear();
    ListPool<Vector3>::Release(m_Positions);
    ListPool<Color32>::Release(m_Colors);
    ListPool<Vector2>::Release(m_Uv0S);
    ListPool<Vector2>::Release(m_Uv1S);
    ListPool<Vector3>::Release(m_Normals);
    ListPool<Vector4>::Release(m_Tangents);
    ListPool<int>::Release(m_Indices);
    m_Positions = nullptr;
    m_Colors = nullptr;
    m_Uv0S = m_Uv1S = nullptr;
    m_Normals = nullptr;
    m_Tangents = nullptr;
    m_Indices = nullptr;
}

void VertexHelper::CheckAlive() const
{
    if (!m_Positions)
        throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
}

void VertexHelper::CheckVertex(int i) const
{
    CheckAlive();
    Unpack();
    if (i < 0 || static_cast<size_t>(i) >= m_Positions->size())
        throw System::IndexOutOfRangeException("Index was out of range. Must be non-negative and less than the "
                                               "size of the collection.");
}

void VertexHelper::Clear()
{
    CheckAlive();
    DropLent();
    m_Packed.clear();
    m_Positions->clear();
    m_Colors->clear();
    m_Uv0S->clear();
    m_Uv1S->clear();
    m_Normals->clear();
    m_Tangents->clear();
    m_Indices->clear();
}

int VertexHelper::get_currentVertCount() const
{
    CheckAlive();
    if (m_Lent.owner != nullptr)
        return static_cast<int>(m_Lent.count);
    return static_cast<int>(m_Packed.empty() ? m_Positions->size() : m_Packed.size());
}

int VertexHelper::get_currentIndexCount() const
{
    CheckAlive();
    if (m_Lent.owner != nullptr)
        return static_cast<int>(m_Lent.count / 4 * 6);
    return static_cast<int>(m_Packed.empty() ? m_Indices->size() : m_Packed.size() / 4 * 6);
}

void VertexHelper::AddVert(const Vector3& position, const Color32& color, const Vector2& uv0, const Vector2& uv1,
                           const Vector3& normal, const Vector4& tangent)
{
    CheckAlive();
    Unpack();
    m_Positions->push_back(position);
    m_Colors->push_back(color);
    m_Uv0S->push_back(uv0);
    m_Uv1S->push_back(uv1);
    m_Normals->push_back(normal);
    m_Tangents->push_back(tangent);
}

void VertexHelper::AddVert(const Vector3& position, const Color32& color, const Vector2& uv0)
{
    AddVert(position, color, uv0, Vector2(), defaultNormal, defaultTangent);
}

void VertexHelper::AddVert(const UIVertex& v)
{
    AddVert(v.position, v.color, v.uv0, v.uv1, v.normal, v.tangent);
}

void VertexHelper::AddTriangle(int idx0, int idx1, int idx2)
{
    CheckAlive();
    Unpack();
    m_Indices->push_back(idx0);
    m_Indices->push_back(idx1);
    m_Indices->push_back(idx2);
}

void VertexHelper::AddUIVertexQuad(const UIVertex (&verts)[4])
{
    const int start = get_currentVertCount();
    for (const UIVertex& v : verts)
        AddVert(v);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

namespace
{
// The fields of either vertex type, as the script vertex holds them.
Vector3 PositionOf(const UIVertex& v)
{
    return v.position;
}
Vector3 PositionOf(const ::UI::UIVertex& v)
{
    return Vector3(v.position[0], v.position[1], v.position[2]);
}
Color32 ColorOf(const UIVertex& v)
{
    return v.color;
}
Color32 ColorOf(const ::UI::UIVertex& v)
{
    return Color32(v.color.r, v.color.g, v.color.b, v.color.a);
}
Vector2 Uv0Of(const UIVertex& v)
{
    return v.uv0;
}
Vector2 Uv0Of(const ::UI::UIVertex& v)
{
    return Vector2(v.uv0[0], v.uv0[1]);
}
Vector2 Uv1Of(const UIVertex& v)
{
    return v.uv1;
}
Vector2 Uv1Of(const ::UI::UIVertex& v)
{
    return Vector2(v.uv1[0], v.uv1[1]);
}
Vector3 NormalOf(const UIVertex& v)
{
    return v.normal;
}
Vector3 NormalOf(const ::UI::UIVertex& v)
{
    return Vector3(v.normal[0], v.normal[1], v.normal[2]);
}
Vector4 TangentOf(const UIVertex& v)
{
    return v.tangent;
}
Vector4 TangentOf(const ::UI::UIVertex& v)
{
    return Vector4(v.tangent[0], v.tangent[1], v.tangent[2], v.tangent[3]);
}

// Both vertex types lay their fields out alike: position, normal, colour, uv0, uv1, tangent.
template<class Vertex>
constexpr bool kPackedLikeTheStreams =
    sizeof(Vertex) == 60 && offsetof(Vertex, position) == 0 && offsetof(Vertex, normal) == 12 &&
    offsetof(Vertex, color) == 24 && offsetof(Vertex, uv0) == 28 && offsetof(Vertex, uv1) == 36 &&
    offsetof(Vertex, tangent) == 44;
static_assert(sizeof(Vector3) == 12 && sizeof(Color32) == 4 && sizeof(Vector2) == 8 && sizeof(Vector4) == 16,
              "the streams hold packed fields");

struct StreamsAt
{
    Vector3* positions;
    Color32* colors;
    Vector2* uv0s;
    Vector2* uv1s;
    Vector3* normals;
    Vector4* tangents;
};

// One vertex as the plain loop writes it: moved (y negated) when asked, scaled, then offset.
template<class Vertex>
inline void CopyVertex(const Vertex& v, float positionScale, const Vector2* offset, const Vector3* move,
                       const StreamsAt& to, size_t i)
{
    Vector3 p = PositionOf(v);
    if (move != nullptr)
        p = Vector3(p.x + move->x, -(p.y + move->y), p.z + move->z);
    p = p * positionScale;
    if (offset != nullptr)
    {
        p.x += offset->x;
        p.y += offset->y;
    }
    to.positions[i] = p;
    to.colors[i] = ColorOf(v);
    to.uv0s[i] = Uv0Of(v);
    to.uv1s[i] = Uv1Of(v);
    to.normals[i] = NormalOf(v);
    to.tangents[i] = TangentOf(v);
}

#if defined(__SSE2__)
// Every vertex but the last, four lanes at a time. A position or normal goes out as four lanes
// whose fourth lands on the next vertex's first field, which that vertex then writes: so each
// vertex costs four loads and six stores. The lanes take the plain loop's single-precision steps
// one for one (the fourth lane's result is never kept), and z gets -0 added for the offset, which
// leaves every value, -0 included, as it was.
template<bool kMove, bool kOffset>
void CopyAllButLast(const unsigned char* from, size_t count, float positionScale, const Vector2& by,
                    const Vector3& move, const StreamsAt& to)
{
    const __m128 scale = _mm_set1_ps(positionScale);
    const __m128 moveBy = _mm_setr_ps(move.x, move.y, move.z, 0.0f);
    const __m128 flipY = _mm_setr_ps(0.0f, -0.0f, 0.0f, 0.0f);
    const __m128 offsetBy = _mm_setr_ps(by.x, by.y, -0.0f, -0.0f);
    float* positions = reinterpret_cast<float*>(to.positions);
    float* normals = reinterpret_cast<float*>(to.normals);
    for (size_t i = 0; i + 1 < count; ++i, from += 60, positions += 3, normals += 3)
    {
        __m128 p = _mm_loadu_ps(reinterpret_cast<const float*>(from));
        const __m128 normalAndColor = _mm_loadu_ps(reinterpret_cast<const float*>(from + 12));
        const __m128 uvs = _mm_loadu_ps(reinterpret_cast<const float*>(from + 28));
        const __m128 tangent = _mm_loadu_ps(reinterpret_cast<const float*>(from + 44));
        if constexpr (kMove)
            p = _mm_xor_ps(_mm_add_ps(p, moveBy), flipY);
        p = _mm_mul_ps(p, scale);
        if constexpr (kOffset)
            p = _mm_add_ps(p, offsetBy);
        _mm_storeu_ps(positions, p);
        _mm_storeu_ps(normals, normalAndColor);
        const int color = _mm_cvtsi128_si32(_mm_shuffle_epi32(_mm_castps_si128(normalAndColor), 3));
        std::memcpy(static_cast<void*>(to.colors + i), &color, sizeof(color));
        _mm_storel_pi(reinterpret_cast<__m64*>(to.uv0s + i), uvs);
        _mm_storeh_pi(reinterpret_cast<__m64*>(to.uv1s + i), uvs);
        _mm_storeu_ps(reinterpret_cast<float*>(to.tangents + i), tangent);
    }
}

// Each vertex placed as the streams' copy places it, and packed: the position's lanes take the
// same single-precision steps, the normal's first component beside them keeps its bits, and
// every other byte goes over as it is (four loads and four stores a vertex). The positions are
// folded into the box from the registers they are stored from, as the mesh folds them from its
// block: in runs of 128 vertices, vertex i of a run into accumulator pair i % 4, each run's
// pairs joined into the box the next run starts from, so the corners (and which zero of two
// signs each keeps) come out with the same bits.
template<bool kMove, bool kOffset>
void PackRun(const unsigned char* from, size_t count, float positionScale, const Vector2& by, const Vector3& move,
             unsigned char* to, float lo[3], float hi[3])
{
    const __m128 scale = _mm_set1_ps(positionScale);
    const __m128 moveBy = _mm_setr_ps(move.x, move.y, move.z, 0.0f);
    const __m128 flipY = _mm_setr_ps(0.0f, -0.0f, 0.0f, 0.0f);
    const __m128 offsetBy = _mm_setr_ps(by.x, by.y, -0.0f, -0.0f);
    constexpr size_t kRun = 128;
    for (size_t first = 0; first < count; first += kRun)
    {
        const size_t n = std::min(kRun, count - first);
        __m128 mn[4], mx[4];
        mn[0] = _mm_setr_ps(lo[0], lo[1], lo[2], 0.0f);
        mx[0] = _mm_setr_ps(hi[0], hi[1], hi[2], 0.0f);
        mn[1] = mn[2] = mn[3] = mn[0];
        mx[1] = mx[2] = mx[3] = mx[0];
        const auto one = [&](int k)
        {
            // The placed position's spare fourth lane is stored and then overwritten by the
            // untouched bytes after the position, stored after it; the box reads lanes 0-2 only.
            const __m128 word = _mm_loadu_ps(reinterpret_cast<const float*>(from));
            const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(from + 12));
            const __m128 c = _mm_loadu_ps(reinterpret_cast<const float*>(from + 28));
            const __m128 d = _mm_loadu_ps(reinterpret_cast<const float*>(from + 44));
            __m128 p = word;
            if constexpr (kMove)
                p = _mm_xor_ps(_mm_add_ps(p, moveBy), flipY);
            p = _mm_mul_ps(p, scale);
            if constexpr (kOffset)
                p = _mm_add_ps(p, offsetBy);
            const __m128 placed = p;
            _mm_storeu_ps(reinterpret_cast<float*>(to), placed);
            _mm_storeu_ps(reinterpret_cast<float*>(to + 12), b);
            _mm_storeu_ps(reinterpret_cast<float*>(to + 28), c);
            _mm_storeu_ps(reinterpret_cast<float*>(to + 44), d);
            mn[k] = _mm_min_ps(placed, mn[k]);
            mx[k] = _mm_max_ps(placed, mx[k]);
            from += 60;
            to += 60;
        };
        size_t i = 0;
        for (; i + 4 <= n; i += 4)
        {
            one(0);
            one(1);
            one(2);
            one(3);
        }
        // The mesh's fold takes a run's last few, past its fours, into the first pair.
        for (; i < n; ++i)
            one(0);
        StoreFoldedBox(mn, mx, lo, hi);
    }
}

void PackRun(const unsigned char* from, size_t count, float positionScale, const Vector2* offset, const Vector3* move,
             unsigned char* to, float lo[3], float hi[3])
{
    const Vector2 by = offset != nullptr ? *offset : Vector2();
    const Vector3 moveBy = move != nullptr ? *move : Vector3();
    if (move != nullptr && offset != nullptr)
        PackRun<true, true>(from, count, positionScale, by, moveBy, to, lo, hi);
    else if (move != nullptr)
        PackRun<true, false>(from, count, positionScale, by, moveBy, to, lo, hi);
    else if (offset != nullptr)
        PackRun<false, true>(from, count, positionScale, by, moveBy, to, lo, hi);
    else
        PackRun<false, false>(from, count, positionScale, by, moveBy, to, lo, hi);
}
#endif
} // namespace

template<class Vertex>
void VertexHelper::AppendQuads(const Vertex* verts, int quadCount, float positionScale, const Vector2* offset,
                               const Vector3* move)
{
    CheckAlive();
    if (quadCount <= 0)
        return;
    SettleLent();
#if defined(__SSE2__)
    if constexpr (kPackedLikeTheStreams<Vertex>)
    {
        if (m_Positions->empty() && m_Indices->empty())
        {
            const size_t count = static_cast<size_t>(quadCount) * 4;
            const size_t at = m_Packed.size();
            float box[6] = {kInfinity, kInfinity, kInfinity, -kInfinity, -kInfinity, -kInfinity};
            PackRun(reinterpret_cast<const unsigned char*>(verts), count, positionScale, offset, move,
                    reinterpret_cast<unsigned char*>(m_Packed.Extend(count)), box, box + 3);
            // Only the first quads' runs start where the mesh's do; quads appended after them
            // leave the mesh to fold the whole block itself.
            m_PackedBoxValid = at == 0;
            std::memcpy(m_PackedBox, box, sizeof(box));
            return;
        }
    }
#endif
    Unpack();
    AppendQuadsToStreams(verts, quadCount, positionScale, offset, move);
}

void VertexHelper::Unpack() const
{
    SettleLent();
    if (m_Packed.empty())
        return;
    // The positions were placed when packed: scaled by 1 with no offset, every value (a NaN
    // already quieted by the placing) goes over as it is.
    const_cast<VertexHelper*>(this)->AppendQuadsToStreams(m_Packed.data(), static_cast<int>(m_Packed.size() / 4), 1.0f,
                                                          nullptr, nullptr);
    m_Packed.clear();
}

template<class Vertex>
void VertexHelper::AppendQuadsToStreams(const Vertex* verts, int quadCount, float positionScale, const Vector2* offset,
                                        const Vector3* move)
{
    const size_t count = static_cast<size_t>(quadCount) * 4;
    const int start = static_cast<int>(m_Positions->size());
    // One pass over the source writes all six streams: each vertex is read once, while it is
    // in the cache, with the quad-by-quad arithmetic.
    auto grow = [count](auto& stream)
    {
        const size_t at = stream.size();
        stream.resize(at + count);
        return stream.data() + at;
    };
    StreamsAt to;
    to.positions = grow(*m_Positions);
    to.colors = grow(*m_Colors);
    to.uv0s = grow(*m_Uv0S);
    to.uv1s = grow(*m_Uv1S);
    to.normals = grow(*m_Normals);
    to.tangents = grow(*m_Tangents);
    size_t done = 0;
#if defined(__SSE2__)
    if constexpr (kPackedLikeTheStreams<Vertex>)
    {
        const unsigned char* from = reinterpret_cast<const unsigned char*>(verts);
        const Vector2 by = offset != nullptr ? *offset : Vector2();
        const Vector3 moveBy = move != nullptr ? *move : Vector3();
        if (move != nullptr && offset != nullptr)
            CopyAllButLast<true, true>(from, count, positionScale, by, moveBy, to);
        else if (move != nullptr)
            CopyAllButLast<true, false>(from, count, positionScale, by, moveBy, to);
        else if (offset != nullptr)
            CopyAllButLast<false, true>(from, count, positionScale, by, moveBy, to);
        else
            CopyAllButLast<false, false>(from, count, positionScale, by, moveBy, to);
        // The last vertex has no neighbour to take the spare lanes.
        done = count - 1;
    }
#endif
    for (size_t i = done; i < count; ++i)
        CopyVertex(verts[i], positionScale, offset, move, to, i);
    const size_t firstIndex = m_Indices->size();
    m_Indices->resize(firstIndex + static_cast<size_t>(quadCount) * 6);
    int* index = m_Indices->data() + firstIndex;
    int q = 0;
#if defined(__SSE2__)
    // Two quads' twelve indices are three rows of four, each eight more than two quads before.
    __m128i rowA = _mm_setr_epi32(start, start + 1, start + 2, start + 2);
    __m128i rowB = _mm_setr_epi32(start + 3, start, start + 4, start + 5);
    __m128i rowC = _mm_setr_epi32(start + 6, start + 6, start + 7, start + 4);
    const __m128i eight = _mm_set1_epi32(8);
    for (; q + 2 <= quadCount; q += 2, index += 12)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(index), rowA);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(index + 4), rowB);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(index + 8), rowC);
        rowA = _mm_add_epi32(rowA, eight);
        rowB = _mm_add_epi32(rowB, eight);
        rowC = _mm_add_epi32(rowC, eight);
    }
#endif
    for (; q < quadCount; ++q, index += 6)
    {
        const int s = start + q * 4;
        index[0] = s;
        index[1] = s + 1;
        index[2] = s + 2;
        index[3] = s + 2;
        index[4] = s + 3;
        index[5] = s;
    }
}

void VertexHelper::AddUIVertexQuads(const UIVertex* verts, int quadCount, float positionScale, const Vector2* offset)
{
    AppendQuads(verts, quadCount, positionScale, offset);
}

void VertexHelper::AddUIVertexQuads(const ::UI::UIVertex* verts, int quadCount, float positionScale,
                                    const Vector2* offset)
{
    AppendQuads(verts, quadCount, positionScale, offset);
}

void VertexHelper::AddUIVertexQuads(const ::UI::UIVertex* verts, int quadCount, float positionScale,
                                    const Vector2* offset, const Vector3& move)
{
    AppendQuads(verts, quadCount, positionScale, offset, &move);
}

void VertexHelper::AddUIVertexQuads(const ::UI::UIVertex* verts, int quadCount, float positionScale,
                                    const Vector2* offset, const Vector3* move,
                                    TextRenderingPrivate::ScriptingTextGenerator& owner)
{
    CheckAlive();
#if defined(__SSE2__)
    if (m_MeshFillNext && quadCount > 0 && m_Lent.owner == nullptr && m_Packed.empty() && m_Positions->empty() &&
        m_Indices->empty())
    {
        LentQuads lent;
        lent.from = verts;
        lent.count = static_cast<size_t>(quadCount) * 4;
        lent.scale = positionScale;
        lent.hasOffset = offset != nullptr;
        if (offset != nullptr)
            lent.offset = *offset;
        lent.hasMove = move != nullptr;
        if (move != nullptr)
            lent.move = *move;
        lent.owner = &owner;
        owner.LendVertices(const_cast<VertexHelper*>(this),
                           [](void* helper) { static_cast<const VertexHelper*>(helper)->SettleLent(); });
        m_Lent = lent;
        return;
    }
#endif
    AppendQuads(verts, quadCount, positionScale, offset, move);
}

void VertexHelper::LetGoOf(const TextRenderingPrivate::ScriptingTextGenerator& owner)
{
    CheckAlive();
    if (m_Lent.owner == &owner)
        DropLent();
}

void VertexHelper::DropLent() const
{
    if (m_Lent.owner == nullptr)
        return;
    m_Lent.owner->ForgetLoan(this);
    m_Lent = LentQuads();
}

void VertexHelper::SettleLent() const
{
    if (m_Lent.owner == nullptr)
        return;
    const LentQuads lent = m_Lent;
    DropLent();
#if defined(__SSE2__)
    // What the append would have made of them at once: the helper held nothing then.
    float box[6] = {kInfinity, kInfinity, kInfinity, -kInfinity, -kInfinity, -kInfinity};
    PackRun(reinterpret_cast<const unsigned char*>(lent.from), lent.count, lent.scale,
            lent.hasOffset ? &lent.offset : nullptr, lent.hasMove ? &lent.move : nullptr,
            reinterpret_cast<unsigned char*>(m_Packed.Extend(lent.count)), box, box + 3);
    const_cast<VertexHelper*>(this)->m_PackedBoxValid = true;
    std::memcpy(const_cast<VertexHelper*>(this)->m_PackedBox, box, sizeof(box));
#endif
}

void VertexHelper::SetVertexStreams(const std::vector<UIVertex>& verts)
{
    Clear();
    for (const UIVertex& v : verts)
        AddVert(v);
}

void VertexHelper::AddUIVertexStream(const std::vector<UIVertex>* verts, const std::vector<int>* indices)
{
    CheckAlive();
    Unpack();
    if (verts)
    {
        // Replacing the vertices keeps the indices already there.
        std::vector<int> kept;
        kept.swap(*m_Indices);
        SetVertexStreams(*verts);
        m_Indices->swap(kept);
    }
    if (indices)
        m_Indices->insert(m_Indices->end(), indices->begin(), indices->end());
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>* verts)
{
    CheckAlive();
    Unpack();
    if (!verts)
        return;
    SetVertexStreams(*verts);
    for (int i = 0; i < static_cast<int>(verts->size()); ++i)
        m_Indices->push_back(i);
}

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int i) const
{
    CheckVertex(i);
    const size_t k = static_cast<size_t>(i);
    vertex.position = (*m_Positions)[k];
    vertex.color = (*m_Colors)[k];
    vertex.uv0 = (*m_Uv0S)[k];
    vertex.uv1 = (*m_Uv1S)[k];
    vertex.normal = (*m_Normals)[k];
    vertex.tangent = (*m_Tangents)[k];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int i)
{
    CheckVertex(i);
    const size_t k = static_cast<size_t>(i);
    (*m_Positions)[k] = vertex.position;
    (*m_Colors)[k] = vertex.color;
    (*m_Uv0S)[k] = vertex.uv0;
    (*m_Uv1S)[k] = vertex.uv1;
    (*m_Normals)[k] = vertex.normal;
    (*m_Tangents)[k] = vertex.tangent;
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>* stream) const
{
    CheckAlive();
    Unpack();
    if (!stream)
        return;
    // Checked before the stream is touched, so a bad index leaves it as it was.
    for (int index : *m_Indices)
        CheckVertex(index);
    stream->resize(m_Indices->size());
    for (size_t k = 0; k < m_Indices->size(); ++k)
        PopulateUIVertex((*stream)[k], (*m_Indices)[k]);
}

void VertexHelper::FillMesh(const Mesh& mesh) const
{
    CheckAlive();
    mesh.Clear();
    if (static_cast<size_t>(get_currentVertCount()) >= static_cast<size_t>(kMaxVertices))
        throw System::ArgumentException(kTooManyVertices);
#if defined(__SSE2__)
    if (m_Lent.owner != nullptr)
    {
        // Placed and packed straight into the mesh's block, with the box the append would have
        // folded; the helper goes on holding them where they lie.
        const auto write = [](void* context, void* to, uint32_t count, float* box)
        {
            const LentQuads& lent = *static_cast<const LentQuads*>(context);
            const float empty[6] = {kInfinity, kInfinity, kInfinity, -kInfinity, -kInfinity, -kInfinity};
            std::memcpy(box, empty, sizeof(empty));
            PackRun(reinterpret_cast<const unsigned char*>(lent.from), count, lent.scale,
                    lent.hasOffset ? &lent.offset : nullptr, lent.hasMove ? &lent.move : nullptr,
                    static_cast<unsigned char*>(to), box, box + 3);
        };
        if (mesh.FillFromPackedQuads(write, &m_Lent, m_Lent.count))
            return;
        SettleLent();
    }
#endif
    if (!m_Packed.empty())
    {
        if (mesh.FillFromPackedQuads(m_Packed.data(), m_Packed.size(), m_PackedBoxValid ? m_PackedBox : nullptr))
            return;
        Unpack();
    }
    // A mesh refilled with the layout it had takes the streams in one pass; otherwise each goes
    // over in place (no copy is made on the script side).
    if (mesh.FillFromStreams(*m_Positions, *m_Colors, *m_Uv0S, *m_Uv1S, *m_Normals, *m_Tangents, *m_Indices))
        return;
    mesh.SetVertices(m_Positions);
    mesh.SetColors(m_Colors);
    mesh.SetUVs(0, m_Uv0S);
    mesh.SetUVs(1, m_Uv1S);
    mesh.SetNormals(m_Normals);
    mesh.SetTangents(m_Tangents);
    mesh.SetTriangles(m_Indices, 0);
    mesh.RecalculateBounds();
}
} // namespace OrvaneEngine::UI
