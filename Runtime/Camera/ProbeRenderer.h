#pragma once
// The rendering of realtime reflection probes: a pooled pair of render textures per probe
// shape (texture 0 receives the faces and ends up holding the filtered result, texture 1 is
// the filtering destination), one shared hidden camera for the cube faces or a card's view,
// and the copy of the result into the probe's own texture or a caller's. The probe manager
// owns the pool; a probe holds a renderer only while its render is in progress.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>

class AABB;
struct IndexList;
class ReflectionProbe;
class RenderTexture;
struct SceneNode;

struct alignas(16) ProbeRenderer
{
    Hash128 key;
    bool available = true;
    // Held by reference: the textures may be gone first when everything is torn down at once.
    PPtr<RenderTexture> textures[2];

    // A card into texture 0, a cube's faces into texture 0, or without a probe the sky alone.
    void Render(ReflectionProbe* probe, int faceMask, bool useOcclusionCulling);
    void RenderCube(ReflectionProbe* probe, RenderTexture* target, int faceMask, bool useOcclusionCulling);
    void RenderQuad(ReflectionProbe& probe, RenderTexture* target, int faceMask, bool useOcclusionCulling);
    // Filters mips first..last (0xFFFFFFFF: to the smallest) of the faces when texture 0 has
    // mip levels; nothing otherwise.
    void Convolve(bool skipFirstCopy, int faceMask, uint32_t firstMip, uint32_t lastMip, bool finish);
};

// The pool key of a probe: which probes can share a renderer's textures.
Hash128 CalculateProbeRendererKey(const ReflectionProbe& probe);
// Destroys the renderer's textures and the renderer.
void DestroyProbeRenderer(ProbeRenderer* renderer);
// The culling filter of the sky-only render: nothing of the scene is drawn.
void PostProcessCullResultsForSkyboxProbes(const SceneNode* nodes, const AABB* boxes, IndexList& visible,
                                           void* userData);
