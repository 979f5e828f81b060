#pragma once
// Which renderers a shadow-casting light must draw into its shadow map. Per camera the view's
// shadow state is kept in a ShadowCullData; per light a set of planes bounds where casters can
// throw a shadow into the shadowed part of the view, and jobs of at least 4096 nodes test each
// renderer list against them (and against a spot or point light's own volume). Each block
// writes only its own slice; the combine step packs them in block order.
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Camera;
class CullResults;
class Shader;
struct ShaderReplaceData;
struct SharedLightData;
struct ShadowCasterData;
struct ShadowCascadeInfo;

constexpr int kMaxShadowCascades = 4;

struct ShadowCullData
{
    const Camera* camera = nullptr;
    Matrix4x4f cameraWorldToClip;
    // Inverse of shadowCullMatrix.
    Matrix4x4f cameraClipToWorld;
    // The world-to-clip matrix shadows are culled with: the camera's, or for a projection that
    // is not a plain perspective the one its near, far, field of view and aspect give.
    Matrix4x4f shadowCullMatrix;
    Vector3f cameraPos = Vector3f(0.0f, 0.0f, 0.0f);
    // Zero when the camera's view axis is degenerate.
    Vector3f viewDir = Vector3f(0.0f, 0.0f, 0.0f);
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    // Per layer; 0 is no limit.
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    // The far plane of the camera's frustum: normal and the distance of the camera's plane
    // computation, to which a layer's distance is added.
    Vector3f layerCullPlaneNormal = Vector3f(0.0f, 0.0f, 0.0f);
    float baseFarDistance = 0.0f;
    // The camera's frustum with its far plane at the shadow distance.
    Plane cullingPlanes[6];
    // A copy of cullingPlanes: the box a directional light's casters are bounded by.
    Plane shadowCasterPlanes[6];
    float farPlaneDistance = 0.0f;
    // The spherical shadow range (stable fit); radius 1e15 when unused.
    Vector3f shadowCullCenter = Vector3f(0.0f, 0.0f, 0.0f);
    float shadowCullRadius = 1e15f;
    float shadowCullSquareRadius = 1e30f;
    bool useSphereCulling = false;
    float shadowDistance = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float shadowDistanceRatio = 0.0f;
    uint32_t cullingMask = ~0u;
    // The view and projection the camera was culled with. A stereo camera culled once for both
    // eyes renders its shadow maps from this combined view, not from the eye being drawn.
    Matrix4x4f stereoCombinedWorldToCamera;
    Matrix4x4f stereoCombinedProjection;
    const SceneCullingParameters* sceneCullParameters = nullptr;
    Shader* replacementShader = nullptr;
    int replacementTag = -1;

    // The plane beyond which nothing receives shadows (the far plane of cullingPlanes).
    const Plane& GetShadowDistancePlane() const { return cullingPlanes[5]; }
};

// One per light that casts shadows this frame.
struct alignas(16) ShadowedLight
{
    int lightIndex = 0;
    CullingOutput casterOutput;
    JobFence casterCullingFence;
    void* shadowCuller = nullptr;
    // The camera's parameters with the light's caster planes; read by the caster jobs.
    SceneCullingParameters cullParameters;
};

// One directional light's caster culling over one renderer list: what the occlusion module's
// caster query of a block reads. Each block writes only its slice of output (from its range's
// start).
struct ShadowCullingJobData
{
    static constexpr int kMaxRanges = 16;

    const SceneCullingParameters* parameters = nullptr;
    const ShadowCullData* cullData = nullptr;
    // The light's occlusion shadow culler; null culls by the caster planes.
    void* umbraShadowCuller = nullptr;
    const SharedLightData* light = nullptr;
    // The camera's mask and the light's.
    uint32_t cullingMask = ~0u;
    int listIndex = 0;
    IndexList* output = nullptr;
    BlockRange ranges[kMaxRanges];
    int rangeCount = 0;
};

// Shadows are supported by the device and on at the current quality level; with needDistance
// the shadow distance must be above 0 as well.
bool ShouldUseShadows(bool needDistance);
// The device renders to textures and cube maps, samples depth for shadows and takes render
// textures of any size.
bool CheckPlatformSupportsShadows();

void SetupShadowCullData(const Camera& camera, const Vector3f& cameraPosition, const ShaderReplaceData& replaceData,
                         const SceneCullingParameters* parameters, ShadowCullData& out);
// The frustum of clipToWorld is an ordinary perspective one seen from position: each far corner
// lies on the ray from position through its near corner.
bool IsPlainPerspective(const Matrix4x4f& clipToWorld, const Vector3f& position, float nearClip, float farClip);
// The quality level's shadow projection: 0 close fit, 1 stable fit (also without settings).
int GetCurrentShadowProjection();
// Stable fit only: the sphere around the shadowed part of the view.
bool CalculateSphericalShadowRange(const Camera& camera, Vector3f& centre, float& radius);
// How far ahead of the camera, as a fraction of the shadow distance, the stable-fit sphere
// sits: 0.4 for an orthographic view, shrinking to 0 as the field of view reaches 180.
float CalculateShadowSphereOffset(bool orthographic, float fieldOfView);
float CalculateShadowSphereOffset(const Camera& camera, float fieldOfView);
// Receivers' "orvane_ShadowFadeCenterAndType": the fade centre (the camera, or the stable-fit
// sphere's centre) and 1 when the sphere applies; distance and fade are the shadow distance
// and the fade distance (the sphere's radius under stable fit).
void CalculateLightShadowCenterAndType(const Camera& camera, Vector4f& centreAndType, float& distance, float& fade);

// Marks in each caster's visibleCascades the cascades its box can shadow: under stable fit
// those whose sphere it reaches across the light's view, with several cascades those whose
// slice of the view it is not wholly behind a caster plane of. lightToWorld holds the
// light's right and up axes, lightDirection its forward axis.
void CullDirectionalCascades(ShadowCasterData* casters, int casterCount, const ShadowCascadeInfo* cascades,
                             int cascadeCount, const Matrix4x4f& lightToWorld, const Vector3f& lightDirection,
                             const ShadowCullData& cullData);
// Hands the visible casters to the per-renderer-type culling callbacks, each type that has
// callbacks getting its renderers in one call.
void SendCullingCallbacks(const CullingOutput& visible, const ShadowCullData& cullData);

// The first count shadowed lights are directional; schedules their caster culling.
void CullDirectionalShadowCasters(int count, const SceneCullingParameters& cameraParameters, CullResults& results);
// Shadowed lights [first, first + count) are spot or point lights.
void CullLocalLightShadowCasters(int first, int count, bool forwardPath, CullResults& results);

// Planes a caster must be in front of to throw a shadow into the view: the camera planes the
// light cannot cross back over, and planes through the frustum's silhouette edges as seen from
// the light. At most kMaxCullingPlanes.
struct ShadowCasterCull
{
    Plane planes[kMaxCullingPlanes];
    int count = 0;
};

// lightVector is a directional light's forward axis, a local light's position. nearScale and
// farScale move a perspective frustum's near and far corners along their rays (far at 1 is the
// projection's far plane). Planes flagged in alreadyTested were applied before and are skipped.
void CalculateShadowCasterCull(bool orthographic, const Plane planes[6], const Matrix4x4f& clipToWorld,
                               const Vector3f& position, float nearScale, float farScale, int lightType,
                               const Vector3f& lightVector, ShadowCasterCull& out, const bool alreadyTested[6]);
// The plane through the frustum edge where planes p and q meet (r picks the edge's direction)
// that contains the light; false when the edge runs along a directional light.
bool AddShadowCasterCullPlane(bool orthographic, const Plane planes[6], const Matrix4x4f& clipToWorld,
                              const Vector3f& position, float nearScale, float farScale, int p, int q, int r,
                              int lightType, const Vector3f& lightVector, Plane& out);
