// Realtime GI on Mesa: the kit lights a system from a flat orange environment, the runtime
// applies the atlas it wrote, and the forward loop draws a quad with realtime lightmap 0 whose
// pixels read back as the environment's orange after the realtime lightmap decode.
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/RenderLoops/Tests/ScenePassFixture.h"
#include "Runtime/GI/Enlighten/Tests/GIRuntimeFixture.h"
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace scenepasstests
{
namespace GIForwardLoopGLESTests
{
using Pixel = RealGfxDeviceGLES::Pixel;

// Grey without a realtime lightmap; with one, the lightmap's RGBM texel decoded as the
// settings' realtime decode values say: rgb × range × alpha^exponent.
std::string RealtimeLightmapShader()
{
    const std::string realtime = R"(Keywords { "DYNAMICLIGHTMAP_ON" })";
    const std::string fp =
        R"( SubProgram "gles3 " { "#version 300 es" } SubProgram "gles3 " { )" + realtime + R"( "#version 300 es" } )";
    return R"(Shader "Test/RealtimeGI" { SubShader {
Pass { Tags { "LightMode" = "ForwardBase" } ZTest LEqual ZWrite On Cull Off
    Program "vp" { )" +
           LoopTesting::WorldPositionSubProgram("", "", "color = vec4(0.25, 0.25, 0.25, 1.0);") +
           LoopTesting::WorldPositionSubProgram(
               realtime,
               "uniform lowp sampler2D orvane_DynamicLightmap;\nuniform highp vec4 orvane_DynamicLightmap_HDR;\n",
               "vec4 t = texture(orvane_DynamicLightmap, vec2(0.5));\n"
               "color = vec4(t.rgb * orvane_DynamicLightmap_HDR.x * pow(t.a, orvane_DynamicLightmap_HDR.y), 1.0);") +
           " }\n    Program \"fp\" {" + fp + "} }\n} }\n";
}

class GIForwardLoopTest : public ScenePassTest
{
protected:
    void SetUp() override
    {
        ScenePassTest::SetUp();
        if (!started)
            return;
        StartQualitySettings();
        loop.reset(CreateRenderLoop(*camera));
        scene.Start();
    }
    void TearDown() override
    {
        if (started)
        {
            scene.Stop();
            loop.reset();
        }
        ScenePassTest::TearDown();
    }

    std::vector<Pixel> Draw()
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        camera->SetupRender(GetDefaultPassContext(), 0);
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        CullResults results;
        for (const VisibleNode& node : nodes)
            results.nodes.push_back(node);
        DrawOpaqueForward(*loop, *camera, results, nullptr);
        return gpu.Read();
    }
    static Pixel At(const std::vector<Pixel>& pixels, int x, int y)
    {
        return pixels[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)];
    }

    struct LoopDeleter
    {
        void operator()(RenderLoop* l) const { DeleteRenderLoop(l); }
    };
    std::unique_ptr<RenderLoop, LoopDeleter> loop;
    GIRuntimeTesting::GIRuntimeScene scene;
};

TEST_F(GIForwardLoopTest, AQuadWithRealtimeLightmapZeroShowsTheKitsAtlasLitByTheEnvironment)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    // One 8×8 system filling atlas 0.
    scene.AddAtlas(8);
    scene.AddSystem(1, 0, 0, 0, 8);
    scene.Sync();
    scene.SetUniformEnvironment(1.0f, 0.5f, 0.0f);
    scene.manager->SetSynchronousMode(true);
    scene.manager->Update();
    ASSERT_NE(scene.settings->GetDynamicGILightmapTextures(0).lightmap, TextureID());

    Orvane::Material* material = MakeMaterial(RealtimeLightmapShader());
    // The lit quad on the left, an unlit one on the right drawn after it.
    AddNode({material}, 5.0f, -1.0f, 0.0f, 1.0f);
    renderers.back()->SetLightmapIndexIntNoDirty(0, kDynamicLightmap);
    AddNode({material}, 5.0f, 1.0f, 0.0f, 1.0f);
    const std::vector<Pixel> pixels = Draw();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
    KeepPNG(pixels, "gi-realtime-lightmap.png");
    const Pixel lit = At(pixels, kSize / 2 - 4, kSize / 2);
    const Pixel orange = {255, 128, 0, 255};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(lit[k], orange[k], 2) << "channel " << k;
    EXPECT_EQ(At(pixels, kSize / 2 + 4, kSize / 2), (Pixel{64, 64, 64, 255})) << "the other quad has no lightmap";

    // A new environment reaches the screen after the next update.
    scene.SetUniformEnvironment(0.0f, 0.25f, 1.0f);
    scene.manager->Update();
    const Pixel blue = At(Draw(), kSize / 2 - 4, kSize / 2);
    EXPECT_NEAR(blue[0], 0, 2);
    EXPECT_NEAR(blue[1], 64, 2);
    EXPECT_NEAR(blue[2], 255, 2);
}
} // namespace GIForwardLoopGLESTests
} // namespace scenepasstests
