#pragma once
// The per-system runtime buffers the material inputs fill: an albedo buffer (one RGBA32 gamma
// colour per cluster), an emissive buffer (one RGBA64 linear colour per cluster, 16-bit fixed
// point with 1.0 = 4096) and the dynamic material workspace (each cluster's material slot).
// Sizes come from the data the system was precomputed with; the caller allocates 16-aligned
// memory of the size and hands it to Create*, which lays the buffer out and returns it.
#include "Platform/GI/KitData.h"

#include <cstddef>
#include <cstdint>

namespace Enlighten
{
struct AlbedoBuffer
{
    uint32_t clusterCount;
    uint32_t spare[3];
    uint8_t* Colours() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* Colours() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

struct EmissiveBuffer
{
    uint32_t clusterCount;
    uint32_t spare[3];
    uint16_t* Colours() { return reinterpret_cast<uint16_t*>(this + 1); }
    const uint16_t* Colours() const { return reinterpret_cast<const uint16_t*>(this + 1); }
};

// A material whose emission the engine sets directly instead of through a render.
struct DynamicMaterialState
{
    uint32_t dynamic;
    float colour[3]; // linear
};
static_assert(sizeof(DynamicMaterialState) == 16);

struct DynamicMaterialWorkspace
{
    uint32_t clusterCount;
    uint32_t materialCount;
    uint32_t spare[2];
    // clusterCount material indices (rounded up to 16 bytes), then materialCount states.
    uint32_t* ClusterMaterials() { return reinterpret_cast<uint32_t*>(this + 1); }
    const uint32_t* ClusterMaterials() const { return reinterpret_cast<const uint32_t*>(this + 1); }
    DynamicMaterialState* Materials()
    {
        return reinterpret_cast<DynamicMaterialState*>(reinterpret_cast<uint8_t*>(this + 1) + MaterialsOffset());
    }
    const DynamicMaterialState* Materials() const
    {
        return reinterpret_cast<const DynamicMaterialState*>(reinterpret_cast<const uint8_t*>(this + 1) +
                                                             MaterialsOffset());
    }

private:
    size_t MaterialsOffset() const { return (size_t{clusterCount} * 4 + 15) & ~size_t{15}; }
};

// 0 when the data has no clusters.
size_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
size_t CalcEmissiveBufferSize(const InputWorkspace* workspace);
size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
// Null for null memory or data without clusters.
AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory);
EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory);
DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData,
                                                         void* memory);
// Every cluster takes the one colour (RGBA32 gamma / linear floats).
void SetUniformAlbedo(AlbedoBuffer* buffer, const uint8_t rgba[4]);
void SetUniformEmissive(EmissiveBuffer* buffer, const float rgb[3]);
} // namespace Enlighten
