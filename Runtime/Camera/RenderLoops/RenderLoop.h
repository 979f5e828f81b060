#pragma once
// The render loop a camera owns, and the records every loop works on. Each frame the driver
// turns the camera's visible nodes into two flat lists of RenderObjectData (opaque up to queue
// 2500, transparent above), draws the opaque list with the rendering path's loop, the skybox,
// the after-opaque filters, and the transparent list forward, back to front.
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CullResults;
class RenderTexture;
class Shader;
struct ShaderPassContext;
struct ShaderReplaceData;
struct ShadowCullData;
struct ShadowMapCache;
struct VisibleNode;
namespace Orvane
{
class Material;
}

enum
{
    kQueueIndexMin = 0,
    kGeometryQueueIndexMax = 2500,
    kQueueIndexMax = 5000,
    kBuiltinRenderTextureTypeCount = 15,
    // The subshader field of a record that has no subshader chosen yet.
    kSubShaderIndexUnset = 0x7FFF,
};

// One visible renderer's material slot.
struct RenderObjectData
{
    Orvane::Material* material = nullptr; // never null once built
    int16_t renderQueue = 0;
    int16_t subsetIndex = 0;
    // Bits 0-14 the subshader (kSubShaderIndexUnset: not chosen), bit 15 odd negative scale.
    uint16_t subShaderWord = kSubShaderIndexUnset;
    int16_t materialSlot = 0;
    LightmapIndices lightmapIndices;
    int32_t staticBatchIndex = 0;
    // View depth or minus the squared distance, less the renderer's sorting fudge.
    float distance = 0.0f;
    // Positive in front of the camera.
    float viewDepth = 0.0f;
    VisibleNode* node = nullptr;
    Shader* shader = nullptr;
    uint16_t distanceSortPriority = 0;
    uint32_t sortingKey = 0x80008000u;

    int GetSubShaderIndex() const { return subShaderWord & 0x7FFF; }
    bool GetOddNegativeScale() const { return (subShaderWord & 0x8000) != 0; }
    void SetSubShaderIndex(int index)
    {
        subShaderWord = static_cast<uint16_t>((subShaderWord & 0x8000) | (static_cast<unsigned>(index) & 0x7FFF));
    }
    uint32_t GetLightmapIndicesWord() const
    {
        return static_cast<uint32_t>(lightmapIndices.indices[0]) |
               (static_cast<uint32_t>(lightmapIndices.indices[1]) << 16);
    }
};

struct RenderLoop;

// The view of a render loop that every loop receives.
struct RenderLoopContext
{
    Camera* camera = nullptr;
    CullResults* cullResults = nullptr;
    ShadowCullData* shadowCullData = nullptr;
    ShadowMapCache* shadowMapCache = nullptr;
    Matrix4x4f worldToCamera;
    Rectf renderRect;
    Vector3f cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    bool sortByViewDepth = false;
    bool skipCameraRenderables = false;
    bool hasReplacementShader = false;
    int32_t queueStart = 0;
    int32_t queueEnd = 0;
    RenderLoop* renderLoop = nullptr;
};

struct RenderLoop : RenderLoopContext
{
    explicit RenderLoop(Camera& owner);
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    // Per-frame reset: camera matrices and position, the sort flag, both lists emptied (their
    // capacity kept), the temporary buffers forgotten, the stats zeroed.
    void PrepareFrame(bool skipRenderables, bool hasReplacement);

    dynamic_array<RenderObjectData> opaqueObjects{kMemRenderer};
    dynamic_array<RenderObjectData> transparentObjects{kMemRenderer};
    // The camera's image filters, kept across frames.
    ImageFilters imageFilters;
    RenderTexture* tempBuffers[kBuiltinRenderTextureTypeCount] = {};
    // What the loops of the last frame submitted (emptied by PrepareFrame).
    RenderLoopStats stats;
    // Renders of the camera under way; while there are any, the camera's destruction leaves the
    // loop to the last of them (and clears camera).
    int runningRenders = 0;
};

// Held by a camera's render around everything that uses its loop: a callback inside may destroy
// the camera, and the loop then lives until the render has unwound.
class RenderLoopRunScope
{
public:
    explicit RenderLoopRunScope(RenderLoop& loop);
    ~RenderLoopRunScope();
    RenderLoopRunScope(const RenderLoopRunScope&) = delete;
    RenderLoopRunScope& operator=(const RenderLoopRunScope&) = delete;

private:
    RenderLoop& m_Loop;
};

RenderLoop* CreateRenderLoop(Camera& camera);
// A running loop is only let go of: the render that runs it frees it.
void DeleteRenderLoop(RenderLoop* loop);
ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop);

// Renders one camera's culled scene. The camera passes false for the last argument.
void DoRenderLoop(RenderLoop& loop, RenderingPath path, CullResults& results, ShadowMapCache* shadowMapCache,
                  bool skipCameraRenderables);
// Builds both object lists from the visible nodes (the first step of DoRenderLoop).
void BuildRenderObjectLists(RenderLoop& loop, CullResults& results);
// One stage of the image filters (after opaque or at the end) into target (null: the screen),
// with the command buffers around it.
void RenderImageFilters(RenderLoop& loop, RenderTexture* target, bool afterOpaque);
// Forward-renders what a deferred loop could not draw.
void RenderRemainingObjectsThatCantHandleDeferred(RenderingPath path, RenderLoop& loop, CullResults& results,
                                                  bool depthWasCopied, RenderTexture* depth,
                                                  RenderTexture* depthNormals,
                                                  dynamic_array<RenderObjectData>& objects);
// Adds objects to the camera's depth textures; nothing without a depth texture.
void UpdateCameraDepthTextures(Camera& camera, RenderTexture* depth, RenderTexture* depthNormals,
                               dynamic_array<RenderObjectData>& objects, const ShaderReplaceData& replace,
                               bool depthWasCopied, bool skipDepth, bool afterForward, ShaderPassContext& context);

void AddRenderLoopTempBuffer(RenderLoop* loop, int type, RenderTexture* texture);
// Type 1 is the active render texture; the others come from the loop's slots.
RenderTexture* GetRenderLoopTempBuffer(RenderLoop& loop, int type);
// Gives every temporary buffer back to the pool and ends the frame's grab-pass copies.
void CleanupAfterRenderLoop(RenderLoop& loop);
