#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/Word.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ObjectModelTesting;
using namespace ObjectTransferTesting;

namespace
{
class BuildSettingsTransferTest : public ObjectModelTest
{
protected:
    static BuildSettings* Make() { return Produce<BuildSettings>(); }
    static int32_t IntAt(const dynamic_array<uint8_t>& bytes, size_t offset)
    {
        int32_t value = 0;
        std::memcpy(&value, bytes.data() + offset, sizeof(value));
        return value;
    }
    // One scene, one class hash, one API: every field family with a known size.
    static BuildSettings* MakeSmall()
    {
        BuildSettings* settings = Make();
        settings->SetScenes({"A"});
        settings->SetHashOfClass(7, Hash128(0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull));
        return settings;
    }
};
} // namespace

TEST_F(BuildSettingsTransferTest, TheStreamedFormPadsStringsAndBoolsAndStoresHashesAsSixteenBytes)
{
    BuildSettings* settings = MakeSmall();
    const dynamic_array<uint8_t> bytes = WriteObject(*settings);
    // scenes 12, plug-ins 4, bools 3 + 1, version 4 + 5 + 3, class hashes 4 + 20, script
    // hashes 4, APIs 4.
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(IntAt(bytes, 0), 1);
    EXPECT_EQ(IntAt(bytes, 4), 1);
    EXPECT_EQ(bytes[8], 'A');
    EXPECT_EQ(bytes[9] | bytes[10] | bytes[11], 0);
    EXPECT_EQ(IntAt(bytes, 12), 0);
    EXPECT_EQ(bytes[16], 1);
    EXPECT_EQ(bytes[17], 1);
    EXPECT_EQ(bytes[18], 1);
    EXPECT_EQ(bytes[19], 0);
    EXPECT_EQ(IntAt(bytes, 20), 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 24, 5), "1.6.0");
    EXPECT_EQ(IntAt(bytes, 32), 1);
    EXPECT_EQ(IntAt(bytes, 36), 7);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[40 + i], i);
    EXPECT_EQ(IntAt(bytes, 56), 0);
    EXPECT_EQ(IntAt(bytes, 60), 0);

    TypeTree tree;
    GenerateObjectTree(*settings, tree);
    EXPECT_STREQ(tree.Root().Type(), "BuildSettings");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ(names, (std::vector<std::string>{"scenes:vector", "preloadedPlugins:vector", "enableDynamicBatching:bool",
                                               "isDebugBuild:bool", "usesOnMouseEvents:bool", "m_Version:string",
                                               "runtimeClassHashes:map", "scriptHashes:map", "m_GraphicsAPIs:vector"}));
    EXPECT_NE(FindNode(tree.Root(), "usesOnMouseEvents").GetNode().m_MetaFlag & kAlignBytesFlag, 0u);
    EXPECT_STREQ(FindNode(tree.Root(), "bytes[15]").Type(), "UInt8");
}

TEST_F(BuildSettingsTransferTest, EveryFieldSurvivesStreamedSwappedAndCheckedReads)
{
    BuildSettings* source = MakeSmall();
    source->SetScenes({"Assets/Main.ext", "Assets/Second.ext", "Assets/Third.ext"});
    source->SetVersion("5.3.4f1");
    source->SetUsesOnMouseEvents(false);
    source->SetHashOfClass(114, Hash128(1, 2));
    source->SetHashOfScript(Hash128(3, 4), Hash128(5, 6));
    source->SetHashOfScript(Hash128(2, 9), Hash128(7, 8));
    const dynamic_array<uint8_t> expected = WriteObject(*source);

    ExpectRoundTripsAllWays<BuildSettings>(
        *source, [] { return Make(); },
        [&](BuildSettings& read)
        {
            read.AwakeFromLoad(kDidLoadFromDisk);
            EXPECT_EQ(read.GetScenePathName(2), "level2");
            EXPECT_EQ(read.GetIntVersion(), GetNumericVersion("5.3.4f1"));
            EXPECT_FALSE(read.GetUsesOnMouseEvents());
            EXPECT_EQ(read.GetHashOfClass(114), Hash128(1, 2));
            EXPECT_EQ(read.GetHashOfScript(Hash128(2, 9)), Hash128(7, 8));
            const dynamic_array<uint8_t> again = WriteObject(read);
            ASSERT_EQ(again.size(), expected.size());
            EXPECT_TRUE(std::memcmp(again.data(), expected.data(), expected.size()) == 0);
        });
}

TEST_F(BuildSettingsTransferTest, HashesStoredOutOfKeyOrderStillLookUp)
{
    BuildSettings* source = Make();
    source->SetHashOfClass(1, Hash128(11, 11));
    source->SetHashOfClass(2, Hash128(22, 22));
    dynamic_array<uint8_t> bytes = WriteObject(*source);
    // The two 20-byte entries follow the count after the empty lists, bools and version.
    const size_t entries = 4 + 4 + 4 + 4 + 8 + 4;
    ASSERT_EQ(IntAt(bytes, entries), 1);
    uint8_t first[20];
    std::memcpy(first, bytes.data() + entries, 20);
    std::memmove(bytes.data() + entries, bytes.data() + entries + 20, 20);
    std::memcpy(bytes.data() + entries + 20, first, 20);
    ASSERT_EQ(IntAt(bytes, entries), 2);

    BuildSettings* read = Make();
    ASSERT_EQ(ReadObject<false>(*read, bytes), bytes.size());
    EXPECT_EQ(read->GetHashOfClass(1), Hash128(11, 11));
    EXPECT_EQ(read->GetHashOfClass(2), Hash128(22, 22));
    EXPECT_EQ(read->GetHashOfClass(3), Hash128());
    EXPECT_EQ(read->GetHashOfScript(Hash128(1, 1)), Hash128());
}

TEST_F(BuildSettingsTransferTest, SceneIndexTriesTheShortNameThenTheLongNameSceneByScene)
{
    BuildSettings* settings = Make();
    EXPECT_EQ(settings->GetSceneIndex("Main"), -1);
    settings->SetScenes({"Assets/Scenes/Main.ext", "Assets/Other/Main.ext", "Top.ext"});
    const std::pair<const char*, int> cases[] = {
        {"main", 0}, {"Other/Main", 1}, {"Assets/Scenes/Main", -1}, {"Main.ext", -1},
        {"top", 2},  {"", -1},          {"scenes/MAIN", 0},
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(settings->GetSceneIndex(name), index) << name;
    EXPECT_EQ(settings->GetScenePathName(0), "level0");
    EXPECT_EQ(settings->GetScenePathName(2), "level2");
    EXPECT_EQ(settings->GetScenePathName(3), "");
    EXPECT_EQ(settings->GetScenePathName(-1), "");
}
