#pragma once
// The lights one object is drawn with in forward rendering: a fixed header (harmonics, main
// light, counts, fades) followed by the additional per-pixel lights and then the per-vertex
// lights. Blocks of all objects lie one after the other in one byte buffer; each block's size
// is a multiple of 8, so the pointer arrays stay aligned.
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct ActiveLight;
struct ActiveLights;
struct CulledLight;
struct VisibleNode;

struct ForwardLightsBlock
{
    SphericalHarmonicsL2 sh;
    const ActiveLight* mainLight;
    int32_t addLightCount;
    int32_t vertexLightCount;
    float lastAddLightFade;
    float lastVertexLightFade;

    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const ActiveLight* const* GetVertexLights() const { return GetLights() + addLightCount; }
    size_t GetSize() const
    {
        return sizeof(ForwardLightsBlock) +
               sizeof(const ActiveLight*) * static_cast<size_t>(addLightCount + vertexLightCount);
    }
};
static_assert(sizeof(ForwardLightsBlock) % 8 == 0, "blocks follow each other with their pointers aligned");

enum FindForwardLightsFlags : uint8_t
{
    kForwardLightsLightmapped = 1 << 0,
    kForwardLightsVertexLit = 1 << 1,
    kForwardLightsNoAddLights = 1 << 2,
    kForwardLightsHasProbeTetrahedra = 1 << 3,
    kForwardLightsProbesBaked = 1 << 4,
};

struct FindForwardLightsParams
{
    uint8_t flags = 0;
    int32_t pixelLightCount = 0;
    SphericalHarmonicsL2 ambientSH;
};

// Appends the object's block to the buffer (8-byte words, so the blocks stay aligned; a
// block's byte offset is 8 times its word offset). Lights forced to per-pixel always get a pixel
// slot (none when the subshader has no additional-light pass); the others fill the pixel
// light count (the main light takes one), then up to four per-vertex slots (eight for a
// vertex-lit object, which gets no pixel lights and zero harmonics); fully baked lights never
// take a vertex slot.
void FindForwardLightsForObject(dynamic_array<uint64_t>& buffer, const CulledLight* lights, int count,
                                const ActiveLights& activeLights, const VisibleNode& node,
                                const FindForwardLightsParams& params);
