// Shadow map setup: size, budget and cascade splits as tables, the give-up paths of the
// preparation, the cascade matrices (stable-fit snapping, the atlas, disabled cascades), the
// keywords and cascade values receivers get, the per-camera cache and the caster sort.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Tests/WorkerCountFixture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// ---- Size, budget, splits ----

TEST(ShadowMapSizeTest, TheViewTheLightAndTheDeviceChooseTheEdge)
{
    struct Case
    {
        const char* name;
        int type;
        // The light's screen rectangle as fractions of the view: 0.25 of 1920 x 1080 is 480 x 270
        // pixels. The directional rows pass 1, the whole view.
        float viewW, viewH, rectW, rectH;
        // Right shift that acts on the rounded size before the clamp. In the quarter-resolution
        // row 8192 >> 2 = 2048; clamping to 4096 first would leave 1024.
        int shift;
        // Selects the upper limit: the same full-view directional light gets 4096 with it and 2048
        // without it.
        bool big;
        // Two device limits, because a point light renders into a cube: its row is cut to 256 by
        // maxCube while maxRT still allows 16384.
        int maxRT, maxCube;
        // Small results are lifted to a floor. The 4 x 4 view gives trunc(4 x 3.8) = 15, which
        // rounds up to 16, yet 32 is expected for the directional light; the nearly invisible spot
        // light ends at 16.
        int size;
    } cases[] = {
        // trunc(1920 x 3.8) = 7296 -> 8192, clamped.
        {"directional 1080p, big memory", kLightDirectional, 1920, 1080, 1, 1, 0, true, 16384, 16384, 4096},
        {"directional 1080p, small memory", kLightDirectional, 1920, 1080, 1, 1, 0, false, 16384, 16384, 2048},
        {"directional, device limit", kLightDirectional, 1920, 1080, 1, 1, 0, true, 1024, 16384, 1024},
        {"directional, quarter resolution", kLightDirectional, 1920, 1080, 1, 1, 2, true, 16384, 16384, 2048},
        {"directional, tiny view", kLightDirectional, 4, 4, 1, 1, 0, true, 16384, 16384, 32},
        {"spot on a quarter of the view", kLightSpot, 1920, 1080, 0.25f, 0.25f, 0, true, 16384, 16384, 1024},
        {"spot, small memory", kLightSpot, 1920, 1080, 1, 1, 0, false, 16384, 16384, 1024},
        {"spot, nearly off screen", kLightSpot, 1920, 1080, 0.001f, 0.001f, 0, true, 16384, 16384, 16},
        {"point on a quarter of the view", kLightPoint, 1920, 1080, 0.25f, 0.25f, 0, true, 16384, 16384, 512},
        {"point, cube limit", kLightPoint, 1920, 1080, 1, 1, 0, true, 16384, 256, 256},
        {"area light", kLightArea, 1920, 1080, 1, 1, 0, true, 16384, 16384, 128},
    };
    // The row's name goes into the failure text, since the expression printed by gtest is the same
    // for each row.
    for (const Case& c : cases)
        EXPECT_EQ(
            CalculateShadowMapSize(c.type, c.viewW, c.viewH, c.rectW, c.rectH, c.shift, c.big, c.maxRT, c.maxCube),
            c.size)
            << c.name;
}

TEST(ShadowMapSizeTest, CapsOf64MBHalveTheMapUntilItFitsIn30PercentOfWhatIsFree)
{
    // 64 MB are 65536 KB, and 0.3 of that is 19660.8, truncated to 19660. With 16 MB in use 49152
    // KB remain, so 14745.6 becomes 14745.
    const int64_t budget = CalculateShadowMapBudgetKB(64.0f, 0);
    EXPECT_EQ(budget, 19660);
    // Used texture memory comes off first.
    EXPECT_EQ(CalculateShadowMapBudgetKB(64.0f, 16 * 1024 * 1024), 14745);
    // Pairs with the zero-budget call further down, which leaves the size alone: a device that
    // reports no memory figure keeps its full-size maps instead of having them halved away.
    EXPECT_LE(CalculateShadowMapBudgetKB(0.0f, 0), 0) << "a device without a figure has no budget";

    for (RenderTextureFormat format : {kRTFormatShadowMap, kRTFormatRFloat})
        for (bool cube : {false, true})
        {
            // The 2D map starts at 2:1, the shape two cascades side by side need, while a cube
            // needs square faces.
            int width = 4096, height = cube ? 4096 : 2048;
            // Width and height are passed by reference and changed in place; the checks below read
            // the fitted values.
            FitShadowMapInBudget(width, height, format, cube, budget);
            const TextureDimension dimension = cube ? kTexDimCUBE : kTexDim2D;
            // The comparison is strict, in whole kilobytes after an integer division, so a map
            // that exactly equals the budget counts as too big.
            EXPECT_LT(EstimateRenderTextureSize(width, height, 1, format, kDepthFormat16, dimension, false) / 1024,
                      budget);
            // Not halved once more than needed.
            EXPECT_GE(EstimateRenderTextureSize(width * 2, height * 2, 1, format, kDepthFormat16, dimension, false) /
                          1024,
                      budget)
                << format << " " << cube;
            // Both edges are halved together, so the 2:1 atlas stays 2:1 and the cube face stays
            // square whatever the number of halvings.
            EXPECT_EQ(width, cube ? height : 2 * height);
        }

    int width = 4096, height = 4096;
    FitShadowMapInBudget(width, height, kRTFormatShadowMap, false, 0);
    // The next call depends on this result: it starts from the 4096 x 4096 that the zero budget
    // left untouched.
    EXPECT_EQ(width, 4096) << "no budget, no halving";
    // The smallest budget: an 8 x 8 map is under a kilobyte.
    FitShadowMapInBudget(width, height, kRTFormatShadowMap, false, 1);
    // Nine halvings lead from 4096 to 8. The size in kilobytes must drop below 1, that is to 0
    // after the integer division.
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 8);
}

TEST(ShadowCascadeSplitTest, DistancesFollowTheFractionsAndGrowPastTheLast)
{
    struct Case
    {
        int count;
        // Five borders for up to four cascades: cascade i reaches from entry i to entry i + 1, so
        // entry 0 is the near plane and entry count is the shadow distance.
        float fractions[5];
    } cases[] = {
        {1, {0.0f, 1.0f, 1.01f, 1.0201f, 1.030301f}},
        {2, {0.0f, 0.25f, 1.0f, 1.01f, 1.0201f}},
        {4, {0.0f, 0.1f, 0.2f, 0.5f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        float distances[5], fractions[5];
        // The range from 0.5 to 40.5 is 40 long, so the two-cascade split at 0.25 lies at 0.5 + 40
        // x 0.25 = 10.5. The scalar 0.25 serves two cascades and the vector serves four; a single
        // cascade needs neither.
        CalculateCascadeSplits(c.count, 0.5f, 40.5f, 0.25f, Vector3f(0.1f, 0.2f, 0.5f), distances, fractions);
        for (int i = 0; i <= c.count; ++i)
        {
            EXPECT_NEAR(fractions[i], c.fractions[i], 1e-6f) << c.count << " " << i;
            EXPECT_NEAR(distances[i], 0.5f + 40.0f * c.fractions[i], 1e-4f) << c.count << " " << i;
        }
        // Entries past the last cascade still get rising values. With four cascades there are none
        // and the loop does not run.
        for (int i = c.count + 1; i <= 4; ++i)
        {
            EXPECT_NEAR(fractions[i], c.fractions[i], 1e-5f) << c.count << " " << i;
            // The distance itself grows by one percent, not the fraction of the range: with one
            // cascade 40.5 becomes 40.905, whereas 0.5 + 40 x 1.01 would be 40.9.
            EXPECT_FLOAT_EQ(distances[i], distances[i - 1] * 1.01f) << c.count << " " << i;
        }
    }
}

// ---- Preparation ----

class ShadowPrepareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The caps are global to the process, so they are reset before and after each test;
        // otherwise the flags set here would leak into tests that run later.
        ResetGraphicsCapsForTests();
        GraphicsCaps& caps = GetGraphicsCaps();
        // With the needed device features switched on, a null result in the tests points at the
        // receivers or the casters and not at the device.
        caps.hasRenderToTexture = caps.hasRenderToCubemap = caps.hasNativeShadow = true;
        caps.maxRenderTextureSize = caps.maxCubeMapSize = 4096;
        caps.supportsRenderTextureFormat[kRTFormatRFloat] = true;
        // The fixture holds this reference and gives it back in TearDown with the same memory
        // label.
        light = ORVANE_NEW(SharedLightData, kMemDefault)();
        light->m_Type = kLightDirectional;
        light->m_Shadows.m_Type = kShadowHard;
        active.light = light;
        active.shadowedLight = &shadowed;
        active.screenRect = Rectf(0, 0, 1, 1);
        cullData.viewWidth = 640;
        cullData.viewHeight = 480;
        cullData.shadowDistance = 50.0f;
        // The cull data and the results point at each other, and both are members of the fixture,
        // so neither pointer owns what it refers to.
        cullData.sceneCullParameters = &results.sceneCullParameters;
        results.shadowCullData = &cullData;
        // Two opposite corners make a box from -1 to 1, so the receivers are not empty in the
        // tests that look at the casters.
        receivers.Encapsulate(Vector3f(-1, -1, -1));
        receivers.Encapsulate(Vector3f(1, 1, 1));
    }
    void TearDown() override
    {
        // Both borrowed pointers are cleared before the members are destroyed, and active lets go
        // of the light before the light's reference is released.
        results.shadowCullData = nullptr;
        active.light = nullptr;
        light->Release(kMemDefault);
        ResetGraphicsCapsForTests();
    }

    SharedLightData* light = nullptr;
    ShadowedLight shadowed;
    ActiveLight active;
    ShadowCullData cullData;
    CullResults results;
    MinMaxAABB receivers;
};

TEST_F(ShadowPrepareTest, EmptyReceiversOrNoCastersGiveNoMap)
{
    // A default-constructed box has had no point added and counts as empty. This call gives up on
    // the receivers, the later ones on the missing casters.
    const MinMaxAABB empty;
    EXPECT_EQ(PrepareShadowMaps(results, active, empty), nullptr);
    // The caster culling found nothing.
    EXPECT_EQ(PrepareShadowMaps(results, active, receivers), nullptr);
    // The fixture's light is switched in place, so the spot and point paths run with the same
    // valid receivers and the same empty culling result.
    for (int type : {kLightSpot, kLightPoint})
    {
        light->m_Type = type;
        EXPECT_EQ(PrepareShadowMaps(results, active, receivers), nullptr) << type;
    }
}

// A header as the preparation leaves it for a directional light over a view from the origin
// down -z (60 degrees, square, near 1, far 100) with the shadow distance at 50.
struct DirectionalHeader
{
    SharedLightData* light = ORVANE_NEW(SharedLightData, kMemDefault)();
    ActiveLight active;
    MinMaxAABB receivers;
    ShadowMapJobHeader* header = nullptr;

    // Projection 0 selects the close fit and 1 the stable fit. The camera is only moved, not
    // turned, so its view matrix is a plain translation by the negated position.
    DirectionalHeader(int cascades, int projection, const Vector3f& cameraPosition)
    {
        light->m_Type = kLightDirectional;
        light->m_Shadows.m_Type = kShadowHard;
        // Down and a little forward.
        light->SetLocalToWorld(
            Matrix4x4f().SetTR(Vector3f(0, 0, 0), AxisAngleToQuaternion(Normalize(Vector3f(1, 0.2f, 0)), 1.2f)));
        active.light = light;
        receivers.Encapsulate(Vector3f(-30, -1, -60));
        receivers.Encapsulate(Vector3f(30, 0, 0));
        // The header is built from the addresses of active and receivers, so both must be filled
        // before this line and outlive it as members.
        header = ORVANE_NEW_ALIGNED(ShadowMapJobHeader, kMemTempJobAlloc, 16)(nullptr, &active, &receivers);
        ShadowCullData& cull = header->cullData;
        Matrix4x4f projectionMatrix;
        projectionMatrix.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
        Matrix4x4f view;
        view.SetTranslate(-cameraPosition);
        // Projection times view gives world to clip. The culling planes, the camera matrix and its
        // inverse below all derive from this one product and so agree with each other.
        MultiplyMatrices4x4(&projectionMatrix, &view, &cull.shadowCullMatrix);
        cull.cameraWorldToClip = cull.shadowCullMatrix;
        cull.cameraClipToWorld = cull.shadowCullMatrix;
        // Inverts the copy in place; shadowCullMatrix must keep the forward matrix because the
        // planes are extracted from it next.
        cull.cameraClipToWorld.Invert_Full();
        ExtractProjectionPlanes(cull.shadowCullMatrix, cull.cullingPlanes);
        cull.cameraPos = cameraPosition;
        cull.viewDir = Vector3f(0, 0, -1);
        cull.projectionNear = 1.0f;
        cull.projectionFar = 100.0f;
        // Shorter than the far plane at 100: the cascades share the depth from 1 to 50, not the
        // whole view.
        cull.shadowDistance = 50.0f;
        // The camera's own projection, as the main thread hands it to the job.
        header->inverseImplicitProjection = projectionMatrix;
        // The member already holds the projection and is inverted in place; the flag records
        // whether an inverse exists.
        header->hasInverseImplicitProjection = header->inverseImplicitProjection.Invert_Full();
        header->cameraToWorld.SetTranslate(cameraPosition);
        header->cameraFov = 60.0f;
        header->cameraAspect = 1.0f;
        header->shadowProjection = projection;
        header->shadowNearPlaneOffset = 0.0f;
        header->cascadeCount = cascades;
        // Over a range of 49 the four-cascade borders are 1, 5.9, 13.25, 25.5 and 50; with two
        // cascades the inner border is 1 + 49 x 0.3 = 15.7.
        CalculateCascadeSplits(cascades, 1.0f, 50.0f, 0.3f, Vector3f(0.1f, 0.25f, 0.5f), header->splitDistances,
                               header->splitFractions);
        header->shadowMapWidth = 1024;
        // Two cascades lie side by side, so half the height keeps each tile square at 512 x 512;
        // one or four cascades fill a square map.
        header->shadowMapHeight = cascades == 2 ? 512 : 1024;
        header->lightType = kLightDirectional;
        header->lightToWorld = light->m_LocalToWorld;
        header->lightDirection = light->m_LocalToWorld.GetAxisZ();
        // The casters reach from depth 2 to 50 in front of the camera, which overlaps the range of
        // each cascade, so a test that wants them disabled must empty this box itself.
        header->casterBounds.Encapsulate(Vector3f(-20, 0, -50));
        header->casterBounds.Encapsulate(Vector3f(20, 4, -2));
    }
    ~DirectionalHeader()
    {
        // The header goes first, while the light it was built around still exists. Each release
        // names the label its object was allocated with.
        header->Release(kMemTempJobAlloc);
        light->Release(kMemDefault);
    }
};

TEST(ShadowCascadeMatrixTest, StableFitOriginsMoveByWholeTexelsWhenTheCameraMoves)
{
    // A fixed seed gives the same camera path on each run, so a failing step can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int cascades : {1, 2, 4})
    {
        Vector3f camera(0, 2, 0);
        Vector3f previous[kMaxShadowCascades];
        float texel[kMaxShadowCascades][2] = {};
        for (int step = 0; step < 12; ++step)
        {
            // A new header for each step: nothing carries over from the previous position, so the
            // snapping has to follow from the camera position alone.
            DirectionalHeader setup(cascades, 1, camera);
            CalculateShadowMatrices(*setup.header);
            // Movement is measured along the light's own right and up axes, the plane of the
            // shadow texels. Movement along the light direction is not checked here.
            const Vector3f right = setup.header->lightToWorld.GetAxisX();
            const Vector3f up = setup.header->lightToWorld.GetAxisY();
            for (int c = 0; c < cascades; ++c)
            {
                const ShadowCascadeInfo& cascade = setup.header->cascades[c];
                // An assertion, not an expectation: the matrix and texel size of a disabled
                // cascade would make the comparisons below meaningless.
                ASSERT_TRUE(cascade.enabled) << cascades << " " << c;
                const Vector3f origin = cascade.lightMatrix.GetPosition();
                if (step > 0)
                {
                    // The sphere does not change size as the camera slides.
                    ASSERT_NEAR(cascade.texelSizeX, texel[c][0], 1e-4f * texel[c][0]);
                    // The movement in texels must be a whole number. The camera moves a tenth of
                    // cascade 0's texel, so an origin that simply followed it would give up to 0.1
                    // and fail the tolerance of 0.02; a snapped one gives 0 or a whole step.
                    const float du = Dot(origin - previous[c], right) / cascade.texelSizeX;
                    const float dv = Dot(origin - previous[c], up) / cascade.texelSizeY;
                    EXPECT_NEAR(du, std::round(du), 0.02f) << cascades << " cascade " << c << " step " << step;
                    EXPECT_NEAR(dv, std::round(dv), 0.02f) << cascades << " cascade " << c << " step " << step;
                }
                // Each step is compared with the one before it, so the position and texel size are
                // stored after the checks.
                previous[c] = origin;
                texel[c][0] = cascade.texelSizeX;
                texel[c][1] = cascade.texelSizeY;
            }
            // A tenth of the finest texel in some direction.
            camera += Normalize(Vector3f{unit(random), unit(random), unit(random)}) * (0.1f * texel[0][0]);
        }
    }
}

TEST(ShadowCascadeMatrixTest, TwoCascadesSitSideBySideAndTheUndrawnOnesCopyTheFirst)
{
    DirectionalHeader setup(2, 1, Vector3f(0, 2, 0));
    ShadowMapJobHeader& h = *setup.header;
    CalculateShadowMatrices(h);
    // The 1024 x 512 map splits into two columns and one row, which gives tiles of 512 x 512.
    EXPECT_EQ(h.cascadeColumns, 2);
    EXPECT_EQ(h.cascadeRows, 1);
    EXPECT_EQ(h.cascadeTileWidth, 512);
    EXPECT_EQ(h.cascadeTileHeight, 512);
    // A point at the centre of each cascade's sphere lands in the middle of its tile.
    for (int c = 0; c < 2; ++c)
    {
        const Vector3f p = h.worldToShadow[c].MultiplyPoint3(h.cascades[c].sphereCenter);
        // In atlas coordinates the tiles are centred at x = 0.25 and 0.75. The tolerance of 0.02
        // is about 20 of the 1024 texels, wide enough for an origin moved to a texel border.
        EXPECT_NEAR(p.x, 0.25f + 0.5f * c, 0.02f) << c;
        EXPECT_NEAR(p.y, 0.5f, 0.02f) << c;
        // Depth has to lie strictly between the planes; a caster or receiver on 0 or 1 would be at
        // the edge of being clipped.
        EXPECT_GT(p.z, 0.0f);
        EXPECT_LT(p.z, 1.0f);
        // The w component carries the squared radius, so a receiver can be compared by squared
        // distance without a square root.
        EXPECT_NEAR(h.splitSpheres[c].w, h.cascades[c].sphereRadius * h.cascades[c].sphereRadius, 1e-3f);
    }
    // Exact equality is intended: the two undrawn entries are copies of the first matrix, not
    // results of a second calculation.
    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(h.worldToShadow[c][i], h.worldToShadow[0][i]) << c;
}

TEST(ShadowCascadeMatrixTest, WithoutCastersEveryCascadeIsDisabledAndAllMatricesAreZero)
{
    DirectionalHeader setup(4, 1, Vector3f(0, 2, 0));
    ShadowMapJobHeader& h = *setup.header;
    // Replaces the box the constructor filled with an empty one; everything else in the header
    // stays valid, so only the casters can disable the cascades.
    h.casterBounds = MinMaxAABB();
    CalculateShadowMatrices(h);
    for (int c = 0; c < 4; ++c)
    {
        // Here entries are not copies of a drawn cascade: with none enabled, all four matrices are
        // zero.
        EXPECT_FALSE(h.cascades[c].enabled);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(h.worldToShadow[c][i], 0.0f) << c;
    }
}

TEST(ShadowCascadeMatrixTest, CloseFitFramesWhatTheViewSeesOfTheReceivers)
{
    DirectionalHeader setup(1, 0, Vector3f(0, 2, 0));
    ShadowMapJobHeader& h = *setup.header;
    CalculateShadowMatrices(h);
    ASSERT_TRUE(h.cascades[0].enabled);
    // A receiver point in view, on the ground 10 ahead, maps inside the map.
    const Vector3f p = h.worldToShadow[0].MultiplyPoint3(Vector3f(0, 0, -10));
    // The point is 2 below and 10 ahead of the camera, about 11 degrees off the axis and so inside
    // the 30-degree half angle; it also lies within the receivers' box and the shadow distance.
    for (float v : {p.x, p.y, p.z})
    {
        EXPECT_GT(v, 0.0f);
        EXPECT_LT(v, 1.0f);
    }
}

TEST(ShadowLocalMatrixTest, SpotAndPointLightsLookFromTheLight)
{
    SharedLightData* light = ORVANE_NEW(SharedLightData, kMemDefault)();
    ActiveLight active;
    active.light = light;
    MinMaxAABB receivers;
    receivers.Encapsulate(Vector3f(0, 0, 0));
    ShadowMapJobHeader* h = ORVANE_NEW_ALIGNED(ShadowMapJobHeader, kMemTempJobAlloc, 16)(nullptr, &active, &receivers);
    // A spot light at (0, 5, 0) shining straight down.
    light->m_Type = kLightSpot;
    light->m_Range = 10.0f;
    light->m_SpotAngle = 60.0f;
    light->SetLocalToWorld(
        Matrix4x4f().SetTR(Vector3f(0, 5, 0), AxisAngleToQuaternion(Vector3f(1, 0, 0), 3.14159265f / 2.0f)));
    // Runs after the type, range, angle and transform are set and before the header copies values
    // from the light.
    light->Precalc();
    // The matrix calculation reads the header's copies, so the light's values are carried over by
    // hand, as the preparation would do.
    h->lightType = kLightSpot;
    h->lightRange = 10.0f;
    h->shadowNearPlane = 0.2f;
    h->worldToLight = light->m_WorldToLocal;
    h->cotanHalfSpotAngle = light->m_CotanHalfSpotAngle;
    CalculateShadowMatrices(*h);
    // The point below the light is the map's centre.
    const Vector4f below = h->worldToShadow[0].MultiplyVector4(Vector4f(0, 0, 0, 1));
    // A spot light's matrix is a perspective one, so the result has to be divided by w before it
    // is a map coordinate. The map runs from 0 to 1, with its centre at 0.5.
    EXPECT_NEAR(below.x / below.w, 0.5f, 1e-4f);
    EXPECT_NEAR(below.y / below.w, 0.5f, 1e-4f);

    // A point light: each face looks along its negated z axis, so the point one unit along
    // the face's direction is that face's centre.
    h->lightType = kLightPoint;
    // The same header is used again, so the range of 10 and the near plane of 0.2 set for the spot
    // light also apply to the point light.
    h->lightPosition = Vector3f(1, 2, 3);
    CalculateShadowMatrices(*h);
    for (int f = 0; f < 6; ++f)
    {
        Matrix4x4f worldToClip;
        MultiplyMatrices4x4(&h->cubeFaceProjections[f], &h->cubeFaceViews[f], &worldToClip);
        const Vector4f c = worldToClip.MultiplyVector4(Vector4f(
            1 + h->cubeFaceDirections[f].x, 2 + h->cubeFaceDirections[f].y, 3 + h->cubeFaceDirections[f].z, 1));
        // These are clip coordinates from -1 to 1, so the centre is 0 here and not 0.5 as in the
        // shadow matrix above.
        EXPECT_NEAR(c.x / c.w, 0.0f, 1e-4f) << f;
        EXPECT_NEAR(c.y / c.w, 0.0f, 1e-4f) << f;
        // A point straight behind the face would also land on x = y = 0; only the sign of w shows
        // that the face looks towards it.
        EXPECT_GT(c.w, 0.0f) << f;
    }
    // Near is the light's near plane (at least 0.01 of the range up to 0.1), far 1.01 range.
    const Matrix4x4f& p = h->cubeFaceProjections[0];
    // Recovers the planes from the depth row. With near 0.2 and far 10.1 the terms are about
    // -1.0404 and -0.40808: -0.40808 / -2.0404 = 0.2 and -0.40808 / -0.0404 = 10.1.
    const float nearPlane = p.Get(2, 3) / (p.Get(2, 2) - 1.0f);
    const float farPlane = p.Get(2, 3) / (p.Get(2, 2) + 1.0f);
    EXPECT_NEAR(nearPlane, 0.2f, 1e-4f);
    // The looser tolerance allows for the term near -1 plus 1, where the subtraction costs float
    // precision.
    EXPECT_NEAR(farPlane, 10.1f, 1e-2f);
    h->Release(kMemTempJobAlloc);
    light->Release(kMemDefault);
}

// ---- Keywords and receiver values ----

std::vector<int> ShadowKeywordsOn(const ShaderPassContext& context)
{
    std::vector<int> on;
    // Walks the contiguous range of shadow keywords from first to last, so the result is in
    // ascending order and shows unexpected keywords as well as missing ones.
    for (int k = kKeywordShadowsOff; k <= kKeywordShadowsSingleCascade; ++k)
        if (context.keywords.IsEnabled(k))
            on.push_back(k);
    return on;
}

TEST(ShadowKeywordTest, EachLightTypeGetsItsSamplingKeyword)
{
    ResetGraphicsCapsForTests();
    GetGraphicsCaps().hasNativeShadow = true;
    SetUseScreenSpaceShadows(false);
    struct Case
    {
        const char* name;
        int type;
        int shadow;
        bool screen;
        // Whether soft shadows are allowed at all. When it is false, a light set to soft gets the
        // same keywords as a hard one.
        bool soft;
        std::vector<int> on;
    } cases[] = {
        {"directional collected, hard",
         kLightDirectional,
         kShadowHard,
         true,
         true,
         {kKeywordShadowsScreen, kKeywordShadowsSplitSpheres, kKeywordShadowsNative}},
        {"directional soft",
         kLightDirectional,
         kShadowSoft,
         false,
         true,
         {kKeywordShadowsDepth, kKeywordShadowsSoft, kKeywordShadowsSplitSpheres, kKeywordShadowsNative}},
        {"directional soft not allowed",
         kLightDirectional,
         kShadowSoft,
         false,
         false,
         {kKeywordShadowsDepth, kKeywordShadowsSplitSpheres, kKeywordShadowsNative}},
        {"spot never splits spheres",
         kLightSpot,
         kShadowHard,
         false,
         true,
         {kKeywordShadowsDepth, kKeywordShadowsNative}},
        {"point samples a cube", kLightPoint, kShadowSoft, false, true, {kKeywordShadowsCube, kKeywordShadowsSoft}},
    };
    for (const Case& c : cases)
    {
        ShaderPassContext context;
        SetNoShadowsKeywords(context);
        // Starts from the "off" keyword alone. The expected lists leave it out, so
        // SetShadowsKeywords must also switch it off again.
        EXPECT_EQ(ShadowKeywordsOn(context), std::vector<int>{kKeywordShadowsOff});
        SetShadowsKeywords(context, c.type, c.shadow, c.screen, c.soft);
        std::vector<int> expected = c.on;
        // The table lists keywords in reading order, while ShadowKeywordsOn returns them by
        // number, so the expected list is sorted before the comparison.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ShadowKeywordsOn(context), expected) << c.name;
    }
    ResetGraphicsCapsForTests();
}

TEST(ShadowKeywordTest, ShadowsNeedTheDeviceAndADistanceWhenAskedFor)
{
    ResetGraphicsCapsForTests();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderToTexture = caps.hasRenderToCubemap = caps.hasNativeShadow = true;
    caps.npotRT = 1;
    EXPECT_TRUE(CheckPlatformSupportsShadows());
    // One capability is taken away at a time and put back before the next, so each refusal has a
    // single cause.
    caps.hasRenderToCubemap = false;
    EXPECT_FALSE(CheckPlatformSupportsShadows());
    caps.hasRenderToCubemap = true;
    caps.npotRT = 0;
    EXPECT_FALSE(CheckPlatformSupportsShadows());
    ResetGraphicsCapsForTests();
}

TEST(ShadowCascadeValuesTest, UndrawnCascadesScaleFromTheMatricesTheyHold)
{
    Matrix4x4f matrices[4];
    // The scale of a cascade is the first matrix's scale divided by its own: 0.5 / 0.25 = 2 for
    // the second, and 1 for the copies in 2 and 3.
    matrices[0].SetScale(Vector3f(0.5f, 0.5f, 0.5f));
    matrices[1].SetScale(Vector3f(0.25f, 0.25f, 0.25f));
    // Two cascades drawn: 2 and 3 hold copies of the first.
    matrices[2] = matrices[0];
    matrices[3] = matrices[0];
    // The far split of cascade i is entry i + 1, so x is 10 and w is 51.005; the last two entries
    // grow by one percent each.
    const float distances[5] = {1, 10, 50, 50.5f, 51.005f};
    Vector4f spheres[4];
    for (int i = 0; i < 4; ++i)
        spheres[i] = Vector4f(0, 0, -float(i), float(i * i));
    ShaderPassContext context;
    InitializeBuiltinShaderParamNames();
    RecordingGfxDevice device;
    // The device is a local variable, so the global pointer is cleared at the end of the test
    // before the device goes out of scope.
    SetGfxDevice(&device);
    SetCascadedShadowShaderParams(matrices, 2, distances, spheres, context);
    // Looks a parameter up by name and reads the value the recording device received; an unknown
    // name fails the expectation.
    auto vector = [&](const char* name)
    {
        int index = -1;
        EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
        return device.GetBuiltinParamValues().GetVectorParam(index);
    };
    const Vector4f scales = vector("orvane_ShadowCascadeScales");
    EXPECT_FLOAT_EQ(scales.x, 1.0f);
    EXPECT_NEAR(scales.y, 2.0f, 1e-4f);
    EXPECT_NEAR(scales.z, 1.0f, 1e-5f);
    EXPECT_NEAR(scales.w, 1.0f, 1e-5f);
    const Vector4f farSplits = vector("_LightSplitsFar");
    EXPECT_FLOAT_EQ(farSplits.x, 10.0f);
    EXPECT_FLOAT_EQ(farSplits.w, 51.005f);
    const Vector4f radii = vector("orvane_ShadowSplitSqRadii");
    EXPECT_FLOAT_EQ(radii.w, 9.0f);
    EXPECT_FALSE(context.keywords.IsEnabled(kKeywordShadowsSingleCascade));
    SetCascadedShadowShaderParams(matrices, 1, distances, spheres, context);
    EXPECT_TRUE(context.keywords.IsEnabled(kKeywordShadowsSingleCascade));
    SetGfxDevice(nullptr);
}

TEST(ShadowMapCacheTest, TheFirstRecordForALightStays)
{
    ShadowMapCache* cache = CreateShadowMapCache();
    ShadowCachingData first;
    first.cascadeCount = 2;
    ShadowCachingData second;
    second.cascadeCount = 4;
    // Both records use the key 17, and the second store must leave the first in place: the lookup
    // returns 2 cascades, not 4.
    StoreShadowMapInCache(cache, first, 17);
    StoreShadowMapInCache(cache, second, 17);
    ASSERT_NE(FindShadowMapInCache(cache, 17), nullptr);
    EXPECT_EQ(FindShadowMapInCache(cache, 17)->cascadeCount, 2);
    EXPECT_EQ(FindShadowMapInCache(cache, 18), nullptr);
    ClearShadowMapCache(cache);
    // Clearing empties the cache but does not free it, so it can still be searched and must be
    // destroyed separately.
    EXPECT_EQ(FindShadowMapInCache(cache, 17), nullptr);
    DestroyShadowMapCache(cache);
}

// ---- The caster sort ----

using CasterSortThreadedTest = WorkerCountTest;

TEST_P(CasterSortThreadedTest, SixteenByteKeysSortLikeStdSort)
{
    std::mt19937 random(99);
    enum Pattern
    {
        kRandom,
        kSorted,
        kReversed,
        kEqual
    };
    // The counts include the empty and the one-element array as well as an array large enough to
    // be worth dividing between workers.
    for (int count : {0, 1, 40, 64, 1000, 100000})
        for (Pattern pattern : {kRandom, kSorted, kReversed, kEqual})
        {
            std::vector<CompactCasterSortData> entries(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
            {
                // Few material keys, so that key0 decides often.
                entries[i] = CompactCasterSortData{static_cast<uint32_t>(random()), static_cast<uint32_t>(random() % 7),
                                                   static_cast<uint32_t>(i), static_cast<uint32_t>(random())};
                // With both keys the same, each comparison is a tie, so the comparer never says
                // "less" and only the grouping into ranges moves entries.
                if (pattern == kEqual)
                    entries[i].key0 = entries[i].key1 = 3;
            }
            const CompactShadowCasterKeySorter less;
            if (pattern == kSorted || pattern == kReversed)
                std::sort(entries.begin(), entries.end(), less);
            if (pattern == kReversed)
                std::reverse(entries.begin(), entries.end());
            // Copied before the sort under test runs, so both sorts start from the same input.
            std::vector<CompactCasterSortData> expected = entries;
            std::sort(expected.begin(), expected.end(), less);

            JobFence fence;
            SortRecordsMT(fence, entries.data(), count, less);
            // The sort may still be running in jobs after the call returns; entries must not be
            // read until the fence is complete.
            CompleteFenceInternal(fence);
            std::vector<uint32_t> seen(static_cast<size_t>(count), 0);
            for (int i = 0; i < count; ++i)
            {
                // Only the keys are compared. Entries with equal keys may end up in a different
                // order than std::sort leaves them, so casterIndex is checked separately.
                ASSERT_EQ(entries[i].key1, expected[i].key1) << count << " " << pattern << " at " << i;
                ASSERT_EQ(entries[i].key0, expected[i].key0) << count << " " << pattern << " at " << i;
                // casterIndex was set to the starting position, so a correct permutation raises
                // each counter to exactly one.
                ++seen[entries[i].casterIndex];
            }
            // Nothing lost or doubled.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), 1u), count) << count << " " << pattern;
        }
}

// The worker counts cover running without workers, with a single one and with several in parallel.
INSTANTIATE_TEST_SUITE_P(Workers, CasterSortThreadedTest, ::testing::Values(0, 1, 4));
} // namespace
