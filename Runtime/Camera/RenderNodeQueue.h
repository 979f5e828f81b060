#pragma once
// A flat copy of the drawable state of a set of renderers, so that a job on a worker thread
// can draw them without touching the renderer objects. Each node holds counted references on
// its materials' shared data and on the renderer's custom properties, which keeps them alive
// while the main thread changes or destroys the originals.
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Renderable;
struct SharedMaterialData;

struct RenderNodeQueue
{
    using DrawCallback = void (*)(const RenderNodeQueue& queue, int nodeIndex, const ChannelAssigns& channels,
                                  int subset);
    using DrawMultipleCallback = void (*)(const RenderNodeQueue& queue, const RenderMultipleMeshData& data,
                                          const ChannelAssigns& channels, bool sharedProperties);
    using CleanupCallback = void (*)(RenderNodeQueue& queue, int nodeIndex);

    enum NodeFlags : uint8_t
    {
        kAllowsBatching = 1 << 0,
        kTwoSidedShadows = 1 << 1,
        kReceivesShadows = 1 << 2,
    };

    // What a mesh renderer's node keeps in rendererData: its mesh ID, and the static-batch
    // index (non-zero when the node draws ranges of a combined static-batch mesh).
    enum RendererDataSlot
    {
        kRendererDataMeshID = 0,
        kRendererDataStaticBatchIndex = 1,
    };

    // One material slot in additionalData at materialsOffset.
    struct MaterialEntry
    {
        SharedMaterialData* shared;
        int32_t overrideTag;
    };

    struct Node
    {
        int32_t callerValues[2] = {-1, -1};
        Matrix4x4f worldMatrix;
        uint32_t transformType = 0;
        uint32_t materialCount = 0;
        uint32_t customPropertiesHash = 0;
        uint32_t rendererData[2] = {0, 0};
        Vector4f lightmapST[kLightmapTypeCount];
        LightmapIndices lightmapIndices;
        int32_t reflectionProbeUsage = 0;
        int32_t probeAnchor[2] = {-1, -1};
        AABB worldAABB;
        int32_t materialsOffset = 0;
        int32_t subsetsOffset = 0;
        int32_t rendererDataOffset = -1;
        DrawCallback drawCallback = nullptr;
        DrawMultipleCallback drawMultipleCallback = nullptr;
        CleanupCallback cleanupCallback = nullptr;
        uint8_t flags = 0;
        uint32_t rendererType = 0;
        uint32_t cameraRenderable = 0;
        BaseRenderer* renderer = nullptr;
        ShaderPropertySheet* customProperties = nullptr;
        // The camera renderable of a node of kind 1 (cameraRenderable); null for renderers.
        Renderable* renderable = nullptr;
    };

    RenderNodeQueue() = default;
    ~RenderNodeQueue() { Cleanup(); }
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // Grows the byte block by size; the offset of the new space. The block may move, so
    // callers keep offsets.
    int ReserveAdditionalData(size_t size);
    // Releases what the nodes hold and empties both arrays.
    void Cleanup();

    const MaterialEntry& GetMaterial(int node, int slot) const
    {
        return reinterpret_cast<const MaterialEntry*>(additionalData.data() + nodes[node].materialsOffset)[slot];
    }
    int GetSubset(int node, int slot) const
    {
        return reinterpret_cast<const int32_t*>(additionalData.data() + nodes[node].subsetsOffset)[slot];
    }

    dynamic_array<Node> nodes;
    dynamic_array<unsigned char, 16> additionalData;
};
