#pragma once
// Shadow maps and the services the render loops call around them. Preparation (main thread,
// then one job per light) splits the shadow range into cascades, turns the light's visible
// casters into render nodes, picks the map's size and format within the memory budget and
// computes every light matrix; rendering draws the casters into a temporary render texture
// and gives receivers their keywords and cascade values. Also: whether shadows are used, the
// screen-space collection and a camera's per-frame cache of shadow maps.
#include "Runtime/Camera/PersistentShadowMaps.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/ThreadSharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class CullResults;
class RenderTexture;
class Shader;
struct ActiveLight;
struct RenderNodeQueue;
struct SharedMaterialData;
struct SharedLightData;
struct ShaderPassContext;
struct ShaderKeywordSet;

// Built-in keyword numbers of the shadow keywords.
enum ShadowKeyword : int
{
    kKeywordShadowsOff = 5,
    kKeywordShadowsDepth = 6,
    kKeywordShadowsScreen = 7,
    kKeywordShadowsCube = 8,
    kKeywordShadowsSoft = 9,
    kKeywordShadowsSplitSpheres = 10,
    kKeywordShadowsNative = 11,
    kKeywordShadowsSingleCascade = 12,
};

// ---- Preparation ----

struct ShadowCascadeInfo
{
    bool enabled = false;
    // Light to world: the chosen position with the light's orthonormal axes.
    Matrix4x4f lightMatrix;
    // World to light, third axis negated.
    Matrix4x4f viewMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f viewProjection;
    // Texture bias x projection x view.
    Matrix4x4f shadowMatrix;
    Vector3f sphereCenter = Vector3f(0.0f, 0.0f, 0.0f);
    float sphereRadius = -1e9f;
    // World size of one texel along the light's right and up axes.
    float texelSizeX = 0.0f;
    float texelSizeY = 0.0f;
    // View distances of the slice.
    float splitNear = 0.0f;
    float splitFar = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};

struct ShadowCasterData
{
    const AABB* worldBounds = nullptr;
    float lodFade = 0.0f;
    int nodeIndex = 0;
    // Bit c: the caster is drawn into cascade c. Point lights reuse it per cube face.
    uint32_t visibleCascades = 1;
    int partsBegin = 0;
    int partsEnd = 0;
};

struct ShadowCasterPartData
{
    int subsetIndex = 0;
    int subShaderIndex = 0;
    // The replacement shader when there is one, else the material's.
    Shader* shader = nullptr;
    int materialSlot = 0;
    SharedMaterialData* material = nullptr;
};

// One light's shadow map, from preparation to rendering. Counted: the render loop releases
// its reference when it is done (label kMemTempJobAlloc); releasing also cleans the nodes.
struct alignas(16) ShadowMapJobHeader : public ThreadSharedObject
{
    ShadowMapJobHeader(const CullResults* cull, const ActiveLight* light, const MinMaxAABB* receivers);
    ~ShadowMapJobHeader() override;

    const CullResults* cullResults = nullptr;
    const ActiveLight* activeLight = nullptr;
    ShadowCullData cullData;
    const MinMaxAABB* receiverBounds = nullptr;
    int shadowMapWidth = 0;
    int shadowMapHeight = 0;
    bool isCubeMap = false;
    int resolutionShift = 0;
    RenderTextureFormat shadowMapFormat = kRTFormatShadowMap;
    MinMaxAABB casterBounds;
    dynamic_array<ShadowCasterData> casters{kMemTempJobAlloc};
    dynamic_array<ShadowCasterPartData> casterParts{kMemTempJobAlloc};
    int lightType = 0;
    float lightRange = 0.0f;
    int shadowType = 0;
    float shadowBias = 0.0f;
    float shadowNormalBias = 0.0f;
    float shadowNearPlane = 0.2f;
    Vector3f lightPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f lightDirection = Vector3f(0.0f, 0.0f, 1.0f);
    Matrix4x4f lightToWorld;
    Matrix4x4f worldToLight;
    float cotanHalfSpotAngle = 1.0f;
    // Owned.
    RenderNodeQueue* nodeQueue = nullptr;
    Matrix4x4f worldToShadow[kMaxShadowCascades];
    RenderTexture* shadowMap = nullptr;
    JobFence fence;
    ShadowCascadeInfo cascades[kMaxShadowCascades];
    Vector4f splitSpheres[kMaxShadowCascades];
    float splitDistances[kMaxShadowCascades + 1] = {};
    float splitFractions[kMaxShadowCascades + 1] = {};
    int cascadeColumns = 1;
    int cascadeRows = 1;
    int cascadeTileWidth = 0;
    int cascadeTileHeight = 0;
    int cascadesDone = 0;
    int cascadeCount = 1;
    Matrix4x4f cubeFaceViews[6];
    Matrix4x4f cubeFaceProjections[6];
    Vector3f cubeFaceDirections[6];
    Matrix4x4f spotView;
    Matrix4x4f spotProjection;
    float cameraFov = 60.0f;
    float cameraAspect = 1.0f;
    // Taken from the camera on the main thread, so the job never reads the camera: its
    // implicit projection over the shadow range, inverted (when invertible), and its placement.
    bool cameraOrthographic = false;
    bool hasInverseImplicitProjection = false;
    Matrix4x4f inverseImplicitProjection;
    Matrix4x4f cameraToWorld;
    // Read by the job (the quality level's values, taken on the main thread).
    int shadowProjection = 1;
    float shadowNearPlaneOffset = 0.0f;
    // What receivers need, filled once the map is rendered.
    ShadowCachingData result;
};

// The view distances and fractions bounding count cascades (1, 2 or 4) between near and the
// shadow distance; the entries past the last grow by 1% each.
void CalculateCascadeSplits(int count, float nearClip, float shadowDistance, float split2, const Vector3f& split4,
                            float distances[kMaxShadowCascades + 1], float fractions[kMaxShadowCascades + 1]);
// The edge of a square map before the memory budget. view: the camera's pixel size; rect: the
// light's share of the viewport (local lights); bigMemory: at least 480 MB of graphics memory.
int CalculateShadowMapSize(int lightType, float viewWidth, float viewHeight, float rectWidth, float rectHeight,
                           int resolutionShift, bool bigMemory, int maxRenderTextureSize, int maxCubeMapSize);
// Halves width and height until the map fits within budgetKB (no budget when it is at most 0).
void FitShadowMapInBudget(int& width, int& height, RenderTextureFormat format, bool cube, int64_t budgetKB);
// 30% of the graphics memory that textures do not use yet, in KB; 0 or less when the device
// reports no memory.
int64_t CalculateShadowMapBudgetKB(float graphicsMemoryMB, int64_t usedTextureBytes);

// A header with its job scheduled, or null when the light gets no shadow map this frame.
ShadowMapJobHeader* PrepareShadowMaps(const CullResults& cull, const ActiveLight& light, const MinMaxAABB& bounds);
// The job body: caster lists and every light matrix.
void PrepareShadowMapsJob(void* header);
// The light's view, projection and world-to-shadow matrices from the header's light values,
// caster and receiver bounds and (directional lights) its cascade splits and tile layout.
void CalculateShadowMatrices(ShadowMapJobHeader& header);

// ---- Rendering ----

// One caster part to draw, sorted by material key then mesh and depth.
struct CompactCasterSortData
{
    uint32_t key0;
    uint32_t key1;
    uint32_t casterIndex;
    uint32_t partIndex;
};
struct CompactShadowCasterKeySorter
{
    bool operator()(const CompactCasterSortData& a, const CompactCasterSortData& b) const
    {
        if (a.key1 != b.key1)
            return a.key1 < b.key1;
        return a.key0 < b.key0;
    }
};

// Renders the prepared map into a temporary render texture; null when it cannot be created.
RenderTexture* RenderShadowMaps(ShadowMapJobHeader* header, ShaderPassContext& context);
// Draws every caster once per cascade tile, cube face or spot view.
void ShadowMapJob(ShadowMapJobHeader& header, ShaderPassContext& context);
// A screen-sized texture of the collected shadows; the shadow map goes back to the pool unless
// the camera is stereo.
RenderTexture* ComputeScreenSpaceShadowMap(const Camera& camera, const SharedLightData& light, RenderTexture* shadowMap,
                                           int shadowType, ShaderPassContext& context);

bool GetSoftShadowsEnabled();
// Forgets the collect material (tests).
void ResetShadowCollectMaterialForTests();
void SetShadowsKeywords(ShaderPassContext& context, int lightType, int shadowType, bool screenSpace, bool softAllowed);
void SetNoShadowsKeywords(ShaderPassContext& context);
void SetCascadedShadowShaderParams(const Matrix4x4f* worldToShadow, int cascadeCount, const float* splitDistances,
                                   const Vector4f* splitSpheres, ShaderPassContext& context);
// Receivers' fade vector "_LightShadowData": (1 - strength, far / distance, 1 / (0.2
// distance), -(fade - 0.2 distance) / (0.2 distance)), or (1 - strength, inf, 0, 1) without
// a fade distance.
void CalculateLightShadowFade(const Camera& camera, float strength, float shadowDistance, float fadeDistance,
                              Vector4f& out);
void CalculateLightShadowFade(float farClip, float strength, float shadowDistance, float fadeDistance, Vector4f& out);

// The graphics settings' "useScreenSpaceShadows"; without graphics settings, a flag of its own
// (false until set).
bool GetUseScreenSpaceShadows();
void SetUseScreenSpaceShadows(bool use);
