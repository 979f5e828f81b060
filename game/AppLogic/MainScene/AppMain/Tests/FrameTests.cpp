// The frame: the bars made from their prefabs over the dialog that carries them, the tab
// pictures by screen size, the tab selection, where each tab and tool entry leads with and
// without a usable passport, the passport head's icons and the notice mark.
#include "game/AppLogic/MainScene/AppMain/Tests/FrameFixture.h"

#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/AppMain/AppToolItem.h"
#include "game/AppLogic/MainScene/AppMain/GuiNoPassportPanel.h"
#include "game/AppLogic/MainScene/AppMain/GuiPassportHead.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/Image.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace FrameTests
{
namespace
{
using AppLogic::AppMainScene;
using AppLogic::EnumSubDlg;
using FrameTesting::Passport;
using Lines = std::vector<std::string>;

// The probe lines of dialogs shown, without the leaves of the dialogs they replaced.
Lines OpenedOnly(const Lines& log)
{
    // Showing a dialog over another also logs the leave of the old one. Tests that only ask what
    // was opened drop those lines, so the dialog open before doesn't matter to them.
    Lines shown;
    for (const std::string& line : log)
        if (line.find(":leave") == std::string::npos)
            shown.push_back(line);
    return shown;
}
using OrvaneEngine::UI::Image;

class FramePanelTest : public FrameTesting::FrameTest
{
protected:
    // A bottom bar made in place: four tabs (an image with a button) and four labels.
    GuiMainBottomPanel& MakeBar(int labels = 4)
    {
        // Four labels are built whatever the argument says. It only limits how many are handed to
        // the bar, so with 3 the fourth label is still in the scene and still read by Tabs.
        Build("Canvas: Canvas\n  Bar: size=750x100\n"
              "    Tab0: Image Button size=10x10\n    Tab1: Image Button size=10x10\n"
              "    Tab2: Image Button size=10x10\n    Tab3: Image Button size=10x10\n"
              "    Label0: Text\n    Label1: Text\n    Label2: Text\n    Label3: Text\n");
        GuiMainBottomPanel::Parts buttons, texts;
        for (int i = 0; i < 4; ++i)
        {
            auto& button = Get<OrvaneEngine::UI::Button>("Tab" + std::to_string(i));
            // The button's target graphic is set to the image on the same object, the image whose
            // sprite Tabs reads back.
            button.set_targetGraphic(&Get<Image>("Tab" + std::to_string(i)));
            buttons.emplace_back(&button);
            if (i < labels)
                texts.emplace_back(&Get<OrvaneEngine::UI::Graphic>("Label" + std::to_string(i)));
        }
        // The parts are handed over in the callback and moved into the bar, so the two local lists
        // must not be used afterwards.
        return AttachKit<GuiMainBottomPanel>("Bar", [&](GuiMainBottomPanel& bar)
                                             { bar.SetParts(std::move(buttons), std::move(texts)); });
    }
    // Per tab: 'S' selected picture, 'N' normal one, '-' none; then the label alphas.
    std::string Tabs(const GuiMainBottomPanel& bar)
    {
        std::string tabs;
        for (int i = 0; i < 4; ++i)
        {
            // Sprites are compared by identity with the bar's own lists. A '?' stands for a
            // picture from neither list, so a wrong sprite shows up in the string and is not taken
            // for a normal one.
            const OrvaneEngine::Sprite* shown = Get<Image>("Tab" + std::to_string(i)).get_sprite();
            tabs += shown == nullptr                          ? '-'
                    : shown == bar.SelectedSprites()[i].Get() ? 'S'
                    : shown == bar.NormalSprites()[i].Get()   ? 'N'
                                                              : '?';
        }
        tabs += ' ';
        // Only an alpha of exactly 1 or 0 counts as shown or hidden. "NNSN 0010" thus reads as the
        // third tab selected with only the third label visible.
        for (int i = 0; i < 4; ++i)
            if (auto* label = FindScript<OrvaneEngine::UI::Graphic>("Label" + std::to_string(i)))
                tabs += label->get_color().a == 1.0f ? '1' : (label->get_color().a == 0.0f ? '0' : '?');
        return tabs;
    }
};

TEST_F(FramePanelTest, TheTabPicturesAreTheHighResolutionSetFrom1080By1920)
{
    struct Case
    {
        int width, height;
        bool high;
    };
    // The sizes sit on both sides of the limit: 1080x1919 and 1079x1920 each miss it by one pixel
    // in one direction, which shows that width and height must both reach it.
    for (const Case c : {Case{1080, 1920, true}, Case{1080, 1919, false}, Case{1079, 1920, false},
                         Case{1440, 2560, true}, Case{750, 1334, false}})
    {
        // The screen size is set before InitSprite, which picks the set and requests its pictures.
        // The list of requests is emptied, as it grows over the whole test.
        SetScreen(c.width, c.height);
        requested.clear();
        GuiMainBottomPanel& bar = MakeBar();
        bar.InitSprite();
        // The expected order is the four normal pictures, then the four selected ones, each in the
        // order of its array, so the order of loading is checked too.
        Lines expected;
        for (const auto* set :
             {c.high ? &GuiMainBottomPanel::kNormalSpritesHigh : &GuiMainBottomPanel::kNormalSprites,
              c.high ? &GuiMainBottomPanel::kSelectedSpritesHigh : &GuiMainBottomPanel::kSelectedSprites})
            expected.insert(expected.end(), set->begin(), set->end());
        EXPECT_EQ(requested, expected) << c.width << "x" << c.height;
        // A second call must not request anything: the count stays at 4 + 4 = 8.
        bar.InitSprite();
        EXPECT_EQ(requested.size(), 8u) << "loaded once per bar";
        // The next round builds objects with the same names, and the helpers look them up by name,
        // so the old canvas has to be gone at once.
        OrvaneEngine::ObjectRefBase::DestroyImmediate(Handle("Canvas"));
    }
}

TEST_F(FramePanelTest, TheSelectedTabShowsItsSelectedPictureAtItsNativeSizeAndTheOnlyVisibleLabel)
{
    GuiMainBottomPanel& bar = MakeBar();
    bar.InitSprite();
    // InitSprite only loads the pictures. The images stay empty until a tab is selected.
    EXPECT_EQ(Tabs(bar), "---- 1111") << "nothing selected yet; labels as the prefab has them";
    bar.SelectButton(EnumButtomType::MyGame);
    EXPECT_EQ(Tabs(bar), "NNSN 0010");
    // The fixture's sprites are 2 to 7 wide and 4 high, while the tabs are built at 10x10. Equal
    // sizes therefore prove that selecting resized the tab.
    const auto* selected = dynamic_cast<const OrvaneEngine::Sprite*>(bar.SelectedSprites()[2].Get());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(Rect("Tab2").get_sizeDelta().x, selected->get_rect().get_width());
    EXPECT_EQ(Rect("Tab2").get_sizeDelta().y, selected->get_rect().get_height());
    // Moving the selection must also put the former tab back: the third goes from S to N and its
    // label from 1 to 0.
    bar.SelectButton(EnumButtomType::Main);
    EXPECT_EQ(Tabs(bar), "SNNN 1000");
    // Four tabs have the indexes 0 to 3, so 4 and -1 are the nearest values outside at either end.
    bar.SelectButton(static_cast<EnumButtomType>(4));
    EXPECT_EQ(Tabs(bar), "SNNN 1000") << "a tab past the last changes nothing";
    bar.SelectButton(static_cast<EnumButtomType>(-1));
    EXPECT_EQ(Tabs(bar), "SNNN 1000");
}

TEST_F(FramePanelTest, TabArraysOfUnequalLengthLeaveTheSelectionAlone)
{
    GuiMainBottomPanel& bar = MakeBar(3);
    bar.InitSprite();
    // Info would be the last tab, but the whole selection is ignored: no picture is set, not even
    // for the tabs that do have a label.
    bar.SelectButton(EnumButtomType::Info);
    EXPECT_EQ(Tabs(bar), "---- 1111") << "three labels for four buttons";
}

TEST_F(FramePanelTest, ABarComesFromItsPrefabStretchedOverItsDialogAndNullWithoutOne)
{
    Build("Canvas: Canvas\n  Dialog: size=750x1334\n");
    // These calls have to come before PutPrefab, while the shelf holds none of the three prefabs.
    EXPECT_EQ(GuiMainBottomPanel::AddBottom(Rect("Dialog")), nullptr) << "no prefab yet";
    EXPECT_EQ(GuiMainTopPanel::AddTop(Rect("Dialog")), nullptr);
    EXPECT_EQ(GuiNoPassportPanel::AddNoPassportPanel(Rect("Dialog"), EnumSubDlg::AppMain), nullptr);
    requested.clear();
    PutPrefab<GuiMainBottomPanel>(AppLogic::Frame::PrefabPath(GuiMainBottomPanel::kPrefabName), "BottomPrefab");
    // The prefab is moved off the origin so that the zero position checked below can only come
    // from the making of the bar.
    Rect("BottomPrefab").set_anchoredPosition(OrvaneEngine::Vector2(5, 6));
    GuiMainBottomPanel* bar = GuiMainBottomPanel::AddBottom(Rect("Dialog"));
    ASSERT_NE(bar, nullptr);
    const OrvaneEngine::RectTransformRef rect =
        OrvaneEngine::RectTransformRef::From(OrvaneEngine::MonoBehaviourRef(bar).get_transform());
    EXPECT_EQ(OrvaneEngine::TransformRef(rect.get_parent()), OrvaneEngine::TransformRef(Rect("Dialog")));
    EXPECT_EQ(rect.get_anchoredPosition(), OrvaneEngine::Vector2(0, 0));
    // A size delta of zero means the bar is as large as its anchors span, so it follows the size
    // of the dialog.
    EXPECT_EQ(rect.get_sizeDelta(), OrvaneEngine::Vector2(0, 0));
    EXPECT_TRUE(OrvaneEngine::MonoBehaviourRef(bar).get_gameObject().get_activeSelf());
    EXPECT_EQ(requested.size(), 8u) << "the bar's pictures are loaded as it is made";
    EXPECT_EQ(GuiNoPassportPanel::AddNoPassportPanel(OrvaneEngine::RectTransformRef(), EnumSubDlg::AppMain), nullptr);
}

TEST_F(FramePanelTest, EachTabOpensItsDialogAndMyGameTheGameDialogShownLast)
{
    GuiMainBottomPanel& bar = MakeBar();
    bar.BtnMainClick();
    bar.BtnSecretToolClick();
    bar.BtnInfoClick();
    bar.BtnMyGameClick();
    // A line gives the dialog opened and, after the arrow, the one to return to; a leave line
    // precedes the next opening. MyGame leads to 24 here because no other game dialog has been
    // shown yet.
    EXPECT_EQ(rig->Log(), (Lines{"1:->33", "1:leave", "13:->33", "13:leave", "14:->33", "14:leave", "24:->33"}));
    // The game's server choice, step 2, then another tab: the game tab goes back to step 2.
    AppMainScene::ShowDlg(EnumSubDlg::GameServerSection, nullptr, EnumSubDlg::None, false);
    bar.BtnMainClick();
    // Cleared after the Main tab has opened, so the log starts with Main being left.
    rig->Log().clear();
    bar.BtnMyGameClick();
    EXPECT_EQ(rig->Log(), (Lines{"1:leave", "22:->33"}));
    // A change of the current passport sends it to the game's main view again.
    auto changed = std::make_shared<CppMsg::CppMsgStrInfo>();
    // With a result of "success" the remembered game dialog is dropped: the same click that led to
    // 22 above now leads to 24.
    changed->infos = {"success"};
    Singleton<AppLogic::PassportInfoMgr>::Get()->OnChangeDefaultPassportResult(changed);
    bar.BtnMainClick();
    rig->Log().clear();
    bar.BtnMyGameClick();
    EXPECT_EQ(rig->Log(), (Lines{"1:leave", "24:->33"}));
}

TEST_F(FramePanelTest, AToolOpensAsItsTypeSaysAndWithoutAUsablePassportOffersToAddOne)
{
    // The web tools take their address from these keys and their title from the fixture's strings.
    // Type 5 uses key 1 and "Web 2", that is, the type less 4.
    GameContent::Config::SetCommonConfigStringForTests(AppToolItem::kWebKeys[0], "https://tools.test/1");
    GameContent::Config::SetCommonConfigStringForTests(AppToolItem::kWebKeys[1], "https://tools.test/2");
    GameContent::Config::SetCommonConfigStringForTests(AppToolItem::kWebKeys[2], "https://tools.test/3");
    const std::string ask = "okcancel:Add a passport first?//Add/Not now";
    struct Case
    {
        int type;
        bool usable;
        std::string opened; // the probe's line, or the question
    };
    // Types 0 and 3 are tried both with and without a usable passport, and only ask when there is
    // none. Types 4 and 5 open their page without one. The prefix c marks dialogs of the app's
    // common layer, which have their own numbering.
    const Case cases[] = {
        {0, true, "12:->13"},
        {1, true, "11:->13"},
        {2, true, "8:->13"},
        {3, true, "10:->13"},
        {0, false, ask},
        {3, false, ask},
        {4, false, "c3:https://tools.test/1,Web 1->9"},
        {5, false, "c3:https://tools.test/2,Web 2->9"},
        {6, true, "c3:https://tools.test/3,Web 3->9"},
    };
    Build("Menu: \n  Tool: \n");
    AppToolItem& tool = AttachKit<AppToolItem>("Tool");
    for (const Case& c : cases)
    {
        // Rebound only: the current passport's binding is no longer valid and none other is.
        SetPassports(c.usable ? std::vector{Passport("p1", 1, true), Passport("p2", 0)}
                              : std::vector{Passport("p1", 1, true)});
        // Both records are emptied, as the reset at the end of the previous round has logged lines
        // of its own.
        rig->Log().clear();
        dialogs->lines.clear();
        tool.SetToolType(c.type);
        tool.OnClicked();
        // A click either opens a dialog or asks a question, and these are recorded in different
        // places. The question is read only when no dialog was logged.
        const Lines seen = rig->Log().empty() ? dialogs->lines : OpenedOnly(rig->Log());
        ASSERT_EQ(seen.size(), 1u) << c.type << ": " << ::testing::PrintToString(seen);
        EXPECT_EQ(seen[0], c.opened) << c.type << (c.usable ? " with" : " without") << " a usable passport";
        // Returns to the tools menu and closes the common dialog, so the next case does not start
        // with the previous tool or web page still open.
        AppMainScene::ShowDlg(EnumSubDlg::SecurityTools, nullptr, EnumSubDlg::None, false);
        AppMainScene::ShowAppCommonDlg(AppLogic::EnumSubDlgAppCommon::NoDialog, nullptr,
                                       AppLogic::EnumSubDlgAppCommon::None, false);
    }
}

TEST_F(FramePanelTest, OkOnTheQuestionOpensTheAddPassportDialogReturningToTheMenuAndCancelNothing)
{
    // An empty list means that no passport is usable, so the click ends in the question.
    SetPassports({});
    Build("Menu: \n  Tool: \n");
    AppToolItem& tool = AttachKit<AppToolItem>("Tool");
    tool.OnClicked();
    ASSERT_TRUE(dialogs->okCancelCallback);
    // The recorder keeps the callback, so the test can answer the same question twice: Cancel
    // first, to show it opens nothing, then Ok.
    dialogs->okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Cancel);
    EXPECT_TRUE(rig->Log().empty());
    dialogs->okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Ok);
    EXPECT_EQ(rig->Log(), Lines{"3:->13"});
    // An entry gone with its menu before the answer: nothing opens, nothing breaks.
    tool.OnClicked();
    // The callback is copied out and outlives the entry that asked, as a question on screen can
    // outlive the menu behind it.
    auto answer = dialogs->okCancelCallback;
    OrvaneEngine::ObjectRefBase::DestroyImmediate(Handle("Menu"));
    rig->Log().clear();
    answer(VqGUI::CommonDlg::EnumCommonDlgResult::Ok);
    EXPECT_TRUE(rig->Log().empty());
}

TEST_F(FramePanelTest, TheNoPassportPanelOpensTheAddPassportDialogReturningToItsOwner)
{
    Build("Canvas: Canvas\n  Dialog: size=750x1334\n");
    PutPrefab<GuiNoPassportPanel>(AppLogic::Frame::PrefabPath(GuiNoPassportPanel::kPrefabName), "NoPassportPrefab");
    // The owner is SafetyCheck, not the dialog the tools return to, so the 12 logged below shows
    // that the panel passes on the owner it was given.
    GuiNoPassportPanel* panel = GuiNoPassportPanel::AddNoPassportPanel(Rect("Dialog"), EnumSubDlg::SafetyCheck);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Owner(), EnumSubDlg::SafetyCheck);
    panel->BtnAddPassportClick();
    EXPECT_EQ(rig->Log(), Lines{"3:->12"});
}

TEST_F(FramePanelTest, TheHeadShowsTheCurrentMarkAndTheStateIconsOfItsPassport)
{
    Build("Head: \n  CurrNormal: \n  CurrRebind: \n  N1: \n  R1: \n  N2: \n  R2: \n");
    GuiPassportHead& head = AttachKit<GuiPassportHead>("Head");
    struct Case
    {
        int state;
        bool current;
        const char* shown;
    };
    // The string follows the stored order. A valid current passport gives 101010: the normal mark,
    // then the normal icon of each pair. When it is not current, only the first two places change
    // to 0.
    for (const Case c :
         {Case{0, true, "101010"}, Case{1, true, "010101"}, Case{0, false, "001010"}, Case{1, false, "000101"}})
    {
        head.SetIcons({Rect("CurrNormal"), Rect("CurrRebind"), Rect("N1"), Rect("R1"), Rect("N2"), Rect("R2")});
        head.SetPassportInfo(*Passport("p", c.state, c.current));
        EXPECT_EQ(head.ShownIcons(), c.shown) << "state " << c.state << (c.current ? ", current" : "");
    }
    // The last case left 000101. The sixth icon is now missing and reads as 0, giving 000100. The
    // passport passed is valid and current, so an update that was not stopped would have shown the
    // first icon.
    head.SetIcons(
        {Rect("CurrNormal"), Rect("CurrRebind"), Rect("N1"), Rect("R1"), Rect("N2"), OrvaneEngine::RectTransformRef()});
    head.SetPassportInfo(*Passport("p", 0, true));
    EXPECT_EQ(head.ShownIcons(), "000100") << "with an icon missing nothing changes";
}

TEST_F(FramePanelTest, TheNoticeMarkFollowsTheStoreOnEveryLiveBar)
{
    Build("Canvas: Canvas\n  DialogA: size=750x1334\n  DialogB: size=750x1334\n");
    Orvane::GameObject& prefab = MakeRect("TopPrefab");
    MakeRect("Mark", &prefab, 10, 10);
    // The mark is set on the prefab before it is put on the shelf, so that copies come with a mark
    // of their own.
    Attach(prefab, mono_orvane_class_for_cpp_type(typeid(GuiMainTopPanel)), true, 0,
           [this](MonoBehaviour& b) { Script<GuiMainTopPanel>(b).SetNoticeMark(Rect("Mark")); });
    rig->Put(AppLogic::Frame::PrefabPath(GuiMainTopPanel::kPrefabName), Handle("TopPrefab"));
    bool unread = true;
    // The source reads the local variable by reference, so the test changes the store's answer by
    // assigning to it.
    GuiMainTopPanel::SetNoticeStateSource([&] { return unread; });
    GuiMainTopPanel* a = GuiMainTopPanel::AddTop(Rect("DialogA"));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsNoticeMarkShown()) << "refreshed as it is made";
    unread = false;
    // Making a bar refreshes that bar alone: B starts without the mark, while A still shows the
    // old answer until FlashNoticeState runs.
    GuiMainTopPanel* b = GuiMainTopPanel::AddTop(Rect("DialogB"));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->IsNoticeMarkShown());
    EXPECT_TRUE(a->IsNoticeMarkShown());
    unread = true;
    GuiMainTopPanel::FlashNoticeState();
    EXPECT_TRUE(a->IsNoticeMarkShown());
    EXPECT_TRUE(b->IsNoticeMarkShown());
    EXPECT_EQ(GuiMainTopPanel::LiveCount(), 2);
    // Destroying the dialog destroys the bar inside it. The refresh that follows has to cope with
    // the dead entry, and the count drops from 2 to 1.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(Handle("DialogA"));
    GuiMainTopPanel::FlashNoticeState();
    EXPECT_EQ(GuiMainTopPanel::LiveCount(), 1) << "a destroyed bar leaves the registry";
    // An exception from the source must not leave the refresh. It is logged, and the mark stays as
    // it was, which is shown from the last good answer.
    GuiMainTopPanel::SetNoticeStateSource([]() -> bool { throw std::runtime_error("store unreadable"); });
    CapturedLog log;
    GuiMainTopPanel::FlashNoticeState();
    EXPECT_TRUE(b->IsNoticeMarkShown()) << "a failed refresh leaves the mark";
    EXPECT_TRUE(log.Contains("store unreadable")) << log.Text();
}

TEST_F(FramePanelTest, TheTopBarsButtonsOpenTheNoticesAndTheSettingsWithTheAccount)
{
    Build("Top: \n");
    GuiMainTopPanel& top = AttachKit<GuiMainTopPanel>("Top");
    top.BtnNoticeClick();
    top.BtnShowSettingsDlg();
    // The menu button does nothing, so exactly two openings are expected from three clicks.
    top.BtnMenuClick();
    const Lines shown = OpenedOnly(rig->Log());
    ASSERT_EQ(shown.size(), 2u) << ::testing::PrintToString(rig->Log());
    EXPECT_EQ(shown[0], "c1:->10");
    // Only the two ends of the settings line are checked: which dialog opened and where it
    // returns. What it was given in between is left open.
    EXPECT_EQ(shown[1].substr(0, 3), "c4:");
    EXPECT_EQ(shown[1].substr(shown[1].size() - 3), "->9");
}
} // namespace
} // namespace FrameTests
