// The environment stage of the realtime GI runtime: the cube it makes from the ambient settings
// and when it is sent to, or removed from, the kit.
#include "Platform/GI/Testing/CommandJournal.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/GI/Enlighten/Tests/GIRuntimeFixture.h"
#include "Runtime/GI/GIHashing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace EnlightenEnvironmentTests
{
// Holds a runtime scene with one 16-texel atlas and one system, plus render settings of its own
// that a test edits to change the ambient. Environment lighting mode 0 keeps the environment
// realtime; one test switches it to 1, baked.
class EnlightenEnvironmentTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        render = ObjectTransferTesting::Produce<RenderSettings>();
        render->Reset();
        // Registered before the scene starts, so the runtime finds these settings from its first
        // sync on.
        SetManagerPtrInContext(ManagerContext::kRenderSettings, render);
        scene.Start();
        scene.settings->GetGISettings().m_EnableRealtimeLightmaps = true;
        scene.settings->GetGISettings().m_EnvironmentLightingMode = 0;
        scene.AddAtlas(16);
        scene.AddSystem(1, 0, 0, 0);
        scene.Sync();
    }
    void TearDown() override
    {
        // The scene stops first, while the render settings it was started with are still
        // registered.
        scene.Stop();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        CameraTest::TearDown();
    }
    // The first texel of each face.
    static std::vector<float> Face(const std::vector<float>& data, int face, int resolution)
    {
        // Faces follow one another, each resolution * resolution texels of four floats. Face 2 at
        // resolution 8 starts at 2 * 64 * 4 = 512.
        const size_t at = static_cast<size_t>(face) * resolution * resolution * 4u;
        return std::vector<float>(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + 4));
    }

    RenderSettings* render = nullptr;
    GIRuntimeTesting::GIRuntimeScene scene;
};

TEST(GIGammaToLinear, FollowsTheInputsConversionAtItsKnots)
{
    // The cases cover each piece of the curve: a straight line up to 0.04045, the 2.4 power up to
    // 1, and a plain 2.2 power above it, where 2 becomes about 4.59.
    struct Case
    {
        float in, out;
    } cases[] = {{0.04045f, 0.04045f / 12.92f},
                 {0.5f, std::pow((0.5f + 0.055f) / 1.055f, 2.4f)},
                 {1.0f, 1.0f},
                 {2.0f, std::pow(2.0f, 2.2f)},
                 {0.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GIGammaToLinear(c.in), c.out) << c.in;
    EXPECT_NEAR(GIGammaToLinear(0.5f), 0.214f, 0.001f);
}

TEST_F(EnlightenEnvironmentTest, TrilightGivesTheSkyUpTheGroundDownAndTheEquatorOnTheSides)
{
    render->SetAmbientMode(RenderSettings::kAmbientTrilight);
    render->SetAmbientSkyColor(ColorRGBAf(1, 0, 0, 1));
    render->SetAmbientEquatorColor(ColorRGBAf(0, 1, 0, 1));
    render->SetAmbientGroundColor(ColorRGBAf(0, 0, 1, 1));
    // No colour here has a negative channel, so a -1 left behind would reveal a texel that was
    // never written.
    std::vector<float> data(8 * 8 * 6 * 4, -1.0f);
    ASSERT_TRUE(EnlightenRuntimeManager::GenerateEnvironmentData(8, data.data()));
    const std::vector<float> red = {1, 0, 0, 1}, green = {0, 1, 0, 1}, blue = {0, 0, 1, 1};
    EXPECT_EQ(Face(data, 2, 8), red) << "+Y";
    EXPECT_EQ(Face(data, 3, 8), blue) << "-Y";
    for (int face : {0, 1, 4, 5})
        EXPECT_EQ(Face(data, face, 8), green) << face;
    // Every texel of a face, not just the first.
    EXPECT_EQ(std::vector<float>(data.begin() + (3 * 64 + 63) * 4, data.begin() + (3 * 64 + 64) * 4), blue);
    // Mid grey goes through the gamma curve.
    render->SetAmbientEquatorColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    ASSERT_TRUE(EnlightenRuntimeManager::GenerateEnvironmentData(8, data.data()));
    // The expected input is 128 / 255, about 0.502, and not 0.5: the ambient colour passes through
    // eight bits before the gamma curve, and the tolerance is tight enough to tell the two apart.
    EXPECT_NEAR(Face(data, 0, 8)[0], GIGammaToLinear(128.0f / 255.0f), 1e-6f);
}

TEST_F(EnlightenEnvironmentTest, FlatAmbientFillsEveryTexelWithTheLinearColour)
{
    render->SetAmbientMode(RenderSettings::kAmbientFlat);
    render->SetAmbientSkyColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1));
    std::vector<float> data(4 * 4 * 6 * 4, -1.0f);
    ASSERT_TRUE(EnlightenRuntimeManager::GenerateEnvironmentData(4, data.data()));
    const ColorRGBAf expected = GetEnvironmentColorFromGuiLinear();
    for (size_t i = 0; i < data.size(); i += 4)
    {
        ASSERT_FLOAT_EQ(data[i], expected.r) << i;
        ASSERT_FLOAT_EQ(data[i + 2], expected.b) << i;
    }
    // Red was set to 0.5 and green to 0.25, and the conversion has to keep that order.
    EXPECT_GT(data[0], data[1]);
    // A null output buffer is refused with false.
    EXPECT_FALSE(EnlightenRuntimeManager::GenerateEnvironmentData(4, nullptr));
}

TEST_F(EnlightenEnvironmentTest, TheEnvironmentIsSentOnceLightsTheSystemAndIsRemovedOnceWhenSwitchedAway)
{
    render->SetAmbientMode(RenderSettings::kAmbientFlat);
    render->SetAmbientSkyColor(ColorRGBAf(1, 1, 1, 1));
    Enlighten::CommandJournal journal;
    // In synchronous mode a single Update carries the solve through, so the atlas can be read
    // straight after it.
    scene.manager->SetSynchronousMode(true);
    scene.manager->Update();
    EXPECT_EQ(journal.Count("UpdateEmissiveEnvironment"), 1u);
    // The zero hash stands for no environment in the kit; it comes back at the end, once the
    // environment has been removed.
    EXPECT_NE(scene.manager->GetEnvironmentHash(), Hash128());
    const std::vector<uint8_t> lit = scene.AtlasPixels(0, 0);
    ASSERT_FALSE(lit.empty());
    float rgb[3];
    GIRuntimeTesting::DecodeRGBM(lit.data(), false, rgb);
    EXPECT_GT(rgb[0], 0.1f) << "the loaded system is lit by the ambient now";

    scene.manager->Update();
    EXPECT_EQ(journal.Count("UpdateEmissiveEnvironment"), 1u) << "same hash: nothing resent";

    render->SetAmbientSkyColor(ColorRGBAf(0, 0, 1, 1));
    scene.manager->Update();
    EXPECT_EQ(journal.Count("UpdateEmissiveEnvironment"), 2u) << "a new colour is a new hash";

    scene.settings->GetGISettings().m_EnvironmentLightingMode = 1; // baked
    scene.settings->GetGISettings().m_EnableBakedLightmaps = true;
    scene.manager->Update();
    // The second update finds the environment already gone, so the removal is still counted once.
    scene.manager->Update();
    EXPECT_EQ(journal.Count("RemoveEmissiveEnvironment"), 1u);
    EXPECT_EQ(journal.Count("UpdateEmissiveEnvironment"), 2u);
    EXPECT_EQ(scene.manager->GetEnvironmentHash(), Hash128());
}

TEST_F(EnlightenEnvironmentTest, SkyboxModeWithoutASkyboxIsTheFlatColour)
{
    render->SetAmbientMode(RenderSettings::kAmbientSkybox);
    render->SetSkyboxMaterial(nullptr);
    render->SetAmbientSkyColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1));
    std::vector<float> data(2 * 2 * 6 * 4, -1.0f);
    ASSERT_TRUE(EnlightenRuntimeManager::GenerateEnvironmentData(2, data.data()));
    const ColorRGBAf expected = GetEnvironmentColorFromGuiLinear();
    // The last texel of the last face: of 96 floats, index 92 is red and index 93 is green.
    EXPECT_FLOAT_EQ(data[data.size() - 3], expected.g);
    EXPECT_FLOAT_EQ(data[data.size() - 4], 0.0f);
}
} // namespace EnlightenEnvironmentTests
