/*
 * Drives a QualitySettings object through its public setters and load path, and reads the outcome
 * back from the object, from the static Texture limits, from PlayerPrefs and from a counting
 * screen manager. The fixture redirects the preferences to a temporary file and installs the
 * screen manager before it produces the settings, then undoes these global changes afterwards. The
 * tests start from the six default levels with index 5 current, and edit them to show how values
 * are corrected, stored, applied to the rest of the engine and serialized.
 */
#include "Platform/UserDefaults/UserDefaults.h"
#include "PlatformDependent/CommonApple/PlayerPrefs.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

using namespace ObjectTransferTesting;

namespace
{
// Stands in for the real screen so that a request to reapply the resolution becomes a number the
// tests can compare. The size is fixed at 320x200.
class CountingScreenManager : public ScreenManager
{
public:
    int GetWidth() const override { return 320; }
    int GetHeight() const override { return 200; }
    void ReapplyRequestedResolution() override { ++reapplied; }
    int reapplied = 0;
};

// Isolates the process-wide state a quality level touches: the preferences path, the screen
// manager and the two texture limits. A test that changes another global has to restore it itself.
class QualitySettingsTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The seed and the test name form the file name, so two tests of this fixture in one run
        // do not read each other's stored quality index.
        m_Path = (std::filesystem::temp_directory_path() /
                  ("quality-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .string();
        // A file left by an earlier run with the same seed would bring in a stored index, so it
        // goes before the path is switched.
        std::filesystem::remove(m_Path);
        UserDefaults::SetStandardPathForTests(m_Path);
        // Both limits are static and outlive the test. They are saved before the settings object
        // exists, so whatever applying a level does to them can be undone.
        m_SavedLimit = Texture::GetMasterTextureLimit();
        m_SavedAniso = Texture::GetAnisoLimit();
        SetScreenManager(&m_Screen);
        m_Settings = Produce<QualitySettings>();
    }
    void TearDown() override
    {
        // m_Screen is a member of the fixture and dies with it, so the global pointer has to be
        // cleared first.
        SetScreenManager(nullptr);
        Texture::SetMasterTextureLimit(m_SavedLimit, false);
        Texture::SetAnisoLimit(m_SavedAniso);
        ObjectModelTest::TearDown();
        // The path is switched back before the file is deleted, and after the base fixture has
        // taken down its objects, which may still use the preferences.
        UserDefaults::SetStandardPathForTests(std::string());
        std::filesystem::remove(m_Path);
    }

    QualitySettings* m_Settings = nullptr;
    CountingScreenManager m_Screen;
    std::string m_Path;
    int m_SavedLimit = 0;
    Texture::AnisotropicFiltering m_SavedAniso = Texture::kAnisoDisable;
};
} // namespace

// Pins sample values of the defaults that later tests rely on, such as anti-aliasing 2 in level 4
// and texture quality 1 in level 0. A deliberate change of a default has to be carried over to
// those tests too.
TEST_F(QualitySettingsTest, ResetInstallsTheSixDefaultLevelsWithTheLastCurrent)
{
    const std::vector<std::string> names = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    EXPECT_EQ(m_Settings->GetQualitySettingsNames(), names);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 5);
    const auto& levels = m_Settings->GetQualitySettings();
    const QualitySettings::QualitySetting& good = levels[3];
    EXPECT_EQ(good.pixelLightCount, 2);
    EXPECT_EQ(good.shadowCascades, 2);
    EXPECT_EQ(good.shadowDistance, 40.0f);
    EXPECT_EQ(good.vSyncCount, 1);
    EXPECT_FALSE(good.softParticles);
    EXPECT_TRUE(good.softVegetation && good.realtimeReflectionProbes && good.billboardsFaceCameraPosition);
    EXPECT_EQ(good.particleRaycastBudget, 256);
    EXPECT_EQ(levels[0].textureQuality, 1);
    EXPECT_EQ(levels[4].antiAliasing, 2);
    EXPECT_EQ(levels[5].shadowCascades, 4);
    EXPECT_EQ(levels[5].lodBias, 2.0f);
    for (const auto& level : levels)
    {
        EXPECT_EQ(level.shadowProjection, 1);
        EXPECT_EQ(level.asyncUploadTimeSlice, 2);
        EXPECT_EQ(level.asyncUploadBufferSize, 4);
    }
}

// Unsupported values round down to the nearest supported one: anti-aliasing to 0, 2, 4 or 8, so 5
// gives 4 and 16 gives 8, and cascades to 1, 2 or 4, so 3 gives 2 and 9 gives 4. Below the range
// the lowest value is taken, which is 0 for anti-aliasing -4 but 1 for 0 cascades.
TEST_F(QualitySettingsTest, TheConsistencyCheckMapsAntiAliasingAndCascadesToSupportedValues)
{
    struct Case
    {
        int antiAliasing, expectedAntiAliasing, cascades, expectedCascades;
    };
    const Case cases[] = {{3, 2, 3, 2}, {5, 4, 0, 1}, {16, 8, 4, 4}, {1, 0, 9, 4}, {-4, 0, 2, 2}, {8, 8, 1, 1}};
    for (const Case& c : cases)
    {
        // Level 0 is edited while level 5 is current, so the check has to visit levels that are
        // not in use.
        auto& level = m_Settings->GetQualitySettingsForEditing()[0];
        level.antiAliasing = c.antiAliasing;
        level.shadowCascades = c.cascades;
        m_Settings->CheckConsistency();
        EXPECT_EQ(level.antiAliasing, c.expectedAntiAliasing) << c.antiAliasing;
        EXPECT_EQ(level.shadowCascades, c.expectedCascades) << c.cascades;
    }
}

TEST_F(QualitySettingsTest, ALoadedEmptyLevelListBecomesOneGoodLevel)
{
    QualitySettings* source = Produce<QualitySettings>();
    source->GetQualitySettingsForEditing().clear();
    const dynamic_array<uint8_t> bytes = WriteObject(*source);
    // The returned count equals the buffer size, which proves that the read consumed the whole
    // object even with no levels in it.
    ASSERT_EQ(ReadObject<false>(*m_Settings, bytes), bytes.size());
    m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(m_Settings->GetQualitySettings().size(), 1u);
    EXPECT_EQ(m_Settings->GetQualitySettings()[0].name, "Good");
    EXPECT_EQ(m_Settings->GetQualitySettings()[0].pixelLightCount, 2);
    // The index was 5 before the load; with a single level left it has to fall to 0 to stay inside
    // the list.
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 0);
}

// An index outside 0 to 5 is pulled to the nearer end, so 9 becomes 5 and -2 becomes 0. The
// preference receives the clamped index, not the requested one, and the level's texture quality
// and anisotropic mode reach the static Texture state at once.
TEST_F(QualitySettingsTest, TheCurrentIndexIsClampedStoredAndApplied)
{
    m_Settings->SetCurrentIndex(1, false);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 0);
    m_Settings->SetCurrentIndex(9, false);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 5);
    // The fallback of -1 is no valid index, so a missing key cannot pass for a stored one.
    EXPECT_EQ(PlayerPrefs::GetInt("OrvaneGraphicsQuality", -1), 5);
    EXPECT_EQ(Texture::GetAnisoLimit(), Texture::kAnisoForceEnable);
    m_Settings->SetCurrentIndex(-2, false);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("OrvaneGraphicsQuality", -1), 0);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 1);
    EXPECT_EQ(Texture::GetAnisoLimit(), Texture::kAnisoDisable);
}

// The preference outranks the index the object already holds: the second load moves from 2 to 0
// because -3 is stored. With three levels the valid range is 0 to 2, hence 7 becomes 2.
TEST_F(QualitySettingsTest, AStoredPreferenceBeyondTheLevelsSelectsTheLastOnLoad)
{
    m_Settings->GetQualitySettingsForEditing().resize(3);
    PlayerPrefs::SetInt("OrvaneGraphicsQuality", 7);
    m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 2);
    PlayerPrefs::SetInt("OrvaneGraphicsQuality", -3);
    m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 0);
}

TEST_F(QualitySettingsTest, OnlyAChangedAntiAliasingOrVSyncReappliesTheResolution)
{
    // An out-of-range value shows whether the consistency check ran.
    m_Settings->GetQualitySettingsForEditing()[5].shadows = 9;
    m_Settings->SetAntiAliasing(2); // already 2
    EXPECT_EQ(m_Screen.reapplied, 0);
    EXPECT_EQ(m_Settings->GetCurrent().shadows, 9);
    // The raw 3 differs from the current 2, so it counts as a change even though the consistency
    // check turns it back into 2. The same check brings shadows from 9 down to 2.
    m_Settings->SetAntiAliasing(3);
    EXPECT_EQ(m_Screen.reapplied, 1);
    EXPECT_EQ(m_Settings->GetCurrent().antiAliasing, 2);
    EXPECT_EQ(m_Settings->GetCurrent().shadows, 2);
    m_Settings->SetVSyncCount(0);
    EXPECT_EQ(m_Screen.reapplied, 2);

    // A level change reapplies only when asked to and when the two levels differ there.
    m_Settings->SetCurrentIndex(0, false);
    EXPECT_EQ(m_Screen.reapplied, 2);
    m_Settings->SetCurrentIndex(1, true); // Fastest and Fast agree on both
    EXPECT_EQ(m_Screen.reapplied, 2);
    // Fast and Beautiful differ in anti-aliasing, vertical sync or both, and the flag is set, so
    // the count rises by one.
    m_Settings->SetCurrentIndex(4, true);
    EXPECT_EQ(m_Screen.reapplied, 3);
}

// Works on the current level, number 5. The time slice stays within 1 to 33 and the buffer size
// within 2 to 512; split values are held to 0 to 1, separately for each component of the vector.
TEST_F(QualitySettingsTest, SettersClampAsTheLevelsAllow)
{
    m_Settings->SetLODBias(-1.0f);
    EXPECT_EQ(m_Settings->GetCurrent().lodBias, 0.0f);
    m_Settings->SetShadowCascade2Split(1.5f);
    EXPECT_EQ(m_Settings->GetCurrent().shadowCascade2Split, 1.0f);
    m_Settings->SetShadowCascade4Split(Vector3f(-1.0f, 0.5f, 2.0f));
    EXPECT_EQ(m_Settings->GetCurrent().shadowCascade4Split, Vector3f(0.0f, 0.5f, 1.0f));
    m_Settings->SetShadowCascades(3);
    EXPECT_EQ(m_Settings->GetCurrent().shadowCascades, 2);
    m_Settings->SetShadowDistance(-5.0f);
    EXPECT_EQ(m_Settings->GetShadowDistanceForRendering(), 0.0f);
    m_Settings->SetAsyncUploadTimeSlice(0);
    EXPECT_EQ(m_Settings->GetCurrent().asyncUploadTimeSlice, 1);
    m_Settings->SetAsyncUploadTimeSlice(40);
    EXPECT_EQ(m_Settings->GetCurrent().asyncUploadTimeSlice, 33);
    m_Settings->SetAsyncUploadBufferSize(1);
    EXPECT_EQ(m_Settings->GetCurrent().asyncUploadBufferSize, 2);
    m_Settings->SetAsyncUploadBufferSize(4096);
    EXPECT_EQ(m_Settings->GetCurrent().asyncUploadBufferSize, 512);
    m_Settings->SetMasterTextureLimit(3);
    // A limit of 3 passes through unchanged to the static Texture state; TearDown puts the old one
    // back.
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 3);
}

// A script's NaN or infinity for the shadow distances becomes 0, as a stored NaN does at load,
// with a warning; a finite value passes without one.
TEST_F(QualitySettingsTest, NonFiniteShadowDistancesFromScriptsBecomeZeroWithAWarning)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf})
    {
        SCOPED_TRACE(bad);
        // Nonzero starting values make the zeros below meaningful, since a setter that ignored the
        // bad value would leave 40 and 3.
        m_Settings->SetShadowDistance(40.0f);
        m_Settings->SetShadowNearPlaneOffset(3.0f);
        // A fresh log per pass, opened after the valid calls, lets exactly one warning of each
        // kind be counted for each bad value.
        CapturedLog log;
        m_Settings->SetShadowDistance(bad);
        m_Settings->SetShadowNearPlaneOffset(bad);
        EXPECT_EQ(m_Settings->GetShadowDistanceForRendering(), 0.0f);
        EXPECT_EQ(m_Settings->GetCurrent().shadowNearPlaneOffset, 0.0f);
        EXPECT_EQ(log.Count("QualitySettings: the shadow distance is not a finite number"), 1u) << log.Text();
        EXPECT_EQ(log.Count("QualitySettings: the shadow near plane offset is not a finite number"), 1u) << log.Text();
    }
    CapturedLog quiet;
    m_Settings->SetShadowDistance(25.0f);
    EXPECT_EQ(m_Settings->GetShadowDistanceForRendering(), 25.0f);
    EXPECT_EQ(quiet.Text(), "");
}

TEST_F(QualitySettingsTest, TheStrippedMaximumLODLevelRaisesTheLevelsWhilePlaying)
{
    // The stripped level does not rewrite the level's own value, which stays 0; it enters when the
    // rendering value is asked for, where 2 prevails over 0.
    m_Settings->SetStrippedMaximumLODLevel(2);
    EXPECT_EQ(m_Settings->GetCurrent().maximumLODLevel, 0);
    EXPECT_EQ(m_Settings->GetMaximumLODLevelForRendering(), 2);
}

// The edited values all differ from the defaults (index 2 against 5, buffer size 64 against 4), so
// a field that the transfer skips shows up as its default after reading.
TEST_F(QualitySettingsTest, LevelsRoundTripEveryWayWithTheirFlagsInTheTypeTree)
{
    m_Settings->SetCurrentIndex(2, false);
    m_Settings->GetQualitySettingsForEditing()[1].name = "Custom";
    m_Settings->GetQualitySettingsForEditing()[1].asyncUploadBufferSize = 64;
    m_Settings->SetStrippedMaximumLODLevel(3);
    ExpectRoundTripsAllWays<QualitySettings>(
        *m_Settings, [] { return Produce<QualitySettings>(); },
        [](QualitySettings& read)
        {
            EXPECT_EQ(read.GetCurrentIndex(), 2);
            EXPECT_EQ(read.GetStrippedMaximumLODLevel(), 3);
            ASSERT_EQ(read.GetQualitySettings().size(), 6u);
            EXPECT_EQ(read.GetQualitySettings()[1].name, "Custom");
            EXPECT_EQ(read.GetQualitySettings()[1].asyncUploadBufferSize, 64);
            EXPECT_EQ(read.GetQualitySettings()[3].vSyncCount, 1);
            EXPECT_EQ(read.GetQualitySettings()[4].shadowCascade4Split, Vector3f(0.06666667f, 0.2f, 0.46666667f));
        });
    // The version and the flags are part of the serialized layout, so they are compared exactly.
    // Neighbouring fields carry different flags: softVegetation has one bit more than vSyncCount,
    // and m_StrippedMaximumLODLevel has none.
    TypeTree tree;
    GenerateObjectTree(*m_Settings, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 5);
    EXPECT_EQ(FindNode(tree.Root(), "m_CurrentQuality").GetNode().m_MetaFlag, 0x800u);
    EXPECT_EQ(FindNode(tree.Root(), "softVegetation").GetNode().m_MetaFlag, 0x801u);
    EXPECT_EQ(FindNode(tree.Root(), "shadowCascade4Split").GetNode().m_MetaFlag, 0x200800u);
    EXPECT_EQ(FindNode(tree.Root(), "m_StrippedMaximumLODLevel").GetNode().m_MetaFlag, 0u);
    EXPECT_EQ(FindNode(tree.Root(), "vSyncCount").GetNode().m_MetaFlag, 0x800u);
}
