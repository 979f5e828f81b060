#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Scripting/TextAsset.h"

#include <gtest/gtest.h>

#include <string>

namespace ScriptingTesting
{
namespace
{
using TextAssetWithManagerTest = ScriptingManagerTest;
using TextAssetTest = ObjectModelTesting::ObjectModelTest;

TextAsset* MakeTextAsset()
{
    return ObjectTransferTesting::Produce<TextAsset>();
}

TEST_F(TextAssetWithManagerTest, TextTheRuntimeRefusesKeepsOnlyItsBytesBelow0x7F)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool raw;
        std::string stored;
    } cases[] = {
        {"valid two-byte character", "caf\xC3\xA9", false, "caf\xC3\xA9"},
        {"lone E9 between letters",
         "ab\xE9"
         "cd",
         false, "abcd"},
        {"overlong form and DEL", "x\xC0\xAFy\x7Fz", false, "xyz"},
        {"surrogate", "a\xED\xA0\x80", false, "a"},
        {"raw keeps every byte", std::string("\x00\xFF\xE9q", 4), true, std::string("\x00\xFF\xE9q", 4)},
        {"empty", "", false, ""},
    };
    for (const Case& c : cases)
    {
        TextAsset* asset = MakeTextAsset();
        EXPECT_TRUE(asset->SetScript(c.text, c.raw)) << c.what;
        EXPECT_EQ(asset->GetScript(), c.stored) << c.what;
    }
    TextAsset* viaDefault = MakeTextAsset();
    viaDefault->SetScript(std::string("ab\xE9"
                                      "cd"));
    EXPECT_EQ(viaDefault->GetScript(), "abcd");
    viaDefault->SetScriptDontDirty("\xE9");
    EXPECT_EQ(viaDefault->GetScript(), "\xE9");
}

TEST_F(TextAssetTest, WithoutAScriptManagerAnyBytesAreKept)
{
    ASSERT_EQ(GetScriptingManagerPtr(), nullptr);
    TextAsset* asset = MakeTextAsset();
    EXPECT_TRUE(asset->SetScript("ab\xE9"
                                 "cd"));
    EXPECT_EQ(asset->GetScript(), "ab\xE9"
                                  "cd");
    EXPECT_EQ(asset->GetScriptClassName(), "");
    EXPECT_STREQ(asset->GetName(), "");
    EXPECT_EQ(asset->GetPathName(), "");
}

TEST_F(TextAssetTest, RoundTripsNameContentAndPathInItsFieldOrder)
{
    using namespace ObjectTransferTesting;
    // Other files of the merged build unit open a helper namespace with a WriteObject globally.
    using ObjectTransferTesting::WriteObject;
    TextAsset* source = MakeTextAsset();
    source->SetName("config");
    source->SetScriptDontDirty(std::string("\x01\x00\xFE", 3)); // binary content
    source->SetPathName("Assets/config.bytes");
    ExpectRoundTripsAllWays<TextAsset>(
        *source, [] { return MakeTextAsset(); },
        [](TextAsset& read)
        {
            EXPECT_STREQ(read.GetName(), "config");
            EXPECT_EQ(read.GetScript(), std::string("\x01\x00\xFE", 3));
            EXPECT_EQ(read.GetPathName(), "Assets/config.bytes");
        });
    // name (4 + 6, padded to 12), content (4 + 3, padded to 8), path (4 + 19, padded to 24)
    EXPECT_EQ(WriteObject(*source).size(), 44u);

    TypeTree tree;
    GenerateObjectTree(*source, tree);
    EXPECT_STREQ(tree.Root().Type(), "TextAsset");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 1);
    struct Field
    {
        const char* name;
        uint32_t flags;
    } fields[] = {{"m_Script", 0x4000001u}, {"m_PathName", 1u}};
    for (const Field& f : fields)
    {
        TypeTreeIterator node = FindNode(tree.Root(), f.name);
        ASSERT_FALSE(node.IsNull()) << f.name;
        EXPECT_STREQ(node.Type(), "string") << f.name;
        EXPECT_EQ(node.GetNode().m_MetaFlag & 0x4000001u, f.flags) << f.name;
    }
}
} // namespace
} // namespace ScriptingTesting
