// The script faces of lighting: a light's enumerations refused out of range with nothing
// changed, writes that give the light its own parameter block, the light search by type and
// layer, the baked probes' count check, the lightmap settings' mode and list, and realtime GI
// with and without a runtime (clamps and argument checks holding either way; terrain rectangles
// normalised by the alphamap size).
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/CommandBuffer.h"
#include "scripting-api/DynamicGI.h"
#include "scripting-api/LightRef.h"
#include "scripting-api/LightmapSettings.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace lightingscripttests
{
using OrvaneEngine::DynamicGI;
using OrvaneEngine::FaceOf;
using OrvaneEngine::LightEvent;
using OrvaneEngine::LightRef;
using OrvaneEngine::LightShadows;
using OrvaneEngine::LightType;
using ScriptingApiTesting::ScriptExceptionRaisedBy;
using ScriptLightmapSettings = OrvaneEngine::LightmapSettings;
using OrvaneEngine::Rendering::SphericalHarmonicsL2;

// A realtime GI runtime that writes down what it is asked.
class RecordingEnlighten : public IEnlighten
{
public:
    void FastUpdateEmissive(const Renderer& renderer, const ColorRGBAf& color) override
    {
        calls.push_back("emissive " + std::to_string(renderer.GetInstanceID() == expectedRenderer) + " " +
                        std::to_string(color.g));
    }
    void ScheduleMaterialUpdate(const Renderer& renderer) override
    {
        calls.push_back("material " + std::to_string(renderer.GetInstanceID() == expectedRenderer));
    }
    void ScheduleTerrainMaterialUpdate(const Terrain&, const Rectf& rect) override { rects.push_back(rect); }
    void ScheduleEnvironmentUpdate() override { calls.push_back("environment"); }
    bool GetSynchronousMode() const override { return synchronous; }
    void SetSynchronousMode(bool value) override { synchronous = value; }

    std::vector<std::string> calls;
    std::vector<Rectf> rects;
    int expectedRenderer = 0;
    bool synchronous = false;
};

class LightingScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        m_Settings = ObjectTransferTesting::Produce<::LightmapSettings>();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Settings);
    }
    void TearDown() override
    {
        SetIEnlighten(nullptr);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        DestroySingleObject(m_Settings);
        ScriptingApiTest::TearDown();
    }
    ::Light& MakeLight(const char* name)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "Light", nullptr);
        return *go.QueryComponent<::Light>();
    }
    ::Terrain& MakeTerrain(TerrainData* data)
    {
        Orvane::GameObject& go = CreateGameObject("terrain", "Transform", "Terrain", nullptr);
        ::Terrain& terrain = *go.QueryComponent<::Terrain>();
        terrain.SetTerrainData(data);
        return terrain;
    }
    template<class T>
    static T& Produce()
    {
        return *static_cast<T*>(Object::Produce(T::kClassID, 0, kMemDefault, kCreateObjectDefault));
    }

    ::LightmapSettings* m_Settings = nullptr;
};

// Out-of-range enumerations raise and leave the light as it was; values in range go through.
TEST_F(LightingScriptTest, LightEnumerationsOutOfRangeRaiseAndChangeNothing)
{
    const LightRef light = LightRef::From(&MakeLight("light"));
    light.set_type(LightType::Spot);
    light.set_shadows(LightShadows::Hard);
    light.set_renderMode(OrvaneEngine::LightRenderMode::ForcePixel);
    const struct Case
    {
        const char* what;
        std::function<void()> write;
        std::string raised;
    } cases[] = {
        {"shadows 3", [&] { light.set_shadows(static_cast<LightShadows>(3)); },
         "ArgumentException: Invalid value for shadows"},
        {"shadows -1", [&] { light.set_shadows(static_cast<LightShadows>(-1)); },
         "ArgumentException: Invalid value for shadows"},
        {"render mode 3", [&] { light.set_renderMode(static_cast<OrvaneEngine::LightRenderMode>(3)); },
         "ArgumentException: Invalid value for renderMode"},
        {"type 4", [&] { light.set_type(static_cast<LightType>(4)); }, "ArgumentException: Invalid value for type"},
        {"light event 4", [&] { light.RemoveCommandBuffers(static_cast<LightEvent>(4)); },
         "ArgumentException: Invalid value for light event"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ScriptExceptionRaisedBy(c.write), c.raised) << c.what;
        EXPECT_EQ(light.get_shadows(), LightShadows::Hard) << c.what;
        EXPECT_EQ(light.get_renderMode(), OrvaneEngine::LightRenderMode::ForcePixel) << c.what;
        EXPECT_EQ(light.get_type(), LightType::Spot) << c.what;
    }
    light.set_shadows(LightShadows::Soft);
    EXPECT_EQ(light.Native().GetLightData().m_Shadows.m_Type, kShadowSoft);
}

// Culling results may hold the block the light had: every write lands in a block of the light's
// own, and the held one keeps the old values.
TEST_F(LightingScriptTest, WritesGoIntoTheLightsOwnBlockAndSpotValuesAreRecomputed)
{
    ::Light& native = MakeLight("light");
    const LightRef light = LightRef::From(&native);
    const struct Case
    {
        const char* what;
        std::function<void()> write;
        std::function<bool(const SharedLightData&)> changed;
    } cases[] = {
        {"shadow strength", [&] { light.set_shadowStrength(0.25f); },
         [](const SharedLightData& d) { return d.m_Shadows.m_Strength == 0.25f; }},
        {"shadow bias", [&] { light.set_shadowBias(0.5f); },
         [](const SharedLightData& d) { return d.m_Shadows.m_Bias == 0.5f; }},
        {"normal bias", [&] { light.set_shadowNormalBias(1.5f); },
         [](const SharedLightData& d) { return d.m_Shadows.m_NormalBias == 1.5f; }},
        {"near plane", [&] { light.set_shadowNearPlane(0.7f); },
         [](const SharedLightData& d) { return d.m_Shadows.m_NearPlane == 0.7f; }},
        {"culling mask", [&] { light.set_cullingMask(8); },
         [](const SharedLightData& d) { return d.m_CullingMask == 8u; }},
        {"range", [&] { light.set_range(3.0f); }, [](const SharedLightData& d) { return d.m_Range == 3.0f; }},
        {"cookie size", [&] { light.set_cookieSize(2.0f); },
         [](const SharedLightData& d) { return d.m_CookieSize == 2.0f; }},
        {"spot angle", [&] { light.set_spotAngle(90.0f); },
         // The derived cotangent of half the angle follows: cot 45° = 1.
         [](const SharedLightData& d)
         { return d.m_SpotAngle == 90.0f && std::fabs(d.m_CotanHalfSpotAngle - 1.0f) < 1e-5f; }},
    };
    for (const Case& c : cases)
    {
        const SharedLightData* held = &native.GetLightData();
        held->AddRef();
        c.write();
        EXPECT_NE(&native.GetLightData(), held) << c.what;
        EXPECT_TRUE(c.changed(native.GetLightData())) << c.what;
        EXPECT_FALSE(c.changed(*held)) << c.what << ": the held block kept its value";
        held->Release(kMemDefault);
    }
    light.set_attenuate(false);
    EXPECT_TRUE(light.get_attenuate());
    light.set_shadowConstantBias(3.0f);
    EXPECT_EQ(light.get_shadowConstantBias(), 0.0f);
}

TEST_F(LightingScriptTest, LightsAreFoundByTypeAndLayerBit)
{
    ::Light& point = MakeLight("point");
    ::Light& sun = MakeLight("sun");
    LightRef::From(&point).set_type(LightType::Point);
    LightRef::From(&sun).set_type(LightType::Directional);
    LightRef::From(&sun).set_cullingMask(1 << 3);
    const struct Case
    {
        LightType type;
        int layer;
        std::vector<const ::Light*> found;
    } cases[] = {
        {LightType::Point, 0, {&point}}, {LightType::Directional, 3, {&sun}}, {LightType::Directional, 0, {}},
        {LightType::Spot, 3, {}},        {LightType::Point, 31, {&point}},    {LightType::Point, 40, {}},
        {LightType::Point, -1, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<const ::Light*> found;
        for (const LightRef& light : LightRef::GetLights(c.type, c.layer))
            found.push_back(&light.Native());
        EXPECT_EQ(found, c.found) << static_cast<int>(c.type) << " layer " << c.layer;
    }
}

TEST_F(LightingScriptTest, CommandBuffersOfALightAreCountedOverItsEvents)
{
    const LightRef light = LightRef::From(&MakeLight("light"));
    ScriptRef<OrvaneEngine::Rendering::CommandBuffer> buffer = Scripting::New<OrvaneEngine::Rendering::CommandBuffer>();
    light.AddCommandBuffer(LightEvent::BeforeShadowMap, buffer.Get());
    light.AddCommandBuffer(LightEvent::AfterScreenspaceMask, buffer.Get());
    EXPECT_EQ(light.get_commandBufferCount(), 2);
    const auto listed = light.GetCommandBuffers(LightEvent::AfterScreenspaceMask);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->NativePtr(), buffer->NativePtr()) << "a new script buffer over the same engine buffer";
    light.RemoveCommandBuffer(LightEvent::BeforeShadowMap, buffer.Get());
    EXPECT_EQ(light.get_commandBufferCount(), 1);
    light.RemoveAllCommandBuffers();
    EXPECT_EQ(light.get_commandBufferCount(), 0);
}

TEST_F(LightingScriptTest, BakedProbesNeedOnePerProbeAndTheInterpolationNeedsAProbeSet)
{
    ::LightProbes& native = Produce<::LightProbes>();
    native.GetData().m_Positions.assign(3, Vector3f(0, 0, 0));
    const auto probes = OrvaneEngine::LightProbesRef::From(&native);
    EXPECT_EQ(probes.get_count(), 3);
    EXPECT_EQ(probes.get_positions().size(), 3u);
    EXPECT_TRUE(probes.get_coefficients().empty());

    SphericalHarmonicsL2 lit;
    lit.coefficients[26] = 0.5f;
    for (const size_t count : {size_t(4), size_t(2), size_t(0)})
        EXPECT_EQ(
            ScriptExceptionRaisedBy([&] { probes.set_bakedProbes(std::vector<SphericalHarmonicsL2>(count, lit)); }),
            "ArgumentException: Coefficients array must have the same amount of elements as the probe count.")
            << count;
    EXPECT_TRUE(native.GetBakedCoefficients().empty()) << "nothing was taken";
    probes.set_bakedProbes(std::vector<SphericalHarmonicsL2>(3, lit));
    ASSERT_EQ(probes.get_bakedProbes().size(), 3u);
    EXPECT_EQ(probes.get_bakedProbes()[2].coefficients[26], 0.5f) << "copied float for float";

    // No probe set in the settings: the result is left as it was; with one (no cells) it is zeroed.
    SphericalHarmonicsL2 result = lit;
    OrvaneEngine::LightProbesRef::GetInterpolatedProbe(OrvaneEngine::Vector3(0, 0, 0), OrvaneEngine::RendererRef(),
                                                       result);
    EXPECT_EQ(result.coefficients[26], 0.5f);
    ScriptLightmapSettings::set_lightProbes(probes);
    EXPECT_TRUE(ScriptLightmapSettings::get_lightProbes() == probes);
    OrvaneEngine::LightProbesRef::GetInterpolatedProbe(OrvaneEngine::Vector3(0, 0, 0), OrvaneEngine::RendererRef(),
                                                       result);
    EXPECT_EQ(result.coefficients[26], 0.0f);
    DestroySingleObject(&native);
}

TEST_F(LightingScriptTest, TheLightmapsModeIsCheckedAndTheListKeepsItsTexturesByIdentity)
{
    ScriptLightmapSettings::set_lightmapsMode(OrvaneEngine::LightmapsMode::SeparateDirectional);
    for (const int refused : {3, -1})
    {
        EXPECT_EQ(
            ScriptExceptionRaisedBy(
                [&] { ScriptLightmapSettings::set_lightmapsMode(static_cast<OrvaneEngine::LightmapsMode>(refused)); }),
            "ArgumentException: Invalid value for lightmaps mode")
            << refused;
        EXPECT_EQ(m_Settings->GetLightmapsMode(), 2) << refused;
    }

    ::Texture2D& far = Produce<::Texture2D>();
    ::Texture2D& near = Produce<::Texture2D>();
    std::vector<OrvaneEngine::LightmapData> maps(2);
    maps[0].set_lightmapFar(&far);
    maps[0].set_lightmapNear(&near);
    maps[1].set_lightmapFar(&near);
    ScriptLightmapSettings::set_lightmaps(maps);
    ASSERT_EQ(m_Settings->GetLightmaps().size(), 2u);
    EXPECT_EQ(m_Settings->GetLightmaps()[0].m_IndirectLightmap.GetInstanceID(), near.GetInstanceID());
    DestroySingleObject(&near);
    const std::vector<OrvaneEngine::LightmapData> read = ScriptLightmapSettings::get_lightmaps();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].get_lightmapFar(), &far);
    EXPECT_EQ(read[0].get_lightmapNear(), nullptr) << "a destroyed texture reads as none";
    EXPECT_EQ(read[1].get_lightmapNear(), nullptr);
    DestroySingleObject(&far);

    DynamicGI::set_indirectScale(3.0f);
    ScriptLightmapSettings::Reset();
    EXPECT_EQ(ScriptLightmapSettings::get_lightmapsMode(), OrvaneEngine::LightmapsMode::CombinedDirectional);
    EXPECT_EQ(DynamicGI::get_indirectScale(), 1.0f);
    EXPECT_EQ(m_Settings->GetLightmaps().size(), 2u) << "the lightmaps stay";
}

TEST_F(LightingScriptTest, TheIndirectScaleIsClampedToFiveWithAWarning)
{
    const struct Case
    {
        float set;
        float read;
        bool warned;
    } cases[] = {{7.0f, 5.0f, true},
                 {-1.0f, 0.0f, true},
                 {2.5f, 2.5f, false},
                 {5.0f, 5.0f, false},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f, true}};
    for (const Case& c : cases)
    {
        CapturedLog log;
        DynamicGI::set_indirectScale(c.set);
        EXPECT_EQ(DynamicGI::get_indirectScale(), c.read) << c.set;
        EXPECT_EQ(log.Contains("Clamping DynamicGI.indirectScale to 0-5 range, was set to "), c.warned) << c.set;
    }
    CapturedLog log;
    DynamicGI::set_indirectScale(7.0f);
    EXPECT_TRUE(log.Contains("Clamping DynamicGI.indirectScale to 0-5 range, was set to 7.000000.")) << log.Text();
    DynamicGI::set_updateThreshold(0.25f);
    EXPECT_EQ(m_Settings->GetGISettings().m_TemporalCoherenceThreshold, 0.25f);
}

// With no runtime nothing is scheduled and the flag reads false, but the terrain checks hold;
// with one, the rectangle is the alphamap texels over the alphamap size.
TEST_F(LightingScriptTest, RealtimeGIChecksItsArgumentsAndNormalisesTerrainRectangles)
{
    TerrainData& data = Produce<TerrainData>();
    ::Terrain& terrain = MakeTerrain(&data);
    ::Terrain& bare = MakeTerrain(nullptr);
    Orvane::GameObject& go = CreateGameObject("mesh", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    const auto renderer = OrvaneEngine::RendererRef::From(go.QueryComponent<::Renderer>());

    DynamicGI::set_synchronousMode(true);
    EXPECT_FALSE(DynamicGI::get_synchronousMode()) << "no runtime";
    DynamicGI::UpdateMaterials(&terrain, 0, 0, 256, 256);
    DynamicGI::UpdateMaterials(renderer);
    DynamicGI::UpdateEnvironment();

    RecordingEnlighten runtime;
    runtime.expectedRenderer = renderer.GetInstanceID();
    for (const bool installed : {false, true})
    {
        SetIEnlighten(installed ? &runtime : nullptr);
        EXPECT_EQ(
            ScriptExceptionRaisedBy([&] { DynamicGI::UpdateMaterials(nullptr); }).rfind("ArgumentNullException", 0), 0u)
            << installed;
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { DynamicGI::UpdateMaterials(&bare, 0, 0, 1, 1); })
                      .rfind("ArgumentException: ", 0),
                  0u)
            << installed;
    }
    EXPECT_TRUE(runtime.rects.empty()) << "refused calls schedule nothing";

    const struct Case
    {
        int resolution, x, y, width, height;
        Rectf expected;
    } cases[] = {
        {512, 0, 0, 256, 256, Rectf(0.0f, 0.0f, 0.5f, 0.5f)},
        {512, 128, 384, 64, 128, Rectf(0.25f, 0.75f, 0.125f, 0.25f)},
        // The resolution is clamped to 2048 by the splat database.
        {4096, 1024, 0, 2048, 512, Rectf(0.5f, 0.0f, 1.0f, 0.25f)},
    };
    for (const Case& c : cases)
    {
        data.GetSplatDatabase().SetAlphamapResolution(c.resolution);
        runtime.rects.clear();
        DynamicGI::UpdateMaterials(&terrain, c.x, c.y, c.width, c.height);
        ASSERT_EQ(runtime.rects.size(), 1u);
        EXPECT_EQ(runtime.rects[0], c.expected) << c.resolution << " " << c.x;
    }
    runtime.rects.clear();
    DynamicGI::UpdateMaterials(&terrain);
    ASSERT_EQ(runtime.rects.size(), 1u);
    EXPECT_EQ(runtime.rects[0], Rectf(0.0f, 0.0f, 1.0f, 1.0f));

    DynamicGI::UpdateMaterials(renderer);
    DynamicGI::SetEmissive(renderer, OrvaneEngine::Color(0, 0.5f, 0, 1));
    DynamicGI::UpdateEnvironment();
    DynamicGI::set_synchronousMode(true);
    EXPECT_TRUE(DynamicGI::get_synchronousMode());
    EXPECT_EQ(runtime.calls, (std::vector<std::string>{"material 1", "emissive 1 0.500000", "environment"}));
    EXPECT_FALSE(OrvaneEngineInternal::GIDebugVisualisation::get_cycleMode());
    DestroySingleObject(&data);
}
} // namespace lightingscripttests
