// The three INI lookup tables read from texts the tests hand in: answers, what is remembered,
// the fallbacks without a table, and the emotion table's refusals (count clamp, unsafe names).
#include "game/VqGUI/GUICtrl/Tests/GuiKitHost.h"

#include "game/Global/GameLog.h"
#include "game/Global/IniParser.h"
#include "game/VqGUI/Resource/AppleDeviceModelIdentifier.h"
#include "game/VqGUI/Resource/EmotionResource.h"
#include "game/VqGUI/Resource/IniTables.h"
#include "game/VqGUI/Resource/SynMemberTitleResource.h"
#include "scripting-api/Sprite.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace VqGUI::Resource;

// Puts lambdas over its own fields in place of the table reader, the sprite loader and the log
// sink. A test fills texts before its first GetInstance, since a table reads its text when it
// awakes, and then checks the answers against reads, loaded and log.
class LookupTableTest : public GuiKitTesting::GuiKitHost
{
protected:
    void SetUp() override
    {
        GuiKitHost::SetUp();
        IniTableResource::SetReaderForTests(
            [this](const std::string& name) -> std::optional<std::vector<uint8_t>>
            {
                // Counted before the lookup, so a read that finds no text counts as well.
                ++reads[name];
                const auto found = texts.find(name);
                if (found == texts.end())
                    return std::nullopt;
                return std::vector<uint8_t>(found->second.begin(), found->second.end());
            });
        EmotionResource::SetSpriteLoaderForTests(
            [this](const std::string& path)
            {
                loaded.push_back(path);
                // The empty reference still becomes a frame in the emotion's list, so tests can
                // check list sizes without real sprites.
                return ScriptRef<OrvaneEngine::Sprite>();
            });
        SetGameLogSink([this](GameLogLevel, const std::string& line) { log += line + "\n"; });
    }
    void TearDown() override
    {
        // The hooks are static and their lambdas capture this fixture, so they are cleared before
        // it is destroyed; a later read, load or log line would otherwise call into a dead object.
        IniTableResource::SetReaderForTests(nullptr);
        EmotionResource::SetSpriteLoaderForTests(nullptr);
        SetGameLogSink(nullptr);
        GuiKitHost::TearDown();
    }
    std::map<std::string, std::string> texts;
    std::map<std::string, int> reads;
    std::vector<std::string> loaded;
    std::string log;
};

TEST_F(LookupTableTest, ModelNamesComeFromTheTableAndAMissingOneStaysAbsent)
{
    texts[kDeviceModelAsset] = "[Models]\niPhone7,2=iPhone 6\niPad4,1=iPad Air\n";
    AppleDeviceModelIdentifier* models = AppleDeviceModelIdentifier::GetInstance();
    ASSERT_NE(models, nullptr);
    EXPECT_EQ(AppleDeviceModelIdentifier::GetInstance(), models);
    EXPECT_EQ(models->GetModelName("iPhone7,2"), "iPhone 6");
    EXPECT_EQ(models->GetModelName("iPad4,1"), "iPad Air");
    // With a table present, an unknown identifier gives no name; the identifier itself comes back
    // only when there is no table.
    EXPECT_EQ(models->GetModelName("iPhone99,9"), std::nullopt);
    EXPECT_EQ(reads[kDeviceModelAsset], 1) << "read once, when the table awakes";
    EXPECT_NE(log.find(std::string("Reading the table ") + kDeviceModelAsset), std::string::npos) << log;
}

// No texts are set, so the reader returns nothing and each table is left without a parser.
TEST_F(LookupTableTest, WithoutTheirAssetsTheTablesGiveTheirFallbacks)
{
    EXPECT_EQ(AppleDeviceModelIdentifier::GetInstance()->GetModelName("iPhone7,2"), "iPhone7,2");
    EXPECT_EQ(SynMemberTitleResource::GetInstance()->GetTitle(1, 1), std::nullopt);
    EXPECT_TRUE(EmotionResource::GetInstance()->GetEmotionAni(1).empty());
    EXPECT_TRUE(loaded.empty());
}

TEST_F(LookupTableTest, TitlesAreLookedUpBySetAndRank)
{
    texts[kTitleAsset] = "[TitleSet1]\n1=Leader\n2=Elder\n[TitleSet2]\n1=Captain\n";
    SynMemberTitleResource* titles = SynMemberTitleResource::GetInstance();
    struct Case
    {
        int set, rank;
        std::optional<std::string> expected;
    };
    // Set 2 exists but lacks rank 2, while set 3 has no section at all; both give no title. The
    // last case repeats the first, so it is answered from memory.
    const Case cases[] = {{1, 1, "Leader"},     {1, 2, "Elder"},      {2, 1, "Captain"},
                          {2, 2, std::nullopt}, {3, 1, std::nullopt}, {1, 1, "Leader"}};
    for (const Case& c : cases)
        EXPECT_EQ(titles->GetTitle(c.set, c.rank), c.expected) << c.set << "/" << c.rank;
}

TEST_F(LookupTableTest, AnEmotionYieldsExactlyItsCountOfFramesInOrderAndIsRemembered)
{
    // One text holds a case per section: a frame beyond the count, a name with parent steps, a
    // count above the limit and a count with a trailing letter.
    texts[kEmotionAsset] = "[Emotion1]\nCount=3\nFrame0=smile0\nFrame1=smile1\nFrame2=smile2\nFrame3=extra\n"
                           "[Emotion2]\nCount=2\nFrame0=../../secret\nFrame1=wink1\n"
                           "[Emotion3]\nCount=900\nFrame0=a\n"
                           "[Emotion4]\nCount=3x\nFrame0=a\n";
    EmotionResource* emotions = EmotionResource::GetInstance();
    EXPECT_EQ(emotions->GetEmotionAni(1).size(), 3u);
    EXPECT_EQ(loaded, (std::vector<std::string>{"group/icons/emotion/smile0", "group/icons/emotion/smile1",
                                                "group/icons/emotion/smile2"}));
    emotions->GetEmotionAni(1);
    EXPECT_EQ(loaded.size(), 3u) << "the second call is answered from memory";

    // Emptied so that the next check sees the paths of emotion 2 alone.
    loaded.clear();
    EXPECT_EQ(emotions->GetEmotionAni(2).size(), 1u);
    EXPECT_EQ(loaded, std::vector<std::string>{"group/icons/emotion/wink1"}) << "a name leaving the folder is refused";
    EXPECT_NE(log.find("frame 0 refused"), std::string::npos) << log;

    loaded.clear();
    // The count of 900 becomes 64, so frames 0 to 63 are looked up; 1 to 63 have no key, and each
    // is logged and left out.
    emotions->GetEmotionAni(3);
    EXPECT_NE(log.find("900 frames clamped to 64"), std::string::npos) << log;
    EXPECT_EQ(loaded.size(), 1u) << "only frame 0 is named";
    EXPECT_TRUE(emotions->GetEmotionAni(4).empty()) << "a count that is no number";

    // A missing section has no count key, which gives no frames and no warning, unlike the
    // unreadable count above.
    EXPECT_TRUE(emotions->GetEmotionAni(77).empty()) << "an emotion the table lacks";
}

// Covers each ground for refusal but the null character, which these C string literals could not
// carry into the name.
TEST(IniTablesTest, SpriteNamesWithSeparatorsOrParentStepsAreNotPlain)
{
    const std::pair<const char*, bool> cases[] = {
        {"smile0", true}, {"a.b", true}, {"", false}, {"a/b", false}, {"a\\b", false}, {"..", false}, {"x..y", false},
    };
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(IsPlainSpriteName(name), plain) << name;
}
// Runs the lookups on the content files themselves, without the fixture or its hooks, so a bad
// edit to a table shows up here.
TEST(IniTablesTest, TheShippedTablesAnswerAndEveryEmotionFrameIsASpriteOfTheIconBundle)
{
    auto read = [](const std::string& file)
    {
        // Binary mode hands the parser the file's bytes unchanged, line endings included.
        std::ifstream in(std::string(ORVANE_CONTENT_SOURCE_DIR) + "/gamedata/" + file, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An ASSERT would not compile here, since it returns nothing from a lambda that must
        // return a parser.
        EXPECT_FALSE(text.empty()) << file;
        return IniParser(file, std::vector<uint8_t>(text.begin(), text.end()));
    };
    EXPECT_EQ(LookUpModelName(read("DeviceModels.ini"), "iPhone7,2"), "iPhone 6");
    EXPECT_TRUE(LookUpTitle(read("SynMemberTitles.ini"), 1, 1).has_value());
    std::ifstream in(std::string(ORVANE_CONTENT_SOURCE_DIR) + "/gamedata/icons/bundle.json");
    const std::string bundle((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const IniParser emotions = read("Emotions.ini");
    // Pairs of an emotion's number and the frames expected of it.
    for (const auto& [emotion, frames] : {std::pair{1, 2u}, {2, 3u}, {3, 2u}})
    {
        const std::vector<std::string> names = LookUpEmotionFrames(emotions, emotion);
        // Refused or missing names are left out of the list, so a bad frame entry shows as a size
        // that is too small.
        EXPECT_EQ(names.size(), frames) << emotion;
        for (const std::string& name : names)
        {
            // The bundle's container holds lower-case paths of the sprites by their file names,
            // which the table gives whole: a load finds only the exact path.
            const std::string path = std::string(kEmotionSpritePrefix) + name;
            // The closing quote makes the match cover the whole name: without it, a path ending in
            // "smile1" would also be found inside one ending in "smile10".
            EXPECT_NE(bundle.find("\"assets/res/" + path + "\""), std::string::npos) << path;
        }
    }
}
} // namespace
