// The marquee on rectangles of a UI host: a fitting text rests and finishes without moving, a
// wide one waits, slides to its end at 50 units a second, rests and starts over.
#include "game/GameLogic/RollingText.h"

#include "game/Global/GameScripts.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

namespace
{
using GameLogic::RollingText;

class RollingTextTest : public UITesting::UIHostTest
{
protected:
    // A frame 300 wide holding a text rectangle of the given width.
    RollingText& Make(int textWidth)
    {
        Build("Canvas: Canvas\n  View: size=300x40\n    Line: Text size=" + std::to_string(textWidth) + "x40\n");
        Attach(Object("View"), RollingText::Register(GameScriptImage()));
        RollingText& rolling = Get<RollingText>("View");
        rolling.SetParts(Rect("View"), Rect("Line"), &Get<OrvaneEngine::UI::Text>("Line"));
        return rolling;
    }
    float LineX() { return Rect("Line").get_anchoredPosition().x; }
    // Steps of a quarter second; how many until the marquee reports itself finished.
    static int StepsUntilFinished(RollingText& rolling, int limit)
    {
        for (int i = 1; i <= limit; ++i)
        {
            rolling.Step(0.25f);
            if (rolling.HasFinished())
                return i;
        }
        return -1;
    }
};

TEST_F(RollingTextTest, AFittingTextFinishesAfterTenSecondsWithoutMoving)
{
    RollingText& rolling = Make(200);
    EXPECT_FALSE(rolling.IsNeedRoll());
    EXPECT_EQ(StepsUntilFinished(rolling, 100), 40) << "5 s of wait and 5 s of rest";
    EXPECT_EQ(LineX(), 0.0f);
}

TEST_F(RollingTextTest, AWideTextWaitsSlidesToItsEndRestsAndStartsOver)
{
    RollingText& rolling = Make(500);
    EXPECT_TRUE(rolling.IsNeedRoll());
    for (int i = 0; i < 20; ++i)
        rolling.Step(0.25f);
    EXPECT_EQ(LineX(), 0.0f) << "nothing moves during the first five seconds";
    rolling.Step(0.25f);
    EXPECT_FLOAT_EQ(LineX(), -12.5f);
    // 200 units past the frame: 16 steps of 12.5, then at the end.
    for (int i = 0; i < 15; ++i)
        rolling.Step(0.25f);
    EXPECT_FLOAT_EQ(LineX(), -200.0f);
    EXPECT_TRUE(rolling.CheckIsRolledToEnd());
    EXPECT_EQ(StepsUntilFinished(rolling, 100), 20) << "five seconds of rest at the end";
    EXPECT_FLOAT_EQ(LineX(), -200.0f);
    rolling.Step(0.25f);
    EXPECT_FALSE(rolling.HasFinished());
    EXPECT_EQ(LineX(), 0.0f) << "the marquee starts again";
}

TEST_F(RollingTextTest, SetDataShowsTheTextAndRestartsAndBadFrameTimesAreIgnored)
{
    RollingText& rolling = Make(500);
    for (int i = 0; i < 30; ++i)
        rolling.Step(0.25f);
    ASSERT_LT(LineX(), 0.0f);
    rolling.SetData("news");
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("Line").get_text(), "news");
    EXPECT_EQ(LineX(), 0.0f);
    for (int i = 0; i < 20; ++i)
        rolling.Step(0.25f);
    for (const float bad : {std::nanf(""), -1.0f, std::numeric_limits<float>::infinity()})
        rolling.Step(bad);
    EXPECT_EQ(LineX(), 0.0f);
}
} // namespace
