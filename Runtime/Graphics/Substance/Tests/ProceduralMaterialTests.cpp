/*
 * Tests procedural materials and textures without drawing: their stored form, including older
 * versions, and then input setters, animation, freezing, presets and visibility expressions. The
 * stored-form tests write an object to bytes and read them into a fresh one, either as a plain
 * stream or checked against a type tree. The other tests mostly start from the material that
 * Inputs() builds, whose starting values the expected numbers rely on, and call AwakeFromLoad
 * themselves where they need it.
 */
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Substance/ProceduralPreset.h"
#include "Runtime/Graphics/Substance/Tests/SubstanceTestFixture.h"
#include "Runtime/Graphics/Substance/VisibleIf.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <cstring>
#include <limits>

namespace SubstanceTesting
{
namespace
{
using namespace SubstanceTestPackages;

// Writing is not free of side effects: the first test below shows that it changes the material's
// flags and prototype name, hence the non-const reference.
dynamic_array<uint8_t> Written(Object& object)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    object.VirtualRedirectTransfer(writer);
    cache.CompleteWriting();
    return bytes;
}

// The plain stream carries no field names, so the object must transfer exactly the fields, in the
// same order, that were written.
void ReadStreamed(Object& object, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<false> reader(0);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
}

// A checked read of bytes written by this build, against a tree whose nodes were renamed and
// whose version was set as an older build would have stored it.
void ReadChecked(Object& object, const dynamic_array<uint8_t>& bytes, int version,
                 const std::vector<std::pair<std::string, std::string>>& renames)
{
    TypeTree tree;
    // The tree is built from the object about to be read, not from the bytes, so it describes them
    // only if both objects are of the same class.
    ProxyTransfer proxy(tree, 0, &object, 0);
    object.VirtualRedirectTransfer(proxy);
    // Node 0 is the root, so this sets the version of the object itself and not that of its nested
    // records.
    tree.GetNode(0).m_Version = static_cast<int16_t>(version);
    // Nodes at every depth are compared. The name is fetched again for each pair, so pairs {a, b}
    // and {b, c} in that order would turn a into c.
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        for (const auto& [from, to] : renames)
            if (const char* name = tree.GetString(tree.GetNode(i).m_NameStrOffset); name && from == name)
                tree.GetNode(i).m_NameStrOffset = tree.CreateString(to.c_str());
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, int64_t(bytes.size()), 0);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
}

ProceduralMaterial* Produce()
{
    return static_cast<ProceduralMaterial*>(
        Object::Produce(ProceduralMaterial::kClassID, 0, kMemMaterial, kCreateObjectDefault));
}

class ProceduralMaterialTest : public SubstanceTest
{
protected:
    // A material of the solid graph with inputs of every kind the tests need, not awakened.
    ProceduralMaterial* Inputs()
    {
        const SubstanceKit::PackageGraph graph = SolidGraph();
        ProceduralMaterial* m = MakeMaterial(MakeArchive(Bytes({graph})), graph, "inputs", 0);
        SubstanceInput integer;
        integer.name = "count";
        integer.internalType = 4;
        integer.minimum = 0;
        integer.maximum = 5;
        // Same range of 0 to 5 as count; only the clamp flag differs, so the two show what the
        // flag does.
        SubstanceInput clamped = integer;
        clamped.name = "clamped";
        clamped.EnableFlag(kInputClamp);
        SubstanceInput choice;
        choice.name = "choice";
        choice.type = 7;
        choice.internalType = 4;
        choice.enumValues = {{3, "three"}, {7, "seven"}};
        // Starts on the first item; the values 3 and 7 differ from the item indices 0 and 1, so a
        // mix-up of value and index shows.
        choice.value.scalar[0] = 3;
        SubstanceInput flag;
        flag.name = "flag";
        flag.type = 0;
        flag.internalType = 4;
        flag.value.scalar[0] = 1;
        SubstanceInput other = flag;
        other.name = "other";
        other.value.scalar[0] = 0;
        SubstanceInput scale;
        scale.name = "scale";
        scale.type = 1;
        // Kit type 1 has two components, which the tests of .y, of the missing .w and of preset
        // value counts depend on.
        scale.internalType = 1;
        scale.value.scalar[0] = 0.25f;
        scale.value.scalar[1] = 0.5f;
        SubstanceInput size;
        size.name = "size";
        size.type = 1;
        size.internalType = 0;
        size.value.scalar[0] = 3;
        for (const SubstanceInput& input : {integer, clamped, choice, flag, other, scale, size})
            m->GetInputs().push_back(input);
        m->GetInputs()[0].value.scalar[0] = 9; // $outputsize.x
        return m;
    }
};

// ---- Serialised form ----

TEST_F(ProceduralMaterialTest, AWrittenMaterialReadsBackWithReadFlagsAndItsNameAsPrototype)
{
    ProceduralMaterial* source = Inputs();
    // An empty prototype name makes the write fill in the material's own name.
    source->SetPrototypeName("");
    source->SetSize(10, 8);
    source->GetData().flags = 0x1 | ProceduralMaterial::kFlagCacheDirty | ProceduralMaterial::kFlagReadable;
    const dynamic_array<uint8_t> bytes = Written(*source);
    // Written with the dirty bit; cleared in memory after the write.
    EXPECT_FALSE(source->IsFlagSet(ProceduralMaterial::kFlagCacheDirty));
    EXPECT_EQ(source->GetPrototypeName(), "inputs");

    ProceduralMaterial* read = Produce();
    read->SetName("other");
    ReadStreamed(*read, bytes);
    EXPECT_EQ(read->GetWidth(), 10);
    EXPECT_EQ(read->GetHeight(), 8);
    // Of the three flags written only the readable one survives the read: 0x1 and the dirty bit
    // are dropped, and the read itself adds the resend flag.
    EXPECT_EQ(read->GetFlags(), ProceduralMaterial::kFlagReadable | ProceduralMaterial::kFlagResendAll);
    ASSERT_EQ(read->GetInputs().size(), source->GetInputs().size());
    EXPECT_EQ(read->FindSubstanceInput("choice")->enumValues[1].text, "seven");
    EXPECT_EQ(read->GetTextures().size(), 3u);
    EXPECT_EQ(read->GetPrototypeName(), "inputs");
}

TEST_F(ProceduralMaterialTest, VersionTwoDataTakesBothSizesFromTheMaximumSize)
{
    ProceduralMaterial* source = Inputs();
    source->SetSize(10, 10);
    const dynamic_array<uint8_t> bytes = Written(*source);
    ProceduralMaterial* read = Produce();
    // The renames make the bytes look like version 2 data: the first size is now found as
    // m_MaximumSize and nothing is called m_Height any more, so the height has to come from the
    // maximum size as well.
    ReadChecked(*read, bytes, 2, {{"m_Width", "m_MaximumSize"}, {"m_Height", "m_Unused"}});
    EXPECT_EQ(read->GetWidth(), 10);
    EXPECT_EQ(read->GetHeight(), 10);
    // Version 6 data reads both sizes as stored.
    source->SetSize(7, 5);
    ProceduralMaterial* current = Produce();
    ReadChecked(*current, Written(*source), 6, {});
    EXPECT_EQ(current->GetWidth(), 7);
    EXPECT_EQ(current->GetHeight(), 5);
}

TEST_F(ProceduralMaterialTest, AProceduralTextureReadsFormatsAboveThreeAsZeroAndSplitsItsUIDs)
{
    auto* texture = static_cast<ProceduralTexture*>(
        Object::Produce(ProceduralTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    // Different UIDs, so a read that swaps them or fills both from one fails.
    texture->GetRecord().packageUID = 77;
    texture->GetRecord().linkedUID = 88;
    texture->GetRecord().format = 7;
    const dynamic_array<uint8_t> seven = Written(*texture);
    texture->GetRecord().format = 1;
    const dynamic_array<uint8_t> raw = Written(*texture);
    auto* read = static_cast<ProceduralTexture*>(
        Object::Produce(ProceduralTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    ReadStreamed(*read, seven);
    EXPECT_EQ(read->GetRecord().format, 0);
    EXPECT_EQ(read->GetRecord().packageUID, 77u);
    EXPECT_EQ(read->GetRecord().linkedUID, 88u);
    // Reads into the same object, so the 1 has to replace the 0 left by the read before; a small
    // format is kept as stored.
    ReadStreamed(*read, raw);
    EXPECT_EQ(read->GetRecord().format, 1);
}

TEST_F(ProceduralMaterialTest, BakedDataShorterThanItsParametersIsRefusedNotUploaded)
{
    auto* texture = static_cast<ProceduralTexture*>(
        Object::Produce(ProceduralTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    // Three RGBA32 levels from 4 x 4 need 64 + 16 + 4 = 84 bytes, so the 64 bytes below are 20
    // short.
    texture->GetWritableBakedParameters() = {4, 4, 3, kTexFormatRGBA32};
    texture->GetWritableBakedData().assign(64, 1); // level 0 only
    CapturedLog log;
    device.textureUploads.clear();
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(log.Contains("baked data does not match its parameters")) << log.Text();
    EXPECT_NE(texture->GetUploadState(), ProceduralTextureData::kUploadBaked);
}

// ---- Inputs ----

TEST_F(ProceduralMaterialTest, SettersRoundClampAndFallBackAsTheInputsAsk)
{
    ProceduralMaterial* m = Inputs();
    m->AwakeFromLoad(kDefaultAwakeFromLoad);
    struct Case
    {
        const char* name;
        float set;
        float stored;
    };
    // count rounds 7.6 to 8, past its maximum of 5, because its range binds only with the clamp
    // flag; clamped gives 5 and 0 for values outside the range. choice refuses 5, which is no
    // item, and gives 3, both its first item and the value it held; 7 is an item and is kept. The
    // cases share one material, so their order matters.
    const Case cases[] = {
        {"count", 2.4f, 2.0f}, {"count", 7.6f, 8.0f},  {"clamped", 7.6f, 5.0f}, {"clamped", -3.0f, 0.0f},
        {"scale", 0.3f, 0.3f}, {"choice", 5.0f, 3.0f}, {"choice", 7.0f, 7.0f},
    };
    for (const Case& c : cases)
    {
        m->SetSubstanceFloat(c.name, c.set);
        EXPECT_EQ(m->GetSubstanceFloat(c.name), c.stored) << c.name << " " << c.set;
    }
    // The getter returns the item's index, not its value: 7 is item 1. The setter below takes an
    // index too, so 0 stores 3.
    EXPECT_EQ(m->GetSubstanceEnum("choice"), 1);
    EXPECT_EQ(m->GetSubstanceEnum("count"), -1); // no items
    EXPECT_EQ(m->GetSubstanceEnum("missing"), -1);
    m->SetSubstanceEnum("choice", 0);
    EXPECT_EQ(m->GetSubstanceFloat("choice"), 3.0f);
    // A value that does not change leaves the input unmodified.
    SubstanceInput* scale = m->FindSubstanceInput("scale");
    // The table left scale at 0.3 and may have raised the flag, so it is cleared before the same
    // value is set again.
    scale->EnableFlag(kInputModified, false);
    m->SetSubstanceFloat("scale", 0.3f);
    EXPECT_FALSE(scale->IsFlagSet(kInputModified));
    // Non-finite values from scripts are stored as 0.
    m->SetSubstanceFloat("scale", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(m->GetSubstanceFloat("scale"), 0.0f);
    EXPECT_FALSE(m->GetSubstanceBoolean("missing"));
    EXPECT_TRUE(m->GetSubstanceBoolean("flag"));
}

TEST_F(ProceduralMaterialTest, AnimationUpdatesWhenItsRateHasPassedOrTimeWentBack)
{
    ProceduralMaterial* m = Inputs();
    SubstanceInput time;
    time.name = "$time";
    time.internalType = 0;
    // The solid graph's inputs are extended by hand, before the material awakens, so that there is
    // a time input to animate.
    m->GetInputs().push_back(time);
    m->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The rate is a period in milliseconds, not updates per second: 42 means 0.042 s between
    // updates.
    m->SetAnimationUpdateRate(42);
    m->SetLastAnimationTime(0);
    struct Step
    {
        float time;
        bool updates;
    };
    // Counted from 0, 0.01 and 0.03 are too early and 0.05 is past 0.042. From 0.05, 0.06 is only
    // 0.01 later, while 0.02 lies in the past and updates at once. No step time equals the value
    // then stored, so any update shows as a change.
    const Step steps[] = {{0.01f, false}, {0.03f, false}, {0.05f, true}, {0.06f, false}, {0.02f, true}};
    for (const Step& s : steps)
    {
        const float before = m->GetSubstanceFloat("$time");
        m->UpdateAnimation(s.time);
        EXPECT_EQ(m->GetSubstanceFloat("$time") != before, s.updates) << s.time;
    }
    // A rate of 0 stops the animation: almost ten seconds pass and the input keeps 0.02 from the
    // last step.
    m->SetAnimationUpdateRate(0);
    m->UpdateAnimation(10.0f);
    EXPECT_EQ(m->GetSubstanceFloat("$time"), 0.02f);
}

TEST_F(ProceduralMaterialTest, AFrozenMaterialRefusesChangesWithTheFrozenMessage)
{
    ProceduralMaterial* m = Inputs();
    m->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Freezing comes after awakening and before the log capture, so the captured text belongs to
    // the refused calls.
    m->FreezeAndReleaseSourceData();
    CapturedLog log;
    m->SetSubstanceFloat("scale", 0.9f);
    EXPECT_EQ(m->GetSubstanceFloat("scale"), 0.25f);
    EXPECT_TRUE(log.Contains("ProceduralMaterial inputs has been frozen with FreezeAndReleaseSourceData() and "
                             "SetProceduralVector() cannot be used anymore."))
        << log.Text();
    EXPECT_EQ(m->Clone(), nullptr);
}

// ---- Presets ----

TEST_F(ProceduralMaterialTest, APresetRoundTripKeepsEveryValueAndRebuildsOnce)
{
    ProceduralMaterial* m = Inputs();
    m->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Seven decimals, one more than a preset stores, so the text must round to 0.123457. The loss
    // of 0.0000003 stays within the 1e-6 allowed below.
    m->SetSubstanceFloat("scale", 0.1234567f);
    const std::string preset = m->GetPreset();
    // rfind with position 0 can match only at the start, so this checks how the text begins.
    EXPECT_EQ(preset.rfind("<sbspresets formatversion=\"1.0\" count=\"1\">\n <sbspreset pkgurl=\"pkg://inputs/inputs\" "
                           "description=\"Exported from Orvane\" label=\"orvane\">\n",
                           0),
              0u);
    // scale.y was 0.5 and is exported as 0, since setting a float on a two-component input clears
    // the second component.
    EXPECT_NE(preset.find(" <presetinput identifier=\"scale\" uid=\"0\" type=\"1\" value=\"0.123457,0.000000\"/>\n"),
              std::string::npos);
    // Integer components are written without decimals; the 9 was set by Inputs().
    EXPECT_NE(preset.find("identifier=\"$outputsize\" uid=\"101\" type=\"8\" value=\"9,2\""), std::string::npos);
    std::vector<float> before;
    // Four floats are kept per input whatever its type, which is why component c of input i is at
    // i * 4 + c below.
    for (const SubstanceInput& input : m->GetInputs())
        before.insert(before.end(), input.value.scalar, input.value.scalar + 4);
    const int rebuilds = m->GetPendingRebuilds();
    ASSERT_TRUE(m->SetPreset(preset));
    // Applying the whole preset queues one rebuild, not one for each input.
    EXPECT_EQ(m->GetPendingRebuilds(), rebuilds + 1);
    for (size_t i = 0; i < m->GetInputs().size(); ++i)
    {
        const SubstanceInput& input = m->GetInputs()[i];
        for (int c = 0; c < input.GetComponentCount(); ++c)
            EXPECT_NEAR(input.value.scalar[c], before[i * 4 + c], 1e-6) << input.name;
    }
}

TEST_F(ProceduralMaterialTest, PresetLinesThatDoNotFitAreSkippedAndTheRestApplied)
{
    ProceduralMaterial* m = Inputs();
    m->AwakeFromLoad(kDefaultAwakeFromLoad);
    // An unknown format version refuses the whole text, so the line that would fit is not applied
    // either.
    EXPECT_FALSE(m->SetPreset("<sbspresets formatversion=\"2.0\">\n <presetinput identifier=\"scale\" type=\"1\" "
                              "value=\"1,1\"/>\n"));
    EXPECT_EQ(m->GetSubstanceFloat("scale"), 0.25f);
    // Only the colour line is applied. The others have a type other than the input's, two values
    // for one component, no values, the output size, which a preset leaves alone, or a place after
    // the closing tag. Such lines do not make SetPreset return false.
    const std::string text = "<sbspresets formatversion=\"1.0\" count=\"1\">\n"
                             " <presetinput identifier=\"scale\" type=\"0\" value=\"0.9\"/>\n"
                             " <presetinput identifier=\"size\" type=\"0\" value=\"1,2\"/>\n"
                             " <presetinput identifier=\"count\" type=\"4\" value=\"\"/>\n"
                             " <presetinput identifier=\"$outputsize\" type=\"8\" value=\"3,3\"/>\n"
                             " <presetinput identifier=\"colour\" type=\"3\" value=\"0,0.5,1,1\"/>\n"
                             " </sbspreset>\n"
                             " <presetinput identifier=\"size\" type=\"0\" value=\"4\"/>\n";
    ASSERT_TRUE(m->SetPreset(text));
    EXPECT_EQ(m->GetSubstanceFloat("scale"), 0.25f); // type differs
    EXPECT_EQ(m->GetSubstanceFloat("size"), 3.0f);   // wrong count, and after the end
    EXPECT_EQ(m->GetSubstanceFloat("count"), 0.0f);  // no values
    EXPECT_EQ(m->GetSubstanceFloat("$outputsize"), 9.0f);
    EXPECT_EQ(m->GetSubstanceVector("colour").y, 0.5f);
    std::vector<std::string> values;
    // An empty item between commas counts and keeps its place, so later values stay with their
    // components; a missing closing quote gives no values at all.
    EXPECT_EQ(ProceduralPreset_parseValues(values, "value", "value=\"a,,b\""), 3);
    EXPECT_EQ(values[1], "");
    EXPECT_EQ(ProceduralPreset_parseValues(values, "value", "value=\""), 0);
}

// ---- Visibility ----

TEST_F(ProceduralMaterialTest, VisibilityExpressionsEvaluateAsTheTableSays)
{
    ProceduralMaterial* m = Inputs();
    struct Case
    {
        const char* expression;
        bool visible;
        const char* error; // a piece of the logged error, or null for none
    };
    // An expression that fails logs its error and leaves the input visible. Subtraction groups
    // from the left: 1 - 2 - 3 is -4, where grouping from the right would give 2. Square brackets
    // group like round ones. An unknown input counts as visible without an error. Division follows
    // floating point: 1 / 0 is infinite and above 1000, and 0 / 0 is not equal to itself. The
    // three spaces are evaluated and log an error, unlike an empty expression.
    const Case cases[] = {
        {"input[\"$outputsize\"].x > 8", true, nullptr},
        {"input[\"$outputsize\"].x > 9", false, nullptr},
        {"input.flag && !input.other", true, nullptr},
        {"input.other || false", false, nullptr},
        {"1 - 2 - 3 == -4", true, nullptr},
        {"-input.size > 2", false, nullptr},
        {"-input.size < -2", true, nullptr},
        {"2 * (3 + 1) == 8", true, nullptr},
        {"2 * [3 + 1] != 8", false, nullptr},
        {"input.missing", true, nullptr},
        {"input.scale.y == 0.5", true, nullptr},
        {"input.scale.w", true, "component w does not exist for input scale."},
        {"true ==", true, "not enough operands during RPN evaluation."},
        {"1 / 0 > 1000", true, nullptr},
        {"0 / 0 == 0 / 0", false, nullptr},
        {"(1 == 1", true, "unrecognized operand during RPN evaluation."},
        {"1 == 1)", true, "mismatched parentheses."},
        {"1 2", true, "too many operands left in the stack"},
        {"1 == 1 ? 2", true, "unrecognized token at the end of the visibleIf expression: ? 2"},
        {"input.choice >= 3 && input.choice <= 3", true, nullptr},
        {"   ", true, "empty stack at the end of RPN evaluation."},
        {"false", false, nullptr},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so an error logged by one cannot satisfy or fail the next.
        CapturedLog log;
        EXPECT_EQ(VisibleIf::Evaluate(m, c.expression), c.visible) << c.expression;
        if (c.error)
            EXPECT_TRUE(log.Contains(c.error)) << c.expression << ": " << log.Text();
        else
            EXPECT_EQ(log.Text(), "") << c.expression;
    }
    // flag is 1, so the comparison is false and count is hidden; a name that matches no input is
    // reported as visible.
    m->FindSubstanceInput("count")->visibleIf = "input.flag == 0";
    EXPECT_FALSE(m->IsProceduralInputVisible("count"));
    EXPECT_TRUE(m->IsProceduralInputVisible("scale")); // empty expression
    EXPECT_TRUE(m->IsProceduralInputVisible("nobody"));
}
} // namespace
} // namespace SubstanceTesting
