/*
 * Keeps one web view component for a portal tab and creates it only when a page is first loaded.
 * LoadUrl creates the component, starts the load and shows the progress bar, which the
 * load-complete callback finishes. Other calls look the component up through WebView() and leave
 * the page alone when there is none. Insets are stored in the tab itself, so they can be set
 * before the view exists. The view's callbacks capture the tab and lead back to its own methods,
 * which compare the view with the current one where it matters.
 */
#include "game/AppLogic/MainScene/Info/GuiInfoWebview.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/LogModule.h"
#include "game/Global/TestHook.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/GUICtrl/CtrlFakeProgress.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/WidgetSupport.h"

namespace AppLogic::MainScene::Info
{
using VqGUI::WebView::WebViewComponent;

namespace
{
TestHook<std::function<float()>>& ClockOverride()
{
    static TestHook<std::function<float()>> clock;
    return clock;
}

float Now()
{
    // A set clock wins over engine time, so a test decides how far apart two back presses are.
    return ClockOverride() ? ClockOverride()() : OrvaneEngine::Time::get_realtimeSinceStartup();
}

VqGUI::GUICtrl::CtrlFakeProgress* ProgressOf(OrvaneEngine::MonoBehaviour* owner)
{
    return AppLogic::ScreenParts(owner).Get<VqGUI::GUICtrl::CtrlFakeProgress>("ProgressBar");
}
} // namespace

void GuiInfoWebview::SetClockForTests(std::function<float()> clock)
{
    ClockOverride() = std::move(clock);
}

WebViewComponent* GuiInfoWebview::WebView() const
{
    // The reference is stored as a plain script object, so the cast restores its type. A component
    // the engine no longer counts as alive gives null, like one never created.
    auto* view = dynamic_cast<WebViewComponent*>(m_WebView.Get());
    return view != nullptr && OrvaneEngine::UI::AliveScript(view) ? view : nullptr;
}

void GuiInfoWebview::Awake()
{
    AppLogic::ScreenParts(this).Show("ProgressBar", false);
}

void GuiInfoWebview::SetInset(int top, int left, int bottom, int right)
{
    // Stored first, even without a view: CreateWebView applies the stored value, and
    // InsetsForScreenOreitation answers with it.
    m_Insets = VqGUI::WebView::EdgeInsets{top, left, bottom, right};
    if (WebViewComponent* view = WebView())
        view->SetEdgeInsets(m_Insets);
}

void GuiInfoWebview::Show()
{
    if (WebViewComponent* view = WebView())
        view->Show(false, WebViewComponent::Edge::None, kShowSeconds, nullptr);
    // The cover goes away even when no view exists yet.
    AppLogic::ScreenParts(this).Show("LoadingCover", false);
}

void GuiInfoWebview::Hide()
{
    if (WebViewComponent* view = WebView())
        view->Hide(false, WebViewComponent::Edge::None, kShowSeconds, nullptr);
}

void GuiInfoWebview::CreateWebView()
{
    // A live view is kept, so repeated loads reuse one component with one set of callbacks. Once
    // that component is gone, the next call makes a new one.
    if (WebView() != nullptr)
        return;
    const OrvaneEngine::GameObjectRef self = OrvaneEngine::BehaviourRef(this).get_gameObject();
    auto* created = self.AddComponent<WebViewComponent>().GetWrapper();
    if (created == nullptr)
        return;
    m_WebView = created;
    // The tab loads when the portal says so, never on its own.
    created->SetLoadOnStart(false);
    created->OnReceivedMessage = [](WebViewComponent&, const std::string&) {};
    created->OnLoadComplete = [this](WebViewComponent& from, bool success, const std::string& error)
    { OnLoadComplete(from, success, error); };
    created->OnWebViewShouldClose = [this](WebViewComponent& from) { return OnWebViewShouldClose(from); };
    created->OnEvalJavaScriptFinished = [](WebViewComponent&, const std::string&) {};
    created->OnReceivedKeyCode = [this](WebViewComponent& from, int key) { ReceivedKeyCode(from, key); };
    created->InsetsForScreenOreitation = [this](WebViewComponent& from, int orientation)
    { return InsetsForScreenOreitation(from, orientation); };
    // Picks up what SetInset stored before there was a view.
    created->SetEdgeInsets(m_Insets);
    created->SetShowSpinnerWhileLoading(false);
}

void GuiInfoWebview::LoadUrl(const std::string& url)
{
    CreateWebView();
    WebViewComponent* view = WebView();
    // Without a view the bar stays hidden and HadLoadUrl keeps its value.
    if (view == nullptr)
        return;
    view->set_url(url);
    view->Load();
    AppLogic::ScreenParts(this).Show("ProgressBar", true);
    if (auto* progress = ProgressOf(this))
        progress->BeginPg();
    // Tells that a load was started, not that it succeeded: a later failure leaves it true.
    m_HadLoadUrl = true;
}

void GuiInfoWebview::Reload()
{
    if (WebViewComponent* view = WebView())
        view->Reload();
}

bool GuiInfoWebview::CanGoBack() const
{
    const WebViewComponent* view = WebView();
    return view != nullptr && view->CanGoBack();
}

bool GuiInfoWebview::CanGoForward() const
{
    const WebViewComponent* view = WebView();
    return view != nullptr && view->CanGoForward();
}

void GuiInfoWebview::GoBack()
{
    // CanGoBack is true only with a live view, so the second lookup needs no null check of its
    // own.
    if (CanGoBack())
        WebView()->GoBack();
}

void GuiInfoWebview::GoForward()
{
    if (CanGoForward())
        WebView()->GoForward();
}

bool GuiInfoWebview::SetCookie(const std::string& url, const std::string& name, const std::string& value)
{
    WebViewComponent* view = WebView();
    return view != nullptr && view->SetCookie(url, name, value);
}

void GuiInfoWebview::CleanAllCookie()
{
    if (WebViewComponent* view = WebView())
        view->ClearCookies();
    // The name goes together with the cookie it describes. Left behind, it would still name a
    // passport as signed in on this tab.
    m_CurrOperPassport.clear();
}

void GuiInfoWebview::OnLoadComplete(WebViewComponent&, bool success, const std::string& error)
{
    // The bar is finished after a failed load too; success only decides whether a warning is
    // logged.
    if (auto* progress = ProgressOf(this))
        progress->FinishPg();
    if (!success)
        LogModule::Warn(std::string(kLoadWarning) + "{0}", error);
}

bool GuiInfoWebview::OnWebViewShouldClose(WebViewComponent& view)
{
    return &view == WebView();
}

VqGUI::WebView::EdgeInsets GuiInfoWebview::InsetsForScreenOreitation(WebViewComponent&, int)
{
    return m_Insets;
}

void GuiInfoWebview::ReceivedKeyCode(WebViewComponent& view, int keyCode)
{
    LogModule::LogDebug("GuiInfoWebview: key {0}", keyCode);
    if (&view != WebView() || keyCode != kPlatformBackKey)
        return;
    // Page history comes first. A press used for it leaves m_LastBackKeyTime as it was, so it does
    // not count towards quitting.
    if (view.CanGoBack())
    {
        view.GoBack();
        return;
    }
    const float now = Now();
    // The bound is strict: after a press at 100.0, one at 101.9 quits, while one at 102.0 is a new
    // first press.
    if (m_LastBackKeyTime && now - *m_LastBackKeyTime < kBackKeyInterval)
    {
        GUIBaseWindow::QuitApplication();
        return;
    }
    m_LastBackKeyTime = now;
    VqGUI::CommonDlg::GuiCommonDlg::ShowTip(ZQ::GET_STR(kQuitTipText), kBackKeyInterval);
}

MonoClass* GuiInfoWebview::Register(MonoImage* image)
{
    // CppType ties the managed class to the C++ type, so it can be looked up by typeid when the
    // script is attached.
    return ManagedClassBuilder(image, "AppLogic.MainScene.Info", "GuiInfoWebview")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GuiInfoWebview>()
        .Method<&GuiInfoWebview::Awake>("Awake");
}
} // namespace AppLogic::MainScene::Info
