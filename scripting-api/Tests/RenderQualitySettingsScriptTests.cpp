// The script faces of the quality settings and the sorting layers over their natives.
#include "Platform/UserDefaults/UserDefaults.h"
#include "PlatformDependent/CommonApple/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture.h"
#include "scripting-api/GraphicsSettings.h"
#include "scripting-api/QualitySettings.h"
#include "scripting-api/RenderSettings.h"
#include "scripting-api/SortingLayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace
{
// Gives each test its own preferences file and a freshly reset settings object registered as the
// quality manager, which is where the static script functions find their data. State that outlives
// the test is saved in SetUp and put back in TearDown.
class QualityScriptTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_Path = (std::filesystem::temp_directory_path() /
                  ("quality-script-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .string();
        // The name is built from the run's random seed and the test's name, so it can repeat
        // between runs. A leftover file would hand this test old preferences.
        std::filesystem::remove(m_Path);
        // Redirected before the settings object exists, so that nothing it reads or stores touches
        // the user's real preferences.
        UserDefaults::SetStandardPathForTests(m_Path);
        m_Settings = static_cast<::QualitySettings*>(
            Object::Produce(::QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->Reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Settings);
        // Saved before the test body runs, since changing the level there overwrites these
        // process-wide limits.
        m_TextureLimit = Texture::GetMasterTextureLimit();
        m_Aniso = Texture::GetAnisoLimit();
        // The level-of-detail manager exists only while the run-time is up, so its absence is
        // normal.
        if (LODGroupManager* lod = GetLODGroupManagerPtr())
        {
            m_LODBias = lod->GetLODBias();
            m_MaximumLODLevel = lod->GetMaximumLODLevel();
        }
    }
    void TearDown() override
    {
        // A level change reaches past this test's settings object: the texture limits, and the
        // level-of-detail manager while the run-time is up (another test may have left it up).
        // Put back as found, or a later test draws at this test's last level.
        Texture::SetMasterTextureLimit(m_TextureLimit, true);
        Texture::SetAnisoLimit(m_Aniso);
        if (LODGroupManager* lod = GetLODGroupManagerPtr())
        {
            lod->SetLODBias(m_LODBias);
            lod->SetMaximumLODLevel(m_MaximumLODLevel);
        }
        // Unregistered before the base fixture tears down, so the context no longer points at this
        // test's settings by then.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        ObjectModelTest::TearDown();
        UserDefaults::SetStandardPathForTests(std::string());
        std::filesystem::remove(m_Path);
    }
    ::QualitySettings* m_Settings = nullptr;
    std::string m_Path;
    int m_TextureLimit = 0;
    Texture::AnisotropicFiltering m_Aniso = Texture::kAnisoDisable;
    // If SetUp finds no level-of-detail manager, these defaults stay, and they are what TearDown
    // writes should a manager have appeared meanwhile.
    float m_LODBias = 1.0f;
    uint32_t m_MaximumLODLevel = 0;
};
} // namespace

TEST_F(QualityScriptTest, LevelsAreClampedIntoTheLevelsAndStoredInThePreferences)
{
    using OrvaneEngine::QualitySettings;
    // Six levels make 5 the highest index, which the clamping cases below rely on.
    ASSERT_EQ(QualitySettings::get_names().size(), 6u);
    const struct
    {
        // The cases run in order and build on each other: setting 3, then increasing, gives 4, and
        // decreasing gives 3 again. Reordering them changes the expected levels.
        std::function<void()> change;
        int level;
    } cases[] = {
        {[] { QualitySettings::SetQualityLevel(50); }, 5}, {[] { QualitySettings::SetQualityLevel(-5); }, 0},
        {[] { QualitySettings::set_currentLevel(3); }, 3}, {[] { QualitySettings::IncreaseLevel(); }, 4},
        {[] { QualitySettings::DecreaseLevel(true); }, 3}, {[] { QualitySettings::SetQualityLevel(5, false); }, 5},
        {[] { QualitySettings::IncreaseLevel(); }, 5}, // already the last
    };
    for (const auto& c : cases)
    {
        ::PlayerPrefs::SetInt(::QualitySettings::kPreferenceKey, 99);
        c.change();
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
        EXPECT_EQ(QualitySettings::get_currentLevel(), c.level);
        // The preference was set to 99 before the change, so finding the level here proves that it
        // was stored. That holds even for the last case, where the level stays at 5.
        EXPECT_EQ(::PlayerPrefs::GetInt(::QualitySettings::kPreferenceKey), c.level);
    }
}

TEST_F(QualityScriptTest, PropertiesReadAndWriteTheCurrentLevel)
{
    using OrvaneEngine::QualitySettings;
    // Picks the level whose entry, index 3, is inspected directly in the native array below.
    QualitySettings::SetQualityLevel(3);
    EXPECT_EQ(QualitySettings::get_pixelLightCount(), m_Settings->GetCurrent().pixelLightCount);
    QualitySettings::set_pixelLightCount(7);
    QualitySettings::set_shadowDistance(12.5f);
    QualitySettings::set_softVegetation(false);
    QualitySettings::set_shadowCascade4Split(OrvaneEngine::Vector3(0.1f, 0.2f, 0.3f));
    // Read from the native array rather than through the script getter, so a getter and setter
    // that agreed on the wrong place would still fail.
    EXPECT_EQ(m_Settings->GetQualitySettings()[3].pixelLightCount, 7);
    EXPECT_EQ(QualitySettings::get_shadowDistance(), 12.5f);
    EXPECT_FALSE(m_Settings->GetQualitySettings()[3].softVegetation);
    EXPECT_EQ(QualitySettings::get_shadowCascade4Split().y, 0.2f);
    // Another level keeps its own values.
    EXPECT_NE(m_Settings->GetQualitySettings()[2].pixelLightCount, 7);
}

TEST_F(QualityScriptTest, MaxQueuedFramesIsHeldToMinusOneToTen)
{
    // Lives on the stack, so it has to be detached at the end of the test before it goes out of
    // scope.
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    const struct
    {
        // Values outside -1 to 10 move to the nearer end: 20 becomes 10 and -3 becomes -1. Both
        // ends themselves are kept.
        int set, stored;
    } cases[] = {{20, 10}, {-3, -1}, {4, 4}, {10, 10}, {-1, -1}};
    for (const auto& c : cases)
    {
        OrvaneEngine::QualitySettings::set_maxQueuedFrames(c.set);
        // The device must receive the limited value, not the raw one; the script getter is then
        // expected to agree with it.
        EXPECT_EQ(device.GetMaxBufferedFrames(), c.stored) << c.set;
        EXPECT_EQ(OrvaneEngine::QualitySettings::get_maxQueuedFrames(), c.stored) << c.set;
    }
    SetGfxDevice(nullptr);
}

TEST_F(QualityScriptTest, WithoutAManagerReadsGiveDefaultsAndWritesGoNowhere)
{
    // Removes what SetUp registered. The settings object still exists, but the script functions
    // can no longer reach it.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    using OrvaneEngine::QualitySettings;
    EXPECT_TRUE(QualitySettings::get_names().empty());
    QualitySettings::SetQualityLevel(3);
    QualitySettings::set_pixelLightCount(9);
    // The write of 3 above had no manager to land in, so the level reads as 0.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    // Compared with a default-constructed setting instead of a literal, so the test keeps holding
    // if that default changes.
    EXPECT_EQ(QualitySettings::get_pixelLightCount(), ::QualitySettings::QualitySetting().pixelLightCount);
}

TEST_F(QualityScriptTest, SortingLayersInTagManagerOrderWithValuesAroundTheDefault)
{
    auto* tags = static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTagManager, tags);
    // The IDs are deliberately unlike the positions, so a mix-up of the two shows. A layer's value
    // is its position less that of Default: Back is 0 - 1 = -1 and Top is 3 - 1 = 2.
    std::vector<SortingLayerEntry> layers = {{"Back", 7}, {"Default", 0}, {"Front", 9}, {"Top", 12}};
    tags->ApplyReadState(nullptr, nullptr, &layers);
    using OrvaneEngine::SortingLayer;
    const std::vector<SortingLayer> all = SortingLayer::get_layers();
    // Fatal on a mismatch, because the loop below uses the same index into the four expected
    // entries.
    ASSERT_EQ(all.size(), 4u);
    const struct
    {
        int id;
        const char* name;
        int value;
    } expected[] = {{7, "Back", -1}, {0, "Default", 0}, {9, "Front", 1}, {12, "Top", 2}};
    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_EQ(all[i].get_id(), expected[i].id);
        EXPECT_EQ(all[i].get_name(), expected[i].name);
        EXPECT_EQ(all[i].get_value(), expected[i].value);
        EXPECT_EQ(SortingLayer::NameToID(expected[i].name), expected[i].id);
        EXPECT_EQ(SortingLayer::GetLayerValueFromName(expected[i].name), expected[i].value);
        EXPECT_TRUE(SortingLayer::IsValid(expected[i].id));
    }
    EXPECT_EQ(SortingLayer::GetLayerValueFromID(0), 0);
    // An unknown ID gives 0, which is also the value of Default. Only IsValid tells the two apart.
    EXPECT_EQ(SortingLayer::GetLayerValueFromID(12345), 0);
    EXPECT_FALSE(SortingLayer::IsValid(12345));
    EXPECT_EQ(SortingLayer::GetSortingLayerIDsInternal(), (std::vector<int>{7, 0, 9, 12}));
    // Without a tag manager the lookups must still answer, with an empty list and an empty name.
    SetManagerPtrInContext(ManagerContext::kTagManager, nullptr);
    EXPECT_TRUE(SortingLayer::get_layers().empty());
    EXPECT_EQ(SortingLayer::IDToName(7), "");
}

TEST_F(QualityScriptTest, RenderSettingsAmbientLightIsTheSkyColourAndSettersReachTheScene)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    auto* settings = static_cast<::RenderSettings*>(
        Object::Produce(::RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    using OrvaneEngine::Color;
    using OrvaneEngine::RenderSettings;
    // The ambient light and the sky colour are one stored value under two names, so the test
    // writes through each name and reads through the other.
    RenderSettings::set_ambientLight(Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(RenderSettings::get_ambientSkyColor().g, 0.5f);
    EXPECT_EQ(settings->GetAmbientSkyColor().b, 0.75f);
    RenderSettings::set_ambientSkyColor(Color(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(RenderSettings::get_ambientLight().r, 0.1f);
    RenderSettings::set_fog(true);
    RenderSettings::set_fogDensity(0.25f);
    RenderSettings::set_fogEndDistance(55.0f);
    EXPECT_TRUE(settings->GetUseFog());
    EXPECT_EQ(RenderSettings::get_fogDensity(), 0.25f);
    EXPECT_EQ(settings->GetLinearFogEnd(), 55.0f);
    OrvaneEngine::Rendering::SphericalHarmonicsL2 probe;
    // A second-order probe has nine coefficients for each of three colour channels, so index 26 is
    // the last one and shows that the whole set is carried across.
    probe.coefficients[26] = 3.0f;
    RenderSettings::set_ambientProbe(probe);
    EXPECT_EQ(RenderSettings::get_ambientProbe().coefficients[26], 3.0f);
    // Acts on the registered settings object, undoing the fog switch and the end distance of 55
    // set above.
    RenderSettings::Reset();
    EXPECT_FALSE(settings->GetUseFog());
    EXPECT_EQ(RenderSettings::get_fogEndDistance(), 300.0f);
    EXPECT_EQ(RenderSettings::GetRenderSettings(), settings);
    SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
    // With no settings registered a read gives 0 rather than the 0.25 or the reset value of the
    // object used before.
    EXPECT_EQ(RenderSettings::get_fogDensity(), 0.0f);
    RenderSettings::set_fogDensity(1.0f); // goes nowhere
    SetGfxDevice(nullptr);
}

TEST_F(QualityScriptTest, GraphicsSettingsShaderModesAndCustomShadersPerType)
{
    using OrvaneEngine::Rendering::BuiltinShaderMode;
    using OrvaneEngine::Rendering::BuiltinShaderType;
    using Face = OrvaneEngine::Rendering::GraphicsSettings;
    // Asked before this test registers a settings object, so the answer is the fallback and not a
    // stored mode.
    EXPECT_EQ(Face::GetShaderMode(BuiltinShaderType::DeferredReflections), BuiltinShaderMode::UseBuiltin);
    auto* settings = static_cast<::GraphicsSettings*>(
        Object::Produce(::GraphicsSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kGraphicsSettings, settings);
    Face::SetShaderMode(BuiltinShaderType::DeferredReflections, BuiltinShaderMode::Disabled);
    EXPECT_EQ(Face::GetShaderMode(BuiltinShaderType::DeferredReflections), BuiltinShaderMode::Disabled);
    // The native side keeps the mode as a plain integer, and Disabled has to arrive there as 0.
    EXPECT_EQ(settings->GetBuiltinShaderSettings(::GraphicsSettings::kDeferredReflections).m_Mode, 0);
    // Changing one shader type must leave the others at their own mode.
    EXPECT_EQ(Face::GetShaderMode(BuiltinShaderType::DeferredShading), BuiltinShaderMode::UseBuiltin);
    EXPECT_EQ(Face::GetCustomShader(BuiltinShaderType::LegacyDeferredLighting), nullptr);
    SetManagerPtrInContext(ManagerContext::kGraphicsSettings, nullptr);
}
