#include "Runtime/Graphics/Mesh/MeshCombiner.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/PositionFold.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ProcessorFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ORVANE_WIDE_MOVES_AT_RUNTIME 1
#include <atomic>
#include <immintrin.h>
#endif

namespace
{
constexpr uint32_t ChannelBit(int channel)
{
    return 1u << channel;
}

constexpr float kDirectionEpsilon = 0.00001f;
const Vector4f kNoScaleOffset(1, 1, 0, 0);

bool IsNoScaleOffset(const Vector4f& v)
{
    return v.x == 1.0f && v.y == 1.0f && v.z == 0.0f && v.w == 0.0f;
}

uint8_t ChannelDimension(const Mesh* mesh, ShaderChannel channel)
{
    return mesh != nullptr ? mesh->GetVertexData().GetChannel(channel).dimension : 0;
}

// A source channel read as floats: in place when stored as floats, else converted into scratch.
struct FloatChannel
{
    const uint8_t* data = nullptr;
    uint32_t stride = 0;
    uint32_t dimension = 0;
    const float* At(uint32_t vertex) const { return reinterpret_cast<const float*>(data + size_t(vertex) * stride); }
};

FloatChannel ReadAsFloat(const Mesh* mesh, ShaderChannel channel, std::vector<float>& scratch)
{
    if (mesh == nullptr)
        return {};
    const VertexData& vertices = mesh->GetVertexData();
    const ChannelInfo& info = vertices.GetChannel(channel);
    const uint8_t* p = vertices.GetChannelDataPtr(channel);
    if (p == nullptr || !info.IsValid())
        return {};
    if (info.format == kChannelFormatFloat)
        return {p, vertices.GetChannelStride(channel), info.dimension};
    const uint32_t n = vertices.GetVertexCount();
    scratch.resize(size_t(n) * info.dimension);
    VertexDataInfo view;
    view.SetAsSingleChannel(scratch.data(), n, channel, {kChannelFormatFloat, info.dimension});
    CopyVertexDataChannels(n, ChannelBit(channel), vertices, view);
    return {reinterpret_cast<const uint8_t*>(scratch.data()), info.dimension * 4u, info.dimension};
}

// How directions are carried into the combined space.
struct DirectionTransform
{
    Matrix3x3f matrix;
    bool normalize = false;
};

// Normals use the inverse transpose under non-uniform scale; tangents the matrix itself. A
// uniform scale is divided out so unit vectors stay unit without renormalising.
DirectionTransform MakeDirectionTransform(const Matrix4x4f& transform, bool forNormals)
{
    DirectionTransform out;
    out.matrix = Matrix3x3f(transform);
    const TransformType type = ComputeTransformType(transform, kDirectionEpsilon);
    if ((type & kNonUniformScaleTransform) == 0)
    {
        if ((type & kUniformScaleTransform) != 0)
        {
            const float scale = ComputeUniformScale(transform);
            if (scale != 0.0f)
                out.matrix *= 1.0f / scale;
        }
        return out;
    }
    if (forNormals)
        out.matrix.InvertTranspose();
    out.normalize = true;
    return out;
}

Vector3f TransformDirection(const DirectionTransform& t, const Vector3f& v)
{
    const Vector3f r = t.matrix.MultiplyVector3(v);
    if (!t.normalize)
        return r;
    const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return length > kDirectionEpsilon ? r * (1.0f / length) : Vector3f(0, 0, 0);
}

// A point's move into the combined space. The one expression both vertex paths use, so an
// instance transformed in place and one transformed channel by channel get the same bits.
struct PointTransform
{
    float m0, m1, m2, m4, m5, m6, m8, m9, m10, m12, m13, m14;
    // The matrix in locals: through the reference the compiler reloads it after every store.
    explicit PointTransform(const Matrix4x4f& transform)
    {
        const float* m = transform.m_Data;
        m0 = m[0], m1 = m[1], m2 = m[2], m4 = m[4], m5 = m[5], m6 = m[6];
        m8 = m[8], m9 = m[9], m10 = m[10], m12 = m[12], m13 = m[13], m14 = m[14];
    }
    void Apply(const float* p, float* d) const
    {
        const float x = p[0], y = p[1], z = p[2];
        d[0] = m0 * x + m4 * y + m8 * z + m12;
        d[1] = m1 * x + m5 * y + m9 * z + m13;
        d[2] = m2 * x + m6 * y + m10 * z + m14;
    }
};

// A direction's turn into the combined space (xyz only; d may be s).
struct DirectionTurn
{
    DirectionTransform turn;
    float t0, t1, t2, t3, t4, t5, t6, t7, t8;
    DirectionTurn(const Matrix4x4f& transform, bool forNormals) : turn(MakeDirectionTransform(transform, forNormals))
    {
        const float* t = turn.matrix.m_Data;
        t0 = t[0], t1 = t[1], t2 = t[2], t3 = t[3], t4 = t[4], t5 = t[5], t6 = t[6], t7 = t[7], t8 = t[8];
    }
    void Apply(const float* s, float* d) const
    {
        if (!turn.normalize)
        {
            const float x = s[0], y = s[1], z = s[2];
            d[0] = t0 * x + t3 * y + t6 * z;
            d[1] = t1 * x + t4 * y + t7 * z;
            d[2] = t2 * x + t5 * y + t8 * z;
            return;
        }
        ApplyNormalizing(s, d);
    }
    void ApplyNormalizing(const float* s, float* d) const
    {
        const Vector3f r = TransformDirection(turn, Vector3f(s[0], s[1], s[2]));
        d[0] = r.x;
        d[1] = r.y;
        d[2] = r.z;
    }
};

using PositionBox = Mesh::PositionBox;

PositionBox EmptyBox()
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    return {{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};
}

void Grow(PositionBox& into, const PositionBox& box)
{
    for (int k = 0; k < 3; ++k)
    {
        into.lo[k] = std::min(into.lo[k], box.lo[k]);
        into.hi[k] = std::max(into.hi[k], box.hi[k]);
    }
}

// The box of count float x 3 positions of a vertex block.
PositionBox FoldRange(const uint8_t* positions, uint32_t stride, uint32_t count)
{
    PositionBox box = EmptyBox();
    if (positions != nullptr)
        FoldPositions(positions, stride, count, nullptr, count, box.lo, box.hi);
    return box;
}

// The triangle-list length of a sub-mesh's indices at most, whatever its topology.
uint32_t TriangleListBound(const SubMesh& sm)
{
    switch (sm.topology)
    {
    case kPrimitiveTriangleStrip:
        return sm.indexCount >= 3 ? (sm.indexCount - 2) * 3 : 0;
    case kPrimitiveQuads:
        return sm.indexCount / 4 * 6;
    default:
        return sm.indexCount;
    }
}

// Whether an instance's vertices can be copied into the combined block as they are: one stream
// laid out exactly as the combined mesh's, nothing to transform and no lightmap to bake.
bool SameSingleStreamLayout(const CombineInstance& instance, const VertexData& out)
{
    if (instance.additionalStreams != nullptr || !IsNoScaleOffset(instance.lightmapScaleOffset) ||
        !IsNoScaleOffset(instance.realtimeLightmapScaleOffset))
        return false;
    const VertexData& in = instance.mesh->GetVertexData();
    if (in.GetChannelMask() != out.GetChannelMask() || in.GetDataPtr() == nullptr)
        return false;
    for (int s = 1; s < kMaxVertexStreams; ++s)
        if (in.GetStream(s).channelMask != 0 || out.GetStream(s).channelMask != 0)
            return false;
    return in.GetStream(0).stride == out.GetStream(0).stride &&
           std::memcmp(in.GetChannels(), out.GetChannels(), sizeof(ChannelInfo) * kShaderChannelCount) == 0;
}

bool CopiesAsBlock(const CombineInstance& instance, const VertexData& out, bool useTransforms)
{
    return !useTransforms && SameSingleStreamLayout(instance, out);
}

bool HasChannelAs(const VertexData& data, ShaderChannel channel, uint8_t dimension)
{
    const ChannelInfo& info = data.GetChannel(channel);
    return info.format == kChannelFormatFloat && info.dimension == dimension;
}

// Whether a transformed instance can be copied whole and then moved vertex by vertex in the
// combined block: laid out as the result, positions float x 3, normals (if any) float x 3 and
// tangents (if any) float x 4, so every other byte is what the channel passes would copy.
bool TransformsInPlace(const CombineInstance& instance, const VertexData& out, bool useTransforms)
{
    if (!useTransforms || !SameSingleStreamLayout(instance, out) || !HasChannelAs(out, kShaderChannelVertex, 3))
        return false;
    return (!out.HasChannel(kShaderChannelNormal) || HasChannelAs(out, kShaderChannelNormal, 3)) &&
           (!out.HasChannel(kShaderChannelTangent) || HasChannelAs(out, kShaderChannelTangent, 4));
}

// Moves the instance's vertices, already copied into the block at first, into the combined
// space: positions, normals and tangents (w kept), each vertex once.
void TransformInPlace(const CombineInstance& instance, VertexData& out, uint32_t first, uint32_t count)
{
    const uint32_t stride = out.GetStream(0).stride;
    uint8_t* base = out.GetDataPtr() + size_t(first) * stride;
    const uint32_t position = out.GetChannel(kShaderChannelVertex).offset;
    const bool hasNormal = out.HasChannel(kShaderChannelNormal), hasTangent = out.HasChannel(kShaderChannelTangent);
    const uint32_t normal = out.GetChannel(kShaderChannelNormal).offset;
    const uint32_t tangent = out.GetChannel(kShaderChannelTangent).offset;
    const PointTransform move(instance.transform);
    const DirectionTurn normals(instance.transform, true), tangents(instance.transform, false);
#if defined(__SSE2__)
    // Four lanes per vertex: lane k computes ((a_k x + b_k y) + c_k z) + d_k, the operations
    // (and so the bits) of Apply. Each 16-byte store puts back the fourth float it loaded: the
    // next channel's first (stored after this one, or not turned at all), the next vertex's
    // first, or the block's zero padding, which is there for such reads. Under a non-uniform
    // scale directions are renormalised lane by lane with TransformDirection's operations
    // (((x x + y y) + z z), the root, the reciprocal and the product, each exactly rounded), so
    // four vertices at a time still give its bits.
    uint32_t done = 0;
    {
        const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
        const auto splat = [](__m128 v, int k)
        {
            switch (k)
            {
            case 0:
                return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
            case 1:
                return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
            default:
                return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
            }
        };
        const auto turn = [&](__m128 v, __m128 a, __m128 b, __m128 c, const __m128* d)
        {
            __m128 r = _mm_add_ps(_mm_mul_ps(a, splat(v, 0)), _mm_mul_ps(b, splat(v, 1)));
            r = _mm_add_ps(r, _mm_mul_ps(c, splat(v, 2)));
            if (d != nullptr)
                r = _mm_add_ps(r, *d);
            return _mm_or_ps(_mm_andnot_ps(keep, r), _mm_and_ps(keep, v));
        };
        const auto load = [](uint8_t* at) { return _mm_loadu_ps(reinterpret_cast<const float*>(at)); };
        const auto store = [](uint8_t* at, __m128 v) { _mm_storeu_ps(reinterpret_cast<float*>(at), v); };
        const __m128 pa = _mm_setr_ps(move.m0, move.m1, move.m2, 0), pb = _mm_setr_ps(move.m4, move.m5, move.m6, 0),
                     pc = _mm_setr_ps(move.m8, move.m9, move.m10, 0), pd = _mm_setr_ps(move.m12, move.m13, move.m14, 0);
        const __m128 na = _mm_setr_ps(normals.t0, normals.t1, normals.t2, 0),
                     nb = _mm_setr_ps(normals.t3, normals.t4, normals.t5, 0),
                     nc = _mm_setr_ps(normals.t6, normals.t7, normals.t8, 0);
        const __m128 ta = _mm_setr_ps(tangents.t0, tangents.t1, tangents.t2, 0),
                     tb = _mm_setr_ps(tangents.t3, tangents.t4, tangents.t5, 0),
                     tc = _mm_setr_ps(tangents.t6, tangents.t7, tangents.t8, 0);
        // Four vertices at a time, each channel transposed so that a lane is a vertex: no
        // broadcasts, and lane j of output k computes ((a_k x_j + b_k y_j) + c_k z_j) + d_k, the
        // same operations again. The fourth row is the put-back float, as it was loaded. All
        // loads come before the stores, which go vertex by vertex in channel order.
        const auto columns = [&](const __m128& a, const __m128& b, const __m128& c, __m128(&out)[9])
        {
            const __m128* in[3] = {&a, &b, &c};
            for (int col = 0; col < 3; ++col)
                for (int k = 0; k < 3; ++k)
                    out[col * 3 + k] = splat(*in[col], k);
        };
        __m128 pm[9], nm[9], tm[9];
        columns(pa, pb, pc, pm);
        columns(na, nb, nc, nm);
        columns(ta, tb, tc, tm);
        const __m128 pt[3] = {splat(pd, 0), splat(pd, 1), splat(pd, 2)};
        const __m128 epsilon = _mm_set1_ps(kDirectionEpsilon), one = _mm_set1_ps(1.0f);
        const auto turn4 = [&](__m128(&q)[4], const __m128(&m)[9], const __m128* d, bool normalize)
        {
            __m128 x = q[0], y = q[1], z = q[2], w = q[3];
            _MM_TRANSPOSE4_PS(x, y, z, w);
            __m128 r[3];
            for (int k = 0; k < 3; ++k)
            {
                r[k] = _mm_add_ps(_mm_mul_ps(m[k], x), _mm_mul_ps(m[3 + k], y));
                r[k] = _mm_add_ps(r[k], _mm_mul_ps(m[6 + k], z));
                if (d != nullptr)
                    r[k] = _mm_add_ps(r[k], d[k]);
            }
            if (normalize)
            {
                const __m128 squares =
                    _mm_add_ps(_mm_add_ps(_mm_mul_ps(r[0], r[0]), _mm_mul_ps(r[1], r[1])), _mm_mul_ps(r[2], r[2]));
                const __m128 length = _mm_sqrt_ps(squares);
                // A length at or below the epsilon (or not a number) gives the zero direction.
                const __m128 longEnough = _mm_cmpgt_ps(length, epsilon);
                const __m128 inverse = _mm_div_ps(one, length);
                for (int k = 0; k < 3; ++k)
                    r[k] = _mm_and_ps(longEnough, _mm_mul_ps(r[k], inverse));
            }
            _MM_TRANSPOSE4_PS(r[0], r[1], r[2], w);
            q[0] = r[0];
            q[1] = r[1];
            q[2] = r[2];
            q[3] = w;
        };
        for (; done + 4 <= count; done += 4, base += 4 * size_t(stride))
        {
            __m128 p[4], n[4], t[4];
            for (int j = 0; j < 4; ++j)
            {
                p[j] = load(base + size_t(j) * stride + position);
                n[j] = hasNormal ? load(base + size_t(j) * stride + normal) : _mm_setzero_ps();
                t[j] = hasTangent ? load(base + size_t(j) * stride + tangent) : _mm_setzero_ps();
            }
            turn4(p, pm, pt, false);
            if (hasNormal)
                turn4(n, nm, nullptr, normals.turn.normalize);
            if (hasTangent)
                turn4(t, tm, nullptr, tangents.turn.normalize);
            for (int j = 0; j < 4; ++j)
            {
                store(base + size_t(j) * stride + position, p[j]);
                if (hasNormal)
                    store(base + size_t(j) * stride + normal, n[j]);
                if (hasTangent)
                    store(base + size_t(j) * stride + tangent, t[j]);
            }
        }
        // The rest one at a time. All three are loaded before any is stored: a load overlapping
        // an earlier store's put-back float would wait for that store. Renormalised ones take the
        // plain loop below.
        const bool normalizes = normals.turn.normalize || tangents.turn.normalize;
        const __m128 zero = _mm_setzero_ps();
        for (uint32_t v = done; v < count && !normalizes; ++v, base += stride)
        {
            const __m128 p = load(base + position);
            const __m128 n = hasNormal ? load(base + normal) : zero;
            const __m128 t = hasTangent ? load(base + tangent) : zero;
            store(base + position, turn(p, pa, pb, pc, &pd));
            if (hasNormal)
                store(base + normal, turn(n, na, nb, nc, nullptr));
            if (hasTangent)
                store(base + tangent, turn(t, ta, tb, tc, nullptr));
        }
        if (!normalizes)
            return;
    }
#else
    const uint32_t done = 0;
#endif
    // Each Apply reads its three floats before it writes, so source and destination may be one.
    for (uint32_t v = done; v < count; ++v, base += stride)
    {
        float* p = reinterpret_cast<float*>(base + position);
        move.Apply(p, p);
        if (hasNormal)
        {
            float* d = reinterpret_cast<float*>(base + normal);
            normals.Apply(d, d);
        }
        if (hasTangent)
        {
            float* d = reinterpret_cast<float*>(base + tangent);
            tangents.Apply(d, d);
        }
    }
}

#if defined(__SSE2__)
// Whether the combined layout is the lit one a copying move handles: positions at 0, normals at
// 12 and tangents in a vertex's last 16 bytes (the stream's channel order puts them there when
// all three are in it), with at most five 16-byte runs of other channels between.
uint32_t CopyingMoveRuns(const VertexData& out)
{
    constexpr uint32_t kNoRuns = ~0u;
    if (!out.HasChannel(kShaderChannelNormal) || !out.HasChannel(kShaderChannelTangent))
        return kNoRuns;
    const uint32_t stride = out.GetStream(0).stride;
    if (stride < 40 || stride % 4 != 0 || out.GetChannel(kShaderChannelVertex).offset != 0 ||
        out.GetChannel(kShaderChannelNormal).offset != 12 ||
        out.GetChannel(kShaderChannelTangent).offset != stride - 16)
        return kNoRuns;
    const uint32_t runs = (stride - 40 + 15) / 16;
    return runs <= 5 ? runs : kNoRuns;
}

// Copies count vertices of the combined layout from in to out, moving positions, normals and
// tangents into the combined space on the way: each vertex is read once and written once, where
// a copy followed by a move in place reads and writes it twice. Per vertex, all loads come before
// the stores, which go in address order: the position (its fourth lane is the normal's first
// float, stored next), the normal (its fourth lane is written next by the first run or the
// tangent), kRuns 16-byte runs of the other channels from byte 24 (the last may reach into the
// tangent, stored after it), the tangent, and its w as it was (an integer copy over the fourth
// lane: putting it back into the vector costs more). Every read and write lies inside its
// vertex. Lane k of a moved channel computes ((a_k x + b_k y) + c_k z) (+ d_k), the operations
// of PointTransform::Apply and DirectionTurn::Apply, so the bits are theirs. The moved positions
// fold into box as FoldPositions folds them (four accumulator pairs, vertex i of each group of
// four into pair i, the rest into pair 0, joined as it joins them).
template<uint32_t kRuns>
void CopyMoving(const uint8_t* in, uint8_t* out, uint32_t stride, uint32_t count, const PointTransform& move,
                const DirectionTurn& normals, const DirectionTurn& tangents, PositionBox& box)
{
    const uint32_t tangent = stride - 16;
    const auto load = [](const uint8_t* at) { return _mm_loadu_ps(reinterpret_cast<const float*>(at)); };
    const auto store = [](uint8_t* at, __m128 v) { _mm_storeu_ps(reinterpret_cast<float*>(at), v); };
    const __m128 pa = _mm_setr_ps(move.m0, move.m1, move.m2, 0), pb = _mm_setr_ps(move.m4, move.m5, move.m6, 0),
                 pc = _mm_setr_ps(move.m8, move.m9, move.m10, 0), pd = _mm_setr_ps(move.m12, move.m13, move.m14, 0);
    const __m128 na = _mm_setr_ps(normals.t0, normals.t1, normals.t2, 0),
                 nb = _mm_setr_ps(normals.t3, normals.t4, normals.t5, 0),
                 nc = _mm_setr_ps(normals.t6, normals.t7, normals.t8, 0);
    const __m128 ta = _mm_setr_ps(tangents.t0, tangents.t1, tangents.t2, 0),
                 tb = _mm_setr_ps(tangents.t3, tangents.t4, tangents.t5, 0),
                 tc = _mm_setr_ps(tangents.t6, tangents.t7, tangents.t8, 0);
    const auto turn = [](__m128 v, __m128 a, __m128 b, __m128 c) __attribute__((always_inline))
    {
        const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, x), _mm_mul_ps(b, y)), _mm_mul_ps(c, z));
    };
    __m128 mn[4], mx[4];
    mn[0] = mn[1] = mn[2] = mn[3] = _mm_setr_ps(box.lo[0], box.lo[1], box.lo[2], 0.0f);
    mx[0] = mx[1] = mx[2] = mx[3] = _mm_setr_ps(box.hi[0], box.hi[1], box.hi[2], 0.0f);
    // Inlined, so that the pointers and the accumulators stay in registers.
    const auto vertex = [&](int k) __attribute__((always_inline))
    {
        const __m128 p = load(in), n = load(in + 12), t = load(in + tangent);
        __m128 runs[kRuns > 0 ? kRuns : 1];
        for (uint32_t r = 0; r < kRuns; ++r)
            runs[r] = load(in + 24 + 16 * r);
        uint32_t w;
        std::memcpy(&w, in + stride - 4, 4);
        const __m128 moved = _mm_add_ps(turn(p, pa, pb, pc), pd);
        const __m128 turned = turn(t, ta, tb, tc);
        store(out, moved);
        store(out + 12, turn(n, na, nb, nc));
        for (uint32_t r = 0; r < kRuns; ++r)
            store(out + 24 + 16 * r, runs[r]);
        store(out + tangent, turned);
        std::memcpy(out + stride - 4, &w, 4);
        mn[k] = _mm_min_ps(moved, mn[k]);
        mx[k] = _mm_max_ps(moved, mx[k]);
        in += stride;
        out += stride;
    };
    uint32_t v = 0;
    for (; v + 4 <= count; v += 4)
    {
        vertex(0);
        vertex(1);
        vertex(2);
        vertex(3);
    }
    for (; v < count; ++v)
        vertex(0);
    StoreFoldedBox(mn, mx, box.lo, box.hi);
}

#if defined(ORVANE_WIDE_MOVES_AT_RUNTIME)
std::atomic<bool> g_WideMovesAllowed{true};

// 512-bit registers and masks, and an operating system that saves them.
bool HasWideMoves()
{
    return ProcessorFeatures::HasAvx512F() && g_WideMovesAllowed.load(std::memory_order_relaxed);
}

// CopyMoving for vertices of at most 64 bytes, one vertex a step in a 512-bit register: read and
// written under the mask of its own floats (so nothing outside it is touched), each channel's x,
// y and z spread over its four lanes by one permute for all three channels (position in lanes
// 0-3, normal 4-7, tangent 8-11), and the moved lanes put back among the source's floats by a
// second. Fewer instructions a vertex than four 16-byte lanes, which bound that path. Lane k of
// a channel computes ((a_k x + b_k y) + c_k z) (+ d_k for positions only) as CopyMoving does;
// the operations are written with explicit current rounding so that the compiler cannot fuse a
// multiply and an add (this target has fused forms, which round once and change the bits).
// The fold is CopyMoving's, from the position's four lanes.
#if defined(__GNUC__) && !defined(__clang__)
// g++ takes the undefined pass-through lanes inside its own 512-bit intrinsics for reads of
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((target("avx512f"))) void CopyMovingWide(const uint8_t* in, uint8_t* out, uint32_t stride, uint32_t count,
                                                       const PointTransform& move, const DirectionTurn& normals,
                                                       const DirectionTurn& tangents, PositionBox& box)
{
    constexpr int kRound = _MM_FROUND_CUR_DIRECTION;
    const int t = int(stride / 4) - 4;
    const __mmask16 floats = static_cast<__mmask16>((1u << (stride / 4)) - 1u);
    const __m512i xs = _mm512_setr_epi32(0, 0, 0, 0, 3, 3, 3, 3, t, t, t, t, 0, 0, 0, 0);
    const __m512i ys = _mm512_add_epi32(xs, _mm512_set1_epi32(1)), zs = _mm512_add_epi32(xs, _mm512_set1_epi32(2));
    // Output float f: the source's float f (permute index 16 + f) or a moved lane.
    alignas(64) int32_t pick[16];
    for (int f = 0; f < 16; ++f)
        pick[f] = 16 + f;
    for (int k = 0; k < 3; ++k)
    {
        pick[k] = k;
        pick[3 + k] = 4 + k;
        pick[t + k] = 8 + k;
    }
    const __m512i picks = _mm512_load_si512(pick);
    const __m512 a = _mm512_setr_ps(move.m0, move.m1, move.m2, 0, normals.t0, normals.t1, normals.t2, 0, tangents.t0,
                                    tangents.t1, tangents.t2, 0, 0, 0, 0, 0);
    const __m512 b = _mm512_setr_ps(move.m4, move.m5, move.m6, 0, normals.t3, normals.t4, normals.t5, 0, tangents.t3,
                                    tangents.t4, tangents.t5, 0, 0, 0, 0, 0);
    const __m512 c = _mm512_setr_ps(move.m8, move.m9, move.m10, 0, normals.t6, normals.t7, normals.t8, 0, tangents.t6,
                                    tangents.t7, tangents.t8, 0, 0, 0, 0, 0);
    const __m512 d = _mm512_setr_ps(move.m12, move.m13, move.m14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    __m128 mn[4], mx[4];
    mn[0] = mn[1] = mn[2] = mn[3] = _mm_setr_ps(box.lo[0], box.lo[1], box.lo[2], 0.0f);
    mx[0] = mx[1] = mx[2] = mx[3] = _mm_setr_ps(box.hi[0], box.hi[1], box.hi[2], 0.0f);
    // No lambdas here: they would not take this function's target.
#define ORVANE_MOVE_WIDE_VERTEX(k)                                                                                     \
    {                                                                                                                  \
        const __m512 v = _mm512_maskz_loadu_ps(floats, in);                                                            \
        __m512 r = _mm512_add_round_ps(_mm512_mul_round_ps(a, _mm512_permutexvar_ps(xs, v), kRound),                   \
                                       _mm512_mul_round_ps(b, _mm512_permutexvar_ps(ys, v), kRound), kRound);          \
        r = _mm512_add_round_ps(r, _mm512_mul_round_ps(c, _mm512_permutexvar_ps(zs, v), kRound), kRound);              \
        r = _mm512_mask_add_round_ps(r, 0x000F, r, d, kRound);                                                         \
        _mm512_mask_storeu_ps(out, floats, _mm512_permutex2var_ps(r, picks, v));                                       \
        const __m128 moved = _mm512_castps512_ps128(r);                                                                \
        mn[k] = _mm_min_ps(moved, mn[k]);                                                                              \
        mx[k] = _mm_max_ps(moved, mx[k]);                                                                              \
        in += stride;                                                                                                  \
        out += stride;                                                                                                 \
    }
    uint32_t v = 0;
    for (; v + 4 <= count; v += 4)
    {
        ORVANE_MOVE_WIDE_VERTEX(0)
        ORVANE_MOVE_WIDE_VERTEX(1)
        ORVANE_MOVE_WIDE_VERTEX(2)
        ORVANE_MOVE_WIDE_VERTEX(3)
    }
    for (; v < count; ++v)
        ORVANE_MOVE_WIDE_VERTEX(0)
#undef ORVANE_MOVE_WIDE_VERTEX
    StoreFoldedBox(mn, mx, box.lo, box.hi);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// The copying move of an instance into the combined block at first, with its box; false (and
// nothing written) where the layout or a renormalising turn needs the copy and the move in place.
bool CopyMovingInstance(const CombineInstance& instance, VertexData& out, uint32_t first, uint32_t count,
                        PositionBox& box)
{
    const uint32_t runs = CopyingMoveRuns(out);
    if (runs > 5)
        return false;
    // Without a non-uniform scale (which renormalises, and takes the other road) normals and
    // tangents turn by the same matrix: one classification of the transform serves both.
    const DirectionTurn tangents(instance.transform, false);
    if (tangents.turn.normalize)
        return false;
    const DirectionTurn& normals = tangents;
    const PointTransform move(instance.transform);
    const uint32_t stride = out.GetStream(0).stride;
    const uint8_t* in = instance.mesh->GetVertexData().GetDataPtr();
    uint8_t* to = out.GetDataPtr() + size_t(first) * stride;
    box = EmptyBox();
#if defined(ORVANE_WIDE_MOVES_AT_RUNTIME)
    if (stride <= 64 && HasWideMoves())
    {
        CopyMovingWide(in, to, stride, count, move, normals, tangents, box);
        return true;
    }
#endif
    switch (runs)
    {
    case 0:
        CopyMoving<0>(in, to, stride, count, move, normals, tangents, box);
        break;
    case 1:
        CopyMoving<1>(in, to, stride, count, move, normals, tangents, box);
        break;
    case 2:
        CopyMoving<2>(in, to, stride, count, move, normals, tangents, box);
        break;
    case 3:
        CopyMoving<3>(in, to, stride, count, move, normals, tangents, box);
        break;
    case 4:
        CopyMoving<4>(in, to, stride, count, move, normals, tangents, box);
        break;
    default:
        CopyMoving<5>(in, to, stride, count, move, normals, tangents, box);
        break;
    }
    return true;
}
#else
bool CopyMovingInstance(const CombineInstance&, VertexData&, uint32_t, uint32_t, PositionBox&)
{
    return false;
}
#endif

uint32_t BatchableVertexTotal(const CombineInstances& instances)
{
    uint32_t total = 0;
    for (const CombineInstance& instance : instances)
        if (IsMeshBatchable(instance))
            total += instance.mesh->GetVertexCount();
    return total;
}
} // namespace

bool AllowWideVertexMoves(bool allowed)
{
#if defined(ORVANE_WIDE_MOVES_AT_RUNTIME)
    return g_WideMovesAllowed.exchange(allowed);
#else
    (void)allowed;
    return false;
#endif
}

bool IsMeshBatchable(const CombineInstance& instance)
{
    const Mesh* mesh = instance.mesh;
    if (mesh == nullptr || mesh->GetVertexData().GetDataPtr() == nullptr)
        return false;
    if (instance.subMeshIndex < 0 || instance.subMeshIndex > mesh->GetSubMeshCount() - 1)
        return false;
    return instance.additionalStreams == nullptr ||
           instance.additionalStreams->GetVertexCount() == mesh->GetVertexCount();
}

const Mesh* IsBatchableAndGetMeshForChannel(const CombineInstance& instance, ShaderChannel channel, bool& batchable)
{
    batchable = IsMeshBatchable(instance);
    if (ChannelDimension(instance.additionalStreams, channel) != 0)
        return instance.additionalStreams;
    return instance.mesh;
}

void strided_vector_copy_fill(StrideIterator<float> begin, StrideIterator<float> end, StrideIterator<float> dest,
                              int sourceComponents, float fill, int destComponents)
{
    const int copied = std::min(sourceComponents, destComponents);
    for (; begin != end; ++begin, ++dest)
    {
        const float* s = &*begin;
        float* d = &*dest;
        for (int c = 0; c < copied; ++c)
            d[c] = s[c];
        for (int c = copied; c < destComponents; ++c)
            d[c] = fill;
    }
}

// ---- Vertices ----

namespace
{
// The vertex step; with boxes, also each instance's position box in the combined space (empty
// for instances it skips).
void CombineVertices(const CombineInstances& instances, const std::string& name, Mesh& target, bool useTransforms,
                     std::vector<PositionBox>* boxes)
{
    const uint32_t total = BatchableVertexTotal(instances);

    // Channel mask and the UV sets' dimensions.
    VertexChannelsLayout layout = VertexLayouts::kVertexChannelsDefault;
    uint8_t uvDimension[4] = {2, 2, 2, 2};
    uint32_t mask = ChannelBit(kShaderChannelVertex);
    bool skinned = false;
    uint32_t bindPoseTotal = 0;
    for (const CombineInstance& instance : instances)
    {
        if (!IsMeshBatchable(instance))
            continue;
        uint32_t instanceMask = instance.mesh->GetAvailableChannels();
        if (instance.additionalStreams != nullptr)
            instanceMask |= instance.additionalStreams->GetAvailableChannels();
        uint8_t dims[4];
        for (int k = 0; k < 4; ++k)
        {
            bool batchable = false;
            const ShaderChannel channel = ShaderChannel(kShaderChannelTexCoord0 + k);
            dims[k] = ChannelDimension(IsBatchableAndGetMeshForChannel(instance, channel, batchable), channel);
        }
        const bool hasUv0 = (instanceMask & ChannelBit(kShaderChannelTexCoord0)) != 0;
        // Lightmap coordinates are made from UV set 0 when an instance bakes a scale and offset.
        if (hasUv0 && !IsNoScaleOffset(instance.lightmapScaleOffset) &&
            (instanceMask & ChannelBit(kShaderChannelTexCoord1)) == 0)
        {
            instanceMask |= ChannelBit(kShaderChannelTexCoord1);
            dims[1] = dims[0];
        }
        if (hasUv0 && !IsNoScaleOffset(instance.realtimeLightmapScaleOffset) &&
            (instanceMask & ChannelBit(kShaderChannelTexCoord2)) == 0)
        {
            instanceMask |= ChannelBit(kShaderChannelTexCoord2);
            dims[2] = dims[0];
        }
        for (int k = 0; k < 4; ++k)
            uvDimension[k] = std::max(uvDimension[k], dims[k]);
        mask |= instanceMask;
        const Mesh& mesh = *instance.mesh;
        if (!mesh.GetBoneWeights().empty() && !mesh.GetBindposes().empty())
            skinned = true;
        bindPoseTotal += static_cast<uint32_t>(mesh.GetBindposes().size());
    }
    for (int k = 1; k < 4; ++k)
        uvDimension[k] = std::max(uvDimension[k], uvDimension[k - 1]);
    for (int k = 0; k < 4; ++k)
        layout.channels[kShaderChannelTexCoord0 + k] = {kChannelFormatFloat, std::min<uint8_t>(uvDimension[k], 4)};

    target.Clear(true);
    // Unskinned, every byte of the block is written below (copied, converted, or zeroed first),
    // so it is not zero-filled twice. The skin's new layout copies the block, so that one is
    // made zeroed.
    const bool overwrite = !skinned;
    if (overwrite)
        target.ResizeVerticesForOverwrite(total, mask, mask, layout);
    else
        target.ResizeVertices(total, mask, mask, layout);
    target.SetName(name.c_str());
    target.UnswizzleVertexColors(false);

    // Skin first: it may lay the vertex data out again.
    if (skinned)
    {
        std::vector<BoneInfluence> influences(total, BoneInfluence{{0, 0, 0, 0}, {0, 0, 0, 0}});
        std::vector<Matrix4x4f> bindPoses;
        std::vector<uint32_t> hashes;
        bindPoses.reserve(bindPoseTotal);
        hashes.reserve(bindPoseTotal);
        uint32_t vertex = 0;
        int32_t boneOffset = 0;
        for (const CombineInstance& instance : instances)
        {
            if (!IsMeshBatchable(instance))
                continue;
            const Mesh& mesh = *instance.mesh;
            const std::vector<BoneInfluence>& skin = mesh.GetBoneWeights();
            if (skin.size() == mesh.GetVertexCount())
                for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
                {
                    BoneInfluence& out = influences[vertex + v];
                    out = skin[v];
                    for (int32_t& bone : out.boneIndex)
                        bone += boneOffset;
                }
            const std::vector<Matrix4x4f>& poses = mesh.GetBindposes();
            bindPoses.insert(bindPoses.end(), poses.begin(), poses.end());
            const std::vector<uint32_t>& names = mesh.GetBoneNameHashes();
            if (names.size() == poses.size())
                hashes.insert(hashes.end(), names.begin(), names.end());
            else
                hashes.resize(hashes.size() + poses.size(), 0);
            boneOffset += static_cast<int32_t>(poses.size());
            vertex += mesh.GetVertexCount();
        }
        target.SetBoneWeights(influences.data(), total);
        target.SetBindposes(bindPoses.data(), static_cast<uint32_t>(bindPoses.size()));
        target.SetBoneNameHashes(hashes);
        for (const CombineInstance& instance : instances)
            if (instance.mesh != nullptr)
            {
                target.SetRootBoneNameHash(instance.mesh->GetRootBoneNameHash());
                break;
            }
    }

    VertexData& out = target.GetWritableVertexData();
    if (boxes != nullptr)
        boxes->assign(instances.size(), EmptyBox());
    if (total == 0 || out.GetDataPtr() == nullptr)
    {
        target.SetChannelsDirty(mask, false);
        return;
    }
    bool singleStream = out.GetStream(0).offset == 0;
    for (int s = 1; s < kMaxVertexStreams; ++s)
        singleStream = singleStream && out.GetStream(s).channelMask == 0;
    if (overwrite && singleStream)
    {
        // What lies past the vertices (the stream's alignment) is zero, as in a fresh block.
        const size_t used = size_t(total) * out.GetStream(0).stride;
        if (used < out.GetDataSize())
            std::memset(out.GetDataPtr() + used, 0, out.GetDataSize() - used);
    }
    else if (overwrite)
    {
        std::memset(out.GetDataPtr(), 0, out.GetDataSize());
    }
    // Per source mesh, the box of its positions (instances copied as they are share it).
    std::unordered_map<const Mesh*, PositionBox> sourceBoxes;
    std::vector<float> scratch;
    // Each channel's first byte and stride, looked up once per channel.
    struct Destination
    {
        uint8_t* base;
        uint32_t stride;
        float* At(uint32_t vertex) const { return reinterpret_cast<float*>(base + size_t(vertex) * stride); }
    };
    const auto destination = [&out](ShaderChannel channel) {
        return Destination{out.GetChannelDataPtr(channel), out.GetChannelStride(channel)};
    };

    // Instances laid out as the combined mesh are copied whole; the channel passes skip them.
    std::vector<bool> copied(instances.size(), false);
    {
        uint32_t first = 0;
        const uint32_t stride = out.GetStream(0).stride;
        for (size_t i = 0; i < instances.size(); ++i)
        {
            if (!IsMeshBatchable(instances[i]))
                continue;
            const uint32_t n = instances[i].mesh->GetVertexCount();
            const uint8_t* in = instances[i].mesh->GetVertexData().GetDataPtr();
            uint8_t* to = out.GetDataPtr() + size_t(first) * stride;
            if (singleStream && CopiesAsBlock(instances[i], out, useTransforms))
            {
                std::memcpy(to, in, size_t(n) * stride);
                copied[i] = true;
                if (boxes != nullptr && HasChannelAs(out, kShaderChannelVertex, 3))
                {
                    const Mesh* source = instances[i].mesh;
                    auto found = sourceBoxes.find(source);
                    if (found == sourceBoxes.end())
                        found = sourceBoxes
                                    .emplace(source,
                                             FoldRange(source->GetVertexData().GetChannelDataPtr(kShaderChannelVertex),
                                                       stride, n))
                                    .first;
                    (*boxes)[i] = found->second;
                }
            }
            else if (singleStream && TransformsInPlace(instances[i], out, useTransforms))
            {
                copied[i] = true;
                PositionBox box;
                if (CopyMovingInstance(instances[i], out, first, n, box))
                {
                    if (boxes != nullptr)
                        (*boxes)[i] = box;
                }
                else
                {
                    std::memcpy(to, in, size_t(n) * stride);
                    TransformInPlace(instances[i], out, first, n);
                    if (boxes != nullptr)
                        (*boxes)[i] =
                            FoldRange(out.GetChannelDataPtr(kShaderChannelVertex) + size_t(first) * stride, stride, n);
                }
            }
            else if (overwrite && singleStream)
            {
                // The channel passes below write over zeros, as into a fresh block.
                std::memset(to, 0, size_t(n) * stride);
            }
            first += n;
        }
    }
    // The channel passes walk the instances the block copy left; none when it wrote them all.
    bool anyLeft = false;
    for (size_t i = 0; i < instances.size() && !anyLeft; ++i)
        anyLeft = !copied[i] && IsMeshBatchable(instances[i]);
    static const CombineInstances kNoInstances;
    const CombineInstances& left = anyLeft ? instances : kNoInstances;
    // True (and the running offset advanced) for an instance the block copy wrote.
    const auto skip = [&copied, &instances](const CombineInstance& instance, uint32_t& at)
    {
        if (!copied[size_t(&instance - instances.data())])
            return false;
        at += instance.mesh->GetVertexCount();
        return true;
    };

    // Positions.
    uint32_t offset = 0;
    const Destination positions = destination(kShaderChannelVertex);
    for (const CombineInstance& instance : left)
    {
        if (!IsMeshBatchable(instance) || skip(instance, offset))
            continue;
        bool batchable = false;
        const FloatChannel source = ReadAsFloat(
            IsBatchableAndGetMeshForChannel(instance, kShaderChannelVertex, batchable), kShaderChannelVertex, scratch);
        const uint32_t n = instance.mesh->GetVertexCount();
        if (source.data != nullptr && source.dimension >= 3 && !useTransforms)
        {
            CopyStridedElements(n, source.data, source.stride, reinterpret_cast<uint8_t*>(positions.At(offset)),
                                positions.stride, 3 * sizeof(float));
        }
        else if (source.data != nullptr && source.dimension >= 3)
        {
            const PointTransform move(instance.transform);
            for (uint32_t v = 0; v < n; ++v)
                move.Apply(source.At(v), positions.At(offset + v));
        }
        else
        {
            for (uint32_t v = 0; v < n && source.data != nullptr; ++v)
            {
                const float* s = source.At(v);
                Vector3f p(s[0], source.dimension > 1 ? s[1] : 0.0f, 0.0f);
                if (useTransforms)
                    p = instance.transform.MultiplyPoint3(p);
                std::memcpy(positions.At(offset + v), &p, sizeof(p));
            }
        }
        offset += n;
    }

    // Normals and tangents.
    for (const ShaderChannel channel : {kShaderChannelNormal, kShaderChannelTangent})
    {
        if ((mask & ChannelBit(channel)) == 0)
            continue;
        const bool normals = channel == kShaderChannelNormal;
        const Destination directions = destination(channel);
        offset = 0;
        for (const CombineInstance& instance : left)
        {
            if (!IsMeshBatchable(instance) || skip(instance, offset))
                continue;
            bool batchable = false;
            const FloatChannel source =
                ReadAsFloat(IsBatchableAndGetMeshForChannel(instance, channel, batchable), channel, scratch);
            const uint32_t n = instance.mesh->GetVertexCount();
            if (source.data == nullptr || source.dimension < 3)
            {
                const float fallback[4] = {normals ? 0.0f : 1.0f, normals ? 1.0f : 0.0f, 0.0f, 1.0f};
                for (uint32_t v = 0; v < n; ++v)
                    std::memcpy(directions.At(offset + v), fallback, normals ? 12 : 16);
                offset += n;
                continue;
            }
            float* const first = directions.At(offset);
            const auto at = [&directions, first](uint32_t v)
            { return reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(first) + size_t(v) * directions.stride); };
            if (!useTransforms)
            {
                const uint32_t copied = !normals && source.dimension > 3 ? 16 : 12;
                CopyStridedElements(n, source.data, source.stride, reinterpret_cast<uint8_t*>(first), directions.stride,
                                    copied);
                if (!normals && copied == 12)
                    for (uint32_t v = 0; v < n; ++v)
                        at(v)[3] = 1.0f;
                offset += n;
                continue;
            }
            const DirectionTurn turn(instance.transform, normals);
            const bool hasW = source.dimension > 3;
            for (uint32_t v = 0; v < n; ++v)
            {
                float* d = at(v);
                const float* s = source.At(v);
                turn.Apply(s, d);
                if (!normals)
                    d[3] = hasW ? s[3] : 1.0f;
            }
            offset += n;
        }
    }

    // UV sets.
    for (int k = 0; k < 4; ++k)
    {
        const ShaderChannel channel = ShaderChannel(kShaderChannelTexCoord0 + k);
        if ((mask & ChannelBit(channel)) == 0)
            continue;
        const int dimension = out.GetChannel(channel).dimension;
        offset = 0;
        for (const CombineInstance& instance : left)
        {
            if (!IsMeshBatchable(instance) || skip(instance, offset))
                continue;
            bool batchable = false;
            const Mesh* owner = IsBatchableAndGetMeshForChannel(instance, channel, batchable);
            // The highest set at or below k the source has; set 0 last.
            int from = k;
            while (from > 0 && ChannelDimension(owner, ShaderChannel(kShaderChannelTexCoord0 + from)) == 0)
                --from;
            const FloatChannel source = ReadAsFloat(owner, ShaderChannel(kShaderChannelTexCoord0 + from), scratch);
            const uint32_t n = instance.mesh->GetVertexCount();
            StrideIterator<float> dest(destination(channel).At(offset), out.GetChannelStride(channel));
            if (source.data == nullptr)
            {
                for (uint32_t v = 0; v < n; ++v)
                    std::fill_n(&dest[v], dimension, 0.0f);
            }
            else
            {
                if (int(source.dimension) == dimension)
                {
                    CopyStridedElements(n, source.data, source.stride, reinterpret_cast<uint8_t*>(&dest[0]),
                                        out.GetChannelStride(channel), uint32_t(dimension) * sizeof(float));
                }
                else
                {
                    StrideIterator<float> begin(const_cast<uint8_t*>(source.data), source.stride);
                    strided_vector_copy_fill(begin, begin + n, dest, static_cast<int>(source.dimension), 0.0f,
                                             dimension);
                }
            }
            const Vector4f* scaleOffset = k == 1   ? &instance.lightmapScaleOffset
                                          : k == 2 ? &instance.realtimeLightmapScaleOffset
                                                   : nullptr;
            if (scaleOffset != nullptr && dimension >= 2 && !IsNoScaleOffset(*scaleOffset))
                for (uint32_t v = 0; v < n; ++v)
                {
                    float* uv = &dest[v];
                    uv[0] = uv[0] * scaleOffset->x + scaleOffset->z;
                    uv[1] = uv[1] * scaleOffset->y + scaleOffset->w;
                }
            offset += n;
        }
    }

    // Colours, as 32-bit colours; white where an instance has none.
    if ((mask & ChannelBit(kShaderChannelColor)) != 0)
    {
        std::vector<ColorRGBA32> colors;
        offset = 0;
        uint8_t* base = out.GetChannelDataPtr(kShaderChannelColor);
        const uint32_t stride = out.GetChannelStride(kShaderChannelColor);
        for (const CombineInstance& instance : left)
        {
            if (!IsMeshBatchable(instance) || skip(instance, offset))
                continue;
            bool batchable = false;
            const Mesh* owner = IsBatchableAndGetMeshForChannel(instance, kShaderChannelColor, batchable);
            const uint32_t n = instance.mesh->GetVertexCount();
            const uint8_t* stored =
                owner != nullptr ? owner->GetVertexData().GetChannelDataPtr(kShaderChannelColor) : nullptr;
            if (stored != nullptr &&
                owner->GetVertexData().GetChannel(kShaderChannelColor).format == kChannelFormatColor)
            {
                // Already 32-bit colours: copied as they are.
                CopyStridedElements(n, stored, owner->GetVertexData().GetChannelStride(kShaderChannelColor),
                                    base + size_t(offset) * stride, stride, sizeof(ColorRGBA32));
                offset += n;
                continue;
            }
            colors.assign(n, ColorRGBA32(255, 255, 255, 255));
            if (ChannelDimension(owner, kShaderChannelColor) != 0)
                owner->ExtractColorArray(colors.data());
            for (uint32_t v = 0; v < n; ++v)
                std::memcpy(base + size_t(offset + v) * stride, &colors[v], sizeof(ColorRGBA32));
            offset += n;
        }
        target.SwizzleVertexColorsIfNeeded(true);
    }
    // The boxes of the instances the channel passes wrote.
    const uint8_t* combined = out.GetChannelDataPtr(kShaderChannelVertex);
    if (boxes != nullptr && combined != nullptr && HasChannelAs(out, kShaderChannelVertex, 3))
    {
        const uint32_t stride = out.GetChannelStride(kShaderChannelVertex);
        offset = 0;
        for (const CombineInstance& instance : left)
        {
            if (!IsMeshBatchable(instance) || skip(instance, offset))
                continue;
            const uint32_t n = instance.mesh->GetVertexCount();
            (*boxes)[size_t(&instance - instances.data())] = FoldRange(combined + size_t(offset) * stride, stride, n);
            offset += n;
        }
    }
    target.SetChannelsDirty(mask, false);
}
} // namespace

void CombineMeshVerticesForStaticBatching(const CombineInstances& instances, const std::string& name, Mesh& target,
                                          bool useTransforms)
{
    CombineVertices(instances, name, target, useTransforms, nullptr);
}

// ---- Indices ----

size_t ExtractMeshIndices(std::vector<uint32_t>& scratch, const CombineInstance& instance, bool useVertexOffsets,
                          uint32_t& runningVertexCount, uint16_t* out)
{
    scratch.clear();
    const Mesh& mesh = *instance.mesh;
    if (instance.subMeshIndex < 0 || instance.subMeshIndex >= mesh.GetSubMeshCount())
        return 0;
    const uint32_t base = useVertexOffsets ? static_cast<uint32_t>(instance.vertexOffset) : runningVertexCount;
    runningVertexCount += mesh.GetVertexCount();
    mesh.AppendTriangles(scratch, instance.subMeshIndex);
    const size_t n = scratch.size();
    if (Matrix3x3f(instance.transform).GetDeterminant() >= 0.0f)
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<uint16_t>(base + scratch[i]);
    else
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<uint16_t>(base + scratch[n - 1 - i]);
    return n;
}

namespace
{
// A source sub-mesh's triangle list, read once however many instances use it, and whether it
// names every vertex of its mesh (then its box is the instance's whole box).
struct SourceTriangles
{
    std::vector<uint32_t> indices;
    // The same as 16-bit values: offsetting them is then a 16-bit add, which wraps as the cast
    // of the 32-bit sum does.
    std::vector<uint16_t> narrow;
    bool namesEveryVertex = false;
};

struct SourceKey
{
    const Mesh* mesh;
    int subMesh;
    bool operator==(const SourceKey& o) const { return mesh == o.mesh && subMesh == o.subMesh; }
};

struct SourceKeyHash
{
    size_t operator()(const SourceKey& k) const
    {
        return std::hash<const void*>()(k.mesh) ^ (static_cast<size_t>(k.subMesh) * 0x9E3779B97F4A7C15ull);
    }
};

class TriangleSource
{
public:
    // The instance's triangle list; null where reading it logs (lines or points), which then
    // goes through ExtractMeshIndices each time so every instance logs as before.
    const SourceTriangles* Get(const CombineInstance& instance)
    {
        const Mesh& mesh = *instance.mesh;
        const GfxPrimitiveType topology = mesh.GetSubMesh(instance.subMeshIndex).topology;
        if (topology != kPrimitiveTriangles && topology != kPrimitiveTriangleStrip && topology != kPrimitiveQuads)
            return nullptr;
        auto found = m_Lists.find({&mesh, instance.subMeshIndex});
        if (found != m_Lists.end())
            return &found->second;
        SourceTriangles& list = m_Lists[{&mesh, instance.subMeshIndex}];
        mesh.AppendTriangles(list.indices, instance.subMeshIndex);
        const uint32_t n = mesh.GetVertexCount();
        m_Seen.assign(n, 0);
        uint32_t distinct = 0;
        bool inside = true;
        for (uint32_t index : list.indices)
        {
            if (index >= n)
            {
                inside = false;
                break;
            }
            distinct += m_Seen[index] == 0 ? 1u : 0u;
            m_Seen[index] = 1;
        }
        list.namesEveryVertex = inside && distinct == n;
        list.narrow.assign(list.indices.size(), 0);
        for (size_t i = 0; i < list.indices.size(); ++i)
            list.narrow[i] = static_cast<uint16_t>(list.indices[i]);
        return &list;
    }

private:
    std::unordered_map<SourceKey, SourceTriangles, SourceKeyHash> m_Lists;
    std::vector<uint8_t> m_Seen;
};

// ExtractMeshIndices from a list read before.
size_t WriteIndices(const SourceTriangles& list, const CombineInstance& instance, bool useVertexOffsets,
                    uint32_t& runningVertexCount, uint16_t* out)
{
    const uint32_t base = useVertexOffsets ? static_cast<uint32_t>(instance.vertexOffset) : runningVertexCount;
    runningVertexCount += instance.mesh->GetVertexCount();
    const uint16_t* in = list.narrow.data();
    const size_t n = list.narrow.size();
    const auto offset = static_cast<uint16_t>(base);
    if (Matrix3x3f(instance.transform).GetDeterminant() >= 0.0f)
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<uint16_t>(offset + in[i]);
    else
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<uint16_t>(offset + in[n - 1 - i]);
    return n;
}

// Where the combined positions are, for the boxes of the indexed vertices.
struct CombinedPositions
{
    const uint8_t* data = nullptr;
    uint32_t stride = 0;
    uint32_t count = 0;
};

// indexOptions: what SetIndicesComplex is given besides the 16-bit flag. With vertexBoxes (each
// instance's box, its vertices placed in input order) subMeshBoxes gets each sub-mesh's box of
// the vertices its indices name.
void CombineIndices(const CombineInstances& instances, Mesh& target, bool mergeSubMeshes, bool useVertexOffsets,
                    int indexOptions, const std::vector<PositionBox>* vertexBoxes = nullptr,
                    std::vector<PositionBox>* subMeshBoxes = nullptr)
{
    size_t capacity = 0;
    for (const CombineInstance& instance : instances)
    {
        if (!IsMeshBatchable(instance))
            continue;
        const SubMesh& sm = instance.mesh->GetSubMesh(instance.subMeshIndex);
        const size_t share = std::max(sm.indexCount, TriangleListBound(sm));
        capacity = mergeSubMeshes ? capacity + share : std::max(capacity, share);
    }
    const int kIndexOptions = Mesh::k16BitIndices | indexOptions;
    // Not zeroed first: only what the instances write is handed on.
    const std::unique_ptr<uint16_t[]> buffer(new uint16_t[capacity + 1]);
    std::vector<uint32_t> scratch;
    TriangleSource sources;
    uint32_t running = 0;
    CombinedPositions positions;
    const VertexData& vertices = target.GetVertexData();
    if (subMeshBoxes != nullptr && vertices.GetChannel(kShaderChannelVertex).format == kChannelFormatFloat &&
        vertices.GetChannel(kShaderChannelVertex).dimension == 3)
        positions = {vertices.GetChannelDataPtr(kShaderChannelVertex), vertices.GetChannelStride(kShaderChannelVertex),
                     vertices.GetVertexCount()};
    // One instance's indices into out; its box of the vertices they name grows box.
    const auto write = [&](size_t i, uint16_t* out, PositionBox* box)
    {
        const CombineInstance& instance = instances[i];
        const SourceTriangles* list = sources.Get(instance);
        const size_t n = list != nullptr ? WriteIndices(*list, instance, useVertexOffsets, running, out)
                                         : ExtractMeshIndices(scratch, instance, useVertexOffsets, running, out);
        if (box == nullptr || positions.data == nullptr)
            return n;
        if (list != nullptr && list->namesEveryVertex && vertexBoxes != nullptr && !useVertexOffsets)
        {
            Grow(*box, (*vertexBoxes)[i]);
        }
        else
        {
            PositionBox named = EmptyBox();
            FoldPositions(positions.data, positions.stride, static_cast<uint32_t>(n), out, positions.count, named.lo,
                          named.hi);
            Grow(*box, named);
        }
        return n;
    };
    if (mergeSubMeshes)
    {
        target.SetSubMeshCount(1);
        if (subMeshBoxes != nullptr)
            subMeshBoxes->assign(1, EmptyBox());
        PositionBox* box = subMeshBoxes != nullptr ? &subMeshBoxes->front() : nullptr;
        size_t written = 0;
        for (size_t i = 0; i < instances.size(); ++i)
            if (IsMeshBatchable(instances[i]))
                written += write(i, buffer.get() + written, box);
        target.SetIndicesComplex(buffer.get(), static_cast<uint32_t>(written), 0, kPrimitiveTriangles, kIndexOptions);
        return;
    }
    target.SetSubMeshCount(static_cast<int>(instances.size()), (indexOptions & Mesh::kDontRecalculateBounds) == 0);
    if (subMeshBoxes != nullptr)
        subMeshBoxes->assign(instances.size(), EmptyBox());
    for (size_t i = 0; i < instances.size(); ++i)
    {
        if (!IsMeshBatchable(instances[i]))
            continue;
        const size_t written = write(i, buffer.get(), subMeshBoxes != nullptr ? &(*subMeshBoxes)[i] : nullptr);
        target.SetIndicesComplex(buffer.get(), static_cast<uint32_t>(written), static_cast<int>(i), kPrimitiveTriangles,
                                 kIndexOptions);
    }
}
} // namespace

void CombineMeshIndicesForStaticBatching(const CombineInstances& instances, Mesh& target, bool mergeSubMeshes,
                                         bool useVertexOffsets)
{
    CombineIndices(instances, target, mergeSubMeshes, useVertexOffsets, 0);
}

// ---- The scripts' entry ----

void CombineMeshes(const CombineInstances& instances, Mesh& target, bool mergeSubMeshes, bool useMatrices)
{
    if (!target.CanAccessFromScript())
    {
        ErrorStringObject(Format("Cannot combine into mesh that does not allow access: %s", target.GetName()).c_str(),
                          target.GetInstanceID());
        return;
    }
    CombineInstances accepted;
    accepted.reserve(instances.size());
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const CombineInstance& instance = instances[i];
        Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
        {
            WarningString(Format("Combine mesh instance %zu is null.", i).c_str());
            continue;
        }
        if (mesh == &target)
        {
            ErrorStringObject(
                Format("Cannot combine into a mesh that is also in the CombineInstances input: %s", target.GetName())
                    .c_str(),
                target.GetInstanceID());
            return;
        }
        if (instance.subMeshIndex < 0 || instance.subMeshIndex >= mesh->GetSubMeshCount())
        {
            WarningString(
                Format("Submesh index %d is invalid for mesh %s.", instance.subMeshIndex, mesh->GetName()).c_str());
            continue;
        }
        if (!mesh->CanAccessFromScript())
        {
            WarningString(Format("Cannot combine mesh that does not allow access: %s", mesh->GetName()).c_str());
            continue;
        }
        if (mesh->GetVertexCount() == 0)
            continue;
        if (!IsMeshBatchable(instance))
        {
            WarningString(Format("Cannot combine mesh: %s", mesh->GetName()).c_str());
            continue;
        }
        accepted.push_back(instance);
    }
    // 16-bit indices address no more; the target stays as it was.
    const uint32_t total = BatchableVertexTotal(accepted);
    if (total > static_cast<uint32_t>(Mesh::kMaxSupportedVertexCount))
    {
        ErrorStringObject(Format("Cannot combine meshes into %s: the result would have %u vertices, more than %d.",
                                 target.GetName(), total, static_cast<int>(Mesh::kMaxSupportedVertexCount))
                              .c_str(),
                          target.GetInstanceID());
        return;
    }
    const std::string name = target.GetName();
    // The bounds come from boxes folded on the way: each instance's while its vertices are
    // written (once per source mesh for those copied as they are), each sub-mesh's from them
    // where its indices name every vertex. Folding the finished mesh would read every position
    // again, and gather them once more through the indices.
    std::vector<PositionBox> vertexBoxes, subMeshBoxes;
    CombineVertices(accepted, name, target, useMatrices, &vertexBoxes);
    CombineIndices(accepted, target, mergeSubMeshes, false, Mesh::kDontRecalculateBounds, &vertexBoxes, &subMeshBoxes);
    PositionBox whole = EmptyBox();
    for (const PositionBox& box : vertexBoxes)
        Grow(whole, box);
    subMeshBoxes.resize(static_cast<size_t>(target.GetSubMeshCount()), EmptyBox());
    target.SetFoldedBounds(whole, subMeshBoxes.data());
    target.UpdateVertexFormat();
}
