// Realtime GI on Mesa: the kit lights a system from a flat orange environment, the runtime
// applies the atlas it wrote, and the forward loop draws a quad with realtime lightmap 0 whose
// pixels read back as the environment's orange after the realtime lightmap decode. A red wall
// lit by a realtime light passes its light to the floor system beside it, whose surface then
// shows red where it faces the wall, and a probe-lit sphere beside the wall shows red on the
// side that faces it.
#include "Platform/GI/KitBuffers.h"
#include "Platform/GI/Lights.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/RenderLoops/Tests/ScenePassFixture.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/Tests/GIRuntimeFixture.h"
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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

// A lit quad with realtime lightmap UVs running 0 to 1 across and up it.
class RealtimeUVQuadRenderer : public QuadRenderer
{
public:
    explicit RealtimeUVQuadRenderer(GfxDevice& device) : QuadRenderer(device), m_Device(device)
    {
        // Position, normal (towards the camera), realtime UV; in strip order.
        const float corners[32] = {-1, -1, 0, 0, 0, -1, 0, 0, -1, 1, 0, 0, 0, -1, 0, 1,
                                   1,  -1, 0, 0, 0, -1, 1, 0, 1,  1, 0, 0, 0, -1, 1, 1};
        m_Vertices = device.CreateVertexBuffer();
        device.UpdateBuffer(m_Vertices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(corners), corners, 0);
    }
    ~RealtimeUVQuadRenderer() override { m_Device.DeleteBuffer(m_Vertices); }

    void Render(int, const ChannelAssigns& channels) override
    {
        ++draws;
        VertexChannelsInfo layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelTexCoord2] = ChannelInfo{0, 24, kChannelFormatFloat, 2};
        VertexStreamSource stream;
        stream.buffer = m_Vertices;
        stream.stride = 32;
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangleStrip;
        range.vertexCount = 4;
        m_Device.DrawBuffers(nullptr, &stream, 1, &range, 1, m_Device.GetVertexDeclaration(layout), channels);
    }

private:
    GfxDevice& m_Device;
    GfxBuffer* m_Vertices = nullptr;
};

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

    // A red-walled system's spec: one cluster facing +x.
    static gitool::SystemSpec WallSpec()
    {
        gitool::SystemSpec wall;
        wall.width = wall.height = 4;
        wall.clusters = 1;
        wall.clusterNormals = {1, 0, 0};
        wall.customBounces = true;
        return wall;
    }
    // After the sync, in synchronous mode and a black environment: each system (by id) takes
    // its uniform albedo as the material pass would give it, a white directional light along −x
    // comes on, and three ticks solve (the wall is lit in the first, and what it lights takes
    // its light in the next).
    void SolveUnderALightAlongMinusX(const std::vector<std::pair<uint64_t, std::array<uint8_t, 4>>>& albedos)
    {
        scene.Sync();
        scene.SetUniformEnvironment(0.0f, 0.0f, 0.0f);
        scene.manager->SetSynchronousMode(true);
        scene.manager->Update();
        for (const auto& [id, colour] : albedos)
        {
            Enlighten::CpuSystem* system =
                scene.manager->FindRuntimeSystem(Hash128ToGuid(GIRuntimeTesting::InputHash(id)));
            ASSERT_NE(system, nullptr) << id;
            const uint32_t clusters = static_cast<uint32_t>(system->GetRadSystemCore()->header.clusterCount);
            struct alignas(16) Block
            {
                uint8_t bytes[16];
            };
            // The header, then four bytes a cluster; the system copies the colours.
            std::vector<Block> memory(1 + (clusters * 4 + 15) / 16);
            auto* albedo = reinterpret_cast<Enlighten::AlbedoBuffer*>(memory.data());
            albedo->clusterCount = clusters;
            Enlighten::SetUniformAlbedo(albedo, colour.data());
            Enlighten::SystemAlbedoData data;
            data.albedoBuffer = albedo;
            system->SetAlbedoData(data);
        }
        Enlighten::KitLight light;
        light.type = Enlighten::LIGHT_TYPE_DIRECTIONAL;
        light.guid = Geo::GeoGuid::Create(77, 1);
        const float direction[4] = {-1.0f, 0.0f, 0.0f, 0.0f}, colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        std::copy(direction, direction + 4, light.directional.direction);
        std::copy(colour, colour + 4, light.directional.colour);
        light.directional.guid = light.guid;
        scene.manager->GetUpdateManager()->EnqueueUpdateLight(light);
        for (int tick = 0; tick < 3; ++tick)
            scene.manager->Update();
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
// The samples' lit surface on a realtime lightmap of two RGBM texels, left warm and right cool:
// with no light, its colour is the texel its realtime UVs land on, decoded as the settings say.
TEST_F(GIForwardLoopTest, TheSampleLitSurfaceShowsTheRealtimeLightmapAtItsRealtimeUVs)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    auto* lightmap =
        static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    lightmap->Reset();
    lightmap->InitTexture(2, 1, kTexFormatRGBA32, 0, 1, -1, 0);
    lightmap->SetFilterMode(0);
    ImageReference image;
    ASSERT_TRUE(lightmap->GetWriteImageReference(&image, 0, 0));
    const uint8_t texels[8] = {204, 102, 0, 128, 0, 51, 153, 128};
    std::memcpy(image.GetRowPtr(0), texels, sizeof(texels));
    lightmap->Apply(false, false);
    const RealtimeLightmapIDData atlas = {lightmap->GetTextureID(), TextureID(), TextureID()};
    scene.settings->SetDynamicGILightmapTextures(&atlas, 1);
    const Vector4f decode = scene.settings->GetRealtimeLightmapDecodeValues();
    const auto Decoded = [&decode](const uint8_t* texel)
    {
        Pixel out = {0, 0, 0, 255};
        const float m = decode.x * std::pow(static_cast<float>(texel[3]) / 255.0f, decode.y);
        for (int k = 0; k < 3; ++k)
            out[static_cast<size_t>(k)] =
                static_cast<uint8_t>(std::lround(255.0f * std::min(1.0f, static_cast<float>(texel[k]) / 255.0f * m)));
        return out;
    };
    const Pixel warm = Decoded(texels), cool = Decoded(texels + 4);
    ASSERT_GT(warm[0], warm[2] + 40) << "the texels must differ for the test to mean anything";

    Orvane::Material* lit = MakeMaterial(ShaderTesting::ReadBuiltinShaderSource("Sample-Lit.shader"));
    AddNode<RealtimeUVQuadRenderer>({lit}, 5.0f, 0.0f, 0.0f, 1.0f);
    renderers.back()->SetLightmapIndexIntNoDirty(0, kDynamicLightmap);
    renderers.back()->SetLightmapSTNoDirty(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), kDynamicLightmap);
    std::vector<Pixel> pixels = Draw();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
    KeepPNG(pixels, "gi-sample-lit-realtime.png");
    // The quad spans the middle half of the screen: its left and right quarters.
    const int left = kSize / 2 - kSize / 8, right = kSize / 2 + kSize / 8, middle = kSize / 2;
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(At(pixels, left, middle)[static_cast<size_t>(k)], warm[static_cast<size_t>(k)], 2) << k;
        EXPECT_NEAR(At(pixels, right, middle)[static_cast<size_t>(k)], cool[static_cast<size_t>(k)], 2) << k;
    }

    // The renderer's realtime scale and offset place its UVs: the right half of the lightmap only.
    renderers.back()->SetLightmapSTNoDirty(Vector4f(0.5f, 1.0f, 0.5f, 0.0f), kDynamicLightmap);
    pixels = Draw();
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(At(pixels, left + 2, middle)[static_cast<size_t>(k)], cool[static_cast<size_t>(k)], 2) << k;

    // Without a realtime lightmap the same surface is the gradient ambient: no lightmap colour.
    renderers.back()->SetLightmapIndexIntNoDirty(0xFFFF, kDynamicLightmap);
    pixels = Draw();
    EXPECT_NE(At(pixels, left, middle), warm);
    scene.settings->SetDynamicGILightmapTextures(nullptr, 0);
    DestroySingleObject(lightmap);
}

// Two systems side by side in one atlas: a wall (system 2, one cluster, red) under a directional
// light along −x, and a floor (system 1, two clusters, white, facing up so the light misses it)
// whose near half receives 0.3 of the wall's light and whose far half 0.03, through form
// factors from the wall's system. The floor drawn with the samples' lit surface on its realtime
// UVs shows the wall's red on its near half; the far half stays dark.
TEST_F(GIForwardLoopTest, ALitRedWallsLightReachesTheFloorSystemBesideIt)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    scene.AddAtlas(8);
    gitool::SystemSpec floor;
    floor.width = floor.height = 4;
    floor.clusters = 2;
    floor.clusterNormals = {0, 1, 0, 0, 1, 0};
    floor.customBounces = true;
    floor.linkedBounces = {{GIRuntimeTesting::InputHash(2), 0, 0, 0.3f}, {GIRuntimeTesting::InputHash(2), 0, 1, 0.03f}};
    scene.AddSystem(1, 0, 0, 0, floor);
    scene.AddSystem(2, 0, 4, 0, WallSpec());
    // A white floor, a red wall.
    SolveUnderALightAlongMinusX({{1, {255, 255, 255, 255}}, {2, {255, 0, 0, 255}}});

    Orvane::Material* lit = MakeMaterial(ShaderTesting::ReadBuiltinShaderSource("Sample-Lit.shader"));
    AddNode<RealtimeUVQuadRenderer>({lit}, 5.0f, 0.0f, 0.0f, 1.0f);
    renderers.back()->SetLightmapIndexIntNoDirty(0, kDynamicLightmap);
    renderers.back()->SetLightmapSTNoDirty(Vector4f(0.5f, 0.5f, 0.0f, 0.0f), kDynamicLightmap);
    const std::vector<Pixel> pixels = Draw();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
    KeepPNG(pixels, "gi-red-wall-bounce.png");
    const int middle = kSize / 2;
    const Pixel nearWall = At(pixels, middle - kSize / 8, middle), far = At(pixels, middle + kSize / 8, middle);
    // 0.3 of the wall's red: about 77 after the decode.
    EXPECT_NEAR(nearWall[0], 77, 6);
    EXPECT_LT(nearWall[1], 4);
    EXPECT_LT(nearWall[2], 4);
    EXPECT_GT(nearWall[0], far[0] + 50) << "the far half gets a tenth of it";
    EXPECT_LT(far[0], 16);
}

// A sphere lit by light probe 0 alone, as a dynamic object the realtime GI lights.
class ProbeLitSphereRenderer : public SphereRenderer
{
public:
    explicit ProbeLitSphereRenderer(GfxDevice& device) : SphereRenderer(device)
    {
        m_UseLightProbes = 2;
        SetLightProbeIndex(0);
    }
};

// A red wall system (one cluster facing +x) under a realtime light along −x, in a black
// environment, and one probe beside it whose weights see the wall over its −x half. A sphere
// drawn with the samples' probe-lit surface on that probe shows the wall's red on its side facing the
// wall (screen left), and stays dark on its far side.
TEST_F(GIForwardLoopTest, AProbeLitSphereBesideTheLitRedWallIsRedderOnItsSideFacingTheWall)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    scene.AddAtlas(8);
    const float constant = 2.0f * 3.14159265f * 0.282094792f, alongX = -3.14159265f * 0.488602512f;
    scene.AddProbes({1}, {{GIRuntimeTesting::InputHash(2), 0, 0, {constant, alongX, 0.0f, 0.0f}}});
    scene.AddSystem(2, 0, 0, 0, WallSpec());
    SolveUnderALightAlongMinusX({{2, {255, 0, 0, 255}}});

    Orvane::Material* lit = MakeMaterial(ShaderTesting::ReadBuiltinShaderSource("Sample-ProbeLit.shader"));
    VisibleNode& node = AddNode<ProbeLitSphereRenderer>({lit}, 5.0f, 0.0f, 0.0f, 1.5f);
    // The quad placement scales z by 1; the sphere needs the radius on every axis.
    Matrix4x4f place;
    place.SetTranslate(Vector3f(0.0f, 0.0f, 5.0f));
    Matrix4x4f scale;
    scale.SetScale(Vector3f(1.5f, 1.5f, 1.5f));
    renderers.back()->Place(place * scale);
    renderers.back()->UpdateTransformInfoIfDirty();
    node.transformInfo = renderers.back()->GetTransformInfo();
    const std::vector<Pixel> pixels = Draw();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
    KeepPNG(pixels, "gi-probe-lit-sphere.png");
    const int middle = kSize / 2, side = kSize / 8;
    const Pixel wallSide = At(pixels, middle - side, middle), farSide = At(pixels, middle + side, middle);
    const Pixel centre = At(pixels, middle, middle);
    // The frame is drawn in gamma colour space, where the surface turns the probes' linear light
    // into gamma values: read back as linear light, in 0..255.
    const auto linear = [](uint8_t value)
    { return static_cast<int>(std::lround(255.0f * GammaToLinearSpace(value / 255.0f))); };
    // The wall's radiosity 1 reaches a normal facing it whole and one facing away not at all:
    // (1 − n.x) / 2 of it. The normal facing the camera takes half; the sides lie evenly about it.
    EXPECT_NEAR(linear(centre[0]), 128, 6);
    EXPECT_GT(linear(wallSide[0]), linear(farSide[0]) + 80) << "the side facing the wall takes its red";
    EXPECT_NEAR(linear(wallSide[0]) + linear(farSide[0]), 2 * linear(centre[0]), 8);
    EXPECT_LT(wallSide[1], 4) << "the wall passes red alone";
    EXPECT_LT(wallSide[2], 4);
}
} // namespace GIForwardLoopGLESTests
} // namespace scenepasstests
