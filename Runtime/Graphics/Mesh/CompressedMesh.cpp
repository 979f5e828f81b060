/*
 * Packs a mesh's index buffer, vertex channels and skin into quantised bit vectors and rebuilds
 * them. Compress fills the vectors from the mesh; Decompress runs Validate first, and touches the
 * mesh once that has passed. An empty vector means an absent channel, and the item counts carry
 * the vertex count, so no separate header exists. The two directions share conventions that must
 * change together: z of normals and tangents is replaced by a sign, UV channels lie one after
 * another in one vector, and skin weights are a variable-length stream in 31ths whose vertex
 * boundaries follow from running sums.
 */
#include "Runtime/Graphics/Mesh/CompressedMesh.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The mask Decompress builds from these bits tells VertexData::Resize which channels to create,
// and is later merged into the dirty channels. Channel 3, for instance, gives 1 << 3 = 8.
constexpr uint32_t PackedChannelBit(int channel)
{
    return 1u << channel;
}

// A vector of bit size 0 is backed by no bytes; this bounds what such a header can make a reader
// allocate (16 M items, far above a 65536-vertex mesh's needs).
constexpr uint32_t kMaxItemsWithoutBytes = 1u << 22;

// A vertex takes one to three stored weights: the walk never reads more than three per vertex.
uint32_t WeightsToRead(const PackedIntVector& weights, uint32_t n)
{
    // Items past three per vertex are ignored, so an overlong vector does not enlarge the buffer
    // it is unpacked into.
    return static_cast<uint32_t>(std::min<uint64_t>(weights.m_NumItems, uint64_t(n) * 3));
}

template<class Packed>
bool HoldsItsItems(const Packed& packed)
{
    return packed.IsConsistent() && (packed.m_BitSize != 0 || packed.m_NumItems <= kMaxItemsWithoutBytes);
}

// UV channel j's dimension from m_UVInfo, 0 when absent.
uint32_t UvDimension(uint32_t uvInfo, int j)
{
    // With uvInfo 0x65, group 0 is 5 (present, 1 + 1 = 2 components), group 1 is 6 (present, 2 + 1
    // = 3), and groups 2 and 3 are 0, hence absent. Bit 3 of a group is ignored.
    const uint32_t group = (uvInfo >> (4 * j)) & 0xF;
    return (group & 4) != 0 ? (group & 3) + 1 : 0;
}

// The dimensions of uv0..uv3 the packed UVs describe for n vertices.
void UvDimensions(uint32_t uvInfo, uint32_t uvItems, uint32_t n, uint32_t dims[4])
{
    for (int j = 0; j < 4; ++j)
        dims[j] = UvDimension(uvInfo, j);
    // A nonzero word is final, whatever the item count. The fallback below infers the channels
    // from the count: 100 vertices with 400 items give uv0 and uv1 two components each, while 200
    // items give uv0 alone.
    if (uvInfo != 0 || uvItems == 0)
        return;
    dims[0] = 2;
    if (uint64_t(uvItems) == uint64_t(n) * 4)
        dims[1] = 2;
}

// The bone indices the weight walk takes for n vertices (one per stored weight, plus the
// implied fourth of a vertex whose first three weights stay below 31).
uint64_t BoneIndicesNeeded(const std::vector<uint32_t>& weights, uint32_t n)
{
    // Dry run of the weight walk in Decompress, used both to check the bone vector and to size its
    // unpack buffer; the two walks must end vertices by the same rule. Weights 31 | 10, 21 | 10,
    // 10, 5 describe three vertices and need 1 + 2 + 4 = 7 indices.
    uint64_t needed = 0;
    uint32_t vertex = 0, slot = 0;
    uint64_t sum = 0;
    for (size_t i = 0; i < weights.size() && vertex < n; ++i)
    {
        ++needed;
        sum += weights[i];
        if (sum >= 31)
        {
            ++vertex;
            slot = 0;
            sum = 0;
        }
        else if (++slot == 3)
        {
            // Three weights below 31 leave a remainder for a fourth bone: it has an index in the
            // stream but no stored weight.
            ++needed;
            ++vertex;
            slot = 0;
            sum = 0;
        }
    }
    return needed;
}

// z rebuilt from a unit vector's x and y; signs store 1 for z > 0.
void RebuildZ(float& x, float& y, float& z, bool positive)
{
    // For x = 0.6, y = 0 this is 0.64, so z becomes 0.8. Quantisation can push x and y slightly
    // outside the unit circle; zz is then negative and its root would be NaN, so z is set to 0 and
    // x and y are scaled back to unit length.
    const float zz = 1.0f - x * x - y * y;
    if (zz >= 0.0f)
        z = std::sqrt(zz);
    else
    {
        z = 0.0f;
        const float length = std::sqrt(x * x + y * y);
        // Also false when x or y is NaN, in which case they are left as they are.
        if (length > 0.0f)
        {
            x /= length;
            y /= length;
        }
    }
    if (!positive)
        z = -z;
}
} // namespace

// Higher levels spend fewer bits: a position takes 3 * 20 = 60 bits at level 1 and 3 * 10 = 30 at
// level 3. Levels outside 1 to 3, negative ones included, get the -1 marker, which is not a usable
// bit count.
CompressedMeshQuality CompressedMesh::GetQuality(int level)
{
    switch (level)
    {
    case 1:
        return {20, 8, 16, 8};
    case 2:
        return {16, 8, 10, 6};
    case 3:
        return {10, 6, 8, 4};
    default:
        return {-1, -1, -1, -1};
    }
}

// ---- Compress ----

void CompressedMesh::Compress(const Mesh& mesh, const CompressedMeshQuality& quality)
{
    *this = CompressedMesh();
    // Everything was reset just above, so a channel the mesh lacks stays an empty vector and
    // nothing survives from an earlier Compress.
    const uint32_t n = mesh.GetVertexCount();
    const VertexData& vertices = mesh.GetVertexData();
    const int count = static_cast<int>(n);

    // Positions straight from the channel when it holds floats; else through a converted copy.
    if (vertices.HasChannel(kShaderChannelVertex))
    {
        const StrideIterator<Vector3f> positions =
            mesh.GetChannelBegin<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
        if (!positions.IsNull())
            m_Vertices.PackFloats(&positions->x, 3, static_cast<int>(positions.GetStride()), count,
                                  quality.positionBits, false);
        else
        {
            // The copy is tightly packed, so its stride is the size of one vector; the direct path
            // above must use the channel's own stride, since other channels may lie between two
            // positions.
            std::vector<Vector3f> copy(n);
            mesh.ExtractVertexArray(copy.data());
            m_Vertices.PackFloats(&copy.data()->x, 3, sizeof(Vector3f), count, quality.positionBits, false);
        }
    }

    const std::vector<uint8_t>& indexBytes = mesh.GetSharedMeshData().GetIndexBuffer();
    // The buffer holds 16-bit indices as raw bytes. Copying them into a typed array avoids reading
    // uint16_t through a byte pointer.
    std::vector<uint16_t> indices(indexBytes.size() / 2);
    if (!indices.empty())
        std::memcpy(indices.data(), indexBytes.data(), indices.size() * 2);
    m_Triangles.PackInts(indices.data(), static_cast<uint32_t>(indices.size()));

    std::vector<float> uvs;
    for (int j = 0; j < 4; ++j)
    {
        const uint8_t d = vertices.GetChannel(kShaderChannelTexCoord0 + j).dimension;
        if (!vertices.HasChannel(kShaderChannelTexCoord0 + j) || d == 0)
            continue;
        // Dimension 2 on channel 1 gives (1 | 4) << 4 = 0x50. The present bit keeps a
        // one-component channel, whose dimension bits are 0, distinct from an absent one.
        m_UVInfo |= ((uint32_t(d) - 1) | 4u) << (4 * j);
        // Each channel is appended whole behind the previous one, not interleaved per vertex.
        // Decompress walks the channels in the same order to find their starts.
        const size_t at = uvs.size();
        uvs.resize(at + size_t(n) * d);
        mesh.ExtractUvArray(j, uvs.data() + at, d);
    }
    // All UV channels are packed as one flat list and so share a single start and range: one
    // channel with large coordinates widens the quantisation step of the others.
    if (!uvs.empty())
        m_UV.PackFloats(uvs.data(), 1, sizeof(float), static_cast<int>(uvs.size()), quality.uvBits, true);

    // Just x and y are stored, plus one bit for the side z lies on. This relies on unit length: a
    // normal (0, 0, 2) comes back as (0, 0, 1).
    if (vertices.HasChannel(kShaderChannelNormal))
    {
        std::vector<Vector3f> normals(n);
        mesh.ExtractNormalArray(normals.data());
        std::vector<float> xy(size_t(n) * 2);
        std::vector<uint32_t> signs(n);
        for (uint32_t v = 0; v < n; ++v)
        {
            xy[2 * v] = normals[v].x;
            xy[2 * v + 1] = normals[v].y;
            signs[v] = normals[v].z > 0.0f ? 1 : 0;
        }
        // The 8 is the byte stride of one x, y pair of floats.
        m_Normals.PackFloats(xy.data(), 2, 8, count, quality.normalBits, false);
        m_NormalSigns.PackInts(signs.data(), n);
    }

    if (vertices.HasChannel(kShaderChannelTangent))
    {
        std::vector<Vector4f> tangents(n);
        mesh.ExtractTangentArray(tangents.data());
        std::vector<float> xy(size_t(n) * 2);
        std::vector<uint32_t> signs(size_t(n) * 2);
        for (uint32_t v = 0; v < n; ++v)
        {
            xy[2 * v] = tangents[v].x;
            xy[2 * v + 1] = tangents[v].y;
            // Two sign bits per vertex, z first and then w; Decompress reads them in that order.
            // Of w nothing but the sign survives, so a w of 0 comes back as -1.
            signs[2 * v] = tangents[v].z > 0.0f ? 1 : 0;
            signs[2 * v + 1] = tangents[v].w > 0.0f ? 1 : 0;
        }
        m_Tangents.PackFloats(xy.data(), 2, 8, count, quality.normalBits, false);
        m_TangentSigns.PackInts(signs.data(), n * 2);
    }

    if (vertices.HasChannel(kShaderChannelColor))
    {
        std::vector<ColorRGBAf> colors(n);
        mesh.ExtractColorArray(colors.data());
        m_FloatColors.PackFloats(&colors.data()->r, 4, sizeof(ColorRGBAf), count, quality.colorBits, false);
    }

    const std::vector<BoneInfluence>& skin = mesh.GetBoneWeights();
    if (skin.empty())
        return;
    // Both streams are variable in length: a vertex adds one to three weights and one to four bone
    // indices. The reserves cover the largest case.
    std::vector<uint32_t> weights, bones;
    weights.reserve(skin.size() * 3);
    bones.reserve(skin.size() * 4);
    for (const BoneInfluence& influence : skin)
    {
        // Normalised first (negative and NaN weights count as 0), so the stored 31ths of a
        // vertex never add up past 31.
        float w[4];
        float total = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            w[k] = influence.weight[k] > 0.0f && std::isfinite(influence.weight[k]) ? influence.weight[k] : 0.0f;
            total += w[k];
        }
        int32_t b[4] = {influence.boneIndex[0], influence.boneIndex[1], influence.boneIndex[2], influence.boneIndex[3]};
        // With no usable weight, or a sum that overflowed to infinity, dividing would yield NaN or
        // zeros. The vertex is bound fully to bone 0 instead.
        if (!(total > 0.0f) || !std::isfinite(total))
        {
            w[0] = 1.0f;
            w[1] = w[2] = w[3] = 0.0f;
            b[0] = 0;
        }
        else if (total != 1.0f)
            for (float& weight : w)
                weight /= total;
        // Trailing zero weights are dropped, but a zero between used slots keeps its place: {0.5,
        // 0, 0.5, 0} gives used = 3. At least one slot remains, so weights.back() below belongs to
        // this vertex.
        int used = 4;
        while (used > 1 && w[used - 1] == 0.0f)
            --used;
        uint32_t sum = 0;
        for (int k = 0; k < 3 && k < used && sum < 31; ++k)
        {
            // The product is truncated, so the stored sum tends to fall short of 31; the cap
            // against the remaining budget covers rounding the other way.
            const uint32_t stored = std::min(static_cast<uint32_t>(w[k] * 31.0f), 31u - sum);
            weights.push_back(stored);
            bones.push_back(static_cast<uint32_t>(b[k]));
            sum += stored;
        }
        // With four bones the shortfall is the fourth weight: 0.4, 0.3, 0.2, 0.1 store 12, 9, 6
        // and leave 4 implied. With fewer bones it goes to the last stored weight: 0.5, 0.5 store
        // 15, 15 and become 15, 16. Without that top-up the sum would stay below 31 and the reader
        // would take the next vertex's weight as part of this one.
        if (used == 4 && sum <= 30)
            bones.push_back(static_cast<uint32_t>(b[3]));
        else if (used < 4 && sum <= 30)
            weights.back() += 31 - sum;
    }
    m_Weights.PackInts(weights.data(), static_cast<uint32_t>(weights.size()));
    m_BoneIndices.PackInts(bones.data(), static_cast<uint32_t>(bones.size()));
}

// ---- Validate ----

bool CompressedMesh::Validate(std::vector<uint32_t>* weightsOut) const
{
    // Comes before any use of the counts, since the checks below compare them and size buffers
    // from them.
    if (!HoldsItsItems(m_Vertices) || !HoldsItsItems(m_UV) || !HoldsItsItems(m_Normals) || !HoldsItsItems(m_Tangents) ||
        !HoldsItsItems(m_Weights) || !HoldsItsItems(m_NormalSigns) || !HoldsItsItems(m_TangentSigns) ||
        !HoldsItsItems(m_FloatColors) || !HoldsItsItems(m_BoneIndices) || !HoldsItsItems(m_Triangles))
        return false;
    if (m_Vertices.m_NumItems % 3 != 0)
        return false;
    const uint32_t n = m_Vertices.m_NumItems / 3;
    if (n > Mesh::kMaxSupportedVertexCount)
        return false;
    // Widened so that the products below are computed in 64 bits. With no positions n is 0, and
    // any normals, tangents or colours are then rejected.
    const uint64_t n64 = n;
    if (m_Normals.m_NumItems != 0 && (m_Normals.m_NumItems != 2 * n64 || m_NormalSigns.m_NumItems != n64))
        return false;
    if (m_Tangents.m_NumItems != 0 && (m_Tangents.m_NumItems != 2 * n64 || m_TangentSigns.m_NumItems != 2 * n64))
        return false;
    if (m_FloatColors.m_NumItems != 0 && m_FloatColors.m_NumItems != 4 * n64)
        return false;
    uint32_t dims[4];
    UvDimensions(m_UVInfo, m_UV.m_NumItems, n, dims);
    // Surplus UV items are accepted; too few are not, because Decompress reads dims[j] * n items
    // for each channel in turn.
    if (n64 * (dims[0] + dims[1] + dims[2] + dims[3]) > m_UV.m_NumItems)
        return false;
    // No weights means an unskinned mesh. weightsOut is left untouched then, and Decompress does
    // not walk it.
    if (m_Weights.m_NumItems == 0)
        return true;
    std::vector<uint32_t> local;
    std::vector<uint32_t>& weights = weightsOut != nullptr ? *weightsOut : local;
    weights.resize(WeightsToRead(m_Weights, n));
    m_Weights.UnpackInts(weights.data(), static_cast<uint32_t>(weights.size()));
    // Too few weights for n vertices is not an error: the walk stops early and Decompress gives
    // the vertices it never reached a default skin.
    return BoneIndicesNeeded(weights, n) <= m_BoneIndices.m_NumItems;
}

// ---- Decompress ----

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    std::vector<uint32_t> weights;
    // Must precede UnshareMeshData and every write, so that a rejected mesh keeps its old
    // contents.
    if (!Validate(&weights))
    {
        ErrorStringObject("Corrupt compressed mesh", mesh.GetInstanceID());
        return false;
    }
    mesh.UnshareMeshData();
    SharedMeshData& data = *mesh.m_SharedData;
    // Read before the vertex data is replaced; the final dirty call needs the channels that
    // existed until now.
    const uint32_t oldChannels = data.GetChannelMask();

    data.m_IndexBuffer.assign(size_t(m_Triangles.m_NumItems) * 2, 0);
    if (m_Triangles.m_NumItems != 0)
    {
        std::vector<uint16_t> indices(m_Triangles.m_NumItems);
        m_Triangles.UnpackInts(indices.data());
        std::memcpy(data.m_IndexBuffer.data(), indices.data(), indices.size() * 2);
    }

    const uint32_t n = m_Vertices.m_NumItems / 3;
    uint32_t mask = 0;
    VertexChannelsLayout layout = VertexLayouts::kVertexChannelsDefault;
    if (m_Vertices.m_NumItems != 0)
        mask |= PackedChannelBit(kShaderChannelVertex);
    if (m_Normals.m_NumItems != 0)
        mask |= PackedChannelBit(kShaderChannelNormal);
    if (m_Tangents.m_NumItems != 0)
        mask |= PackedChannelBit(kShaderChannelTangent);
    // Colours whose whole range lies in 0 to 1 fit 8-bit channels: start 0.2 with range 0.7 ends
    // at 0.9 and goes to bytes. A range reaching 4.0 would be clipped, so that channel is laid out
    // as four floats.
    const bool byteColors = m_FloatColors.m_Start >= 0.0f && m_FloatColors.m_Start + m_FloatColors.m_Range <= 1.0f;
    if (m_FloatColors.m_NumItems != 0)
    {
        mask |= PackedChannelBit(kShaderChannelColor);
        if (!byteColors)
            layout.channels[kShaderChannelColor] = {kChannelFormatFloat, 4};
    }
    uint32_t dims[4];
    UvDimensions(m_UVInfo, m_UV.m_NumItems, n, dims);
    for (int j = 0; j < 4; ++j)
        if (dims[j] != 0)
        {
            mask |= PackedChannelBit(kShaderChannelTexCoord0 + j);
            // UVs are unpacked straight into the channel as floats, so the layout must declare
            // float with exactly the stored dimension.
            layout.channels[kShaderChannelTexCoord0 + j] = {kChannelFormatFloat, static_cast<uint8_t>(dims[j])};
        }

    // The skin comes first: it decides whether the vertices take the skinned stream split.
    std::vector<BoneInfluence>& skin = data.m_Skinning.skin;
    skin.clear();
    if (m_Weights.m_NumItems != 0)
    {
        // Validate unpacked the weights and made sure the bone indices hold what the walk takes.
        std::vector<uint32_t> bones(static_cast<size_t>(BoneIndicesNeeded(weights, n)));
        m_BoneIndices.UnpackInts(bones.data(), static_cast<uint32_t>(bones.size()));
        // Vertices the walk does not reach keep all their weight on bone 0.
        skin.assign(n, BoneInfluence{{1.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}});
        uint32_t vertex = 0, slot = 0, sum = 0;
        size_t bone = 0;
        // One pass consumes one weight and its bone index. The vertex ends when its sum reaches 31
        // or after its third weight; otherwise the next item fills its next slot.
        for (size_t i = 0; i < weights.size() && vertex < n; ++i)
        {
            BoneInfluence& influence = skin[vertex];
            influence.weight[slot] = static_cast<float>(weights[i] / 31.0);
            influence.boneIndex[slot] = static_cast<int32_t>(bones[bone++]);
            sum = std::min(sum + weights[i], 31u);
            if (sum >= 31)
            {
                for (uint32_t s = slot + 1; s < 4; ++s)
                {
                    influence.weight[s] = 0.0f;
                    influence.boneIndex[s] = 0;
                }
            }
            else if (slot == 2)
            {
                // The implied fourth weight is what the three stored ones leave: 12, 9 and 6 sum
                // to 27, so it is 4 / 31, about 0.129. It takes one extra bone index, which moves
                // bone ahead of i.
                influence.weight[3] = static_cast<float>((31 - sum) / 31.0);
                influence.boneIndex[3] = static_cast<int32_t>(bones[bone++]);
            }
            else
            {
                ++slot;
                continue;
            }
            ++vertex;
            slot = 0;
            sum = 0;
        }
    }

    VertexData fresh;
    // The old vertex data moves into fresh and lives until the function returns; Resize starts
    // from an empty object with none of the old channels.
    data.m_VertexData.Swap(fresh);
    data.m_VertexData.Resize(n, mask, 0, mesh.CalculateStreamsLayout(), layout);
    mesh.UnswizzleVertexColors(false);
    VertexData& vertices = data.m_VertexData;

    if ((mask & PackedChannelBit(kShaderChannelVertex)) != 0)
        m_Vertices.UnpackFloats(reinterpret_cast<float*>(vertices.GetChannelDataPtr(kShaderChannelVertex)), 3,
                                static_cast<int>(vertices.GetChannelStride(kShaderChannelVertex)));

    int startItem = 0;
    for (int j = 0; j < 4; ++j)
    {
        if (dims[j] == 0)
            continue;
        const int channel = kShaderChannelTexCoord0 + j;
        m_UV.UnpackFloats(reinterpret_cast<float*>(vertices.GetChannelDataPtr(channel)), static_cast<int>(dims[j]),
                          static_cast<int>(vertices.GetChannelStride(channel)), startItem, static_cast<int>(n));
        // With 100 vertices and dimensions 2 and 3, uv0 starts at item 0, uv1 at 200 and the next
        // present channel at 500. Absent channels occupy no items.
        startItem += static_cast<int>(dims[j] * n);
    }

    if ((mask & PackedChannelBit(kShaderChannelNormal)) != 0)
    {
        std::vector<float> xy(size_t(n) * 2);
        std::vector<uint32_t> signs(n);
        m_Normals.UnpackFloats(xy.data(), 2, 8);
        m_NormalSigns.UnpackInts(signs.data());
        uint8_t* out = vertices.GetChannelDataPtr(kShaderChannelNormal);
        const uint32_t stride = vertices.GetChannelStride(kShaderChannelNormal);
        for (uint32_t v = 0; v < n; ++v)
        {
            float normal[3] = {xy[2 * v], xy[2 * v + 1], 0.0f};
            RebuildZ(normal[0], normal[1], normal[2], signs[v] != 0);
            // Written vertex by vertex because the stride may span other channels of the same
            // stream.
            std::memcpy(out + size_t(v) * stride, normal, sizeof(normal));
        }
    }

    if ((mask & PackedChannelBit(kShaderChannelTangent)) != 0)
    {
        std::vector<float> xy(size_t(n) * 2);
        std::vector<uint32_t> signs(size_t(n) * 2);
        m_Tangents.UnpackFloats(xy.data(), 2, 8);
        m_TangentSigns.UnpackInts(signs.data());
        uint8_t* out = vertices.GetChannelDataPtr(kShaderChannelTangent);
        const uint32_t stride = vertices.GetChannelStride(kShaderChannelTangent);
        for (uint32_t v = 0; v < n; ++v)
        {
            float tangent[4] = {xy[2 * v], xy[2 * v + 1], 0.0f, signs[2 * v + 1] != 0 ? 1.0f : -1.0f};
            RebuildZ(tangent[0], tangent[1], tangent[2], signs[2 * v] != 0);
            std::memcpy(out + size_t(v) * stride, tangent, sizeof(tangent));
        }
    }

    if ((mask & PackedChannelBit(kShaderChannelColor)) != 0)
    {
        uint8_t* out = vertices.GetChannelDataPtr(kShaderChannelColor);
        const uint32_t stride = vertices.GetChannelStride(kShaderChannelColor);
        if (byteColors)
        {
            // The unpacker writes 16 bytes of floats per colour while the channel element is a
            // 4-byte colour, so the values pass through a float array and are converted one at a
            // time.
            std::vector<ColorRGBAf> colors(n);
            m_FloatColors.UnpackFloats(&colors.data()->r, 4, sizeof(ColorRGBAf));
            for (uint32_t v = 0; v < n; ++v)
            {
                const ColorRGBA32 color(colors[v]);
                std::memcpy(out + size_t(v) * stride, &color, sizeof(color));
            }
            // Runs once the last byte colour is written; the float branch makes no such call.
            mesh.SwizzleVertexColorsIfNeeded(true);
        }
        else
            m_FloatColors.UnpackFloats(reinterpret_cast<float*>(out), 4, static_cast<int>(stride));
    }

    mesh.ClearSkinCache();
    // The union also marks channels the mesh had before and has now lost, not just the new ones.
    mesh.SetChannelsDirty(oldChannels | mask, true);
    return true;
}
