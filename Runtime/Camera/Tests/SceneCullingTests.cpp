/*
 * Checks node visibility tests, sphere culling and whole-scene culling against hand-worked cases
 * and independent references. The single-node tests call the predicates directly. The threaded
 * tests fill parallel arrays of nodes and bounds, hand them to CullScene and compare the visible
 * index lists, and they run once for each job system setting so that the way work is split cannot
 * change the answer. One reference is a plain loop over the same plane test; the other builds a
 * camera frustum from its corners and measures separating gaps without using the engine's planes.
 * Renderers, nodes and bounds are passed by pointer and must outlive the results that refer to
 * them.
 */
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/CullingUtils.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Testing/TestRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
// A box of planes |x|, |y|, |z| <= 10 (normals inward).
void SetBoxPlanes(CullingParameters& parameters)
{
    // A point is inside where normal · p + distance >= 0: the first plane gives x + 10 >= 0, so x
    // >= -10, and the second gives x <= 10.
    const Plane planes[6] = {Plane(1, 0, 0, 10),  Plane(-1, 0, 0, 10), Plane(0, 1, 0, 10),
                             Plane(0, -1, 0, 10), Plane(0, 0, 1, 10),  Plane(0, 0, -1, 10)};
    SetCullingPlanes(parameters, planes, 6);
}

// ---- Node tests ----

struct NodeCase
{
    const char* name;
    uint32_t layer;
    uint32_t mask;
    // The node's LOD bits, which must share a bit with activeLOD: 2 against 6 passes, 1 against 0
    // does not. A value of 0 skips the LOD test.
    uint32_t lodMask;
    uint8_t activeLOD;
    int layerCull;
    // Used as the cull distance of each layer, so a case need not match it to its own layer
    // number.
    float distance;
    Vector3f centre;
    // Half the box size, the same on all three axes.
    float extent;
    bool visible;
};

// Each row changes one condition and leaves the others passing. Layers 32 and 64 need an explicit
// range check, because shifting a 32-bit mask that far is undefined and may wrap round to bit 0.
// The spherical test looks at the box centre alone: 10.5 is culled at distance 10 although the box
// reaches in to 5.5. The planar test uses the whole box: centre 20.5 with extent 1 begins at 19.5,
// in front of the plane at 20, and stays.
TEST(VisibilityTest, NodeTestsDecideByLayerLodAndLayerDistance)
{
    const NodeCase cases[] = {
        {"layer 31 with bit 31", 31, 0x80000000u, 0, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), 1, true},
        {"layer 31 without bit 31", 31, 0x7FFFFFFFu, 0, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), 1, false},
        {"layer 32, every bit", 32, ~0u, 0, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), 1, false},
        {"layer 64, every bit", 64, ~0u, 0, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), 1, false},
        {"lodMask 0 ignores the LOD data", 0, ~0u, 0, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), 1, true},
        {"active LOD mask 0", 0, ~0u, 1, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), 1, false},
        {"active LOD matches", 0, ~0u, 2, 6, kLayerCullNone, 0, Vector3f(0, 0, 0), 1, true},
        {"spherical distance 0: no limit", 0, ~0u, 0, 0, kLayerCullSpherical, 0, Vector3f(1000, 0, 0), 1, true},
        {"spherical: centre inside", 0, ~0u, 0, 0, kLayerCullSpherical, 10, Vector3f(9.9f, 0, 0), 1, true},
        {"spherical: centre beyond, box reaching inside", 0, ~0u, 0, 0, kLayerCullSpherical, 10, Vector3f(10.5f, 0, 0),
         5, false},
        {"planar: in front of the layer plane", 0, ~0u, 0, 0, kLayerCullPlanar, 20, Vector3f(0, 0, 15), 1, true},
        {"planar: behind the layer plane", 0, ~0u, 0, 0, kLayerCullPlanar, 20, Vector3f(0, 0, 25), 1, false},
        {"planar: box straddling", 0, ~0u, 0, 0, kLayerCullPlanar, 20, Vector3f(0, 0, 20.5f), 1, true},
    };
    TestRenderer renderer;
    for (const NodeCase& c : cases)
    {
        SceneCullingParameters parameters;
        parameters.cullingMask = c.mask;
        parameters.layerCull = c.layerCull;
        // The planar cases measure their layer distance along this plane's normal, so distance 20
        // puts the layer plane at z = 20, well in front of the far plane at 100.
        parameters.cullingPlanes[5] = Plane(0, 0, -1, 100); // far plane, looking down +z
        for (float& d : parameters.layerCullDistances)
            d = c.distance;
        // Group 0 has every LOD active and the node points at group 1, so reading the wrong group
        // would turn the "active LOD mask 0" case visible. The manager index is 1 for the same
        // reason: array 0 holds no masks.
        const uint8_t masks[2] = {0xFF, c.activeLOD};
        LODDataArray lod[2];
        lod[1].activeLODMask = masks;
        lod[1].groupCount = 2;
        parameters.lodDataArrays = lod;
        SceneNode node;
        node.renderer = &renderer;
        node.layer = c.layer;
        node.lodMask = c.lodMask;
        node.lodGroupManagerIndex = 1;
        node.lodGroupIndex = 1;
        const AABB box(c.centre, Vector3f(c.extent, c.extent, c.extent));
        EXPECT_EQ(IsNodeVisible(node, box, parameters), c.visible) << c.name;
    }
}

TEST(VisibilityTest, NodesWithoutRendererOrBeingRemovedAreNeverVisible)
{
    SceneCullingParameters parameters;
    // The mask admits every layer, which leaves the missing renderer and the disable flag as the
    // grounds for refusal.
    parameters.cullingMask = ~0u;
    TestRenderer renderer;
    SceneNode empty;
    EXPECT_FALSE(IsNodeVisibleFast(empty, parameters));
    SceneNode disabled;
    disabled.renderer = &renderer;
    disabled.disable = true;
    EXPECT_FALSE(IsNodeVisibleFast(disabled, parameters));
}

TEST(VisibilityTest, SphereCullingWithoutClearOnlySetsBits)
{
    CullingParameters parameters;
    SetBoxPlanes(parameters);
    // The test box ends at x = 10. The sphere at 50 is far outside, while the one at 10.5 with
    // radius 1 reaches back to 9.5 and crosses the plane.
    const Vector4f spheres[3] = {Vector4f(0, 0, 0, 1), Vector4f(50, 0, 0, 1), Vector4f(10.5f, 0, 0, 1)};
    for (bool clear : {false, true})
    {
        // Bit 0x4 is the one being culled and 0x1 stands for another user's bit, which must
        // survive. The second sphere starts at 0x5: with clear it drops to 0x1, without clear it
        // stays 0x5 even though the sphere is outside.
        uint8_t flags[3] = {0, 0x4 | 0x1, 0x1};
        CullBoundingSpheresWithoutUmbra(parameters, spheres, 0, 3, flags, 0x4, clear);
        EXPECT_EQ(flags[0], 0x4) << clear;
        EXPECT_EQ(flags[1], clear ? 0x1 : 0x5) << clear;
        EXPECT_EQ(flags[2], 0x5) << clear; // touching counts as inside
    }
}

// ---- Scene culling ----

class SceneCullingThreadedTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        GlobalCallbacks::ResetForTests();
        Orvane::DestroyRendererSceneForTests();
        CreateJobSystem(GetParam());
    }
    void TearDown() override
    {
        // Goes first, in reverse of SetUp, so the job system is gone before the scene and the
        // callbacks are torn down.
        DestroyJobSystem();
        Orvane::DestroyRendererSceneForTests();
        GlobalCallbacks::ResetForTests();
    }

    // One list of renderers as the scene's dynamic list, culled against the test box.
    void Cull(CullResults& results, const std::vector<SceneNode>& nodes, const std::vector<AABB>& bounds,
              int list = kDynamicRenderers)
    {
        // Runs before the parameters are filled in. A custom cull callback set by the test
        // beforehand has to survive this call, as the slice-emptying test relies on it.
        results.Init(nullptr);
        SceneCullingParameters& parameters = results.sceneCullParameters;
        SetBoxPlanes(parameters);
        parameters.cullingMask = m_Mask;
        // Nodes and bounds are parallel arrays borrowed by pointer: entry i of one belongs to
        // entry i of the other, and both must stay alive and unresized while the results are in
        // use.
        parameters.renderers[list].nodes = nodes.data();
        parameters.renderers[list].bounds = bounds.data();
        parameters.renderers[list].rendererCount = static_cast<int>(nodes.size());
        // Takes the renderer lists, so it has to follow the counts above and come before CullScene
        // writes its output.
        results.InitDynamic(parameters.renderers);
        CullScene(parameters, nullptr, results);
    }

    // Layers admitted by Cull, all 32 by default; a test that wants fewer sets it before calling
    // Cull.
    uint32_t m_Mask = ~0u;
};

TEST_P(SceneCullingThreadedTest, AllListsEmptyScheduleNothingAndCallNoTypeCallback)
{
    // Static so that the lambda can reach it without a capture. It outlives one run of the test,
    // so it is zeroed for each parameter value.
    static int typeCalls;
    typeCalls = 0;
    GlobalCallbacks::Get().afterCullingOfRendererType[0].Register([](BaseRenderer**, size_t, const Camera*)
                                                                  { ++typeCalls; });
    CullResults results;
    JobFence fence;
    SceneCullingParameters parameters;
    // With no renderers in any list no job is scheduled, and the fence stays unset; a caller must
    // not expect a fence to wait on.
    CullDynamicScene(fence, JobFence(), parameters, results.sceneCullingOutput);
    EXPECT_FALSE(fence.IsSet());
    Cull(results, {}, {});
    EXPECT_TRUE(results.nodes.empty());
    EXPECT_EQ(typeCalls, 0);
}

std::vector<TestRenderer> MakeRenderers(size_t count)
{
    // Built at full size in one go, because nodes will hold pointers to the elements.
    return std::vector<TestRenderer>(count);
}

// Random boxes and layers against a plain loop over the same tests.
TEST_P(SceneCullingThreadedTest, TheVisibleSetMatchesABruteForceReference)
{
    // A fixed seed gives each job system setting the same scene, so a failure under one of them
    // can be repeated.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> position(-15.0f, 15.0f);
    std::uniform_real_distribution<float> size(0.0f, 2.0f);
    // Reaches 33 on purpose: layers 32 and 33 have no bit in the mask and must be culled.
    std::uniform_int_distribution<int> layer(0, 33);
    const size_t count = 10000;
    std::vector<TestRenderer> renderers = MakeRenderers(count);
    std::vector<SceneNode> nodes(count);
    std::vector<AABB> bounds(count);
    for (size_t i = 0; i < count; ++i)
    {
        nodes[i].renderer = &renderers[i];
        nodes[i].layer = static_cast<uint32_t>(layer(random));
        // Braces evaluate their elements from left to right, whereas the order of parenthesised
        // constructor arguments is unspecified; this keeps the sequence of random draws fixed.
        bounds[i] = AABB{Vector3f{position(random), position(random), position(random)},
                         Vector3f{size(random), size(random), size(random)}};
    }
    nodes[17].disable = true;
    m_Mask = 0xF0F0F0F5u;

    CullResults results;
    Cull(results, nodes, bounds);

    // The reference uses the very planes and box test of the culling code, so what it checks is
    // the layer and disable filtering, the split into ranges and the merging, not the geometry.
    Plane planes[6];
    std::copy(results.sceneCullParameters.cullingPlanes, results.sceneCullParameters.cullingPlanes + 6, planes);
    std::vector<int> expected;
    for (size_t i = 0; i < count; ++i)
    {
        // The range check comes first because a shift by 32 or more is undefined.
        const bool inMask = nodes[i].layer < 32 && (m_Mask >> nodes[i].layer) & 1u;
        if (inMask && !nodes[i].disable && IntersectAABBPlaneBounds(bounds[i], planes, 6))
            expected.push_back(static_cast<int>(i));
    }
    // Guards against two nearly empty lists agreeing. Roughly 22/30 of the boxes pass on each axis
    // and 18 of 34 layers are in the mask, so about 10000 * 0.39 * 0.53, some 2000, are expected.
    ASSERT_GT(expected.size(), 1000u);
    const IndexList& visible = results.sceneCullingOutput.visible[kDynamicRenderers];
    ASSERT_EQ(visible.size, static_cast<int>(expected.size()));
    // Compares order as well as content: the list must ascend by node index however the ranges
    // were shared out among workers.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), visible.indices));
    ASSERT_EQ(results.nodes.size(), expected.size());
    // Entry k of the extracted nodes belongs to entry k of the visible list, so the two can be
    // walked side by side.
    for (size_t k = 0; k < expected.size(); ++k)
        ASSERT_EQ(results.nodes[k].renderer, &renderers[static_cast<size_t>(expected[k])]) << k;
}

} // namespace

// ---- An independent box-frustum reference ----

namespace SceneCullingTests
{
namespace
{
// A perspective camera as its eight corners, built from its pose and lens alone.
struct ReferenceFrustum
{
    Vector3f corners[8]; // near: 0..3, far: 4..7, each (-x -y, +x -y, +x +y, -x +y)
    Vector3f position, right, up, forward;
};

// The three directions must be unit length and perpendicular, since the corners are offsets along
// them.
ReferenceFrustum MakeFrustum(const Vector3f& position, const Vector3f& right, const Vector3f& up,
                             const Vector3f& forward, float fovDegrees, float aspect, float nearPlane, float farPlane)
{
    ReferenceFrustum f{{}, position, right, up, forward};
    // Dividing by 360 instead of 180 halves the full vertical angle while converting to radians. A
    // field of 90 degrees gives tan(45°) = 1, so at distance 2 the half height is 2 and, with
    // aspect 1.5, the half width is 3.
    const double halfTan = std::tan(static_cast<double>(fovDegrees) * 3.14159265358979323846 / 360.0);
    const float distances[2] = {nearPlane, farPlane};
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int d = 0; d < 2; ++d)
        for (int k = 0; k < 4; ++k)
        {
            const float h = static_cast<float>(halfTan * distances[d]);
            f.corners[d * 4 + k] =
                position + forward * distances[d] + right * (signs[k][0] * h * aspect) + up * (signs[k][1] * h);
        }
    return f;
}

// How far apart the box and the frustum lie along an axis: positive when they are separated by
// that much (in units of the axis' length), negative when their projections overlap.
float GapAlong(const AABB& box, const ReferenceFrustum& f, const Vector3f& axis)
{
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    const float centre = Dot(c, axis);
    // Half the length of the box's shadow on the axis. Absolute values pick the farthest corner
    // whatever the signs: extent (1, 2, 3) on axis (0, -1, 0) gives 2.
    const float radius = e.x * std::fabs(axis.x) + e.y * std::fabs(axis.y) + e.z * std::fabs(axis.z);
    float lo = Dot(f.corners[0], axis), hi = lo;
    for (const Vector3f& p : f.corners)
    {
        lo = std::min(lo, Dot(p, axis));
        hi = std::max(hi, Dot(p, axis));
    }
    const float length = Magnitude(axis);
    // One term is positive when the box lies below the frustum's interval, the other when it lies
    // above. A box over [-1, 1] and a frustum over [3, 8] give max(2, -9) = 2. Dividing by the
    // length makes gaps comparable between axes that are not unit vectors.
    return std::max(lo - (centre + radius), (centre - radius) - hi) / length;
}

// The frustum's six face normals, from its corners, each turned away from the frustum.
std::vector<Vector3f> OutwardFaceNormals(const ReferenceFrustum& f)
{
    const Vector3f* p = f.corners;
    // Three corners of each face: near, far, left, right, bottom, top. Their winding does not
    // matter, because each normal is turned by the centre test below.
    const int faces[6][3] = {{0, 1, 3}, {4, 5, 7}, {0, 4, 3}, {1, 2, 5}, {0, 1, 4}, {3, 7, 2}};
    Vector3f centre(0, 0, 0);
    for (const Vector3f& c : f.corners)
        centre = centre + c * 0.125f;
    std::vector<Vector3f> normals;
    for (const auto& face : faces)
    {
        Vector3f n = Cross(p[face[1]] - p[face[0]], p[face[2]] - p[face[0]]);
        // The mean of the corners lies inside the convex frustum, so a normal that points towards
        // it is facing inward.
        if (Dot(n, centre - p[face[0]]) > 0.0f)
            n = -n;
        normals.push_back(n);
    }
    return normals;
}

// How far the box lies beyond one face, on its outer side (in units of the normal's length):
// positive when it is wholly outside that face's plane.
float GapBeyondFace(const AABB& box, const ReferenceFrustum& f, const Vector3f& outward)
{
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    const float radius = e.x * std::fabs(outward.x) + e.y * std::fabs(outward.y) + e.z * std::fabs(outward.z);
    float hi = -std::numeric_limits<float>::infinity();
    // The corners farthest along an outward normal are those of the face itself, so this maximum
    // is the face's plane. Unlike GapAlong, the result ignores separation on the opposite side,
    // just as a single culling plane does.
    for (const Vector3f& p : f.corners)
        hi = std::max(hi, Dot(p, outward));
    return ((Dot(c, outward) - radius) - hi) / Magnitude(outward);
}

// Every separating axis candidate of a box and a frustum: the box's three, the frustum's faces
// and the cross products of the box's edges with the frustum's six edge directions.
std::vector<Vector3f> AllAxes(const ReferenceFrustum& f)
{
    std::vector<Vector3f> axes = OutwardFaceNormals(f);
    const Vector3f boxAxes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    const Vector3f* p = f.corners;
    // The near rectangle's two directions also serve for the far one, which is parallel; the four
    // side edges each have their own. With the faces, the box axes and 3 * 6 cross products there
    // are at most 27 axes.
    const Vector3f edges[6] = {p[1] - p[0], p[3] - p[0], p[4] - p[0], p[5] - p[1], p[6] - p[2], p[7] - p[3]};
    for (const Vector3f& a : boxAxes)
    {
        axes.push_back(a);
        for (const Vector3f& e : edges)
        {
            const Vector3f axis = Cross(a, e);
            // Parallel edges give a cross product near zero, which separates nothing and would
            // make GapAlong divide by almost zero.
            if (SqrMagnitude(axis) > 1e-6f)
                axes.push_back(axis);
        }
    }
    return axes;
}

float LargestGap(const AABB& box, const ReferenceFrustum& f, const std::vector<Vector3f>& axes,
                 float (*gapAlong)(const AABB&, const ReferenceFrustum&, const Vector3f&))
{
    // The maximum decides because one separating axis is enough: positive means apart along at
    // least one axis, negative means overlapping along all those given.
    float gap = -std::numeric_limits<float>::infinity();
    for (const Vector3f& axis : axes)
        gap = std::max(gap, gapAlong(box, f, axis));
    return gap;
}

// A unit vector uniformly on the sphere.
Vector3f RandomDirection(std::mt19937& random)
{
    // Three independent normal components have no preferred direction, so normalising them is
    // uniform on the sphere. Uniform components would crowd towards the corners of a cube. The
    // loop rejects vectors too short to normalise reliably.
    std::normal_distribution<float> normal(0.0f, 1.0f);
    Vector3f v;
    do
        v = Vector3f{normal(random), normal(random), normal(random)};
    while (SqrMagnitude(v) < 1e-4f);
    return Normalize(v);
}
} // namespace
} // namespace SceneCullingTests

namespace
{
// Random cameras (pose, field of view, aspect, near and far) over random rotated boxes: the
// scene keeps a box exactly when it does not lie wholly beyond a face of the camera's frustum
// (the faces taken from the corners), and never drops one that the full separating-axis test
// finds touching the frustum. Boxes within a hair of a face are skipped: either answer is right
// for them.
TEST_P(SceneCullingThreadedTest, CullingAgreesWithASeparatingAxisReferenceOnRotatedBoxesAndCameras)
{
    using namespace SceneCullingTests;
    std::mt19937 random(20251231);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const size_t count = 3000;
    std::vector<TestRenderer> renderers = MakeRenderers(count);
    size_t visibleTotal = 0, culledTotal = 0, cornerCases = 0;
    for (int cameraIndex = 0; cameraIndex < 20; ++cameraIndex)
    {
        const Vector3f position{40.0f * unit(random) - 20.0f, 40.0f * unit(random) - 20.0f,
                                40.0f * unit(random) - 20.0f};
        const Vector3f forward = RandomDirection(random);
        const Vector3f right = Normalize(Cross(RandomDirection(random), forward));
        // This order gives a left-handed frame: right = +x and forward = +z yield up = +y.
        const Vector3f up = Cross(forward, right);
        const float fov = 20.0f + 100.0f * unit(random);
        const float aspect = 0.5f + 1.5f * unit(random);
        const float nearPlane = 0.1f + 2.0f * unit(random);
        // At least 10 beyond the near plane, so the frustum never gets too thin to hold boxes.
        const float farPlane = nearPlane + 10.0f + 40.0f * unit(random);
        const ReferenceFrustum frustum = MakeFrustum(position, right, up, forward, fov, aspect, nearPlane, farPlane);

        // The engine's view: camera space looks down -z.
        Matrix4x4f view;
        view.SetIdentity();
        const Vector3f back = -forward;
        for (int c = 0; c < 3; ++c)
        {
            // The rows are the camera's axes and the last column moves its position to the origin.
            // A point 5 units ahead therefore lands at z = -5, in front of a camera looking down
            // -z.
            view.Get(0, c) = right[c];
            view.Get(1, c) = up[c];
            view.Get(2, c) = back[c];
        }
        view.Get(0, 3) = -Dot(right, position);
        view.Get(1, 3) = -Dot(up, position);
        view.Get(2, 3) = -Dot(back, position);
        Matrix4x4f projection;
        projection.SetPerspective(fov, aspect, nearPlane, farPlane);
        Plane planes[6];
        // Extracting from projection * view gives planes in world space, where the boxes are.
        ExtractProjectionPlanes(projection * view, planes);

        std::vector<SceneNode> nodes(count);
        std::vector<AABB> bounds(count);
        for (size_t i = 0; i < count; ++i)
        {
            nodes[i].renderer = &renderers[i];
            // A box of random size turned at random: the scene holds its world bounds.
            const Vector3f a = RandomDirection(random);
            const Vector3f b = Normalize(Cross(RandomDirection(random), a));
            const Vector3f c = Cross(a, b);
            const Vector3f half{0.1f + 3.0f * unit(random), 0.1f + 3.0f * unit(random), 0.1f + 3.0f * unit(random)};
            // The axis-aligned half size of a turned box: along each world axis, the absolute
            // components of its own axes weighted by their half lengths. A unit cube turned 45
            // degrees about z has half 0.5 and gets x extent 0.5 * 0.707 * 2, about 0.71.
            const Vector3f extent(std::fabs(a.x) * half.x + std::fabs(b.x) * half.y + std::fabs(c.x) * half.z,
                                  std::fabs(a.y) * half.x + std::fabs(b.y) * half.y + std::fabs(c.y) * half.z,
                                  std::fabs(a.z) * half.x + std::fabs(b.z) * half.y + std::fabs(c.z) * half.z);
            // Runs from -0.1 to 1.1 times the far distance, so some boxes lie behind the camera
            // and some beyond the far plane.
            const float ahead = farPlane * 1.2f * unit(random) - 0.1f * farPlane;
            const Vector3f aside = RandomDirection(random);
            const float away = farPlane * 0.8f * unit(random);
            const Vector3f centre = position + forward * ahead + aside * away;
            bounds[i] = AABB(centre, extent);
        }

        CullResults results;
        results.Init(nullptr);
        SceneCullingParameters& parameters = results.sceneCullParameters;
        // The same steps as Cull, written out because Cull would install the fixed test box
        // instead of this camera's planes.
        SetCullingPlanes(parameters, planes, 6);
        parameters.cullingMask = ~0u;
        parameters.renderers[kDynamicRenderers].nodes = nodes.data();
        parameters.renderers[kDynamicRenderers].bounds = bounds.data();
        parameters.renderers[kDynamicRenderers].rendererCount = static_cast<int>(count);
        results.InitDynamic(parameters.renderers);
        CullScene(parameters, nullptr, results);
        const IndexList& visible = results.sceneCullingOutput.visible[kDynamicRenderers];
        std::vector<bool> kept(count, false);
        for (int k = 0; k < visible.size; ++k)
            kept[static_cast<size_t>(visible.indices[k])] = true;

        const std::vector<Vector3f> faces = OutwardFaceNormals(frustum);
        const std::vector<Vector3f> all = AllAxes(frustum);
        // The tolerance grows with the size of the scene: a far plane at 50 gives 0.05 units.
        const float hair = 1e-3f * farPlane;
        for (size_t i = 0; i < count; ++i)
        {
            const float faceGap = LargestGap(bounds[i], frustum, faces, &GapBeyondFace);
            if (std::fabs(faceGap) < hair)
                continue;
            const bool separatedByAFace = faceGap > 0.0f;
            ASSERT_EQ(kept[i], !separatedByAFace) << "camera " << cameraIndex << " box " << i << " gap " << faceGap;
            // Touching asks for an overlap deeper than the tolerance on each axis, so rounding
            // cannot turn a near miss into a failure.
            const bool touching = LargestGap(bounds[i], frustum, all, &GapAlong) < -hair;
            if (touching)
                ASSERT_TRUE(kept[i]) << "camera " << cameraIndex << " box " << i << " touches the frustum";
            else if (kept[i])
                ++cornerCases; // outside, but no face plane alone shows it
            (kept[i] ? visibleTotal : culledTotal) += 1;
        }
    }
    // Both answers occur often, and the plane test's known looseness near edges shows up.
    EXPECT_GT(visibleTotal, 5000u);
    // Out of 20 * 3000 = 60000 boxes, less those skipped near a face, both outcomes must be common
    // for the comparison to mean anything.
    EXPECT_GT(culledTotal, 5000u);
    EXPECT_GT(cornerCases, 0u);
}

// A slice holds node indices, not offsets within its range, and setting its size to 0 discards
// what the range found. The surviving slices must then be joined without a gap.
struct EmptySecondRange
{
    static void Callback(const SceneNode*, const AABB*, IndexList& slice, void*)
    {
        // The slice starting at node 256 (the second range) loses everything.
        if (slice.size > 0 && slice.indices[0] >= 256 && slice.indices[0] < 512)
            slice.size = 0;
    }
};

TEST_P(SceneCullingThreadedTest, ACustomCallbackEmptyingItsSliceRemovesOnlyThatRange)
{
    const size_t count = 1024;
    std::vector<TestRenderer> renderers = MakeRenderers(count);
    std::vector<SceneNode> nodes(count);
    std::vector<AABB> bounds(count, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    for (size_t i = 0; i < count; ++i)
        nodes[i].renderer = &renderers[i];
    CullResults results;
    // Set before Cull, which initialises the results but leaves this field alone.
    results.sceneCullParameters.customCullCallback = &EmptySecondRange::Callback;
    Cull(results, nodes, bounds);
    const IndexList& visible = results.sceneCullingOutput.visible[kDynamicRenderers];
    const int ranges = CalculateJobCountWithMinIndicesPerJob(static_cast<int>(count), 256);
    if (ranges == 1)
    {
        // One range holding node 0: the callback keeps it whole.
        EXPECT_EQ(visible.size, 1024);
        return;
    }
    // Four ranges of 256 start at nodes 0, 256, 512 and 768, and the second is emptied. Entry 255
    // is still node 255, while entry 256 is node 512.
    ASSERT_EQ(visible.size, 1024 - 256);
    for (int k = 0; k < visible.size; ++k)
        ASSERT_EQ(visible.indices[k], k < 256 ? k : k + 256) << k;
}

TEST_P(SceneCullingThreadedTest, ARendererAddedInOnWillRenderObjectIsRefused)
{
    struct AddingRenderer : TestRenderer
    {
        void SendWillRenderObjectMessage() override
        {
            ++messages;
            // The message is sent while the scene is locked against changes, so the attempt must
            // return -1 instead of altering lists that are being culled.
            added = Orvane::GetRendererScene().AddRenderer(&other);
        }
        TestRenderer other;
        // Starts at a value other than -1, so the expected -1 can come only from the refused call.
        int added = 0;
        int messages = 0;
    };
    AddingRenderer renderer;
    std::vector<SceneNode> nodes(1);
    nodes[0].renderer = &renderer;
    // Marks the node as wanting the will-render message, which the test needs to be delivered
    // exactly once.
    nodes[0].needsCullCallback = true;
    std::vector<AABB> bounds(1, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    CullResults results;
    Cull(results, nodes, bounds, kCameraIntermediateRenderers);
    EXPECT_EQ(renderer.messages, 1);
    EXPECT_EQ(renderer.added, -1);
    EXPECT_EQ(Orvane::GetRendererScene().GetNodeCount(), 0);
    // The lock has to be lifted once culling is over, or later additions would be refused as well.
    EXPECT_FALSE(Orvane::GetRendererScene().IsAddRemoveBlocked());
}

TEST_P(SceneCullingThreadedTest, OnlyTypesWithACallbackCollectTheirVisibleRenderers)
{
    // Static for the lambda without captures, and cleared because its contents carry over from one
    // parameter value to the next.
    static std::vector<size_t> counts;
    counts.clear();
    GlobalCallbacks::Get().afterCullingOfRendererType[2].Register([](BaseRenderer**, size_t count, const Camera*)
                                                                  { counts.push_back(count); });
    // The first is visible with a registered type, the second is visible without a callback for
    // its type, and the third has the registered type but lies outside at x = 50. Only the first
    // may be collected.
    TestRenderer typeTwo(2), typeThree(3), hidden(2);
    std::vector<SceneNode> nodes(3);
    nodes[0].renderer = &typeTwo;
    nodes[1].renderer = &typeThree;
    nodes[2].renderer = &hidden;
    std::vector<AABB> bounds = {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                                AABB(Vector3f(50, 0, 0), Vector3f(1, 1, 1))};
    CullResults results;
    Cull(results, nodes, bounds);
    ASSERT_EQ(results.visibleByRendererType[2].size(), 1u);
    EXPECT_EQ(results.visibleByRendererType[2][0], &typeTwo);
    EXPECT_TRUE(results.visibleByRendererType[3].empty());
    EXPECT_EQ(counts, std::vector<size_t>{1});
    // Culling copies each visible renderer's placement into its node.
    ASSERT_EQ(results.nodes.size(), 2u);
    EXPECT_EQ(typeTwo.updateCount, 1);
}

// The value goes to CreateJobSystem. The expectations are the same for each, apart from the
// slice-emptying test, which allows for all nodes falling into one range.
INSTANTIATE_TEST_SUITE_P(Workers, SceneCullingThreadedTest, ::testing::Values(0, 1, 7));
} // namespace
