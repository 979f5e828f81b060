/*
 * Fills the per-cluster albedo and emissive buffers, first from textures and then from materials
 * whose emissive colour changes at run time. Both texture paths share one sampler that sums the
 * texels under a cluster's points and hands the sum to a callback, which averages it into the
 * buffer's format. For run-time colours the order matters: a material is made dynamic, then its
 * colour is set, and the buffer shows it after the next emissive update. The
 * DynamicMaterialWorkspace holds that state between the calls.
 */
#include "Platform/GI/Materials.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Enlighten
{
namespace
{
// sRGB bytes of a linear 0.5: the albedo the solve assumes without data (as a new buffer holds).
constexpr uint8_t kDefaultAlbedoByte = 188;
constexpr float kEmissiveOne = 4096.0f;
// Keeps the fixed-point value inside 16 bits: 15.99 * 4096 rounds to 65495, while 16 would give
// 65536 and wrap to 0.
constexpr float kEmissiveMax = 15.99f;

struct MaterialLookupEntry
{
    GeoGuid guid;
    uint32_t index;
    uint32_t spare[3];
};
static_assert(sizeof(MaterialLookupEntry) == 32);

// Orders by raw bytes, which agrees with the memcmp equality test in FindMaterial; the sort and
// the binary search there must both use this same order.
bool GuidLess(const GeoGuid& a, const GeoGuid& b)
{
    return std::memcmp(&a, &b, sizeof(GeoGuid)) < 0;
}

// UVs outside 0 to 1 stick to the edge texel and do not wrap: with width 4, u = 0.5 reads column
// 2, u = 1 gives 4 and is clamped to 3, and u = -0.1 reads column 0. Null for a NaN or infinite
// UV, since the clamp lets NaN through and its conversion to int is undefined.
const uint8_t* TexelAt(const uint8_t* rgba32, int width, int height, const float uv[2])
{
    if (!std::isfinite(uv[0]) || !std::isfinite(uv[1]))
        return nullptr;
    // Clamped before the conversion: a UV of 1e30 from a damaged file does not fit an int.
    const auto texel = [](float u, int size)
    { return static_cast<int>(std::clamp(std::floor(u * static_cast<float>(size)), 0.0f, static_cast<float>(size - 1))); };
    const int x = texel(uv[0], width);
    const int y = texel(uv[1], height);
    return rgba32 + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4u;
}

// The mean of the covered texels under each cluster's points; false when the data does not
// describe the buffer's clusters.
template<class Store>
bool SampleClusters(const InputWorkspace* workspace, const uint8_t* rgba32, int width, int height, uint32_t clusterCount,
                    Store store)
{
    if (workspace == nullptr || rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    size_t pointCount = 0, records = 0;
    const InputPoint* points = BlockRecords<InputPoint>(workspace->blocks[kIwsPoints], pointCount);
    const InputCluster* clusters = BlockRecords<InputCluster>(workspace->blocks[kIwsClusters], records);
    if (clusters == nullptr || records != clusterCount)
        return false;
    for (uint32_t c = 0; c < clusterCount; ++c)
    {
        double sum[4] = {0.0, 0.0, 0.0, 0.0};
        int covered = 0;
        const InputCluster& cluster = clusters[c];
        // Point ranges were checked when the system was allocated; checked again, as the
        // buffers may be filled from data that never reached the kit.
        const uint64_t end = uint64_t{cluster.firstPoint} + cluster.pointCount;
        // A cluster whose range runs past the points, or a missing points block, leaves covered at
        // 0; the cluster still reaches store and gets its default. The 64-bit end matters:
        // 0xFFFFFFFF + 2 would wrap to 1 in 32 bits and pass this test.
        if (points != nullptr && end <= pointCount)
            for (uint32_t p = cluster.firstPoint; p < end; ++p)
            {
                const uint8_t* texel = TexelAt(rgba32, width, height, points[p].albedoUV);
                if (texel == nullptr || texel[3] == 0)
                    continue;
                for (int k = 0; k < 4; ++k)
                    sum[k] += texel[k];
                ++covered;
            }
        store(c, covered, sum);
    }
    return true;
}
} // namespace

bool InitialiseAlbedoBufferFromTexture(const InputWorkspace* workspace, const uint8_t* rgba32, int width, int height,
                                       AlbedoBuffer* buffer)
{
    if (buffer == nullptr)
        return false;
    return SampleClusters(workspace, rgba32, width, height, buffer->clusterCount,
                          [&](uint32_t c, int covered, const double* sum)
                          {
                              uint8_t* out = buffer->Colours() + size_t{c} * 4;
                              for (int k = 0; k < 3; ++k)
                                  out[k] = covered > 0 ? static_cast<uint8_t>(std::lround(sum[k] / covered))
                                                       : kDefaultAlbedoByte;
                              out[3] = 255;
                          });
}

bool InitialiseEmissiveBufferFromTexture(const InputWorkspace* workspace, const uint8_t* rgba32, int width,
                                         int height, const DynamicMaterialWorkspace* materials, EmissiveBuffer* buffer)
{
    if (buffer == nullptr)
        return false;
    const bool sampled = SampleClusters(workspace, rgba32, width, height, buffer->clusterCount,
                                        [&](uint32_t c, int covered, const double* sum)
                                        {
                                            uint16_t* out = buffer->Colours() + size_t{c} * 4;
                                            for (int k = 0; k < 3; ++k)
                                            {
                                                // Without a covered texel the cluster emits nothing.
                                                // A mean byte of 127.5 becomes 0.5 and is stored as
                                                // 2048. A texture reaches 1.0 at most, while a
                                                // dynamic material can go up to kEmissiveMax.
                                                const double v = covered > 0 ? sum[k] / covered / 255.0 : 0.0;
                                                out[k] = static_cast<uint16_t>(std::lround(v * kEmissiveOne));
                                            }
                                            out[3] = static_cast<uint16_t>(kEmissiveOne);
                                        });
    if (!sampled)
        return false;
    // Dynamic materials go in last so that they replace the sampled colour of their clusters. When
    // their cluster count differs the call returns false, though the buffer already holds the
    // texture's values.
    return materials == nullptr || UpdateEmissiveBuffer(materials, buffer);
}

size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    size_t count = 0;
    if (materialData != nullptr)
        BlockRecords<GeoGuid>(materialData->blocks[kCawMaterialGuids], count);
    return count * sizeof(MaterialLookupEntry);
}

namespace
{
// The material's index in the system's list, through the sorted lookup; -1 when absent.
int64_t FindMaterial(const ClusterAlbedoWorkspaceMaterialData* materialData, GeoGuid material, void* lookupWorkspace,
                     size_t lookupBytes)
{
    size_t count = 0;
    const GeoGuid* guids =
        materialData != nullptr ? BlockRecords<GeoGuid>(materialData->blocks[kCawMaterialGuids], count) : nullptr;
    // The lookup memory is scratch space, refilled and sorted on each call, so nothing in it has
    // to survive between calls. With fewer bytes than CalcMaterialGuidsLookupWorkspaceSize
    // returns, the material counts as absent.
    if (guids == nullptr || lookupWorkspace == nullptr || lookupBytes < count * sizeof(MaterialLookupEntry))
        return -1;
    auto* lookup = static_cast<MaterialLookupEntry*>(lookupWorkspace);
    for (size_t i = 0; i < count; ++i)
        lookup[i] = MaterialLookupEntry{guids[i], static_cast<uint32_t>(i), {0, 0, 0}};
    std::sort(lookup, lookup + count,
              [](const MaterialLookupEntry& a, const MaterialLookupEntry& b) { return GuidLess(a.guid, b.guid); });
    const MaterialLookupEntry* found =
        std::lower_bound(lookup, lookup + count, material,
                         [](const MaterialLookupEntry& e, const GeoGuid& g) { return GuidLess(e.guid, g); });
    if (found == lookup + count || std::memcmp(&found->guid, &material, sizeof(GeoGuid)) != 0)
        return -1;
    return found->index;
}

// Scans the list in order, so it needs no scratch memory; with a repeated GUID the first one wins.
int64_t FindMaterialLinear(const ClusterAlbedoWorkspaceMaterialData* materialData, GeoGuid material)
{
    size_t count = 0;
    const GeoGuid* guids =
        materialData != nullptr ? BlockRecords<GeoGuid>(materialData->blocks[kCawMaterialGuids], count) : nullptr;
    for (size_t i = 0; guids != nullptr && i < count; ++i)
        if (std::memcmp(&guids[i], &material, sizeof(GeoGuid)) == 0)
            return static_cast<int64_t>(i);
    return -1;
}
} // namespace

bool InitialiseMaterialEmissiveAsDynamic(const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         DynamicMaterialWorkspace* workspace, GeoGuid material, void* lookupWorkspace,
                                         size_t lookupBytes)
{
    if (workspace == nullptr)
        return false;
    const int64_t index = FindMaterial(materialData, material, lookupWorkspace, lookupBytes);
    if (index < 0 || static_cast<uint64_t>(index) >= workspace->materialCount)
        return false;
    DynamicMaterialState& state = workspace->Materials()[index];
    // A material that is already dynamic keeps its colour, so a repeated call changes nothing. A
    // new one starts black, and an emissive update before its colour is set turns its clusters
    // dark.
    if (state.dynamic == 0)
        state = DynamicMaterialState{1u, {0.0f, 0.0f, 0.0f}};
    return true;
}

bool SetMaterialEmissiveColour(const ClusterAlbedoWorkspaceMaterialData* materialData,
                               DynamicMaterialWorkspace* workspace, GeoGuid material, const float rgb[3])
{
    if (workspace == nullptr || rgb == nullptr)
        return false;
    const int64_t index = FindMaterialLinear(materialData, material);
    if (index < 0 || static_cast<uint64_t>(index) >= workspace->materialCount)
        return false;
    DynamicMaterialState& state = workspace->Materials()[index];
    if (state.dynamic == 0)
        return false;
    // NaN, infinite and negative channels become 0, and 20 becomes 15.99. This range is what lets
    // UpdateEmissiveBuffer convert to 16 bits without a check of its own.
    for (int k = 0; k < 3; ++k)
        state.colour[k] = std::isfinite(rgb[k]) && rgb[k] > 0.0f ? std::min(rgb[k], kEmissiveMax) : 0.0f;
    return true;
}

bool UpdateAlbedoBuffer(const DynamicMaterialWorkspace* workspace, AlbedoBuffer* buffer)
{
    // Compares the cluster counts and leaves the buffer as it is: the dynamic state set in this
    // file is an emissive colour, which has no bearing on albedo.
    return workspace != nullptr && buffer != nullptr && workspace->clusterCount == buffer->clusterCount;
}

bool UpdateEmissiveBuffer(const DynamicMaterialWorkspace* workspace, EmissiveBuffer* buffer)
{
    if (workspace == nullptr || buffer == nullptr || workspace->clusterCount != buffer->clusterCount)
        return false;
    const uint32_t* clusterMaterials = workspace->ClusterMaterials();
    const DynamicMaterialState* states = workspace->Materials();
    for (uint32_t c = 0; c < workspace->clusterCount; ++c)
    {
        const uint32_t m = clusterMaterials[c];
        // Clusters of static materials, or with an index beyond the list, keep what the buffer
        // holds, such as the texture's emissive. The others are overwritten, not added to, so
        // updates can be repeated.
        if (m >= workspace->materialCount || states[m].dynamic == 0)
            continue;
        uint16_t* out = buffer->Colours() + size_t{c} * 4;
        for (int k = 0; k < 3; ++k)
            out[k] = static_cast<uint16_t>(std::lround(states[m].colour[k] * kEmissiveOne));
        out[3] = static_cast<uint16_t>(kEmissiveOne);
    }
    return true;
}
} // namespace Enlighten
