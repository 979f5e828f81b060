// The ambient probe baked from the sky on Mesa: a white sky gives the constant term 1 through
// both targets (half float, and 8 bits with half float turned off), a sky red above and blue
// below gives the analytic y-term pair through the read-back's channel order, a six-pass sky
// draws its faces in the cube's order, and a bake that cannot run gives a black probe.
#include "Platform/GI/Systems.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SkyboxMeshGenerator.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/GI/AmbientProbeBaker.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace AmbientProbeBakePixelTests
{
// Six passes, pass i drawing colour[i] (GLSL vec3 texts).
std::string SixPassShader(const std::string (&colours)[6])
{
    std::string text = "Shader \"T/SixBake\" { SubShader { Tags { \"Queue\" = \"Background\" }\n";
    for (const std::string& colour : colours)
        text += "Pass { ZWrite Off Cull Off\n" +
                LoopTesting::ProgramText(
                    "in highp vec4 _glesVertex;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }",
                    "void main() { fragColor = vec4(" + colour + ", 1.0); }", "", "Bind \"vertex\" Vertex") +
                "}\n";
    return text + "} }";
}

// One pass over the sky sphere: red where the direction points up, blue below.
std::string UpDownShader()
{
    return "Shader \"T/UpDown\" { SubShader { Pass { ZWrite Off Cull Off\n" +
           LoopTesting::ProgramText("in highp vec4 _glesVertex;\nin highp vec3 _glesMultiTexCoord0;\nout highp vec3 "
                                    "dir;\nvoid main() { dir = _glesMultiTexCoord0; gl_Position = glstate_matrix_mvp * "
                                    "_glesVertex; }",
                                    "in highp vec3 dir;\nvoid main() { fragColor = dir.y > 0.0 ? vec4(1.0, 0.0, 0.0, "
                                    "1.0) : vec4(0.0, 0.0, 1.0, 1.0); }",
                                    "", "Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0") +
           "} } }";
}

class AmbientProbeBake : public RenderablePixelTest
{
protected:
    void SetUp() override
    {
        RenderablePixelTest::SetUp();
        if (m_Started)
        {
            RenderBufferManager::CleanupRenderBufferManager();
            RenderBufferManager::InitRenderBufferManager();
        }
    }
    void TearDown() override
    {
        if (m_Started)
        {
            GetRenderBufferManager().Cleanup();
            RenderBufferManager::CleanupRenderBufferManager();
            GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBHalf] = m_HalfFloat;
            GetGraphicsCaps().hasRenderToTexture = m_RenderToTexture;
            SkyboxGenerator::ReleaseSkyboxVertexBuffers();
        }
        RenderablePixelTest::TearDown();
    }
    void Remember()
    {
        m_HalfFloat = GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBHalf];
        m_RenderToTexture = GetGraphicsCaps().hasRenderToTexture;
    }
    bool m_HalfFloat = false;
    bool m_RenderToTexture = false;
};

TEST_F(AmbientProbeBake, AWhiteSkyGivesTheConstantTermOneThroughBothTargets)
{
    Remember();
    const std::string white[6] = {"vec3(1.0)", "vec3(1.0)", "vec3(1.0)", "vec3(1.0)", "vec3(1.0)", "vec3(1.0)"};
    Orvane::Material& sky = MakeMaterial(SixPassShader(white));
    for (bool halfFloat : {true, false})
    {
        if (halfFloat && !m_HalfFloat)
            continue;
        GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBHalf] = halfFloat;
        SphericalHarmonicsL2 probe;
        ASSERT_TRUE(gi::BakeAmbientProbe(&sky, probe, 1.0f)) << halfFloat;
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(probe.GetCoefficient(c, 0), 1.0f, 0.01f) << "half float " << halfFloat;
            for (int k = 1; k < 9; ++k)
                EXPECT_LT(std::fabs(probe.GetCoefficient(c, k)), 0.01f) << "half float " << halfFloat << " " << k;
        }
        SphericalHarmonicsL2 dark;
        ASSERT_TRUE(gi::BakeAmbientProbe(&sky, dark, 0.0f));
        for (float v : dark.sh)
            EXPECT_EQ(v, 0.0f);
    }
    EXPECT_TRUE(m_HalfFloat) << "Mesa renders into half float";
}

TEST_F(AmbientProbeBake, RedAboveBlueBelowGivesTheAnalyticPairInTheYTerm)
{
    Orvane::Material& sky = MakeMaterial(UpDownShader());
    SphericalHarmonicsL2 probe;
    ASSERT_TRUE(gi::BakeAmbientProbe(&sky, probe, 1.0f));
    // Half the sphere each: the constant 0.5, the y term +0.5 for red and -0.5 for blue.
    EXPECT_NEAR(probe.GetCoefficient(0, 0), 0.5f, 0.01f);
    EXPECT_NEAR(probe.GetCoefficient(2, 0), 0.5f, 0.01f);
    EXPECT_NEAR(probe.GetCoefficient(0, 1), 0.5f, 0.01f);
    EXPECT_NEAR(probe.GetCoefficient(2, 1), -0.5f, 0.01f);
    EXPECT_LT(std::fabs(probe.GetCoefficient(1, 0)), 0.001f) << "green stays dark";
}

TEST_F(AmbientProbeBake, ASixPassSkyDrawsItsFacesInTheCubesDirections)
{
    // Sky faces +z, -z, +x, -x, +y, -y: only +y red and only +z green.
    const std::string colours[6] = {"vec3(0.0, 1.0, 0.0)", "vec3(0.0)",           "vec3(0.0)",
                                    "vec3(0.0)",           "vec3(1.0, 0.0, 0.0)", "vec3(0.0)"};
    Orvane::Material& sky = MakeMaterial(SixPassShader(colours));
    SphericalHarmonicsL2 probe;
    ASSERT_TRUE(gi::BakeAmbientProbe(&sky, probe, 1.0f));
    // The y term (index 1) of red and the z term (index 2) of green are each a face's share.
    EXPECT_GT(probe.GetCoefficient(0, 1), 0.2f);
    EXPECT_LT(std::fabs(probe.GetCoefficient(0, 2)), 0.01f);
    EXPECT_LT(std::fabs(probe.GetCoefficient(0, 3)), 0.01f);
    EXPECT_GT(probe.GetCoefficient(1, 2), 0.2f);
    EXPECT_LT(std::fabs(probe.GetCoefficient(1, 1)), 0.01f);
    EXPECT_LT(std::fabs(probe.GetCoefficient(1, 3)), 0.01f);
}

TEST_F(AmbientProbeBake, NoMaterialOrNoRenderTexturesGiveABlackProbeAndFalse)
{
    Remember();
    SphericalHarmonicsL2 probe;
    for (float& v : probe.sh)
        v = 3.0f;
    EXPECT_FALSE(gi::BakeAmbientProbe(nullptr, probe, 1.0f));
    for (float v : probe.sh)
        EXPECT_EQ(v, 0.0f);
    const std::string white[6] = {"vec3(1.0)", "vec3(1.0)", "vec3(1.0)", "vec3(1.0)", "vec3(1.0)", "vec3(1.0)"};
    Orvane::Material& sky = MakeMaterial(SixPassShader(white));
    GetGraphicsCaps().hasRenderToTexture = false;
    probe.sh[0] = 3.0f;
    EXPECT_FALSE(gi::BakeAmbientProbe(&sky, probe, 1.0f));
    EXPECT_EQ(probe.sh[0], 0.0f);
}

// The realtime GI environment through the same capture: the render settings' skybox at 8 × 8
// per face, linear, in the face order +X, −X, +Y, −Y, +Z, −Z.
class EnvironmentCapture : public AmbientProbeBake
{
protected:
    void SetUp() override
    {
        AmbientProbeBake::SetUp();
        render = ObjectTransferTesting::Produce<RenderSettings>();
        render->SetAmbientMode(RenderSettings::kAmbientSkybox);
        render->SetAmbientIntensity(1.0f);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, render);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        AmbientProbeBake::TearDown();
    }
    // The mean red, green and blue of one face.
    static std::array<float, 3> FaceMean(const std::vector<float>& data, int face)
    {
        std::array<float, 3> sum = {0.0f, 0.0f, 0.0f};
        for (int t = 0; t < 64; ++t)
            for (int c = 0; c < 3; ++c)
                sum[static_cast<size_t>(c)] += data[static_cast<size_t>((face * 64 + t) * 4 + c)] / 64.0f;
        return sum;
    }
    RenderSettings* render = nullptr;
};

TEST_F(EnvironmentCapture, ASkyRedAboveAndBlueBelowGivesPlusYRedAndMinusYBlueThroughBothTargets)
{
    Remember();
    render->SetSkyboxMaterial(&MakeMaterial(UpDownShader()));
    for (bool halfFloat : {true, false})
    {
        if (halfFloat && !m_HalfFloat)
            continue;
        GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBHalf] = halfFloat;
        std::vector<float> data(8 * 8 * 6 * 4, -1.0f);
        ASSERT_TRUE(EnlightenRuntimeManager::GenerateEnvironmentData(8, data.data())) << halfFloat;
        const std::array<float, 3> up = FaceMean(data, 2), down = FaceMean(data, 3);
        EXPECT_NEAR(up[0], 1.0f, 0.01f) << "half float " << halfFloat;
        EXPECT_NEAR(up[2], 0.0f, 0.01f);
        EXPECT_NEAR(down[0], 0.0f, 0.01f);
        EXPECT_NEAR(down[2], 1.0f, 0.01f);
        EXPECT_EQ(data[3], 1.0f) << "alpha 1";
    }
}

// A sky red where the direction points along +x, green along +y, blue along +z.
std::string AxesShader()
{
    return "Shader \"T/Axes\" { SubShader { Pass { ZWrite Off Cull Off\n" +
           LoopTesting::ProgramText("in highp vec4 _glesVertex;\nin highp vec3 _glesMultiTexCoord0;\nout highp vec3 "
                                    "dir;\nvoid main() { dir = _glesMultiTexCoord0; gl_Position = glstate_matrix_mvp * "
                                    "_glesVertex; }",
                                    "in highp vec3 dir;\nvoid main() { fragColor = vec4(step(0.0, dir), 1.0); }", "",
                                    "Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0") +
           "} } }";
}

// The captured texels are where the kit looks for them: projected through the kit's own texel
// directions, a sky lit on the positive side of one axis per channel gives each channel the
// half sphere's terms along its own axis and none along the others, on every face.
TEST_F(EnvironmentCapture, TheKitSeesTheCapturedSkyTheWayItWasDrawn)
{
    render->SetSkyboxMaterial(&MakeMaterial(AxesShader()));
    Enlighten::EmissiveEnvironment environment;
    environment.resolution = 8;
    environment.texels.assign(8 * 8 * 6 * 4, -1.0f);
    ASSERT_TRUE(EnlightenRuntimeManager::GenerateEnvironmentData(8, environment.texels.data()));
    float sh[12];
    Enlighten::EnvironmentL1(&environment, sh);
    // Half the sphere: the constant 2π·Y0 and π·Y1 along the lit axis (terms x, y, z at 1 to 3).
    const float constant = 2.0f * 3.14159265f * 0.282094792f, along = 3.14159265f * 0.488602512f;
    for (int c = 0; c < 3; ++c)
    {
        SCOPED_TRACE(testing::Message() << "channel " << c);
        EXPECT_NEAR(sh[c * 4], constant, 0.02f * constant);
        for (int axis = 0; axis < 3; ++axis)
        {
            if (axis == c)
            {
                EXPECT_NEAR(sh[c * 4 + 1 + axis], along, 0.05f * along) << "its own axis " << axis;
            }
            else
            {
                EXPECT_LT(std::fabs(sh[c * 4 + 1 + axis]), 0.02f) << "another axis " << axis;
            }
        }
    }
}

TEST_F(EnvironmentCapture, ASixPassSkyOfSixColoursPinsThePassOfEachFace)
{
    // Passes 0..5 in six colours; faces +X, −X, +Y, −Y, +Z, −Z draw passes 2, 3, 4, 5, 0, 1.
    const std::string colours[6] = {"vec3(1.0, 0.0, 0.0)", "vec3(0.0, 1.0, 0.0)", "vec3(0.0, 0.0, 1.0)",
                                    "vec3(1.0, 1.0, 0.0)", "vec3(0.0, 1.0, 1.0)", "vec3(1.0, 0.0, 1.0)"};
    render->SetSkyboxMaterial(&MakeMaterial(SixPassShader(colours)));
    std::vector<float> data(8 * 8 * 6 * 4, -1.0f);
    ASSERT_TRUE(EnlightenRuntimeManager::GenerateEnvironmentData(8, data.data()));
    const std::array<float, 3> expected[6] = {{0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (int face = 0; face < 6; ++face)
    {
        const std::array<float, 3> mean = FaceMean(data, face);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(mean[static_cast<size_t>(c)], expected[face][static_cast<size_t>(c)], 0.01f)
                << "face " << face << " channel " << c;
    }
    Remember();
    GetGraphicsCaps().hasRenderToTexture = false;
    EXPECT_FALSE(EnlightenRuntimeManager::GenerateEnvironmentData(8, data.data())) << "no render targets: removed";
}
} // namespace AmbientProbeBakePixelTests
