/*
 * Builds for each visible node the list of lights that touch it, highest weight first. The calling
 * thread marks the nodes that need forward lights, splits the nodes into ranges and schedules a
 * job per range. Each job fills its own light array and notes where each node's lights begin. A
 * combine job then joins the arrays, makes the offsets global and deletes the job data. Nodes,
 * lights and output arrays are held by pointer, so they must stay alive and unresized until the
 * fence completes. A separate test at the end checks one box against the shadow distance.
 */
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RendererProbeUtils.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kMaxPerObjectLightJobs = 16;
constexpr int kTargetPairsPerJob = 500;
constexpr int kReservedLightsPerNode = 5;
constexpr int kTransparentQueueStart = 2500;

enum RenderingPathIndex
{
    kPathVertexLit = 0,
    kPathForward = 1,
    kPathPrePass = 2,
    kPathDeferred = 3
};

// A shader with a sub-shader for the deferred path lights its opaque objects there. The
// shader runtime numbers its paths 3 (light pre-pass) and 4 (deferred shading).
bool ShaderHasPassForPath(const Shader* shader, int path)
{
    if (shader == nullptr || shader->GetPrismelShader() == nullptr)
        return false;
    // The one caller passes only the pre-pass or the deferred path, so whatever is not deferred
    // maps to 3.
    const int runtimePath = path == kPathDeferred ? 4 : 3;
    return shader->GetPrismelShader()->GetSubShaderIndexForRenderPath(runtimePath) != -1;
}

// Main thread: reads materials and shaders.
bool NeedsForwardLights(BaseRenderer& renderer, int path)
{
    if (path != kPathPrePass && path != kPathDeferred)
        return true;
    const int count = renderer.GetMaterialCount();
    // One material that has to be lit forward is enough to give the whole renderer its lights. On
    // these two paths a renderer with no materials gets none.
    for (int i = 0; i < count; ++i)
    {
        Orvane::Material* material = renderer.GetMaterial(i);
        if (material == nullptr)
            material = Orvane::Material::GetDefault();
        if (material == nullptr)
            return true;
        // Queue 2500 still goes on to the shader check; 2501 needs forward lights whatever its
        // shader has.
        if (material->GetActualRenderQueue() > kTransparentQueueStart)
            return true;
        if (!ShaderHasPassForPath(material->GetShader(), path))
            return true;
    }
    return false;
}

// Shared by all range jobs and the combine job. A range job writes only its own light array and
// the offsets and nodes of its own range, so no lock is needed.
struct PerObjectLightsJobData
{
    dynamic_array<uint32_t> needsLights = dynamic_array<uint32_t>(kMemTempJobAlloc);
    VisibleNode* nodes = nullptr;
    const ActiveLights* lights = nullptr;
    int renderingPath = 0;
    bool hasLightProbeTetrahedra = false;
    bool lightProbesBaked = false;
    dynamic_array<CulledLight>* perObjectLights = nullptr;
    dynamic_array<uint32_t>* perObjectLightOffsets = nullptr;
    // One entry per visible node: job-local offsets until the combine job rebases them.
    dynamic_array<uint32_t> offsets = dynamic_array<uint32_t>(kMemTempJobAlloc);
    dynamic_array<CulledLight> jobLights[kMaxPerObjectLightJobs];
    BlockRange ranges[kMaxPerObjectLightJobs];
    int rangeCount = 0;

    // One bit per node, 32 to a word: node 37 is bit 5 of word 1.
    bool NeedsLights(int n) const { return (needsLights[n >> 5] & (1u << (n & 31))) != 0; }
};

bool SpotLightTouches(const ActiveLight& light, const VisibleNode& node)
{
    if (!IntersectAABBAABB(node.transformInfo.worldAABB, light.boundingBox))
        return false;
    // Only now is the light's frustum worth building.
    const SharedLightData& data = *light.light;
    Matrix4x4f projection;
    // The near plane scales with the range but stays above zero, which a perspective projection
    // needs: range 50 gives 0.0005, while range 5 would give 0.00005 and is raised to 0.0001.
    projection.SetPerspectiveCotan(data.m_CotanHalfSpotAngle, std::max(0.0001f, data.m_Range * 0.00001f), data.m_Range);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f lightView, objectToLight, objectToClip;
    // The chain runs object to world to light to clip, with z flipped between light and clip. The
    // planes extracted from it are therefore in object space and fit the local box.
    MultiplyMatrices4x4(&flip, &data.m_WorldToLocal, &lightView);
    MultiplyMatrices4x4(&lightView, &node.transformInfo.worldMatrix, &objectToLight);
    MultiplyMatrices4x4(&projection, &objectToLight, &objectToClip);
    Plane planes[6];
    ExtractProjectionPlanes(objectToClip, planes);
    return IntersectAABBPlaneBounds(node.transformInfo.localAABB, planes, 6);
}

bool PointLightTouches(const ActiveLight& light, const VisibleNode& node)
{
    const Sphere sphere(Vector3f(light.boundingSphere.x, light.boundingSphere.y, light.boundingSphere.z),
                        light.boundingSphere.w);
    if (!IntersectAABBSphere(node.transformInfo.worldAABB, sphere))
        return false;
    // The world box of a rotated object has empty corners that the sphere may touch alone. This
    // second test uses the local box with its transform to reject those cases.
    return IntersectTransformedAABBSphere(node.transformInfo.localAABB, node.transformInfo.worldMatrix,
                                          static_cast<TransformType>(node.transformInfo.transformType), sphere);
}

void CullNodeLights(const PerObjectLightsJobData& data, VisibleNode& node, dynamic_array<CulledLight>& out)
{
    const ActiveLights& active = *data.lights;
    BaseRenderer& renderer = *node.renderer;
    const int layer = renderer.GetLayer();
    // A layer outside 0 to 31 gives no bit, so the mask test below rejects every light for that
    // node.
    const uint32_t layerBit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    const bool hasLightmap = renderer.GetLightmapIndices().indices[kStaticLightmap] < 0xFFFE;
    // Interpolated probes need both the tetrahedra and the bake.
    const bool skipBaked =
        hasLightmap || (data.renderingPath != kPathVertexLit &&
                        IsUsingLightProbesForRendering(renderer, data.hasLightProbeTetrahedra && data.lightProbesBaked,
                                                       data.lightProbesBaked));
    const Vector3f centre = node.transformInfo.worldAABB.GetCenter();

    // The lights lie in five runs: directional, first spots, first points, second spots, second
    // points. Counts of 1, 2, 3, 1 and 2 put the starts at 1, 3, 6 and 7 and the end at 9, so
    // light 6 is a spot and light 8 a point.
    const int firstSpot = active.directionalCount;
    const int firstPoint = firstSpot + active.firstSpotCount;
    const int secondSpot = firstPoint + active.firstPointCount;
    const int secondPoint = secondSpot + active.secondSpotCount;
    const int end = secondPoint + active.secondPointCount;
    // Kept as an index because push_back may move the array; the pointer used for sorting is taken
    // only after the last push.
    const size_t first = out.size();
    bool secondGroup = false;
    for (int i = 0; i < end; ++i)
    {
        const ActiveLight& light = active.lights[i];
        if (skipBaked && light.lightmapBakeType == 1)
            continue;
        if ((light.cullingMask & layerBit) == 0)
            continue;
        const bool isSpot = (i >= firstSpot && i < firstPoint) || (i >= secondSpot && i < secondPoint);
        const bool isPoint = (i >= firstPoint && i < secondSpot) || i >= secondPoint;
        // Directional lights match neither flag and skip the shape tests.
        if (isSpot && !SpotLightTouches(light, node))
            continue;
        if (isPoint && !PointLightTouches(light, node))
            continue;

        const SharedLightData& shared = *light.light;
        float weight = light.visibilityIntensity;
        if (shared.m_Type == kLightDirectional)
        {
            // A directional light reaches everything alike: only its shadows weigh it.
            if (shared.m_Shadows.m_Type != kShadowNone)
                weight *= 16.0f;
        }
        else
        {
            const float d2 = SqrMagnitude(shared.m_WorldPosition - centre);
            // The falloff uses the distance to the box centre: factor 1 at the light, 1 / 7.25 or
            // about 0.14 at half the range, and 1 / 26 at the full range. It never cuts off, so a
            // large object whose centre is out of range still keeps a light that touches it.
            const float range2 = shared.m_Range * shared.m_Range;
            weight *= 1.0f / (1.0f + 25.0f * d2 / range2);
        }
        // Added after the scaling so that distance can't shrink it: an important light of weight
        // 0.2 becomes 1000.2, an unimportant one of weight 3 becomes -997.
        weight += GetRenderModeSortBias(light.renderMode);
        out.push_back(CulledLight{static_cast<uint32_t>(i), weight});
        secondGroup = secondGroup || i >= secondSpot;
    }
    // Insertion sort: an object has a handful of lights, it allocates nothing (a sort buffer
    // would take the allocator's lock on every worker), and equal weights keep the lights'
    // order, so results repeat run to run.
    CulledLight* records = out.data() + first;
    const size_t count = out.size() - first;
    for (size_t k = 1; k < count; ++k)
    {
        // Sorts this node's records only, highest weight first. Weights 2, 5, 1, 5 become 5, 2, 1,
        // 5 and then 5, 5, 2, 1; the strict comparison stops the later 5 behind the earlier one.
        const CulledLight record = records[k];
        size_t j = k;
        for (; j > 0 && records[j - 1].weight < record.weight; --j)
            records[j] = records[j - 1];
        records[j] = record;
    }
    node.hasLightsOfSecondGroup = secondGroup;
}

void PerObjectLightsJob(void* userData, unsigned index)
{
    PerObjectLightsJobData& data = *static_cast<PerObjectLightsJobData*>(userData);
    const BlockRange& range = data.ranges[index];
    dynamic_array<CulledLight>& out = data.jobLights[index];
    for (int n = range.startIndex; n < range.startIndex + range.rangeSize; ++n)
    {
        // Written before the check, so a node without lights still gets an offset. It equals the
        // next node's offset, which makes its span empty.
        data.offsets[n] = static_cast<uint32_t>(out.size());
        if (!data.NeedsLights(n))
        {
            data.nodes[n].hasLightsOfSecondGroup = false;
            continue;
        }
        CullNodeLights(data, data.nodes[n], out);
    }
}

// Runs once all range jobs are done, as it reads their arrays and then frees them. Ranges are
// joined in ascending order, so the global offsets rise with the node index and each node's end is
// the next node's start.
void PerObjectLightsCombineJob(void* userData)
{
    PerObjectLightsJobData* data = static_cast<PerObjectLightsJobData*>(userData);
    dynamic_array<CulledLight>& lights = *data->perObjectLights;
    dynamic_array<uint32_t>& offsets = *data->perObjectLightOffsets;
    size_t total = 0;
    for (int j = 0; j < data->rangeCount; ++j)
        total += data->jobLights[j].size();
    lights.clear();
    lights.reserve(total);
    const size_t nodeCount = data->offsets.size();
    // The loop below fills the first nodeCount entries and the line after it the last one, so
    // nothing is left uninitialized.
    offsets.resize_uninitialized(nodeCount + 1);
    for (int j = 0; j < data->rangeCount; ++j)
    {
        const BlockRange& range = data->ranges[j];
        // Lights already joined from earlier jobs: if job 0 found 7, a node at local offset 3 in
        // job 1 starts at 10.
        const uint32_t base = static_cast<uint32_t>(lights.size());
        for (int n = range.startIndex; n < range.startIndex + range.rangeSize; ++n)
            offsets[n] = base + data->offsets[n];
        const dynamic_array<CulledLight>& job = data->jobLights[j];
        for (const CulledLight& light : job)
            lights.push_back(light);
    }
    // Closes the span of the last node, which has no next node to end it.
    offsets[nodeCount] = static_cast<uint32_t>(lights.size());
    ORVANE_DELETE(data, kMemTempJobAlloc);
}
} // namespace

// A bias rather than a separate sort key: the render mode dominates the order while weights are
// small beside 1000, and intensity and distance still order lights of the same mode.
float GetRenderModeSortBias(int renderMode)
{
    switch (renderMode)
    {
    case kLightRenderModeImportant:
        return 1000.0f;
    case kLightRenderModeNotImportant:
        return -1000.0f;
    default:
        return 0.0f;
    }
}

void CullAllPerObjectLights(JobFence& fence, int renderingPath, dynamic_array<VisibleNode>& nodes,
                            const ActiveLights& lights, dynamic_array<CulledLight>& perObjectLights,
                            dynamic_array<uint32_t>& perObjectLightOffsets)
{
    perObjectLights.clear();
    perObjectLightOffsets.clear();
    const int nodeCount = static_cast<int>(nodes.size());
    const int lightCount = static_cast<int>(lights.lights.size());
    // Nothing is scheduled here and both outputs stay empty, even the offsets. A reader must check
    // for that before using offsets[n + 1].
    if (nodeCount == 0 || lightCount == 0)
        return;

    PerObjectLightsJobData* data = ORVANE_NEW_ALIGNED(PerObjectLightsJobData, kMemTempJobAlloc, 16);
    data->nodes = nodes.data();
    data->lights = &lights;
    data->renderingPath = renderingPath;
    // Read once here, so the jobs see only two plain flags. Without settings both are false.
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    data->hasLightProbeTetrahedra = settings != nullptr && settings->HasLightProbeTetrahedra();
    data->lightProbesBaked = settings != nullptr && settings->AreLightProbesBaked();
    data->perObjectLights = &perObjectLights;
    data->perObjectLightOffsets = &perObjectLightOffsets;
    data->offsets.resize_initialized(static_cast<size_t>(nodeCount), 0u);

    data->needsLights.resize_initialized(static_cast<size_t>((nodeCount + 31) / 32), 0u);
    // A node with a null renderer keeps its bit clear, which is what lets the jobs use the
    // renderer without a check of their own.
    for (int n = 0; n < nodeCount; ++n)
        if (nodes[n].renderer != nullptr && NeedsForwardLights(*nodes[n].renderer, renderingPath))
            data->needsLights[n >> 5] |= 1u << (n & 31);

    // About 500 node-light pairs per job.
    const int64_t pairs = static_cast<int64_t>(nodeCount) * lightCount;
    // Rounded up: 100 nodes and 12 lights make 1200 pairs, so 3 jobs and at least 33 nodes in
    // each. The 64-bit product keeps large scenes from overflowing.
    const int64_t jobs = (pairs + kTargetPairsPerJob - 1) / kTargetPairsPerJob;
    const int minNodesPerJob = std::max(1, static_cast<int>(nodeCount / std::max<int64_t>(jobs, 1)));
    data->rangeCount = ConfigureBlockRangesWithMinIndicesPerJob(data->ranges, nodeCount, minNodesPerJob);
    for (int j = 0; j < data->rangeCount; ++j)
    {
        // The label has to be set before reserve, so that the storage comes from the allocator
        // meant for jobs. Arrays past rangeCount are never used.
        data->jobLights[j].set_memory_label(kMemTempJobAlloc);
        data->jobLights[j].reserve(static_cast<size_t>(data->ranges[j].rangeSize) * kReservedLightsPerNode);
    }
    // From here the jobs own data, and the combine job may already have deleted it when this call
    // returns.
    ScheduleJobForEachInternal(fence, &PerObjectLightsJob, data, data->rangeCount, &PerObjectLightsCombineJob,
                               kNormalJobPriority);
}

bool IsObjectWithinShadowRange(const ShadowCullData& cullData, const AABB& worldBounds)
{
    if (cullData.useSphereCulling)
    {
        const float d2 = SqrMagnitude(cullData.shadowCullCenter - worldBounds.GetCenter());
        // A centre inside the radius settles it without the box test. A box centred outside can
        // still reach into the sphere, so those go on to the full test.
        if (d2 < cullData.shadowCullSquareRadius)
            return true;
        return IntersectAABBSphere(worldBounds, Sphere(cullData.shadowCullCenter, cullData.shadowCullRadius));
    }
    // Without sphere culling the limit is a single plane, and a box counts as in range by the same
    // plane test the culling loops use.
    const Plane& plane = cullData.GetShadowDistancePlane();
    return IntersectAABBPlaneBounds(worldBounds, &plane, 1);
}
