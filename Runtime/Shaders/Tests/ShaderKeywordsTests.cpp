/*
 * Checks the global registries that turn shader keywords and shader tags into small numbers.
 * Keyword names get a number on first use, and sets of those numbers are converted from text and
 * back to sorted text. Both registries live outside the tests, so each is cleaned up and
 * initialised before exact numbers are compared. The test of the keyword limit also needs the
 * run-time, because the log's filter for repeated messages belongs to it.
 */
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class ShaderKeywordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keywords created by an earlier test would take the first free numbers, and the expected
        // 32 for a new keyword would no longer hold.
        keywords::Cleanup();
        keywords::Initialize();
    }
    void TearDown() override
    {
        // Leaves a registry with only the built-in keywords for the suites that follow.
        keywords::Cleanup();
        keywords::Initialize();
    }

    static std::string SetToString(const ShaderKeywordSet& set)
    {
        std::string text;
        keywords::KeywordSetToString(set, text);
        return text;
    }
};
} // namespace

TEST_F(ShaderKeywordsTest, BuiltinKeywordsHaveFixedNumbersAndNewOnesFollow)
{
    EXPECT_EQ(keywords::Create("SPOT"), 0);
    EXPECT_EQ(keywords::Create("FOG_LINEAR"), 20);
    EXPECT_EQ(keywords::Create("ETC1_EXTERNAL_ALPHA"), 31);
    // The built-in keywords end at 31, so the first new name gets 32. Asking for it again gives
    // the same number and uses up none.
    EXPECT_EQ(keywords::Create("MY_KEYWORD"), 32);
    EXPECT_EQ(keywords::Create("MY_KEYWORD"), 32);
    EXPECT_EQ(keywords::Create("OTHER"), 33);
    EXPECT_STREQ(keywords::GetKeywordName(28), "ORVANE_HDR_ON");
    EXPECT_STREQ(keywords::GetKeywordName(33), "OTHER");
    // A number without a keyword gives an empty text, not null.
    EXPECT_STREQ(keywords::GetKeywordName(100), "");
}

TEST_F(ShaderKeywordsTest, TextsSplitAtSpacesIntoSets)
{
    // Sorting goes by name, not by number: B_NEW is registered before A_NEW and so has the lower
    // number, yet it is written second. Repeated names and extra blanks add nothing to the count.
    struct Case
    {
        const char* text;
        const char* sorted; // the set written back
        int count;
    } cases[] = {
        {"", "", 0},
        {"   ", "", 0},
        {"FOG_LINEAR DIRECTIONAL", "DIRECTIONAL FOG_LINEAR", 2},
        {"  FOG_LINEAR  DIRECTIONAL ", "DIRECTIONAL FOG_LINEAR", 2},
        {"SPOT SPOT SPOT", "SPOT", 1},
        {"B_NEW A_NEW", "A_NEW B_NEW", 2},
    };
    for (const Case& c : cases)
    {
        ShaderKeywordSet set;
        // If the conversion kept this bit, each count below would be one too high.
        set.Enable(100); // cleared first
        keywords::StringToKeywordSet(c.text, set);
        EXPECT_EQ(set.CountEnabled(), c.count) << c.text;
        EXPECT_EQ(SetToString(set), c.sorted) << c.text;
    }
    ShaderKeywordSet fog;
    keywords::StringToKeywordSet("FOG_LINEAR DIRECTIONAL", fog);
    EXPECT_TRUE(fog.IsEnabled(1));
    EXPECT_TRUE(fog.IsEnabled(20));

    // Past the stack buffer the text is split from a heap copy, with the same result.
    std::string longText = std::string(2100, ' ') + "POINT";
    ShaderKeywordSet point;
    keywords::StringToKeywordSet(longText, point);
    EXPECT_EQ(SetToString(point), "POINT");

    std::string joined;
    keywords::KeywordNamesToString({"b", "a", "c"}, joined);
    EXPECT_EQ(joined, "a b c");
    // The output is replaced, not extended, as nothing of the earlier "a b c" remains, and this
    // variant keeps the order given.
    keywords::KeywordSetToStringDontSort({"b", "a"}, joined);
    EXPECT_EQ(joined, "b a");
}

TEST_F(ShaderKeywordsTest, KeywordsPastTheLimitAliasTheLastWithOneErrorPerText)
{
    // The repeat filter of the log lives in the run-time.
    const bool startedRuntime = !IsRuntimeInitialized();
    RuntimeInitialize();
    // A message that an earlier test already logged would otherwise be filtered out and the counts
    // below would be short.
    ClearRepeatingLogMessageState();
    keywords::Cleanup();
    keywords::Initialize();

    // Fills the 96 numbers from 32 to 127, after which the registry is full.
    for (int i = 32; i < 128; ++i)
        ASSERT_EQ(keywords::Create(("KW_" + std::to_string(i)).c_str()), i);
    {
        CapturedLog log;
        // With no number left, a new name is given the last one. Both calls do this, but their
        // message is identical, so the repeat filter lets it through once.
        EXPECT_EQ(keywords::Create("KW_EXTRA"), 127);
        EXPECT_EQ(keywords::Create("KW_EXTRA"), 127);
        EXPECT_EQ(log.Count("Maximum number (128) of shader keywords exceeded, keyword KW_EXTRA will be ignored.\n"
                            "You will have to delete some shaders or make them use less keywords.\n"
                            "Keywords used in project now: DIRECTIONAL DIRECTIONAL_COOKIE"),
                  1u)
            << log.Text();
        // In byte order the names from KW_100 to KW_127 come before KW_32, since "1" sorts before
        // "3".
        EXPECT_TRUE(log.Contains(" KW_127 KW_32 ")) << log.Text(); // the registry in byte order
        EXPECT_EQ(keywords::Create("KW_ANOTHER"), 127);
        // KW_ANOTHER makes a different message text, so the filter does not hold it back.
        EXPECT_EQ(log.Count("shader keywords exceeded"), 2u);
    }
    // The names that share number 127 do not replace the keyword that owns it.
    EXPECT_STREQ(keywords::GetKeywordName(127), "KW_127");

    ClearRepeatingLogMessageState();
    // The run-time is stopped only if this test started it.
    if (startedRuntime)
        RuntimeCleanup();
}

TEST(ShaderTagsTest, TagsAreCaseInsensitiveAndKeepTheFirstText)
{
    shadertag::Cleanup();
    shadertag::Initialize();
    EXPECT_EQ(shadertag::GetShaderTagID("queue"), shadertag::kQueue);
    EXPECT_STREQ(shadertag::GetShaderTagName(7), "QUEUE");
    EXPECT_EQ(shadertag::GetShaderTagID("LightMode"), shadertag::kLightMode);
    EXPECT_EQ(shadertag::GetShaderTagID("TRUE"), shadertag::kTrue);
    EXPECT_EQ(shadertag::GetShaderTagID("ShadowSupport"), shadertag::kShadowSupport);

    // The first tag that is not built in gets 12. Another spelling in capitals finds the same tag,
    // and the name given back is the one that was registered first.
    EXPECT_EQ(shadertag::GetShaderTagID("ForwardBase"), 12);
    EXPECT_EQ(shadertag::GetShaderTagID("FORWARDBASE"), 12);
    EXPECT_STREQ(shadertag::GetShaderTagName(12), "ForwardBase");
    // Number 13 has not been given out yet. It and a negative number both give a placeholder text
    // instead of null.
    EXPECT_STREQ(shadertag::GetShaderTagName(13), "<unknown tag>");
    EXPECT_STREQ(shadertag::GetShaderTagName(-1), "<unknown tag>");

    shadertag::Cleanup();
    shadertag::Initialize();
    EXPECT_EQ(shadertag::GetShaderTagID("Transparent"), 12); // the reset starts from the fixed ids
}
