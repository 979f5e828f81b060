// The passport list: rows bounded by the maximum with the add row after them, the selected
// passport in green, the menu's buttons by state, the tap that opens the menu, and the unbind
// road up to the unbinding dialog.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/Passport/GuiPassportListDlg.h"
#include "game/AppLogic/MainScene/Passport/GuiPassportListItem.h"
#include "game/AppLogic/MainScene/Passport/PassportScreens.h"
#include "game/AppLogic/MainScene/Passport/Tests/PassportScreensFixture.h"
#include "game/AppLogic/PassportErrorCodeTranslate.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/SMSCheckCodeMgr.h"
#include "game/Base/TimeStamp.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/GUICtrl/PointerInput.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

namespace
{
using AppLogic::MainScene::Passport::GuiPassportAddItem;
using AppLogic::MainScene::Passport::GuiPassportListDlg;
using AppLogic::MainScene::Passport::GuiPassportListItem;
using PassportScreenTesting::Answer;
using PassportScreenTesting::Record;
using Lines = std::vector<std::string>;
using VqGUI::CommonDlg::EnumCommonDlgResult;

// Node names here are the ones the tests look up and the dialog finds its parts by, so a renamed
// node breaks both. The two templates lie under Content and the menu beside it, and each size
// gives the rectangles that the tap test measures against.
const char* const kListDialog = "Canvas: Canvas\n"
                                "  List: size=750x1334\n"
                                "    Content: size=600x1000\n"
                                "      RowTemplate: Image size=600x100\n"
                                "        NameText: Text\n"
                                "        NameWidth: size=10x10\n"
                                "        State1Mark1: Image\n"
                                "        State1Mark2: Image\n"
                                "        State1Mark3: Image\n"
                                "        State0Mark1: Image\n"
                                "        State0Mark2: Image\n"
                                "        CurrMark1: Image\n"
                                "        CurrMark2: Image\n"
                                "        BgNormal: Image\n"
                                "        BgSelected: Image\n"
                                "      AddRowTemplate: Image size=600x100\n"
                                "    Menu: size=750x1334\n"
                                "      MenuArea: Image size=300x300\n"
                                "        BtnSwitch: Image Button\n"
                                "        BtnRebind: Image Button\n"
                                "        BtnUnBind: Image Button\n"
                                "        BtnClose: Image Button\n";

// Each test gets a fresh List object with the dialog script on it, and runs its frames by calling
// OnUpdate itself. The input manager and the pointer sit in global slots, so both must be taken
// out again before the fixture goes.
class PassportListTest : public PassportScreenTesting::PassportScreenTest
{
protected:
    // The base SetUp has to come first: it registers the passport screen classes in the script
    // image, and the mono_class_from_name lookups below search that image.
    void SetUp() override
    {
        PassportScreenTest::SetUp();
        input = ObjectTransferTesting::Produce<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        // GUICtrl is given the address of a fixture member, so TearDown has to put null back
        // before that member is destroyed.
        VqGUI::GUICtrl::SetPointerForTests(&pointer);
        Build(kListDialog);
        MonoImage* image = GameScriptImage();
        Attach(Object("RowTemplate"),
               mono_class_from_name(image, "AppLogic.MainScene.Passport", "GuiPassportListItem"));
        Attach(Object("AddRowTemplate"),
               mono_class_from_name(image, "AppLogic.MainScene.Passport", "GuiPassportAddItem"));
        Attach(Object("List"), mono_class_from_name(image, "AppLogic.MainScene.Passport", "GuiPassportListDlg"));
        root = OrvaneEngine::GameObjectRef::Find("List");
        dialog = root.GetComponent<GuiPassportListDlg>().GetWrapper();
        ASSERT_NE(dialog, nullptr);
    }
    // Undoes SetUp in reverse: the pointer, then the input manager, then the base.
    void TearDown() override
    {
        VqGUI::GUICtrl::SetPointerForTests(nullptr);
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        PassportScreenTest::TearDown();
    }
    // Only for passport rows. The last entry of Rows() carries a GuiPassportAddItem instead, and
    // at() throws for an index past the end.
    GuiPassportListItem* Item(size_t row) const
    {
        return dialog->Rows().at(row).GetComponent<GuiPassportListItem>().GetWrapper();
    }
    // The names of the shown rows, and whether the add row shows.
    Lines ShownRows() const
    {
        // The last entry is the add row, so the loop stops one short of it. Writing i + 1 < size
        // keeps an empty list from wrapping round, as size - 1 would, but back() below still needs
        // one row, which the caller asserts first.
        Lines names;
        for (size_t i = 0; i + 1 < dialog->Rows().size(); ++i)
            if (dialog->Rows()[i].get_activeSelf())
            {
                const std::string shown = TextOf(dialog->Rows()[i], "NameText");
                const std::string name = Item(i)->Name();
                // The label holds the masked form, so the plain name is read from the item and the
                // label is checked against its mask on the way.
                EXPECT_EQ(shown, AppLogic::PassportInfoMgr::TransForShow(name)) << "the masked name";
                names.push_back(name);
            }
        if (dialog->Rows().back().get_activeSelf())
            names.push_back("+");
        return names;
    }
    bool MenuOpen() const { return ActiveSelf(root, "Menu"); }
    // Plays one frame with the button released at the given point. The position and mouseUp must
    // be set before OnUpdate for the dialog to see them, and the tap test's later bare OnUpdate
    // counts on no release being left over.
    void ReleaseAt(float x, float y)
    {
        pointer.MoveTo(x, y);
        pointer.mouseUp = true;
        dialog->OnUpdate();
        pointer.MoveTo(x, y);
    }

    InputManager* input = nullptr;
    VqGUI::GUICtrl::ScriptedPointer pointer;
    OrvaneEngine::GameObjectRef root;
    GuiPassportListDlg* dialog = nullptr;
};

// The maximum is 3, set by the shared fixture as MaxPassportCount, so the bounds 0, 2, 3 and 5 lie
// at none, below, at and above it. One dialog goes through all the cases, so rows made for an
// earlier list must be reused and hidden or shown again rather than added to.
TEST_F(PassportListTest, RowsAreBoundedByTheMaximumAndTheAddRowStaysAfterThem)
{
    struct Case
    {
        int bound;
        Lines shown;
        std::string addPress; // what the add row does
    };
    const Case cases[] = {
        {0, {"+"}, "3:->2"},
        {2, {"aa", "bb", "+"}, "3:->2"},
        // At the maximum the add row still shows but refuses.
        {3, {"aa", "bb", "cc", "+"}, "ok:«10069»"},
        // More than the maximum: the first ones only.
        {5, {"aa", "bb", "cc", "+"}, "ok:«10069»"},
    };
    const char* names[] = {"aa", "bb", "cc", "dd", "ee"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bound);
        std::vector<std::shared_ptr<CppMsg::CppMsgPassportInfo>> list;
        // The bound may not exceed the five names above. With 5, the store is given all of them
        // and the dialog has to leave out dd and ee by itself.
        for (int i = 0; i < c.bound; ++i)
            list.push_back(Record(names[i], 0));
        SetPassports(list);
        dialog->Init(nullptr, false);
        ASSERT_EQ(dialog->Rows().size(), 4u) << "the maximum plus the add row, made once";
        EXPECT_EQ(ShownRows(), c.shown);
        EXPECT_FALSE(ActiveSelf(root, "RowTemplate"));
        EXPECT_FALSE(ActiveSelf(root, "AddRowTemplate"));
        // Drops whatever Init recorded, so that only the press on the add row is compared.
        dialogs.lines.clear();
        rig->Log().clear();
        dialog->Rows().back().GetComponent<GuiPassportAddItem>().GetWrapper()->BtnAddClick();
        // The first character of the expected text picks the recorder: "3:->2" is a dialog opening
        // in the rig's log, while "ok:«10069»" is a message box among the dialogs' lines.
        Lines seen = c.addPress[0] == '3' ? rig->Log() : dialogs.lines;
        // Another dialog's leaving may be logged beside the opening and is not what the case is
        // about. Without such a line this changes nothing.
        std::erase(seen, "1:leave");
        EXPECT_EQ(seen, Lines{c.addPress});
        // Away from dialog 3, so the next case can open it again.
        AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::AppMain, nullptr, AppLogic::EnumSubDlg::None, false);
    }
}

// The selected passport cc is not the current one, aa, so the green name and the current mark are
// seen to be independent of each other.
TEST_F(PassportListTest, TheSelectedPassportIsGreenAndTheMarksFollowTheState)
{
    SetPassports({Record("aa", 0, true), Record("bb", 1), Record("cc", 0)});
    CppMsg::CppMsgStrInfo select;
    // The selection arrives as two strings: the keyword first, then the passport's name.
    select.infos = {AppLogic::MainScene::Passport::kSelectKeyword, "cc"};
    dialog->Init(&select, false);
    EXPECT_EQ(dialog->SelectedName(), "cc");
    struct Row
    {
        bool green, state1, state0, current;
    };
    // In the order green, state1, state0, current: aa has state 0 and is current, bb has state 1,
    // and cc has state 0 and is selected.
    const Row rows[] = {{false, false, true, true}, {false, true, false, false}, {true, false, true, false}};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const OrvaneEngine::GameObjectRef& row = dialog->Rows()[i];
        const auto* name = VqGUI::GUICtrl::FindNamedPart(OrvaneEngine::TransformRef(row.get_transform()), "NameText")
                               .GetComponent<OrvaneEngine::UI::Text>()
                               .GetWrapper();
        ASSERT_NE(name, nullptr);
        const OrvaneEngine::Color colour = name->get_color();
        // Green is 1 in both colours, so red and alpha tell them apart: the selected name has red
        // 0 and alpha 1, the others red 1 and alpha 0.8.
        EXPECT_EQ(colour.g, 1.0f);
        EXPECT_EQ(colour.r, rows[i].green ? 0.0f : 1.0f);
        EXPECT_EQ(colour.a, rows[i].green ? 1.0f : 0.8f);
        EXPECT_EQ(ActiveSelf(row, "State1Mark3"), rows[i].state1);
        EXPECT_EQ(ActiveSelf(row, "State0Mark2"), rows[i].state0);
        EXPECT_EQ(ActiveSelf(row, "CurrMark1"), rows[i].current);
    }
    // A keyword without a name, or another first entry, selects nothing.
    select.infos = {"cc", "cc"};
    dialog->Init(&select, false);
    EXPECT_EQ(dialog->SelectedName(), "");
    dialog->Init(&select, false);
    dialog->Leave();
    EXPECT_EQ(dialog->SelectedName(), "");
}

TEST_F(PassportListTest, TheMenuShowsSwitchAndRebindByStateAndSelectsItsRow)
{
    struct Case
    {
        int state;
        bool current;
        bool switchShown, rebindShown;
    };
    // Switch is offered only for state 0 on a passport that is not current already. Rebind depends
    // on state 1 alone, so it shows for a current passport too, and unbind shows in all four
    // cases.
    const Case cases[] = {
        {0, false, true, false},
        {0, true, false, false},
        {1, false, false, true},
        {1, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.state) + (c.current ? " current" : ""));
        // The menu is opened for the second row, leaving aa to prove that the highlight does not
        // reach other rows.
        SetPassports({Record("aa", 0), Record("bb", c.state, c.current)});
        dialog->Init(nullptr, false);
        EXPECT_FALSE(MenuOpen());
        // The call is static and takes only the passport's record, so the dialog has to find the
        // matching row itself in order to highlight it.
        GuiPassportListDlg::ShowOperMenu(*Item(1)->Info());
        EXPECT_TRUE(MenuOpen());
        EXPECT_EQ(ActiveSelf(root, "BtnSwitch"), c.switchShown);
        EXPECT_EQ(ActiveSelf(root, "BtnRebind"), c.rebindShown);
        EXPECT_TRUE(ActiveSelf(root, "BtnUnBind"));
        EXPECT_EQ(dialog->MenuPassportName(), "bb");
        EXPECT_TRUE(ActiveSelf(dialog->Rows()[1], "BgSelected"));
        EXPECT_FALSE(ActiveSelf(dialog->Rows()[1], "BgNormal"));
        EXPECT_FALSE(ActiveSelf(dialog->Rows()[0], "BgSelected"));
        // Closing has to undo both effects of opening, the visible menu and the row's highlight,
        // or the next case would start with a marked row.
        dialog->MenuBtnCloseClick();
        EXPECT_FALSE(MenuOpen());
        EXPECT_FALSE(ActiveSelf(dialog->Rows()[1], "BgSelected"));
    }
    // Make current and rebind name the menu's passport.
    SetPassports({Record("aa", 0), Record("bb", 1)});
    dialog->Init(nullptr, false);
    GuiPassportListDlg::ShowOperMenu(*Item(1)->Info());
    // Clears the events recorded so far, so the comparison below sees the switch request alone.
    events.lines.clear();
    dialog->MenuBtnSwitchClick();
    EXPECT_EQ(events.lines, Lines{"1060/7:ChangeDefaultPassport,bb"});
    EXPECT_EQ(dialogs.lines.back(), "wait:«10200»/«10012»/20.000000/1.000000");
    EXPECT_TRUE(MenuOpen()) << "the fresh list closes it";
    rig->Log().clear();
    // The switch left the menu open on bb, so rebind can be pressed without opening it again.
    dialog->MenuBtnRebindClicK();
    // Rebind opens the same dialog 3 as the add row, but hands it the name: "3:bb->2" here against
    // "3:->2" there.
    EXPECT_EQ(rig->Log(), Lines{"3:bb->2"});
}

// Four frames are played in order: a release outside right after opening, one inside, a frame
// without a release, and one outside again. Only the last may close the menu, and the order
// matters because the first frame after opening is the one that is skipped.
TEST_F(PassportListTest, TheTapThatOpensTheMenuDoesNotCloseIt)
{
    SetPassports({Record("aa", 0)});
    dialog->Init(nullptr, false);
    const OrvaneEngine::Vector3 centre = Rect("MenuArea").get_position();
    // Holding the row past the long press opens the menu on every frame until release.
    Item(0)->OnPointDown();
    // The shared fixture sets the long press to 1 in the common table. The test checks that value
    // and then opens the menu directly instead of running frames until it has passed.
    EXPECT_FLOAT_EQ(Item(0)->LongPressTime(), 1.0f);
    GuiPassportListDlg::ShowOperMenu(*Item(0)->Info());
    // 5000, 5000 lies far outside the 300x300 menu area, so without the skipped frame this release
    // would close the menu.
    ReleaseAt(5000, 5000);
    EXPECT_TRUE(MenuOpen()) << "the frame after opening skips the test";
    ReleaseAt(centre.x, centre.y);
    EXPECT_TRUE(MenuOpen()) << "a tap inside the menu";
    dialog->OnUpdate();
    EXPECT_TRUE(MenuOpen()) << "no release";
    ReleaseAt(5000, 5000);
    EXPECT_FALSE(MenuOpen());
    EXPECT_FALSE(ActiveSelf(dialog->Rows()[0], "BgSelected"));
}

TEST_F(PassportListTest, TheThrottleRefusesAnUnbindBeforeAnythingIsAsked)
{
    SetPassports({Record("aa", 0)});
    dialog->Init(nullptr, false);
    GuiPassportListDlg::ShowOperMenu(*Item(0)->Info());
    // The saved request is of the login kind, not the unbind kind, so the refusal has to come from
    // a throttle that spans kinds of code.
    Singleton<AppLogic::SMSCheckCodeMgr>::Get()->SaveLastReqTime(AppLogic::EnumOperType::LoginVeriCode);
    dialogs.lines.clear();
    events.lines.clear();
    dialog->MenuBtnUnBindClick();
    // The refusal may show lines of its own; only the confirming question is ruled out. rfind with
    // position 0 matches at the start of the line alone, which makes it a prefix test.
    for (const std::string& line : dialogs.lines)
        EXPECT_EQ(line.rfind("okcancel:", 0), std::string::npos) << line;
    EXPECT_TRUE(events.lines.empty());
}

// The road has two answers after the confirmation: the first accepts the unbind and closes the
// menu, the second reports the code, ends the wait and opens the next dialog.
TEST_F(PassportListTest, AConfirmedUnbindWaitsForTheCodeAndOpensTheUnbindingDialog)
{
    SetPassports({Record("aa", 0), Record("bb", 0)});
    dialog->Init(nullptr, false);
    GuiPassportListDlg::ShowOperMenu(*Item(1)->Info());
    dialogs.lines.clear();
    dialog->MenuBtnUnBindClick();
    // An assertion, because the steps below call the callback that this question leaves behind.
    ASSERT_EQ(dialogs.lines, Lines{"okcancel:«10105»//«10106»/«10107»"});
    events.lines.clear();
    // The same callback is answered twice, Cancel before Ok, so that a request sent on Cancel
    // would show up while the events are still empty.
    dialogs.okCancelCallback(EnumCommonDlgResult::Cancel);
    EXPECT_TRUE(events.lines.empty());
    dialogs.okCancelCallback(EnumCommonDlgResult::Ok);
    EXPECT_EQ(events.lines, Lines{"1060/7:UnBind,bb"});
    EXPECT_EQ(dialogs.lines.back(), "wait:«10109»/«10012»/20.000000/1.000000");

    dialogs.lines.clear();
    dialog->OnUnBindPassport(Answer({"success"}));
    EXPECT_TRUE(dialogs.lines.empty()) << "the wait stays for the code";
    EXPECT_FALSE(MenuOpen());
    rig->Log().clear();
    dialog->OnReqUnBindVeriCode(Answer({"success", "138****0000"}));
    // The wait must be closed before the message is shown, and the masked phone from the answer's
    // second entry fills the text's argument.
    EXPECT_EQ(dialogs.lines, (Lines{"closewait", "ok:«10066:138****0000»"}));
    const AppLogic::SMSReqInfo& last = Singleton<AppLogic::SMSCheckCodeMgr>::Get()->LastRequest();
    EXPECT_EQ(last.kind, AppLogic::EnumOperType::UnbindVeriCode);
    // Time left means that the success was stored as a request, so the throttle now holds back the
    // next one.
    EXPECT_GT(Singleton<AppLogic::SMSCheckCodeMgr>::Get()->GetLeaveTime(), 0.0f);
    // Neither answer carries the passport's name, so bb had to be kept from the menu even though
    // the menu has closed by now.
    EXPECT_EQ(rig->Log(), Lines{"5:bb,138****0000->2"});
}

TEST_F(PassportListTest, RefusedUnbindsAndCodeRequestsAreShown)
{
    SetPassports({Record("aa", 0)});
    dialog->Init(nullptr, false);
    dialogs.lines.clear();
    // The second entry is an empty text, so the message falls back to the translation of code 3.
    dialog->OnUnBindPassport(Answer({"3", ""}));
    EXPECT_EQ(dialogs.lines,
              (Lines{"closewait",
                     "ok:«10110:" + AppLogic::PassportErrorCodeTranslate::TranslateUnbindPassportError("3") + "»"}));
    struct Case
    {
        std::vector<std::string> infos;
        Lines shown;
    };
    // A text from the server wins over the code, and an empty text gives the code's translation.
    // With fewer than two entries nothing is shown, but the wait is closed all the same, or the
    // screen would stay blocked.
    const Case cases[] = {
        {{"7", "not now"}, {"closewait", "ok:«10120:not now»"}},
        {{"7", ""},
         {"closewait",
          "ok:«10120:" + AppLogic::PassportErrorCodeTranslate::TranslateReqUnbindVericodeErrorCode("7") + "»"}},
        {{"7"}, {"closewait"}},
        {{}, {"closewait"}},
    };
    for (const Case& c : cases)
    {
        dialogs.lines.clear();
        rig->Log().clear();
        dialog->OnReqUnBindVeriCode(Answer(c.infos));
        EXPECT_EQ(dialogs.lines, c.shown);
        // No refusal may open the unbinding dialog.
        EXPECT_TRUE(rig->Log().empty());
    }
    // While the list is hidden (the unbinding dialog answers its own re-requests) 110 is not its.
    root.SetActive(false);
    dialogs.lines.clear();
    dialog->OnReqUnBindVeriCode(Answer({"success", "138****0000"}));
    EXPECT_TRUE(dialogs.lines.empty());
    EXPECT_TRUE(rig->Log().empty());
    // Still None at the end, so neither the refusals nor the ignored success were stored as a
    // request.
    EXPECT_EQ(Singleton<AppLogic::SMSCheckCodeMgr>::Get()->LastRequest().kind, AppLogic::EnumOperType::None);
}
} // namespace
