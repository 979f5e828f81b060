/*
 * Sizes, lays out and fills the per-cluster buffers in memory the caller supplies. The Calc
 * functions and the Create functions take their counts from the same precomputed blocks, so a
 * buffer must be created with the data it was sized with. Each buffer is a 16-byte header followed
 * directly by its arrays, and nothing here allocates or frees. The SetUniform functions then work
 * from the cluster count stored in the header.
 */
#include "Platform/GI/KitBuffers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Enlighten
{
namespace
{
size_t KitClusterCount(const InputWorkspace* workspace)
{
    size_t count = 0;
    if (workspace != nullptr)
        BlockRecords<InputCluster>(workspace->blocks[kIwsClusters], count);
    return count;
}

size_t MaterialClusterCount(const ClusterAlbedoWorkspaceMaterialData* data)
{
    size_t count = 0;
    if (data != nullptr)
        BlockRecords<uint32_t>(data->blocks[kCawClusterMaterials], count);
    return count;
}

size_t KitRoundUp16(size_t n)
{
    return (n + 15) & ~static_cast<size_t>(15);
}
} // namespace

size_t CalcAlbedoBufferSize(const InputWorkspace* workspace)
{
    const size_t clusters = KitClusterCount(workspace);
    // Four bytes per cluster, rounded up to 16: 5 clusters take 20 bytes, rounded to 32, plus the
    // header, 48 in all.
    return clusters == 0 ? 0 : sizeof(AlbedoBuffer) + KitRoundUp16(clusters * 4);
}

size_t CalcEmissiveBufferSize(const InputWorkspace* workspace)
{
    const size_t clusters = KitClusterCount(workspace);
    // Eight bytes per cluster, four 16-bit channels: 5 clusters give 16 + 48 = 64.
    return clusters == 0 ? 0 : sizeof(EmissiveBuffer) + KitRoundUp16(clusters * 8);
}

size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    const size_t clusters = MaterialClusterCount(materialData);
    size_t materials = 0;
    if (materialData != nullptr)
        BlockRecords<GeoGuid>(materialData->blocks[kCawMaterialGuids], materials);
    // The index array is padded so that the states after it start on a 16-byte boundary: 5
    // clusters and 2 materials give 16 + 32 + 32 = 80. The padding must agree with MaterialsOffset
    // in the header.
    return clusters == 0 ? 0
                         : sizeof(DynamicMaterialWorkspace) + KitRoundUp16(clusters * 4) +
                               materials * sizeof(DynamicMaterialState);
}

AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory)
{
    const size_t clusters = KitClusterCount(workspace);
    if (memory == nullptr || clusters == 0)
        return nullptr;
    auto* buffer = new (memory) AlbedoBuffer();
    // Set before the fill below, which loops up to this count.
    buffer->clusterCount = static_cast<uint32_t>(clusters);
    // Until the materials are rendered the clusters reflect as the solve does without data
    // (linear 0.5): a buffer sent first for its emission must not make the system black.
    const uint8_t grey[4] = {188, 188, 188, 255};
    SetUniformAlbedo(buffer, grey);
    return buffer;
}

EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory)
{
    const size_t clusters = KitClusterCount(workspace);
    if (memory == nullptr || clusters == 0)
        return nullptr;
    auto* buffer = new (memory) EmissiveBuffer();
    buffer->clusterCount = static_cast<uint32_t>(clusters);
    std::memset(buffer->Colours(), 0, clusters * 8);
    return buffer;
}

DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData,
                                                         void* memory)
{
    size_t clusters = 0;
    const uint32_t* materials = materialData != nullptr
                                    ? BlockRecords<uint32_t>(materialData->blocks[kCawClusterMaterials], clusters)
                                    : nullptr;
    if (memory == nullptr || clusters == 0)
        return nullptr;
    size_t guidCount = 0;
    BlockRecords<GeoGuid>(materialData->blocks[kCawMaterialGuids], guidCount);
    auto* workspace = new (memory) DynamicMaterialWorkspace();
    // Must be set before Materials() is called, because the offset of the states is computed from
    // it.
    workspace->clusterCount = static_cast<uint32_t>(clusters);
    workspace->materialCount = static_cast<uint32_t>(guidCount);
    std::memcpy(workspace->ClusterMaterials(), materials, clusters * 4);
    for (uint32_t m = 0; m < workspace->materialCount; ++m)
        workspace->Materials()[m] = DynamicMaterialState{0u, {0.0f, 0.0f, 0.0f}};
    return workspace;
}

void SetUniformAlbedo(AlbedoBuffer* buffer, const uint8_t rgba[4])
{
    if (buffer == nullptr)
        return;
    for (uint32_t i = 0; i < buffer->clusterCount; ++i)
        std::memcpy(buffer->Colours() + i * 4, rgba, 4);
}

void SetUniformEmissive(EmissiveBuffer* buffer, const float rgb[3])
{
    if (buffer == nullptr)
        return;
    uint16_t fixed[4];
    for (int c = 0; c < 3; ++c)
    {
        // The upper limit keeps the product inside 16 bits: 15.99 * 4096 truncates to 65495, while
        // 16.0 would need 65536. NaN and infinities become 0, since clamp would let NaN through to
        // the integer conversion.
        const float v = std::isfinite(rgb[c]) ? std::clamp(rgb[c], 0.0f, 15.99f) : 0.0f;
        fixed[c] = static_cast<uint16_t>(v * 4096.0f);
    }
    // The fourth channel is 1.0 in this fixed-point format.
    fixed[3] = 4096;
    for (uint32_t i = 0; i < buffer->clusterCount; ++i)
        std::memcpy(buffer->Colours() + i * 4, fixed, sizeof(fixed));
}
} // namespace Enlighten
