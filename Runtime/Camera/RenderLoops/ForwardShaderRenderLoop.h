#pragma once
// The forward loop: for every object of a list it picks a subshader, gathers its lights and
// the passes it needs; then it sorts all passes (partly on job workers) and draws them in that
// order through the batch renderer, with the render manager's camera renderables drawn between
// the objects of their render queue.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"

#include <cstdint>

struct ActiveLights;
struct RenderLoopStats;

// One pass of one object. data: bits 0-7 the pass index in its subshader, 8-23 the pass type,
// bit 24 the object's first suitable pass, bit 25 the object has more than one.
struct RenderPassData
{
    Prismel::Pass* pass = nullptr;
    int32_t objectIndex = 0;
    uint32_t data = 0;

    int GetPassIndex() const { return static_cast<int>(data & 0xFF); }
    Prismel::ShaderPassType GetPassType() const { return static_cast<Prismel::ShaderPassType>((data >> 8) & 0xFFFF); }
    bool IsFirstPass() const { return (data & (1u << 24)) != 0; }
    bool HasSeveralPasses() const { return (data & (1u << 25)) != 0; }
};

enum
{
    kRenderPassFirst = 1u << 24,
    kRenderPassSeveral = 1u << 25,
    // Render flag of the objects a deferred loop hands back.
    kRenderFlagDeferredLeftovers = 128,
};

// Orders passes by the objects they draw; opaque and transparent orders differ (see the .cpp).
template<bool opaque>
struct RenderObjectSorter
{
    const RenderObjectData* objects = nullptr;
    bool sortByDistance = false;
    bool operator()(const RenderPassData& a, const RenderPassData& b) const;
};

bool IsPassSuitable(int currentRenderOptions, int passRenderOptions, int passType, bool lightmapped, bool rgbmLightmaps,
                    bool vertexLit, bool hasAddLights);

// Whether opaque passes sort by coarse distance for this camera.
bool ShouldSortOpaqueByDistance(const Camera& camera);

// Draws the list. The driver passes (true, false, true, 0) for forward opaque, (false, false,
// false, 0) for transparent and (true, true, false, 128) for a deferred loop's leftovers. The
// stats, when given, receive what the batch renderer submitted.
void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, bool opaque,
                               bool disableDynamicBatching, ActiveLights& lights, bool clearFirst, int renderFlags,
                               RenderLoopStats* stats = nullptr);
