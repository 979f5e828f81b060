// The web page dialog over the web view stand-in and the real common dialogs: the view's top
// inset from the page area, one view reused across openings and a new one after leaving, the
// return button's walk back through the history, the view stepping aside for an ok dialog,
// no load without a network, the back key of the view, and a page's own request to close.
#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/WebView/WebView.h"
#include "Platform/WebView/WebViewOverlay.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "game/AppLogic/MainScene/WebPage/GuiWebView.h"
#include "game/Global/GameScripts.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "game/VqGUI/CommonDlg/Tests/CommonDlgFixture.h"
#include "game/VqGUI/GUICtrl/CtrlFakeProgress.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/WebView/WebViewComponent.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

namespace CommonDlgTesting
{
namespace
{
using AppLogic::MainScene::WebPage::GuiWebView;
using VqGUI::WebView::WebViewComponent;

// Nothing listens there: loads fail quickly, which these tests do not wait for.
constexpr const char* kFirst = "http://127.0.0.1:9/web/help.html";
constexpr const char* kSecond = "http://127.0.0.1:9/web/faq.html";

class GuiWebViewTest : public CommonDlgTest
{
protected:
    void SetUp() override
    {
        CommonDlgTest::SetUp();
        MonoImage* image = GameScriptImage();
        RegisterGUIKitClasses(image);
        WebViewComponent::Register(image);
        GuiWebView::Register(image);
        WebViewComponent::SetPixelsPerPointForTests(2.0f);
        SetScreen(375, 800);
        Build("WebCanvas: Canvas\n"
              "  Web: size=750x1334\n"
              "    TitleText: Text\n    BtnClose:\n    OfflineHint:\n    ProgressBar: Image\n    PageArea:\n");
        OrvaneEngine::RectTransformRef area = Rect("PageArea");
        area.set_anchorMin(OrvaneEngine::Vector2(0.0f, 0.0f));
        area.set_anchorMax(OrvaneEngine::Vector2(1.0f, 0.9f));
        Attach(Object("ProgressBar"), mono_orvane_class_for_cpp_type(typeid(VqGUI::GUICtrl::CtrlFakeProgress)));
        Attach(Object("Web"), mono_orvane_class_for_cpp_type(typeid(GuiWebView)));
        dialog = &Get<GuiWebView>("Web");
        dialog->SetReturnToDlg(AppLogic::EnumSubDlg::None, AppLogic::EnumSubDlgAppCommon::Settings);
        rig->Log().clear();
    }
    void TearDown() override
    {
        VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests(nullptr);
        WebViewComponent::SetPixelsPerPointForTests(0.0f);
        CommonDlgTest::TearDown();
    }
    void Open(const char* url, const char* title = "Help")
    {
        CppMsg::CppMsgStrInfo info;
        info.infos = {url, title};
        dialog->Init(&info, false);
    }
    bool Shown(const std::string& name) const { return Object(name).IsSelfActive(); }
    GuiWebView* dialog = nullptr;
};

TEST_F(GuiWebViewTest, TheViewStartsBelowTheTitleBarAndIsReusedUntilTheDialogLeaves)
{
    Open(kFirst);
    WebViewComponent* view = dialog->WebView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(dialog->TopInset(), 42) << "800 × (1 − 0.9) ÷ 2 + 2";
    EXPECT_EQ(view->Insets().top, 42);
    EXPECT_EQ(view->Insets().left + view->Insets().bottom + view->Insets().right, 0);
    EXPECT_FALSE(view->ShowSpinnerWhileLoading());
    EXPECT_EQ(view->InsetsForScreenOreitation(*view, 3).top, 42);
    EXPECT_TRUE(view->IsShown());
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("TitleText").get_text(), "Help");
    EXPECT_FALSE(Shown("BtnClose"));
    EXPECT_EQ(view->StandIn()->CurrentURL(), kFirst);

    Open(kSecond, "Questions");
    EXPECT_EQ(dialog->WebView(), view) << "the attached view is reused";
    EXPECT_EQ(view->get_url(), kSecond);
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("TitleText").get_text(), "Questions");

    dialog->Leave();
    EXPECT_EQ(dialog->WebView(), nullptr);
    CppMsg::CppMsgStrInfo none;
    dialog->Init(&none, false);
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("TitleText").get_text(), "") << "no strings: an empty title";
    ASSERT_NE(dialog->WebView(), nullptr) << "a new view after leaving";
    EXPECT_TRUE(dialog->WebView()->StandIn()->CurrentURL().empty()) << "and nothing loaded";
}

TEST_F(GuiWebViewTest, ReturnGoesBackThroughThePagesBeforeItLeaves)
{
    Open(kFirst);
    WebViewComponent* view = dialog->WebView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->StandIn()->Load(kSecond)); // a link followed in the page
    dialog->BtnReturnClick();
    EXPECT_TRUE(Shown("BtnClose"));
    EXPECT_EQ(view->StandIn()->CurrentURL(), kFirst);
    EXPECT_TRUE(rig->Log().empty()) << "still open";
    dialog->BtnReturnClick();
    EXPECT_EQ(rig->Log(), (std::vector<std::string>{"c4:->10 (return)"})) << "the first page's return leaves";

    // The view's back key acts as the return button, on the main thread's next dispatch.
    rig->Log().clear();
    view->StandIn()->SendKeyCode(4);
    EXPECT_TRUE(rig->Log().empty()) << "nothing before the dispatch";
    view->DispatchEvents();
    EXPECT_EQ(rig->Log(), (std::vector<std::string>{"c4:->10 (return)"}));
}

TEST_F(GuiWebViewTest, APageThatAsksToCloseTakesItsViewOffTheScreenAsTheDialogLeaves)
{
    dialog->SetReturnToDlg(AppLogic::EnumSubDlg::None, AppLogic::EnumSubDlgAppCommon::CloseToMain);
    Open(kFirst);
    WebViewComponent* view = dialog->WebView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(::WebView::ShownView(), view->StandIn()) << "the view the shell paints over the UI";
    ASSERT_TRUE(view->StandIn()->Load(kSecond)); // a link followed in the page
    view->StandIn()->RequestClose();
    view->DispatchEvents();
    EXPECT_FALSE(Object("Web").IsSelfActive()) << "the close request leaves the dialog";
    EXPECT_EQ(::WebView::ShownView(), nullptr) << "no page is painted over the screen returned to";
    EXPECT_FALSE(view->IsShown());

    // Opened again at once: a view of its own, without the closed page's history.
    Open(kSecond, "Questions");
    ASSERT_NE(dialog->WebView(), nullptr);
    EXPECT_EQ(dialog->WebView()->StandIn()->CurrentURL(), kSecond);
    EXPECT_FALSE(dialog->WebView()->CanGoBack()) << "the first page of the new opening";
    EXPECT_EQ(::WebView::ShownView(), dialog->WebView()->StandIn());
}

TEST_F(GuiWebViewTest, AnOkDialogHidesTheViewAndItsClosingShowsItAgain)
{
    Open(kFirst);
    WebViewComponent* view = dialog->WebView();
    ASSERT_NE(view, nullptr);
    Holder().dlgOk()->ShowMsg("Sent", nullptr, "", 0);
    dialog->OnUpdate();
    EXPECT_FALSE(view->IsShown());
    EXPECT_FALSE(dialog->IsViewShown());
    dialog->OnUpdate();
    EXPECT_FALSE(view->IsShown());
    VqGUI::CommonDlg::GuiCommonDlg::CloseAll();
    dialog->OnUpdate();
    EXPECT_TRUE(view->IsShown());
    EXPECT_TRUE(dialog->IsViewShown());
}

TEST_F(GuiWebViewTest, WithoutANetworkTheIndicatorShowsAndNothingLoads)
{
    VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests([] { return 0; });
    Open(kFirst);
    ASSERT_NE(dialog->WebView(), nullptr);
    EXPECT_TRUE(dialog->WebView()->StandIn()->CurrentURL().empty());
    EXPECT_FALSE(dialog->WebView()->IsShown());
    EXPECT_FALSE(Shown("ProgressBar"));
    EXPECT_FALSE(Shown("OfflineHint"));
    EXPECT_TRUE(Active(Holder().guiNotNetwork())) << "the common no-network indicator";
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("TitleText").get_text(), "Help") << "the dialog stays with its title";

    VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests([] { return 2; });
    Open(kFirst);
    EXPECT_TRUE(Shown("ProgressBar"));
    EXPECT_EQ(dialog->WebView()->StandIn()->CurrentURL(), kFirst);
}

TEST_F(GuiWebViewTest, AShouldCloseFromAnotherViewIsRefused)
{
    Open(kFirst);
    WebViewComponent* view = dialog->WebView();
    ASSERT_NE(view, nullptr);
    Build("Other: size=10x10\n");
    Attach(Object("Other"), mono_orvane_class_for_cpp_type(typeid(WebViewComponent)));
    WebViewComponent& other = Get<WebViewComponent>("Other");
    EXPECT_FALSE(dialog->OnWebViewShouldClose(other));
    EXPECT_TRUE(rig->Log().empty());
    EXPECT_TRUE(dialog->OnWebViewShouldClose(*view));
    EXPECT_EQ(dialog->WebView(), nullptr) << "forgotten";
    EXPECT_EQ(rig->Log(), (std::vector<std::string>{"c4:->10 (return)"}));
}
} // namespace
} // namespace CommonDlgTesting
