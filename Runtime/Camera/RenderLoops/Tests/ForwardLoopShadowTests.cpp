// The forward loop with shadows: which receivers get the main light's map when it is drawn,
// and which lights lose their map before drawing.
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/ScenePassFixture.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace scenepasstests
{
namespace
{
// With no ForwardAdd pass in the shader, a lit object costs exactly one draw, which is the count
// the tests check.
std::string LitShader()
{
    return "Shader \"Test/LitReceiver\" {\nSubShader {\n" +
           Pass("Tags { \"LightMode\" = \"ForwardBase\" } ZTest LEqual ZWrite On Cull Off") + "}\n}\n";
}

// The shadow range in shadowCull and the camera's shadow map cache are the inputs; the device's
// _World2Shadow matrix after DrawList is the output that shows whether a map was used.
class ForwardLoopShadowTest : public ScenePassTest
{
protected:
    void SetUp() override
    {
        ScenePassTest::SetUp();
        if (!started)
            return;
        StartQualitySettings();
        // Shadows are enabled in the quality level before the loop is created, and the level can
        // be changed once the quality settings have been started.
        Level().shadows = 1;
        loop.reset(CreateRenderLoop(*camera));
    }
    void TearDown() override
    {
        if (started)
        {
            // The loop goes first, then the cached maps, and the base fixture last, because the
            // cache is reached through its camera.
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
        // Must equal the id given to StoreShadowMapInCache, otherwise a map in the cache would not
        // belong to this light.
        data->m_InstanceID = 4242;
        ActiveLight& sun = results.activeLights.lights.emplace_back();
        sun.light = data; // the results' reference
        sun.shadowsVisible = true;
        results.activeLights.hasMainLight = true;
    }

    // Draws the nodes' objects (all in the opaque list) forward with the results, as the
    // driver's opaque stage, or as its transparent stage when opaque is false.
    void DrawList(CullResults& results, bool opaque = true)
    {
        for (const VisibleNode& node : nodes)
            results.nodes.push_back(node);
        results.shadowCullData = &shadowCull;
        // The loop borrows these pointers for one draw and they are cleared at the end, since the
        // caller's results die before the loop does.
        loop->cullResults = &results;
        loop->shadowCullData = &shadowCull;
        loop->shadowMapCache = camera->GetShadowMapCache();
        loop->PrepareFrame(false, false);
        // Fills opaqueObjects from the nodes in results, so it has to come before the draw that
        // takes that list.
        BuildRenderObjectLists(*loop, results);
        loop->queueStart = opaque ? 0 : 2501;
        loop->queueEnd = opaque ? 2501 : 5000;
        DoForwardShaderRenderLoop(*loop, loop->opaqueObjects, opaque, false, results.activeLights, false, 0);
        loop->cullResults = nullptr;
        loop->shadowCullData = nullptr;
    }

    static int World2ShadowIndex()
    {
        int index = -1;
        EXPECT_TRUE(IsMatrixBuiltinParam("_World2Shadow", &index));
        return index;
    }
    Matrix4x4f World2Shadow() const { return gpu.device->GetBuiltinParamValues().GetMatrixParam(World2ShadowIndex()); }
    // Puts a known identity in place before a draw. The device keeps the matrix between draws, so
    // an earlier case's value could otherwise pass for a new one.
    void ResetWorld2Shadow()
    {
        gpu.device->GetBuiltinParamValues().GetWritableMatrixParam(World2ShadowIndex()) = Matrix4x4f::identity;
    }

    struct LoopDeleter
    {
        void operator()(RenderLoop* l) const { DeleteRenderLoop(l); }
    };
    std::unique_ptr<RenderLoop, LoopDeleter> loop;
    ShadowCullData shadowCull;
};

TEST_F(ForwardLoopShadowTest, AReceiverOfTheMainLightGetsItsMapOnlyWhenTheMapSurvivesPreparation)
{
    struct Case
    {
        const char* name;
        bool receives;
        bool cached;
        bool withinRange;
        bool getsMap;
    };
    // The first case meets all conditions and the others break one each, so getsMap is true just
    // where receives, cached and withinRange all are.
    const Case cases[] = {
        {"receiver, cached map", true, true, true, true},
        {"renderer that receives no shadows", false, true, true, false},
        {"receiver beyond the shadow range", true, true, false, false},
        // Shadow maps are not rendered here: a map neither cached nor given a render is dropped.
        {"receiver, map neither cached nor rendered", true, false, true, false},
    };
    Orvane::Material* lit = MakeMaterial(LitShader());
    Matrix4x4f mapMatrix;
    // The factor 7 cannot be confused with the identity's 1, so element (0, 0) alone tells whether
    // this map's matrix was set.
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
        // Kept equal to the radius squared, 3 * 3. The quad at z = 5 is at distance 0 from the
        // near centre and 495 from the far one.
        shadowCull.shadowCullSquareRadius = 9.0f;

        CullResults results;
        AddSun(results);
        RenderTexture* map =
            GetRenderBufferManager().GetTempBuffer(32, 32, kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
        ShadowCachingData data;
        data.shadowMap = map;
        data.shadowMatrices[0] = mapMatrix;
        // The cache takes the map in one branch; in the other the buffer is returned straight
        // away, so the light has no map to find.
        if (c.cached)
            StoreShadowMapInCache(camera->GetShadowMapCache(), data, 4242);
        else
            GetRenderBufferManager().ReleaseTempBuffer(map);

        DrawList(results);
        // The object is drawn in all cases; what varies is whether it is drawn with the map.
        EXPECT_EQ(renderers.back()->draws, 1) << c.name;
        EXPECT_EQ(World2Shadow().Get(0, 0), c.getsMap ? 7.0f : 1.0f) << c.name;
        // Whatever the pass was given, the loop leaves the no-shadow keywords behind.
        EXPECT_TRUE(GetDefaultPassContext().keywords.IsEnabled(kKeywordShadowsOff)) << c.name;
        EXPECT_FALSE(GetDefaultPassContext().keywords.IsEnabled(kKeywordShadowsScreen)) << c.name;
    }
}

TEST_F(ForwardLoopShadowTest, TheTransparentListNeverLooksForShadows)
{
    Orvane::Material* lit = MakeMaterial(LitShader());
    AddNode({lit}, 5.0f);
    // Range is ruled out as a reason for the missing map, which leaves the stage as the one thing
    // under test.
    shadowCull.useSphereCulling = false;
    CullResults results;
    AddSun(results);
    ShadowCachingData data;
    data.shadowMatrices[0].SetScale(Vector3f(7.0f, 7.0f, 7.0f));
    data.shadowMap =
        GetRenderBufferManager().GetTempBuffer(32, 32, kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    StoreShadowMapInCache(camera->GetShadowMapCache(), data, 4242);
    ResetWorld2Shadow();
    // Passing false selects the transparent stage. The receiver is still drawn once, but the
    // matrix stays at 1 although a map with scale 7 is cached for the light.
    DrawList(results, false);
    EXPECT_EQ(renderers.back()->draws, 1);
    EXPECT_EQ(World2Shadow().Get(0, 0), 1.0f);
}
} // namespace
} // namespace scenepasstests
