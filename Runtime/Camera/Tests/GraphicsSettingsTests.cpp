// The renderer's settings asset: which built-in setting a type selects, turning a setting into a
// material, the preloaded warm-up, the stored form and the screen-space shadow flag.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderRuntime.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>

using namespace ObjectTransferTesting;

namespace
{
// Adds Material to the camera tests' classes, since a setting creates one in the tests below.
void RegisterGraphicsSettingsTestClasses()
{
    RegisterCameraTestClasses();
    RegisterClass_Material();
}

// Fixture with a fresh settings object that is not yet the global one. A test that needs the
// global functions to find it installs it with SetManagerPtrInContext.
class GraphicsSettingsTest : public CameraTest
{
protected:
    Registration ClassRegistration() const override { return &RegisterGraphicsSettingsTestClasses; }
    void SetUp() override
    {
        CameraTest::SetUp();
        ContentShadersForTests::InitializeRegistries();
        m_Settings = Produce<GraphicsSettings>();
    }
    void TearDown() override
    {
        // Cleared before the base tear-down, so the global context does not keep a pointer to this
        // test's object. Clearing it is also right for tests that did not install it.
        SetManagerPtrInContext(ManagerContext::kGraphicsSettings, nullptr);
        CameraTest::TearDown();
    }
    // Loads a shader with the given number of passes. The function returns a value, so it can use
    // EXPECT but not ASSERT, and after a failed load the caller gets null.
    Shader* ShaderWithPasses(int passes)
    {
        std::string error;
        Shader* shader = ContentShadersForTests::LoadCopyPassShader(passes, &error);
        EXPECT_NE(shader, nullptr) << error;
        return shader;
    }

    GraphicsSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(GraphicsSettingsTest, EachTypeSelectsItsSettingAndAnyOtherTheDeferredShadingOne)
{
    // Addresses are compared, not contents, because fresh settings hold equal values and would
    // look alike.
    BuiltinShaderSettings* deferred = &m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading);
    BuiltinShaderSettings* reflections = &m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections);
    BuiltinShaderSettings* legacy = &m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting);
    EXPECT_NE(deferred, reflections);
    EXPECT_NE(deferred, legacy);
    EXPECT_NE(reflections, legacy);
    for (int other : {3, 7, -1})
        EXPECT_EQ(&m_Settings->GetBuiltinShaderSettings(other), deferred) << other;
    // Fresh settings start with mode 1 and no shader, which shows as instance ID 0.
    for (int type : {0, 1, 2})
    {
        EXPECT_EQ(m_Settings->GetBuiltinShaderSettings(type).m_Mode, 1) << type;
        EXPECT_EQ(m_Settings->GetBuiltinShaderSettings(type).m_Shader.GetInstanceID(), 0) << type;
    }
}

// The material pointer is passed by reference: the call fills it in when it is null and the shader
// has enough passes, and otherwise keeps the object it finds there.
TEST_F(GraphicsSettingsTest, ASettingBecomesAMaterialOnlyWithEnoughPassesAndThenOnlyChangesItsShader)
{
    BuiltinShaderSettings& setting = m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading);
    Orvane::Material* material = nullptr;

    setting.CreateMaterialIfNeeded(material, 2); // no shader: nothing, silently
    EXPECT_EQ(material, nullptr);

    // One pass where two are asked for: the message is logged and the pointer stays null.
    setting.m_Shader = ShaderWithPasses(1);
    {
        CapturedLog log;
        setting.CreateMaterialIfNeeded(material, 2);
        EXPECT_EQ(material, nullptr);
        EXPECT_EQ(log.Count("This custom render path shader needs to have at least 2 passes."), 1u) << log.Text();
    }

    // Exactly two passes, the smallest count that is accepted.
    Shader* first = ShaderWithPasses(2);
    ASSERT_NE(first->GetPrismelShader(), nullptr);
    EXPECT_EQ(first->GetPrismelShader()->GetPassCount(), 2);
    setting.m_Shader = first;
    setting.CreateMaterialIfNeeded(material, 2);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader(), first);
    EXPECT_EQ(material->GetHideFlags(), 61);

    // Kept so the next check can tell a reused material from a new one. Code that holds the
    // pointer goes on seeing the current shader.
    Orvane::Material* const made = material;
    Shader* second = ShaderWithPasses(3);
    setting.m_Shader = second;
    setting.CreateMaterialIfNeeded(material, 2);
    EXPECT_EQ(material, made);
    EXPECT_EQ(material->GetShader(), second);

    // Too few passes later leaves the existing material as it was.
    setting.m_Shader = ShaderWithPasses(1);
    {
        CapturedLog log;
        setting.CreateMaterialIfNeeded(material, 2);
        EXPECT_TRUE(log.Contains("at least 2 passes")) << log.Text();
    }
    EXPECT_EQ(material, made);
    EXPECT_EQ(material->GetShader(), second);
}

// The call is made on every frame, so a shader that stays too short must not fill the log. The
// report is tied to the shader: assigning another one allows one more message.
TEST_F(GraphicsSettingsTest, AShaderWithTooFewPassesIsReportedOnceNotOnEveryRender)
{
    BuiltinShaderSettings& setting = m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading);
    Orvane::Material* material = nullptr;
    setting.m_Shader = ShaderWithPasses(1);
    // This log stays open for the whole test, so its counts add up: 1 after three calls with the
    // first shader, and 2 after two more calls with the second.
    CapturedLog log;
    for (int frame = 0; frame < 3; ++frame)
        setting.CreateMaterialIfNeeded(material, 2);
    EXPECT_EQ(log.Count("at least 2 passes"), 1u) << log.Text();
    // Loaded anew with the same pass count, so the second message depends on it being a different
    // shader and not on a different number of passes.
    setting.m_Shader = ShaderWithPasses(1);
    setting.CreateMaterialIfNeeded(material, 2);
    setting.CreateMaterialIfNeeded(material, 2);
    EXPECT_EQ(log.Count("at least 2 passes"), 2u) << "another shader is reported once too";
    EXPECT_EQ(material, nullptr);
}

TEST_F(GraphicsSettingsTest, TheWarmUpSkipsEntriesThatDoNotResolveAndRunsOnlyWithSettings)
{
    ShaderVariantCollection* first = Produce<ShaderVariantCollection>();
    ShaderVariantCollection* last = Produce<ShaderVariantCollection>();
    // The empty entry sits between two real ones. A warm-up that stopped there would leave the
    // last collection cold and fail the final check.
    m_Settings->GetPreloadedShaders() = {PPtr<ShaderVariantCollection>(first), PPtr<ShaderVariantCollection>(),
                                         PPtr<ShaderVariantCollection>(last)};

    WarmupPreloadedShaders(); // not the global settings yet: nothing
    EXPECT_FALSE(first->IsWarmedUp());

    // The same call now finds the list through the global context; nothing in the list has
    // changed.
    SetManagerPtrInContext(ManagerContext::kGraphicsSettings, m_Settings);
    WarmupPreloadedShaders();
    EXPECT_TRUE(first->IsWarmedUp());
    EXPECT_TRUE(last->IsWarmedUp());
}

// With settings installed, the global getter and setter work directly on the asset's field, so a
// change made on either side shows on the other.
TEST_F(GraphicsSettingsTest, TheScreenSpaceShadowFlagIsTheSettingsOwnWhileThereAreSettings)
{
    // Made while no settings are installed, so the setter has to cope without them.
    SetUseScreenSpaceShadows(false);
    SetManagerPtrInContext(ManagerContext::kGraphicsSettings, m_Settings);
    EXPECT_FALSE(GetUseScreenSpaceShadows());
    // Written on the asset and read through the global function; the setter below checks the
    // opposite direction.
    m_Settings->GetShaderSettings().useScreenSpaceShadows = true;
    EXPECT_TRUE(GetUseScreenSpaceShadows());
    SetUseScreenSpaceShadows(false);
    EXPECT_FALSE(m_Settings->GetShaderSettings().useScreenSpaceShadows);
    // The flag is false before the reset, and the reset must not turn it on.
    m_Settings->SmartReset();
    EXPECT_FALSE(m_Settings->GetShaderSettings().useScreenSpaceShadows);
}

TEST_F(GraphicsSettingsTest, TheStoredFormWritesEachModeBeforeItsShaderAndRoundTripsEveryWay)
{
    Shader* shader = ShaderWithPasses(2);
    ShaderVariantCollection* collection = Produce<ShaderVariantCollection>();
    // The three settings are made to differ: one keeps its defaults, one gets mode 0 and one gets
    // a shader. Settings swapped or skipped in the transfer would show in the checks.
    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).m_Mode = 0;
    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).m_Shader = shader;
    m_Settings->GetAlwaysIncludedShaders() = {PPtr<Shader>(shader)};
    m_Settings->GetPreloadedShaders() = {PPtr<ShaderVariantCollection>(collection)};
    m_Settings->GetShaderSettings().useScreenSpaceShadows = true;
    // The first lambda makes the object to read into, and the second checks what was read against
    // the values set above.
    ExpectRoundTripsAllWays<GraphicsSettings>(
        *m_Settings, [] { return Produce<GraphicsSettings>(); },
        [&](GraphicsSettings& read)
        {
            EXPECT_EQ(read.GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Mode, 1);
            EXPECT_EQ(read.GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).m_Mode, 0);
            EXPECT_EQ(
                static_cast<Shader*>(read.GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).m_Shader),
                shader);
            // The size is asserted first because the next line takes element 0.
            ASSERT_EQ(read.GetAlwaysIncludedShaders().size(), 1u);
            EXPECT_EQ(static_cast<Shader*>(read.GetAlwaysIncludedShaders()[0]), shader);
            ASSERT_EQ(read.GetPreloadedShaders().size(), 1u);
            EXPECT_EQ(static_cast<ShaderVariantCollection*>(read.GetPreloadedShaders()[0]), collection);
            EXPECT_TRUE(read.GetShaderSettings().useScreenSpaceShadows);
        });

    TypeTree tree;
    GenerateObjectTree(*m_Settings, tree);
    // Pins the version written with the stored form, so changing it fails here.
    EXPECT_EQ(tree.Root().GetNode().m_Version, 5);
    const TypeTreeIterator deferred = FindNode(tree.Root(), "m_Deferred");
    // Checked before the children are walked, as a node that was not found has none to read.
    ASSERT_FALSE(deferred.IsNull());
    EXPECT_STREQ(deferred.Type(), "BuiltinShaderSettings");
    // The order of the children is part of the stored form: m_Mode comes first and m_Shader is its
    // next sibling, so swapping the two in the transfer would fail here.
    EXPECT_STREQ(deferred.Children().Name(), "m_Mode");
    EXPECT_STREQ(deferred.Children().Next().Name(), "m_Shader");
    EXPECT_STREQ(FindNode(tree.Root(), "m_PreloadedShaders").Type(), "vector");
}
