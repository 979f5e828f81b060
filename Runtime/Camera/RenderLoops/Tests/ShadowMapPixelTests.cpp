// Shadow maps on Mesa: a square caster over a ground quad, culled by the camera, prepared and
// rendered by the shadow code, then the ground drawn with a receiver that samples the map.
// Each pixel is compared with the analytic shadow (the caster swept along the light onto the
// ground); pixels within a shadow-map texel (plus a screen pixel) of the edge may go either way.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/PersistentShadowMaps.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/RenderLoops/Tests/ScenePassFixture.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace scenepasstests
{
namespace
{
using Pixel = RealGfxDeviceGLES::Pixel;

// The ground's receiving pass: world position to the fragment, which writes white where lit;
// more passes may follow it.
std::string ReceiverShader(const std::string& declarations, const std::string& lit, const std::string& more = "")
{
    return R"(Shader "Test/ShadowReceiver" { SubShader { )" +
           LoopTesting::WorldPositionPass("ZTest Always ZWrite Off Cull Off", declarations,
                                          "highp float lit = " + lit + "; color = vec4(lit, lit, lit, 1.0);") +
           more + " } }\n";
}

// A caster pass writing depth only, or (point lights) the distance to the light over its range.
std::string CasterShader(bool distance)
{
    const std::string body = distance ? "color = vec4(length(wpos - _LightPositionRange.xyz) * _LightPositionRange.w);"
                                      : "color = vec4(1.0);";
    return R"(Shader "Test/ShadowCaster" { SubShader { )" +
           LoopTesting::WorldPositionPass(R"(Tags { "LightMode" = "ShadowCaster" } ZWrite On ZTest LEqual Cull Off)",
                                          "uniform highp vec4 _LightPositionRange;\n", body) +
           " } }\n";
}

const char* const kDepthDeclarations = "uniform highp mat4 _World2Shadow;\n"
                                       "uniform highp sampler2DShadow _ShadowMapTexture;\n";
const char* const kDepthLookup = "texture(_ShadowMapTexture, (_World2Shadow * vec4(wpos, 1.0)).xyz)";
const char* const kSpotLookup = "textureProj(_ShadowMapTexture, _World2Shadow * vec4(wpos, 1.0))";
const char* const kCubeDeclarations = "uniform highp vec4 _LightPositionRange;\n"
                                      "uniform highp samplerCube _ShadowMapTexture;\n";
const char* const kCubeLookup = "(length(wpos - _LightPositionRange.xyz) * _LightPositionRange.w * 0.97 <= "
                                "texture(_ShadowMapTexture, wpos - _LightPositionRange.xyz).r ? 1.0 : 0.0)";
// Two cascades: the first up to its far split, the second beyond.
const char* const kCascadeDeclarations = "uniform highp mat4 _World2Shadow;\n"
                                         "uniform highp mat4 _World2Shadow1;\n"
                                         "uniform highp vec4 _LightSplitsFar;\n"
                                         "uniform highp sampler2DShadow _ShadowMapTexture;\n";
const char* const kCascadeLookup =
    "texture(_ShadowMapTexture, ((wpos.z < _LightSplitsFar.x ? _World2Shadow : _World2Shadow1) * "
    "vec4(wpos, 1.0)).xyz)";

// One receiving variant of a forward base pass: white where the lit expression says so.
std::string ReceiverVariant(const std::string& keywords, const std::string& declarations, const std::string& lit)
{
    return LoopTesting::WorldPositionSubProgram(keywords, declarations,
                                                "highp float lit = " + lit + "; color = vec4(lit, lit, lit, 1.0);");
}

// A forward receiver as a lit surface shader has it: unshadowed without keywords, the map
// itself with SHADOWS_SCREEN and SHADOWS_NATIVE, the collected screen texture with
// SHADOWS_SCREEN alone; a caster pass for the camera's depth texture.
std::string ForwardReceiverShader()
{
    const std::string native = R"(Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" })";
    const std::string screen = R"(Keywords { "SHADOWS_SCREEN" })";
    return R"(Shader "Test/ForwardShadowReceiver" { SubShader {
Pass { Tags { "LightMode" = "ForwardBase" } ZTest LEqual ZWrite On Cull Off
    Program "vp" { )" +
           ReceiverVariant("", "", "1.0") + ReceiverVariant(native, kDepthDeclarations, kDepthLookup) +
           ReceiverVariant(screen, "uniform highp sampler2D _ShadowMapTexture;\nuniform highp vec4 _ScreenParams;\n",
                           "texture(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r") +
           R"( }
    Program "fp" { SubProgram "gles3 " { "#version 300 es" } SubProgram "gles3 " { )" +
           native + R"( "#version 300 es" } SubProgram "gles3 " { )" + screen + R"( "#version 300 es" } } }
)" + CasterPass() +
           " } }\n";
}

// The camera looks along +z from the origin; the ground faces it 8 ahead.
constexpr float kGroundZ = 8.0f;

class ShadowMapPixelTest : public ScenePassTest
{
protected:
    void SetUp() override
    {
        ResetShadowCollectMaterialForTests();
        ScenePassTest::SetUp();
        if (!started)
            return;
        Orvane::DestroyRendererSceneForTests();
        StartQualitySettings();
        Level().shadows = 2;
        Level().shadowDistance = 20.0f;
        Level().shadowCascades = 1;
        Level().shadowProjection = 1;
        SetUseScreenSpaceShadows(false);
    }
    void TearDown() override
    {
        if (started)
        {
            ResetLightManagerForTests();
            Orvane::DestroyRendererSceneForTests();
            SetUseScreenSpaceShadows(false);
            camera->CleanupDepthTextures();
        }
        ResetShadowCollectMaterialForTests();
        ScenePassTest::TearDown();
    }

    // A quad of the scene facing the camera, centred there with half size `half`.
    QuadRenderer& AddQuad(Orvane::Material* material, const Vector3f& centre, float half, bool casts)
    {
        Matrix4x4f place;
        place.SetTranslate(centre);
        Matrix4x4f scale;
        scale.SetScale(Vector3f(half, half, 1.0f));
        return AddQuad(material, place * scale, casts);
    }
    QuadRenderer& AddQuad(Orvane::Material* material, const Matrix4x4f& placement, bool casts)
    {
        renderers.push_back(std::make_unique<QuadRenderer>(*gpu.device));
        QuadRenderer& quad = *renderers.back();
        quad.materials.push_back(PPtr<Orvane::Material>(material));
        quad.Place(placement);
        quad.SetShadowCastingMode(casts ? kShadowCastingOn : kShadowCastingOff);
        EXPECT_GE(Orvane::GetRendererScene().AddRenderer(&quad), 0);
        return quad;
    }
    // A horizontal quad at height y, local x along x and local y along z.
    static Matrix4x4f Horizontal(const Vector3f& centre, float halfX, float halfZ)
    {
        Matrix4x4f m;
        m.SetIdentity();
        m.Get(0, 0) = halfX;
        m.Get(1, 1) = 0.0f;
        m.Get(2, 1) = halfZ;
        m.Get(2, 2) = 1.0f;
        m.SetPosition(centre);
        return m;
    }

    // The collect scene: the collect shader registered, the ground receiving through
    // receiverShader (which also draws it into the depth texture), and the square caster in the
    // shadow map only, under a sun tilted in x and y with hard shadows.
    struct CollectScene
    {
        Orvane::Material* receiver;
        QuadRenderer* ground;
        SharedLightData* sun;
    };
    CollectScene AddCollectScene(const std::string& receiverShader)
    {
        Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource("Internal-PrePassCollectShadows.shader")),
                 "Hidden/Internal-PrePassCollectShadows");
        CollectScene scene;
        scene.receiver = MakeMaterial(receiverShader);
        scene.ground = &AddQuad(scene.receiver, Vector3f(0, 0, kGroundZ), 6.0f, false);
        // Only in the shadow map, so the depth texture holds the ground alone.
        AddQuad(MakeMaterial(CasterShader(false)), Vector3f(0.5f, -0.25f, 5.0f), 1.0f, true)
            .SetShadowCastingMode(kShadowCastingShadowsOnly);
        scene.sun = &AddLight(kLightDirectional, kShadowHard, Vector3f(0, 0, 0), kCollectSun);
        return scene;
    }
    static constexpr Vector3f kCollectSun = Vector3f(0.3f, 0.2f, 1.0f);

    // A light of the manager placed at position, its forward axis along direction.
    SharedLightData& AddLight(int type, int shadows, const Vector3f& position, const Vector3f& direction,
                              float range = 30.0f, float spotAngle = 90.0f)
    {
        SharedLightData* light = ORVANE_NEW(SharedLightData, kMemDefault)();
        light->m_Type = type;
        light->m_Range = range;
        light->m_SpotAngle = spotAngle;
        light->m_Shadows.m_Type = shadows;
        light->m_Shadows.m_Bias = 0.0f;
        light->m_Shadows.m_NormalBias = 0.0f;
        const Vector3f z = Normalize(direction);
        const Vector3f x = Normalize(Cross(std::fabs(z.y) > 0.9f ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0), z));
        const Vector3f y = Cross(z, x);
        light->SetLocalToWorld(Matrix4x4f().SetPositionAndOrthoNormalBasis(position, x, y, z));
        light->Precalc();
        GetLightManager().AddLight(light);
        light->Release(kMemDefault);
        return *light;
    }

    // Culls with the camera and renders the map of its first shadowed light.
    ShadowMapJobHeader* RenderMap(CullResults& results, const MinMaxAABB& receivers)
    {
        camera->Cull(results);
        SyncFenceCullResults(results);
        const ActiveLight* shadowed = nullptr;
        for (const ActiveLight& light : results.activeLights.lights)
            if (light.shadowedLight != nullptr)
                shadowed = &light;
        if (shadowed == nullptr)
            return nullptr;
        ShadowMapJobHeader* header = PrepareShadowMaps(results, *shadowed, receivers);
        if (header == nullptr)
            return nullptr;
        if (RenderShadowMaps(header, GetDefaultPassContext()) == nullptr)
        {
            header->Release(kMemTempJobAlloc);
            return nullptr;
        }
        return header;
    }

    // The ground drawn onto the screen with the receiver, the map bound as the light's.
    std::vector<Pixel> DrawGround(QuadRenderer& ground, Orvane::Material& receiver, const ShadowMapJobHeader& header)
    {
        GfxDevice& device = *gpu.device;
        ShaderPassContext& context = GetDefaultPassContext();
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        camera->SetupRender(context, 0);
        device.Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        const ShadowCachingData& data = header.result;
        SetBuiltinMatrix(device, "_World2Shadow", data.shadowMatrices[0]);
        SetCascadedShadowShaderParams(data.shadowMatrices, data.cascadeCount, data.splitDistances,
                                      data.splitSphereCentersAndSquaredRadii, context);
        const Vector3f& p = header.lightPosition;
        SetBuiltinVector(device, "_LightPositionRange", Vector4f(p.x, p.y, p.z, 1.0f / header.lightRange));
        receiver.SetTexture(Prismel::FastPropertyName("_ShadowMapTexture"), data.shadowMap);
        const ChannelAssigns* channels = receiver.SetPassSlow(0, context);
        EXPECT_NE(channels, nullptr);
        if (channels != nullptr)
        {
            RenderLoopStats stats;
            BatchRenderer batch(stats);
            batch.RenderSingle(ground, ground.GetTransformInfo(), 0, channels);
        }
        std::vector<Pixel> pixels = gpu.Read();
        Dump(pixels);
        return pixels;
    }

    // How far inside the collect scene's shadow a ground point lies (see ExpectShadow).
    static std::function<float(const Vector3f&)> CollectShadowDepth()
    {
        const Vector3f direction = kCollectSun;
        const float back = 3.0f / direction.z;
        return [=](const Vector3f& g)
        { return InsideSquare(g.x - direction.x * back, g.y - direction.y * back, 0.5f, -0.25f, 1.0f); };
    }

    // The forward loop on its own, once with the map itself and once with the screen texture
    // collected from it: culls, renders and reads the screen, hands the pixels to `check`, then
    // gives the camera's depth texture and maps back.
    void DrawForwardInBothShadowForms(const std::function<void(const std::vector<Pixel>&)>& check)
    {
        struct LoopDeleter
        {
            void operator()(RenderLoop* l) const { DeleteRenderLoop(l); }
        };
        for (bool screenSpace : {false, true})
        {
            SCOPED_TRACE(screenSpace ? "collected on screen" : "the map itself");
            SetUseScreenSpaceShadows(screenSpace);
            CullResults results;
            camera->Cull(results);
            SyncFenceCullResults(results);
            if (screenSpace)
            {
                camera->SetDepthTextureMode(1);
                camera->UpdateDepthTextures(results);
                ASSERT_NE(camera->GetDepthTexture(), nullptr);
            }
            std::unique_ptr<RenderLoop, LoopDeleter> loop(CreateRenderLoop(*camera));
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            camera->SetupRender(GetDefaultPassContext(), 0);
            gpu.device->Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
            DrawOpaqueForward(*loop, *camera, results, results.shadowCullData);
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            const std::vector<Pixel> pixels = gpu.Read();
            Dump(pixels);
            check(pixels);
            camera->CleanupDepthTextures();
            camera->SetDepthTextureMode(0);
            // The camera's render ends: its maps go back, so the next form renders its own.
            ClearShadowMapCache(camera->GetShadowMapCache());
        }
    }

    // With ORVANE_TEST_IMAGE_DIR set, the read-back goes to a raw RGBA file named after the test.
    static void Dump(const std::vector<Pixel>& pixels)
    {
        const char* folder = std::getenv("ORVANE_TEST_IMAGE_DIR");
        if (folder == nullptr || pixels.empty())
            return;
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& ch : test)
            if (ch == '/')
                ch = '_';
        const std::string name = std::string(folder) + "/" + test + ".rgba";
        if (FILE* file = std::fopen(name.c_str(), "wb"))
        {
            std::fwrite(pixels.data(), 4, pixels.size(), file);
            std::fclose(file);
        }
    }

    // The ground point seen through pixel (x, y) (rows from the bottom).
    static Vector3f GroundPoint(int x, int y)
    {
        const float t = std::tan(30.0f * 3.14159265f / 180.0f);
        const float u = (2.0f * (x + 0.5f) / kSize - 1.0f) * t;
        const float v = (2.0f * (y + 0.5f) / kSize - 1.0f) * t;
        return Vector3f(u, v, 1.0f) * kGroundZ;
    }

    // Each pixel against the analytic shadow: `depth` is how far inside (positive) or outside
    // the shadow the ground point lies, in world units; `margin` the width that may go either way.
    void ExpectShadow(const std::vector<Pixel>& pixels, const std::function<float(const Vector3f&)>& depth,
                      float margin, int minimumShadowed)
    {
        ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
        int shadowed = 0;
        int lit = 0;
        int wrong = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const float d = depth(GroundPoint(x, y));
                const Pixel& p = RealGfxDeviceGLES::At(pixels, x, y);
                const bool dark = p[0] < 128;
                if (std::fabs(d) <= margin)
                    continue;
                const bool expectDark = d > 0.0f;
                (expectDark ? shadowed : lit) += 1;
                if (dark != expectDark && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " " << RealGfxDeviceGLES::Text(p) << " expected "
                                  << (expectDark ? "shadow" : "light") << " (depth " << d << ")";
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GE(shadowed, minimumShadowed);
        EXPECT_GE(lit, 100);
    }

    // The footprint of one screen pixel on the ground.
    static float PixelOnGround() { return 2.0f * kGroundZ * std::tan(30.0f * 3.14159265f / 180.0f) / kSize; }

    // For a light at a point: how far inside the shadow of the square caster (centre, half) at
    // depth 5 a ground point lies, found where the ray from the light through it meets the
    // caster's plane and scaled back to the ground.
    static std::function<float(const Vector3f&)> LocalLightShadow(const Vector3f& light, float cx, float cy, float half)
    {
        const float toCaster = (5.0f - light.z) / (kGroundZ - light.z);
        return [=](const Vector3f& g)
        {
            const Vector3f q = light + (g - light) * toCaster;
            return InsideSquare(q.x, q.y, cx, cy, half) / toCaster;
        };
    }

    // How far p lies inside the square (centre, half) in x and y: negative outside.
    static float InsideSquare(float x, float y, float cx, float cy, float half)
    {
        return std::min(half - std::fabs(x - cx), half - std::fabs(y - cy));
    }
};

// A square caster 3 in front of the ground under a sun tilted in x and y.
struct DirectionalCase
{
    const char* name;
    int shadows;
    int projection;
};

class DirectionalShadowPixelTest : public ShadowMapPixelTest, public ::testing::WithParamInterface<DirectionalCase>
{
};

TEST_P(DirectionalShadowPixelTest, TheCastersShadowLiesWithinATexelOfItsSilhouette)
{
    if (!started)
        return;
    const DirectionalCase& c = GetParam();
    Level().shadowProjection = c.projection;
    Orvane::Material* receiver = MakeMaterial(ReceiverShader(kDepthDeclarations, kDepthLookup));
    Orvane::Material* caster = MakeMaterial(CasterShader(false));
    QuadRenderer& ground = AddQuad(receiver, Vector3f(0, 0, kGroundZ), 6.0f, false);
    AddQuad(caster, Vector3f(0.5f, -0.25f, 5.0f), 1.0f, true);
    const Vector3f direction(0.3f, 0.2f, 1.0f);
    AddLight(kLightDirectional, c.shadows, Vector3f(0, 0, 0), direction);

    CullResults results;
    MinMaxAABB receivers(ground.GetTransformInfo().worldAABB);
    ShadowMapJobHeader* header = RenderMap(results, receivers);
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(header->cascades[0].enabled);
    EXPECT_EQ(header->shadowMapFormat, GetGraphicsCaps().hasNativeShadow ? kRTFormatShadowMap : kRTFormatDepth);
    const float texel = std::max(header->cascades[0].texelSizeX, header->cascades[0].texelSizeY);
    const std::vector<Pixel> pixels = DrawGround(ground, *receiver, *header);
    // Back along the light from the ground to the caster's plane, 3 nearer the camera.
    const float back = 3.0f / direction.z;
    ExpectShadow(
        pixels,
        [&](const Vector3f& g)
        { return InsideSquare(g.x - direction.x * back, g.y - direction.y * back, 0.5f, -0.25f, 1.0f); },
        texel + PixelOnGround(), 40);
    header->Release(kMemTempJobAlloc);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DirectionalShadowPixelTest,
                         ::testing::Values(DirectionalCase{"hard, stable fit", kShadowHard, 1},
                                           DirectionalCase{"soft, stable fit", kShadowSoft, 1},
                                           DirectionalCase{"hard, close fit", kShadowHard, 0}),
                         [](const ::testing::TestParamInfo<DirectionalCase>& info)
                         {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The forward loop on its own: the camera's culling finds the caster and the receiver, and
// the loop renders the map, binds it (or the screen texture collected from it) with the shadow
// keywords for the receiver's base pass, and the ground comes out shadowed where the caster's
// shadow falls, in either form.
TEST_F(ShadowMapPixelTest, TheForwardLoopShadowsItsReceiversWithTheMapOrItsCollectedScreenTexture)
{
    if (!started)
        return;
    AddCollectScene(ForwardReceiverShader());
    const auto inside = CollectShadowDepth();
    DrawForwardInBothShadowForms(
        [&](const std::vector<Pixel>& pixels)
        {
            ExpectShadow(pixels, inside, 0.05f + PixelOnGround(), 40);
            EXPECT_FALSE(GetDefaultPassContext().keywords.IsEnabled(kKeywordShadowsScreen)) << "keywords put back";
        });
}

// The samples' lit surface on a realtime lightmap under the sun's shadow, in either form (the
// map itself, the collected screen texture): the forward loop picks the surface's variant for
// the realtime lightmap with the shadow. In the caster's shadow only the lightmap's blue remains;
// outside it the sun's white is added to it.
TEST_F(ShadowMapPixelTest, ARealtimeLightmappedSurfaceKeepsItsIndirectLightInTheMainLightsShadow)
{
    if (!started)
        return;
    auto* settings = ObjectTransferTesting::Produce<LightmapSettings>();
    settings->Reset();
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
    auto* lightmap =
        static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    lightmap->Reset();
    lightmap->InitTexture(1, 1, kTexFormatRGBA32, 0, 1, -1, 0);
    ImageReference image;
    ASSERT_TRUE(lightmap->GetWriteImageReference(&image, 0, 0));
    const uint8_t texel[4] = {0, 0, 40, 128};
    std::memcpy(image.GetRowPtr(0), texel, sizeof(texel));
    lightmap->Apply(false, false);
    const RealtimeLightmapIDData atlas = {lightmap->GetTextureID(), TextureID(), TextureID()};
    settings->SetDynamicGILightmapTextures(&atlas, 1);
    const Vector4f decode = settings->GetRealtimeLightmapDecodeValues();
    const float blue = std::min(255.0f, texel[2] * decode.x * std::pow(texel[3] / 255.0f, decode.y));
    ASSERT_GT(blue, 60.0f) << "the indirect light must show for the test to mean anything";
    ASSERT_LT(blue, 200.0f);

    Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource("Internal-PrePassCollectShadows.shader")),
             "Hidden/Internal-PrePassCollectShadows");
    renderers.push_back(std::make_unique<LitQuadRenderer>(*gpu.device));
    QuadRenderer& ground = *renderers.back();
    ground.materials.push_back(
        PPtr<Orvane::Material>(MakeMaterial(ShaderTesting::ReadBuiltinShaderSource("Sample-Lit.shader"))));
    Matrix4x4f place;
    place.SetTranslate(Vector3f(0, 0, kGroundZ));
    Matrix4x4f scale;
    scale.SetScale(Vector3f(6.0f, 6.0f, 1.0f));
    ground.Place(place * scale);
    ground.SetShadowCastingMode(kShadowCastingOff);
    ground.SetLightmapIndexIntNoDirty(0, kDynamicLightmap);
    ground.SetLightmapSTNoDirty(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), kDynamicLightmap);
    EXPECT_GE(Orvane::GetRendererScene().AddRenderer(&ground), 0);
    AddQuad(MakeMaterial(CasterShader(false)), Vector3f(0.5f, -0.25f, 5.0f), 1.0f, true)
        .SetShadowCastingMode(kShadowCastingShadowsOnly);
    AddLight(kLightDirectional, kShadowHard, Vector3f(0, 0, 0), kCollectSun);
    const auto inside = CollectShadowDepth();
    DrawForwardInBothShadowForms(
        [&](const std::vector<Pixel>& pixels)
        {
            // Red is the sun's alone: dark in the shadow, lit outside it. Away from the shadow's
            // edge, where the filtering blends the two, blue is the lightmap's alone in the
            // shadow and has the sun's added outside it.
            ExpectShadow(pixels, inside, 0.05f + PixelOnGround(), 40);
            int shadowed = 0, lit = 0, wrong = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    const float d = inside(GroundPoint(x, y));
                    const Pixel& p = RealGfxDeviceGLES::At(pixels, x, y);
                    if (d > 0.3f)
                    {
                        ++shadowed;
                        if ((std::abs(p[2] - blue) > 3.0f || p[0] > 3) && ++wrong <= 5)
                            ADD_FAILURE() << "in the shadow " << x << "," << y << " " << RealGfxDeviceGLES::Text(p)
                                          << ": the lightmap's blue alone";
                    }
                    else if (d < -0.3f)
                    {
                        ++lit;
                        if (p[2] < std::min(255.0f, blue + 100.0f) && ++wrong <= 5)
                            ADD_FAILURE() << "in the light " << x << "," << y << " " << RealGfxDeviceGLES::Text(p)
                                          << ": the sun on top of the lightmap's blue";
                    }
                }
            EXPECT_EQ(wrong, 0);
            EXPECT_GE(shadowed, 40);
            EXPECT_GE(lit, 100);
        });
    settings->SetDynamicGILightmapTextures(nullptr, 0);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
    DestroySingleObject(lightmap);
}

namespace
{
// What a light's command buffers saw: the event and the render target active when it ran.
std::vector<std::pair<int, RenderTexture*>> s_LightEvents;
void RecordLightEvent(int event)
{
    s_LightEvents.emplace_back(event, RenderTexture::GetActive());
}
} // namespace

// The light's four events: 0 and 1 around its map (with the map as the target), 2 and 3
// around the screen-space mask collected from it (with the mask as the target), in order.
TEST_F(ShadowMapPixelTest, ALightsCommandBuffersRunAroundItsMapAndItsScreenMask)
{
    if (!started)
        return;
    SetUseScreenSpaceShadows(true);
    const CollectScene scene = AddCollectScene(ReceiverShader(kDepthDeclarations, kDepthLookup, CasterPass()));
    SharedLightData& sun = *scene.sun;
    // Added in reverse, so the order seen is the events' and not the buffers'.
    for (int event = 3; event >= 0; --event)
    {
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create();
        buffer->AddIssuePluginEvent(&RecordLightEvent, event);
        sun.m_RenderEvents.AddCommandBuffer(event, buffer);
        buffer->Release(RenderingCommandBuffer::kMemLabel);
    }
    s_LightEvents.clear();

    CullResults results;
    MinMaxAABB receivers(scene.ground->GetTransformInfo().worldAABB);
    ShadowMapJobHeader* header = RenderMap(results, receivers);
    ASSERT_NE(header, nullptr);
    RenderTexture* map = header->result.shadowMap;
    camera->SetDepthTextureMode(1);
    camera->UpdateDepthTextures(results);
    ShaderPassContext& context = GetDefaultPassContext();
    camera->SetupRender(context, 0);
    RenderTexture* mask = ComputeScreenSpaceShadowMap(*camera, sun, map, kShadowHard, context);
    ASSERT_NE(mask, nullptr);
    const std::vector<std::pair<int, RenderTexture*>> expected = {{0, map}, {1, map}, {2, mask}, {3, mask}};
    EXPECT_EQ(s_LightEvents, expected);
    sun.m_RenderEvents.RemoveAllCommandBuffers();
    GetRenderBufferManager().ReleaseTempBuffer(mask);
    header->Release(kMemTempJobAlloc);
}

// A light's buffer that takes a temporary texture before its map and never releases it: each
// of the camera's renders takes the texture and gives it back at the render's end, so the pool
// keeps one texture however many frames run, and the ground still comes out shadowed.
TEST_F(ShadowMapPixelTest, ALightsBufferGivesItsTemporaryTextureBackAtTheCamerasEnd)
{
    if (!started)
        return;
    const CollectScene scene = AddCollectScene(ForwardReceiverShader());
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create();
    buffer->AddGetTempRT(Prismel::FastPropertyName("_LightScratch").index, 16, 16, kDepthFormatNone, kRTFormatARGB32,
                         kTexFilterNearest, 0, 1);
    scene.sun->m_RenderEvents.AddCommandBuffer(0, buffer);
    buffer->Release(RenderingCommandBuffer::kMemLabel);
    RenderBufferManager& pool = GetRenderBufferManager();
    const size_t takenBefore = pool.GetTakenCount();
    int createdAfterFirst = -1;
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        CullResults results;
        camera->Cull(results);
        ASSERT_FALSE(results.shadowedLights.empty()) << "the sun casts shadows";
        camera->Render(results, GetDefaultPassContext(), kRenderFlagSetRenderTarget);
        EXPECT_EQ(pool.GetTakenCount(), takenBefore) << "nothing the render took is still out";
        if (frame == 0)
            createdAfterFirst = pool.GetCreatedCount();
        else
            EXPECT_EQ(pool.GetCreatedCount(), createdAfterFirst) << "the next render takes the same textures";
    }
    EXPECT_TRUE(buffer->GetTempRTs().empty());
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    const std::vector<Pixel> pixels = gpu.Read();
    const Vector3f direction = kCollectSun;
    const float back = 3.0f / direction.z;
    auto inside = [&](const Vector3f& g)
    { return InsideSquare(g.x - direction.x * back, g.y - direction.y * back, 0.5f, -0.25f, 1.0f); };
    ExpectShadow(pixels, inside, 0.05f + PixelOnGround(), 40);
    scene.sun->m_RenderEvents.RemoveAllCommandBuffers();
}

// While a map renders, the built-in clipping planes are those of the view it is rendered from
// and billboards turn to that view; a caster moved after culling has its transform refreshed
// when it is drawn.
TEST_F(ShadowMapPixelTest, TheMapsViewGivesTheClippingPlanesAndBillboardValuesAndMovedCastersAreRefreshed)
{
    if (!started)
        return;
    struct Case
    {
        const char* name;
        int type;
        Vector3f position;
    };
    const Case cases[] = {
        {"directional", kLightDirectional, Vector3f(0, 0, 0)},
        {"spot", kLightSpot, Vector3f(-1.0f, 0.0f, 2.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Orvane::Material* receiver = MakeMaterial(ReceiverShader(kDepthDeclarations, kDepthLookup));
        Orvane::Material* caster = MakeMaterial(CasterShader(false));
        QuadRenderer& ground = AddQuad(receiver, Vector3f(0, 0, kGroundZ), 6.0f, false);
        QuadRenderer& moved = AddQuad(caster, Vector3f(0.0f, 0.5f, 5.0f), 0.5f, true);
        AddLight(c.type, kShadowHard, c.position, Vector3f(0.1f, 0.0f, 1.0f), 30.0f, 120.0f);
        CullResults results;
        camera->Cull(results);
        SyncFenceCullResults(results);
        const ActiveLight* shadowed = nullptr;
        for (const ActiveLight& light : results.activeLights.lights)
            if (light.shadowedLight != nullptr)
                shadowed = &light;
        ASSERT_NE(shadowed, nullptr);
        ShadowMapJobHeader* header =
            PrepareShadowMaps(results, *shadowed, MinMaxAABB(ground.GetTransformInfo().worldAABB));
        ASSERT_NE(header, nullptr);
        Matrix4x4f place;
        place.SetTranslate(Vector3f(0.25f, 0.5f, 5.0f));
        moved.Place(place);
        const int updatesBefore = moved.updateCount;
        ASSERT_NE(RenderShadowMaps(header, GetDefaultPassContext()), nullptr);
        EXPECT_FALSE(moved.IsTransformInfoDirty());
        EXPECT_GT(moved.updateCount, updatesBefore);
        EXPECT_EQ(moved.GetCachedTransformInfo().worldMatrix.GetPosition(), Vector3f(0.25f, 0.5f, 5.0f));

        const bool spot = c.type == kLightSpot;
        const Matrix4x4f& view = spot ? header->spotView : header->cascades[0].viewMatrix;
        const Matrix4x4f& projection = spot ? header->spotProjection : header->cascades[0].projectionMatrix;
        Plane planes[6];
        ExtractProjectionPlanes(projection * view, planes);
        const BuiltinShaderParamValues& values = gpu.device->GetBuiltinParamValues();
        const char* const names[6] = {"orvane_CameraWorldClipPlanes0", "orvane_CameraWorldClipPlanes1",
                                      "orvane_CameraWorldClipPlanes2", "orvane_CameraWorldClipPlanes3",
                                      "orvane_CameraWorldClipPlanes4", "orvane_CameraWorldClipPlanes5"};
        for (int i = 0; i < 6; ++i)
        {
            int index = -1;
            ASSERT_TRUE(IsVectorBuiltinParam(names[i], &index));
            const Vector4f& v = values.GetVectorParam(index);
            EXPECT_NEAR(v.x, planes[i].normal.x, 1e-4f) << i;
            EXPECT_NEAR(v.y, planes[i].normal.y, 1e-4f) << i;
            EXPECT_NEAR(v.z, planes[i].normal.z, 1e-4f) << i;
            EXPECT_NEAR(v.w, planes[i].distance, 1e-3f) << i;
        }
        BuiltinShaderParamValues reference;
        ShaderKeywordSet keywords;
        BillboardBatchManager::SetBillboardShaderProps(keywords, reference, false, view,
                                                       spot ? c.position : Vector3f(0, 0, 0));
        for (const char* name : {"orvane_BillboardTangent", "orvane_BillboardNormal", "orvane_BillboardCameraParams"})
        {
            int param = -1;
            ASSERT_TRUE(IsVectorBuiltinParam(name, &param)) << name;
            const Vector4f& got = values.GetVectorParam(param);
            const Vector4f& want = reference.GetVectorParam(param);
            EXPECT_NEAR(got.x, want.x, 1e-5f) << name;
            EXPECT_NEAR(got.y, want.y, 1e-5f) << name;
            EXPECT_NEAR(got.z, want.z, 1e-5f) << name;
            EXPECT_NEAR(got.w, want.w, 1e-5f) << name;
        }
        header->Release(kMemTempJobAlloc);
        ResetLightManagerForTests();
        Orvane::DestroyRendererSceneForTests();
        renderers.clear();
    }
}

TEST_F(ShadowMapPixelTest, ShadowsNeedADistanceOnlyWhenAskedForOne)
{
    if (!started)
        return;
    ASSERT_TRUE(CheckPlatformSupportsShadows()) << "the ES 3 device renders and compares depth";
    EXPECT_TRUE(ShouldUseShadows(true));
    EXPECT_TRUE(GetSoftShadowsEnabled());
    Level().shadowDistance = 0.0f;
    EXPECT_FALSE(ShouldUseShadows(true));
    EXPECT_TRUE(ShouldUseShadows(false));
    EXPECT_FALSE(GetSoftShadowsEnabled());
    Level().shadowDistance = 20.0f;
    Level().shadows = 1;
    EXPECT_FALSE(GetSoftShadowsEnabled()) << "hard shadows only";
    Level().shadows = 0;
    EXPECT_FALSE(ShouldUseShadows(false));
}

TEST_F(ShadowMapPixelTest, ASpotLightShadowsTheGroundWhereItsConeProjectsTheCaster)
{
    if (!started)
        return;
    Orvane::Material* receiver = MakeMaterial(ReceiverShader(kDepthDeclarations, kSpotLookup));
    Orvane::Material* caster = MakeMaterial(CasterShader(false));
    QuadRenderer& ground = AddQuad(receiver, Vector3f(0, 0, kGroundZ), 6.0f, false);
    AddQuad(caster, Vector3f(0.0f, 0.5f, 5.0f), 0.5f, true);
    // Beside the camera, pointing at the ground: the caster's shadow grows along the rays.
    const Vector3f light(-1.0f, 0.0f, 2.0f);
    AddLight(kLightSpot, kShadowHard, light, Vector3f(0.1f, 0.0f, 1.0f), 30.0f, 120.0f);
    CullResults results;
    MinMaxAABB receivers(ground.GetTransformInfo().worldAABB);
    ShadowMapJobHeader* header = RenderMap(results, receivers);
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(header->isCubeMap);
    const std::vector<Pixel> pixels = DrawGround(ground, *receiver, *header);
    // One texel of the map on the ground: the cone's width there over the map's size.
    const float texel = 2.0f * (kGroundZ - light.z) * std::tan(60.0f * 3.14159265f / 180.0f) /
                        static_cast<float>(header->shadowMapWidth);
    ExpectShadow(pixels, LocalLightShadow(light, 0.0f, 0.5f, 0.5f), texel + PixelOnGround(), 20);
    header->Release(kMemTempJobAlloc);
}

TEST_F(ShadowMapPixelTest, APointLightsCubeMapShadowsTheGroundBehindTheCaster)
{
    if (!started)
        return;
    if (!GetGraphicsCaps().hasRenderToCubemap)
        GTEST_SKIP() << "no cube map rendering";
    Orvane::Material* receiver = MakeMaterial(ReceiverShader(kCubeDeclarations, kCubeLookup));
    Orvane::Material* caster = MakeMaterial(CasterShader(true));
    QuadRenderer& ground = AddQuad(receiver, Vector3f(0, 0, kGroundZ), 6.0f, false);
    AddQuad(caster, Vector3f(-0.5f, 0.0f, 5.0f), 0.5f, true);
    const Vector3f light(0.5f, 0.5f, 3.0f);
    AddLight(kLightPoint, kShadowHard, light, Vector3f(0, 0, 1), 20.0f);
    CullResults results;
    MinMaxAABB receivers(ground.GetTransformInfo().worldAABB);
    ShadowMapJobHeader* header = RenderMap(results, receivers);
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->isCubeMap);
    const std::vector<Pixel> pixels = DrawGround(ground, *receiver, *header);
    // A cube face spans 90 degrees: at the ground (5 away) a texel is 10 / size.
    const float texel = 2.0f * (kGroundZ - light.z) / static_cast<float>(header->shadowMapWidth);
    ExpectShadow(pixels, LocalLightShadow(light, -0.5f, 0.0f, 0.5f), texel + 2.0f * PixelOnGround(), 20);
    header->Release(kMemTempJobAlloc);
}

// A map rendered while the caller draws with inverted culling (a mirror's camera, each face of
// a cube capture) hands the inversion back: what the caller draws after it keeps its faces.
TEST_F(ShadowMapPixelTest, AMapRenderedUnderInvertedCullingHandsTheInversionBack)
{
    if (!started)
        return;
    struct Case
    {
        const char* name;
        int lightType;
        bool inverted;
    };
    const Case cases[] = {
        {"spot, inverted", kLightSpot, true},
        {"point, inverted", kLightPoint, true},
        {"point, not inverted", kLightPoint, false},
    };
    // One-sided: only the quad's front faces draw, white over the red clear.
    Orvane::Material* oneSided = MakeMaterial(
        R"(Shader "Test/OneSided" { SubShader { )" +
        LoopTesting::WorldPositionPass("ZTest Always ZWrite Off Cull Back", "", "color = vec4(1.0);") + " } }\n");
    Orvane::Material* caster = MakeMaterial(CasterShader(true));
    QuadRenderer& ground = AddQuad(oneSided, Vector3f(0, 0, kGroundZ), 6.0f, false);
    AddQuad(caster, Vector3f(0.0f, 0.0f, 5.0f), 0.5f, true);
    auto whiteCount = [](const std::vector<Pixel>& pixels) {
        return std::count(pixels.begin(), pixels.end(), Pixel{255, 255, 255, 255});
    };
    GfxDevice& device = *gpu.device;

    // The quad drawn with the device's culling as it stands.
    auto drawNow = [&]()
    {
        ShaderPassContext& context = GetDefaultPassContext();
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        camera->SetupRender(context, 0);
        device.Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        const ChannelAssigns* channels = oneSided->SetPassSlow(0, context);
        EXPECT_NE(channels, nullptr);
        if (channels != nullptr)
        {
            RenderLoopStats stats;
            BatchRenderer batch(stats);
            batch.RenderSingle(ground, ground.GetTransformInfo(), 0, channels);
        }
        return whiteCount(gpu.Read());
    };
    // Without a map in between: the quad's own facing, then the opposite under inversion.
    auto drawn = [&](bool inverted)
    {
        device.SetUserBackfaceMode(inverted);
        const auto count = drawNow();
        device.SetUserBackfaceMode(false);
        return count;
    };
    const auto facing = drawn(false);
    const auto facingInverted = drawn(true);
    ASSERT_TRUE((facing == 0) != (facingInverted == 0)) << "inversion turns the quad's drawing on or off";

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetLightManagerForTests();
        if (c.lightType == kLightPoint && !GetGraphicsCaps().hasRenderToCubemap)
            continue;
        if (c.lightType == kLightSpot)
            AddLight(kLightSpot, kShadowHard, Vector3f(-1.0f, 0.0f, 2.0f), Vector3f(0.1f, 0.0f, 1.0f), 30.0f, 120.0f);
        else
            AddLight(kLightPoint, kShadowHard, Vector3f(0.5f, 0.5f, 3.0f), Vector3f(0, 0, 1), 20.0f);
        device.SetUserBackfaceMode(c.inverted);
        CullResults results;
        MinMaxAABB receivers(ground.GetTransformInfo().worldAABB);
        ShadowMapJobHeader* header = RenderMap(results, receivers);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(device.GetUserBackfaceMode(), c.inverted) << "the caller's culling after the map";
        // The caller's next draw, under the culling it had asked for before the map.
        EXPECT_EQ(drawNow(), c.inverted ? facingInverted : facing);
        header->Release(kMemTempJobAlloc);
        device.SetUserBackfaceMode(false);
    }
}

TEST_F(ShadowMapPixelTest, WithTwoCascadesANearAndAFarCasterBothShadow)
{
    if (!started)
        return;
    SetUseScreenSpaceShadows(true);
    Level().shadowCascades = 2;
    Level().shadowCascade2Split = 0.25f;
    Level().shadowDistance = 40.0f;
    camera->SetFar(60.0f);
    Orvane::Material* receiver = MakeMaterial(ReceiverShader(kCascadeDeclarations, kCascadeLookup));
    Orvane::Material* caster = MakeMaterial(CasterShader(false));
    // The floor from depth 2 to 38, 2 below the camera.
    QuadRenderer& ground = AddQuad(receiver, Horizontal(Vector3f(0.0f, -2.0f, 20.0f), 8.0f, 18.0f), false);
    // Small squares 1 above the floor: one at depth 5 (first cascade), one at 25 (second).
    AddQuad(caster, Horizontal(Vector3f(0.0f, -1.0f, 5.0f), 0.5f, 0.5f), true);
    AddQuad(caster, Horizontal(Vector3f(0.0f, -1.0f, 25.0f), 0.5f, 0.5f), true);
    // Straight down onto the floor.
    AddLight(kLightDirectional, kShadowHard, Vector3f(0, 0, 0), Vector3f(0.0f, -1.0f, 0.0f));

    CullResults results;
    MinMaxAABB receivers(ground.GetTransformInfo().worldAABB);
    ShadowMapJobHeader* header = RenderMap(results, receivers);
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->cascadeCount, 2);
    EXPECT_EQ(header->shadowMapWidth, 2 * header->shadowMapHeight);
    ASSERT_TRUE(header->cascades[0].enabled && header->cascades[1].enabled);
    EXPECT_EQ(header->casters.size(), 2u);
    const std::vector<Pixel> pixels = DrawGround(ground, *receiver, *header);
    // Screen rows of the floor at depths 5 and 25 (y = -2), and the middle column.
    auto row = [](float depth)
    { return static_cast<int>((-2.0f / depth / std::tan(30.0f * 3.14159265f / 180.0f) + 1.0f) * 0.5f * kSize); };
    auto at = [&](int x, int y) { return RealGfxDeviceGLES::At(pixels, x, y)[0]; };
    const int nearRow = row(5.0f);
    const int farRow = row(25.0f);
    EXPECT_LT(at(kSize / 2, nearRow), 128) << "the near caster's shadow";
    EXPECT_LT(at(kSize / 2, farRow), 128) << "the far caster's shadow";
    // Beside each shadow the floor is lit.
    EXPECT_GT(at(4, nearRow), 128);
    EXPECT_GT(at(kSize - 5, farRow), 128);
    // Between the two shadows (depth 12) it is lit too.
    EXPECT_GT(at(kSize / 2, row(12.0f)), 128);
    header->Release(kMemTempJobAlloc);
}
TEST_F(ShadowMapPixelTest, TheCollectedScreenMaskEqualsTheReceiversOwnSampling)
{
    if (!started)
        return;
    SetUseScreenSpaceShadows(true);
    // The ground draws into the camera's depth texture through its caster pass.
    const CollectScene scene = AddCollectScene(ReceiverShader(kDepthDeclarations, kDepthLookup, CasterPass()));
    QuadRenderer& ground = *scene.ground;
    Orvane::Material* receiver = scene.receiver;
    SharedLightData& sun = *scene.sun;

    CullResults results;
    MinMaxAABB receivers(ground.GetTransformInfo().worldAABB);
    ShadowMapJobHeader* header = RenderMap(results, receivers);
    ASSERT_NE(header, nullptr);
    const std::vector<Pixel> direct = DrawGround(ground, *receiver, *header);

    camera->SetDepthTextureMode(1);
    camera->UpdateDepthTextures(results);
    ASSERT_NE(camera->GetDepthTexture(), nullptr);
    ShaderPassContext& context = GetDefaultPassContext();
    camera->SetupRender(context, 0);
    GfxDevice& device = *gpu.device;
    const ShadowCachingData& data = header->result;
    SetBuiltinMatrix(device, "_World2Shadow", data.shadowMatrices[0]);
    SetCascadedShadowShaderParams(data.shadowMatrices, data.cascadeCount, data.splitDistances,
                                  data.splitSphereCentersAndSquaredRadii, context);
    // Full strength, no fade.
    SetBuiltinVector(device, "_LightShadowData", Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    const size_t taken = GetRenderBufferManager().GetTakenCount();
    RenderTexture* mask = ComputeScreenSpaceShadowMap(*camera, sun, data.shadowMap, kShadowHard, context);
    ASSERT_NE(mask, nullptr);
    EXPECT_STREQ(mask->GetName(), "Screenspace ShadowMap");
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken) << "the map went back, the mask was taken";
    EXPECT_TRUE(context.keywords.IsEnabled(kKeywordShadowsScreen));
    RenderTexture::SetActive(mask, 0, -1, 0);
    const std::vector<Pixel> collected = gpu.Read();
    Dump(collected);
    ASSERT_EQ(collected.size(), direct.size());
    int dark = 0, worst = 0;
    for (size_t i = 0; i < direct.size(); ++i)
    {
        worst = std::max(worst, std::abs(int(collected[i][0]) - int(direct[i][0])));
        dark += direct[i][0] < 128 ? 1 : 0;
    }
    EXPECT_LE(worst, 1);
    EXPECT_GT(dark, 40);
    EXPECT_LT(dark, kSize * kSize - 100);
    GetRenderBufferManager().ReleaseTempBuffer(mask);
    header->Release(kMemTempJobAlloc);
}
} // namespace
} // namespace scenepasstests
