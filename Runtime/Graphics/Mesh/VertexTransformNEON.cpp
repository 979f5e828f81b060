/*
 * Turns vertex streams into packed, matrix-transformed output: strided vertices go through one
 * template instantiated per channel family and copied word count, and sprite vertices through
 * single-sprite and run templates. Macros stamp named functions out of the templates, and the
 * strided ones are gathered in tables indexed by word count. A sprite run picks its vertex path
 * from the layout, the vertex count and the mesh's shape, then writes its indices. The paths lay
 * vertices out identically, so a change to the sprite layout or to the order of the sums has to be
 * made in each of them. Nothing is kept between calls, and the output buffers must already be
 * large enough.
 */
#include "Runtime/Graphics/Mesh/VertexTransformNEON.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/NeonIntrinsics.h"

#include <cstring>

namespace
{
using namespace neon;

// The neon:: qualifier is needed: inside this namespace the plain name finds this overload first,
// which hides the one taking a pointer.
inline Columns LoadColumns(const Matrix4x4f& matrix)
{
    return neon::LoadColumns(matrix.GetPtr());
}

// Chooses the output channels at compile time, so the per-vertex tests vanish from the loops. The
// macros below build these names by pasting k before the family, so renaming an enumerator breaks
// them.
enum Family
{
    kXYZ,
    kXYZN,
    kXYZNT,
};

// The output pointer counts floats and moves by what was written, independently of the input
// stride. For kXYZNT with two words a vertex takes 3 + 3 + 2 + 4 = 12 floats, or 48 bytes.
template<Family F, int Words>
void TransformStrided(const void* inBegin, const void* inEnd, const void* copySource, const Matrix4x4f& matrix,
                      void* out, int stride, const void* tangentSource)
{
    const Columns m = LoadColumns(matrix);
    const uint8_t* in = static_cast<const uint8_t*>(inBegin);
    const uint8_t* const end = static_cast<const uint8_t*>(inEnd);
    const uint8_t* copy = static_cast<const uint8_t*>(copySource);
    const uint8_t* tangent = static_cast<const uint8_t*>(tangentSource);
    float* o = static_cast<float*>(out);
    // The count is taken first so no source pointer steps past its stream's end.
    const size_t count = in < end && stride > 0 ? size_t(end - in) / size_t(stride) : 0;
    // The division rounds down, so a trailing partial vertex is dropped: 100 bytes at a stride of
    // 32 give three vertices. A zero or negative stride gives none.
    for (size_t i = 0; i < count; ++i)
    {
        const float* position = reinterpret_cast<const float*>(in);
        Store3(o, TransformPointTranslationLast(m, Load3(position)));
        o += 3;
        if constexpr (F != kXYZ)
        {
            Store3(o, TransformDirection(m, Load3(position + 3)));
            o += 3;
        }
        if constexpr (Words > 0)
        {
            // Copies raw bits, so packed colours or integers pass through the float pointer
            // without conversion.
            std::memcpy(o, copy, Words * 4);
            o += Words;
        }
        if constexpr (F == kXYZNT)
        {
            const float* t = reinterpret_cast<const float*>(tangent);
            // Loads four floats, so 16 bytes must be readable at the tangent of the last vertex
            // too.
            const float32x4_t source = vld1q_f32(t);
            // The source w replaces whatever the transform left in lane 3, so the tangent's sign
            // survives the matrix.
            vst1q_f32(o, vsetq_lane_f32(vgetq_lane_f32(source, 3), TransformDirection(m, source), 3));
            o += 4;
        }
        // Leaves before the pointers move. With three 32-byte vertices and a copy source starting
        // at byte 24, a third step would put copy at byte 120 of a 96-byte stream.
        if (i + 1 == count)
            break;
        in += stride;
        if constexpr (Words > 0)
            copy += stride;
        if constexpr (F == kXYZNT)
            tangent += stride;
    }
}
} // namespace

// The null tangent source is only cast in these two families; the code that reads through it is
// compiled in for kXYZNT alone.
#define ORVANE_DEFINE_STRIDED(family, words)                                                                           \
    void s_TransformVertices_Strided_##family##_##words##_NEON(const void* inBegin, const void* inEnd,                 \
                                                               const void* copySource, const Matrix4x4f& matrix,       \
                                                               void* out, int stride)                                  \
    {                                                                                                                  \
        TransformStrided<k##family, words>(inBegin, inEnd, copySource, matrix, out, stride, nullptr);                  \
    }
// The tangent family has its own macro because its functions take one more argument, which also
// gives them a separate table type.
#define ORVANE_DEFINE_STRIDED_TANGENT(k)                                                                               \
    void s_TransformVertices_Strided_XYZNT_##k##_NEON(const void* inBegin, const void* inEnd, const void* copySource,  \
                                                      const Matrix4x4f& matrix, void* out, int stride,                 \
                                                      const void* tangentSource)                                       \
    {                                                                                                                  \
        TransformStrided<kXYZNT, k>(inBegin, inEnd, copySource, matrix, out, stride, tangentSource);                   \
    }
// Each name here must match a declaration in the header. Supporting a sixth word would take a new
// line here, one there, and longer tables.
ORVANE_DEFINE_STRIDED(XYZ, 0)
ORVANE_DEFINE_STRIDED(XYZ, 1)
ORVANE_DEFINE_STRIDED(XYZ, 2)
ORVANE_DEFINE_STRIDED(XYZ, 3)
ORVANE_DEFINE_STRIDED(XYZ, 4)
ORVANE_DEFINE_STRIDED(XYZ, 5)
ORVANE_DEFINE_STRIDED(XYZN, 0)
ORVANE_DEFINE_STRIDED(XYZN, 1)
ORVANE_DEFINE_STRIDED(XYZN, 2)
ORVANE_DEFINE_STRIDED(XYZN, 3)
ORVANE_DEFINE_STRIDED(XYZN, 4)
ORVANE_DEFINE_STRIDED(XYZN, 5)
ORVANE_DEFINE_STRIDED_TANGENT(0)
ORVANE_DEFINE_STRIDED_TANGENT(1)
ORVANE_DEFINE_STRIDED_TANGENT(2)
ORVANE_DEFINE_STRIDED_TANGENT(3)
ORVANE_DEFINE_STRIDED_TANGENT(4)
ORVANE_DEFINE_STRIDED_TANGENT(5)
#undef ORVANE_DEFINE_STRIDED
#undef ORVANE_DEFINE_STRIDED_TANGENT

namespace TransformNEON
{
// The position in the table is the word count, so entries must stay in order and the index must
// lie in 0 to 5. The extern declarations in the header give these const arrays external linkage;
// without that include they would be local to this translation unit.
const StridedTransformKernel TransformXYZ[6] = {
    s_TransformVertices_Strided_XYZ_0_NEON, s_TransformVertices_Strided_XYZ_1_NEON,
    s_TransformVertices_Strided_XYZ_2_NEON, s_TransformVertices_Strided_XYZ_3_NEON,
    s_TransformVertices_Strided_XYZ_4_NEON, s_TransformVertices_Strided_XYZ_5_NEON,
};
const StridedTransformKernel TransformXYZN[6] = {
    s_TransformVertices_Strided_XYZN_0_NEON, s_TransformVertices_Strided_XYZN_1_NEON,
    s_TransformVertices_Strided_XYZN_2_NEON, s_TransformVertices_Strided_XYZN_3_NEON,
    s_TransformVertices_Strided_XYZN_4_NEON, s_TransformVertices_Strided_XYZN_5_NEON,
};
const StridedTangentTransformKernel TransformXYZNT[6] = {
    s_TransformVertices_Strided_XYZNT_0_NEON, s_TransformVertices_Strided_XYZNT_1_NEON,
    s_TransformVertices_Strided_XYZNT_2_NEON, s_TransformVertices_Strided_XYZNT_3_NEON,
    s_TransformVertices_Strided_XYZNT_4_NEON, s_TransformVertices_Strided_XYZNT_5_NEON,
};
} // namespace TransformNEON

// ---- Sprite vertices ----

namespace
{
// Five floats of four bytes. The uv loads below start at float 3, byte 12, so another input layout
// means changing those offsets as well.
constexpr uint32_t kSpriteVertexSize = 20;

// The normal and tangent depend on the matrix alone, so they are made once before the loop and
// repeated for every vertex.
template<Family F>
void TransformSprite(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out, uint32_t color)
{
    const Columns m = LoadColumns(matrix);
    // An identity matrix gives a normal with z of -1. A scaled matrix gives a normal scaled with
    // it.
    const float32x4_t normal = vnegq_f32(m.c2);
    const float32x4_t tangent = vsetq_lane_f32(-1.0f, m.c0, 3);
    const uint8_t* in = static_cast<const uint8_t*>(inBegin);
    const uint8_t* const end = static_cast<const uint8_t*>(inEnd);
    float* o = static_cast<float*>(out);
    // Rounds down as well: 50 bytes hold two whole vertices and the last 10 bytes are ignored.
    const size_t count = in < end ? size_t(end - in) / kSpriteVertexSize : 0;
    // With a single input stream starting at inBegin, the final step lands at or before the end,
    // so no early exit is needed here.
    for (size_t i = 0; i < count; ++i, in += kSpriteVertexSize)
    {
        const float* v = reinterpret_cast<const float*>(in);
        Store3(o, TransformPoint(m, Load3(v)));
        o += 3;
        if constexpr (F != kXYZ)
        {
            Store3(o, normal);
            o += 3;
        }
        // The colour is copied as bits into a float slot; an assignment would convert its value to
        // a float instead.
        std::memcpy(o, &color, 4);
        // A two-float load and store: a four-float load here would read 8 bytes past the last
        // vertex.
        vst1_f32(o + 1, vld1_f32(v + 3));
        o += 3;
        if constexpr (F == kXYZNT)
        {
            vst1q_f32(o, tangent);
            o += 4;
        }
    }
}

// The vertices of a run of small sprites in the position-colour-uv layout: the mesh's
// coordinates are broadcast once for the run rather than for every sprite, and a vertex is two
// 16-byte stores, the position's spare lane then the colour, the uv and a spare lane that the
// next vertex's position overwrites; the run's last vertex is written exactly, so nothing
// lands past the run. The products and sums are TransformPoint's, in its order.
constexpr uint32_t kSmallSpriteVertices = 8;

// kVertices is the mesh's vertex count when known when compiled (the quad every sprite sheet
// cuts into), so that the loop over a sprite's vertices unrolls; 0 takes it from vertexCount.
template<uint32_t kVertices>
void TransformSmallSpriteRunXYZ(const SpriteRunItem* items, uint32_t count, const uint8_t* in, uint32_t vertexCount,
                                float* o)
{
    // n must be 1 to 8 and count at least 1, because the arrays hold eight entries and the tail
    // uses n - 1 and count - 1, which would wrap at zero. TransformSpriteRun checks both before
    // calling.
    const uint32_t n = kVertices != 0 ? kVertices : vertexCount;
    float32x4_t x[kSmallSpriteVertices], y[kSmallSpriteVertices], z[kSmallSpriteVertices];
    uint32x4_t uv[kSmallSpriteVertices];
    for (uint32_t i = 0; i < n; ++i)
    {
        const float* p = reinterpret_cast<const float*>(in + i * kSpriteVertexSize);
        x[i] = vdupq_n_f32(p[0]);
        y[i] = vdupq_n_f32(p[1]);
        z[i] = vdupq_n_f32(p[2]);
        // The uv goes into lanes 1 and 2, giving {0, u, v, 0}; lane 0 stays zero so the colour can
        // be merged in with an OR.
        uint32_t lanes[4] = {0, 0, 0, 0};
        std::memcpy(&lanes[1], p + 3, 8);
        uv[i] = vld1q_u32(lanes);
    }
    // Keeps lane 0 and clears the rest: a broadcast colour becomes {colour, 0, 0, 0}, and the OR
    // with a uv entry gives {colour, u, v, 0}.
    const uint32_t laneZero[4] = {0xFFFFFFFFu, 0, 0, 0};
    const uint32x4_t colorLane = vld1q_u32(laneZero);
    // Starts from column 3, then adds y, then z. Regrouping the sums could change the last bits
    // and shift a sprite slightly against one written by another path.
    const auto position = [&](const Columns& m, uint32_t i)
    {
        float32x4_t r = vaddq_f32(vmulq_f32(m.c0, x[i]), m.c3);
        r = vaddq_f32(vmulq_f32(m.c1, y[i]), r);
        return vaddq_f32(vmulq_f32(m.c2, z[i]), r);
    };
    // Every sprite but the last: each vertex's second store runs into the next vertex.
    for (uint32_t s = 0; s + 1 < count; ++s)
    {
        const Columns m = LoadColumns(*items[s].matrix);
        const uint32x4_t color = vandq_u32(vdupq_n_u32(items[s].color), colorLane);
        for (uint32_t i = 0; i < n; ++i, o += 6)
        {
            // The order of the two stores matters: this one covers floats 0 to 3 and the next
            // covers 3 to 6, so the colour must land after the position's spare lane. Float 6 is
            // the next vertex's x, written on the following turn.
            vst1q_f32(o, position(m, i));
            vst1q_f32(o + 3, vreinterpretq_f32_u32(vorrq_u32(color, uv[i])));
        }
    }
    const Columns m = LoadColumns(*items[count - 1].matrix);
    const uint32x4_t color = vandq_u32(vdupq_n_u32(items[count - 1].color), colorLane);
    // Stops one vertex short. With a single-vertex mesh the loop does nothing and the exact write
    // below handles it.
    for (uint32_t i = 0; i + 1 < n; ++i, o += 6)
    {
        vst1q_f32(o, position(m, i));
        vst1q_f32(o + 3, vreinterpretq_f32_u32(vorrq_u32(color, uv[i])));
    }
    // The run's last vertex ends exactly where the run does.
    Store3(o, position(m, n - 1));
    // Goes through a small array so that just colour, u and v, 12 bytes, reach the output and the
    // fourth lane is dropped.
    uint32_t lanes[4];
    vst1q_u32(lanes, vorrq_u32(color, uv[n - 1]));
    std::memcpy(o + 3, lanes, 12);
}

// Whether a four-vertex mesh is laid out as a grid, bit for bit: vertices 0 and 2 share their
// x, 1 and 3 theirs, 0 and 1 their y, 2 and 3 theirs, and all four their z (the quad a sprite
// sheet cuts, from its top left). Its positions then take two products on x, two on y and one
// on z instead of four each: the same products of the same bits, summed in TransformPoint's
// order, give the same sums.
bool IsGridQuad(const uint8_t* in)
{
    // Compares bits rather than floats, so 0.0 and -0.0 count as different and such a quad takes
    // the general path. The input must hold four vertices, which the caller tests first.
    uint32_t w[4][3];
    for (uint32_t i = 0; i < 4; ++i)
        std::memcpy(w[i], in + i * kSpriteVertexSize, sizeof(w[i]));
    // For example (0,1), (1,1), (0,0), (1,0) at one z passes. The same corners listed around the
    // outline fail, since vertices 0 and 2 then differ in x.
    return w[2][0] == w[0][0] && w[3][0] == w[1][0] && w[1][1] == w[0][1] && w[3][1] == w[2][1] && w[1][2] == w[0][2] &&
           w[2][2] == w[0][2] && w[3][2] == w[0][2];
}

// TransformSmallSpriteRunXYZ<4> for a grid quad: the same stores of the same values.
void TransformGridQuadRunXYZ(const SpriteRunItem* items, uint32_t count, const uint8_t* in, float* o)
{
    // Vertices 0, 1 and 2 supply every distinct coordinate: x0, y0 and z from the first, x1 from
    // the second, y1 from the third. Vertex 3 combines x1 and y1 and is read for its uv only.
    const auto* p0 = reinterpret_cast<const float*>(in);
    const auto* p1 = reinterpret_cast<const float*>(in + kSpriteVertexSize);
    const auto* p2 = reinterpret_cast<const float*>(in + 2 * kSpriteVertexSize);
    const float32x4_t x0 = vdupq_n_f32(p0[0]);
    const float32x4_t x1 = vdupq_n_f32(p1[0]);
    const float32x4_t y0 = vdupq_n_f32(p0[1]);
    const float32x4_t y1 = vdupq_n_f32(p2[1]);
    const float32x4_t z = vdupq_n_f32(p0[2]);
    uint32x4_t uv[4];
    for (uint32_t i = 0; i < 4; ++i)
    {
        uint32_t lanes[4] = {0, 0, 0, 0};
        std::memcpy(&lanes[1], in + i * kSpriteVertexSize + 12, 8);
        uv[i] = vld1q_u32(lanes);
    }
    const uint32_t laneZero[4] = {0xFFFFFFFFu, 0, 0, 0};
    const uint32x4_t colorLane = vld1q_u32(laneZero);
    // Each vertex picks one x term and one y term: vertices 0 and 2 take a0, 1 and 3 take a1, 0
    // and 1 take b0, 2 and 3 take b1.
    const auto positions = [&](const Columns& m, float32x4_t(&p)[4])
    {
        const float32x4_t a0 = vaddq_f32(vmulq_f32(m.c0, x0), m.c3);
        const float32x4_t a1 = vaddq_f32(vmulq_f32(m.c0, x1), m.c3);
        const float32x4_t b0 = vmulq_f32(m.c1, y0);
        const float32x4_t b1 = vmulq_f32(m.c1, y1);
        const float32x4_t c = vmulq_f32(m.c2, z);
        // The nesting repeats the general path: y onto the x and translation sum, then z.
        p[0] = vaddq_f32(c, vaddq_f32(b0, a0));
        p[1] = vaddq_f32(c, vaddq_f32(b0, a1));
        p[2] = vaddq_f32(c, vaddq_f32(b1, a0));
        p[3] = vaddq_f32(c, vaddq_f32(b1, a1));
    };
    float32x4_t p[4];
    for (uint32_t s = 0; s + 1 < count; ++s)
    {
        positions(LoadColumns(*items[s].matrix), p);
        const uint32x4_t color = vandq_u32(vdupq_n_u32(items[s].color), colorLane);
        for (uint32_t i = 0; i < 4; ++i, o += 6)
        {
            vst1q_f32(o, p[i]);
            vst1q_f32(o + 3, vreinterpretq_f32_u32(vorrq_u32(color, uv[i])));
        }
    }
    // The last sprite is kept out of the loop so that its fourth vertex can be written without the
    // overlapping store.
    positions(LoadColumns(*items[count - 1].matrix), p);
    const uint32x4_t color = vandq_u32(vdupq_n_u32(items[count - 1].color), colorLane);
    for (uint32_t i = 0; i < 3; ++i, o += 6)
    {
        vst1q_f32(o, p[i]);
        vst1q_f32(o + 3, vreinterpretq_f32_u32(vorrq_u32(color, uv[i])));
    }
    Store3(o, p[3]);
    uint32_t lanes[4];
    vst1q_u32(lanes, vorrq_u32(color, uv[3]));
    std::memcpy(o + 3, lanes, 12);
}

// The indices of a run of quads: each sprite's six raised by its first vertex's number, each
// wrapping on its own as a 16-bit sum does. Four sprites' indices are three vectors, raised
// together by four sprites' vertices for the next four.
void WriteQuadIndices(const uint16_t* indices, uint32_t count, uint32_t baseVertex, uint32_t vertexCount, uint16_t* ix)
{
    // Shared by both loops: with seven sprites the vector loop writes four and the scalar loop
    // continues from s = 4 for the other three.
    uint32_t s = 0;
    if (count >= 4)
    {
        uint16_t lanes[24];
        // With indices 0, 1, 2, 2, 1, 3, a base of 100 and four vertices, sprite 1 gets 104, 105,
        // 106, 106, 105, 107.
        for (uint32_t k = 0; k < 4; ++k)
            for (uint32_t j = 0; j < 6; ++j)
                lanes[k * 6 + j] = static_cast<uint16_t>(indices[j] + baseVertex + k * vertexCount);
        uint16x8_t a = vld1q_u16(lanes);
        uint16x8_t b = vld1q_u16(lanes + 8);
        uint16x8_t c = vld1q_u16(lanes + 16);
        // Four sprites of four vertices raise each lane by 16. Cutting the step to 16 bits is
        // harmless, because the lane sums wrap modulo 65536 anyway.
        const uint16x8_t step = vdupq_n_u16(static_cast<uint16_t>(4 * vertexCount));
        for (; s + 4 <= count; s += 4, ix += 24)
        {
            vst1q_u16(ix, a);
            vst1q_u16(ix + 8, b);
            vst1q_u16(ix + 16, c);
            a = vaddq_u16(a, step);
            b = vaddq_u16(b, step);
            c = vaddq_u16(c, step);
        }
    }
    for (; s < count; ++s, ix += 6)
    {
        // Computed from s rather than accumulated, so it is right wherever the vector loop
        // stopped.
        const uint32_t base = baseVertex + s * vertexCount;
        for (uint32_t j = 0; j < 6; ++j)
            ix[j] = static_cast<uint16_t>(indices[j] + base);
    }
}

// The sprites of a run, each written as TransformSprite above writes one, then their indices,
// each sprite's raised by its first vertex's number.
template<Family F>
void TransformSpriteRun(const SpriteRunItem* items, uint32_t count, const void* src, uint32_t vertexCount,
                        const uint16_t* indices, uint32_t indexCount, uint32_t baseVertex, void* vertexDst,
                        uint16_t* indexDst)
{
    const uint8_t* const in = static_cast<const uint8_t*>(src);
    float* o = static_cast<float*>(vertexDst);
    // The small-mesh functions write the XYZ layout alone and need at least one sprite and one
    // vertex. An empty run falls to the general loop, which then does nothing.
    if (F == kXYZ && vertexCount != 0 && vertexCount <= kSmallSpriteVertices && count != 0)
    {
        // The vertex count is tested before the grid check, since that check reads four vertices.
        if (vertexCount == 4 && IsGridQuad(in))
            TransformGridQuadRunXYZ(items, count, in, o);
        else if (vertexCount == 4)
            TransformSmallSpriteRunXYZ<4>(items, count, in, vertexCount, o);
        else
            TransformSmallSpriteRunXYZ<0>(items, count, in, vertexCount, o);
    }
    else
        for (uint32_t s = 0; s < count; ++s)
        {
            const Columns m = LoadColumns(*items[s].matrix);
            const uint32_t color = items[s].color;
            // Every sprite starts again from the mesh's first vertex; just the matrix and colour
            // change.
            const uint8_t* v = in;
            for (uint32_t i = 0; i < vertexCount; ++i, v += kSpriteVertexSize)
            {
                const float* p = reinterpret_cast<const float*>(v);
                Store3(o, TransformPoint(m, Load3(p)));
                o += 3;
                if constexpr (F != kXYZ)
                {
                    Store3(o, vnegq_f32(m.c2));
                    o += 3;
                }
                std::memcpy(o, &color, 4);
                vst1_f32(o + 1, vld1_f32(p + 3));
                o += 3;
                if constexpr (F == kXYZNT)
                {
                    vst1q_f32(o, vsetq_lane_f32(-1.0f, m.c0, 3));
                    o += 4;
                }
            }
        }
    // Chosen by index count alone. The quad writer takes the vertex count as a parameter, so a
    // six-index mesh need not have four vertices.
    if (indexCount == 6)
    {
        WriteQuadIndices(indices, count, baseVertex, vertexCount, indexDst);
        return;
    }
    uint16_t* ix = indexDst;
    for (uint32_t s = 0; s < count; ++s, ix += indexCount, baseVertex += vertexCount)
    {
        // Cutting the base first gives the same result as cutting the sum: a base of 65534 plus
        // index 3 becomes 1 either way.
        const auto base = static_cast<uint16_t>(baseVertex);
        for (uint32_t i = 0; i < indexCount; ++i)
            ix[i] = static_cast<uint16_t>(indices[i] + base);
    }
}
} // namespace

// This and the two functions after it share one signature, so a caller can hold any of them in a
// SpriteTransformKernel.
void s_TransformSpriteVertices_XYZ_NEON(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out,
                                        uint32_t color)
{
    TransformSprite<kXYZ>(inBegin, inEnd, matrix, out, color);
}

void s_TransformSpriteVertices_XYZN_NEON(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out,
                                         uint32_t color)
{
    TransformSprite<kXYZN>(inBegin, inEnd, matrix, out, color);
}

void s_TransformSpriteVertices_XYZNT_NEON(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out,
                                          uint32_t color)
{
    TransformSprite<kXYZNT>(inBegin, inEnd, matrix, out, color);
}

// The run kernels take the same arguments for each family, so one macro serves all three; the
// pasted names must match the header's declarations.
#define ORVANE_DEFINE_SPRITE_RUN(family)                                                                               \
    void s_TransformSpriteRun_##family##_NEON(const SpriteRunItem* items, uint32_t count, const void* src,             \
                                              uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,      \
                                              uint32_t baseVertex, void* vertexDst, uint16_t* indexDst)                \
    {                                                                                                                  \
        TransformSpriteRun<k##family>(items, count, src, vertexCount, indices, indexCount, baseVertex, vertexDst,      \
                                      indexDst);                                                                       \
    }
ORVANE_DEFINE_SPRITE_RUN(XYZ)
ORVANE_DEFINE_SPRITE_RUN(XYZN)
ORVANE_DEFINE_SPRITE_RUN(XYZNT)
#undef ORVANE_DEFINE_SPRITE_RUN
