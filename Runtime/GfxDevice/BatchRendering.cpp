#include "Runtime/GfxDevice/BatchRendering.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/Skinning.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Mesh/VertexTransformNEON.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
bool BatchSizeAllows(bool hasIndices, uint32_t channelMask, uint32_t vertexCount)
{
    return vertexCount <= kDynamicBatchingMaxVertices && hasIndices &&
           vertexCount * static_cast<uint32_t>(std::popcount(channelMask)) <= kDynamicBatchingMaxVertexChannelProduct;
}

// Where one channel of the batch vertex comes from.
struct BatchChannel
{
    enum Kind : uint8_t
    {
        kTransformPoint,
        kTransformDirection,
        kTransformTangent,
        kCopy,
        kDefault,
    };
    Kind kind;
    uint8_t channel;
    uint8_t size;
    const uint8_t* source; // first vertex's element
    uint32_t sourceStride;
    uint8_t format;
    uint8_t dimension;
    uint8_t defaults[16];
};

const uint8_t* BatchChannelStart(const VertexBufferData& v, int channel, uint32_t firstVertex)
{
    const ChannelInfo& c = v.channels[channel];
    if (!c.IsValid() || v.buffer == nullptr)
        return nullptr;
    const StreamInfo& s = v.streams[c.stream];
    return v.buffer + s.offset + c.offset + size_t(firstVertex) * s.stride;
}

// The batch vertex's channels in channel order; the count written into out.
int BuildBatchChannels(const VertexBufferData& v, uint32_t mask, uint32_t flags, uint32_t firstVertex,
                       BatchChannel* out)
{
    int n = 0;
    for (int ch = 0; ch < kShaderChannelCount; ++ch)
    {
        const bool present = v.channels[ch].IsValid();
        const bool wanted = (mask & (1u << ch)) != 0;
        bool fill = false;
        if (ch == kShaderChannelNormal)
            fill = (flags & kBatchDefaultNormal) != 0 && !present;
        else if (ch == kShaderChannelColor)
            fill = (flags & kBatchDefaultColor) != 0 && !present;
        else if (ch == kShaderChannelTexCoord0)
            fill = (flags & kBatchDefaultTexCoord0) != 0 && !present;
        else if (ch == kShaderChannelTangent)
            fill = (flags & kBatchDefaultTangent) != 0 && !present;
        if (!(wanted && present) && !fill)
            continue;
        BatchChannel& c = out[n++];
        std::memset(&c, 0, sizeof(c));
        c.channel = static_cast<uint8_t>(ch);
        c.sourceStride = present ? v.streams[v.channels[ch].stream].stride : 0;
        c.source = present ? BatchChannelStart(v, ch, firstVertex) : nullptr;
        c.format = v.channels[ch].format;
        c.dimension = v.channels[ch].dimension;
        if (fill)
        {
            c.kind = BatchChannel::kDefault;
            const float normal[3] = {0.0f, 0.0f, 1.0f};
            const float tangent[4] = {1.0f, 0.0f, 0.0f, 1.0f};
            switch (ch)
            {
            case kShaderChannelNormal:
                c.size = 12;
                std::memcpy(c.defaults, normal, 12);
                break;
            case kShaderChannelColor:
                c.size = 4;
                std::memset(c.defaults, 0xFF, 4);
                break;
            case kShaderChannelTexCoord0:
                c.size = 8;
                break;
            default:
                c.size = 16;
                std::memcpy(c.defaults, tangent, 16);
                break;
            }
            continue;
        }
        if (ch == kShaderChannelVertex)
            c.kind = BatchChannel::kTransformPoint, c.size = 12;
        else if (ch == kShaderChannelNormal)
            c.kind = BatchChannel::kTransformDirection, c.size = 12;
        else if (ch == kShaderChannelTangent)
            c.kind = BatchChannel::kTransformTangent, c.size = 16;
        else
            c.kind = BatchChannel::kCopy, c.size = static_cast<uint8_t>(v.channels[ch].CalcSize());
    }
    return n;
}

void BatchReadFloats(const uint8_t* element, uint8_t format, uint8_t dimension, int count, float* out)
{
    if (format == kChannelFormatFloat && dimension >= count)
    {
        std::memcpy(out, element, size_t(count) * 4);
        return;
    }
    const uint32_t size = GetChannelFormatSize(format);
    for (int i = 0; i < count; ++i)
        out[i] = i < dimension ? ReadVertexComponentAsFloat(element + i * size, format) : (i == 3 ? 1.0f : 0.0f);
}
} // namespace

bool CanUseDynamicBatching(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    return CanUseDynamicBatching(mesh.GetSharedMeshData(), channelMask, vertexCount);
}

bool CanUseDynamicBatching(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    return BatchSizeAllows(mesh.GetIndexByteCount() != 0, channelMask, vertexCount);
}

uint32_t TransformIndices(uint16_t* dst, const void* src, uint32_t byteOffset, uint32_t count, uint32_t firstVertex,
                          uint32_t vertexOffset, bool isStrip)
{
    uint16_t in[1];
    const uint8_t* from = static_cast<const uint8_t*>(src) + byteOffset;
    const uint16_t delta = static_cast<uint16_t>(vertexOffset - firstVertex);
    uint16_t* out = dst;
    if (count == 0)
        return 0;
    if (isStrip && vertexOffset != 0)
    {
        // The previous strip's last index again, then this one's first: degenerate joins.
        out[0] = dst[-1];
        std::memcpy(in, from, 2);
        out[1] = static_cast<uint16_t>(in[0] + delta);
        out += 2;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        std::memcpy(in, from + 2 * i, 2);
        out[i] = static_cast<uint16_t>(in[0] + delta);
    }
    out += count;
    if (isStrip && (count & 1u))
    {
        *out = out[-1];
        ++out;
    }
    return static_cast<uint32_t>(out - dst);
}

uint32_t BatchVertexStride(const VertexBufferData& source, uint32_t channelMask, uint32_t transformFlags)
{
    BatchChannel channels[kShaderChannelCount];
    const int n = BuildBatchChannels(source, channelMask, transformFlags, 0, channels);
    uint32_t stride = 0;
    for (int i = 0; i < n; ++i)
        stride += channels[i].size;
    return stride;
}

uint32_t BuildBatchVertexChannels(const VertexBufferData& source, uint32_t channelMask, uint32_t transformFlags,
                                  VertexChannelsInfo& out)
{
    out = VertexChannelsInfo();
    BatchChannel channels[kShaderChannelCount];
    const int n = BuildBatchChannels(source, channelMask, transformFlags, 0, channels);
    uint32_t offset = 0;
    for (int c = 0; c < n; ++c)
    {
        const BatchChannel& entry = channels[c];
        const int ch = entry.channel;
        ChannelInfo& info = out.channels[ch];
        info.stream = 0;
        info.offset = static_cast<uint8_t>(offset);
        switch (entry.kind)
        {
        case BatchChannel::kTransformPoint:
        case BatchChannel::kTransformDirection:
            info.format = kChannelFormatFloat, info.dimension = 3;
            break;
        case BatchChannel::kTransformTangent:
            info.format = kChannelFormatFloat, info.dimension = 4;
            break;
        case BatchChannel::kCopy:
            info.format = source.channels[ch].format, info.dimension = source.channels[ch].dimension;
            break;
        case BatchChannel::kDefault:
            if (ch == kShaderChannelColor)
                info.format = kChannelFormatColor, info.dimension = 4;
            else
                info.format = kChannelFormatFloat, info.dimension = static_cast<uint8_t>(entry.size / 4);
            break;
        }
        offset += entry.size;
    }
    return offset;
}

namespace
{
// The matrix in locals: the output is written through byte pointers, which may alias anything,
// so values read through the matrix's own pointer would be read again for every vertex.
struct BatchMatrix
{
    float m0, m1, m2, m4, m5, m6, m8, m9, m10, m12, m13, m14;
    explicit BatchMatrix(const float* m)
        : m0(m[0]), m1(m[1]), m2(m[2]), m4(m[4]), m5(m[5]), m6(m[6]), m8(m[8]), m9(m[9]), m10(m[10]), m12(m[12]),
          m13(m[13]), m14(m[14])
    {
    }
};

// The common batch vertices go through the strided vertex kernels: a float position, then
// optionally a float normal right after it, one block of copied whole words, and a float tangent,
// all advancing by the position's stride. Anything else (other formats, defaults, normalised
// normals, several copied blocks) takes the channel loops below, which give the same values.
bool TransformWithVertexKernel(uint8_t* dst, const Matrix4x4f& matrix, const BatchChannel* channels, int n,
                               uint32_t count, uint32_t transformFlags)
{
    if (n == 0 || count == 0 || (transformFlags & kBatchNormalizeNormals) != 0)
        return false;
    const BatchChannel& point = channels[0];
    if (point.kind != BatchChannel::kTransformPoint || point.format != kChannelFormatFloat || point.dimension < 3 ||
        point.sourceStride == 0 || point.sourceStride > 0x7FFFFFFF)
        return false;
    const auto sameStride = [&](const BatchChannel& c) { return c.sourceStride == point.sourceStride; };
    int at = 1;
    int normalOffset = -1;
    if (at < n && channels[at].kind == BatchChannel::kTransformDirection)
    {
        const BatchChannel& normal = channels[at++];
        if (normal.format != kChannelFormatFloat || normal.dimension < 3 || !sameStride(normal) ||
            normal.source != point.source + 12)
            return false;
        normalOffset = 12;
    }
    const uint8_t* extra = nullptr;
    int extraSize = 0;
    if (at < n && channels[at].kind == BatchChannel::kCopy)
    {
        const BatchChannel& copy = channels[at++];
        if (copy.size % 4 != 0 || copy.size > 20 || !sameStride(copy))
            return false;
        extra = copy.source;
        extraSize = copy.size;
    }
    int tangentOffset = -1;
    if (at < n && channels[at].kind == BatchChannel::kTransformTangent)
    {
        const BatchChannel& tangent = channels[at++];
        if (normalOffset < 0 || tangent.format != kChannelFormatFloat || tangent.dimension < 4 || !sameStride(tangent))
            return false;
        const ptrdiff_t offset = tangent.source - point.source;
        if (offset < 0 || offset > 0x7FFFFFFF)
            return false;
        tangentOffset = static_cast<int>(offset);
    }
    if (at != n)
        return false;
    const int stride = static_cast<int>(point.sourceStride);
    TransformVerticesStridedARM(dst, matrix, static_cast<int>(count), point.source, normalOffset, tangentOffset, stride,
                                extra, stride, extraSize, 0);
    return true;
}
} // namespace

uint32_t TransformVertices(uint8_t* dst, const Matrix4x4f& matrix, const VertexBufferData& source, uint32_t firstVertex,
                           uint32_t vertexCount, uint32_t channelMask, uint32_t transformFlags)
{
    BatchChannel channels[kShaderChannelCount];
    int n = BuildBatchChannels(source, channelMask, transformFlags, firstVertex, channels);
    // Neighbouring copied channels that lie side by side in one source stream copy as one.
    int merged = 0;
    for (int c = 0; c < n; ++c)
    {
        BatchChannel& last = channels[merged > 0 ? merged - 1 : 0];
        const BatchChannel& ch = channels[c];
        if (merged > 0 && last.kind == BatchChannel::kCopy && ch.kind == BatchChannel::kCopy &&
            last.sourceStride == ch.sourceStride && last.source + last.size == ch.source && last.size + ch.size <= 64)
        {
            last.size = static_cast<uint8_t>(last.size + ch.size);
            continue;
        }
        channels[merged++] = ch;
    }
    n = merged;
    uint32_t stride = 0;
    for (int i = 0; i < n; ++i)
        stride += channels[i].size;
    if (TransformWithVertexKernel(dst, matrix, channels, n, vertexCount, transformFlags))
        return vertexCount;
    const BatchMatrix m(matrix.GetPtr());
    const bool normalize = (transformFlags & kBatchNormalizeNormals) != 0;
    // Channel by channel over all vertices: each inner loop is one plain kernel.
    uint32_t offset = 0;
    for (int c = 0; c < n; ++c)
    {
        const BatchChannel& ch = channels[c];
        uint8_t* out = dst + offset;
        offset += ch.size;
        const bool floats = ch.format == kChannelFormatFloat && ch.dimension >= 3;
        switch (ch.kind)
        {
        case BatchChannel::kTransformPoint:
        {
            const uint8_t* in = ch.source;
            for (uint32_t i = 0; i < vertexCount; ++i, out += stride, in += ch.sourceStride)
            {
                float p[3];
                if (floats)
                    std::memcpy(p, in, 12);
                else
                    BatchReadFloats(in, ch.format, ch.dimension, 3, p);
                const float r[3] = {m.m0 * p[0] + m.m4 * p[1] + m.m8 * p[2] + m.m12,
                                    m.m1 * p[0] + m.m5 * p[1] + m.m9 * p[2] + m.m13,
                                    m.m2 * p[0] + m.m6 * p[1] + m.m10 * p[2] + m.m14};
                std::memcpy(out, r, 12);
            }
            break;
        }
        case BatchChannel::kTransformDirection:
        case BatchChannel::kTransformTangent:
        {
            const int count = ch.kind == BatchChannel::kTransformTangent ? 4 : 3;
            for (uint32_t i = 0; i < vertexCount; ++i, out += stride)
            {
                float d[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                const uint8_t* in = ch.source + size_t(i) * ch.sourceStride;
                if (floats && ch.dimension >= count)
                    std::memcpy(d, in, size_t(count) * 4);
                else
                    BatchReadFloats(in, ch.format, ch.dimension, count, d);
                float r[4] = {m.m0 * d[0] + m.m4 * d[1] + m.m8 * d[2], m.m1 * d[0] + m.m5 * d[1] + m.m9 * d[2],
                              m.m2 * d[0] + m.m6 * d[1] + m.m10 * d[2], d[3]};
                if (normalize && ch.kind == BatchChannel::kTransformDirection)
                {
                    const float len2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
                    if (len2 > 0.0f)
                    {
                        const float inv = 1.0f / std::sqrt(len2);
                        r[0] *= inv, r[1] *= inv, r[2] *= inv;
                    }
                }
                std::memcpy(out, r, size_t(count) * 4);
            }
            break;
        }
        case BatchChannel::kCopy:
            CopyStridedElements(vertexCount, ch.source, ch.sourceStride, out, stride, ch.size);
            break;
        case BatchChannel::kDefault:
            CopyStridedElements(vertexCount, ch.defaults, 0, out, stride, ch.size);
            break;
        }
    }
    return vertexCount;
}

void TransformSprite(uint8_t*& vertexDst, uint16_t*& indexDst, uint32_t channelMask, const Matrix4x4f& matrix,
                     const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                     uint32_t color, uint32_t vertexOffset)
{
    const bool normals = (channelMask & (1u << kShaderChannelNormal)) != 0;
    const bool tangents = normals && (channelMask & (1u << kShaderChannelTangent)) != 0;
    // Sprites face the camera: the normal is the transformed -z, the tangent the transformed +x.
    static_assert(sizeof(SpriteVertex) == 20, "sprite vertices are position and uv, packed");
    vertexDst += TransformSpriteVerticesNEON(vertexDst, matrix, vertexCount * sizeof(SpriteVertex),
                                             reinterpret_cast<const uint8_t*>(vertices), color, normals, tangents);
    if (vertexOffset == 0)
        std::memcpy(indexDst, indices, size_t(indexCount) * 2);
    else
        for (uint32_t i = 0; i < indexCount; ++i)
            indexDst[i] = static_cast<uint16_t>(indices[i] + vertexOffset);
    indexDst += indexCount;
}

void TransformSprites(uint8_t*& vertexDst, uint16_t*& indexDst, uint32_t channelMask, const SpriteRunItem* items,
                      uint32_t count, const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                      uint32_t indexCount, uint32_t vertexOffset)
{
    const bool normals = (channelMask & (1u << kShaderChannelNormal)) != 0;
    const bool tangents = normals && (channelMask & (1u << kShaderChannelTangent)) != 0;
    const int set = tangents ? kSkinPositionNormalTangent : normals ? kSkinPositionNormal : kSkinPosition;
    TransformSpriteRunPackedFunc* kernel = gSkinningVectorKernels.spriteRun[set];
    if (kernel == nullptr || vertexCount == 0 || vertexDst == nullptr || vertices == nullptr)
    {
        for (uint32_t s = 0; s < count; ++s, vertexOffset += vertexCount)
            TransformSprite(vertexDst, indexDst, channelMask, *items[s].matrix, vertices, vertexCount, indices,
                            indexCount, items[s].color, vertexOffset);
        return;
    }
    kernel(items, count, vertices, vertexCount, indices, indexCount, vertexOffset, vertexDst, indexDst);
    vertexDst += size_t(count) * vertexCount * (tangents ? 52u : normals ? 36u : 24u);
    indexDst += size_t(count) * indexCount;
}

// ---- Runs of draws ----

namespace
{
// Renderer kinds: mesh renderers bring static batches and extra streams, kinds from 10 on a
// mesh of their own.
constexpr uint32_t kMeshRendererType = 1;
constexpr uint32_t kOtherMeshRendererTypes = 10;

// The shader's channels with the holes between the lowest and highest of colour and texture
// coordinates filled, so the batch vertex has no gaps.
uint32_t BatchChannelMask(const ChannelAssigns& channels)
{
    uint32_t mask = channels.sourceMask;
    const uint32_t middle = mask & ((1u << kShaderChannelColor) | kAllTexCoordChannelsMask);
    if (middle)
    {
        const int low = std::countr_zero(middle);
        const int high = 31 - std::countl_zero(middle);
        for (int b = low; b <= high; ++b)
            mask |= 1u << b;
    }
    return mask;
}

uint32_t BatchIndexCount(const SubMesh& sub, bool first)
{
    if (sub.topology == kPrimitiveTriangleStrip)
        return sub.indexCount + (first ? 1 : 3);
    return sub.indexCount;
}

bool SameBatchChannels(const VertexData& a, const VertexData& b, uint32_t batchMask)
{
    if ((a.GetChannelMask() & batchMask) != (b.GetChannelMask() & batchMask))
        return false;
    for (int ch = kShaderChannelColor; ch <= kShaderChannelTexCoord3; ++ch)
    {
        if (!(batchMask & (1u << ch)) || !a.HasChannel(ch))
            continue;
        if (a.GetChannel(ch).format != b.GetChannel(ch).format ||
            a.GetChannel(ch).dimension != b.GetChannel(ch).dimension)
            return false;
    }
    return true;
}

uint32_t TransformFlagsFor(uint32_t shaderChannels, uint32_t meshChannels, int transformType)
{
    const uint32_t missing = shaderChannels & ~meshChannels & GetGraphicsCaps().defaultStreamChannels;
    uint32_t flags = 0;
    if (missing & (1u << kShaderChannelNormal))
        flags |= kBatchDefaultNormal;
    if (missing & (1u << kShaderChannelColor))
        flags |= kBatchDefaultColor;
    if (missing & (1u << kShaderChannelTexCoord0))
        flags |= kBatchDefaultTexCoord0;
    if (missing & (1u << kShaderChannelTangent))
        flags |= kBatchDefaultTangent;
    if ((shaderChannels & (1u << kShaderChannelNormal)) && (transformType & 2))
        flags |= kBatchNormalizeNormals;
    return flags;
}

// What one instance of a run draws from, whichever form found it.
struct BatchMesh
{
    const SharedMeshData* shared = nullptr;
    const Mesh* mesh = nullptr; // the renderer form's mesh
    MeshBuffers buffers;
    const SubMesh* subMesh = nullptr;       // clamped to the last
    const GfxBuffer* staticBatch = nullptr; // the combined mesh's index buffer
    bool additionalStreams = false;
    int transformType = 0;
};

bool TakeSubMesh(BatchMesh& mesh, int subMeshIndex)
{
    const std::vector<SubMesh>& subMeshes = mesh.shared->GetSubMeshes();
    if (subMeshes.empty() || mesh.shared->GetVertexCount() == 0)
        return false;
    const int last = static_cast<int>(subMeshes.size()) - 1;
    mesh.subMesh = &subMeshes[static_cast<size_t>(std::clamp(subMeshIndex, 0, last))];
    return true;
}

// Primitives of a range as the static-batch statistics count them.
uint32_t StaticBatchPrimitives(const DrawBuffersRange& range)
{
    const uint32_t n = range.indexCount;
    switch (range.topology)
    {
    case kPrimitiveTriangles:
        return n / 3;
    case kPrimitiveTriangleStrip:
        return n >= 2 ? n - 2 : 0;
    case kPrimitiveQuads:
        return n / 4;
    case kPrimitiveLines:
        return n / 2;
    case kPrimitiveLineStrip:
        return n >= 1 ? n - 1 : 0;
    default:
        return n;
    }
}

// The ranges of one static-batch draw: on the stack up to a bound, then in a temporary block.
class StaticBatchRanges
{
public:
    StaticBatchRanges() = default;
    StaticBatchRanges(const StaticBatchRanges&) = delete;
    StaticBatchRanges& operator=(const StaticBatchRanges&) = delete;

    void Add(const DrawBuffersRange& range)
    {
        if (m_Count < kStackCount)
        {
            m_Stack[m_Count++] = range;
            return;
        }
        if (m_Heap.empty())
            m_Heap.assign(m_Stack, m_Stack + kStackCount);
        m_Heap.push_back(range);
        ++m_Count;
    }
    const DrawBuffersRange* Data() const { return m_Heap.empty() ? m_Stack : m_Heap.data(); }
    uint32_t Count() const { return m_Count; }
    bool OnHeap() const { return !m_Heap.empty(); }

private:
    static constexpr uint32_t kStackCount = kStaticBatchStackRangeBytes / sizeof(DrawBuffersRange);
    DrawBuffersRange m_Stack[kStackCount];
    dynamic_array<DrawBuffersRange> m_Heap{kMemTempAlloc};
    uint32_t m_Count = 0;
};

// May next join the static-batch group that first starts, with the group's index count so far?
bool JoinsStaticBatch(const BatchMesh& first, const BatchMesh& next, uint32_t shaderChannels, uint32_t indices)
{
    return next.staticBatch == first.staticBatch && next.subMesh->topology == first.subMesh->topology &&
           next.buffers.vertexStreamCount > 0 && first.buffers.vertexStreamCount > 0 &&
           next.buffers.vertexStreams[0].buffer == first.buffers.vertexStreams[0].buffer &&
           ((next.shared->GetChannelMask() ^ first.shared->GetChannelMask()) & shaderChannels) == 0 &&
           indices + BatchIndexCount(*next.subMesh, false) <= GfxDevice::GetMaxStaticBatchIndices();
}

bool CanStartDynamicBatch(const BatchMesh& first, uint32_t batchMask)
{
    const SubMesh& sub = *first.subMesh;
    return !(first.transformType & 4) && !first.additionalStreams && sub.topology != kPrimitiveLineStrip &&
           sub.indexCount < kDynamicBatchMaxIndexCount && first.shared->GetVertexData().GetDataPtr() != nullptr &&
           CanUseDynamicBatching(*first.shared, batchMask, sub.vertexCount);
}

bool JoinsDynamicBatch(const BatchMesh& first, const BatchMesh& next, uint32_t batchMask, uint32_t vertices,
                       uint32_t indices)
{
    const SubMesh& sub = *next.subMesh;
    return !(next.transformType & 4) && next.staticBatch == nullptr && !next.additionalStreams &&
           sub.topology == first.subMesh->topology && CanUseDynamicBatching(*next.shared, batchMask, sub.vertexCount) &&
           vertices + sub.vertexCount <= kDynamicBatchMaxVertexCount &&
           indices + BatchIndexCount(sub, false) <= kDynamicBatchMaxIndexCount &&
           next.shared->GetVertexData().GetDataPtr() != nullptr &&
           SameBatchChannels(first.shared->GetVertexData(), next.shared->GetVertexData(), batchMask);
}

void ApplyRunProperties(const ShaderPropertySheet* properties, bool shared)
{
    if (properties == nullptr)
        return;
    if (shared)
        GetGfxDevice().SetShaderPropertiesShared(*properties);
    else
        GetGfxDevice().SetShaderPropertiesCopied(*properties);
}

// The batch's instances [begin, end) transformed into one dynamic-buffer chunk; first is
// begin's mesh, whose layout the batch vertex takes.
template<class Source>
void DrawDynamicBatch(Source& source, const RenderMultipleMeshData& data, uint32_t begin, uint32_t end,
                      const BatchMesh& first, const ChannelAssigns& channels, uint32_t batchMask, uint32_t vertices,
                      uint32_t indices)
{
    GfxDevice& device = GetGfxDevice();
    VertexBufferData vertexData;
    GetVertexBufferData(first.shared->GetVertexData(), vertexData);
    const uint32_t meshChannels = first.shared->GetChannelMask();
    const uint32_t available = meshChannels & batchMask;
    const uint32_t flags = TransformFlagsFor(channels.sourceMask, meshChannels, 0);
    VertexChannelsInfo layout;
    const uint32_t stride = BuildBatchVertexChannels(vertexData, available, flags, layout);
    device.BeginDynamicBatching(channels, available, stride, device.GetVertexDeclaration(layout), vertices, indices,
                                first.subMesh->topology);
    for (uint32_t k = begin; k < end; ++k)
    {
        // Found again without buffers: what joined the batch resolved a moment ago.
        BatchMesh mesh;
        if (!source.Resolve(data.instances[k], mesh, false))
            continue;
        const SubMesh& sub = *mesh.subMesh;
        VertexBufferData v;
        GetVertexBufferData(mesh.shared->GetVertexData(), v);
        const uint8_t* indexBytes = mesh.shared->GetIndexBytes();
        const uint32_t instanceFlags =
            TransformFlagsFor(channels.sourceMask, mesh.shared->GetChannelMask(), mesh.transformType);
        device.DynamicBatchMesh(data.instances[k].matrix, v, sub.firstVertex, sub.vertexCount,
                                reinterpret_cast<const uint16_t*>(indexBytes + sub.firstByte), sub.indexCount,
                                instanceFlags);
    }
    device.EndDynamicBatching(0);
}

// The walk both forms share. Source answers Properties (the run's sheet), Resolve (an
// instance's mesh, with or without its buffers; false skips the instance), DrawAlone and
// DrawStatic (a static-batch group as one draw of ranges).
template<class Source>
void RenderRun(Source& source, const RenderMultipleMeshData& data, const ChannelAssigns& channels,
               bool sharedProperties)
{
    if (data.instanceCount == 0)
        return;
    const ShaderPropertySheet* properties = source.Properties(data.instances[0]);
    ApplyRunProperties(properties, sharedProperties);
    const uint32_t batchMask = BatchChannelMask(channels);
    const bool tessellated = DrawUtil::TessellationStagesActive();
    BatchMesh first, next;
    bool haveNext = false;
    uint32_t i = 0;
    while (i < data.instanceCount)
    {
        if (haveNext)
            first = next, haveNext = false;
        else if (!source.Resolve(data.instances[i], first, true))
        {
            ++i;
            continue;
        }
        uint32_t end = i + 1;
        uint32_t indices = BatchIndexCount(*first.subMesh, true);
        if (first.staticBatch != nullptr)
        {
            StaticBatchRanges ranges;
            ranges.Add(GetSubMeshDrawRange(*first.subMesh, tessellated));
            while (end < data.instanceCount && source.Resolve(data.instances[end], next, true))
            {
                if (!JoinsStaticBatch(first, next, channels.sourceMask, indices))
                {
                    haveNext = true;
                    break;
                }
                ranges.Add(GetSubMeshDrawRange(*next.subMesh, tessellated));
                indices += BatchIndexCount(*next.subMesh, false);
                ++end;
            }
            source.DrawStatic(data.instances[i], first, ranges, channels);
            i = end;
            continue;
        }
        uint32_t vertices = first.subMesh->vertexCount;
        if (data.dynamicBatchingAllowed && CanStartDynamicBatch(first, batchMask))
        {
            while (end < data.instanceCount && source.Resolve(data.instances[end], next, true))
            {
                if (!JoinsDynamicBatch(first, next, batchMask, vertices, indices))
                {
                    haveNext = true;
                    break;
                }
                vertices += next.subMesh->vertexCount;
                indices += BatchIndexCount(*next.subMesh, false);
                ++end;
            }
        }
        if (end - i >= 2)
            DrawDynamicBatch(source, data, i, end, first, channels, batchMask, vertices, indices);
        else
        {
            ApplyRunProperties(properties, sharedProperties);
            source.DrawAlone(data.instances[i], first, channels);
        }
        i = end;
    }
}

// The node-queue form: meshes from the nodes' mesh-rendering records, single draws through
// the node's callback.
class NodeQueueSource
{
public:
    explicit NodeQueueSource(const RenderNodeQueue& queue) : m_Queue(queue) {}

    const ShaderPropertySheet* Properties(const BatchInstanceData& instance) const
    {
        const RenderNodeQueue::Node* node = NodeOf(instance);
        return node ? node->customProperties : nullptr;
    }

    bool Resolve(const BatchInstanceData& instance, BatchMesh& out, bool withBuffers) const
    {
        out = BatchMesh();
        const RenderNodeQueue::Node* node = NodeOf(instance);
        MeshRenderingData record;
        if (node == nullptr || !DrawUtil::ReadNodeMeshRenderingData(m_Queue, instance.nodeIndex, record))
            return false;
        // Mesh renderers add a static batch and extra streams; the other mesh kinds only a mesh.
        const bool meshRenderer = node->rendererType == kMeshRendererType;
        if (!meshRenderer && node->rendererType < kOtherMeshRendererTypes)
            return false;
        if (!meshRenderer)
            record.additionalSharedMeshData = nullptr, record.additionalRenderingData = nullptr;
        out.shared = record.sharedMeshData;
        out.additionalStreams = record.additionalSharedMeshData != nullptr;
        out.transformType = static_cast<int>(node->transformType);
        if (!TakeSubMesh(out, instance.subMeshIndex))
            return false;
        if (!withBuffers)
            return true;
        if (!record.ExtractMeshBuffers(m_RequiredChannels, out.buffers))
            return false;
        if (meshRenderer && node->rendererData[RenderNodeQueue::kRendererDataStaticBatchIndex] != 0)
            out.staticBatch = out.buffers.indexBuffer;
        return true;
    }

    void DrawAlone(const BatchInstanceData& instance, const BatchMesh&, const ChannelAssigns& channels) const
    {
        const RenderNodeQueue::Node* node = NodeOf(instance);
        if (node != nullptr && node->drawCallback != nullptr)
            node->drawCallback(m_Queue, instance.nodeIndex, channels, instance.subMeshIndex);
    }

    void DrawStatic(const BatchInstanceData& instance, const BatchMesh& first, const StaticBatchRanges& ranges,
                    const ChannelAssigns& channels) const
    {
        GfxDevice& device = GetGfxDevice();
        device.SetWorldMatrixAndType(NodeOf(instance)->worldMatrix, 0);
        device.DrawBuffers(first.buffers.indexBuffer, first.buffers.vertexStreams, first.buffers.vertexStreamCount,
                           ranges.Data(), static_cast<int>(ranges.Count()), first.buffers.vertexDecl, channels);
    }

    uint32_t m_RequiredChannels = 0;

private:
    const RenderNodeQueue::Node* NodeOf(const BatchInstanceData& instance) const
    {
        if (instance.nodeIndex < 0 || static_cast<size_t>(instance.nodeIndex) >= m_Queue.nodes.size())
            return nullptr;
        return &m_Queue.nodes[static_cast<size_t>(instance.nodeIndex)];
    }
    const RenderNodeQueue& m_Queue;
};

// The renderer form: meshes from the renderers, single draws of the mesh's buffers.
class RendererSource
{
public:
    const ShaderPropertySheet* Properties(const BatchInstanceData& instance) const
    {
        return instance.renderer ? instance.renderer->GetCustomProperties() : nullptr;
    }

    bool Resolve(const BatchInstanceData& instance, BatchMesh& out, bool withBuffers) const
    {
        out = BatchMesh();
        if (instance.renderer == nullptr)
            return false;
        Mesh* mesh = instance.renderer->GetMeshUsedForRendering();
        if (mesh == nullptr)
            return false;
        const bool meshRenderer = instance.renderer->GetRendererType() == kMeshRendererType;
        const Mesh* additional = meshRenderer ? instance.renderer->GetAdditionalVertexStreams() : nullptr;
        out.mesh = mesh;
        out.shared = &mesh->GetSharedMeshData();
        out.additionalStreams = additional != nullptr;
        out.transformType = instance.transformType;
        if (!TakeSubMesh(out, instance.subMeshIndex))
            return false;
        if (!withBuffers)
            return true;
        if (!mesh->GetMeshBuffers(out.buffers, m_RequiredChannels, additional))
            return false;
        if (meshRenderer && instance.renderer->GetStaticBatchIndex() != 0)
            out.staticBatch = out.buffers.indexBuffer;
        return true;
    }

    void DrawAlone(const BatchInstanceData& instance, const BatchMesh& mesh, const ChannelAssigns& channels) const
    {
        GetGfxDevice().SetWorldMatrixAndType(instance.matrix, instance.transformType);
        DrawUtil::DrawMeshBuffersRaw(mesh.buffers, *mesh.mesh, channels, instance.subMeshIndex);
    }

    void DrawStatic(const BatchInstanceData& instance, const BatchMesh& first, const StaticBatchRanges& ranges,
                    const ChannelAssigns& channels) const
    {
        GfxDevice& device = GetGfxDevice();
        device.SetWorldMatrixAndType(instance.matrix, 0);
        device.DrawBuffers(first.buffers.indexBuffer, first.buffers.vertexStreams, first.buffers.vertexStreamCount,
                           ranges.Data(), static_cast<int>(ranges.Count()), first.buffers.vertexDecl, channels);
        uint32_t primitives = 0, vertices = 0;
        for (uint32_t r = 0; r < ranges.Count(); ++r)
        {
            primitives += StaticBatchPrimitives(ranges.Data()[r]);
            vertices += ranges.Data()[r].vertexCount;
        }
        device.AddStaticBatchStats(static_cast<int>(primitives), static_cast<int>(vertices),
                                   static_cast<int>(ranges.Count()));
    }

    uint32_t m_RequiredChannels = 0;
};
} // namespace

void RenderMultipleMeshes(const RenderNodeQueue& queue, const RenderMultipleMeshData& data,
                          const ChannelAssigns& channels, bool sharedProperties)
{
    NodeQueueSource source(queue);
    source.m_RequiredChannels = channels.sourceMask;
    RenderRun(source, data, channels, sharedProperties);
}

void RenderMultipleMeshes(const RenderMultipleMeshData& data, const ChannelAssigns& channels, bool sharedProperties)
{
    RendererSource source;
    source.m_RequiredChannels = channels.sourceMask;
    RenderRun(source, data, channels, sharedProperties);
}
