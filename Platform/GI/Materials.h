#pragma once
// The kit's material inputs: a system's rendered albedo and emission textures folded into its
// per-cluster buffers, and materials whose emission the engine sets as a colour (a script or an
// animation changing it) without rendering again.
#include "Platform/GI/KitBuffers.h"

#include <cstddef>
#include <cstdint>

namespace Enlighten
{
// Each cluster's albedo: the mean of the covered texels (alpha above 0) of an RGBA32 gamma
// image under its input points' albedo UVs (nearest texel, bottom row first); a cluster with
// none keeps a mid grey. False for missing data, an empty image or a buffer of other clusters.
bool InitialiseAlbedoBufferFromTexture(const InputWorkspace* workspace, const uint8_t* rgba32, int width, int height,
                                       AlbedoBuffer* buffer);
// Each cluster's emission, sampled the same way from an RGBA32 linear image (255 = 1.0), then
// the colours of the materials made dynamic over it.
bool InitialiseEmissiveBufferFromTexture(const InputWorkspace* workspace, const uint8_t* rgba32, int width,
                                         int height, const DynamicMaterialWorkspace* materials, EmissiveBuffer* buffer);

// Bytes of the lookup InitialiseMaterialEmissiveAsDynamic sorts the material GUIDs into.
size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
// Marks the material's emission as set by colour (black until SetMaterialEmissiveColour);
// false for a GUID the system's materials do not have or a lookup too small.
bool InitialiseMaterialEmissiveAsDynamic(const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         DynamicMaterialWorkspace* workspace, GeoGuid material, void* lookupWorkspace,
                                         size_t lookupBytes);
// The dynamic material's linear colour; false when the material is not dynamic. A channel that
// is not finite or negative becomes 0.
bool SetMaterialEmissiveColour(const ClusterAlbedoWorkspaceMaterialData* materialData,
                               DynamicMaterialWorkspace* workspace, GeoGuid material, const float rgb[3]);
// Fold the dynamic materials into the buffers. Albedo is never dynamic: the buffer stays.
bool UpdateAlbedoBuffer(const DynamicMaterialWorkspace* workspace, AlbedoBuffer* buffer);
bool UpdateEmissiveBuffer(const DynamicMaterialWorkspace* workspace, EmissiveBuffer* buffer);
} // namespace Enlighten
