// The forward loop's shadow maps: which lights get a map, which main light survives
// preparation, what the maps hold after rendering with and without screen-space shadows, and
// the values receivers are given.
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardShadowMap.h"
#include "Runtime/Camera/RenderLoops/Tests/ScenePassFixture.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace scenepasstests
{
namespace
{
// Base of the shadow map tests. It owns what a culled light consists of, an ActiveLight and the
// SharedLightData it points to, and keeps both alive until TearDown, because the shadow maps under
// test hold plain pointers to the lights.
class ForwardShadowMapTest : public ScenePassTest
{
protected:
    void TearDown() override
    {
        // The screen-space switch is set by a free function rather than on the fixture, so it is
        // turned off here whichever way the test ended. The cache is emptied while the camera
        // still exists, which is why this runs before the base class tears down, and only when the
        // fixture got as far as starting.
        SetUseScreenSpaceShadows(false);
        if (started)
            ClearShadowMapCache(camera->GetShadowMapCache());
        // Gives up the reference that came with creating the data in AddLight; the label matches
        // the one it was allocated with.
        for (SharedLightData* data : lightData)
            data->Release(kMemDefault);
        ScenePassTest::TearDown();
    }

    // A culled light of that type and shadow type at the position.
    ActiveLight& AddLight(int type, int shadowType, const Vector3f& position, float range = 10.0f, int instance = 0)
    {
        SharedLightData* data = ORVANE_NEW(SharedLightData, kMemDefault)();
        data->m_Type = type;
        data->m_Shadows.m_Type = shadowType;
        data->m_Range = range;
        // The shadow map cache is keyed by this ID, so lights need different ones. The size is
        // read before the light is appended: the first light of a test gets 1000, the second 1001.
        data->m_OwnerInstanceID = instance != 0 ? instance : 1000 + static_cast<int>(lightData.size());
        Matrix4x4f place;
        place.SetTranslate(position);
        data->SetLocalToWorld(place);
        lightData.push_back(data);
        // Held by pointer so that the returned reference stays valid when a later AddLight makes
        // the vector grow; tests compare map.light with the address of an earlier light.
        lights.push_back(std::make_unique<ActiveLight>());
        lights.back()->light = data;
        return *lights.back();
    }

    // Takes a square depth buffer from the temporary buffer pool. It counts as taken until someone
    // gives it back: the test through ReleaseTempBuffer, or the cache for maps stored there.
    RenderTexture* TakeShadowMap(int size = 32)
    {
        return GetRenderBufferManager().GetTempBuffer(size, size, kDepthFormat24, kRTFormatARGB32, 0,
                                                      kRTReadWriteLinear, 1);
    }

    // A receiver around the z axis with a half size of 1, so Box(5) spans z from 4 to 6.
    static AABB Box(float z) { return AABB(Vector3f(0.0f, 0.0f, z), Vector3f(1.0f, 1.0f, 1.0f)); }

    // The two vectors run in parallel: lights[i] points to lightData[i] without holding a
    // reference of its own.
    std::vector<SharedLightData*> lightData;
    std::vector<std::unique_ptr<ActiveLight>> lights;
};

// What counts is the nearest depth a local light reaches, its z minus its range, against the
// shadow distance of 20 passed below. Reaching the distance exactly still earns a map.
TEST_F(ForwardShadowMapTest, LocalLightsWhollyBeyondTheShadowDistanceGetNoAdditionalMap)
{
    // The camera looks along +z from the origin: a light at z lies z in front of it.
    struct Case
    {
        const char* name;
        int type;
        float z;
        float range;
        bool added;
    };
    // Worked through: 30 - 9.9 = 20.1 lies beyond 20 and is refused, 30 - 10 = 20 is accepted, and
    // 60 - 5 = 55 is refused. The point at -60 is accepted since only the far side is tested, and
    // the directional light because its position and range don't matter.
    const Case cases[] = {
        {"point just beyond", kLightPoint, 30.0f, 9.9f, false},
        {"point reaching in", kLightPoint, 30.0f, 10.0f, true},
        {"spot beyond", kLightSpot, 60.0f, 5.0f, false},
        {"point behind the camera", kLightPoint, -60.0f, 1.0f, true},
        {"directional far away", kLightDirectional, 500.0f, 1.0f, true},
    };
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    for (const Case& c : cases)
    {
        // A new list for each case, so that the count of 0 or 1 speaks of this case's light alone.
        dynamic_array<ForwardShadowMap> maps(kMemTempAlloc);
        const ActiveLight& light = AddLight(c.type, kShadowHard, Vector3f(0.0f, 0.0f, c.z), c.range);
        PutAdditionalShadowLight(Box(5.0f), light, worldToCamera, 20.0f, maps);
        ASSERT_EQ(maps.size(), c.added ? 1u : 0u) << c.name;
        if (!c.added)
            continue;
        EXPECT_EQ(maps[0].light, &light) << c.name;
        // Gathering receivers creates the entry but neither a texture nor a job header; those
        // belong to the later steps that prepare and render the map.
        EXPECT_EQ(maps[0].texture, nullptr) << c.name;
        EXPECT_EQ(maps[0].jobHeader, nullptr) << c.name;
        // A second receiver of the same light widens its map's bounds.
        PutAdditionalShadowLight(Box(9.0f), light, worldToCamera, 20.0f, maps);
        ASSERT_EQ(maps.size(), 1u) << c.name;
        // The union of 4 to 6 and 8 to 10 is 4 to 10. Only z is checked, as both boxes have the
        // same x and y.
        EXPECT_EQ(maps[0].receiverBounds.GetMin().z, 4.0f) << c.name;
        EXPECT_EQ(maps[0].receiverBounds.GetMax().z, 10.0f) << c.name;
    }
}

// The calls share one main pointer. The first light with shadows claims it, later calls for the
// same light widen the main map, and calls for a different light fall through to the additional
// maps.
TEST_F(ForwardShadowMapTest, TheFirstShadowedMainLightGathersReceiversAndAnotherGoesToTheAdditionalMaps)
{
    ActiveLight& sun = AddLight(kLightDirectional, kShadowSoft, Vector3f(0.0f, 0.0f, 0.0f));
    ActiveLight& moon = AddLight(kLightDirectional, kShadowHard, Vector3f(0.0f, 0.0f, 0.0f));
    ActiveLight& unshadowed = AddLight(kLightDirectional, kShadowNone, Vector3f(0.0f, 0.0f, 0.0f));
    ForwardShadowMaps shadows;
    // Passed by reference to each call below and carried from one to the next; it has to start as
    // null for the first shadowed light to be able to take it.
    const ActiveLight* main = nullptr;
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    // Comes first on purpose: a light with shadow type none must leave the main slot free for the
    // sun.
    shadows.AddMainLightReceiver(unshadowed, Box(1.0f), worldToCamera, 20.0f, main);
    EXPECT_EQ(main, nullptr);
    shadows.AddMainLightReceiver(sun, Box(2.0f), worldToCamera, 20.0f, main);
    shadows.AddMainLightReceiver(moon, Box(3.0f), worldToCamera, 20.0f, main);
    // The sun returns after the moon was seen, so the main light has to be recognised again and
    // not just accepted once. Its boxes span 1 to 3 and 5 to 7, which join to 1 to 7.
    shadows.AddMainLightReceiver(sun, Box(6.0f), worldToCamera, 20.0f, main);
    EXPECT_EQ(main, &sun);
    EXPECT_EQ(shadows.mainShadowMap.receiverBounds.GetMin().z, 1.0f);
    EXPECT_EQ(shadows.mainShadowMap.receiverBounds.GetMax().z, 7.0f);
    ASSERT_EQ(shadows.additionalShadowMaps.size(), 1u);
    EXPECT_EQ(shadows.additionalShadowMaps[0].light, &moon);
}

// PrepareShadowMaps returns the main light that is left. The first half gives it nothing to work
// with and gets null; the second half fills the cache beforehand and gets the light back with its
// cached map.
TEST_F(ForwardShadowMapTest, AMainLightWithoutCacheOrJobHeaderIsDropped)
{
    ActiveLight& sun = AddLight(kLightDirectional, kShadowHard, Vector3f(0.0f, 0.0f, 0.0f));
    ActiveLight& lamp = AddLight(kLightPoint, kShadowHard, Vector3f(0.0f, 0.0f, 4.0f));
    CullResults cull;
    ShadowMapCache* cache = camera->GetShadowMapCache();
    {
        ForwardShadowMaps shadows;
        // No receiver went through AddMainLightReceiver here, so the bounds are set by hand to
        // start from a known minimum of 0.
        shadows.mainShadowMap.receiverBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        // The cull results are empty and the cache has no entry for the sun, so there is neither a
        // map to reuse nor a render to prepare.
        EXPECT_EQ(shadows.PrepareShadowMaps(&sun, cull, cache), nullptr);
        // Without a cached map the receivers grew by 0.01 for the render that was asked for.
        EXPECT_FLOAT_EQ(shadows.mainShadowMap.receiverBounds.GetMin().x, -0.01f);
        EXPECT_EQ(shadows.mainShadowMap.texture, nullptr);
    }
    // Cached maps survive and hand their texture and first matrix over.
    RenderTexture* sunMap = TakeShadowMap();
    RenderTexture* lampMap = TakeShadowMap(16);
    // The two entries differ in the scale of their first matrix, 2 for the sun and 3 for the lamp,
    // so a mix-up between them would show in the checks below.
    ShadowCachingData sunData;
    sunData.shadowMap = sunMap;
    sunData.shadowMatrices[0].SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    StoreShadowMapInCache(cache, sunData, sun.light->m_OwnerInstanceID);
    ShadowCachingData lampData;
    lampData.shadowMap = lampMap;
    lampData.shadowMatrices[0].SetScale(Vector3f(3.0f, 3.0f, 3.0f));
    StoreShadowMapInCache(cache, lampData, lamp.light->m_OwnerInstanceID);
    ForwardShadowMaps shadows;
    // The lamp at depth 4 with range 10 starts well inside the distance of 20, so it gets an
    // additional entry for PrepareShadowMaps to fill from the cache.
    PutAdditionalShadowLight(Box(5.0f), lamp, camera->GetWorldToCameraMatrix(), 20.0f, shadows.additionalShadowMaps);
    EXPECT_EQ(shadows.PrepareShadowMaps(&sun, cull, cache), &sun);
    EXPECT_EQ(shadows.mainShadowMap.texture, sunMap);
    EXPECT_EQ(shadows.mainShadowMap.shadowMatrix.Get(0, 0), 2.0f);
    ASSERT_EQ(shadows.additionalShadowMaps.size(), 1u);
    EXPECT_EQ(shadows.additionalShadowMaps[0].texture, lampMap);
    EXPECT_EQ(shadows.additionalShadowMaps[0].shadowMatrix.Get(0, 0), 3.0f);
    // The second argument says which light owns the main map. The lamp is found in the additional
    // list and the sun through the main slot; with no main light the sun is in neither place and
    // the result is null.
    EXPECT_EQ(shadows.FindShadowMap(&lamp, &sun), &shadows.additionalShadowMaps[0]);
    EXPECT_EQ(shadows.FindShadowMap(&sun, &sun), &shadows.mainShadowMap);
    EXPECT_EQ(shadows.FindShadowMap(&sun, nullptr), nullptr);
}

// Runs each combination of the screen-space switch and the map's origin through RenderShadowMaps,
// and checks which texture the main map and the cache end up with. Only a freshly rendered map
// under screen-space shadows is replaced.
TEST_F(ForwardShadowMapTest, ScreenSpaceShadowsReplaceAFreshDirectionalMapAndOffKeepsIt)
{
    struct Case
    {
        const char* name;
        bool screenSpace;
        bool cached;
        bool collected;
    };
    const Case cases[] = {
        {"off, rendered now", false, false, false},
        {"off, cached", false, true, false},
        {"on, rendered now", true, false, true},
        {"on, cached (already collected)", true, true, false},
    };
    for (const Case& c : cases)
    {
        ShadowMapCache* cache = camera->GetShadowMapCache();
        // Each round starts from an empty cache, so an entry found after rendering was put there
        // by this round.
        ClearShadowMapCache(cache);
        SetUseScreenSpaceShadows(c.screenSpace);
        ActiveLight& sun = AddLight(kLightDirectional, kShadowHard, Vector3f(0.0f, 0.0f, 0.0f));
        RenderTexture* map = TakeShadowMap();
        ForwardShadowMaps shadows;
        ForwardShadowMap& main = shadows.mainShadowMap;
        // Preparation is skipped in this test. Exactly one of cachedData and jobHeader is filled
        // in below, and that decides whether the map counts as cached or as rendered now.
        main.light = &sun;
        ShadowMapJobHeader* header = nullptr;
        const MinMaxAABB receivers(Box(-5.0f));
        if (c.cached)
        {
            ShadowCachingData data;
            data.shadowMap = map;
            StoreShadowMapInCache(cache, data, sun.light->m_OwnerInstanceID);
            main.cachedData = FindShadowMapInCache(cache, sun.light->m_OwnerInstanceID);
        }
        else
        {
            // A prepared map without casters: rendering takes it from the pool and clears it.
            GetRenderBufferManager().ReleaseTempBuffer(map);
            // The allocation label has to match the one given to Release at the end of the round.
            header = ORVANE_NEW_ALIGNED(ShadowMapJobHeader, kMemTempJobAlloc, 16)(nullptr, &sun, &receivers);
            header->shadowMapWidth = header->shadowMapHeight = 32;
            header->shadowMapFormat = kRTFormatARGB32;
            main.jobHeader = header;
        }
        // Read after the fresh case has returned its map to the pool. A collected texture
        // therefore shows as one more than this number, and a shadow map that was not given back
        // would make it two.
        const size_t taken = GetRenderBufferManager().GetTakenCount();
        ShaderPassContext& context = GetDefaultPassContext();
        shadows.RenderShadowMaps(*camera, camera->GetWorldToCameraMatrix(), cache, false, context);
        // In the fresh case rendering picks its own buffer from the pool, so the pointer taken
        // earlier no longer says which map was used; the header does.
        if (header != nullptr)
            map = header->shadowMap;

        ShadowCachingData* stored = FindShadowMapInCache(cache, sun.light->m_OwnerInstanceID);
        ASSERT_NE(stored, nullptr) << c.name;
        if (c.collected)
        {
            ASSERT_NE(main.texture, nullptr) << c.name;
            EXPECT_NE(main.texture, map) << c.name;
            EXPECT_STREQ(main.texture->GetName(), "Screenspace ShadowMap") << c.name;
            // The cache keeps the collected texture; the map itself went back to the pool.
            EXPECT_EQ(stored->shadowMap, main.texture) << c.name;
            EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken + 1) << c.name;
            EXPECT_TRUE(context.keywords.IsEnabled(kKeywordShadowsScreen)) << c.name;
        }
        else
        {
            EXPECT_EQ(main.texture, map) << c.name;
            EXPECT_EQ(stored->shadowMap, map) << c.name;
            EXPECT_TRUE(context.keywords.IsEnabled(kKeywordShadowsOff)) << c.name;
            EXPECT_FALSE(context.keywords.IsEnabled(kKeywordShadowsDepth)) << c.name;
        }
        EXPECT_FALSE(main.collectedInStereo) << c.name;
        if (header != nullptr)
        {
            // An extra reference keeps the header readable after the cleanup. The count goes from
            // 1 to 2 here and back to 1 when the cleanup drops its share, and the Release below
            // frees it.
            header->AddRef();
            shadows.CleanupShadowJobHeaders();
            EXPECT_EQ(main.jobHeader, nullptr) << c.name;
            EXPECT_EQ(header->GetRefCount(), 1) << c.name;
            header->Release(kMemTempJobAlloc);
        }
    }
}

// Two maps with a texture each, of which only the main one is marked as collected in stereo. The
// release must give back that one, clear its pointer, and leave the other alone.
TEST_F(ForwardShadowMapTest, StereoCollectedTexturesGoBackToThePoolAtTheEnd)
{
    ForwardShadowMaps shadows;
    RenderTexture* collected = TakeShadowMap();
    RenderTexture* kept = TakeShadowMap(16);
    shadows.mainShadowMap.texture = collected;
    shadows.mainShadowMap.collectedInStereo = true;
    // The reference points into the array's storage, so nothing may be appended while it is in
    // use. Its collectedInStereo flag is not set, which is what spares its texture.
    ForwardShadowMap& other = shadows.additionalShadowMaps.emplace_back();
    other.texture = kept;
    const size_t taken = GetRenderBufferManager().GetTakenCount();
    shadows.ReleaseStereoTextures();
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken - 1);
    EXPECT_EQ(shadows.mainShadowMap.texture, nullptr);
    EXPECT_EQ(other.texture, kept);
    // ReleaseStereoTextures left this one taken, so the test returns it.
    GetRenderBufferManager().ReleaseTempBuffer(kept);
}

// A stereo camera culled once for both eyes renders a fresh shadow map from that combined view,
// then draws its eye with the eye's own matrices again; other cameras are left alone.
bool Same(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // Compares bits, not values, so even 0 and -0 would differ. That suits the checks below, where
    // a restored matrix has to be the saved one and not a recomputed near match.
    return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0;
}

TEST_F(ForwardShadowMapTest, AStereoCameraRendersShadowsFromTheCombinedCullViewAndGetsItsEyeBack)
{
    // The two views differ by 0.032 in x alone, and the exact comparison in Same is enough to tell
    // them apart.
    Matrix4x4f combinedView, eyeView;
    combinedView.SetTranslate(Vector3f(0.0f, 0.0f, -3.0f));
    eyeView.SetTranslate(Vector3f(0.032f, 0.0f, -3.0f));
    Matrix4x4f combinedProjection;
    camera->GetImplicitProjectionMatrix(0.5f, 40.0f, 100.0f, 1.0f, combinedProjection);
    // The camera without stereo goes first as the control: with the same cull data at hand it must
    // keep its own matrices throughout.
    for (const bool stereo : {false, true})
    {
        screen.stereoscopic = stereo;
        ASSERT_EQ(camera->GetStereoEnabled(), stereo);
        // Culling with the combined view keeps it in the shadow cull data.
        camera->SetWorldToCameraMatrix(combinedView);
        camera->SetProjectionMatrix(combinedProjection);
        ShadowCullData cull;
        SetupShadowCullData(*camera, Vector3f(0.0f, 0.0f, 3.0f), ShaderReplaceData(), nullptr, cull);
        // The combined matrices are recorded in both rounds. Whether they are put to use depends
        // on the camera being stereo, which is checked further down.
        EXPECT_TRUE(Same(cull.stereoCombinedWorldToCamera, combinedView));
        EXPECT_TRUE(Same(cull.stereoCombinedProjection, combinedProjection));
        // The eye: its own view, the implicit projection.
        camera->SetWorldToCameraMatrix(eyeView);
        camera->ResetProjectionMatrix();
        // A copy, because the camera's own matrix changes while the combined view is in force.
        const Matrix4x4f eyeProjection = camera->GetProjectionMatrix();
        {
            // Works by scope: the constructor switches a stereo camera to the combined matrices
            // and the destructor puts the eye's back, hence the block around it.
            StereoShadowCullView view(*camera, cull);
            EXPECT_TRUE(Same(camera->GetWorldToCameraMatrix(), stereo ? combinedView : eyeView)) << stereo;
            EXPECT_TRUE(Same(camera->GetProjectionMatrix(), stereo ? combinedProjection : eyeProjection)) << stereo;
        }
        EXPECT_TRUE(Same(camera->GetWorldToCameraMatrix(), eyeView)) << stereo;
        EXPECT_TRUE(Same(camera->GetProjectionMatrix(), eyeProjection)) << stereo;
        // Restoring covers more than the numbers. The eye's view was set explicitly and must stay
        // so, while the projection was implicit and must not be left pinned to a saved matrix.
        EXPECT_FALSE(camera->IsWorldToCameraMatrixImplicit()) << stereo;
        EXPECT_TRUE(camera->IsProjectionMatrixImplicit())
            << stereo << ": the eye's projection follows its settings again";

        // A fresh map through the forward loop's render: drawn, and the eye is back after it.
        ActiveLight& sun = AddLight(kLightDirectional, kShadowHard, Vector3f(0.0f, 0.0f, 0.0f));
        const MinMaxAABB receivers(Box(-5.0f));
        ShadowMapJobHeader* header =
            ORVANE_NEW_ALIGNED(ShadowMapJobHeader, kMemTempJobAlloc, 16)(nullptr, &sun, &receivers);
        // The render finds the combined view and projection in the header's cull data, so the data
        // set up above has to be handed over before rendering.
        header->cullData = cull;
        header->shadowMapWidth = header->shadowMapHeight = 32;
        header->shadowMapFormat = kRTFormatARGB32;
        ForwardShadowMaps shadows;
        shadows.mainShadowMap.light = &sun;
        shadows.mainShadowMap.jobHeader = header;
        ClearShadowMapCache(camera->GetShadowMapCache());
        shadows.RenderShadowMaps(*camera, eyeView, camera->GetShadowMapCache(), false, GetDefaultPassContext());
        EXPECT_NE(shadows.mainShadowMap.texture, nullptr) << stereo;
        EXPECT_TRUE(Same(camera->GetWorldToCameraMatrix(), eyeView)) << stereo;
        EXPECT_TRUE(Same(camera->GetProjectionMatrix(), eyeProjection)) << stereo;
        shadows.ReleaseStereoTextures();
        shadows.CleanupShadowJobHeaders();
        ClearShadowMapCache(camera->GetShadowMapCache());
    }
    // Leaves the fixture's screen and camera as a test without stereo expects them.
    screen.stereoscopic = false;
    camera->ResetWorldToCameraMatrix();
}

// Calls SetLightShadowProps directly with a map and matrix of known values, then reads the results
// back from the device's builtin parameters and the pass context. No shadow map is rendered.
TEST_F(ForwardShadowMapTest, ReceiversGetTheMapTheFadeAndTexelOffsets)
{
    // A range of 4 is expected back as its reciprocal, 0.25, in the w of _LightPositionRange.
    ActiveLight& lamp = AddLight(kLightPoint, kShadowHard, Vector3f(1.0f, 2.0f, 3.0f), 4.0f);
    lamp.light->m_Shadows.m_Strength = 0.75f;
    RenderTexture* map = TakeShadowMap(32);
    ForwardShadowMaps shadows;
    shadows.shadowFadeCenter = 40.0f;
    shadows.shadowFadeType = 40.0f;
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(5.0f, 5.0f, 5.0f));
    ShaderPassContext& context = GetDefaultPassContext();
    shadows.SetLightShadowProps(*camera, *lamp.light, map, matrix, context);

    const BuiltinShaderParamValues& values = gpu.device->GetBuiltinParamValues();
    // Looks a parameter up by name, so the test doesn't depend on its index. It uses EXPECT
    // because a lambda that returns a value can't contain a gtest ASSERT.
    auto vector = [&](const char* name)
    {
        int index = -1;
        EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
        return values.GetVectorParam(index);
    };
    int matrixIndex = -1;
    ASSERT_TRUE(IsMatrixBuiltinParam("_World2Shadow", &matrixIndex));
    EXPECT_EQ(values.GetMatrixParam(matrixIndex).Get(0, 0), 5.0f);
    // An offset of 0 or more means that the property sheet has an entry for the texture.
    EXPECT_GE(context.properties.FindPropertyOffset(Prismel::FastPropertyName("_ShadowMapTexture"),
                                                    ShaderPropertySheet::kTexture),
              0);
    EXPECT_EQ(vector("_LightPositionRange"), Vector4f(1.0f, 2.0f, 3.0f, 0.25f));
    // 1 - strength; far 20 over distance 40; 1 / (0.2 x 40); -(40 - 8) / 8.
    EXPECT_EQ(vector("_LightShadowData"), Vector4f(0.25f, 0.5f, 0.125f, -4.0f));
    EXPECT_EQ(vector("orvane_LightmapFade"), vector("_LightShadowData"));
    // Half a texel of the 32 wide map, 0.015625. The offsets lead from a texel's centre to its
    // corners; the first and the last, which lie opposite each other, are checked.
    const float h = 0.5f / 32.0f;
    EXPECT_EQ(vector("_ShadowOffsets0"), Vector4f(-h, -h, 0.0f, 0.0f));
    EXPECT_EQ(vector("_ShadowOffsets3"), Vector4f(h, h, 0.0f, 0.0f));
    GetRenderBufferManager().ReleaseTempBuffer(map);

    // Without a fade distance receivers never fade.
    Vector4f none;
    // With strength 0.3, x is 1 - 0.3 = 0.7. The far distance over a fade distance of 0 gives
    // infinity in y, and a z of 0 removes the depth from the fade term.
    CalculateLightShadowFade(*camera, 0.3f, 0.0f, 0.0f, none);
    EXPECT_FLOAT_EQ(none.x, 0.7f);
    EXPECT_EQ(none.y, std::numeric_limits<float>::infinity());
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_EQ(none.w, 1.0f);
}

} // namespace
} // namespace scenepasstests
