// Lit drawing on Mesa through the forward loop: a one-Lambert test shader shows the main
// directional light's colour times N·L over the ambient the render settings set up, and a
// point light's additional pass lights only what lies within its range; a sphere shades by
// its own normals, and linear fog fades with depth between the settings' start and end.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/RenderLoops/Tests/ScenePassFixture.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace scenepasstests
{
namespace ForwardLitPixelTests
{
namespace
{
using Pixel = RealGfxDeviceGLES::Pixel;

// A pass whose vertex stage hands the world position on, with the light and fog values the
// fragment bodies read; the fragment body sees the position as wpos.
std::string WorldPass(const std::string& tagsAndState, const std::string& fragment)
{
    return LoopTesting::WorldPositionPass(tagsAndState,
                                          "uniform highp vec4 _WorldSpaceLightPos0;\n"
                                          "uniform highp vec4 _LightColor0;\n"
                                          "uniform highp mat4 _LightMatrix0;\n"
                                          "uniform highp vec4 glstate_lightmodel_ambient;\n"
                                          "uniform highp vec4 orvane_FogParams;\n"
                                          "uniform highp vec4 orvane_FogColor;\n",
                                          fragment);
}

// The quads face the camera: their normal points back along -z.
std::string LambertShader()
{
    const std::string base = "highp vec3 n = vec3(0.0, 0.0, -1.0);"
                             "highp float ndotl = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));"
                             "color = vec4(_LightColor0.rgb * ndotl + glstate_lightmodel_ambient.rgb, 1.0);";
    // Inside the range the light's coordinates lie within the unit sphere.
    const std::string add = "highp vec3 lc = (_LightMatrix0 * vec4(wpos, 1.0)).xyz;"
                            "color = dot(lc, lc) < 1.0 ? vec4(_LightColor0.rgb, 1.0) : vec4(0.0, 0.0, 0.0, 1.0);";
    return "Shader \"Test/Lambert\" {\nSubShader {\n" +
           WorldPass("Tags { \"LightMode\" = \"ForwardBase\" } ZTest LEqual ZWrite On Cull Off", base) +
           WorldPass("Tags { \"LightMode\" = \"ForwardAdd\" } ZTest LEqual ZWrite Off Cull Off Blend One One", add) +
           "}\n}\n";
}

// The Lambert base pass on a mesh with normals: the world normal is interpolated and
// normalised per pixel.
std::string NormalLambertShader()
{
    return R"(Shader "Test/NormalLambert" {
SubShader {
Pass { Tags { "LightMode" = "ForwardBase" } ZTest LEqual ZWrite On Cull Off
    Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp vec4 glstate_lightmodel_ambient;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 wnormal;
void main() { wnormal = (_Object2World * vec4(_glesNormal, 0.0)).xyz; gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
in highp vec3 wnormal;
out highp vec4 color;
void main() {
    highp float ndotl = max(0.0, dot(normalize(wnormal), normalize(_WorldSpaceLightPos0.xyz)));
    color = vec4(_LightColor0.rgb * ndotl + glstate_lightmodel_ambient.rgb, 1.0);
}
#endif
" } }
    Program "fp" { SubProgram "gles3 " { "#version 300 es" } } }
}
}
)";
}

// White faded towards the fog colour by the linear factor the settings hand over; the camera
// sits at the origin looking along +z, so the view depth is the world z.
std::string LinearFogShader()
{
    return "Shader \"Test/LinearFog\" {\nSubShader {\n" +
           WorldPass("ZTest LEqual ZWrite On Cull Off",
                     "highp float f = clamp(wpos.z * orvane_FogParams.z + orvane_FogParams.w, 0.0, 1.0);"
                     "color = vec4(mix(orvane_FogColor.rgb, vec3(1.0), f), 1.0);") +
           "}\n}\n";
}

class ForwardLitPixelTest : public ScenePassTest
{
protected:
    void SetUp() override
    {
        ScenePassTest::SetUp();
        if (!started)
            return;
        loop.reset(CreateRenderLoop(*camera));
        settings = static_cast<RenderSettings*>(
            Object::Produce(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        settings->SetAmbientMode(RenderSettings::kAmbientFlat);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    }
    void TearDown() override
    {
        if (started)
        {
            SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
            loop.reset();
        }
        ScenePassTest::TearDown();
    }

    // One light of the results, with its culled record for the one node.
    static ActiveLight& AddLight(CullResults& results, SharedLightData* data, int renderMode, float key)
    {
        data->Precalc();
        ActiveLight& light = results.activeLights.lights.emplace_back();
        light.light = data; // the results' reference
        light.renderMode = renderMode;
        light.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        results.perObjectLights.push_back(
            CulledLight{static_cast<uint32_t>(results.activeLights.lights.size() - 1), key});
        return light;
    }

    // The main directional light, travelling along `forward`.
    static void AddMainLight(CullResults& results, const ColorRGBAf& color, const Vector3f& forward)
    {
        SharedLightData* sun = ORVANE_NEW(SharedLightData, kMemDefault)();
        sun->m_Type = kLightDirectional;
        sun->m_Color = color;
        sun->m_WorldDirection = forward;
        AddLight(results, sun, kLightRenderModeAuto, 1.0f);
        results.activeLights.hasMainLight = true;
    }

    std::vector<Pixel> Draw(CullResults& results)
    {
        results.perObjectLightOffsets.clear();
        results.perObjectLightOffsets.push_back(0);
        results.perObjectLightOffsets.push_back(static_cast<uint32_t>(results.perObjectLights.size()));
        for (const VisibleNode& node : nodes)
            results.nodes.push_back(node);
        results.shadowCullData = &shadowCull;
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        camera->SetupRender(GetDefaultPassContext(), 0);
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        DrawOpaqueForward(*loop, *camera, results, &shadowCull);
        return gpu.Read();
    }

    Vector4f Builtin(const char* name) const
    {
        int index = -1;
        EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
        return gpu.device->GetBuiltinParamValues().GetVectorParam(index);
    }

    struct LoopDeleter
    {
        void operator()(RenderLoop* l) const { DeleteRenderLoop(l); }
    };
    std::unique_ptr<RenderLoop, LoopDeleter> loop;
    ShadowCullData shadowCull;
    RenderSettings* settings = nullptr;
};

TEST_F(ForwardLitPixelTest, TheMainDirectionalLightShadesByNDotLOverTheAmbient)
{
    struct Case
    {
        const char* name;
        Vector3f forward; // the light's direction of travel
        float ndotl;
    };
    const float s60 = std::sqrt(3.0f) * 0.5f;
    const Case cases[] = {
        {"head on", Vector3f(0.0f, 0.0f, 1.0f), 1.0f},
        {"at 60 degrees", Vector3f(s60, 0.0f, 0.5f), 0.5f},
        {"grazing", Vector3f(1.0f, 0.0f, 0.0f), 0.0f},
    };
    settings->SetAmbientSkyColor(ColorRGBAf(0.4f, 0.2f, 0.0f, 1.0f));
    Orvane::Material* lit = MakeMaterial(LambertShader());
    for (const Case& c : cases)
    {
        nodes.clear();
        renderers.clear();
        AddNode({lit}, 5.0f, 0.0f, 0.0f, 20.0f);
        CullResults results;
        AddMainLight(results, ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f), c.forward);
        const std::vector<Pixel> pixels = Draw(results);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));

        // Expected from what the loop handed the device.
        const Vector4f color = Builtin("_LightColor0");
        const Vector4f ambient = Builtin("glstate_lightmodel_ambient");
        EXPECT_FLOAT_EQ(ambient.x, 0.2f) << c.name << ": half the flat ambient";
        EXPECT_FLOAT_EQ(color.y, 1.0f) << c.name;
        const Pixel centre = pixels[static_cast<size_t>(kSize / 2) * kSize + kSize / 2];
        const float expected[3] = {color.x * c.ndotl + ambient.x, color.y * c.ndotl + ambient.y,
                                   color.z * c.ndotl + ambient.z};
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(centre[ch], std::min(255.0f, expected[ch] * 255.0f), 2.0f) << c.name << " channel " << ch;
    }
}

TEST_F(ForwardLitPixelTest, APointLightsAdditionalPassLightsOnlyWithinItsRange)
{
    settings->SetAmbientSkyColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    Orvane::Material* lit = MakeMaterial(LambertShader());
    AddNode({lit}, 5.0f, 0.0f, 0.0f, 20.0f);
    CullResults results;
    SharedLightData* lamp = ORVANE_NEW(SharedLightData, kMemDefault)();
    lamp->m_Type = kLightPoint;
    lamp->m_Color = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    lamp->m_Range = 1.5f;
    Matrix4x4f place;
    place.SetTranslate(Vector3f(-2.0f, 0.0f, 5.0f));
    lamp->SetLocalToWorld(place);
    AddLight(results, lamp, kLightRenderModeImportant, 1001.0f);
    const std::vector<Pixel> pixels = Draw(results);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));

    // Which pixel columns lie within the range on the row through the light: the quad at
    // depth 5 spans x in (-5 tan 30°, 5 tan 30°).
    const float halfWidth = 5.0f * std::tan(30.0f * 3.14159265f / 180.0f) * camera->GetAspect();
    int inside = 0;
    const int row = kSize / 2;
    for (int col = 0; col < kSize; ++col)
    {
        const float x = ((static_cast<float>(col) + 0.5f) / kSize * 2.0f - 1.0f) * halfWidth;
        const float distance = std::fabs(x + 2.0f);
        // Columns at the rim are left out: rasterisation may round either way there.
        if (std::fabs(distance - 1.5f) < 0.2f)
            continue;
        const Pixel p = pixels[static_cast<size_t>(row) * kSize + col];
        const Pixel want = distance < 1.5f ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 0, 255};
        EXPECT_EQ(p, want) << "column " << col << " at x " << x;
        inside += distance < 1.5f ? 1 : 0;
    }
    EXPECT_GT(inside, 4) << "the range covers some columns";
}

TEST_F(ForwardLitPixelTest, ASphereShadesByTheNormalUnderEachPixel)
{
    settings->SetAmbientSkyColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
    Orvane::Material* lit = MakeMaterial(NormalLambertShader());
    const Vector3f centre(0.0f, 0.0f, 6.0f);
    const float radius = 2.5f;
    VisibleNode& node = AddNode<SphereRenderer>({lit}, centre.z, centre.x, centre.y, radius);
    // The quad placement scales z by 1; the sphere needs the radius on every axis.
    Matrix4x4f place;
    place.SetTranslate(centre);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(radius, radius, radius));
    renderers.back()->Place(place * scale);
    renderers.back()->UpdateTransformInfoIfDirty();
    node.transformInfo = renderers.back()->GetTransformInfo();

    CullResults results;
    const Vector3f travel = Normalize(Vector3f(1.0f, -1.0f, 1.0f));
    AddMainLight(results, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), travel);
    const std::vector<Pixel> pixels = Draw(results);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
    const Vector4f color = Builtin("_LightColor0");
    const Vector4f ambient = Builtin("glstate_lightmodel_ambient");

    // Each pixel's ray from the camera meets the sphere where the analytic normal is known.
    const float tanHalf = std::tan(30.0f * 3.14159265f / 180.0f);
    int checked = 0, litSide = 0, dark = 0;
    float worst = 0.0f;
    for (int row = 0; row < kSize; ++row)
        for (int col = 0; col < kSize; ++col)
        {
            const float sx = ((static_cast<float>(col) + 0.5f) / kSize * 2.0f - 1.0f) * tanHalf * camera->GetAspect();
            const float sy = ((static_cast<float>(row) + 0.5f) / kSize * 2.0f - 1.0f) * tanHalf;
            const Vector3f ray = Normalize(Vector3f(sx, sy, 1.0f));
            const float b = Dot(ray, centre);
            const float disc = b * b - Dot(centre, centre) + radius * radius;
            const Pixel p = pixels[static_cast<size_t>(row) * kSize + col];
            if (disc <= 0.0f)
            {
                if (disc < -0.5f) // clear of the rim: the black clear colour
                {
                    EXPECT_EQ(p, (Pixel{0, 0, 0, 255})) << "column " << col << " row " << row;
                }
                continue;
            }
            const Vector3f hit = ray * (b - std::sqrt(disc));
            const Vector3f n = (hit - centre) / radius;
            // Near the outline the facets stand off the true surface; those pixels are left out.
            if (-Dot(n, ray) < 0.4f)
                continue;
            const float ndotl = std::max(0.0f, -Dot(n, travel));
            const float want[3] = {color.x * ndotl + ambient.x, color.y * ndotl + ambient.y,
                                   color.z * ndotl + ambient.z};
            for (int ch = 0; ch < 3; ++ch)
                worst = std::max(worst, std::fabs(p[ch] - std::min(255.0f, want[ch] * 255.0f)));
            ++checked;
            litSide += ndotl > 0.5f ? 1 : 0;
            dark += ndotl == 0.0f ? 1 : 0;
        }
    EXPECT_LE(worst, 2.0f) << "the largest difference over " << checked << " pixels";
    EXPECT_GT(checked, 500);
    EXPECT_GT(litSide, 50) << "the light's side is on screen";
    EXPECT_GT(dark, 50) << "and so is the side turned away";
}

TEST_F(ForwardLitPixelTest, LinearFogFadesFromItsStartToItsEnd)
{
    settings->SetUseFog(true);
    settings->SetFogMode(RenderSettings::kFogLinear);
    settings->SetFogColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    settings->SetLinearFogStart(4.0f);
    settings->SetLinearFogEnd(12.0f);
    settings->ApplyFogParams();
    EXPECT_TRUE(GetDefaultPassContext().keywords.IsEnabled(kKeywordFogLinear));
    struct Case
    {
        float depth;
        float visible; // the share of the surface's own white left
    };
    const Case cases[] = {{2.0f, 1.0f}, {4.0f, 1.0f}, {6.0f, 0.75f}, {8.0f, 0.5f}, {11.0f, 0.125f}, {15.0f, 0.0f}};
    Orvane::Material* fogged = MakeMaterial(LinearFogShader());
    for (const Case& c : cases)
    {
        nodes.clear();
        renderers.clear();
        AddNode({fogged}, c.depth, 0.0f, 0.0f, c.depth);
        CullResults results;
        const std::vector<Pixel> pixels = Draw(results);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
        const Pixel centre = pixels[static_cast<size_t>(kSize / 2) * kSize + kSize / 2];
        const float white = c.visible * 255.0f;
        EXPECT_NEAR(centre[0], white, 1.0f) << "depth " << c.depth;
        EXPECT_NEAR(centre[1], white, 1.0f) << "depth " << c.depth;
        EXPECT_EQ(centre[2], 255) << "depth " << c.depth;
    }
}
} // namespace
} // namespace ForwardLitPixelTests
} // namespace scenepasstests
