// The facade: look values as unsigned fields, composite formats that never throw, and its
// shortcuts landing in the right common dialog with their fixed defaults.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"
#include "game/VqGUI/CommonDlg/Tests/CommonDlgFixture.h"
#include "game/VqGUI/CommonDlg/ZQ.h"

#include <gtest/gtest.h>

namespace CommonDlgTesting
{
namespace
{
using namespace VqGUI::CommonDlg;
using GameContent::Config::StrDefConfig;
using OrvaneEngine::FormatArgument;

// The fields are decimal digit groups. 123456789 splits into 12, 345 and 6789: transform, face and
// the four-digit look. The sex is the last digit, 9, and so overlaps the look. The first two
// values would be negative as signed 32-bit numbers, and their remainders with them.
TEST(ZQLook, TheFieldsOfALookValueAreUnsigned)
{
    const struct
    {
        uint32_t look, look4, face, sex, transform;
    } cases[] = {
        {4294967295u, 7295, 496, 5, 429},
        {2147483648u, 3648, 748, 8, 214},
        {123456789u, 6789, 345, 9, 12},
        {0u, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ZQ::GetLookField(c.look), c.look4) << c.look;
        EXPECT_EQ(ZQ::GetFaceField(c.look), c.face) << c.look;
        EXPECT_EQ(ZQ::GetSexField(c.look), c.sex) << c.look;
        EXPECT_EQ(ZQ::GetTransformLookField(c.look), c.transform) << c.look;
    }
}

// A row's count choice reads in the singular for the count 1 only, whatever the count's type.
TEST(ZQFormat, ACountChoiceTakesItsFirstBranchForOneAndItsSecondOtherwise)
{
    // The choice goes by the argument's shown text: 1.0 shows as "1" and takes the first branch,
    // while "01" takes the second. A branch may hold placeholders of its own, and may be empty. An
    // index beyond the arguments takes the second branch, and doubled braces keep the whole choice
    // as plain text.
    const struct
    {
        const char* format;
        std::vector<FormatArgument> args;
        const char* shown;
    } cases[] = {
        {"{0} {0?day|days} left", {FormatArgument(1)}, "1 day left"},
        {"{0} {0?day|days} left", {FormatArgument(2)}, "2 days left"},
        {"{0} {0?day|days} left", {FormatArgument(0)}, "0 days left"},
        {"{0} {0?day|days} left", {FormatArgument(int64_t{-1})}, "-1 days left"},
        {"{0} {0?day|days} left", {FormatArgument(uint32_t{1})}, "1 day left"},
        {"{0} {0?day|days} left", {FormatArgument(1.0)}, "1 day left"},
        {"{0} {0?day|days} left", {FormatArgument(1.5)}, "1.5 days left"},
        {"{0} {0?day|days} left", {FormatArgument("1")}, "1 day left"},
        {"{0} {0?day|days} left", {FormatArgument("01")}, "01 days left"},
        {"once every {0?minute|{0} minutes}", {FormatArgument(1)}, "once every minute"},
        {"once every {0?minute|{0} minutes}", {FormatArgument(15)}, "once every 15 minutes"},
        {"wait {1} {1?second|seconds} of {0}", {FormatArgument(3), FormatArgument(1)}, "wait 1 second of 3"},
        {"{{0?kept|as is}}", {FormatArgument(1)}, "{0?kept|as is}"},
        {"{3?one|other}", {FormatArgument(1)}, "other"},
        {"{0?|s} and {0}", {FormatArgument(1)}, " and 1"},
    };
    for (const auto& c : cases)
    {
        CapturedLog log;
        EXPECT_EQ(ZQ::Format(c.format, c.args), c.shown) << c.format;
        EXPECT_EQ(log.Count("no valid format"), 0u) << c.format;
    }
    // A choice without its bar, or one that never closes, is no choice: the text shows as it stands.
    for (const char* format : {"{0?day} {0}", "{0?day|days"})
    {
        // The first format also holds a valid {0}, yet nothing in it is replaced: one bad part
        // leaves the entire text as it was, with a single warning.
        CapturedLog log;
        EXPECT_EQ(ZQ::Format(format, {FormatArgument(1)}), format);
        EXPECT_EQ(log.Count("no valid format"), 1u) << format;
    }
}

TEST(ZQFormat, ABadFormatShowsItsTextWithOneWarningAndNeverThrows)
{
    // Surplus arguments are ignored without a warning, and a format given no arguments at all is
    // returned untouched, so its {0} is no error. A warning comes only when arguments were given
    // and the format is open, names a missing index or has no numeric index.
    const struct
    {
        const char* format;
        std::vector<FormatArgument> args;
        const char* shown;
        size_t warnings;
    } cases[] = {
        {"{0} and {1}", {FormatArgument("a"), FormatArgument("b")}, "a and b", 0},
        {"{0:D3}", {FormatArgument(7)}, "007", 0},
        {"{0}", {FormatArgument("a"), FormatArgument("unused")}, "a", 0},
        {"{0} {{kept}}", {FormatArgument("a")}, "a {kept}", 0},
        {"no arguments {0}", {}, "no arguments {0}", 0},
        {"open {", {FormatArgument("a")}, "open {", 1},
        {"{2} missing", {FormatArgument("a")}, "{2} missing", 1},
        {"{x}", {FormatArgument("a")}, "{x}", 1},
    };
    for (const auto& c : cases)
    {
        CapturedLog log;
        std::string shown;
        // The assignment sits inside the check so that the returned text can still be compared
        // afterwards.
        EXPECT_NO_THROW(shown = ZQ::Format(c.format, c.args)) << c.format;
        EXPECT_EQ(shown, c.shown) << c.format;
        EXPECT_EQ(log.Count("no valid format"), c.warnings) << c.format;
    }
}

TEST_F(CommonDlgTest, AddMsgFormatsIntoTheSecondTipAndShowTipUsesTheFirst)
{
    StrDefConfig::SetStr(30001, "{0} got {1}");
    ZQ::ADD_MSG(30001, {"Ann", "3"});
    GuiCommonDlg::Tip* second = Holder().dlgTip2();
    EXPECT_TRUE(Active(second));
    EXPECT_EQ(TextOf(RootOf(second), "Msg"), "Ann got 3");
    EXPECT_FLOAT_EQ(second->Remaining(), 2.0f);
    // Loaded only looks, while dlgTip() below is used to reach the tip itself, so this check has
    // to come before that call.
    EXPECT_EQ(Holder().Loaded(GuiCommonDlg::Slot::Tip), nullptr) << "the first tip was never needed";
    // ShowTip takes finished text: the placeholder stays visible, unlike in ADD_MSG, which fills
    // its string's placeholders from the arguments.
    ZQ::ShowTip("{0} plain");
    EXPECT_EQ(TextOf(RootOf(Holder().dlgTip()), "Msg"), "{0} plain");
    ZQ::AddMsg3(30001, {"Bo", "1"});
    EXPECT_EQ(TextOf(RootOf(Holder().dlgTip3()), "Msg"), "Bo got 1");
    // Closes the second tip and leaves the first one showing.
    ZQ::CloseMsg();
    EXPECT_FALSE(Active(second));
    EXPECT_TRUE(Active(Holder().dlgTip()));
}

TEST_F(CommonDlgTest, ShowWaitTwiceKeepsOneDialogWithTheSecondMessageAndAFreshTimeOut)
{
    int timeouts = 0;
    ZQ::ShowWaitWithTimeoutCallback("first", [&timeouts](EnumCommonDlgResult r)
                                    { timeouts += r == EnumCommonDlgResult::TimeOut; });
    GuiCommonDlg::Wait* wait = Holder().dlgWait();
    // Counted before the second call; an unchanged number afterwards shows that no further dialog
    // was created under the holder.
    const int children =
        OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(&Holder()).get_transform()).get_childCount();
    for (int i = 0; i < 10; ++i)
        Tick(1.0f);
    ZQ::ShowWait("second");
    EXPECT_EQ(Holder().dlgWait(), wait);
    EXPECT_EQ(OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(&Holder()).get_transform()).get_childCount(),
              children);
    // By now 25 s have passed since the first call but only 15 since the second. Had the old
    // time-out gone on running, the dialog would be gone.
    for (int i = 0; i < 15; ++i)
        Tick(1.0f);
    EXPECT_TRUE(Active(wait)) << "20 s from the second call";
    EXPECT_EQ(TextOf(RootOf(wait), "Msg"), "second");
    // Six more make 21 s since the second call, just past its 20.
    for (int i = 0; i < 6; ++i)
        Tick(1.0f);
    EXPECT_FALSE(Active(wait));
    // The first call's callback must not survive into the second wait, even though both use the
    // same dialog.
    EXPECT_EQ(timeouts, 0) << "the second call took no callback";
}

TEST_F(CommonDlgTest, ShowOkHidesTheWaitDialogWithoutItsCallbackAndCloseWaitIsSilent)
{
    int heard = 0;
    // Counts every result, not just time-outs, so any answer sent while the dialog is being hidden
    // would be noticed.
    ZQ::ShowWaitWithTimeoutCallback("waiting", [&heard](EnumCommonDlgResult) { ++heard; });
    StrDefConfig::SetStr(30002, "Done {0}");
    ZQ::ShowOk(30002, {FormatArgument(5)});
    EXPECT_FALSE(Active(Holder().dlgWait()));
    EXPECT_EQ(TextOf(RootOf(Holder().dlgOk()), "Msg"), "Done 5");
    ZQ::CloseOk();
    EXPECT_FALSE(Active(Holder().dlgOk()));
    // The wait is shown again with a callback so that the explicit close is checked as well as the
    // hiding by ShowOk; the final zero covers both.
    ZQ::ShowWaitWithTimeoutCallback("again", [&heard](EnumCommonDlgResult) { ++heard; });
    ZQ::CloseWait();
    EXPECT_FALSE(Active(Holder().dlgWait()));
    EXPECT_EQ(heard, 0);
}

TEST_F(CommonDlgTest, ShowOkCancelKeepsTheTitleAndAnswersBothButtons)
{
    // The call below names no button texts, so these two strings supply the labels.
    StrDefConfig::SetStr(10300, "OK");
    StrDefConfig::SetStr(10301, "Cancel");
    std::vector<EnumCommonDlgResult> heard;
    ZQ::ShowOkCancel("Sure?", [&heard](EnumCommonDlgResult r) { heard.push_back(r); });
    const OrvaneEngine::GameObjectRef root = RootOf(Holder().dlgOkCancel());
    EXPECT_EQ(TextOf(root, "BtnOkText"), "OK");
    EXPECT_EQ(TextOf(root, "BtnCancelText"), "Cancel");
    EXPECT_EQ(TextOf(root, "Title"), "") << "the prefab's own title";
    Holder().dlgOkCancel()->OnBtnOkClick();
    // Each showing gives one answer, so the dialog is shown anew for the cancel button. The list
    // would reveal a callback called twice or one left over from the first showing.
    ZQ::ShowOkCancel("Sure?", [&heard](EnumCommonDlgResult r) { heard.push_back(r); });
    Holder().dlgOkCancel()->OnBtnCancelClick();
    EXPECT_EQ(heard, (std::vector<EnumCommonDlgResult>{EnumCommonDlgResult::Ok, EnumCommonDlgResult::Cancel}));
}

TEST_F(CommonDlgTest, TheWebPageAndInstructionShortcutsOpenTheirAppCommonDialogs)
{
    ZQ::ShowWeb("https://example.test/page", "Title", AppLogic::EnumSubDlgAppCommon::Settings);
    ZQ::ShowInstructionDlg(7);
    // The log is compared in order: the web page is left before the instruction dialog opens, and
    // the 7 passed in arrives as that dialog's argument.
    EXPECT_EQ(rig->Log(), (std::vector<std::string>{"c3:https://example.test/page,Title->4", "c3:leave", "c5:7->9"}));
}

TEST_F(CommonDlgTest, OpenTipWithoutAnItemOpensNothing)
{
    CommonDlgRecorder recorder;
    // The recorder would have written a line for a call that reached it, so an empty list shows
    // that a null item is dropped before that.
    ZQ::OpenTip(nullptr);
    EXPECT_TRUE(recorder.lines.empty());
}
} // namespace
} // namespace CommonDlgTesting
