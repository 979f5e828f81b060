/*
 * Finds the renderers that can cast a visible shadow for each shadowed light, and the cascades
 * each directional caster falls in. SetupShadowCullData captures the camera's view; the
 * directional and local entry points then derive caster planes for each light with
 * CalculateShadowCasterCull and start jobs for each renderer list through ScheduleCasterJobs.
 * Those jobs keep pointers into the shadowed light, the ShadowCullData and the CullResults, so
 * these must stay in place until the light's casterCullingFence is done. CullDirectionalCascades
 * uses the same plane builder for cascade slices, and SendCullingCallbacks passes a visible set to
 * listeners by renderer type.
 */
#include "Runtime/Camera/ShadowCulling.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/CullingUtils.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kMinCastersPerJob = 4096;

enum CasterLightKind
{
    kCasterDirectional,
    kCasterSpot,
    kCasterPoint
};

// One record serves all range jobs of one renderer list. Only the context that matches kind is
// used for culling, and the ranges in shared are where each job reports how many casters it kept.
struct CasterCullingJobData
{
    ShadowCullingJobData shared;
    // Read by the jobs, which run after the occlusion query: a failing query clears it.
    const bool* useOcclusionCulling;
    RendererCullData list;
    CasterLightKind kind;
    DirectionalCullContext directional;
    SpotCullContext spot;
    PointCullContext point;
};

// Each job owns one range of the list and writes only to the matching slice of the output, so the
// jobs need no lock. A range with startIndex 4096 writes from indices[4096] on, and the later
// filters shrink that slice in place. The indices refer to the whole list, because the filters are
// given the full node and bounds arrays.
void CullShadowCastersJob(void* userData, unsigned index)
{
    CasterCullingJobData& data = *static_cast<CasterCullingJobData*>(userData);
    BlockRange& range = data.shared.ranges[index];
    IndexList slice;
    slice.indices = data.shared.output->indices + range.startIndex;
    slice.reservedSize = range.rangeSize;
    const SceneCullingParameters& parameters = *data.shared.parameters;
    // The flag is read only when there is a culler. Directional jobs with a culler wait for
    // dynamic culling through the culler's set-up job; spot and point jobs carry a null culler and
    // so do not look at a flag that may still change.
    IUmbra* umbra = data.shared.umbraShadowCuller != nullptr && *data.useOcclusionCulling ? GetIUmbra() : nullptr;
    if (umbra != nullptr)
    {
        // The module writes the block's casters into its slice; never more than the block.
        const int written = umbra->CullShadowCastersWithUmbraThreaded(data.shared, range, static_cast<int>(index));
        slice.size = std::clamp(written, 0, range.rangeSize);
    }
    else
    {
        CullShadowCastersWithoutUmbra(slice, parameters, data.list.bounds, range.startIndex,
                                      range.startIndex + range.rangeSize);
    }
    // Placed after both branches, so casters found by the module pass the same node test as those
    // found by planes.
    ProcessIndexListIsNodeVisibleInOut(parameters, data.list.nodes, data.list.bounds, slice);
    switch (data.kind)
    {
    case kCasterDirectional:
        CullDirectionalShadows(slice, data.list.nodes, data.list.bounds, data.directional);
        break;
    case kCasterSpot:
        CullSpotShadows(slice, data.list.nodes, data.list.bounds, data.spot);
        break;
    case kCasterPoint:
        CullPointShadows(slice, data.list.nodes, data.list.bounds, data.point);
        break;
    }
    // Last of the filters, so the custom callback is asked only about casters that passed the
    // light's own test.
    ApplyCustomCullCallback(parameters, data.list.nodes, data.list.bounds, slice);
    // From here the range holds its survivor count instead of its block size, which is what the
    // combine job packs by. A block of 4096 that kept 100 casters leaves 100 here, so nothing
    // later in the job may rely on the old size.
    range.rangeSize = slice.size;
}

// Runs once all range jobs of the list are done, because it closes the gaps between their slices.
// It also frees the record, ranges included, so no other job may use the record after this one.
void CullShadowCastersCombineJob(void* userData)
{
    CasterCullingJobData* data = static_cast<CasterCullingJobData*>(userData);
    PackRangeSlices(*data->shared.output, data->shared.ranges, data->shared.rangeCount);
    ORVANE_DELETE(data, kMemTempJobAlloc);
}

// ---- Occlusion shadow cullers ----

// Gathers the world boxes of the visible renderers of lists 1 to 4 once dynamic culling is done.
void GenerateCombinedDynamicVisibleListJob(void* userData)
{
    CullResults& results = *static_cast<CullResults*>(userData);
    // One list for the camera, built once and read by the set-up job of each directional light;
    // those jobs therefore depend on this one.
    dynamic_array<Vector3f>& points = results.combinedDynamicBounds;
    points.clear();
    for (int l = kStaticRenderers + 1; l < kVisibleListCount; ++l)
    {
        const IndexList& visible = results.sceneCullingOutput.visible[l];
        const AABB* bounds = results.sceneCullParameters.renderers[l].bounds;
        if (bounds == nullptr)
            continue;
        for (int i = 0; i < visible.size; ++i)
        {
            const AABB& box = bounds[visible.indices[i]];
            // Two points for each box, the minimum first. Three visible boxes give six points, and
            // CreateShadowCullerJob passes 6 / 2 = 3 as the box count.
            points.push_back(box.GetMin());
            points.push_back(box.GetMax());
        }
    }
}

struct CreateUmbraShadowCullerJobData
{
    CullResults* results;
    ShadowedLight* light;
    Vector3f towardsLight;
};

// Builds one light's shadow culler. When the occlusion query has failed the culler is left
// unbuilt; the caster jobs test the same flag and take the plane path, so they do not use it in
// that state. The set-up record is freed either way.
void CreateShadowCullerJob(void* userData)
{
    CreateUmbraShadowCullerJobData* data = static_cast<CreateUmbraShadowCullerJobData*>(userData);
    CullResults& results = *data->results;
    IUmbra* umbra = GetIUmbra();
    if (umbra != nullptr && results.sceneCullingOutput.useOcclusionCulling)
    {
        const dynamic_array<Vector3f>& points = results.combinedDynamicBounds;
        umbra->BuildMaskShadowCuller(static_cast<Umbra::ShadowCuller*>(data->light->shadowCuller),
                                     static_cast<Umbra::Visibility*>(results.sceneCullingOutput.occlusionVisibility),
                                     &data->light->cullParameters, &data->towardsLight, points.data(),
                                     static_cast<int>(points.size() / 2));
    }
    ORVANE_DELETE(data, kMemTempJobAlloc);
}

// The camera's parameters with the light's caster planes and no layer distances (the caster
// tests apply the shadow distances themselves).
void PrepareParametersCullShadowCasters(const ActiveLight& light, const ShadowCullData& cullData,
                                        ShadowedLight& shadowed)
{
    SceneCullingParameters& parameters = shadowed.cullParameters;
    // The output is made for the lists already in the parameters, so the caller must copy the
    // camera's parameters into the record first.
    CreateCullingOutput(parameters.renderers, shadowed.casterOutput);
    const SharedLightData& data = *light.light;
    // The plane builder reads this vector as a direction of travel for a directional light and as
    // a position for any other type.
    const Vector3f lightVector = data.m_Type == kLightDirectional ? data.m_WorldDirection : data.m_WorldPosition;
    ShadowCasterCull casterCull;
    // The near corners stay put and the far ones are pulled towards the camera by the shadow
    // distance ratio. A shadow distance of 50 with a far plane of 1000 gives 0.05, so a
    // perspective view's edges end where its shadows do. The null argument leaves all six planes
    // to be considered.
    CalculateShadowCasterCull(cullData.camera != nullptr && cullData.camera->GetOrthographic(), cullData.cullingPlanes,
                              cullData.cameraClipToWorld, cullData.cameraPos, 1.0f, cullData.shadowDistanceRatio,
                              data.m_Type, lightVector, casterCull, nullptr);
    SetCullingPlanes(parameters, casterCull.planes, casterCull.count);
    parameters.layerCull = kLayerCullNone;
    parameters.worldToClipMatrix = cullData.cameraWorldToClip;
    parameters.position = cullData.cameraPos;
    parameters.lodPosition = cullData.cameraPos;
}

ShadowCullContext MakeContext(const SharedLightData& light, const ShadowCullData& cullData)
{
    ShadowCullContext context;
    context.shadowCullData = &cullData;
    // A mixed light's shadows from lightmapped renderers are in the lightmaps already.
    context.excludeLightmapped = light.m_Type != kLightArea && light.m_ActuallyLightmapped && light.m_Lightmapping == 1;
    // A layer must be in both masks: a camera mask of binary 0111 and a light mask of 0101 leave
    // 0101.
    context.cullingMask = cullData.cullingMask & light.m_CullingMask;
    return context;
}

// Starts one job set for a light: range jobs and a combine job for each list that has renderers,
// all under casterCullingFence. useOcclusionCulling is taken by reference because the jobs keep
// its address and read it later, so it must refer to a flag that outlives them and not to a local
// or a temporary. The light's parameters and cullData are kept by address as well. With the
// default dependsOn the jobs wait for nothing.
void ScheduleCasterJobs(ShadowedLight& shadowed, const ActiveLight& light, const ShadowCullData& cullData,
                        CasterLightKind kind, const bool& useOcclusionCulling, const JobFence& dependsOn = JobFence())
{
    const SceneCullingParameters& parameters = shadowed.cullParameters;
    // The job set is opened for this many lists, so the count must agree with the lists the loop
    // below does not skip. With none, the fence is left as it was.
    const int lists = CountListsWithValidRendererCount(parameters.renderers);
    if (lists == 0)
        return;
    const SharedLightData& data = *light.light;
    const ShadowCullContext common = MakeContext(data, cullData);
    BeginJobSet(shadowed.casterCullingFence, lists);
    for (int l = 0; l < kVisibleListCount; ++l)
    {
        const RendererCullData& list = parameters.renderers[l];
        if (list.rendererCount == 0)
            continue;
        CasterCullingJobData* job = ORVANE_NEW_ALIGNED(CasterCullingJobData, kMemTempJobAlloc, 16);
        ShadowCullingJobData& shared = job->shared;
        shared.parameters = &parameters;
        shared.cullData = &cullData;
        // A null culler sends the range jobs down the plane path.
        shared.umbraShadowCuller = kind == kCasterDirectional ? shadowed.shadowCuller : nullptr;
        shared.light = &data;
        shared.cullingMask = common.cullingMask;
        shared.listIndex = l;
        shared.output = &shadowed.casterOutput.visible[l];
        shared.output->size = 0;
        job->useOcclusionCulling = &useOcclusionCulling;
        job->list = list;
        job->kind = kind;
        // Assigning through the base reference fills the common part of each context and leaves
        // its own fields alone.
        static_cast<ShadowCullContext&>(job->directional) = common;
        static_cast<ShadowCullContext&>(job->spot) = common;
        static_cast<ShadowCullContext&>(job->point) = common;
        if (kind == kCasterSpot)
        {
            // The light looks along its local +z while the projection looks along -z, so z is
            // negated first. A point 5 units in front of the light goes from z = 5 to z = -5 and
            // lands inside the projection; without the flip the planes would enclose what lies
            // behind the light.
            Matrix4x4f flip;
            flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
            MultiplyMatrices4x4(&flip, &data.m_WorldToLocal, &job->spot.worldToLight);
            // A perspective projection needs a near distance above zero; this one is small enough
            // to cut off almost nothing at the light. The far end is the light's range.
            job->spot.projection.SetPerspectiveCotan(data.m_CotanHalfSpotAngle, 0.0001f, data.m_Range);
            Matrix4x4f worldToClip;
            MultiplyMatrices4x4(&job->spot.projection, &job->spot.worldToLight, &worldToClip);
            ExtractProjectionPlanes(worldToClip, job->spot.frustumPlanes);
        }
        job->point.lightSphere = light.boundingSphere;
        shared.rangeCount =
            ConfigureBlockRangesWithMinIndicesPerJob(shared.ranges, list.rendererCount, kMinCastersPerJob);
        ScheduleJobForEachJobSetInternal(shadowed.casterCullingFence, &CullShadowCastersJob, job, shared.rangeCount,
                                         dependsOn, &CullShadowCastersCombineJob, kNormalJobPriority);
    }
    EndJobSet(shadowed.casterCullingFence);
}
} // namespace

namespace
{
// The four side planes in ring order, and near and far.
constexpr int kCamera4Sides[4] = {0, 2, 1, 3};
constexpr int kCameraNearFar[2] = {4, 5};
// Clip-space direction of each frustum plane.
constexpr float kSideOffsets[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
constexpr bool kAlreadyTestedNone[6] = {};

Vector3f SideOffset(int i)
{
    return Vector3f(kSideOffsets[i][0], kSideOffsets[i][1], kSideOffsets[i][2]);
}

// Unprojects a clip-space point, including the divide by w. When w is almost zero there is no
// finite point, and the world origin is returned in place of infinities.
Vector3f ClipToWorldPoint(const Matrix4x4f& clipToWorld, const Vector3f& clip)
{
    const Vector4f v = clipToWorld.MultiplyVector4(Vector4f(clip.x, clip.y, clip.z, 1.0f));
    if (std::fabs(v.w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(v.x / v.w, v.y / v.w, v.z / v.w);
}
} // namespace

bool CheckPlatformSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.hasRenderToCubemap && caps.hasNativeShadow && caps.npotRT != 0;
}

// The settings are checked for being present and not empty before GetCurrent is used. With
// needDistance false the answer covers only the platform and the quality level; with true the
// shadow distance must be above zero as well.
bool ShouldUseShadows(bool needDistance)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetQualitySettings().empty() || !CheckPlatformSupportsShadows())
        return false;
    if (quality->GetCurrent().shadows == 0)
        return false;
    return !needDistance || quality->GetShadowDistanceForRendering() > 0.0f;
}

// The share of the shadow distance by which the shadow sphere is pushed ahead of the camera; a
// wider view gets less. A field of view of 90 gives t = 0.5 and an offset of 0.2, 60 gives about
// 0.27, and 180 or more gives 0. An orthographic camera takes the full 0.4.
float CalculateShadowSphereOffset(bool orthographic, float fieldOfView)
{
    if (orthographic)
        return 0.4f;
    const float t = 1.0f - fieldOfView / 180.0f;
    if (t < 0.0f)
        return 0.0f;
    return t > 1.0f ? 0.4f : 0.4f * t;
}

float CalculateShadowSphereOffset(const Camera& camera, float fieldOfView)
{
    return CalculateShadowSphereOffset(camera.GetOrthographic(), fieldOfView);
}

// distance stays the plain shadow distance, while fade becomes the sphere's radius when the
// quality level uses a spherical range. The w of centreAndType says which applies: 1 for the
// sphere, 0 for distances around the camera itself. This relies on CalculateSphericalShadowRange
// leaving centre and fade alone when it returns false.
void CalculateLightShadowCenterAndType(const Camera& camera, Vector4f& centreAndType, float& distance, float& fade)
{
    distance = fade = camera.CalculateShadowDistance();
    Vector3f centre = camera.GetPosition();
    const bool sphere = CalculateSphericalShadowRange(camera, centre, fade);
    centreAndType = Vector4f(centre.x, centre.y, centre.z, sphere ? 1.0f : 0.0f);
}

// Checks that the matrix describes the frustum that position, near and far imply: a near corner's
// offset from the camera, scaled by far / near, must land on the far corner. With near 0.5 and far
// 100 that scale is 200. The comparison is between squares, so 0.01 allows an error of a tenth of
// the corner's near-to-far length. A near distance of zero gives no ratio and counts as not plain.
bool IsPlainPerspective(const Matrix4x4f& clipToWorld, const Vector3f& position, float nearClip, float farClip)
{
    if (nearClip == 0.0f)
        return false;
    const float ratio = farClip / nearClip;
    for (int i = 0; i < 4; ++i)
    {
        const float x = (i & 1) ? 1.0f : -1.0f;
        const float y = (i & 2) ? 1.0f : -1.0f;
        const Vector3f nearCorner = ClipToWorldPoint(clipToWorld, Vector3f(x, y, -1.0f));
        const Vector3f farCorner = ClipToWorldPoint(clipToWorld, Vector3f(x, y, 1.0f));
        const Vector3f predicted = position + (nearCorner - position) * ratio;
        if (SqrMagnitude(predicted - farCorner) > 0.01f * SqrMagnitude(farCorner - nearCorner))
            return false;
    }
    return true;
}

// Writes centre and radius only when it returns true. With a shadow distance of 100 and an offset
// of 0.2 the centre lies 20 ahead of the camera and the radius is 80, so the sphere reaches
// exactly 100 ahead and 60 behind.
bool CalculateSphericalShadowRange(const Camera& camera, Vector3f& centre, float& radius)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetQualitySettings().empty() || quality->GetCurrent().shadowProjection == 0)
        return false;
    const float offset = CalculateShadowSphereOffset(camera, camera.GetFov());
    const float distance = camera.CalculateShadowDistance();
    const Vector4f axis = camera.GetCameraToWorldMatrix().GetColumn(2);
    // The camera looks down its negative z axis, so the matrix column points backwards and is
    // negated. Normalizing keeps a scaled camera matrix from stretching the offset.
    const Vector3f forward = -NormalizeSafe(Vector3f(axis.x, axis.y, axis.z));
    centre = camera.GetPosition() + forward * (offset * distance);
    radius = (1.0f - offset) * distance;
    return true;
}

// Takes the snapshot of the view that caster culling reads. camera and parameters are stored as
// pointers, so both must outlive out. The order matters: the culling planes come from
// shadowCullMatrix, which must be final by then, and the fields after them are taken from the
// planes.
void SetupShadowCullData(const Camera& camera, const Vector3f& cameraPosition, const ShaderReplaceData& replaceData,
                         const SceneCullingParameters* parameters, ShadowCullData& out)
{
    out.camera = &camera;
    const Rectf rect = camera.GetCameraRect(false);
    out.viewWidth = rect.width;
    out.viewHeight = rect.height;
    out.shadowDistance = camera.CalculateShadowDistance();
    const Vector4f axis = camera.GetCameraToWorldMatrix().GetColumn(2);
    const Vector3f back(axis.x, axis.y, axis.z);
    const float length = Magnitude(back);
    out.viewDir = length > 1e-5f ? back * (-1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
    out.cameraPos = cameraPosition;
    out.projectionNear = camera.GetNear();
    out.projectionFar = camera.GetFar();
    out.shadowDistanceRatio = out.projectionFar != 0.0f ? out.shadowDistance / out.projectionFar : 0.0f;
    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    out.stereoCombinedWorldToCamera = camera.GetWorldToCameraMatrix();
    out.stereoCombinedProjection = camera.GetProjectionMatrix();
    out.cameraClipToWorld = out.cameraWorldToClip;
    out.cameraClipToWorld.Invert_Full();
    out.shadowCullMatrix = out.cameraWorldToClip;
    if (!IsPlainPerspective(out.cameraClipToWorld, cameraPosition, camera.GetNear(), camera.GetFar()))
    {
        // Shadows of a sheared or otherwise custom projection are culled with the projection
        // the camera's own settings give, which frames the same view.
        Matrix4x4f projection;
        camera.GetImplicitProjectionMatrix(camera.GetNear(), camera.GetFar(), camera.GetFov(), camera.GetAspect(),
                                           projection);
        MultiplyMatrices4x4(&projection, &camera.GetWorldToCameraMatrix(), &out.shadowCullMatrix);
        // cameraClipToWorld has to stay the inverse of shadowCullMatrix, because caster culling
        // combines planes taken from one with corners unprojected by the other. cameraWorldToClip
        // keeps the camera's own matrix, so in this branch the two fields are not inverses.
        out.cameraClipToWorld = out.shadowCullMatrix;
        out.cameraClipToWorld.Invert_Full();
    }
    camera.CalculateFrustumPlanes(out.cullingPlanes, out.shadowCullMatrix, out.shadowDistance, out.baseFarDistance,
                                  false);
    std::copy(out.cullingPlanes, out.cullingPlanes + 6, out.shadowCasterPlanes);
    out.farPlaneDistance = camera.GetFar() + out.baseFarDistance;
    out.layerCullPlaneNormal = out.cullingPlanes[5].normal;
    out.shadowCullCenter = Vector3f(0.0f, 0.0f, 0.0f);
    // Default for a view without a spherical range: a sphere so large that it rejects nothing in
    // practice. The call below leaves it alone when it returns false. Its square, 1e30, still fits
    // in a float.
    out.shadowCullRadius = 1e15f;
    out.useSphereCulling = CalculateSphericalShadowRange(camera, out.shadowCullCenter, out.shadowCullRadius);
    out.shadowCullSquareRadius = out.shadowCullRadius * out.shadowCullRadius;
    for (int i = 0; i < 32; ++i)
        out.layerCullDistances[i] = camera.GetLayerCullDistance(i);
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.cullingMask = static_cast<uint32_t>(camera.GetCullingMask());
    out.sceneCullParameters = parameters;
    out.replacementShader = replaceData.replacementShader;
    out.replacementTag = replaceData.replacementTagID;
}

// Builds the plane through one frustum edge and the light. Planes p and q meet in the edge, and r
// is a plane across it that gives the two ends. For p = 4, q = 0 and r = 2 the edge is (-1, 0, -1)
// in clip space, with ends (-1, 1, -1) and (-1, -1, -1). On false, out must not be used.
bool AddShadowCasterCullPlane(bool orthographic, const Plane planes[6], const Matrix4x4f& clipToWorld,
                              const Vector3f& position, float nearScale, float farScale, int p, int q, int r,
                              int lightType, const Vector3f& lightVector, Plane& out)
{
    const Vector3f edge = SideOffset(p) + SideOffset(q);
    const Vector3f clipEnds[2] = {edge - SideOffset(r), edge + SideOffset(r)};
    Vector3f ends[2];
    for (int k = 0; k < 2; ++k)
    {
        ends[k] = ClipToWorldPoint(clipToWorld, clipEnds[k]);
        // In a perspective view each corner moves along its ray from the camera, which brings it
        // to another depth on the same side planes. Orthographic sides are parallel and do not
        // meet at the camera, so scaling would bend them and the corners stay as unprojected.
        if (!orthographic)
        {
            const float scale = clipEnds[k].z < 0.0f ? nearScale : farScale;
            ends[k] = position + (ends[k] - position) * scale;
        }
    }
    const Vector3f& a = ends[0];
    const Vector3f& b = ends[1];
    Vector3f normal;
    if (lightType == kLightDirectional)
    {
        const Vector3f e = NormalizeSafe(b - a);
        normal = Cross(e, lightVector);
        const float length = Magnitude(normal);
        // An edge parallel to the light spans no plane.
        if (length < 0.001f)
            return false;
        normal = normal * (1.0f / length);
    }
    else
    {
        // lightVector is a position here, so the edge and the light span the plane.
        normal = NormalizeSafe(Cross(b - a, lightVector - a));
    }
    // The sign of the cross product depends on the order of the ends, so the normal is turned to
    // agree with the two planes' inward normals. Without this the plane could reject the very side
    // that holds the view.
    if (Dot(normal, planes[p].normal + planes[q].normal) < 0.0f)
        normal = -normal;
    out.normal = normal;
    out.distance = -Dot(normal, a);
    return true;
}

// Collects the planes that bound where a caster can shadow the view: frustum planes with the light
// on their inner side, plus planes through silhouette edges, where only one of two neighbours
// faces the light. With light travelling along (0, -1, 0) over a level box view, the bottom
// plane's normal (0, 1, 0) gives -1 and stays, while the top gives 1 and is dropped, so casters
// overhead survive. The sides give 0 and are dropped too, but their edges with the bottom bring
// them back as vertical planes.
void CalculateShadowCasterCull(bool orthographic, const Plane planes[6], const Matrix4x4f& clipToWorld,
                               const Vector3f& position, float nearScale, float farScale, int lightType,
                               const Vector3f& lightVector, ShadowCasterCull& out, const bool alreadyTested[6])
{
    if (alreadyTested == nullptr)
        alreadyTested = kAlreadyTestedNone;
    bool facing[6];
    bool valid[6];
    out.count = 0;
    for (int i = 0; i < 6; ++i)
    {
        Plane plane = planes[i];
        bool used;
        valid[i] = true;
        if (lightType == kLightDirectional)
        {
            // Light travelling away from a plane's inside never brings a shadow back in.
            facing[i] = Dot(plane.normal, lightVector) < 0.0f;
            used = facing[i];
        }
        else
        {
            // The light's signed distance from the plane. At 0.5 the plane is used and so are its
            // edges; at 0.005 it is used without edges; at -0.005 it is also moved out by 0.005,
            // so that the light lies on it; at -0.5 it is dropped.
            const float s = Dot(plane.normal, lightVector) + plane.distance;
            facing[i] = false;
            used = s > -0.01f;
            if (used)
            {
                facing[i] = true;
                // A light this close to the plane gives its edges no reliable side.
                valid[i] = s >= 0.01f;
                if (s < 0.0f)
                    plane.distance -= s;
            }
        }
        if (used && !alreadyTested[i] && out.count < kMaxCullingPlanes)
            out.planes[out.count++] = plane;
    }
    auto addEdge = [&](int p, int q, int r)
    {
        // The count check comes first because the new plane is written straight into the next
        // slot. The count rises only on success, so the slot of a failed edge is used again.
        if (out.count >= kMaxCullingPlanes || facing[p] == facing[q] || !valid[p] || !valid[q])
            return;
        if (AddShadowCasterCullPlane(orthographic, planes, clipToWorld, position, nearScale, farScale, p, q, r,
                                     lightType, lightVector, out.planes[out.count]))
            ++out.count;
    };
    // Silhouette edges between the side planes.
    for (int j = 0; j < 4; ++j)
    {
        // The ring order puts sides that share an edge next to each other: 0 and 2, 2 and 1, 1 and
        // 3, then round to 3 and 0. Sides 0 and 1 are opposite and have no common edge. Passing 5
        // as r makes each edge run from near to far.
        const int p = kCamera4Sides[j];
        if (!alreadyTested[p])
            addEdge(p, kCamera4Sides[(j + 1) % 4], 5);
    }
    // Silhouette edges of the near and far planes.
    for (int p : kCameraNearFar)
    {
        if (alreadyTested[p])
            continue;
        // Here the pair is the near or far plane with one side; the next side in the ring only
        // marks the ends of the edge.
        for (int j = 0; j < 4; ++j)
            addEdge(p, kCamera4Sides[j], kCamera4Sides[(j + 1) % 4]);
    }
}

// Starts the caster jobs of the first count shadowed lights, which are all culled as directional.
// For each light the camera's parameters are copied, then the planes and output replaced, and only
// then are jobs started, since the jobs read that record. It starts nothing when the camera culls
// no lights or there is no shadow cull data.
void CullDirectionalShadowCasters(int count, const SceneCullingParameters& cameraParameters, CullResults& results)
{
    if (count == 0 || !cameraParameters.cullLights || results.shadowCullData == nullptr)
        return;
    // Under occlusion culling each light's casters are asked of the module through a shadow
    // culler of its own, set up (after the boxes are gathered) before its caster jobs run.
    // Whether the static query was started; whether it succeeded only the jobs read.
    IUmbra* umbra = GetIUmbra();
    const bool occlusion = umbra != nullptr && results.sceneCullingOutput.occlusionVisibility != nullptr &&
                           cameraParameters.occlusionTome != nullptr;
    if (occlusion)
        ScheduleJobDependsInternal(results.shadowCasterCullingFence, &GenerateCombinedDynamicVisibleListJob, &results,
                                   results.dynamicCullingFence);
    for (int j = 0; j < count; ++j)
    {
        ShadowedLight& shadowed = results.shadowedLights[j];
        const ActiveLight& light = results.activeLights.lights[shadowed.lightIndex];
        static_cast<SceneCullingParameters&>(shadowed.cullParameters) = cameraParameters;
        PrepareParametersCullShadowCasters(light, *results.shadowCullData, shadowed);
        // Skipping here, before the culler is created, means a light with nothing to cull gets
        // neither a culler nor a set-up job.
        if (CountListsWithValidRendererCount(shadowed.cullParameters.renderers) == 0)
            continue;
        JobFence cullerReady;
        if (occlusion)
        {
            shadowed.shadowCuller = umbra->CreateShadowCuller();
            CreateUmbraShadowCullerJobData* setup = ORVANE_NEW(CreateUmbraShadowCullerJobData, kMemTempJobAlloc)();
            setup->results = &results;
            setup->light = &shadowed;
            setup->towardsLight = -light.light->m_WorldDirection;
            ScheduleJobDependsInternal(cullerReady, &CreateShadowCullerJob, setup, results.shadowCasterCullingFence);
        }
        ScheduleCasterJobs(shadowed, light, *results.shadowCullData, kCasterDirectional,
                           results.sceneCullingOutput.useOcclusionCulling, cullerReady);
        // The caster jobs wait for the set-up; the light's fence covers both.
        ClearFenceWithoutSync(cullerReady);
    }
}

// Handles the shadowed lights from first up to, but not including, first + count; any type other
// than spot is culled as a point light. No fence is passed on, because these jobs get no shadow
// culler and so need nothing from the occlusion query.
void CullLocalLightShadowCasters(int first, int count, bool, CullResults& results)
{
    if (results.shadowCullData == nullptr)
        return;
    for (int j = first; j < first + count; ++j)
    {
        ShadowedLight& shadowed = results.shadowedLights[j];
        const ActiveLight& light = results.activeLights.lights[shadowed.lightIndex];
        shadowed.cullParameters = results.sceneCullParameters;
        PrepareParametersCullShadowCasters(light, *results.shadowCullData, shadowed);
        ScheduleCasterJobs(shadowed, light, *results.shadowCullData,
                           light.light->m_Type == kLightSpot ? kCasterSpot : kCasterPoint,
                           results.sceneCullingOutput.useOcclusionCulling);
    }
}

// Without quality settings the answer is 1, which CullDirectionalCascades treats as stable fit.
// CalculateSphericalShadowRange goes the other way in that case and reports no sphere.
int GetCurrentShadowProjection()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetQualitySettings().empty())
        return 1;
    return quality->GetCurrent().shadowProjection;
}

namespace
{
// The plane with the given normal through the point at depth along the view.
Plane PlaneAtViewDepth(const Plane& plane, const ShadowCullData& cullData, float depth)
{
    Plane out = plane;
    // Points on a plane satisfy Dot(normal, point) + distance = 0, hence the minus sign.
    out.distance = -Dot(plane.normal, cullData.cameraPos + cullData.viewDir * depth);
    return out;
}
} // namespace

// Sets visibleCascades in each caster, with bit c for cascade c. Four cascades start from a mask
// of 15, and each failed test clears a bit; the bit of a disabled cascade stays set. With a single
// cascade and no stable fit there is nothing to separate, and visibleCascades is left as it was.
void CullDirectionalCascades(ShadowCasterData* casters, int casterCount, const ShadowCascadeInfo* cascades,
                             int cascadeCount, const Matrix4x4f& lightToWorld, const Vector3f& lightDirection,
                             const ShadowCullData& cullData)
{
    const bool stableFit = GetCurrentShadowProjection() == 1;
    if (cascadeCount <= 1 && !stableFit)
        return;
    cascadeCount = std::clamp(cascadeCount, 1, kMaxShadowCascades);
    const Vector3f right = lightToWorld.GetAxisX();
    const Vector3f up = lightToWorld.GetAxisY();

    float sphereU[kMaxShadowCascades] = {};
    float sphereV[kMaxShadowCascades] = {};
    ShadowCasterCull slices[kMaxShadowCascades];
    for (int c = 0; c < cascadeCount; ++c)
    {
        const ShadowCascadeInfo& cascade = cascades[c];
        if (!cascade.enabled)
            continue;
        sphereU[c] = Dot(cascade.sphereCenter, right);
        sphereV[c] = Dot(cascade.sphereCenter, up);
        if (cascadeCount == 1)
            continue;
        Plane planes[6];
        std::copy(cullData.cullingPlanes, cullData.cullingPlanes + 6, planes);
        planes[4] = PlaneAtViewDepth(planes[4], cullData, cascade.splitNear);
        planes[5] = PlaneAtViewDepth(planes[5], cullData, cascade.splitFar);
        // The side planes bounded the casters already; the near and far planes of the whole
        // range did too, for the first and the last slice.
        bool tested[6] = {true, true, true, true, c == 0, c == cascadeCount - 1};
        // The corners are unprojected from the whole view, so these scales bring them to the
        // slice. A slice from 10 to 30 in a view with near 0.5 and far 100 gets 20 and 0.3.
        const float nearScale = cullData.projectionNear != 0.0f ? cascade.splitNear / cullData.projectionNear : 1.0f;
        const float farScale = cullData.projectionFar != 0.0f ? cascade.splitFar / cullData.projectionFar : 1.0f;
        const bool orthographic = cullData.camera != nullptr && cullData.camera->GetOrthographic();
        CalculateShadowCasterCull(orthographic, planes, cullData.cameraClipToWorld, cullData.cameraPos, nearScale,
                                  farScale, kLightDirectional, lightDirection, slices[c], tested);
    }

    const uint32_t all = (1u << cascadeCount) - 1u;
    for (int i = 0; i < casterCount; ++i)
    {
        ShadowCasterData& caster = casters[i];
        uint32_t mask = all;
        const AABB& box = *caster.worldBounds;
        for (int c = 0; c < cascadeCount; ++c)
        {
            const ShadowCascadeInfo& cascade = cascades[c];
            if (stableFit && cascade.enabled)
            {
                // Compares bounding circles as seen along the light. Depth along the light is
                // ignored, since a caster far up the light can still shadow the cascade. A box
                // radius of 1 and a sphere radius of 10 reach 11; with du and dv both 8, 128
                // exceeds 121 and the bit is cleared.
                const float r = Magnitude(box.GetExtent());
                const float du = Dot(box.GetCenter(), right) - sphereU[c];
                const float dv = Dot(box.GetCenter(), up) - sphereV[c];
                const float reach = r + cascade.sphereRadius;
                if (du * du + dv * dv > reach * reach)
                    mask &= ~(1u << c);
            }
            // slices[c] is filled only for enabled cascades when there is more than one, so these
            // conditions must guard it. Casters the sphere test already removed skip the plane
            // test.
            if (cascadeCount > 1 && (mask & (1u << c)) != 0 && cascade.enabled &&
                !IntersectAABBPlaneBounds(box, slices[c].planes, slices[c].count))
                mask &= ~(1u << c);
        }
        caster.visibleCascades = mask;
    }
}

// Groups the visible renderers by type, so that a type's listeners get one call with one array.
// The indices in visible must refer to the lists in sceneCullParameters, because the nodes are
// looked up there.
void SendCullingCallbacks(const CullingOutput& visible, const ShadowCullData& cullData)
{
    if (cullData.sceneCullParameters == nullptr)
        return;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    bool typeHasCallbacks[kGlobalCallbackRendererTypeCount];
    bool any = false;
    for (int t = 0; t < kGlobalCallbackRendererTypeCount; ++t)
    {
        // Found out before the lists are walked, so a cull without listeners costs only this loop.
        typeHasCallbacks[t] = callbacks.afterCullingOfRendererType[t].GetNumRegistered() != 0;
        any = any || typeHasCallbacks[t];
    }
    if (!any)
        return;
    dynamic_array<BaseRenderer*> byType[kGlobalCallbackRendererTypeCount];
    for (auto& list : byType)
        list.set_memory_label(kMemTempAlloc);
    for (int l = 0; l < kVisibleListCount; ++l)
    {
        const IndexList& list = visible.visible[l];
        const SceneNode* nodes = cullData.sceneCullParameters->renderers[l].nodes;
        for (int i = 0; i < list.size && nodes != nullptr; ++i)
        {
            const SceneNode& node = nodes[list.indices[i]];
            BaseRenderer* renderer = node.renderer;
            if (renderer == nullptr || node.disable)
                continue;
            const int type = renderer->GetRendererType();
            // The range check must come first: a type at or above the count has no entry in either
            // array.
            if (type < kGlobalCallbackRendererTypeCount && typeHasCallbacks[type])
                byType[type].push_back(renderer);
        }
    }
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    // Callbacks start only after all lists have been walked, so none runs in the middle of the
    // gathering.
    for (int t = 0; t < kGlobalCallbackRendererTypeCount; ++t)
        if (!byType[t].empty())
            callbacks.afterCullingOfRendererType[t].Invoke(byType[t].data(), byType[t].size(), camera);
}
