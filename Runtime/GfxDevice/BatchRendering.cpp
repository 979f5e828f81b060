#include "Runtime/GfxDevice/BatchRendering.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Shaders/GraphicsCaps.h"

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

// The common batch vertex, a float position and one block of copied channels, in one pass.
template<uint32_t kCopySize>
void TransformPointAndCopy(uint8_t* out, uint32_t stride, const BatchMatrix& m, const BatchChannel& point,
                           const BatchChannel& copy, uint32_t count)
{
    const uint8_t* p = point.source;
    const uint8_t* c = copy.source;
    for (uint32_t i = 0; i < count; ++i, out += stride, p += point.sourceStride, c += copy.sourceStride)
    {
        float v[3];
        std::memcpy(v, p, 12);
        const float r[3] = {m.m0 * v[0] + m.m4 * v[1] + m.m8 * v[2] + m.m12,
                            m.m1 * v[0] + m.m5 * v[1] + m.m9 * v[2] + m.m13,
                            m.m2 * v[0] + m.m6 * v[1] + m.m10 * v[2] + m.m14};
        std::memcpy(out, r, 12);
        std::memcpy(out + 12, c, kCopySize);
    }
}

bool TransformPointAndCopyFused(uint8_t* out, uint32_t stride, const BatchMatrix& m, const BatchChannel* channels,
                                int n, uint32_t count)
{
    if (n != 2 || channels[0].kind != BatchChannel::kTransformPoint || channels[0].format != kChannelFormatFloat ||
        channels[0].dimension < 3 || channels[1].kind != BatchChannel::kCopy)
        return false;
    switch (channels[1].size)
    {
    case 4:
        TransformPointAndCopy<4>(out, stride, m, channels[0], channels[1], count);
        return true;
    case 8:
        TransformPointAndCopy<8>(out, stride, m, channels[0], channels[1], count);
        return true;
    case 12:
        TransformPointAndCopy<12>(out, stride, m, channels[0], channels[1], count);
        return true;
    case 16:
        TransformPointAndCopy<16>(out, stride, m, channels[0], channels[1], count);
        return true;
    default:
        return false;
    }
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
    const BatchMatrix m(matrix.GetPtr());
    if (TransformPointAndCopyFused(dst, stride, m, channels, n, vertexCount))
        return vertexCount;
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
    const float* m = matrix.GetPtr();
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const float p[3] = {vertices[i].pos.x, vertices[i].pos.y, vertices[i].pos.z};
        const float r[3] = {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
                            m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
        std::memcpy(vertexDst, r, 12);
        vertexDst += 12;
        if (normals)
        {
            // Sprites face the camera: the normal is -z, the tangent +x, both transformed.
            const float n[3] = {-m[8], -m[9], -m[10]};
            std::memcpy(vertexDst, n, 12);
            vertexDst += 12;
        }
        std::memcpy(vertexDst, &color, 4);
        vertexDst += 4;
        const float uv[2] = {vertices[i].uv.x, vertices[i].uv.y};
        std::memcpy(vertexDst, uv, 8);
        vertexDst += 8;
        if (tangents)
        {
            const float t[4] = {m[0], m[1], m[2], -1.0f};
            std::memcpy(vertexDst, t, 16);
            vertexDst += 16;
        }
    }
    if (vertexOffset == 0)
        std::memcpy(indexDst, indices, size_t(indexCount) * 2);
    else
        for (uint32_t i = 0; i < indexCount; ++i)
            indexDst[i] = static_cast<uint16_t>(indices[i] + vertexOffset);
    indexDst += indexCount;
}

// ---- Runs of draws ----

namespace
{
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

void DrawOneByOne(const BatchInstanceData& instance, const ChannelAssigns& channels)
{
    if (!instance.mesh)
        return;
    MeshBuffers buffers;
    if (!instance.mesh->GetMeshBuffers(buffers, channels.sourceMask))
        return;
    GetGfxDevice().SetWorldMatrixAndType(instance.matrix, instance.transformType);
    DrawUtil::DrawMeshBuffersRaw(buffers, *instance.mesh, channels, instance.subMeshIndex);
}
} // namespace

void RenderMultipleMeshes(const RenderMultipleMeshData& data, const ChannelAssigns& channels, bool sharedProperties)
{
    (void)sharedProperties; // renderers carry no property sheets yet
    const uint32_t batchMask = BatchChannelMask(channels);
    GfxDevice& device = GetGfxDevice();
    uint32_t i = 0;
    while (i < data.instanceCount)
    {
        const BatchInstanceData& first = data.instances[i];
        Mesh* mesh = first.mesh;
        if (!mesh || mesh->GetSubMeshCount() == 0 || mesh->GetVertexCount() == 0)
        {
            ++i;
            continue;
        }
        const SubMesh& firstSub = mesh->GetSubMesh(mesh->GetSubMeshIndex(first.subMeshIndex));
        uint32_t end = i + 1;
        uint32_t vertices = firstSub.vertexCount;
        uint32_t indices = BatchIndexCount(firstSub, true);
        const bool startable = data.dynamicBatchingAllowed && !(first.transformType & 4) &&
                               firstSub.topology != kPrimitiveLineStrip && firstSub.indexCount < 32000 &&
                               CanUseDynamicBatching(*mesh, batchMask, firstSub.vertexCount);
        if (startable)
        {
            while (end < data.instanceCount)
            {
                const BatchInstanceData& next = data.instances[end];
                if ((next.transformType & 4) || !next.mesh || next.mesh->GetSubMeshCount() == 0)
                    break;
                const SubMesh& sub = next.mesh->GetSubMesh(next.mesh->GetSubMeshIndex(next.subMeshIndex));
                const uint32_t moreIndices = BatchIndexCount(sub, false);
                if (sub.topology != firstSub.topology ||
                    !CanUseDynamicBatching(*next.mesh, batchMask, sub.vertexCount) ||
                    vertices + sub.vertexCount > kDynamicBatchMaxVertexCount ||
                    indices + moreIndices > kDynamicBatchMaxIndexCount ||
                    next.mesh->GetVertexData().GetDataPtr() == nullptr ||
                    !SameBatchChannels(mesh->GetVertexData(), next.mesh->GetVertexData(), batchMask))
                    break;
                vertices += sub.vertexCount;
                indices += moreIndices;
                ++end;
            }
        }
        if (end - i < 2)
        {
            DrawOneByOne(first, channels);
            ++i;
            continue;
        }
        VertexBufferData vertexData;
        mesh->GetVertexBufferData(vertexData);
        const uint32_t available = mesh->GetAvailableChannels() & batchMask;
        const uint32_t flags = TransformFlagsFor(channels.sourceMask, mesh->GetAvailableChannels(), 0);
        VertexChannelsInfo layout;
        const uint32_t stride = BuildBatchVertexChannels(vertexData, available, flags, layout);
        device.BeginDynamicBatching(channels, available, stride, device.GetVertexDeclaration(layout), vertices, indices,
                                    firstSub.topology);
        for (uint32_t k = i; k < end; ++k)
        {
            const BatchInstanceData& instance = data.instances[k];
            Mesh& m = *instance.mesh;
            const SubMesh& sub = m.GetSubMesh(m.GetSubMeshIndex(instance.subMeshIndex));
            VertexBufferData v;
            m.GetVertexBufferData(v);
            const uint8_t* indexBytes = m.GetSharedMeshData().GetIndexBytes();
            const uint32_t instanceFlags =
                TransformFlagsFor(channels.sourceMask, m.GetAvailableChannels(), instance.transformType);
            device.DynamicBatchMesh(instance.matrix, v, sub.firstVertex, sub.vertexCount,
                                    reinterpret_cast<const uint16_t*>(indexBytes + sub.firstByte), sub.indexCount,
                                    instanceFlags);
        }
        device.EndDynamicBatching(0);
        i = end;
    }
}
