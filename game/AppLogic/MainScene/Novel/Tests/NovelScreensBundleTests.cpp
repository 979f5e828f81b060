// The information portal and the novel reader in the gui bundle of the default release: each
// dialog under the path the main scene loads it from, with its behaviour and every part it looks
// up, and buttons whose calls reach the behaviour (the novel tab opens the novel panel, the
// tutorial's tap hides it for good).
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/AppMain/FrameScripts.h"
#include "game/AppLogic/MainScene/Info/GuiInfoDlg.h"
#include "game/AppLogic/MainScene/Info/GuiInfoWebview.h"
#include "game/AppLogic/MainScene/Novel/GUINovelPanel.h"
#include "game/AppLogic/MainScene/Novel/GUINovelReaderDlg.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "game/VqGUI/GUICtrl/CtrlFakeProgress.h"
#include "game/VqGUI/GUICtrl/CtrlWaitLock.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/WebView/WebViewComponent.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/PlayerPrefs.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

namespace ResManagerTesting
{
namespace
{
using AppLogic::MainScene::Info::GuiInfoDlg;
using AppLogic::MainScene::Info::GuiInfoWebview;
using AppLogic::MainScene::Novel::GUINovelPanel;
using AppLogic::MainScene::Novel::GUINovelReaderDlg;

OrvaneEngine::GameObjectRef Instance(const std::string& name)
{
    const std::string path = std::string(AppLogic::AppMainScene::kDlgFolder) + name + AppLogic::AppMainScene::kPrefabSuffix;
    const OrvaneEngine::ObjectRef<> asset = ResManager::LoadAsset<OrvaneEngine::Object>(path);
    if (!asset || mono_object_get_class(asset.GetWrapper()) != OrvaneEngine::EngineClass("GameObject"))
        return OrvaneEngine::GameObjectRef();
    return OrvaneEngine::GameObjectRef(OrvaneEngine::ObjectRefBase::Instantiate(OrvaneEngine::GameObjectRef(asset.GetWrapper())).GetWrapper());
}

void Press(const AppLogic::ScreenParts& parts, const char* part)
{
    const OrvaneEngine::GameObjectRef found = parts.Object(part);
    ASSERT_TRUE(found) << part;
    auto* button = found.GetComponent<OrvaneEngine::UI::Button>().GetWrapper();
    ASSERT_NE(button, nullptr) << part;
    button->get_onClick()->Invoke();
}

class NovelScreensBundleTest : public ResManagerTest
{
protected:
    void SetUp() override
    {
        ResManagerTest::SetUp();
        MonoImage* image = GameScriptImage();
        RegisterGUIKitClasses(image);
        GUIBaseWindow::ClassIn(image);
        RegisterFrameClasses(image);
        VqGUI::WebView::WebViewComponent::Register(image);
        GuiInfoWebview::Register(image);
        GuiInfoDlg::Register(image);
        GUINovelPanel::Register(image);
        GUINovelReaderDlg::Register(image);
        GUINovelPanel::SetTitlesRequestForTests([this] { ++titleRequests; });
        VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests([] { return 2; });
        std::string error;
        ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;
    }
    void TearDown() override
    {
        for (const OrvaneEngine::GameObjectRef& made : instances)
            if (made)
                OrvaneEngine::ObjectRefBase::DestroyImmediate(made);
        GUINovelPanel::SetTitlesRequestForTests(nullptr);
        VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests(nullptr);
        ResManagerTest::TearDown();
    }
    OrvaneEngine::GameObjectRef Make(const std::string& name)
    {
        instances.push_back(Instance(name));
        return instances.back();
    }

    int titleRequests = 0;
    std::vector<OrvaneEngine::GameObjectRef> instances;
};

TEST_F(NovelScreensBundleTest, ThePortalHasItsTabsWebViewsAndNovelPanelAndItsNovelTabOpensThePanel)
{
    const OrvaneEngine::GameObjectRef portal = Make("GUIInfoPortalDlg");
    ASSERT_TRUE(portal);
    GuiInfoDlg* dialog = portal.GetComponent<GuiInfoDlg>().GetWrapper();
    ASSERT_NE(dialog, nullptr);
    const AppLogic::ScreenParts parts(dialog);
    for (int tab = 1; tab <= GuiInfoDlg::kTabCount; ++tab)
    {
        const std::string n = std::to_string(tab);
        EXPECT_NE(parts.Get<OrvaneEngine::UI::Text>(("TabLabel" + n).c_str()), nullptr) << tab;
        EXPECT_TRUE(parts.Object(("TabMarker" + n).c_str())) << tab;
    }
    for (int tab = 1; tab <= GuiInfoDlg::kWebTabCount; ++tab)
    {
        auto* view = parts.Get<GuiInfoWebview>(("TabView" + std::to_string(tab)).c_str());
        ASSERT_NE(view, nullptr) << tab;
        // Each web tab has its own loading bar and cover, apart from the dialog's.
        const AppLogic::ScreenParts own(view);
        EXPECT_NE(own.Get<VqGUI::GUICtrl::CtrlFakeProgress>("ProgressBar"), nullptr) << tab;
        EXPECT_NE(own.Get<VqGUI::GUICtrl::CtrlFakeProgress>("ProgressBar"),
                  parts.Get<VqGUI::GUICtrl::CtrlFakeProgress>("ProgressBar"));
        EXPECT_TRUE(own.Object("LoadingCover")) << tab;
    }
    for (const char* part : {"BackButton", "HiddenAtStart", "NovelParent", "OfflineHint"})
        EXPECT_TRUE(parts.Object(part)) << part;
    EXPECT_NE(parts.Get<VqGUI::GUICtrl::CtrlFakeProgress>("ProgressBar"), nullptr);
    // The web views' insets come from the page area: it must leave the tab bar and the frame's
    // bottom tabs uncovered.
    const OrvaneEngine::RectTransformRef area = OrvaneEngine::RectTransformRef::From(parts.Object("PageArea").get_transform());
    ASSERT_TRUE(area);
    EXPECT_GT(area.get_anchorMin().y, 0.0f);
    EXPECT_LT(area.get_anchorMax().y, 1.0f);
    auto* panel = parts.Get<GUINovelPanel>("NovelPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(AppLogic::ScreenParts(panel).Get<VqGUI::GUICtrl::CtrlWaitLock>("WaitLock"), nullptr);
    EXPECT_FALSE(parts.Object("NovelPanel").get_activeSelf()) << "the panel waits for its tab";

    Press(parts, "Tab4");
    EXPECT_TRUE(parts.Object("NovelPanel").get_activeSelf());
    EXPECT_EQ(parts.Get<OrvaneEngine::UI::Text>("TabLabel4")->get_fontSize(), GuiInfoDlg::kSelectedFontSize);
    EXPECT_EQ(parts.Get<OrvaneEngine::UI::Text>("TabLabel1")->get_fontSize(), GuiInfoDlg::kNormalFontSize);
    EXPECT_EQ(titleRequests, 1) << "opening the panel online asks for the titles";
}

TEST_F(NovelScreensBundleTest, TheReaderHasEveryPartItColoursAndItsTutorialTapHidesItForTheAccount)
{
    const OrvaneEngine::GameObjectRef reader = Make("GUINovelReaderDlg");
    ASSERT_TRUE(reader);
    GUINovelReaderDlg* dialog = reader.GetComponent<GUINovelReaderDlg>().GetWrapper();
    ASSERT_NE(dialog, nullptr);
    const AppLogic::ScreenParts parts(dialog);
    for (const char* text : {"TitleText", "MenuTitleText", "PageText", "ProgressText"})
        EXPECT_NE(parts.Get<OrvaneEngine::UI::Text>(text), nullptr) << text;
    for (const char* image : {"Background", "MenuBackground", "StatusGraphic", "Battery"})
        EXPECT_NE(parts.Get<OrvaneEngine::UI::Image>(image), nullptr) << image;
    for (const char* part : {"MenuPanel", "ContentsPanel", "ContentsArea", "EndNotice", "MoreToComeNotice"})
        EXPECT_TRUE(parts.Object(part)) << part;
    for (const char* button : {"BtnPrevPage", "BtnNextPage", "BtnPrevChapter", "BtnNextChapter", "BtnReturn"})
        EXPECT_NE(parts.Object(button).GetComponent<OrvaneEngine::UI::Button>().GetWrapper(), nullptr) << button;
    // The page is fitted into the text's rectangle: it must have room under the reference screen.
    const OrvaneEngine::Vector2 size =
        OrvaneEngine::RectTransformRef::From(parts.Object("PageText").get_transform()).get_sizeDelta();
    EXPECT_LT(size.x, 0.0f) << "the page keeps a margin at the sides";
    EXPECT_LT(size.y, -100.0f) << "the page leaves room for the title and the position text";

    OrvaneEngine::PlayerPrefs::DeleteKey(GUINovelReaderDlg::TutorialKey());
    parts.Show("TutorialPanel", true);
    Press(parts, "TutorialPanel");
    EXPECT_FALSE(parts.Object("TutorialPanel").get_activeSelf());
    EXPECT_TRUE(OrvaneEngine::PlayerPrefs::HasKey(GUINovelReaderDlg::TutorialKey()));
    dialog->ShowTeachPanle();
    EXPECT_FALSE(parts.Object("TutorialPanel").get_activeSelf()) << "once per account";
    OrvaneEngine::PlayerPrefs::DeleteKey(GUINovelReaderDlg::TutorialKey());
}
} // namespace
} // namespace ResManagerTesting
