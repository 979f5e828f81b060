// The script face of procedural materials over the stand-in kit: inputs described and set
// through the engine material, every changing member refused by name once frozen while the
// getters answer, and a generated texture's pixels read back whatever rectangle is asked.
#include "Runtime/Graphics/Substance/Tests/SubstanceTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/ProceduralMaterial.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Texture2D.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace proceduralscripttests
{
using OrvaneEngine::ProceduralMaterial;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Handed to the base fixture as a plain function pointer, which is why it is a free function and
// not a method of the fixture.
void RegisterProceduralClasses()
{
    RegisterModule_Substance();
}

class ProceduralScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        // The kit's journal is global, so entries from an earlier test would otherwise still be in
        // it.
        substanceKitJournalClear();
        SetGfxDevice(&device);
        // The hook and the device are both set before the base SetUp, so they are in place while
        // the engine side comes up.
        ScriptingTesting::SetExtraScriptingTestEngineClasses(&RegisterProceduralClasses);
        ScriptingApiTest::SetUp();
        ContentShadersForTests::InitializeRegistries();
        // Finish quietly does nothing without a system, so its absence has to be caught here;
        // otherwise tests would go on to read textures that nobody generated.
        ASSERT_NE(GetSubstanceSystemPtr(), nullptr);
    }
    void TearDown() override
    {
        // Waits for running generation while the engine and the device still exist. The hook and
        // the device pointer are cleared only after the base TearDown.
        Finish();
        ScriptingApiTest::TearDown();
        ScriptingTesting::SetExtraScriptingTestEngineClasses(nullptr);
        SetGfxDevice(nullptr);
    }
    void Finish()
    {
        // The cast gives the null its pointer type; no progress object is passed, so this only
        // waits.
        if (SubstanceSystem* system = GetSubstanceSystemPtr())
            system->WaitFinished(static_cast<LoadProgress*>(nullptr));
    }
    // The solid graph's material with outputs of 2^log2Width x 2^log2Height, generated.
    ::ProceduralMaterial* Generated(const char* name, int log2Width = 2, int log2Height = 2)
    {
        // The same graph goes into the archive and into the material, so the inputs match the
        // package that generates them.
        const SubstanceKit::PackageGraph graph = SubstanceTestPackages::SolidGraph();
        ::ProceduralMaterial* material = SubstanceTesting::MakeTestMaterial(
            SubstanceTesting::MakeTestArchive(SubstanceTestPackages::Bytes({graph})), graph, name);
        // Input 0 is "$outputsize", which holds base-2 logarithms: the default 2 and 2 gives 4 x 4
        // pixels. It is written directly and before AwakeFromLoad, so the first generation already
        // uses the size.
        material->GetInputs()[0].value.scalar[0] = float(log2Width);
        material->GetInputs()[0].value.scalar[1] = float(log2Height);
        // Set before waking as well, so that the material is readable when its textures are made;
        // the tests rely on this for get_isReadable and for reading pixels.
        material->EnableFlag(::ProceduralMaterial::kFlagReadable);
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Generation may still be running after AwakeFromLoad. Waiting here lets callers use the
        // textures at once.
        Finish();
        return material;
    }

    // Registered by address in SetUp, so TearDown must unregister it before the fixture is
    // destroyed.
    RecordingGfxDevice device;
};

TEST_F(ProceduralScriptTest, InputsAreDescribedInOrderAndSetThroughTheEngineMaterial)
{
    ::ProceduralMaterial* native = Generated("inputs");
    // Set on the engine's input and read back below through the script side, which shows that
    // descriptions are built from the engine material's data.
    native->GetInputs()[2].label = "Colour";
    native->GetInputs()[2].group = "Base";
    native->GetInputs()[2].componentLabels = {"R", "G", "B", "A"};
    ProceduralMaterial* material = ProceduralMaterial::Of(native);
    ASSERT_NE(material, nullptr);

    const auto descriptions = material->GetProceduralPropertyDescriptions();
    ASSERT_EQ(descriptions.size(), 4u);
    // The order is that of the engine's input list, so index 2 here is the same input as
    // GetInputs()[2] above.
    const char* names[] = {"$outputsize", "$randomseed", "colour", "tint"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(descriptions[i]->name, names[i]) << i;
    EXPECT_EQ(descriptions[2]->label, "Colour");
    EXPECT_EQ(descriptions[2]->group, "Base");
    EXPECT_EQ(descriptions[2]->componentLabels, (std::vector<std::string>{"R", "G", "B", "A"}));

    EXPECT_TRUE(material->HasProceduralProperty("tint"));
    EXPECT_FALSE(material->HasProceduralProperty("nothing"));
    EXPECT_EQ(material->GetProceduralColor("colour"), OrvaneEngine::Color(1, 0, 0, 1));
    material->SetProceduralColor("tint", OrvaneEngine::Color(0, 1, 0, 1));
    // Read from the engine material and not from the script object, so a value kept only on the
    // script side would fail.
    EXPECT_EQ(native->GetSubstanceColor("tint"), ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(material->GetGeneratedTextures().size(), 3u);
    ASSERT_NE(material->GetGeneratedTextures()[0], nullptr);
    // Compares pointers: going from the texture back to its material must give the very same
    // script object, not a second one for the same engine material.
    EXPECT_EQ(material->GetGeneratedTextures()[0]->GetProceduralMaterial(), material);
    EXPECT_EQ(material->GetGeneratedTexture("none"), nullptr);
    EXPECT_TRUE(material->get_isReadable());
}

TEST_F(ProceduralScriptTest, AFrozenMaterialRefusesEveryChangeByNameAndStillAnswers)
{
    ::ProceduralMaterial* native = Generated("stone");
    ProceduralMaterial* material = ProceduralMaterial::Of(native);
    ASSERT_NE(material, nullptr);
    // Taken before the freeze, to show below that neither the freeze nor the refused calls changed
    // it.
    const float before = material->GetProceduralFloat("$randomseed");
    material->FreezeAndReleaseSourceData();
    EXPECT_TRUE(material->get_isFrozen());

    // The name is the text expected in the message, which is not always the C++ method: property
    // setters are reported by property name, such as "cacheSize", but set_preset as "SetPreset".
    // The message adds "()" to properties too.
    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"SetProceduralBoolean", [&] { material->SetProceduralBoolean("colour", true); }},
        {"SetProceduralFloat", [&] { material->SetProceduralFloat("$randomseed", 7); }},
        {"SetProceduralVector", [&] { material->SetProceduralVector("tint", OrvaneEngine::Vector4(1, 1, 1, 1)); }},
        {"SetProceduralColor", [&] { material->SetProceduralColor("tint", OrvaneEngine::Color(1, 1, 1, 1)); }},
        {"SetProceduralEnum", [&] { material->SetProceduralEnum("colour", 1); }},
        {"SetProceduralTexture", [&] { material->SetProceduralTexture("colour", nullptr); }},
        {"CacheProceduralProperty", [&] { material->CacheProceduralProperty("tint", true); }},
        {"ClearCache", [&] { material->ClearCache(); }},
        {"cacheSize", [&] { material->set_cacheSize(OrvaneEngine::ProceduralCacheSize::Heavy); }},
        {"animationUpdateRate", [&] { material->set_animationUpdateRate(3); }},
        {"RebuildTextures", [&] { material->RebuildTextures(); }},
        {"RebuildTexturesImmediately", [&] { material->RebuildTexturesImmediately(); }},
        {"isLoadTimeGenerated", [&] { material->set_isLoadTimeGenerated(false); }},
        {"SetPreset", [&] { material->set_preset(""); }},
        {"isReadable", [&] { material->set_isReadable(false); }},
    };
    // Read after freezing and before the refused calls, so a difference later can only come from
    // one of those calls.
    const int rate = material->get_animationUpdateRate();
    const int behavior = material->get_loadingBehavior();
    for (const Case& c : cases)
    {
        // A new capture for each case, so output from one call cannot be blamed on the next.
        CapturedLog log;
        EXPECT_EQ(ScriptExceptionRaisedBy(c.call),
                  std::string("InvalidOperationException: ProceduralMaterial stone has been frozen with "
                              "FreezeAndReleaseSourceData() and ") +
                      c.name + "() cannot be used anymore.");
        EXPECT_EQ(log.Text(), "") << c.name << ": nothing reached the engine's own guard";
    }
    EXPECT_EQ(material->GetProceduralFloat("$randomseed"), before);
    // Still the graph's own blue: the refused vector and colour calls both tried to write (1, 1,
    // 1, 1).
    EXPECT_EQ(native->GetSubstanceColor("tint"), ColorRGBAf(0, 0, 1, 1));
    EXPECT_EQ(material->get_animationUpdateRate(), rate);
    EXPECT_EQ(material->get_loadingBehavior(), behavior);
    // Both flags were true before, and the cases tried to set each to false, so true shows that
    // the refusal came before any write.
    EXPECT_TRUE(material->get_isReadable());
    EXPECT_TRUE(material->get_isLoadTimeGenerated());
}

TEST_F(ProceduralScriptTest, AGeneratedTexturesPixelsAreTheWholeImageWhateverRectangleIsAsked)
{
    ::ProceduralMaterial* native = Generated("pixels", 6, 5);
    OrvaneEngine::ProceduralTexture* solid = OrvaneEngine::ProceduralTexture::Of(native->GetTextures()[0]);
    ASSERT_NE(solid, nullptr);
    EXPECT_TRUE(solid->HasBeenGenerated());
    EXPECT_EQ(solid->get_width(), 64);
    EXPECT_EQ(solid->get_height(), 32);
    const std::vector<OrvaneEngine::Color32> pixels = solid->GetPixels32(5, 5, 1, 1);
    // A rectangle of one pixel at (5, 5) is asked for, yet all 64 * 32 = 2048 pixels come back.
    // Callers must size their buffers by the texture and not by the rectangle.
    ASSERT_EQ(pixels.size(), 2048u);
    EXPECT_EQ(pixels[0], OrvaneEngine::Color32(255, 0, 0, 255));
    // The last pixel is checked as well as the first, so an image filled only in part would fail.
    EXPECT_EQ(pixels[2047], OrvaneEngine::Color32(255, 0, 0, 255));
    EXPECT_EQ(solid->GetProceduralOutputType(), 201);
}
} // namespace proceduralscripttests
