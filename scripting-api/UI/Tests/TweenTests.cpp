/*
 * Runs colour and float tweens and checks the values they hand to their callbacks. The fixture
 * builds an owner object, ties a runner to it and records each reported colour in one list. The
 * colour tests start a tween, advance some frames and compare the list's length and entries, so a
 * missing or surplus callback shows up as well as a wrong value.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/UI/CoroutineTween.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace UITesting
{
namespace
{
using OrvaneEngine::Color;
using namespace OrvaneEngine::UI::CoroutineTween;

class TweenTest : public UIHostTest
{
protected:
    // Creates "Owner" as well as returning the fixture's runner, so it has to run before a test
    // looks that object up by name.
    TweenRunner<ColorTween>& Runner()
    {
        Build("Owner: TestGraphic\n");
        Frame(); // so the frame time tweens start with is a full frame's
        m_Runner.Init(&Get<TestGraphic>("Owner"));
        return m_Runner;
    }
    // Red, green and alpha all differ between the two ends, so a mode that leaves a channel alone
    // can be told from one that moves it. The callback is bound to this fixture by pointer.
    ColorTween Tween(int mode, float duration)
    {
        ColorTween tween;
        tween.startColor = Color(1, 0, 0, 0);
        tween.targetColor = Color(0, 1, 0, 1);
        tween.tweenMode = mode;
        tween.duration = duration;
        tween.AddOnChangedCallback(OrvaneAction<Color>::Bind<&TweenTest::See>(this));
        return tween;
    }

public:
    void See(Color c) { seen.push_back(c); }
    std::vector<Color> seen;
    TweenRunner<ColorTween> m_Runner;
};

// Frames are 0.25 s apart: a one-second tween reports 0.25 as it starts, then 0.5, 0.75 and 1 in
// the next frames and the end once more.
TEST_F(TweenTest, ModesKeepTheOtherChannelsAtTheStartColour)
{
    struct Case
    {
        int mode;
        float red, alphaAtHalf;
    };
    TweenRunner<ColorTween>& runner = Runner();
    for (const Case c :
         {Case{ColorTween::Alpha, 1.0f, 0.5f}, Case{ColorTween::RGB, 0.5f, 0.0f}, Case{ColorTween::All, 0.5f, 0.5f}})
    {
        seen.clear();
        runner.StartTween(Tween(c.mode, 1.0f));
        // Six frames outlast the one-second tween, so it has nothing left to report when the next
        // case clears the list.
        Frames(6);
        ASSERT_EQ(seen.size(), 5u) << c.mode;
        EXPECT_FLOAT_EQ(seen[1].r, c.red) << c.mode;
        EXPECT_FLOAT_EQ(seen[1].a, c.alphaAtHalf) << c.mode;
        EXPECT_FLOAT_EQ(seen[0].a, c.mode == ColorTween::RGB ? 0.0f : 0.25f) << "the first value after one frame";
        EXPECT_FLOAT_EQ(seen[4].g, c.mode == ColorTween::Alpha ? 0.0f : 1.0f);
    }
}

TEST_F(TweenTest, ASecondTweenStopsTheFirstWhereItWas)
{
    TweenRunner<ColorTween>& runner = Runner();
    runner.StartTween(Tween(ColorTween::Alpha, 1.0f));
    Frames(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[1].a, 0.5f);
    // Alpha falls from 1 to 0 in two frame steps: 0.5 at the start, then 0, then 0 once more. With
    // the first tween's 0.25 and 0.5 that makes five entries; a first tween still running would
    // add more.
    ColorTween second = Tween(ColorTween::Alpha, 0.5f);
    second.startColor = Color(1, 0, 0, 1);
    second.targetColor = Color(1, 0, 0, 0);
    runner.StartTween(second);
    Frames(4);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_FLOAT_EQ(seen[2].a, 0.5f) << "the second from its own start";
    EXPECT_FLOAT_EQ(seen[4].a, 0.0f);
}

TEST_F(TweenTest, ZeroDurationAndInactiveOwnersApplyTheEndValueOnce)
{
    TweenRunner<ColorTween>& runner = Runner();
    runner.StartTween(Tween(ColorTween::All, 0.0f));
    Frames(2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].a, 1.0f);

    seen.clear();
    Object("Owner").Deactivate(Orvane::kNormalDeactivate);
    runner.StartTween(Tween(ColorTween::All, 1.0f));
    ASSERT_EQ(seen.size(), 1u) << "at once, with no coroutine";
    EXPECT_FLOAT_EQ(seen[0].g, 1.0f);
    Frames(2);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(TweenTest, WithoutAnOwnerOrATargetNothingIsApplied)
{
    CapturedLog log;
    // This tween has a callback and no duration, so with an owner it would report once. The empty
    // list at the end of the test covers it too.
    TweenRunner<ColorTween> unowned;
    unowned.StartTween(Tween(ColorTween::All, 0.0f));
    EXPECT_TRUE(log.Contains("no owner"));
    TweenRunner<ColorTween>& runner = Runner();
    ColorTween silent;
    silent.duration = 0.5f;
    runner.StartTween(silent);
    Frames(3);
    EXPECT_TRUE(seen.empty());
}

TEST_F(TweenTest, FloatTweenLerpsClamped)
{
    struct Values
    {
        void Add(float v) { seen.push_back(v); }
        std::vector<float> seen;
    } values;
    FloatTween tween;
    tween.startValue = 2.0f;
    tween.targetValue = 4.0f;
    EXPECT_FALSE(tween.ValidTarget()) << "no event until a callback is added";
    tween.AddOnChangedCallback(OrvaneAction<float>::Bind<&Values::Add>(&values));
    EXPECT_TRUE(tween.ValidTarget());
    // Halfway from 2 to 4 is 3. Progress of 3 is clamped to 1 and gives 4, where an unclamped lerp
    // would give 2 + 2 * 3 = 8.
    tween.TweenValue(0.5f);
    tween.TweenValue(3.0f);
    EXPECT_EQ(values.seen, (std::vector<float>{3.0f, 4.0f}));
}
} // namespace
} // namespace UITesting
