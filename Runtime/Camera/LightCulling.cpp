#include "Runtime/Camera/LightCulling.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <xmmintrin.h>

bool IsLightValidToRender(const SharedLightData& light)
{
    // Bitwise, without a branch on the type: a scene's spot and point lights come in no order
    // a branch could learn, and each wrong guess costs more than the comparisons.
    const bool notPoint = light.m_Type != kLightPoint;
    const bool notSpot = light.m_Type != kLightSpot;
    return (notPoint | (light.m_Range >= 1e-8f)) &
           (notSpot | ((light.m_Range >= 0.001f) & (light.m_SpotAngle >= 0.001f)));
}

bool IsValidRenderingLight(const SharedLightData& light, uint32_t cullingMask)
{
    if (light.m_Type == kLightArea)
        return false;
    if (light.m_ActuallyLightmapped && light.m_Lightmapping != 1)
        return false;
    if ((light.m_CullingMask & cullingMask) == 0)
        return false;
    if (light.m_Intensity < 0.001f)
        return false;
    return IsLightValidToRender(light);
}

namespace
{
constexpr int kMinLightsPerJob = 16;

int BakedState(const SharedLightData& light)
{
    if (light.m_Type == kLightArea)
        return 2;
    if (!light.m_ActuallyLightmapped)
        return 0;
    return light.m_Lightmapping == 1 ? 1 : 2;
}

float Brightness(const SharedLightData& light)
{
    const float luminance = light.GetLuminance();
    return light.m_Shadows.m_Type != kShadowNone ? luminance * 16.0f : luminance;
}

// The entry's reference is taken afterwards, with the others of its group (TakeReferences).
void FillCommon(SharedLightData& light, ActiveLight& out)
{
    out.light = &light;
    out.lightmapBakeType = BakedState(light);
    out.cullingMask = light.m_CullingMask;
    out.renderMode = light.m_RenderMode;
    out.type = light.m_Type;
    out.visibilityIntensity = light.GetLuminance();
}

void SetupActiveDirectionalLight(SharedLightData& light, ActiveLight& out)
{
    FillCommon(light, out);
    out.shadowsVisible = true;
    out.isOnScreen = true;
    const float inf = std::numeric_limits<float>::infinity();
    out.boundingBox = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(inf, inf, inf));
    out.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    out.isOffscreen = false;
    out.fade = 1.0f;
}

// What the local entries of one cull read of its camera, worked out once for all of them; the
// eye-plane distance keeps its operations (the point's product, less the camera's).
struct LocalEntryView
{
    explicit LocalEntryView(const ShadowCullData& data)
        : cullData(data), viewDir(data.viewDir), eyeOffset(Dot(data.viewDir, data.cameraPos)),
          nearLimit(1.001f * data.projectionNear), farLimit(0.999f * data.projectionFar)
    {
    }
    float EyeDistance(const Vector3f& p) const { return Dot(viewDir, p) - eyeOffset; }

    const ShadowCullData& cullData;
    Vector3f viewDir;
    float eyeOffset;
    float nearLimit;
    float farLimit;
};

// A local light's entry, built whole and appended once (its reference is taken afterwards):
// every field is given, so nothing is written twice.
[[gnu::always_inline]] inline void AppendActiveLocalLight(const LocalEntryView& view, SharedLightData& light,
                                                          const Vector4f& sphere, const Rectf& rect, bool onScreen,
                                                          float fade, int index, ActiveLights& lights)
{
    const ShadowCullData& cullData = view.cullData;
    const int bakeType = BakedState(light);
    bool isOnScreen = onScreen;
    Rectf screenRect = rect;

    const Vector3f centre(sphere.x, sphere.y, sphere.z);
    const float r = sphere.w;
    const float dist = view.EyeDistance(centre);
    AABB bounds;
    bool intersectsNear;
    bool intersectsFar;
    float zmin;
    if (light.m_Type == kLightPoint)
    {
        bounds = AABB(centre, Vector3f(r, r, r));
        intersectsNear = dist - 1.27f * r <= view.nearLimit;
        intersectsFar = dist + 1.27f * r >= view.farLimit;
        zmin = dist - r;
    }
    else
    {
        Vector3f cone[5];
        CalculateSpotLightBounds(light, cone);
        MinMaxAABB box(cone[0], cone[0]);
        float lo = view.EyeDistance(cone[0]);
        float hi = lo;
        for (int k = 1; k < 5; ++k)
        {
            box.Encapsulate(cone[k]);
            const float z = view.EyeDistance(cone[k]);
            lo = std::min(lo, z);
            hi = std::max(hi, z);
        }
        intersectsNear = lo <= view.nearLimit;
        intersectsFar = hi >= view.farLimit;
        zmin = std::max(lo, dist - r);
        if (zmin > cullData.projectionFar)
        {
            isOnScreen = false;
            screenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        }
        bounds = AABB(box.GetCenter(), box.GetExtent());
    }

    // Whether the light's shadows can reach the shadowed part of the view (a NaN distance
    // leaves it to the rest of the test).
    bool shadowsVisible = false;
    if (!(zmin >= cullData.shadowDistance))
    {
        shadowsVisible = cullData.shadowDistance > cullData.projectionNear;
        if (shadowsVisible && cullData.useSphereCulling)
        {
            const float reach = r + cullData.shadowCullRadius;
            if (SqrMagnitude(centre - cullData.shadowCullCenter) > reach * reach ||
                !IsObjectWithinShadowRange(cullData, bounds))
                shadowsVisible = false;
            if (bakeType == 1 && !shadowsVisible)
            {
                // Mixed lights without realtime shadows here come from the lightmaps.
                isOnScreen = false;
                screenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
            }
        }
    }
    lights.lights.push_back(ActiveLight{.light = &light,
                                        .shadowedLight = nullptr,
                                        .shadowsVisible = shadowsVisible,
                                        .isOnScreen = isOnScreen,
                                        .lightmapBakeType = bakeType,
                                        .cullingMask = light.m_CullingMask,
                                        .boundingBox = bounds,
                                        .renderMode = light.m_RenderMode,
                                        .boundingSphere = sphere,
                                        .visibilityIntensity = light.GetLuminance(),
                                        .screenRect = screenRect,
                                        .intersectsNear = intersectsNear,
                                        .intersectsFar = intersectsFar,
                                        .isOffscreen = !onScreen,
                                        .fade = fade,
                                        .type = light.m_Type,
                                        .lightIndex = index});
}

// Each entry from first on takes the reference it holds. The locked increments come one after
// another, not each behind the stores of its entry's fields, which a locked step waits for.
void TakeReferences(ActiveLights& lights, size_t first)
{
    const ActiveLight* entries = lights.lights.data();
    for (size_t i = first, end = lights.lights.size(); i < end; ++i)
        entries[i].light->AddRef();
}

// ---- Storage kept between culls ----

// Arrays up to this many elements are kept; a larger cull takes and gives back its own, so a
// thread never holds more than a few tens of kilobytes for the next cull.
constexpr size_t kMaxKeptActiveLights = 512;
// Kept storage is accounted as culling's own, since it outlives a frame's temporary memory.
constexpr MemLabelIdentifier kKeptActiveLightsLabel = kMemCulling;
// The active lights' default label, which an array gets back once its storage is handed on.
constexpr MemLabelIdentifier kActiveLightsLabel = kMemTempAlloc;

// One thread's storage for the next cull's active lights: at most one block per array. A cull
// takes it (a nested cull on the same thread finds none and takes storage of its own) and its
// results give it back when cleared, on whichever thread that is.
struct KeptActiveLightStorage
{
    dynamic_array<ActiveLight> lights{kKeptActiveLightsLabel};
    dynamic_array<Vector4f> bounds{kKeptActiveLightsLabel};
    // Cleared results that outlive the thread's own objects free their storage instead.
    bool alive = true;
    KeptActiveLightStorage() = default;
    KeptActiveLightStorage(const KeptActiveLightStorage&) = delete;
    KeptActiveLightStorage& operator=(const KeptActiveLightStorage&) = delete;
    ~KeptActiveLightStorage() { alive = false; }
};
thread_local KeptActiveLightStorage t_KeptActiveLights;

template<typename T, size_t Align>
void ReserveFromKept(dynamic_array<T, Align>& array, dynamic_array<T, Align>& kept, size_t count)
{
    // Only an array that holds nothing takes the kept block; one that holds storage keeps it.
    // Without a kept block the array takes the kept label, so what it allocates may be kept.
    if (array.capacity() == 0 && count <= kMaxKeptActiveLights && t_KeptActiveLights.alive)
    {
        array.swap(kept);
        kept.set_memory_label(kKeptActiveLightsLabel);
    }
    array.reserve(count);
}

template<typename T, size_t Align>
void GiveBackToKept(dynamic_array<T, Align>& array, dynamic_array<T, Align>& kept)
{
    array.clear();
    if (t_KeptActiveLights.alive && array.owns_data() && array.capacity() != 0 &&
        array.get_memory_label() == kKeptActiveLightsLabel && array.capacity() <= kMaxKeptActiveLights &&
        kept.capacity() == 0)
        array.swap(kept);
    array.clear_dealloc();
    array.set_memory_label(kActiveLightsLabel);
}

// ---- Local-light jobs ----

// How far the point lies outside the culling planes; 0 inside.
float DistanceToFrustum(const Vector3f& p, const Plane* planes, int count)
{
    float outside = 0.0f;
    for (int i = 0; i < count; ++i)
        outside = std::max(outside, -(Dot(planes[i].normal, p) + planes[i].distance));
    return outside;
}

// DistanceToFrustum of four sphere centres at once, one lane each: every lane takes the scalar
// test's operations in its order (products summed x, y, z, then the plane's distance, negated,
// kept where greater), so each distance has the scalar one's bits.
void DistancesToFrustum(const Vector4f* spheres, const Plane* planes, int count, float out[4])
{
    __m128 x = _mm_loadu_ps(&spheres[0].x);
    __m128 y = _mm_loadu_ps(&spheres[1].x);
    __m128 z = _mm_loadu_ps(&spheres[2].x);
    __m128 w = _mm_loadu_ps(&spheres[3].x);
    _MM_TRANSPOSE4_PS(x, y, z, w);
    const __m128 sign = _mm_set1_ps(-0.0f);
    __m128 outside = _mm_setzero_ps();
    for (int i = 0; i < count; ++i)
    {
        const Plane& plane = planes[i];
        __m128 v = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(plane.normal.x), x), _mm_mul_ps(_mm_set1_ps(plane.normal.y), y));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(plane.normal.z), z));
        v = _mm_xor_ps(_mm_add_ps(v, _mm_set1_ps(plane.distance)), sign);
        // std::max(outside, v): v only where it is greater (a NaN keeps outside).
        outside = _mm_max_ps(v, outside);
    }
    _mm_storeu_ps(out, outside);
}

void CullLocalLightsJob(void* userData, unsigned index)
{
    LocalLightCullJobData& data = *static_cast<LocalLightCullJobData*>(userData);
    const BlockRange& range = data.ranges[index];
    LocalLightCullOutput& out = *data.output;
    const Plane* planes = data.parameters->cullingPlanes;
    const int planeCount = data.parameters->cullingPlaneCount;
    int visible = 0;
    int offscreen = 0;
    const int end = range.startIndex + range.rangeSize;
    float distances[4];
    LocalLightCullSlot* slots = out.slots.data();
    int* visibleIndices = out.visible.indices + range.startIndex;
    int* offscreenIndices = out.offscreen.indices + range.startIndex;
    for (int i = range.startIndex; i < end; ++i)
    {
        const Vector4f& sphere = data.spheres[i];
        const float r = sphere.w;
        // Four at a time while four are left; the rest one by one.
        const int lane = (i - range.startIndex) & 3;
        if (lane == 0 && end - i >= 4)
            DistancesToFrustum(&sphere, planes, planeCount, distances);
        const float d = end - (i - lane) >= 4
                            ? distances[lane]
                            : DistanceToFrustum(Vector3f(sphere.x, sphere.y, sphere.z), planes, planeCount);
        if (d < r)
        {
            visibleIndices[visible++] = i;
            slots[i].onScreen =
                CalculateLightScreenBounds(*data.cullData, *data.lights[i], slots[i].screenRect) ? 1 : 0;
            continue;
        }
        // Only a visible light has pixels; the fade written below is another field, of the
        // off-screen entry's slot, which this one's leaves alone.
        slots[i].onScreen = 0;
        slots[i].screenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        if (d < 2.0f * r)
        {
            offscreenIndices[offscreen] = i;
            slots[range.startIndex + offscreen].fade = 1.0f - (d - r) / r;
            ++offscreen;
        }
    }
    if (data.occlusionVisibility != nullptr && *data.useOcclusionCulling && visible > 0)
        if (IUmbra* umbra = GetIUmbra())
        {
            BlockRange occluded = {range.startIndex, visible, range.rangesTotal};
            umbra->OcclusionCullLocalLights(data, occluded);
            visible = std::clamp(occluded.rangeSize, 0, visible);
        }
    data.visibleCounts[index] = visible;
    data.offscreenCounts[index] = offscreen;
}

void CombineLocalLightRanges(const LocalLightCullJobData& data)
{
    LocalLightCullOutput& out = *data.output;
    int visible = 0;
    int offscreen = 0;
    for (int j = 0; j < data.rangeCount; ++j)
    {
        // A block already where it belongs (always the first) stays as it is.
        const int start = data.ranges[j].startIndex;
        if (visible != start)
            std::memmove(out.visible.indices + visible, out.visible.indices + start,
                         sizeof(int) * static_cast<size_t>(data.visibleCounts[j]));
        visible += data.visibleCounts[j];
        if (offscreen != start)
        {
            std::memmove(out.offscreen.indices + offscreen, out.offscreen.indices + start,
                         sizeof(int) * static_cast<size_t>(data.offscreenCounts[j]));
            // The fades move down (offscreen never passes start), so a forward copy keeps them.
            for (int k = 0; k < data.offscreenCounts[j]; ++k)
                out.slots[offscreen + k].fade = out.slots[start + k].fade;
        }
        offscreen += data.offscreenCounts[j];
    }
    out.visible.size = visible;
    out.offscreen.size = offscreen;
}

void CullLocalLightsCombineJob(void* userData)
{
    LocalLightCullJobData* data = static_cast<LocalLightCullJobData*>(userData);
    CombineLocalLightRanges(*data);
    ORVANE_DELETE(data, kMemTempJobAlloc);
}

void FillLocalLightCullJobData(LocalLightCullJobData& data, const SceneCullingParameters& parameters,
                               const dynamic_array<Vector4f>& lightBounds, SharedLightData* const* localLights,
                               const ShadowCullData& cullData, LocalLightCullOutput& output, const uint8_t* shadowFlags,
                               const CullingOutput* occlusion)
{
    data.parameters = &parameters;
    data.spheres = lightBounds.data();
    data.lights = localLights;
    data.cullData = &cullData;
    data.output = &output;
    data.shadowFlags = shadowFlags;
    if (occlusion != nullptr && occlusion->occlusionVisibility != nullptr)
    {
        data.occlusionVisibility = occlusion->occlusionVisibility;
        data.useOcclusionCulling = &occlusion->useOcclusionCulling;
    }
    data.rangeCount =
        ConfigureBlockRangesWithMinIndicesPerJob(data.ranges, static_cast<int>(lightBounds.size()), kMinLightsPerJob);
}
} // namespace

void ActiveLights::Clear()
{
    for (ActiveLight& light : lights)
        if (light.light != nullptr)
            light.light->Release(kMemDefault);
    GiveBackToKept(lights, t_KeptActiveLights.lights);
    GiveBackToKept(lightBounds, t_KeptActiveLights.bounds);
    ClearGroupCounts();
    hasMainLight = false;
    anyDirectionalCastsShadows = false;
}

void ReserveActiveLightBounds(ActiveLights& out, size_t count)
{
    ReserveFromKept(out.lightBounds, t_KeptActiveLights.bounds, count);
}

void ReserveActiveLightEntries(ActiveLights& out, size_t count)
{
    ReserveFromKept(out.lights, t_KeptActiveLights.lights, count);
}

void FindActiveLights(SharedLightData** directional, int& directionalCount, SharedLightData** local, int& localCount,
                      dynamic_array<Vector4f>& lightBounds, uint8_t* shadowFlags, const ShadowCullData& cullData)
{
    // Counted in locals: through the references every store would be read back next light.
    int directionals = 0;
    int locals = 0;
    const LightManager& manager = GetLightManager();
    const size_t lightCount = manager.GetLightCount();
    // Room for every light at once, written in place; the size is set to what was written.
    const size_t boundsBefore = lightBounds.size();
    lightBounds.resize_uninitialized(boundsBefore + lightCount);
    Vector4f* bounds = lightBounds.data() + boundsBefore;
    size_t boundsCount = 0;
    for (size_t i = 0; i < lightCount; ++i)
    {
        SharedLightData* light = &manager.GetLightData(i);
        if (!IsValidRenderingLight(*light, cullData.cullingMask))
            continue;
        const int type = light->m_Type;
        if (type == kLightDirectional)
        {
            directional[directionals++] = light;
            continue;
        }
        // Spot (0) and point (2) lights take one road, told apart by selects, not branches.
        if ((type | 2) != 2)
        {
            ErrorStringObject("Unsupported light type", light->m_OwnerInstanceID);
            continue;
        }
        shadowFlags[locals] = light->m_Shadows.m_Type != kShadowNone ? 1 : 0;
        local[locals++] = light;
        // A point light's sphere is its range: times 1 it keeps every bit (a valid range is a number).
        const float scale = type == kLightPoint ? 1.0f : light->m_InvCosHalfSpotAngle;
        const Vector3f& p = light->m_WorldPosition;
        bounds[boundsCount++] = Vector4f(p.x, p.y, p.z, light->m_Range * scale);
    }
    lightBounds.resize_uninitialized(boundsBefore + boundsCount);
    directionalCount = directionals;
    localCount = locals;
}

int GetBrightestDirectionalLightIndex(SharedLightData* const* lights, int count)
{
    int best = -1;
    float bestBrightness = -1.0f;
    for (int i = 0; i < count; ++i)
    {
        if (lights[i]->m_RenderMode == kLightRenderModeNotImportant)
            continue;
        const float brightness = Brightness(*lights[i]);
        if (brightness > bestBrightness)
        {
            bestBrightness = brightness;
            best = i;
        }
    }
    return best;
}

void AddDirectionalLights(SharedLightData* const* lights, int count, ActiveLights& out)
{
    out.anyDirectionalCastsShadows = false;
    const size_t first = out.lights.size();
    const int main = GetBrightestDirectionalLightIndex(lights, count);
    out.hasMainLight = main >= 0;
    if (main >= 0)
    {
        out.lights.emplace_back();
        SetupActiveDirectionalLight(*lights[main], out.lights.back());
    }
    for (int i = 0; i < count; ++i)
    {
        if (lights[i]->m_Shadows.m_Type != kShadowNone)
            out.anyDirectionalCastsShadows = true;
        if (i == main)
            continue;
        out.lights.emplace_back();
        SetupActiveDirectionalLight(*lights[i], out.lights.back());
    }
    out.directionalCount = static_cast<int>(out.lights.size());
    TakeReferences(out, first);
}

void CullLocalLights(JobFence& fence, const SceneCullingParameters& parameters,
                     const dynamic_array<Vector4f>& lightBounds, SharedLightData* const* localLights,
                     const ShadowCullData& cullData, LocalLightCullOutput& output, const uint8_t* shadowFlags,
                     const CullingOutput* occlusion, const JobFence* occlusionDone)
{
    const int count = static_cast<int>(lightBounds.size());
    output.visible.size = 0;
    output.offscreen.size = 0;
    if (count == 0)
        return;
    output.slots.resize_initialized(static_cast<size_t>(count), LocalLightCullSlot());
    LocalLightCullJobData local;
    FillLocalLightCullJobData(local, parameters, lightBounds, localLights, cullData, output, shadowFlags, occlusion);
    if (local.rangeCount == 1 && local.occlusionVisibility == nullptr)
    {
        // One block (always so without workers) and no occlusion query to wait for: the
        // caller would only wait for its one job, so the block is culled here by the job's
        // own steps, without a queue entry or a record on the job heap.
        CullLocalLightsJob(&local, 0);
        CombineLocalLightRanges(local);
        return;
    }
    LocalLightCullJobData* data = ORVANE_NEW_ALIGNED(LocalLightCullJobData, kMemTempJobAlloc, 16);
    *data = local;
    const JobFence none;
    ScheduleJobForEachDependsInternal(fence, &CullLocalLightsJob, data, data->rangeCount,
                                      data->occlusionVisibility != nullptr && occlusionDone != nullptr ? *occlusionDone
                                                                                                       : none,
                                      &CullLocalLightsCombineJob, kNormalJobPriority);
}

void AddActiveLocalLights(const ShadowCullData& cullData, SharedLightData* const* localLights,
                          const dynamic_array<Vector4f>& lightBounds, LocalLightCullOutput& output, ActiveLights& out)
{
    // Visible lights the screen bounds found no pixels of join the off-screen ones, after
    // those the frustum test put there. They join in place: a light is in at most one of the
    // two lists, so the off-screen list and its fades, sized for every light, have room.
    int* offscreen = output.offscreen.indices;
    LocalLightCullSlot* slots = output.slots.data();
    const size_t first = out.lights.size();
    const LocalEntryView view(cullData);
    const size_t capacity = std::min(lightBounds.size(), output.slots.size());
    size_t offscreenCount = std::min(static_cast<size_t>(std::max(output.offscreen.size, 0)), capacity);
    int counts[2] = {0, 0};
    const int passTypes[2] = {kLightSpot, kLightPoint};
    for (int pass = 0; pass < 2; ++pass)
    {
        const size_t before = out.lights.size();
        for (int k = 0; k < output.visible.size; ++k)
        {
            const int i = output.visible.indices[k];
            SharedLightData& light = *localLights[i];
            if (light.m_Type != passTypes[pass])
                continue;
            if (!slots[i].onScreen)
            {
                if (offscreenCount < capacity)
                {
                    offscreen[offscreenCount] = i;
                    slots[offscreenCount].fade = 1.0f;
                    ++offscreenCount;
                }
                continue;
            }
            const Rectf& rect = slots[i].screenRect;
            if (rect.width <= 1e-5f || rect.height <= 1e-5f)
                continue;
            AppendActiveLocalLight(view, light, lightBounds[i], rect, true, 1.0f, i, out);
        }
        counts[pass] = static_cast<int>(out.lights.size() - before);
    }
    out.firstSpotCount = counts[0];
    out.firstPointCount = counts[1];
    for (int pass = 0; pass < 2; ++pass)
    {
        const size_t before = out.lights.size();
        for (size_t k = 0; k < offscreenCount; ++k)
        {
            const int i = offscreen[k];
            SharedLightData& light = *localLights[i];
            if (light.m_Type != passTypes[pass])
                continue;
            AppendActiveLocalLight(view, light, lightBounds[i], Rectf(0.0f, 0.0f, 0.0f, 0.0f), false, slots[k].fade, i,
                                   out);
        }
        counts[pass] = static_cast<int>(out.lights.size() - before);
    }
    out.secondSpotCount = counts[0];
    out.secondPointCount = counts[1];
    output.offscreen.size = static_cast<int>(offscreenCount);
    TakeReferences(out, first);
}

void CalculateSpotLightBounds(const SharedLightData& light, Vector3f out[5])
{
    // The base's half-size at the range: range / cotangent in both directions.
    const float range = light.m_Range;
    const float half = light.m_CotanHalfSpotAngle != 0.0f ? range / light.m_CotanHalfSpotAngle : range;
    const Matrix4x4f& m = light.m_LocalToWorld;
    out[0] = m.MultiplyPoint3(Vector3f(0.0f, 0.0f, 0.0f));
    out[1] = m.MultiplyPoint3(Vector3f(-half, -half, range));
    out[2] = m.MultiplyPoint3(Vector3f(half, -half, range));
    out[3] = m.MultiplyPoint3(Vector3f(half, half, range));
    out[4] = m.MultiplyPoint3(Vector3f(-half, half, range));
}

namespace
{
constexpr int kMaxClippedFaceVertices = 8;

// Keeps the part of a convex face on the inside of the plane (Sutherland-Hodgman, one plane).
int ClipFaceToPlane(const Vector3f* in, int count, const Plane& plane, Vector3f* out)
{
    int written = 0;
    for (int k = 0; k < count; ++k)
    {
        const Vector3f& a = in[k];
        const Vector3f& b = in[(k + 1) % count];
        const float da = Dot(plane.normal, a) + plane.distance;
        const float db = Dot(plane.normal, b) + plane.distance;
        if (da >= 0.0f)
            out[written++] = a;
        if ((da >= 0.0f) != (db >= 0.0f))
            out[written++] = a + (b - a) * (da / (da - db));
    }
    return written;
}
} // namespace

bool CalculateLightScreenBounds(const ShadowCullData& cullData, const SharedLightData& light, Rectf& out)
{
    // The light's volume as faces: a pyramid for a spot light, a cube for a point light.
    Vector3f corners[8];
    static constexpr int kSpotFaces[5][4] = {{1, 2, 3, 4}, {0, 1, 2, -1}, {0, 2, 3, -1}, {0, 3, 4, -1}, {0, 4, 1, -1}};
    static constexpr int kCubeFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    const int(*faces)[4] = nullptr;
    int faceCount = 0;
    if (light.m_Type == kLightSpot)
    {
        CalculateSpotLightBounds(light, corners);
        faces = kSpotFaces;
        faceCount = 5;
    }
    else if (light.m_Type == kLightPoint)
    {
        const float r = light.m_Range;
        for (int k = 0; k < 8; ++k)
            corners[k] = light.m_WorldPosition + Vector3f((k & 1) ? r : -r, (k & 2) ? r : -r, (k & 4) ? r : -r);
        faces = kCubeFaces;
        faceCount = 6;
    }

    // What lies behind the near plane would project through the camera; a plane a hair in
    // front of it keeps every kept point at a positive w.
    const Vector3f& forward = cullData.viewDir;
    const Vector3f nearPoint = cullData.cameraPos + forward * cullData.projectionNear;
    const float offset = -Dot(nearPoint, forward);
    const Plane nearPlane(forward, offset - 0.0001f * std::fabs(offset));

    float minX = std::numeric_limits<float>::infinity(), minY = minX;
    float maxX = -minX, maxY = -minX;
    bool any = false;
    for (int f = 0; f < faceCount; ++f)
    {
        Vector3f face[4];
        int count = 0;
        for (int k = 0; k < 4 && faces[f][k] >= 0; ++k)
            face[count++] = corners[faces[f][k]];
        Vector3f clipped[kMaxClippedFaceVertices];
        const int kept = ClipFaceToPlane(face, count, nearPlane, clipped);
        for (int k = 0; k < kept; ++k)
        {
            const Vector4f clip =
                cullData.cameraWorldToClip.MultiplyVector4(Vector4f(clipped[k].x, clipped[k].y, clipped[k].z, 1.0f));
            if (clip.w <= 1e-6f)
                continue;
            any = true;
            minX = std::min(minX, clip.x / clip.w);
            maxX = std::max(maxX, clip.x / clip.w);
            minY = std::min(minY, clip.y / clip.w);
            maxY = std::max(maxY, clip.y / clip.w);
        }
    }
    if (!any)
    {
        out = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        return false;
    }
    minX = std::clamp(minX, -1.0f, 1.0f);
    maxX = std::clamp(maxX, -1.0f, 1.0f);
    minY = std::clamp(minY, -1.0f, 1.0f);
    maxY = std::clamp(maxY, -1.0f, 1.0f);
    out = Rectf((minX + 1.0f) * 0.5f, (minY + 1.0f) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f);
    return maxX > minX || maxY > minY;
}
