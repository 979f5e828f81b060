// The PIN pad shown as app-common dialog 6 from its prefab: what reaches the opener's callback
// for each way out, the digit limit of its indicators, and the wiped buffer.
#include "game/AppLogic/MainScene/AppMain/Tests/FrameFixture.h"

#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/GameLogic/Login/GuiSecretTokenWnd.h"
#include "game/VqGUI/GUICtrl/CtrlShowCountDown.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using GameLogic::Login::GuiSecretTokenWnd;
using VqGUI::GUICtrl::CtrlShowCountDown;

// Sets both the number of dots built into the pad and the number of digits the tests expect it to
// take.
constexpr int kIndicators = 6;

// Builds a pad from a description, files it as the prefab and opens it through the main scene.
// What the tests press is therefore the scene's copy, not the object built here.
class SecretTokenTest : public FrameTesting::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        GuiSecretTokenWnd::Register(GameScriptImage());
        // 10179 is the message for ok without digits, 10308 the label of a pad without a
        // countdown, and 10309 the running countdown, whose {0} takes the seconds.
        GameContent::Config::StrDefConfig::SetStr(10179, "Enter the token");
        GameContent::Config::StrDefConfig::SetStr(10308, "Time is up");
        GameContent::Config::StrDefConfig::SetStr(10309, "{0} s left");
        std::string description = "Pad: \n  CountDown: Text\n  Label: Text\n";
        for (int i = 0; i < kIndicators; ++i)
            description += "  Dot" + std::to_string(i) + ": size=10x10\n";
        Build(description);
        // Attached before the pad, which needs its address among its parts.
        CtrlShowCountDown& countDown = AttachKit<CtrlShowCountDown>(
            "CountDown", [this](CtrlShowCountDown& c) { c.SetText(&Get<OrvaneEngine::UI::Text>("CountDown")); });
        AttachKit<GuiSecretTokenWnd>("Pad",
                                     [&](GuiSecretTokenWnd& pad)
                                     {
                                         // The order of this list is the order in which the dots
                                         // light up and in which ShownIndicators writes them.
                                         std::vector<OrvaneEngine::RectTransformRef> dots;
                                         for (int i = 0; i < kIndicators; ++i)
                                             dots.push_back(Rect("Dot" + std::to_string(i)));
                                         pad.SetParts(dots, nullptr, &countDown, &Get<OrvaneEngine::UI::Text>("Label"));
                                     });
        rig->Put("group/gui/dlg/GUISecretTokenDlg.prefab", Handle("Pad"));
        // The main scene starts (and hides every dialog) on its first frame.
        Frame();
    }
    // Opens the pad as an opener does; its answers go to answers.
    GuiSecretTokenWnd& Open(bool withCountDown = false, int seconds = 0)
    {
        // Each opening appends to the same list, so a second answer from one opening, or one from
        // an earlier opener, shows up as an extra entry.
        GuiSecretTokenWnd::ShowDlg([this](const std::string& token) { answers.push_back(token); }, withCountDown,
                                   seconds);
        auto* pad = dynamic_cast<GuiSecretTokenWnd*>(
            AppLogic::AppMainScene::GetAppCommonDlg(AppLogic::EnumSubDlgAppCommon::SecretToken));
        EXPECT_NE(pad, nullptr);
        return *pad;
    }
    // The text of the pad copy's part.
    static std::string TextOf(GuiSecretTokenWnd& pad, const std::string& part)
    {
        // Searches below the pad that was passed in, because the built original has parts of the
        // same names. A part without a text gives "(no text)", which fails the comparison instead
        // of crashing.
        const OrvaneEngine::TransformRef found =
            OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(&pad).get_transform()).Find(part);
        auto* text = found ? found.GetComponent<OrvaneEngine::UI::Text>().GetWrapper() : nullptr;
        return text != nullptr ? text->get_text() : "(no text)";
    }
    // A closed pad is inactive but still there, so the tests can go on asking it for its digits
    // and dots.
    static bool IsOpen(GuiSecretTokenWnd& pad)
    {
        return OrvaneEngine::MonoBehaviourRef(&pad).get_gameObject().get_activeSelf();
    }

    std::vector<std::string> answers;
};

TEST_F(SecretTokenTest, EachWayOutGivesTheOpenerItsAnswerOnce)
{
    // One run of key presses and the state after it. In indicators each dot is one character, 1
    // when lit, so two digits read "110000".
    struct Case
    {
        const char* keys; // digits, D delete, O ok, R return
        std::vector<std::string> answers;
        bool open;
        std::vector<std::string> dialogs;
        const char* indicators;
    };
    // Ok without digits shows a message and keeps the pad open with no answer. "12D" lights two
    // dots and puts one out, leaving "100000". The seventh digit of "1234567O" is dropped, so the
    // answer is "123456". Return answers with an empty string, whatever was typed.
    const Case cases[] = {
        {"O", {}, true, {"ok:Enter the token"}, "000000"},
        {"12D", {}, true, {}, "100000"},
        {"12DD"
         "O",
         {},
         true,
         {"ok:Enter the token"},
         "000000"},
        {"4711O", {"4711"}, false, {}, "000000"},
        {"1234567O", {"123456"}, false, {}, "000000"},
        {"12R", {""}, false, {}, "000000"},
        {"R", {""}, false, {}, "000000"},
    };
    for (const Case& c : cases)
    {
        answers.clear();
        dialogs->lines.clear();
        // Opening has to start with an empty buffer. The case "12D" leaves a 1 behind in an open
        // pad; if it stayed, the next case would hold 1, 1, 2, lose two and answer "1" instead of
        // asking for a token.
        GuiSecretTokenWnd& pad = Open();
        for (const char* key = c.keys; *key != '\0'; ++key)
        {
            if (*key == 'D')
                pad.OnDelPress();
            else if (*key == 'O')
                pad.BtnSecretTokenOkClick();
            else if (*key == 'R')
                pad.BtnReturnClick();
            else
                pad.OnNumberPress(*key - '0');
        }
        EXPECT_EQ(answers, c.answers) << c.keys;
        EXPECT_EQ(IsOpen(pad), c.open) << c.keys;
        EXPECT_EQ(dialogs->lines, c.dialogs) << c.keys;
        EXPECT_EQ(pad.ShownIndicators(), c.indicators) << c.keys;
        // Asked of closed pads alone, since an open one rightly keeps its digits, as after "12D".
        if (!c.open)
            EXPECT_EQ(pad.DigitCount(), 0u) << c.keys << ": the buffer is wiped once answered";
    }
}

TEST_F(SecretTokenTest, AsManyDigitsAsIndicatorsAndAnyFurtherDigitIsIgnored)
{
    GuiSecretTokenWnd& pad = Open();
    ASSERT_EQ(pad.MaxDigits(), static_cast<size_t>(kIndicators)) << "the prefab's indicators come with its copy";
    // Two presses more than there are dots; both must be ignored without an answer or an error.
    for (int i = 0; i < kIndicators + 2; ++i)
        pad.OnNumberPress(9);
    EXPECT_EQ(pad.DigitCount(), static_cast<size_t>(kIndicators));
    EXPECT_EQ(pad.ShownIndicators(), "111111");
    CapturedLog log;
    // Values outside 0 to 9 are refused with a log line each. The line must not repeat the value,
    // since it would be part of a secret.
    pad.OnNumberPress(12);
    pad.OnNumberPress(-1);
    EXPECT_EQ(log.Count("no digit"), 2u) << log.Text();
    EXPECT_EQ(log.Text().find("12"), std::string::npos) << "what was pressed stays out of the log";
}

TEST_F(SecretTokenTest, TheCountdownsEndAnswersEmptyAndClosesAndReopeningForgetsTheOldCallback)
{
    GuiSecretTokenWnd& pad = Open(true, 3);
    // A digit is waiting when the time runs out, so the empty answer below shows that a
    // half-entered token is thrown away and not sent.
    pad.OnNumberPress(5);
    EXPECT_EQ(TextOf(pad, "CountDown"), "3 s left");
    Run(1.0f, 2);
    EXPECT_TRUE(answers.empty());
    Run(1.0f, 2);
    EXPECT_EQ(answers, std::vector<std::string>{""});
    EXPECT_FALSE(IsOpen(pad));
    EXPECT_EQ(pad.DigitCount(), 0u);
    // Time goes on after the pad has closed, to show that the finished countdown does not fire
    // again.
    Run(1.0f, 3);
    EXPECT_EQ(answers.size(), 1u) << "one answer only";

    // Without a countdown the label says the time is up; the previous opener hears nothing more.
    answers.clear();
    // The seconds are passed without a countdown, so no time is running.
    GuiSecretTokenWnd& again = Open(false, 30);
    // Opening again brings back the same object, which is why state left from the first opening
    // matters.
    EXPECT_EQ(&again, &pad);
    EXPECT_EQ(TextOf(again, "Label"), "Time is up");
    // With no callback set, the ok press below must pass quietly and not call an empty function.
    again.Init(nullptr, false);
    again.OnNumberPress(1);
    again.BtnSecretTokenOkClick();
    EXPECT_TRUE(answers.empty()) << "Init clears the callback";
}
} // namespace
