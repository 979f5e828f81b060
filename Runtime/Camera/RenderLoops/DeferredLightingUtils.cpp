/*
 * Supplies what the deferred loops share: stencil values for objects and lights, per-light shadow
 * set-up, light volume drawing and the temporary depth and normals textures. Layers that some
 * light leaves out get one of four low stencil bits; objects carry their layer's bit and a light's
 * mask holds the bits of the layers it skips, so both must be built from the same LightingLayers.
 * Once the objects are drawn, the padded receiver bounds feed the light contexts, whose shadow
 * jobs stay held until CleanupActiveLightsContext. Light meshes, the default cookie and the
 * combine material outlive a frame in file-level state, and InitLightMeshes must run before a
 * volume is drawn.
 */
#include "Runtime/Camera/RenderLoops/DeferredLightingUtils.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Indexed by the kLightMesh constants, so the order here has to follow them; a swapped name would
// give a light the wrong volume.
constexpr const char* kLightMeshNames[kLightMeshCount] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx",
                                                          "Cube.fbx"};
// Used both to request the built-in meshes and to check what an instance ID resolves to.
constexpr int kMeshClassID = 43;
constexpr int kHiddenAndNotSaved = 61;

// Instance IDs, so a destroyed mesh is looked up again rather than used.
int s_LightMeshIDs[kLightMeshCount] = {};
// Plain pointers, unlike the IDs above: whoever sets a test mesh has to keep it alive until the
// reset.
Mesh* s_TestMeshes[kLightMeshCount] = {};
bool s_UseTestMeshes = false;
int s_DefaultSpotCookieID = 0;
// By identity, as the loops' light materials.
PPtr<Orvane::Material> s_CombineDepthNormalsMaterial;

// ID 0 stands for no mesh. The class check protects the static_cast, so an ID that resolves to
// some other kind of object gives null.
Mesh* MeshFromID(int id)
{
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    return object != nullptr && object->GetClassID() == kMeshClassID ? static_cast<Mesh*>(object) : nullptr;
}

uint32_t FloatBits(float value)
{
    // memcpy reads the bits without breaking the aliasing rules, which a pointer cast would.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
} // namespace

// ---- Lighting layers and the stencil layout ----

LightingLayers::LightingLayers(uint32_t mask) : layerMask(mask)
{
    // -1 marks a layer without a stencil slot; LightMask and DeferredObjectStencilRef both test
    // for it before shifting.
    std::fill(layerIndex, layerIndex + 32, -1);
    int slots = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        if ((mask & (1u << layer)) == 0)
            continue;
        // Slots are handed out from bit 3 downwards in layer order. With layers 2, 5 and 8 in the
        // mask, layer 2 gets bit 3, layer 5 bit 2 and layer 8 bit 1; a fifth layer would keep -1.
        if (slots < 4)
            layerIndex[layer] = 3 - slots++;
        // Counts the layers without a slot too, so a count above 4 tells that the slots ran out.
        ++count;
    }
}

// Intersects the culling masks of the lights and returns the complement: the layers that at least
// one light leaves out. Masks 0xFFFFFFFF and 0xFFFFFFFB give 0x4, so only layer 2 needs a slot.
// Without lights the result is 0.
uint32_t CalculateLightingLayers()
{
    uint32_t lit = ~0u;
    LightManager& manager = GetLightManager();
    for (size_t i = 0; i < manager.GetLightCount(); ++i)
    {
        const uint32_t mask = manager.GetLightData(i).m_CullingMask;
        // A light with an empty mask lights nothing; letting it into the intersection would turn
        // all 32 layers into lighting layers and use up the four slots.
        if (mask != 0)
            lit &= mask;
    }
    return ~lit;
}

// Collects the stencil bits of the layers this light must not touch. If layer 2 has bit 3 and
// layer 5 has bit 2, a light that excludes just layer 5 gets 4. Excluded layers without a slot add
// nothing.
uint32_t LightMask(uint32_t cullingMask, const LightingLayers& layers)
{
    // A light that reaches all layers needs no layer test, whatever the slots are.
    if (cullingMask == ~0u)
        return 0;
    uint32_t result = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && layers.layerIndex[layer] >= 0)
            result |= 1u << layers.layerIndex[layer];
    return result;
}

// Builds the value an object leaves in the stencil buffer. Its layer bit comes from the same table
// as LightMask, so the two share a bit exactly when the light excludes a layer that has a slot.
uint32_t DeferredObjectStencilRef(bool noLightmapNoProbes, bool beyondShadows, int layer, const LightingLayers& layers)
{
    uint32_t ref = kStencilObject;
    if (noLightmapNoProbes)
        ref |= kStencilNoLightmap;
    if (beyondShadows)
        ref |= kStencilBeyondShadows;
    // The range check comes first because layer indexes a table of 32 entries; a layer outside it
    // just gets no layer bit.
    if (layer >= 0 && layer < 32 && layers.layerIndex[layer] >= 0)
        ref |= 1u << layers.layerIndex[layer];
    return ref;
}

bool IsBeyondShadowDistance(float viewDepth, float shadowDistance, const AABB& bounds, const Vector3f& viewRow)
{
    // Only a greater depth is looked at further: on the distance counts as within.
    if (!(viewDepth > shadowDistance))
        return false;
    // The extents weighted by the absolute view row give how far the box stretches along the view
    // depth. For a distance of 50, a depth of 52 and a row of (0, 0, 1), a z extent of 3 leaves
    // 49, which is within; an extent of 1 leaves 51, which is beyond.
    const Vector3f& e = bounds.GetExtent();
    const float reach = std::fabs(viewRow.x) * e.x + std::fabs(viewRow.y) * e.y + std::fabs(viewRow.z) * e.z;
    return viewDepth - reach > shadowDistance;
}

// Returns -1 for a null shader or one without a runtime shader, so callers need a single test for
// a negative index before they use the shader.
int FirstSubShaderForDeferredPath(const Shader* shader, int pathIndex)
{
    const Prismel::IntShader* runtime = shader != nullptr ? shader->GetPrismelShader() : nullptr;
    return runtime != nullptr ? runtime->GetSubShaderIndexForRenderPath(pathIndex) : -1;
}

// Keys are compared from the most to the least important, and the next one counts only on a tie.
// Each step returns on strict inequality and full equality gives false, which std::sort needs from
// its comparator.
bool RenderDeferredObjectSorter::operator()(const RenderObjectData& a, const RenderObjectData& b) const
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.renderQueue != b.renderQueue)
        return a.renderQueue < b.renderQueue;
    if (sortByDistance)
    {
        // The top byte of a float holds its sign and the upper seven exponent bits, so one bucket
        // spans a factor of four in distance. 3 and 7 both fall in 0x40 and 9 in 0x41. Objects in
        // one bucket can then still be grouped by lightmap, batch and material.
        const uint32_t da = FloatBits(a.distance) >> 24, db = FloatBits(b.distance) >> 24;
        if (da != db)
            return da < db;
    }
    const uint32_t la = a.GetLightmapIndicesWord(), lb = b.GetLightmapIndicesWord();
    if (la != lb)
        return la < lb;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    // Compares instance IDs rather than addresses, so the order does not depend on where the
    // materials lie in memory. No material counts as ID 0.
    if (a.material != b.material)
    {
        const int ia = a.material != nullptr ? a.material->GetInstanceID() : 0;
        const int ib = b.material != nullptr ? b.material->GetInstanceID() : 0;
        return ia < ib;
    }
    // Exact distance decides only after all state is equal, so it cannot split a run of objects
    // that share a material.
    if (a.distance != b.distance)
        return a.distance > b.distance;
    if (usePriority)
        return a.distanceSortPriority > b.distanceSortPriority;
    return false;
}

bool DeferredSortByDistance(int opaqueSortMode, bool noDefaultDistanceSort)
{
    // Mode 1 forces distance sorting, mode 0 leaves it to the flag, and other modes turn it off.
    if (opaqueSortMode == 1)
        return true;
    return opaqueSortMode == 0 && !noDefaultDistanceSort;
}

// ---- Lighting context ----

int LightBakeCategory(const SharedLightData& light)
{
    // Tested before the lightmapped flag, so an area light is category 2 even when it was not
    // lightmapped and never counts as realtime.
    if (light.m_Type == kLightArea)
        return 2;
    if (!light.m_ActuallyLightmapped)
        return 0;
    return light.m_Lightmapping == 1 ? 1 : 2;
}

// Picks one source of shadows for a light: a cached map if there is one, else a new job, else
// none. The context keeps a pointer to the light, so the light list must outlive it and must not
// be reallocated meanwhile.
void SetupLightContext(LightingContext& out, const ActiveLight& light, const CullResults& cull, ShadowMapCache* cache,
                       const MinMaxAABB& receiverBounds)
{
    out.light = &light;
    out.shadowMapJob = nullptr;
    out.cachedShadowMap =
        light.light != nullptr ? FindShadowMapInCache(cache, light.light->m_OwnerInstanceID) : nullptr;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Missing quality settings count as shadows switched off, so no job is started.
    const int shadows = quality != nullptr ? quality->GetCurrent().shadows : 0;
    // A cached map makes a job needless, and a light without shadowedLight has nothing to prepare.
    // The job started here belongs to the context until the cleanup releases it.
    if (out.cachedShadowMap == nullptr && light.shadowedLight != nullptr && shadows != 0)
        out.shadowMapJob = PrepareShadowMaps(cull, light, receiverBounds);
}

// Prepares the visible lights and, apart from them, the main light. Jobs still held from an
// earlier call are not released here, so the context has to be cleaned up before it is filled
// again.
void SetupActiveLightsContext(ActiveLightingContext& out, const ActiveLights& lights, const CullResults& cull,
                              ShadowMapCache* cache, const MinMaxAABB& receiverBounds)
{
    // The main light, when present, is entry 0. Requiring a non-empty list also keeps the unsigned
    // size - first below from wrapping around.
    const bool hasMain = lights.hasMainLight && !lights.lights.empty();
    const size_t first = hasMain ? 1 : 0;
    out.count = 0;
    out.lights.resize_uninitialized(0);
    out.lights.reserve(lights.lights.size() - first);
    for (size_t i = first; i < lights.lights.size(); ++i)
    {
        const ActiveLight& light = lights.lights[i];
        if (!light.isOnScreen)
            continue;
        SetupLightContext(out.lights.emplace_back(), light, cull, cache, receiverBounds);
        ++out.count;
    }
    // Reset first, so that without a main light no pointers of an earlier one stay behind.
    out.mainLight = LightingContext();
    if (hasMain)
        SetupLightContext(out.mainLight, lights.lights[0], cull, cache, receiverBounds);
}

// Releases the jobs with the allocator label kMemTempJobAlloc and sets the pointers to null, so a
// second call does nothing. Cached shadow maps are not released here, since the context only
// borrowed them.
void CleanupActiveLightsContext(ActiveLightingContext& context)
{
    for (LightingContext& light : context.lights)
    {
        if (light.shadowMapJob != nullptr)
            light.shadowMapJob->Release(kMemTempJobAlloc);
        light.shadowMapJob = nullptr;
    }
    if (context.mainLight.shadowMapJob != nullptr)
        context.mainLight.shadowMapJob->Release(kMemTempJobAlloc);
    context.mainLight.shadowMapJob = nullptr;
    context.lights.clear();
    context.count = 0;
}

// ---- Light geometry ----

void InitLightMeshes()
{
    if (s_UseTestMeshes)
        return;
    for (int kind = 0; kind < kLightMeshCount; ++kind)
    {
        // A mesh that is still alive is kept; only one never loaded, or destroyed since, is
        // fetched again, so repeated calls are cheap.
        if (MeshFromID(s_LightMeshIDs[kind]) != nullptr)
            continue;
        Object* mesh = GetBuiltinResourceManager().GetResource(kMeshClassID, kLightMeshNames[kind]);
        // A failed lookup stores 0: the volume is then not drawn, and the next call tries again.
        s_LightMeshIDs[kind] = mesh != nullptr ? mesh->GetInstanceID() : 0;
    }
}

// Does not load anything itself, and gives null for an unknown kind or a mesh not available.
// Callers have to check the result.
Mesh* GetLightMesh(int kind)
{
    if (kind < 0 || kind >= kLightMeshCount)
        return nullptr;
    return s_UseTestMeshes ? s_TestMeshes[kind] : MeshFromID(s_LightMeshIDs[kind]);
}

void SetLightMeshForTests(int kind, Mesh* mesh)
{
    if (kind < 0 || kind >= kLightMeshCount)
        return;
    // One call switches all kinds over to the test table, so a kind without a test mesh yields
    // null rather than the built-in one.
    s_UseTestMeshes = true;
    s_TestMeshes[kind] = mesh;
}

int PointLightMeshFor(float screenRectHeight)
{
    // The height is a fraction of the viewport: above a quarter the icosphere is used, while
    // exactly 0.25 still gets the icosahedron.
    return screenRectHeight > 0.25f ? kLightMeshIcosphere : kLightMeshIcosahedron;
}

// Draws a viewport rectangle whose normals carry the camera-space point behind each corner at
// depth z. Interpolated over the quad, they give a shader the view ray of each pixel. The three
// device matrices are put back at the end because the caller goes on drawing with them.
void RenderFullScreenQuad(const RenderLoopContext& context, const ChannelAssigns* channels, float x0, float x1,
                          float y0, float y1, float z)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    // The corners are viewport points: whatever object drew last must not move them.
    device.SetWorldMatrix(Matrix4x4f::identity);
    const Camera& camera = *context.camera;
    const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    Vector3f rays[4];
    for (int i = 0; i < 4; ++i)
        rays[i] = camera.ViewportToCameraPoint(Vector3f(corners[i][0], corners[i][1], z));
    LoadFullScreenOrthoMatrix(0.0f, camera.GetFar(), true, device);
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (int i = 0; i < 4; ++i)
    {
        // The normal has to come before its vertex, because in immediate mode the vertex takes the
        // attributes current at that moment.
        device.ImmediateNormal(rays[i].x, rays[i].y, rays[i].z);
        device.ImmediateVertex(corners[i][0], corners[i][1], 0.0f);
    }
    device.ImmediateEnd();
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
}

ChannelAssigns VolumeMeshChannels()
{
    ChannelAssigns channels;
    if (GetGraphicsCaps().usesGenericVertexAttributes)
    {
        channels.Bind(0, 12);
        channels.Bind(1, 13);
    }
    else
    {
        channels.Bind(0, 0);
        channels.Bind(1, 2);
    }
    return channels;
}

// Draws the area a light can reach: a scaled mesh for point and spot lights, or the light's screen
// rectangle for other types and when drawAsQuad is set. If a mesh is missing nothing is drawn;
// there is no fallback to the quad.
void RenderLightGeom(const RenderLoopContext& context, const ActiveLight& active, const Vector3f& lightPosition,
                     const Matrix4x4f& lightToWorld, bool drawAsQuad, const ChannelAssigns* quadChannels)
{
    const SharedLightData& light = *active.light;
    const ChannelAssigns channels = VolumeMeshChannels();
    if (!drawAsQuad && light.m_Type == kLightPoint)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(lightPosition);
        // Replacing the diagonal scales the mesh by the range about the light. With range 10 at
        // (1, 2, 3), mesh point (1, 0, 0) lands on (11, 2, 3).
        matrix.Get(0, 0) = light.m_Range;
        matrix.Get(1, 1) = light.m_Range;
        matrix.Get(2, 2) = light.m_Range;
        if (Mesh* mesh = GetLightMesh(PointLightMeshFor(active.screenRect.height)))
            DrawUtil::DrawMesh(channels, *mesh, matrix, -1);
        return;
    }
    if (!drawAsQuad && light.m_Type == kLightSpot)
    {
        // Dividing by the cotangent multiplies by the tangent of the half angle, which gives the
        // half width at full range. A 90 degree spot of range 10 has c = 1 and scales by 10; at 60
        // degrees c is about 1.732 and the width scale about 5.77. The cotangent must not be zero.
        const float c = light.m_CotanHalfSpotAngle;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(light.m_Range / c, light.m_Range / c, light.m_Range));
        Matrix4x4f matrix;
        // The scale stands on the right, so it acts in the light's own space before the light is
        // rotated and placed.
        MultiplyMatrices4x4(&lightToWorld, &scale, &matrix);
        if (Mesh* mesh = GetLightMesh(kLightMeshPyramid))
            DrawUtil::DrawMesh(channels, *mesh, matrix, -1);
        return;
    }
    // The rectangle is in viewport fractions. Its depth is pushed slightly past the near plane,
    // for example 0.3003 for a near plane of 0.3, so rounding does not put it in front.
    const Rectf& r = active.screenRect;
    RenderFullScreenQuad(context, quadChannels, r.x, r.x + r.width, r.y, r.y + r.height,
                         context.camera->GetNear() * 1.001f);
}

void AssignCookieToMaterial(const SharedLightData& light, Orvane::Material* material)
{
    if (material == nullptr)
        return;
    Texture* cookie = light.GetCookie();
    if (cookie == nullptr)
    {
        // The default cookie is remembered by ID, so once it is destroyed the lookup gives null
        // and the render settings are asked again.
        Object* held = s_DefaultSpotCookieID != 0 ? Object::IDToPointer(s_DefaultSpotCookieID) : nullptr;
        cookie = held != nullptr ? static_cast<Texture*>(held) : nullptr;
        if (cookie == nullptr)
        {
            const RenderSettings* settings = GetRenderSettingsPtr();
            cookie = settings != nullptr ? static_cast<Texture*>(settings->GetDefaultSpotCookie()) : nullptr;
            s_DefaultSpotCookieID = cookie != nullptr ? cookie->GetInstanceID() : 0;
        }
    }
    material->SetTexture(Prismel::FastPropertyName("_LightTexture0"), cookie);
}

// ---- Temporary textures ----

RenderTexture* GetDeferredTempTexture(int width, int height, DepthBufferFormat depth, RenderTextureFormat color,
                                      int readWrite, const char* name, uint32_t flags)
{
    // Returns null when there is no pool or it has no buffer to give. The texture is still the
    // pool's, so callers here pass it to AddRenderLoopTempBuffer to have the loop keep track of
    // it.
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(width, height, depth, color, flags,
                                                                   static_cast<RenderTextureReadWrite>(readWrite), 1)
                                             : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    // Nearest filtering keeps a lookup from blending neighbouring texels, which would invent
    // depths and normals at object edges.
    texture->SetFilterMode(kTexFilterNearest);
    texture->Create();
    return texture;
}

// Run before any early return, it makes sure callers see null textures instead of old pointers.
// The resolved flag is optional.
void ClearDeferredOutputs(RenderTexture*& outDepthColorTarget, RenderTexture*& outDepthNormals, bool* outDepthResolved)
{
    outDepthColorTarget = nullptr;
    outDepthNormals = nullptr;
    if (outDepthResolved != nullptr)
        *outDepthResolved = false;
}

// ---- Depth ----

void ResolveDepthIntoTextureIfNeeded(GfxDevice& device, RenderLoop& loop, DepthBufferFormat depthFormat,
                                     RenderTexture*& outTexture, TextureID* outTextureID, bool* outResolved)
{
    // Only these two renderers get the copy. On others, or when no texture is available, the
    // outputs keep their values, so the caller must have set them beforehand.
    const int renderer = device.GetRenderer();
    if (renderer != kGfxRendererOpenGLES3x && renderer != kGfxRendererOpenGLCore)
        return;
    RenderTexture* texture =
        GetDeferredTempTexture(0, 0, depthFormat, kRTFormatDepth, kRTReadWriteLinear, "Deferred Depth", 4);
    if (texture == nullptr)
        return;
    AddRenderLoopTempBuffer(&loop, 5, texture);
    // The copy reads the active target's depth.
    device.ResolveDepthIntoTexture(nullptr, texture->GetDepthSurface());
    outTexture = texture;
    if (outTextureID != nullptr)
        *outTextureID = texture->GetTextureID();
    if (outResolved != nullptr)
        *outResolved = true;
}

// Draws the pre-pass base passes of the listed objects into a new depth texture, in the sequence
// given by order, whose entries index objects. Returns null, with nothing drawn, if no texture is
// available.
RenderTexture* RenderBasePassDepth(const RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                                   dynamic_array<PrePassRenderData>& order, ShaderPassContext& passContext)
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture* texture =
        GetDeferredTempTexture(0, 0, kDepthFormat24, kRTFormatDepth, kRTReadWriteLinear, "Deferred BasePassDepth");
    if (texture == nullptr)
        return nullptr;
    // Must come before the clear, which acts on the active target.
    RenderTexture::SetActive(texture, 0, -1, 0);
    AddRenderLoopTempBuffer(context.renderLoop, 6, texture);
    device.Clear(7, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(context.worldToCamera);
    for (const PrePassRenderData& entry : order)
    {
        RenderObjectData& object = objects[static_cast<size_t>(entry.index)];
        const int sub = FirstSubShaderForDeferredPath(object.shader, kPathIndexPrePass);
        BaseRenderer* renderer = object.node != nullptr ? object.node->renderer : nullptr;
        // A non-negative index also proves that the shader and its runtime shader exist, so the
        // dereferences below need no test of their own.
        if (sub < 0 || renderer == nullptr)
            continue;
        SetupLODFade(device, passContext, object.node->lodFade);
        // Mirrored objects have reversed triangle winding; without this their front faces would be
        // culled.
        SetupOddNegativeScale(device, (object.node->transformInfo.transformType & 4u) != 0);
        const Prismel::SubShader& subShader = object.shader->GetPrismelShader()->GetSubShader(sub);
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            Prismel::Pass* pass = subShader.GetPass(p);
            if (pass->GetLightMode() != Prismel::kPassPrePassBase)
                continue;
            const ChannelAssigns* channels = object.material->SetPassFast(pass, passContext, object.shader, p);
            // No channels means the pass could not be set up, so the object is not drawn with the
            // state of the previous pass.
            if (channels == nullptr)
                continue;
            SetupObjectMatrix(object.node->transformInfo.worldMatrix,
                              static_cast<int>(object.node->transformInfo.transformType));
            renderer->Render(object.subsetIndex, *channels);
        }
    }
    return texture;
}

// Adds forward-rendered objects to an existing depth target: all of them, or just those that
// receive shadows and whose shader has a subshader for path index 2.
void RenderForwardObjectsIntoDepth(const RenderLoopContext&, RenderTexture* target,
                                   dynamic_array<RenderObjectData>* objects, RenderSurfaceBase* color,
                                   RenderSurfaceBase* depth, bool allObjects)
{
    if (objects == nullptr || objects->empty())
        return;
    dynamic_array<RenderObjectData> receivers(kMemTempAlloc);
    const dynamic_array<RenderObjectData>* list = objects;
    if (!allObjects)
    {
        for (const RenderObjectData& object : *objects)
        {
            const BaseRenderer* renderer = object.node != nullptr ? object.node->renderer : nullptr;
            const Prismel::IntShader* runtime = object.shader != nullptr ? object.shader->GetPrismelShader() : nullptr;
            if (renderer != nullptr && renderer->GetReceiveShadows() && runtime != nullptr &&
                runtime->GetSubShaderIndexForRenderPath(2) >= 0)
                receivers.push_back(object);
        }
        // Leaves before the target is switched, so with nothing to draw the active target stays as
        // it was.
        if (receivers.empty())
            return;
        // receivers is declared outside this block so that it is still alive when the list is
        // drawn.
        list = &receivers;
    }
    RenderTexture* textures[1] = {target};
    RenderTexture::SetActive(1, &color, depth, textures, 0, -1, 0);
    GfxDevice& device = GetGfxDevice();
    // Depth-only draws of shadow receivers lie exactly on the G-buffer's depth.
    device.SetGlobalDepthBias(1.0f, 0.0f);
    RenderSceneDepthPass(*list, ShaderReplaceData(), true, GetDefaultPassContext());
    // The bias is global device state; left on, it would shift the depth of whatever is drawn
    // next.
    device.SetGlobalDepthBias(0.0f, 0.0f);
}

RenderTexture* CombineDepthNormalsTexture(const RenderLoopContext& context)
{
    Orvane::Material* material = s_CombineDepthNormalsMaterial;
    // Null on first use and again once the material has been destroyed. If the shader is not found
    // nothing is stored, so a later call can try again.
    if (material == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-CombineDepthNormals") : nullptr;
        if (shader == nullptr)
            return nullptr;
        material = Orvane::Material::CreateMaterial(*shader, kHiddenAndNotSaved);
        s_CombineDepthNormalsMaterial = material;
    }
    RenderTexture* texture =
        GetDeferredTempTexture(0, 0, kDepthFormatNone, kRTFormatARGB32, kRTReadWriteLinear, "Camera DepthNormals");
    if (texture == nullptr)
        return nullptr;
    RenderTexture::SetActive(texture, 0, -1, 0);
    GetGfxDevice().Clear(1, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    ImageFilters::Blit(nullptr, texture, material, 0, false, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    AddRenderLoopTempBuffer(context.renderLoop, 4, texture);
    ShaderPassContext& passContext = GetDefaultPassContext();
    // Both names get the same texture, so shaders reading either one see this camera's result.
    passContext.properties.SetTexture(Prismel::FastPropertyName("_CameraDepthNormalsTexture"), texture);
    passContext.properties.SetTexture(Prismel::FastPropertyName("_LastCameraDepthNormalsTexture"), texture);
    return texture;
}

// ---- Shared set-up ----

void SetAmbientAndFadeCenter(const RenderLoopContext& context, Vector4f& outShadowFade)
{
    GfxDevice& device = GetGfxDevice();
    Vector4f centre(0.0f, 0.0f, 0.0f, 0.0f);
    float distance = 0.0f, fade = 0.0f;
    CalculateLightShadowCenterAndType(*context.camera, centre, distance, fade);
    // Uses the distance and fade written by the call above, so the two cannot be swapped. The
    // result goes back to the caller and is not set on the device here.
    CalculateLightShadowFade(*context.camera, 1.0f, distance, fade, outShadowFade);
    SetBuiltinVector(device, "orvane_ShadowFadeCenterAndType", centre);
    ColorRGBAf ambient(0.0f, 0.0f, 0.0f, 0.0f);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
    {
        ambient = settings->GetFlatAmbientColor();
        // The sky, equator and ground colours the lit surfaces' deferred passes read, as the
        // forward loop sets them for its base passes.
        settings->SetupAmbient();
    }
    // Shading in linear space needs the ambient converted: a gamma value of 0.5 becomes about
    // 0.214. Alpha is not a colour and is left alone. Without render settings the ambient stays
    // black.
    if (GetActiveColorSpace() == kLinearColorSpace)
    {
        ambient.r = GammaToLinearSpace(ambient.r);
        ambient.g = GammaToLinearSpace(ambient.g);
        ambient.b = GammaToLinearSpace(ambient.b);
    }
    SetBuiltinVector(device, "orvane_Ambient", Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
}

void SetupLightingAfterObjects(ActiveLightingContext& out, const RenderLoopContext& context, const ActiveLights& lights,
                               MinMaxAABB& receiverBounds)
{
    // Bounds that never received an object are left alone. Valid ones are padded so that flat
    // receivers keep some volume: a floor with y from 0 to 0 becomes -0.01 to 0.01. The caller's
    // box is changed, so a second call would pad it again.
    if (receiverBounds.IsValid())
    {
        receiverBounds.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
        receiverBounds.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
    }
    // Without cull results the light context is left as it was.
    if (context.cullResults != nullptr)
        SetupActiveLightsContext(out, lights, *context.cullResults, context.shadowMapCache, receiverBounds);
}

// Null textures become null colour surfaces and keep their position. Count must be at most 4,
// since it is passed on as given while the array holds four entries.
void SetActiveTargets(int count, RenderTexture* const* textures, RenderSurfaceBase* depth, uint32_t flags)
{
    RenderSurfaceBase* colors[4] = {};
    for (int i = 0; i < count && i < 4; ++i)
        colors[i] = textures[i] != nullptr ? textures[i]->GetColorSurface() : nullptr;
    RenderTexture::SetActive(count, colors, depth, textures, 0, -1, flags);
}

bool CanSampleDepthWithStencil()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Both flags must agree, as a device may report the feature and still have it forbidden.
    return caps.hasColorRenderTextureDepthSampling && !caps.forbidColorRenderTextureDepthSampling;
}

// Depth is needed when the camera's mode asks for it, or when the main light is directional and
// casts shadows. The main light is read from entry 0, so its presence is tested before it is used.
bool ForwardObjectsNeedDepth(int depthTextureMode, const ActiveLights& lights)
{
    if ((depthTextureMode & 1) != 0)
        return true;
    if (!lights.hasMainLight || lights.lights.empty() || lights.lights[0].light == nullptr)
        return false;
    const SharedLightData& light = *lights.lights[0].light;
    return light.m_Type == kLightDirectional && light.m_Shadows.m_Type != kShadowNone;
}

void ResetDeferredLightingUtilsForTests()
{
    std::fill(s_LightMeshIDs, s_LightMeshIDs + kLightMeshCount, 0);
    std::fill(s_TestMeshes, s_TestMeshes + kLightMeshCount, nullptr);
    s_UseTestMeshes = false;
    s_DefaultSpotCookieID = 0;
    // Only the reference is dropped; the material itself is not destroyed here, and the next use
    // creates a new one.
    s_CombineDepthNormalsMaterial = PPtr<Orvane::Material>();
}
