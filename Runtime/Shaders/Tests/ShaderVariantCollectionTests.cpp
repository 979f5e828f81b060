// Shader variant collections: the variant sets, script keyword names, warm-up over the
// recording device (what is applied, the frame it opens, an invalid device), the all-shader
// warm-up, and the stored keyword names.
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace ObjectTransferTesting;

namespace
{
// Counts the GPU programs the device is asked to create.
class CountingDevice : public RecordingGfxDevice
{
public:
    GpuProgram* CreateGpuProgram(int programType, const std::vector<uint8_t>& data,
                                 CreateGpuProgramOutput& output) override
    {
        ++created;
        return RecordingGfxDevice::CreateGpuProgram(programType, data, output);
    }
    int created = 0;
};

class ShaderVariantCollectionTest : public ShaderTesting::ShaderTest
{
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        collection = Produce<ShaderVariantCollection>();
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        ShaderTest::TearDown();
    }
    // A shader whose passes have the given light modes ("" for none).
    Shader& ShaderWithPasses(const std::string& name, const std::vector<std::string>& lightModes)
    {
        std::string text = "Shader \"" + name + "\" { SubShader {";
        for (const std::string& mode : lightModes)
            text += " Pass { " + (mode.empty() ? std::string() : "Tags { \"LightMode\" = \"" + mode + "\" } ") +
                    ShaderTesting::SolidColorProgram(1, 0, 0, 1) + "}";
        return MakeShader(text + " } }");
    }
    size_t Count(const std::string& call) const
    {
        const auto& calls = device.Calls();
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
    }
    ShaderKeywordSet Keywords(const char* names)
    {
        ShaderKeywordSet set;
        keywords::StringToKeywordSet(names, set);
        return set;
    }

    ShaderVariantCollection* collection = nullptr;
    CountingDevice device;
};
} // namespace

TEST_F(ShaderVariantCollectionTest, VariantsAreKeptOnceAndOnlyForAShaderAndAKnownPassType)
{
    Shader& shader = ShaderWithPasses("A", {""});
    const ShaderKeywordSet set = Keywords("FOG");
    EXPECT_TRUE(collection->AddVariant(&shader, 0, set));
    EXPECT_FALSE(collection->AddVariant(&shader, 0, set));
    EXPECT_TRUE(collection->AddVariant(&shader, 11, set));
    EXPECT_FALSE(collection->AddVariant(&shader, 12, set));
    EXPECT_FALSE(collection->AddVariant(nullptr, 0, set));
    EXPECT_EQ(collection->GetVariantCount(), 2);
    EXPECT_TRUE(collection->ContainsVariant(&shader, 11, set));
    EXPECT_FALSE(collection->ContainsVariant(&shader, 11, ShaderKeywordSet()));

    EXPECT_FALSE(collection->RemoveVariant(&shader, 5, set)); // not present
    EXPECT_TRUE(collection->RemoveVariant(&shader, 0, set));
    EXPECT_TRUE(collection->RemoveVariant(&shader, 11, set));
    EXPECT_EQ(collection->GetVariantCount(), 0);
    EXPECT_EQ(collection->GetShaders().size(), 1u); // an emptied entry stays
    collection->ClearVariants();
    EXPECT_TRUE(collection->GetShaders().empty());
}

TEST_F(ShaderVariantCollectionTest, ScriptKeywordNamesAreTrimmedAndBlankOnesSkipped)
{
    const ShaderKeywordSet set = ScriptingKeywordNamesToMask({" \tFOG_ON ", "   ", "", "SHADOWS"});
    EXPECT_EQ(set.CountEnabled(), 2);
    EXPECT_TRUE(set.IsEnabled(keywords::Create("FOG_ON")));
    EXPECT_TRUE(set.IsEnabled(keywords::Create("SHADOWS")));
}

TEST_F(ShaderVariantCollectionTest, WarmingUpAppliesEachListedPassOnceUntilTheCollectionChanges)
{
    SetGfxDevice(&device);
    collection->WarmupShaders(); // empty: warmed up, no frame, nothing applied
    EXPECT_TRUE(collection->IsWarmedUp());
    EXPECT_TRUE(device.Calls().empty());

    Shader& shader = ShaderWithPasses("B", {"", "SHADOWCASTER"});
    ASSERT_TRUE(collection->AddVariant(&shader, 8, Keywords("SHADOWS_DEPTH")));
    EXPECT_FALSE(collection->IsWarmedUp());
    GetDefaultPassContext().keywords = Keywords("OUTSIDE");
    collection->WarmupShaders();
    EXPECT_EQ(Count("BeginFrame"), 1u);
    EXPECT_EQ(Count("EndFrame"), 1u);
    EXPECT_EQ(Count("SetShadersThreadable"), 1u);
    EXPECT_EQ(GetDefaultPassContext().keywords, Keywords("OUTSIDE")); // restored

    device.ClearCalls();
    collection->WarmupShaders(); // already warmed up
    EXPECT_TRUE(device.Calls().empty());

    // A light mode no pass has applies nothing.
    ASSERT_TRUE(collection->AddVariant(&shader, 4, ShaderKeywordSet()));
    collection->WarmupShaders();
    EXPECT_EQ(Count("SetShadersThreadable"), 1u); // the shadow caster again, not the new one
}

TEST_F(ShaderVariantCollectionTest, AWarmedCollectionHasCreatedEveryListedProgramBeforeAnyDraw)
{
    // Loaded before the device exists, as at start-up: nothing is compiled yet.
    Shader& first = ShaderWithPasses("G", {"FORWARDBASE", "SHADOWCASTER"});
    Shader& second = ShaderWithPasses("H", {"FORWARDBASE"});
    SetGfxDevice(&device);
    collection->AddVariant(&first, 4, ShaderKeywordSet());
    collection->AddVariant(&first, 8, ShaderKeywordSet());
    collection->AddVariant(&second, 4, ShaderKeywordSet());
    EXPECT_EQ(device.created, 0);
    collection->WarmupShaders();
    // Three passes, a vertex and a fragment program each.
    EXPECT_EQ(device.created, 6);
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(ShaderVariantCollectionTest, AnInvalidDeviceStopsTheWarmUpWhichStillCounts)
{
    SetGfxDevice(&device);
    Shader& shader = ShaderWithPasses("C", {""});
    collection->AddVariant(&shader, 0, ShaderKeywordSet());
    device.lost = true;
    CapturedLog log;
    collection->WarmupShaders();
    EXPECT_TRUE(collection->IsWarmedUp());
    EXPECT_EQ(Count("SetShadersThreadable"), 0u);
    EXPECT_EQ(Count("BeginFrame"), Count("EndFrame")); // the frame it began is ended
    EXPECT_TRUE(log.Contains("Shader warm-up stopped")) << log.Text();
}

// The warning is given once while the shaders are up, and again after their clean-up: graphics
// started anew in the same process meet a lost device as the first start did.
TEST_F(ShaderVariantCollectionTest, AnInvalidDeviceIsReportedOncePerStartOfTheShaders)
{
    Shader::CleanupShaders(); // whatever an earlier test left, the shaders start from here
    SetGfxDevice(&device);
    device.lost = true;
    const std::string warning = "Shader warm-up stopped";
    Shader& shader = ShaderWithPasses("C", {""});
    CapturedLog log;
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        log.Clear();
        for (int i = 0; i < 2; ++i)
        {
            auto* another = Produce<ShaderVariantCollection>();
            another->AddVariant(&shader, 0, ShaderKeywordSet());
            another->WarmupShaders();
            EXPECT_TRUE(another->IsWarmedUp());
        }
        EXPECT_EQ(log.Count(warning), 1u) << log.Text();
        Shader::CleanupShaders();
    }
}

TEST_F(ShaderVariantCollectionTest, WarmingUpAllShadersAppliesEveryVariantAndSaysSo)
{
    SetGfxDevice(&device);
    ShaderWithPasses("D", {"", ""});
    ShaderWithPasses("E", {""});
    CapturedLog log;
    WarmupAllShaders();
    EXPECT_EQ(Count("SetShadersThreadable"), 3u);
    EXPECT_TRUE(log.Contains("Shader warmup: 2 shaders 3 combinations")) << log.Text();
}

TEST_F(ShaderVariantCollectionTest, KeywordNamesAreStoredSortedAndUnknownNamesRegisteredOnRead)
{
    Shader& shader = ShaderWithPasses("F", {""});
    collection->AddVariant(&shader, 4, Keywords("ZED ALPHA"));
    const dynamic_array<uint8_t> bytes = WriteObject(*collection);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("ALPHA ZED"), std::string::npos);

    // The same record naming a keyword this process never saw.
    std::string renamed = text;
    renamed.replace(renamed.find("ALPHA ZED"), 9, "ALPHA QQQ");
    dynamic_array<uint8_t> other;
    other.assign(reinterpret_cast<const uint8_t*>(renamed.data()),
                 reinterpret_cast<const uint8_t*>(renamed.data()) + renamed.size());
    auto* read = Produce<ShaderVariantCollection>();
    ASSERT_EQ(ReadObject<false>(*read, other), other.size());
    const int qqq = keywords::Create("QQQ");
    ASSERT_EQ(read->GetVariantCount(), 1);
    const auto& variant = *read->GetShaders().begin()->second.variants.begin();
    EXPECT_EQ(variant.passType, 4);
    EXPECT_TRUE(variant.keywords.IsEnabled(qqq));
    EXPECT_EQ(variant.keywords.CountEnabled(), 2);
}

TEST_F(ShaderVariantCollectionTest, OnADrawingDeviceEachAppliedPassDrawsTheDummyTriangle)
{
    SetGfxDevice(&device);
    Shader& shader = ShaderWithPasses("I", {"FORWARDBASE", "SHADOWCASTER"});
    collection->AddVariant(&shader, 4, ShaderKeywordSet());
    collection->AddVariant(&shader, 8, ShaderKeywordSet());
    // The null device draws nothing; one that draws gets the dummy chunk after each pass.
    device.SetRendererForTests(kGfxRendererOpenGLES3x);
    collection->WarmupShaders();
    ASSERT_EQ(device.Draws().size(), 2u);
    for (const RecordedDraw& draw : device.Draws())
    {
        EXPECT_EQ(draw.range.topology, kPrimitiveTriangleStrip);
        EXPECT_EQ(draw.range.vertexCount, 3u);
        EXPECT_EQ(draw.stride, 60u);
        EXPECT_EQ(draw.indexBuffer, nullptr);
    }
    device.DeleteDynamicVBO();
}
