#pragma once
// What the two deferred loops (deferred shading and the light pre-pass) share: the lighting
// layers that lights can exclude through the stencil buffer, the stencil layout their object
// passes write, the per-camera lighting context (each light with its shadow job or cached
// map), light geometry (sphere, pyramid or screen quad), the depth helpers and the combined
// depth-normals texture.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;
class Mesh;
struct RenderSurfaceBase;
struct ActiveLight;
struct ActiveLights;
struct ChannelAssigns;
struct ShadowCachingData;
struct ShadowMapJobHeader;
struct SharedLightData;

// ---- Deferred stencil layout ----
enum DeferredStencilBits : uint32_t
{
    kStencilObject = 0x80,     // not background; every object pass writes it
    kStencilNoLightmap = 0x40, // no lightmap and no light probes
    kStencilBeyondShadows = 0x20,
    kStencilLightVolume = 0x10, // never written by object passes: light volumes mark and clear it
    kStencilObjectWriteMask = 0xEF,
};

// The layers at least one light excludes; the first four (from layer 0 up) get a stencil slot,
// 3 for the lowest down to 0. Later ones get none, so a light excluding them still lights them.
struct LightingLayers
{
    explicit LightingLayers(uint32_t mask);

    uint32_t layerMask = 0;
    int32_t layerIndex[32];
    int32_t count = 0;
};

// The complement of the AND of every registered light's culling mask (lights with mask 0 left
// out); 0 without lights.
uint32_t CalculateLightingLayers();
// The stencil slot bits (0-3) whose objects a light of this culling mask must not light.
uint32_t LightMask(uint32_t cullingMask, const LightingLayers& layers);
// The stencil reference an object pass writes.
uint32_t DeferredObjectStencilRef(bool noLightmapNoProbes, bool beyondShadows, int layer, const LightingLayers& layers);
// Beyond the shadow distance even with its bounds' reach along the view axis; viewRow is the
// view matrix's third row.
bool IsBeyondShadowDistance(float viewDepth, float shadowDistance, const AABB& bounds, const Vector3f& viewRow);

// The first subshader of the shader usable in path index 3 (pre-pass) or 4 (deferred); -1.
int FirstSubShaderForDeferredPath(const Shader* shader, int pathIndex);
enum
{
    kPathIndexPrePass = 3,
    kPathIndexDeferred = 4,
};

// One index into the loop's object array.
struct PrePassRenderData
{
    int32_t index = 0;
};

// ---- Lighting context ----
struct LightingContext
{
    const ActiveLight* light = nullptr;
    ShadowMapJobHeader* shadowMapJob = nullptr;
    ShadowCachingData* cachedShadowMap = nullptr;
};

struct ActiveLightingContext
{
    int32_t count = 0;
    dynamic_array<LightingContext> lights{kMemTempAlloc};
    LightingContext mainLight;
};

void SetupLightContext(LightingContext& out, const ActiveLight& light, const CullResults& cull, ShadowMapCache* cache,
                       const MinMaxAABB& receiverBounds);
void SetupActiveLightsContext(ActiveLightingContext& out, const ActiveLights& lights, const CullResults& cull,
                              ShadowMapCache* cache, const MinMaxAABB& receiverBounds);
// After the object pass: the receiver box grown by 0.01 (when not empty), then the lights.
void SetupLightingAfterObjects(ActiveLightingContext& out, const RenderLoopContext& context, const ActiveLights& lights,
                               MinMaxAABB& receiverBounds);
// Releases every shadow job (rendered or not) and the list.
void CleanupActiveLightsContext(ActiveLightingContext& context);

// 0 realtime, 1 mixed (only objects without lightmaps get it), 2 baked or an area light.
int LightBakeCategory(const SharedLightData& light);

// ---- Light geometry ----
enum LightMeshKind
{
    kLightMeshIcosahedron = 0,
    kLightMeshIcosphere = 1,
    kLightMeshPyramid = 2,
    // The reflection probes' volume.
    kLightMeshCube = 3,
    kLightMeshCount = 4,
};
// Looks the built-in volume meshes up when they are not held yet.
void InitLightMeshes();
Mesh* GetLightMesh(int kind);
// Tests: stand-in meshes (null forgets).
void SetLightMeshForTests(int kind, Mesh* mesh);
// The mesh a point light's volume is drawn with: the finer sphere above a quarter of the
// screen's height.
int PointLightMeshFor(float screenRectHeight);

// Position and normal of a light or probe volume's mesh, whatever pass is bound: the volume
// draws do not depend on the channels a pass yields.
ChannelAssigns VolumeMeshChannels();
// A quad over the viewport rectangle (viewport units) whose corner normals carry each corner's
// camera-space point at depth z (the view rays light shaders read).
void RenderFullScreenQuad(const RenderLoopContext& context, const ChannelAssigns* channels, float x0, float x1,
                          float y0, float y1, float z);
// The light's volume (point sphere, spot pyramid) or, for directional and area lights and when
// asked, a quad over its screen rectangle.
void RenderLightGeom(const RenderLoopContext& context, const ActiveLight& light, const Vector3f& lightPosition,
                     const Matrix4x4f& lightToWorld, bool drawAsQuad, const ChannelAssigns* quadChannels);
void AssignCookieToMaterial(const SharedLightData& light, Orvane::Material* material);

// A pooled texture of the loops, named, point-filtered and created (0 x 0: the camera's size);
// null when the pool cannot provide it.
RenderTexture* GetDeferredTempTexture(int width, int height, DepthBufferFormat depth, RenderTextureFormat color,
                                      int readWrite, const char* name, uint32_t flags = 0);
// Every loop starts with its outputs cleared.
void ClearDeferredOutputs(RenderTexture*& outDepthColorTarget, RenderTexture*& outDepthNormals, bool* outDepthResolved);

// ---- Depth ----
// On OpenGL ES 3 and core devices a copy of the active depth buffer ("Deferred Depth", type 5);
// elsewhere the outputs stay untouched.
void ResolveDepthIntoTextureIfNeeded(GfxDevice& device, RenderLoop& loop, DepthBufferFormat depthFormat,
                                     RenderTexture*& outTexture, TextureID* outTextureID, bool* outResolved);
// The objects' pre-pass base passes into a depth texture of their own (type 6).
RenderTexture* RenderBasePassDepth(const RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                                   dynamic_array<PrePassRenderData>& order, ShaderPassContext& passContext);
// The forward objects (all, or only shadow receivers with a forward subshader) into the depth.
void RenderForwardObjectsIntoDepth(const RenderLoopContext& context, RenderTexture* target,
                                   dynamic_array<RenderObjectData>* objects, RenderSurfaceBase* color,
                                   RenderSurfaceBase* depth, bool allObjects);
// "_CameraDepthNormalsTexture" from the depth and normals; null without the combine shader.
RenderTexture* CombineDepthNormalsTexture(const RenderLoopContext& context);

// Shader property values both loops set on the shared context.
void SetAmbientAndFadeCenter(const RenderLoopContext& context, Vector4f& outShadowFade);
// Whether opaque objects sort by coarse distance.
bool DeferredSortByDistance(int opaqueSortMode, bool noDefaultDistanceSort);
// The colour surfaces of the textures over a depth surface, mip 0, no cube face.
void SetActiveTargets(int count, RenderTexture* const* textures, RenderSurfaceBase* depth, uint32_t flags);

// The order of both loops' object passes (sorting objects in place); the pre-pass adds the
// distance sort priority as its last key.
struct RenderDeferredObjectSorter
{
    bool sortByDistance = false;
    bool usePriority = false;
    bool operator()(const RenderObjectData& a, const RenderObjectData& b) const;
};

// The device can sample a render texture's depth while its stencil is in use.
bool CanSampleDepthWithStencil();
// Forward objects go into the depth buffer when the camera wants a depth texture or the main
// light is a shadowed directional light (its screen-space shadows read the depth).
bool ForwardObjectsNeedDepth(int depthTextureMode, const ActiveLights& lights);

// Tests: forget the held meshes, cookie and combine material.
void ResetDeferredLightingUtilsForTests();
