// Shadow caster culling: on random views and lights the caster planes keep every box whose
// shadow can reach the shadowed part of the view (a ray-clipping reference finds those), the
// cascade masks, the stable-fit sphere and the receivers' fade values.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/Testing/TestRenderer.h"
#include "Runtime/Camera/Tests/ShadowCullView.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
// A random camera with the planes that bound its shadowed region. Plane 5 lies at shadowDistance,
// while clipToWorld still reaches to farClip, so the two describe different depths.
struct RandomView
{
    Vector3f position;
    Vector3f forward;
    Matrix4x4f clipToWorld;
    Plane planes[6];
    float farClip = 0.0f;
    float shadowDistance = 0.0f;
};

RandomView MakeView(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> fov(25.0f, 100.0f);
    std::uniform_real_distribution<float> nearClip(0.1f, 1.0f);
    std::uniform_real_distribution<float> farClip(40.0f, 200.0f);
    std::uniform_real_distribution<float> share(0.1f, 1.0f);
    RandomView view;
    view.position = Vector3f{unit(random), unit(random), unit(random)} * 10.0f;
    // Four independent numbers do not form a unit quaternion, so they are normalised before being
    // used as a rotation.
    const Quaternionf rotation = NormalizeSafe(Quaternionf{unit(random), unit(random), unit(random), unit(random)});
    Matrix4x4f cameraToWorld;
    cameraToWorld.SetTR(view.position, rotation);
    Matrix4x4f worldToCamera = cameraToWorld;
    worldToCamera.Invert_Full();
    // Cameras look down their -z axis.
    view.forward = -Normalize(cameraToWorld.GetAxisZ());
    view.farClip = farClip(random);
    // Between a tenth and all of the far distance: a far clip of 100 with a share of 0.3 ends the
    // shadows at 30.
    view.shadowDistance = view.farClip * share(random);
    Matrix4x4f projection;
    const float fieldOfView = fov(random);
    // Maps the range -1 to 1 onto aspects 0.5 to 2. A draw of 0 gives 0.5 + 1.5 * 0.5 = 1.25.
    const float aspect = 0.5f + 1.5f * (unit(random) + 1.0f) * 0.5f;
    projection.SetPerspective(fieldOfView, aspect, nearClip(random), view.farClip);
    Matrix4x4f worldToClip;
    MultiplyMatrices4x4(&projection, &worldToCamera, &worldToClip);
    view.clipToWorld = worldToClip;
    view.clipToWorld.Invert_Full();
    ExtractProjectionPlanes(worldToClip, view.planes);
    // Shadows end at the shadow distance.
    Plane& far = view.planes[5];
    // Moves the far plane so that the point shadowDistance ahead lies on it, keeping its normal,
    // which points back at the camera. From the origin down -z with distance 50, the normal (0, 0,
    // 1) gets distance 50: z = -50 evaluates to 0 and z = -40 to 10, which is inside.
    far.distance = -Dot(far.normal, view.position + view.forward * view.shadowDistance);
    return view;
}

// Whether the ray from p along d (t >= 0) passes through the region inside every plane, by
// more than a float rounding's worth (a box that only grazes a plane may go either way).
bool RayReachesRegion(const Vector3f& p, const Vector3f& d, const Plane* planes, int count)
{
    constexpr float kMargin = 0.01f;
    // The part of the ray inside all planes so far is t0 to t1. It starts as the whole ray, and
    // each plane can only shorten it.
    float t0 = 0.0f;
    float t1 = std::numeric_limits<float>::infinity();
    for (int i = 0; i < count; ++i)
    {
        // The signed distance at t is start + t * rate, and inside means not negative. Taking the
        // margin off start moves each plane inwards.
        const float start = Dot(planes[i].normal, p) + planes[i].distance - kMargin;
        const float rate = Dot(planes[i].normal, d);
        // A ray parallel to the plane does not cross it, so its start alone decides. This also
        // keeps the division below away from a rate near zero.
        if (std::fabs(rate) < 1e-9f)
        {
            if (start < 0.0f)
                return false;
            continue;
        }
        // A positive rate means the ray enters at t, a negative one that it leaves there. With
        // start -2 and rate 0.5 it enters at 4. If another plane has start 3 and rate -1, it
        // leaves at 3, so the interval is empty and the ray misses.
        const float t = -start / rate;
        if (rate > 0.0f)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

// A shadow of some point of the box reaches the view: the box is a caster the view needs.
bool ShadowReachesView(const AABB& box, int lightType, const Vector3f& lightVector, const RandomView& view)
{
    // Five samples per axis, 125 in all, including corners and centre. Samples can miss a caster
    // that is needed, but that only weakens the test: a hit is a real point of the box whose
    // shadow reaches the view.
    constexpr int kSteps = 4;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps; ++j)
            for (int k = 0; k <= kSteps; ++k)
            {
                // Maps the steps 0 to 4 onto -1, -0.5, 0, 0.5 and 1 times the extent.
                const Vector3f f(2.0f * i / kSteps - 1.0f, 2.0f * j / kSteps - 1.0f, 2.0f * k / kSteps - 1.0f);
                const Vector3f p = box.GetCenter() + Scale(box.GetExtent(), f);
                // For a directional light the vector is the direction the light travels, for a
                // point light it is the light's position, so the ray continues from the light
                // through p. It starts at p itself, so a box already inside the view counts as
                // well.
                const Vector3f d = lightType == kLightDirectional ? lightVector : p - lightVector;
                // A sample lying exactly on a point light has no direction and is skipped.
                if (SqrMagnitude(d) > 0.0f && RayReachesRegion(p, d, view.planes, 6))
                    return true;
            }
    return false;
}

TEST(ShadowCasterCullRandomTest, ThePlanesKeepEveryCasterWhoseShadowReachesTheShadowedView)
{
    // The fixed seed repeats the same scenes on each run, so the scene and box numbers in a
    // failure message can be found again.
    std::mt19937 random(20261220);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> size(0.2f, 6.0f);
    int needed = 0;
    int dropped = 0;
    for (int scene = 0; scene < 120; ++scene)
    {
        const RandomView view = MakeView(random);
        // Scenes 0, 3, 6 and so on use a point light: 40 of the 120.
        const int lightType = scene % 3 == 0 ? kLightPoint : kLightDirectional;
        const Vector3f lightVector =
            lightType == kLightDirectional
                ? NormalizeSafe(Vector3f{unit(random), unit(random), unit(random)})
                : view.position + Vector3f{unit(random), unit(random), unit(random)} * view.shadowDistance;
        ShadowCasterCull cull;
        // The shadow distance is passed as a fraction of the far clip, for example 30 of 120 as
        // 0.25, because clipToWorld spans the full depth.
        CalculateShadowCasterCull(false, view.planes, view.clipToWorld, view.position, 1.0f,
                                  view.shadowDistance / view.farClip, lightType, lightVector, cull, nullptr);
        // Fatal, because the loop below reads cull.count planes from the array.
        ASSERT_LE(cull.count, kMaxCullingPlanes);
        for (int b = 0; b < 60; ++b)
        {
            // Up to one and a half shadow distances away on each axis, so boxes fall inside,
            // beside and behind the view.
            const Vector3f centre =
                view.position + Vector3f{unit(random), unit(random), unit(random)} * 1.5f * view.shadowDistance;
            const AABB box(centre, Vector3f{size(random), size(random), size(random)});
            const bool kept = IntersectAABBPlaneBounds(box, cull.planes, cull.count);
            // The check goes one way only. Dropping a needed caster is an error, but keeping one
            // that the reference finds unneeded is allowed, since culling by planes is
            // conservative.
            if (ShadowReachesView(box, lightType, lightVector, view))
            {
                ++needed;
                EXPECT_TRUE(kept) << "scene " << scene << " box " << b << " light type " << lightType;
            }
            else if (!kept)
            {
                ++dropped;
            }
        }
    }
    // The reference must have found needed casters, and the planes must actually cull.
    EXPECT_GT(needed, 500);
    // Without this, planes that kept everything would pass the loop above.
    EXPECT_GT(dropped, 500);
}

TEST(ShadowSphereTest, TheStableFitSphereSitsAheadOfTheCameraByTheFieldOfView)
{
    // The offset is 0.4 * (1 - fov / 180), held between 0 and 0.4. Unclamped, 200 degrees would
    // give -0.044 and -10 degrees 0.422. An orthographic view has no field of view to apply, so
    // its 60 is ignored.
    struct Case
    {
        bool orthographic;
        float fov;
        float offset;
    } cases[] = {
        {false, 60.0f, 0.4f * (1.0f - 60.0f / 180.0f)},
        {false, 180.0f, 0.0f},
        {false, 200.0f, 0.0f},
        {false, -10.0f, 0.4f},
        {true, 60.0f, 0.4f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CalculateShadowSphereOffset(c.orthographic, c.fov), c.offset, 1e-6f) << c.fov;
    // At 60 degrees: 0.2667 of the shadow distance ahead, radius 0.7333 of it.
    EXPECT_NEAR(CalculateShadowSphereOffset(false, 60.0f), 0.26667f, 1e-4f);
}

TEST(ShadowSphereTest, WithoutAFadeDistanceReceiversNeverFade)
{
    Vector4f fade;
    CalculateLightShadowFade(100.0f, 0.75f, 20.0f, 0.0f, fade);
    EXPECT_FLOAT_EQ(fade.x, 0.25f);
    // In the second call this value is 100 / 20 = 5. The same ratio over a fade distance of 0 is
    // infinite.
    EXPECT_TRUE(std::isinf(fade.y) && fade.y > 0.0f);
    // The fade term is distance * z + w, so a zero z makes it the same at any distance.
    EXPECT_EQ(fade.z, 0.0f);
    EXPECT_EQ(fade.w, 1.0f);
    // With one, the fade term runs from 0 at fade - 0.2 distance to 1 at the fade distance.
    CalculateLightShadowFade(100.0f, 0.75f, 20.0f, 20.0f, fade);
    EXPECT_FLOAT_EQ(fade.y, 5.0f);
    // The band is the last fifth of the fade distance, 16 to 20 here. That needs z = 0.25 and w =
    // -4: 16 * 0.25 - 4 = 0 and 20 * 0.25 - 4 = 1.
    EXPECT_NEAR(16.0f * fade.z + fade.w, 0.0f, 1e-5f);
    EXPECT_NEAR(20.0f * fade.z + fade.w, 1.0f, 1e-5f);
}

// A view from the origin down -z with two cascades split at 20; the light shines straight down.
struct CascadeScene
{
    ShadowCullData cull;
    ShadowCascadeInfo cascades[kMaxShadowCascades];
    Matrix4x4f lightToWorld;
    Vector3f lightDirection;
    CascadeScene() : cull(MakeShadowCullView())
    {
        // A quarter turn about x takes the light's z axis from +z to -y, which is straight down.
        lightToWorld.SetTR(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(1, 0, 0), 3.14159265f / 2.0f));
        lightDirection = lightToWorld.GetAxisZ();
        // Neighbouring cascades share a split, so no depth between 1 and 50 is left uncovered.
        const float splits[3] = {1.0f, 20.0f, 50.0f};
        for (int c = 0; c < 2; ++c)
        {
            ShadowCascadeInfo& cascade = cascades[c];
            cascade.enabled = true;
            cascade.splitNear = splits[c];
            cascade.splitFar = splits[c + 1];
            const float middle = 0.5f * (splits[c] + splits[c + 1]);
            cascade.sphereCenter = Vector3f(0, 0, -middle);
            // Half the slice's depth plus 2, so the spheres overlap. The first is centred at z =
            // -10.5 with radius 11.5 and reaches -22, the second is centred at -35 with radius 17
            // and starts at -18.
            cascade.sphereRadius = 0.5f * (splits[c + 1] - splits[c]) + 2.0f;
        }
    }
};

TEST(ShadowCascadeCullTest, ACasterOnlyInTheSecondCascadeKeepsOnlyItsBit)
{
    const CascadeScene scene;
    ASSERT_NEAR(scene.lightDirection.y, -1.0f, 1e-5f);
    struct Case
    {
        const char* name;
        Vector3f centre;
        // Bit c stands for cascade c, so 3 means both.
        uint32_t mask;
    } cases[] = {
        {"near the camera", Vector3f(0, 2, -8), 1u},
        {"far out", Vector3f(0, 2, -38), 2u},
        {"across the split", Vector3f(0, 2, -20), 3u},
        {"beyond both spheres", Vector3f(0, 2, -90), 0u},
    };
    AABB boxes[4];
    ShadowCasterData casters[4];
    for (int i = 0; i < 4; ++i)
    {
        boxes[i] = AABB(cases[i].centre, Vector3f(1, 1, 1));
        // Casters only point at their bounds, so the boxes array has to outlive the culling call.
        casters[i].worldBounds = &boxes[i];
    }
    CullDirectionalCascades(casters, 4, scene.cascades, 2, scene.lightToWorld, scene.lightDirection, scene.cull);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(casters[i].visibleCascades, cases[i].mask) << cases[i].name;
}

TEST(ShadowCascadeCullTest, ACasterWhoseShadowMissesASliceIsDroppedFromItEvenInsideItsSphere)
{
    CascadeScene scene;
    // Spheres that hold everything: only the slice planes decide.
    for (ShadowCascadeInfo& cascade : scene.cascades)
    {
        cascade.sphereCenter = Vector3f(0, 0, -25);
        cascade.sphereRadius = 1000.0f;
    }
    // High above the view: the light shines straight down, so each shadow stays at its depth.
    AABB nearBox(Vector3f(0, 30, -8), Vector3f(1, 1, 1));
    // At y = 30 both boxes are above the view, whose half height is about 4.6 at depth 8 and 23 at
    // depth 40. They matter only through the shadows they drop into the slices 1 to 20 and 20 to
    // 50.
    AABB farBox(Vector3f(0, 30, -40), Vector3f(1, 1, 1));
    ShadowCasterData casters[2];
    casters[0].worldBounds = &nearBox;
    casters[1].worldBounds = &farBox;
    CullDirectionalCascades(casters, 2, scene.cascades, 2, scene.lightToWorld, scene.lightDirection, scene.cull);
    EXPECT_EQ(casters[0].visibleCascades, 1u);
    EXPECT_EQ(casters[1].visibleCascades, 2u);
}
} // namespace

namespace
{
// The parameter is the worker count. The job system is created and destroyed around each run, so
// no run inherits the threads of another.
class ShadowCasterThreadedTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { CreateJobSystem(GetParam()); }
    void TearDown() override { DestroyJobSystem(); }
};

// The caster list of 20,000 random boxes under a low sun, as the caster culling jobs leave it.
std::vector<int> CullCasters()
{
    constexpr int kBoxes = 20000;
    // Static, so the three arrays are allocated once and reused. Index i means the same box in all
    // of them, and each call overwrites every entry.
    static std::vector<TestRenderer> renderers(kBoxes);
    static std::vector<SceneNode> nodes(kBoxes);
    static std::vector<AABB> bounds(kBoxes);
    // Seeded anew on each call, so every worker count culls identical boxes.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-120.0f, 120.0f);
    for (int i = 0; i < kBoxes; ++i)
    {
        renderers[i].Place(
            Matrix4x4f().SetTranslate(Vector3f{coordinate(random), coordinate(random), coordinate(random)}));
        renderers[i].GetWorldAABB(bounds[i]);
        nodes[i].renderer = &renderers[i];
    }
    const CascadeScene view;
    // A copy, because the view is const and the scene parameters still have to be linked in below.
    ShadowCullData cull = view.cull;
    CullResults results;
    results.Init(nullptr);
    SceneCullingParameters& parameters = results.sceneCullParameters;
    parameters.cullingMask = ~0u;
    parameters.cullLights = true;
    // Only pointers to the arrays are passed on, so they must not be resized while the culling
    // runs.
    parameters.renderers[kDynamicRenderers] = RendererCullData{bounds.data(), nodes.data(), kBoxes};
    results.InitDynamic(parameters.renderers);
    cull.sceneCullParameters = &parameters;
    results.shadowCullData = &cull;
    ShadowedLight& shadowed = AddShadowedSun(results, Vector3f(0.6f, -0.5f, 0.3f), Vector3f(0, 1, 0));
    CullDirectionalShadowCasters(1, parameters, results);
    // The jobs fill the list and work on locals of this function, so nothing may be read, and the
    // function may not return, before this fence completes.
    CompleteFenceInternal(shadowed.casterCullingFence);
    const IndexList& list = shadowed.casterOutput.visible[kDynamicRenderers];
    // The indices belong to the results, which end with this function, so they are copied out.
    std::vector<int> out(list.indices, list.indices + list.size);
    // The pointer refers to the local cull, so it is detached before the results are destroyed.
    results.shadowCullData = nullptr;
    return out;
}

TEST_P(ShadowCasterThreadedTest, TheCasterListDoesNotDependOnTheWorkerCount)
{
    // Shared by all parameter values: the first run stores its list and later runs compare with
    // it. A run on its own only compares with itself.
    static std::vector<int> s_Reference;
    const std::vector<int> casters = CullCasters();
    // Enough boxes in and out that the blocks each keep some.
    EXPECT_GT(casters.size(), 1000u);
    EXPECT_LT(casters.size(), 19000u);
    // The order counts as well as the content: however the work was split, indices must come out
    // ascending.
    EXPECT_TRUE(std::is_sorted(casters.begin(), casters.end()));
    if (s_Reference.empty())
        s_Reference = casters;
    EXPECT_EQ(casters, s_Reference) << GetParam() << " workers";
}

INSTANTIATE_TEST_SUITE_P(Workers, ShadowCasterThreadedTest, ::testing::Values(0, 1, 7));
} // namespace
