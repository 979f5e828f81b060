#include "game/AppLogic/MainScene/WebPage/GuiWebView.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/LogModule.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/GUICtrl/CtrlFakeProgress.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Screen.h"
#include "scripting-api/UI/WidgetSupport.h"

namespace AppLogic::MainScene::WebPage
{
using VqGUI::WebView::WebViewComponent;

namespace
{
constexpr float kShowSeconds = 0.4f;

bool SlotUp(VqGUI::CommonDlg::GuiCommonDlg& holder, VqGUI::CommonDlg::GuiCommonDlg::Slot slot)
{
    auto* behaviour = dynamic_cast<OrvaneEngine::MonoBehaviour*>(holder.Loaded(slot));
    if (behaviour == nullptr || !OrvaneEngine::UI::AliveScript(behaviour))
        return false;
    const OrvaneEngine::GameObjectRef object = OrvaneEngine::BehaviourRef(behaviour).get_gameObject();
    return object && object.get_activeInHierarchy();
}

VqGUI::GUICtrl::CtrlFakeProgress* ProgressOf(const ScreenParts& parts)
{
    return parts.Get<VqGUI::GUICtrl::CtrlFakeProgress>("ProgressBar");
}
} // namespace

bool GuiWebView::CommonDialogUp()
{
    VqGUI::CommonDlg::GuiCommonDlg* holder = VqGUI::CommonDlg::GuiCommonDlg::get_Instance();
    if (holder == nullptr)
        return false;
    using Slot = VqGUI::CommonDlg::GuiCommonDlg::Slot;
    for (const Slot slot : {Slot::Ok, Slot::OkCancel, Slot::Wait, Slot::Integral, Slot::InputOkCancel})
        if (SlotUp(*holder, slot))
            return true;
    return false;
}

WebViewComponent* GuiWebView::WebView() const
{
    auto* view = dynamic_cast<WebViewComponent*>(m_WebView.Get());
    return view != nullptr && OrvaneEngine::UI::AliveScript(view) ? view : nullptr;
}

void GuiWebView::Connect(WebViewComponent& view)
{
    view.OnReceivedMessage = [](WebViewComponent&, const std::string&) {};
    view.OnLoadComplete = [this](WebViewComponent& from, bool success, const std::string& error)
    { OnLoadComplete(from, success, error); };
    view.OnWebViewShouldClose = [this](WebViewComponent& from) { return OnWebViewShouldClose(from); };
    view.OnEvalJavaScriptFinished = [](WebViewComponent&, const std::string&) {};
    view.OnReceivedKeyCode = [this](WebViewComponent& from, int key) { ReceivedKeyCode(from, key); };
    view.InsetsForScreenOreitation = [this](WebViewComponent& from, int orientation)
    { return InsetsForScreenOreitation(from, orientation); };
}

void GuiWebView::Init(const CppMsg::CppMsgStrInfo* info, bool)
{
    const ScreenParts parts(this);
    parts.Show("BtnClose", false);
    parts.SetText("TitleText", info != nullptr && info->infos.size() >= 2 ? info->infos[1] : std::string());
    if (WebView() == nullptr)
    {
        const OrvaneEngine::GameObjectRef self = OrvaneEngine::BehaviourRef(this).get_gameObject();
        auto* attached = self.GetComponent<WebViewComponent>().GetWrapper();
        if (attached != nullptr && attached != m_ClosedView.Get())
            m_WebView = attached;
        else
        {
            const OrvaneEngine::GameObjectRef area = parts.Object("PageArea");
            const float top =
                area ? OrvaneEngine::RectTransformRef::From(area.get_transform()).get_anchorMax().y : 1.0f;
            // In float, as the platform computes it: 800 × (1 − 0.9) ÷ 2 gives 40, not 39.
            m_TopInset = static_cast<int>(static_cast<float>(OrvaneEngine::Screen::get_height()) * (1.0f - top) /
                                          WebViewComponent::ScreenPixelsPerPoint()) +
                         2;
            auto* created = self.AddComponent<WebViewComponent>().GetWrapper();
            if (created != nullptr)
            {
                m_WebView = created;
                Connect(*created);
                created->SetShowSpinnerWhileLoading(false);
                created->SetEdgeInsets(VqGUI::WebView::EdgeInsets{m_TopInset, 0, 0, 0});
            }
        }
    }
    WebViewComponent* view = WebView();
    if (info == nullptr || info->infos.empty() || view == nullptr || !CheckNetwork())
        return;
    view->set_url(info->infos[0]);
    view->Load();
    view->Show(false, WebViewComponent::Edge::None, kShowSeconds, nullptr);
    m_IsShown = true;
}

bool GuiWebView::CheckNetwork()
{
    const ScreenParts parts(this);
    parts.Show("OfflineHint", false);
    if (VqGUI::CommonDlg::GuiNotNetwork::Reachability() != 0)
    {
        parts.Show("ProgressBar", true);
        if (auto* progress = ProgressOf(parts))
            progress->BeginPg();
        return true;
    }
    VqGUI::CommonDlg::GuiCommonDlg::SetNotNetworkActive(true);
    parts.Show("ProgressBar", false);
    return false;
}

void GuiWebView::OnUpdate()
{
    GUIBaseWindow::OnUpdate();
    WebViewComponent* view = WebView();
    const bool up = CommonDialogUp();
    if (up && m_IsShown)
    {
        if (view != nullptr)
            view->Hide(false, WebViewComponent::Edge::None, kShowSeconds, nullptr);
        m_IsShown = false;
    }
    else if (!up && !m_IsShown && view != nullptr)
    {
        view->Show(false, WebViewComponent::Edge::None, kShowSeconds, nullptr);
        m_IsShown = true;
    }
}

void GuiWebView::Leave()
{
    WebViewComponent* view = WebView();
    if (view == nullptr)
        return;
    view->Hide(false, WebViewComponent::Edge::None, kShowSeconds, nullptr);
    view->ClearHandlers();
    // At once, not at the frame's end: an opening in this frame must make a new view.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::ObjectRef<>(view));
    m_WebView = nullptr;
    m_IsShown = false;
}

void GuiWebView::BtnReturnClick()
{
    WebViewComponent* view = WebView();
    if (view != nullptr && view->CanGoBack())
    {
        ScreenParts(this).Show("BtnClose", true);
        view->GoBack();
        return;
    }
    GUIBaseWindow::BtnReturnClick();
}

void GuiWebView::BtnCloseClick()
{
    GUIBaseWindow::BtnReturnClick();
}

void GuiWebView::BtnReflash()
{
    if (auto* progress = ProgressOf(ScreenParts(this)))
        progress->BeginPg();
    if (WebViewComponent* view = WebView())
        view->Reload();
}

void GuiWebView::OnLoadComplete(WebViewComponent&, bool success, const std::string& error)
{
    if (auto* progress = ProgressOf(ScreenParts(this)))
        progress->FinishPg();
    if (!success)
        LogModule::Warn(std::string(kLoadWarning) + "{0}", error);
}

bool GuiWebView::OnWebViewShouldClose(WebViewComponent& view)
{
    if (&view != WebView())
        return false;
    m_WebView = nullptr;
    BtnReturnClick();
    // Forgotten, the view is no longer the leave's to take away, and the native view is drawn
    // above the UI: it closes here. Destroyed at the frame's end, not at once: this runs inside
    // the view's own event dispatch.
    view.Hide(false, WebViewComponent::Edge::None, kShowSeconds, nullptr);
    view.ClearHandlers();
    OrvaneEngine::ObjectRefBase::Destroy(OrvaneEngine::ObjectRef<>(&view));
    m_ClosedView = &view;
    m_IsShown = false;
    return true;
}

void GuiWebView::ReceivedKeyCode(WebViewComponent& view, int)
{
    if (&view == WebView())
        BtnReturnClick();
}

VqGUI::WebView::EdgeInsets GuiWebView::InsetsForScreenOreitation(WebViewComponent&, int)
{
    return VqGUI::WebView::EdgeInsets{m_TopInset, 0, 0, 0};
}

MonoClass* GuiWebView::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.WebPage", "GuiWebView")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GuiWebView>()
        .Method<&GuiWebView::BtnCloseClick>("BtnCloseClick")
        .Method<&GuiWebView::BtnReflash>("BtnReflash");
}
} // namespace AppLogic::MainScene::WebPage
