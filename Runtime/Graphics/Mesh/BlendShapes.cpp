/*
 * Builds, searches and applies the sparse vertex deltas of blend shapes. A channel names a run of
 * frames, the same index finds a frame in shapes and in fullWeights, and a frame names a run of
 * entries in vertices. AddBlendShapeFrame appends to the ends of these arrays, which keeps the
 * runs consecutive. ApplyBlendShapes copies the source vertices, chooses one or two frames for
 * each active channel and passes them to ApplyBlendShape, which selects the template variant that
 * adds the deltas.
 */
#include "Runtime/Graphics/Mesh/BlendShapeData.h"

#include "Runtime/Graphics/Mesh/SkinMeshInfo.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kBlendDeltaEpsilon = 1e-5f;
// Applied twice: to the channel's raw weight and again to the frame weight derived from it. With a
// full weight of 100, a channel weight of 0.005 passes the first test, but its frame weight of
// 0.00005 is dropped.
constexpr float kBlendWeightEpsilon = 1e-4f;

bool BlendDeltaSignificant(const Vector3f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) > kBlendDeltaEpsilon;
}

// Whether first + count stays inside size, without overflow.
bool BlendRangeInside(uint64_t first, uint64_t count, size_t size)
{
    // The first test keeps size - first from wrapping. With size 10, first 8 and count 4, the
    // second test is 4 <= 2 and fails.
    return first <= size && count <= size - first;
}

void BlendAddScaled(uint8_t* at, const Vector3f& delta, float weight)
{
    // The floats are copied out and back because an address made from a byte stride and offset
    // need not be aligned for float.
    float v[3];
    std::memcpy(v, at, sizeof(v));
    v[0] += delta.x * weight;
    v[1] += delta.y * weight;
    v[2] += delta.z * weight;
    std::memcpy(at, v, sizeof(v));
}
} // namespace

// ---- Data operations ----

void SetBlendShapeVertices(const Vector3f* deltaVertices, const Vector3f* deltaNormals, const Vector3f* deltaTangents,
                           std::vector<BlendShapeVertex>& vertices, BlendShape& frame, uint32_t vertexCount)
{
    // Taken before anything is appended, so the frame's count at the end is the growth since here.
    // If 10 entries exist and one vertex moves, the frame gets first 10 and count 1.
    frame.firstVertex = static_cast<uint32_t>(vertices.size());
    frame.hasNormals = frame.hasTangents = false;
    vertices.reserve(vertices.size() + vertexCount);
    for (uint32_t j = 0; j < vertexCount; ++j)
    {
        const bool n = deltaNormals != nullptr && BlendDeltaSignificant(deltaNormals[j]);
        const bool t = deltaTangents != nullptr && BlendDeltaSignificant(deltaTangents[j]);
        frame.hasNormals |= n;
        frame.hasTangents |= t;
        // One significant delta is enough to keep the vertex, and its other deltas are then stored
        // too, however small.
        if (!n && !t && !BlendDeltaSignificant(deltaVertices[j]))
            continue;
        BlendShapeVertex entry;
        entry.vertex = deltaVertices[j];
        entry.normal = deltaNormals ? deltaNormals[j] : Vector3f(0, 0, 0);
        entry.tangent = deltaTangents ? deltaTangents[j] : Vector3f(0, 0, 0);
        entry.index = j;
        vertices.push_back(entry);
    }
    frame.vertexCount = static_cast<uint32_t>(vertices.size()) - frame.firstVertex;
}

void GetBlendShapeVertices(Vector3f* deltaVertices, Vector3f* deltaNormals, Vector3f* deltaTangents,
                           const std::vector<BlendShapeVertex>& vertices, const BlendShape& frame, uint32_t vertexCount)
{
    // The arrays are cleared before the range check, so a frame with a bad range reads as all
    // zeros.
    for (Vector3f* out : {deltaVertices, deltaNormals, deltaTangents})
        if (out != nullptr)
            std::fill(out, out + vertexCount, Vector3f(0, 0, 0));
    if (!BlendRangeInside(frame.firstVertex, frame.vertexCount, vertices.size()))
        return;
    for (uint32_t i = 0; i < frame.vertexCount; ++i)
    {
        const BlendShapeVertex& entry = vertices[frame.firstVertex + i];
        if (entry.index >= vertexCount)
            continue;
        // Entries are assigned here, so of two for the same vertex the later one wins, whereas
        // blending adds both.
        if (deltaVertices)
            deltaVertices[entry.index] = entry.vertex;
        if (deltaNormals && frame.hasNormals)
            deltaNormals[entry.index] = entry.normal;
        if (deltaTangents && frame.hasTangents)
            deltaTangents[entry.index] = entry.tangent;
    }
}

uint32_t ComputeBlendShapeNameHash(const std::string& name)
{
    return ComputeCRC32(name.data(), name.size());
}

void InitializeChannel(const std::string& name, int frameIndex, int frameCount, BlendShapeChannel& channel)
{
    channel.name = name;
    // Hashing here keeps the stored hash in step with the name, which the lookup by hash depends
    // on.
    channel.nameHash = ComputeBlendShapeNameHash(name);
    channel.frameIndex = frameIndex;
    channel.frameCount = frameCount;
}

const std::string& GetChannelName(const BlendShapeData& data, int index)
{
    // Static because a reference to it is returned and must outlive the call.
    static const std::string kEmpty;
    if (index < 0 || static_cast<size_t>(index) >= data.channels.size())
        return kEmpty;
    return data.channels[static_cast<size_t>(index)].name;
}

int GetChannelIndex(const BlendShapeData& data, const std::string& name)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (data.channels[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int GetChannelIndex(const BlendShapeData& data, uint32_t nameHash)
{
    // Compares stored hashes only, so two names with the same CRC-32 both resolve to the earlier
    // channel.
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (data.channels[i].nameHash == nameHash)
            return static_cast<int>(i);
    return -1;
}

void AddBlendShapeFrame(BlendShapeData& data, const std::string& name, float fullWeight, const Vector3f* deltaVertices,
                        const Vector3f* deltaNormals, const Vector3f* deltaTangents, uint32_t vertexCount)
{
    int frameIndex = 0, frameCount = 0;
    // Only the last channel can grow, since its frames end the arrays. Reusing the name of an
    // earlier channel therefore starts a second channel, and lookups by name still find the first.
    if (!data.channels.empty() && data.channels.back().name == name)
    {
        frameIndex = data.channels.back().frameIndex;
        frameCount = data.channels.back().frameCount;
    }
    else
    {
        // A new channel starts where the last one ends: after one with first frame 2 and 3 frames,
        // it starts at 5.
        if (!data.channels.empty())
            frameIndex = data.channels.back().frameIndex + data.channels.back().frameCount;
        data.channels.emplace_back();
    }
    // Shapes and full weights must grow together, because one frame index serves both. The full
    // weight is not checked here; UsableBlendShapeChannel does that when blending.
    data.shapes.emplace_back();
    data.fullWeights.push_back(fullWeight);
    SetBlendShapeVertices(deltaVertices, deltaNormals, deltaTangents, data.vertices, data.shapes.back(), vertexCount);
    InitializeChannel(name, frameIndex, frameCount + 1, data.channels.back());
}

void ClearBlendShapes(BlendShapeData& data)
{
    // clear() would keep the capacity; swapping with a temporary frees the buffer when the
    // temporary dies.
    std::vector<BlendShapeVertex>().swap(data.vertices);
    std::vector<BlendShape>().swap(data.shapes);
    std::vector<BlendShapeChannel>().swap(data.channels);
    std::vector<float>().swap(data.fullWeights);
}

// ---- Blending ----

template<bool Normals, bool Tangents>
void ApplyBlendShapeTmpl(const BlendShapeVertex* entries, uint32_t count, float weight, const SkinMeshInfo& info,
                         uint8_t* destination)
{
    // The destination has the layout of the input vertices, with the position at offset 0 of each
    // stride.
    const size_t stride = static_cast<size_t>(info.inStride);
    const uint32_t vertexCount = static_cast<uint32_t>(info.vertexCount);
    for (uint32_t i = 0; i < count; ++i)
    {
        const BlendShapeVertex& entry = entries[i];
        // Indices come from stored data, and one past the count would write outside the
        // destination.
        if (entry.index >= vertexCount)
            continue;
        uint8_t* vertex = destination + stride * entry.index;
        BlendAddScaled(vertex, entry.vertex, weight);
        if (Normals)
            BlendAddScaled(vertex + info.normalOffset, entry.normal, weight);
        // Only three floats are changed, so a fourth tangent component would keep its value.
        if (Tangents)
            BlendAddScaled(vertex + info.tangentOffset, entry.tangent, weight);
    }
}

// These are the three combinations ApplyBlendShape can choose; tangents without normals is not
// among them.
template void ApplyBlendShapeTmpl<true, true>(const BlendShapeVertex*, uint32_t, float, const SkinMeshInfo&, uint8_t*);
template void ApplyBlendShapeTmpl<true, false>(const BlendShapeVertex*, uint32_t, float, const SkinMeshInfo&, uint8_t*);
template void ApplyBlendShapeTmpl<false, false>(const BlendShapeVertex*, uint32_t, float, const SkinMeshInfo&,
                                                uint8_t*);

void ApplyBlendShape(const BlendShape& frame, const std::vector<BlendShapeVertex>& vertices, float weight,
                     const SkinMeshInfo& info, uint8_t* destination)
{
    // Written as a negation so that a NaN weight is rejected as well.
    if (!(weight > kBlendWeightEpsilon))
        return;
    weight = std::min(weight, 1.0f);
    if (!BlendRangeInside(frame.firstVertex, frame.vertexCount, vertices.size()))
        return;
    const BlendShapeVertex* entries = vertices.data() + frame.firstVertex;
    // Tangents are blended only together with normals: a frame with tangents but no normals falls
    // through to positions alone.
    if (info.skinNormals && info.skinTangents && frame.hasNormals && frame.hasTangents)
        ApplyBlendShapeTmpl<true, true>(entries, frame.vertexCount, weight, info, destination);
    else if (info.skinNormals && frame.hasNormals)
        ApplyBlendShapeTmpl<true, false>(entries, frame.vertexCount, weight, info, destination);
    else
        ApplyBlendShapeTmpl<false, false>(entries, frame.vertexCount, weight, info, destination);
}

namespace
{
// A channel blending can follow: its frames inside the arrays, their full weights positive and
// strictly increasing.
bool UsableBlendShapeChannel(const BlendShapeData& data, const BlendShapeChannel& channel)
{
    // Negative values are ruled out before the casts to unsigned, and the shorter of the two
    // arrays sets the limit.
    if (channel.frameIndex < 0 || channel.frameCount < 1 ||
        !BlendRangeInside(static_cast<uint64_t>(channel.frameIndex), static_cast<uint64_t>(channel.frameCount),
                          std::min(data.shapes.size(), data.fullWeights.size())))
        return false;
    // Starting from 0 forces the first full weight to be positive, so ApplyBlendShapes can divide
    // by it, and strict growth keeps the gaps between frames above zero. Weights 50, 100 pass; 0,
    // 100 and 50, 50 fail.
    float previous = 0.0f;
    for (int k = 0; k < channel.frameCount; ++k)
    {
        const float w = data.fullWeights[static_cast<size_t>(channel.frameIndex + k)];
        if (!(w > previous))
            return false;
        previous = w;
    }
    return true;
}
} // namespace

void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* destination)
{
    if (info.inVertices == nullptr || info.vertexCount <= 0 || info.inStride <= 0)
        return;
    // Copied before the blend data is checked, so a mesh without blend shapes still gets its
    // vertices. The destination must hold vertexCount * inStride bytes.
    std::memcpy(destination, info.inVertices, static_cast<size_t>(info.vertexCount) * info.inStride);
    const BlendShapeData* data = info.blendshapes;
    if (data == nullptr || info.blendshapeWeights == nullptr)
        return;
    // There may be fewer weights than channels, and the surplus channels are left out. A negative
    // count becomes 0 before the cast, which would otherwise make it huge.
    const size_t channelCount = std::min(data->channels.size(), static_cast<size_t>(std::max(info.blendshapeCount, 0)));
    for (size_t i = 0; i < channelCount; ++i)
    {
        const float w = info.blendshapeWeights[i];
        if (!(w > kBlendWeightEpsilon))
            continue;
        const BlendShapeChannel& channel = data->channels[i];
        if (!UsableBlendShapeChannel(*data, channel))
        {
            if (data->badChannelWarning.First())
                WarningString(("Blend shape channel \"" + channel.name +
                               "\" is skipped: its frames lie outside the blend shapes or their weights are not "
                               "positive and increasing.")
                                  .c_str());
            continue;
        }
        const size_t f = static_cast<size_t>(channel.frameIndex);
        const size_t last = f + static_cast<size_t>(channel.frameCount) - 1;
        const std::vector<float>& W = data->fullWeights;
        // Below the first full weight the first frame fades in from nothing: 25 of 50 applies it
        // at 0.5. A lone frame also comes here above its full weight, where 150 of 100 gives 1.5
        // and ApplyBlendShape clamps it to 1.
        if (w < W[f] || channel.frameCount == 1)
        {
            ApplyBlendShape(data->shapes[f], data->vertices, w / W[f], info, destination);
            continue;
        }
        // Past the last frame's full weight that frame applies fully.
        if (w >= W[last])
        {
            ApplyBlendShape(data->shapes[last], data->vertices, 1.0f, info, destination);
            continue;
        }
        // The search needs no bound check, since w is below the last full weight by now.
        size_t next = f + 1;
        while (W[next] < w)
            ++next;
        const size_t k = next - 1;
        // With full weights 50 and 100 and w = 60, t is 0.2, so the lower frame applies at 0.8 and
        // the upper at 0.2. When w equals the upper full weight, t is 1 and the lower frame's
        // weight of 0 is dropped.
        const float t = (w - W[k]) / (W[next] - W[k]);
        ApplyBlendShape(data->shapes[k], data->vertices, 1.0f - t, info, destination);
        ApplyBlendShape(data->shapes[next], data->vertices, t, info, destination);
    }
}
