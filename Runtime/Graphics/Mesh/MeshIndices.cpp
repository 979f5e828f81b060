// The mesh's index buffer and submeshes: one byte vector of 16-bit indices, the submeshes'
// slices back to back in submesh order.
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Whether the submesh's indices lie inside the buffer (a released buffer holds none).
bool IndicesInside(const SubMesh& sm, size_t bufferBytes)
{
    return static_cast<uint64_t>(sm.firstByte) + static_cast<uint64_t>(sm.indexCount) * 2 <= bufferBytes &&
           (sm.indexCount == 0 || sm.firstByte < bufferBytes);
}

uint16_t ReadIndex(const uint8_t* bytes, size_t i)
{
    uint16_t v;
    std::memcpy(&v, bytes + i * 2, 2);
    return v;
}

struct IndexRange
{
    uint32_t lowest = 0xFFFFFFFFu;
    uint32_t highest = 0;
};

// Smallest and largest of count 16-bit indices at any byte address.
IndexRange RangeOf16(const uint8_t* p, uint32_t count)
{
    uint32_t lowest = 0xFFFF, highest = 0;
    uint32_t i = 0;
#if defined(__SSE2__)
    // Unsigned 16-bit min and max through the signed ones: flip the top bit on the way in and out.
    // Two accumulator pairs over sixteen indices a step: one pair would wait on the latency of
    // each min and max before the next.
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    __m128i lo = _mm_set1_epi16(0x7FFF), hi = _mm_set1_epi16(static_cast<short>(0x8000));
    __m128i lo2 = lo, hi2 = hi;
    const auto at = [p, flip](uint32_t first)
    { return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + size_t(first) * 2)), flip); };
    for (; i + 16 <= count; i += 16)
    {
        const __m128i v = at(i), w = at(i + 8);
        lo = _mm_min_epi16(lo, v);
        hi = _mm_max_epi16(hi, v);
        lo2 = _mm_min_epi16(lo2, w);
        hi2 = _mm_max_epi16(hi2, w);
    }
    for (; i + 8 <= count; i += 8)
    {
        const __m128i v = at(i);
        lo = _mm_min_epi16(lo, v);
        hi = _mm_max_epi16(hi, v);
    }
    lo = _mm_min_epi16(lo, lo2);
    hi = _mm_max_epi16(hi, hi2);
    alignas(16) uint16_t l[8], h[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(l), _mm_xor_si128(lo, flip));
    _mm_store_si128(reinterpret_cast<__m128i*>(h), _mm_xor_si128(hi, flip));
    for (int k = 0; k < 8; ++k)
    {
        lowest = std::min<uint32_t>(lowest, l[k]);
        highest = std::max<uint32_t>(highest, h[k]);
    }
#endif
    for (; i < count; ++i)
    {
        const uint16_t index = ReadIndex(p, i);
        lowest = std::min<uint32_t>(lowest, index);
        highest = std::max<uint32_t>(highest, index);
    }
    return {lowest, highest};
}

IndexRange RangeOf32(const uint32_t* p, uint32_t count)
{
    IndexRange r;
    uint32_t i = 0;
#if defined(__SSE2__)
    // Unsigned 32-bit min and max through signed compares: flip the top bit on the way in and
    // out. SSE2 has no 32-bit min or max, so each is a compare and a select; four accumulator
    // pairs, so that no select waits on the one before.
    const __m128i flip = _mm_set1_epi32(static_cast<int>(0x80000000u));
    __m128i lo[4], hi[4];
    for (int k = 0; k < 4; ++k)
    {
        lo[k] = _mm_set1_epi32(0x7FFFFFFF);
        hi[k] = _mm_set1_epi32(static_cast<int>(0x80000000u));
    }
    const auto select = [](__m128i mask, __m128i a, __m128i b)
    { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); };
    for (; i + 16 <= count; i += 16)
        for (int k = 0; k < 4; ++k)
        {
            const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 4 * k)), flip);
            lo[k] = select(_mm_cmpgt_epi32(lo[k], v), v, lo[k]);
            hi[k] = select(_mm_cmpgt_epi32(v, hi[k]), v, hi[k]);
        }
    for (int k = 0; k < 4; ++k)
    {
        alignas(16) uint32_t l[4], h[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(l), _mm_xor_si128(lo[k], flip));
        _mm_store_si128(reinterpret_cast<__m128i*>(h), _mm_xor_si128(hi[k], flip));
        for (int j = 0; j < 4; ++j)
        {
            r.lowest = std::min(r.lowest, l[j]);
            r.highest = std::max(r.highest, h[j]);
        }
    }
#endif
    for (; i < count; ++i)
    {
        r.lowest = std::min(r.lowest, p[i]);
        r.highest = std::max(r.highest, p[i]);
    }
    return r;
}
} // namespace

void Mesh::SetSubMeshCount(int count, bool recalculateBounds)
{
    UnshareMeshData();
    std::vector<SubMesh>& subMeshes = m_SharedData->m_SubMeshes;
    std::vector<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    const size_t wanted = static_cast<size_t>(std::max(count, 0));
    if (wanted == 0)
    {
        buffer.clear();
        subMeshes.clear();
    }
    else if (wanted < subMeshes.size())
    {
        buffer.resize(std::min<size_t>(buffer.size(), subMeshes[wanted].firstByte));
        subMeshes.resize(wanted);
    }
    else if (wanted > subMeshes.size())
    {
        SubMesh added;
        added.firstByte = static_cast<uint32_t>(buffer.size());
        subMeshes.resize(wanted, added);
        if (recalculateBounds)
        {
            RecalculateBoundsInternal();
            NotifyBoundsChanged();
        }
    }
}

bool Mesh::SetIndices(const uint32_t* indices, uint32_t count, int subMesh, GfxPrimitiveType topology)
{
    return SetIndicesComplex(indices, count, subMesh, topology, kRebuildCollisionTriangles);
}

bool Mesh::SetIndices(const uint16_t* indices, uint32_t count, int subMesh, GfxPrimitiveType topology)
{
    return SetIndicesComplex(indices, count, subMesh, topology, kRebuildCollisionTriangles | k16BitIndices);
}

bool Mesh::SetIndicesComplex(const void* indices, uint32_t count, int subMesh, GfxPrimitiveType topology, int options)
{
    UnshareMeshData();
    if (indices == nullptr && count != 0 && (options & kDontAssignIndices) == 0)
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                          GetInstanceID());
        return false;
    }
    // One scan of the given indices both checks them and is the submesh's vertex range: they are
    // stored unchanged (every one is below the vertex count, so none is truncated).
    IndexRange range;
    const bool assign = (options & kDontAssignIndices) == 0;
    if (assign)
    {
        const uint32_t vertexCount = GetVertexCount();
        if (count != 0)
            range = (options & k16BitIndices) != 0 ? RangeOf16(static_cast<const uint8_t*>(indices), count)
                                                   : RangeOf32(static_cast<const uint32_t*>(indices), count);
        if (count != 0 && range.highest >= vertexCount)
        {
            char message[192];
            std::snprintf(message, sizeof(message),
                          "Failed setting triangles. Some indices are referencing out of bounds vertices. "
                          "IndexCount: %u, VertexCount: %u",
                          count, vertexCount);
            ErrorStringObject(message, GetInstanceID());
            return false;
        }
    }
    SetIndexData(subMesh, count, indices, topology, options);
    if ((options & kDontSupportSubMeshVertexRanges) != 0)
    {
        SubMesh& first = m_SharedData->m_SubMeshes[0];
        first.firstVertex = 0;
        first.vertexCount = GetVertexCount();
        first.localAABB = m_LocalAABB;
    }
    else
    {
        if (assign)
        {
            SubMesh& sm = m_SharedData->m_SubMeshes[static_cast<size_t>(subMesh)];
            sm.firstVertex = count != 0 ? range.lowest : 0;
            sm.vertexCount = count != 0 ? range.highest - range.lowest + 1 : 0;
        }
        else
        {
            UpdateSubMeshVertexRange(subMesh);
        }
        if ((options & kDontRecalculateBounds) == 0)
        {
            RecalculateSubmeshBoundsInternal(subMesh);
            NotifyBoundsChanged();
        }
    }
    // The collision data hears of new triangles once it lands.
    const uint32_t fresh = m_FreshSubMeshBounds;
    SetChannelsDirty(0, true);
    // The new indices are what the box just folded was folded from.
    m_FreshSubMeshBounds = fresh;
    return true;
}

void Mesh::SetIndexData(int subMesh, uint32_t count, const void* data, GfxPrimitiveType topology, int options)
{
    std::vector<SubMesh>& subMeshes = m_SharedData->m_SubMeshes;
    std::vector<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    SubMesh& target = subMeshes[static_cast<size_t>(subMesh)];
    const int64_t d = 2 * static_cast<int64_t>(count) - 2 * static_cast<int64_t>(target.indexCount);
    const size_t first = std::min<size_t>(target.firstByte, buffer.size());
    if (d < 0)
    {
        const size_t erased = std::min<size_t>(static_cast<size_t>(-d), buffer.size() - first);
        buffer.erase(buffer.begin() + static_cast<ptrdiff_t>(first),
                     buffer.begin() + static_cast<ptrdiff_t>(first + erased));
    }
    else if (d > 0)
    {
        const size_t end = std::min<size_t>(first + size_t(target.indexCount) * 2, buffer.size());
        buffer.insert(buffer.begin() + static_cast<ptrdiff_t>(end), static_cast<size_t>(d), uint8_t(0));
    }
    target.indexCount = count;
    target.topology = topology;
    for (size_t s = static_cast<size_t>(subMesh) + 1; s < subMeshes.size(); ++s)
        subMeshes[s].firstByte = subMeshes[s - 1].firstByte + subMeshes[s - 1].indexCount * 2;
    if ((options & kDontAssignIndices) != 0 || count == 0)
        return;
    uint8_t* out = buffer.data() + target.firstByte;
    if ((options & k16BitIndices) != 0)
    {
        std::memcpy(out, data, size_t(count) * 2);
        return;
    }
    const auto* wide = static_cast<const uint32_t*>(data);
    uint32_t i = 0;
#if defined(__SSE2__)
    // Eight at a time: each value's low 16 bits sign-extended, so the saturating pack keeps
    // them exactly, which is the truncating cast of the loop below.
    const auto low16 = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); };
    for (; i + 8 <= count; i += 8)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wide + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wide + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(i) * 2), _mm_packs_epi32(low16(a), low16(b)));
    }
#endif
    for (; i < count; ++i)
    {
        const uint16_t narrow = static_cast<uint16_t>(wide[i]);
        std::memcpy(out + size_t(i) * 2, &narrow, 2);
    }
}

void Mesh::UpdateSubMeshVertexRange(int subMesh)
{
    UnshareMeshData();
    SubMesh& sm = m_SharedData->m_SubMeshes[static_cast<size_t>(subMesh)];
    const std::vector<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    if (sm.indexCount == 0 || !IndicesInside(sm, buffer.size()))
    {
        sm.firstVertex = 0;
        sm.vertexCount = 0;
        return;
    }
    const IndexRange range = RangeOf16(buffer.data() + sm.firstByte, sm.indexCount);
    sm.firstVertex = range.lowest;
    sm.vertexCount = range.highest - range.lowest + 1;
}

void Mesh::RecalculateSubmeshBoundsInternal(int subMesh, const PositionBox* folded)
{
    SubMesh& sm = m_SharedData->m_SubMeshes[static_cast<size_t>(subMesh)];
    const std::vector<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    const VertexData& vertices = m_SharedData->m_VertexData;
    const uint8_t* positions = vertices.GetChannelDataPtr(kShaderChannelVertex);
    const ChannelInfo& info = vertices.GetChannel(kShaderChannelVertex);
    // Indices outside the buffer or positions not float x 3 leave the bounds empty.
    if (sm.indexCount == 0 || !IndicesInside(sm, buffer.size()) || positions == nullptr ||
        info.format != kChannelFormatFloat || info.dimension < 3)
    {
        sm.localAABB = AABB();
        return;
    }
    float lo[3] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                   std::numeric_limits<float>::infinity()};
    float hi[3] = {-lo[0], -lo[1], -lo[2]};
    if (folded != nullptr)
    {
        std::memcpy(lo, folded->lo, sizeof(lo));
        std::memcpy(hi, folded->hi, sizeof(hi));
    }
    else
    {
        FoldSubMesh(sm, lo, hi);
        if (subMesh < 32)
            m_FreshSubMeshBounds |= 1u << subMesh;
    }
    if (!(lo[0] <= hi[0]) || !(lo[1] <= hi[1]) || !(lo[2] <= hi[2]))
    {
        sm.localAABB = AABB();
        return;
    }
    const Vector3f mn(lo[0], lo[1], lo[2]), mx(hi[0], hi[1], hi[2]);
    sm.localAABB = AABB((mn + mx) * 0.5f, (mx - mn) * 0.5f);
}

void Mesh::FoldSubMesh(const SubMesh& sm, float lo[3], float hi[3])
{
    const std::vector<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    const VertexData& vertices = m_SharedData->m_VertexData;
    const uint8_t* positions = vertices.GetChannelDataPtr(kShaderChannelVertex);
    const uint32_t stride = vertices.GetChannelStride(kShaderChannelVertex);
    const uint32_t vertexCount = vertices.GetVertexCount();
    // An odd first byte (only a stored file can give one) is read through an aligned copy.
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(buffer.data() + sm.firstByte);
    if ((sm.firstByte & 1u) != 0)
    {
        m_BoundsScratch.resize(sm.indexCount);
        std::memcpy(m_BoundsScratch.data(), buffer.data() + sm.firstByte, size_t(sm.indexCount) * 2);
        indices = m_BoundsScratch.data();
    }
    FoldPositions(positions, stride, sm.indexCount, indices, vertexCount, lo, hi);
}

const uint16_t* Mesh::GetSubMeshBuffer16(int subMesh) const
{
    const std::vector<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    if (subMesh < 0 || subMesh >= GetSubMeshCount() || buffer.empty())
        return nullptr;
    const SubMesh& sm = GetSubMesh(subMesh);
    if (sm.firstByte >= buffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(buffer.data() + sm.firstByte);
}

void Mesh::GetIndices(std::vector<uint32_t>& out, int subMesh) const
{
    out.clear();
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const SubMesh& sm = GetSubMesh(subMesh);
    const std::vector<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    if (!IndicesInside(sm, buffer.size()))
        return;
    out.resize(sm.indexCount);
    for (uint32_t i = 0; i < sm.indexCount; ++i)
        out[i] = ReadIndex(buffer.data() + sm.firstByte, i);
}

void QuadsToTriangles(const uint16_t* quads, uint32_t count, std::vector<uint32_t>& out)
{
    for (uint32_t q = 0; q + 4 <= count; q += 4)
    {
        const uint32_t a = quads[q], b = quads[q + 1], c = quads[q + 2], d = quads[q + 3];
        out.insert(out.end(), {a, b, c, a, c, d});
    }
}

void Mesh::AppendTriangles(std::vector<uint32_t>& out, int subMesh) const
{
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const SubMesh& sm = GetSubMesh(subMesh);
    if (sm.topology == kPrimitiveLines || sm.topology == kPrimitiveLineStrip || sm.topology == kPrimitivePoints)
    {
        ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID());
        return;
    }
    const std::vector<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    if (sm.indexCount == 0 || !IndicesInside(sm, buffer.size()))
        return;
    // Copied out so that an odd first byte reads safely.
    std::vector<uint16_t> indices(sm.indexCount);
    std::memcpy(indices.data(), buffer.data() + sm.firstByte, size_t(sm.indexCount) * 2);
    if (sm.topology == kPrimitiveTriangles)
        out.insert(out.end(), indices.begin(), indices.end());
    else if (sm.topology == kPrimitiveTriangleStrip)
        Destripify(indices.data(), sm.indexCount, out);
    else if (sm.topology == kPrimitiveQuads)
        QuadsToTriangles(indices.data(), sm.indexCount, out);
}

void Mesh::GetTriangles(std::vector<uint32_t>& out) const
{
    out.clear();
    for (int s = 0; s < GetSubMeshCount(); ++s)
        AppendTriangles(out, s);
}

void Mesh::GetTriangles(std::vector<uint32_t>& out, int subMesh) const
{
    out.clear();
    AppendTriangles(out, subMesh);
}

bool Mesh::ExtractTriangle(uint32_t triangle, uint32_t out[3]) const
{
    std::vector<uint32_t> all;
    GetTriangles(all);
    if (static_cast<uint64_t>(triangle) * 3 + 3 > all.size())
        return false;
    std::copy(all.begin() + triangle * 3, all.begin() + triangle * 3 + 3, out);
    return true;
}

uint32_t Mesh::GetPrimitiveCount() const
{
    uint32_t total = 0;
    for (const SubMesh& sm : m_SharedData->m_SubMeshes)
        total += ::GetPrimitiveCount(sm.topology, sm.indexCount);
    return total;
}

void Mesh::ByteSwapIndices()
{
    UnshareMeshData();
    std::vector<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    for (size_t i = 0; i + 1 < buffer.size(); i += 2)
        std::swap(buffer[i], buffer[i + 1]);
}

DrawBuffersRange Mesh::GetSubMeshDrawBuffersRange(int subMesh, bool stripsAsTriangles) const
{
    return GetSubMeshDrawRange(GetSubMesh(subMesh), stripsAsTriangles);
}

void ConvertSubMeshesToTriangles(std::vector<SubMesh>& subMeshes, std::vector<uint16_t>& indices)
{
    for (SubMesh& sm : subMeshes)
    {
        const size_t start = (sm.firstByte & ~1u) / 2;
        if (start + sm.indexCount > indices.size())
            continue;
        const size_t before = indices.size();
        if (sm.topology == kPrimitiveTriangleStrip && sm.indexCount > 2)
        {
            for (uint32_t k = 0; k + 2 < sm.indexCount; ++k)
            {
                const uint16_t i0 = indices[start + k], i1 = indices[start + k + 1], i2 = indices[start + k + 2];
                if (i0 == i1 || i1 == i2 || i0 == i2)
                    continue;
                if (k % 2 == 0)
                    indices.insert(indices.end(), {i0, i1, i2});
                else
                    indices.insert(indices.end(), {i1, i0, i2});
            }
        }
        else if (sm.topology == kPrimitiveQuads && sm.indexCount > 3)
        {
            for (uint32_t q = 0; q + 4 <= sm.indexCount; q += 4)
            {
                const uint16_t a = indices[start + q], b = indices[start + q + 1], c = indices[start + q + 2],
                               d = indices[start + q + 3];
                indices.insert(indices.end(), {a, b, c, a, c, d});
            }
        }
        else
        {
            continue;
        }
        sm.trianglesFirstByte = static_cast<uint32_t>(before * 2);
        sm.trianglesIndexCount = static_cast<uint32_t>(indices.size() - before);
    }
}
