// A window's parts by name: found at any depth below its object, typed, kept across frames, and a
// part its prefab lacks is skipped, with one debug line per window and part.
#include "game/AppLogic/ScreenParts.h"

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/Global/LogModule.h"
#include "game/VqGUI/Testing/GameWindowHost.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

namespace ScreenPartsTests
{
namespace
{
using OrvaneEngine::UI::Image;
using OrvaneEngine::UI::Text;

// Fixture with a small window whose owner is an ImageLoading component on Win. It is built again
// for each test, so a test may destroy parts without affecting the next one.
class ScreenPartsTest : public GameWindowTesting::GameWindowHost
{
protected:
    void SetUp() override
    {
        GameWindowHost::SetUp();
        // Indentation sets the parent: Title and Box sit directly under Win, while Badge is one
        // level deeper, inside Box. Box carries no Text, which the typed lookup below depends on.
        Build("Canvas: Canvas\n"
              "  Win: size=100x100\n"
              "    Title: Text\n"
              "    Box: size=10x10\n"
              "      Badge: Image\n");
        window = &AttachGame<GameLogic::ImageLoading>("Win");
    }
    void TearDown() override
    {
        // The debug switch outlives the fixture, so it is turned off here even for a test that
        // stopped at a failed assertion.
        LogModule::SetDebugMode(false);
        GameWindowHost::TearDown();
    }

    GameLogic::ImageLoading* window = nullptr;
};
} // namespace

TEST_F(ScreenPartsTest, PartsAreFoundTypedAtAnyDepthAndMissingOnesAreSkipped)
{
    const AppLogic::ScreenParts parts(window);
    EXPECT_NE(parts.Get<Text>("Title"), nullptr);
    EXPECT_NE(parts.Get<Image>("Badge"), nullptr) << "a grandchild";
    EXPECT_EQ(parts.Get<Text>("Box"), nullptr) << "the part is there, the component is not";
    EXPECT_TRUE(parts.Object("Box"));
    EXPECT_FALSE(parts.Object("Nothing"));
    EXPECT_EQ(parts.Get<Text>("Nothing"), nullptr);
    // Neither call has a result to check: the test passes here if both return normally for a part
    // that does not exist.
    parts.SetText("Nothing", "skipped");
    parts.Show("Nothing", false);
    EXPECT_FALSE(AppLogic::ScreenParts(nullptr).Object("Title")) << "no owner, no parts";
}

TEST_F(ScreenPartsTest, AKeptPartReadsAsNullOnceItsObjectIsGone)
{
    // The ScreenParts is a temporary that is gone after this statement, so the kept reference has
    // to work without it.
    const OrvaneEngine::ObjectRef<Image> badge = AppLogic::ScreenParts(window).Keep<Image>("Badge");
    ASSERT_TRUE(badge);
    // Destroys the object behind the reference without touching badge itself; the reference must
    // notice on its own.
    DestroyObjectHighLevel(&Object("Badge"));
    EXPECT_FALSE(badge);
}

TEST_F(ScreenPartsTest, InDebugModeTheFirstMissOfEachPartOfAWindowIsLoggedOnce)
{
    LogModule::SetDebugMode(true);
    CapturedLog log;
    const AppLogic::ScreenParts parts(window);
    // Three lookups stand for three frames of a window asking for the same missing part; a line
    // per lookup would make the count below 3.
    for (int frame = 0; frame < 3; ++frame)
        parts.Get<Text>("Subtitle");
    parts.Object("Footer");
    parts.Object("Title");
    EXPECT_EQ(log.Count("Win: the prefab has no part Subtitle"), 1u);
    EXPECT_EQ(log.Count("Win: the prefab has no part Footer"), 1u);
    // The shorter text matches the lines of every part: one for Subtitle and one for Footer make
    // 2, so a line for Title would raise it to 3.
    EXPECT_EQ(log.Count("the prefab has no part"), 2u) << "a part that is there is not logged";
}
} // namespace ScreenPartsTests
