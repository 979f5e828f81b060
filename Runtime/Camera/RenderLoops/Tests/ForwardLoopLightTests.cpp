// The forward loop's lights: which shadow receivers get the main light's map when they are
// drawn, which lights lose their map before drawing, and where a local light's additional pass
// may draw.
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/ScenePassFixture.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace scenepasstests
{
namespace
{
using Pixel = RealGfxDeviceGLES::Pixel;

// The shader has a ForwardBase pass and no ForwardAdd pass, so an object using it is drawn once
// however its shadows turn out. The tests rely on that when they expect a draw count of 1.
std::string LitShader()
{
    return "Shader \"Test/LitReceiver\" {\nSubShader {\n" +
           Pass("Tags { \"LightMode\" = \"ForwardBase\" } ZTest LEqual ZWrite On Cull Off") + "}\n}\n";
}

// A test fills nodes through AddNode, sets shadowCull, puts lights into its own CullResults and
// hands that to DrawList. The outcome is read back from the device: the shadow matrix after the
// draw, or the pixels on the screen.
class ForwardLoopLightTest : public ScenePassTest
{
protected:
    void SetUp() override
    {
        ScenePassTest::SetUp();
        if (!started)
            return;
        // The quality settings must be running before Level() is changed, and shadows are switched
        // on before the render loop is created.
        StartQualitySettings();
        Level().shadows = 1;
        loop.reset(CreateRenderLoop(*camera));
    }
    void TearDown() override
    {
        // SetUp returns early when the base fixture did not start, so there is then no loop to
        // delete. Otherwise the loop and the cached maps go before the base TearDown, while the
        // camera that owns the cache is still there.
        if (started)
        {
            loop.reset();
            ClearShadowMapCache(camera->GetShadowMapCache());
        }
        ScenePassTest::TearDown();
    }

    // A shadowed directional light as the main light of every object.
    void AddSun(CullResults& results)
    {
        SharedLightData* data = ORVANE_NEW(SharedLightData, kMemDefault)();
        data->m_Type = kLightDirectional;
        data->m_Shadows.m_Type = kShadowHard;
        // The same number is the key the tests pass to StoreShadowMapInCache. If the two differed,
        // the cached map would not be found for this light and the "cached map" case would read 1
        // instead of 7.
        data->m_OwnerInstanceID = 4242;
        ActiveLight& sun = results.activeLights.lights.emplace_back();
        sun.light = data; // the results' reference
        sun.shadowsVisible = true;
        results.activeLights.hasMainLight = true;
    }

    // Draws the nodes' objects (all in the opaque list) forward with the results, as the
    // driver's opaque stage, or as its transparent stage when opaque is false.
    void DrawList(CullResults& results, bool opaque = true)
    {
        // The nodes are appended, so results should come in without nodes; a second DrawList with
        // the same results would list the objects twice.
        for (const VisibleNode& node : nodes)
            results.nodes.push_back(node);
        results.shadowCullData = &shadowCull;
        loop->cullResults = &results;
        loop->shadowCullData = &shadowCull;
        loop->shadowMapCache = camera->GetShadowMapCache();
        // PrepareFrame and BuildRenderObjectLists run after the loop has its results, shadow data
        // and cache, and the object lists must be built before opaqueObjects is handed to the draw
        // below.
        loop->PrepareFrame(false, false);
        BuildRenderObjectLists(*loop, results);
        // The two stages split the queue numbers at 2501: the opaque stage takes 0 to 2501, the
        // transparent one 2501 to 5000. The list passed to the draw is opaqueObjects in both
        // cases.
        loop->queueStart = opaque ? 0 : 2501;
        loop->queueEnd = opaque ? 2501 : 5000;
        DoForwardShaderRenderLoop(*loop, loop->opaqueObjects, opaque, false, results.activeLights, false, 0);
        // The results are a local of the test while the loop lives in the fixture, so the pointers
        // are dropped here rather than left dangling after the test's scope ends.
        loop->cullResults = nullptr;
        loop->shadowCullData = nullptr;
    }

    // Looks the matrix up by its shader name, so the tests do not depend on where it sits among
    // the builtin parameters.
    static int World2ShadowIndex()
    {
        int index = -1;
        EXPECT_TRUE(IsMatrixBuiltinParam("_World2Shadow", &index));
        return index;
    }
    Matrix4x4f World2Shadow() const { return gpu.device->GetBuiltinParamValues().GetMatrixParam(World2ShadowIndex()); }
    // The matrix is device state that outlasts a draw. Without this reset, the 7 left by a case
    // that got its map would still be there in a following case that expects none.
    void ResetWorld2Shadow()
    {
        gpu.device->GetBuiltinParamValues().GetWritableMatrixParam(World2ShadowIndex()) = Matrix4x4f::identity;
    }

    // A loop made by CreateRenderLoop is given back through DeleteRenderLoop, not by a plain
    // delete.
    struct LoopDeleter
    {
        void operator()(RenderLoop* l) const { DeleteRenderLoop(l); }
    };
    std::unique_ptr<RenderLoop, LoopDeleter> loop;
    ShadowCullData shadowCull;
};

TEST_F(ForwardLoopLightTest, AReceiverOfTheMainLightGetsItsMapOnlyWhenTheMapSurvivesPreparation)
{
    struct Case
    {
        const char* name;
        bool receives;
        bool cached;
        bool withinRange;
        bool getsMap;
    };
    // Each of the last three cases changes one condition of the first, so a failure points at the
    // condition that was ignored.
    const Case cases[] = {
        {"receiver, cached map", true, true, true, true},
        {"renderer that receives no shadows", false, true, true, false},
        {"receiver beyond the shadow range", true, true, false, false},
        // Shadow maps are not rendered here: a map neither cached nor given a render is dropped.
        {"receiver, map neither cached nor rendered", true, false, true, false},
    };
    Orvane::Material* lit = MakeMaterial(LitShader());
    Matrix4x4f mapMatrix;
    // A scale of 7 marks the cached map: element (0, 0) reads 7 once the map's matrix has been set
    // for a draw, and 1 while the identity from ResetWorld2Shadow is still in place.
    mapMatrix.SetScale(Vector3f(7.0f, 7.0f, 7.0f));
    for (const Case& c : cases)
    {
        nodes.clear();
        renderers.clear();
        ClearShadowMapCache(camera->GetShadowMapCache());
        ResetWorld2Shadow();
        AddNode({lit}, 5.0f);
        renderers.back()->SetReceiveShadows(c.receives);
        // The sphere holds the quad at z = 5 or lies far away from it.
        shadowCull.useSphereCulling = true;
        shadowCull.shadowCullCenter = c.withinRange ? Vector3f(0.0f, 0.0f, 5.0f) : Vector3f(0.0f, 0.0f, 500.0f);
        shadowCull.shadowCullRadius = 3.0f;
        // The squared radius is a separate field and has to be kept in step with the radius: 3 * 3
        // = 9. With the far centre the quad is 495 units away, well outside.
        shadowCull.shadowCullSquareRadius = 9.0f;

        CullResults results;
        AddSun(results);
        RenderTexture* map =
            GetRenderBufferManager().GetTempBuffer(32, 32, kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
        ShadowCachingData data;
        data.shadowMap = map;
        data.shadowMatrices[0] = mapMatrix;
        // A cached map is handed to the cache and stays there until the cache is cleared by the
        // next case or by TearDown; otherwise the temporary buffer is given back at once.
        if (c.cached)
            StoreShadowMapInCache(camera->GetShadowMapCache(), data, 4242);
        else
            GetRenderBufferManager().ReleaseTempBuffer(map);

        DrawList(results);
        // Losing the shadow map must not lose the object: it is drawn once in all four cases.
        EXPECT_EQ(renderers.back()->draws, 1) << c.name;
        EXPECT_EQ(World2Shadow().Get(0, 0), c.getsMap ? 7.0f : 1.0f) << c.name;
        // Whatever the pass was given, the loop leaves the no-shadow keywords behind.
        EXPECT_TRUE(GetDefaultPassContext().keywords.IsEnabled(kKeywordShadowsOff)) << c.name;
        EXPECT_FALSE(GetDefaultPassContext().keywords.IsEnabled(kKeywordShadowsScreen)) << c.name;
    }
}

TEST_F(ForwardLoopLightTest, TheTransparentListNeverLooksForShadows)
{
    Orvane::Material* lit = MakeMaterial(LitShader());
    AddNode({lit}, 5.0f);
    // With the sphere test off, distance cannot be the reason why the map is missing.
    shadowCull.useSphereCulling = false;
    CullResults results;
    AddSun(results);
    ShadowCachingData data;
    data.shadowMatrices[0].SetScale(Vector3f(7.0f, 7.0f, 7.0f));
    data.shadowMap =
        GetRenderBufferManager().GetTempBuffer(32, 32, kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    // The map is in the cache under the light's id, so a shadow lookup would have something to
    // find and would change the matrix.
    StoreShadowMapInCache(camera->GetShadowMapCache(), data, 4242);
    ResetWorld2Shadow();
    DrawList(results, false);
    EXPECT_EQ(renderers.back()->draws, 1);
    EXPECT_EQ(World2Shadow().Get(0, 0), 1.0f);
}
TEST_F(ForwardLoopLightTest, ALocalLightsAdditionalPassDrawsOnlyInsideItsScreenRectangle)
{
    // The base pass draws red; the additional pass green without blending, so green shows
    // where it drew.
    const std::string text = "Shader \"Test/TwoPasses\" {\nSubShader {\n" +
                             Pass("Tags { \"LightMode\" = \"ForwardBase\" } ZTest LEqual ZWrite On Cull Off",
                                  "color = vec4(1.0, 0.0, 0.0, 1.0);") +
                             Pass("Tags { \"LightMode\" = \"ForwardAdd\" } ZTest LEqual ZWrite Off Cull Off",
                                  "color = vec4(0.0, 1.0, 0.0, 1.0);") +
                             "}\n}\n";
    Orvane::Material* lit = MakeMaterial(text);
    struct Case
    {
        const char* name;
        int type;
        Pixel left, right;
    };
    // Green means both passes reached the pixel, red that just the base pass did. The black clear
    // colour would show where neither drew.
    const Pixel red = {255, 0, 0, 255}, green = {0, 255, 0, 255};
    // Both lights get the same left-half rectangle. The point light must be cut to it, leaving the
    // right half red, while the directional light must ignore it and turn both halves green.
    const Case cases[] = {
        {"point light over the left half", kLightPoint, green, red},
        {"directional light (never cut)", kLightDirectional, green, green},
    };
    for (const Case& c : cases)
    {
        nodes.clear();
        renderers.clear();
        // The size of 20 makes the quad large enough to lie under both sampled pixels.
        AddNode({lit}, 5.0f, 0.0f, 0.0f, 20.0f);
        CullResults results;
        SharedLightData* data = ORVANE_NEW(SharedLightData, kMemDefault)();
        data->m_Type = c.type;
        // A directional light without a cookie would be drawn as the base pass's main light.
        data->m_HasCookie = c.type == kLightDirectional;
        ActiveLight& light = results.activeLights.lights.emplace_back();
        light.light = data;   // the results' reference
        light.renderMode = 1; // always per pixel
        light.screenRect = Rectf(0.0f, 0.0f, 0.5f, 1.0f);
        // The one node's lights: the first culled one.
        results.perObjectLightOffsets.clear();
        // The two offsets are the start and end of the node's range in perObjectLights: from 0 up
        // to 1, which is the one entry pushed below.
        results.perObjectLightOffsets.push_back(0);
        results.perObjectLightOffsets.push_back(1);
        results.perObjectLights.push_back(CulledLight{0, 1.0f});

        // The screen has to be the active target and the camera set up before the clear, so that
        // the clear and the draws hit the pixels read back later.
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        camera->SetupRender(GetDefaultPassContext(), 0);
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        DrawList(results);
        EXPECT_EQ(renderers.back()->draws, 2) << c.name << ": the base pass and one additional pass";
        EXPECT_FALSE(gpu.device->IsScissorEnabled()) << c.name << ": the scissor state is restored";
        const std::vector<Pixel> pixels = gpu.Read();
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
        // Both samples are on the middle row, at a quarter and three quarters of its width, so
        // they stay well away from the cut in the middle.
        const Pixel left = pixels[static_cast<size_t>(kSize / 2) * kSize + kSize / 4];
        const Pixel right = pixels[static_cast<size_t>(kSize / 2) * kSize + 3 * kSize / 4];
        EXPECT_EQ(left, c.left) << c.name;
        EXPECT_EQ(right, c.right) << c.name;
    }
}
} // namespace
} // namespace scenepasstests
