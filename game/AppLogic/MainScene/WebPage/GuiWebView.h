// The web page dialog (app-common dialog 3): a title bar of the game's UI over a web view that
// covers the page area below it. Its return button goes back in the page history before it
// leaves; the view steps aside while a common dialog is up, since it is drawn above the UI.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "game/VqGUI/WebView/WebViewComponent.h"

namespace AppLogic::MainScene::WebPage
{
class GuiWebView : public GUIBaseWindow
{
public:
    static constexpr const char* kLoadWarning = "GuiWebView: the page did not load: ";

    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void OnUpdate() override;
    void Leave() override;
    void BtnReturnClick() override;
    void BtnCloseClick();
    void BtnReflash();
    bool CheckNetwork();

    void OnLoadComplete(VqGUI::WebView::WebViewComponent& view, bool success, const std::string& error);
    bool OnWebViewShouldClose(VqGUI::WebView::WebViewComponent& view);
    void ReceivedKeyCode(VqGUI::WebView::WebViewComponent& view, int keyCode);
    VqGUI::WebView::EdgeInsets InsetsForScreenOreitation(VqGUI::WebView::WebViewComponent& view, int orientation);

    VqGUI::WebView::WebViewComponent* WebView() const;
    int TopInset() const { return m_TopInset; }
    bool IsViewShown() const { return m_IsShown; }

    // Whether one of the ok, ok/cancel, waiting, points or input dialogs is up.
    static bool CommonDialogUp();

    static MonoClass* Register(MonoImage* image);

private:
    void Connect(VqGUI::WebView::WebViewComponent& view);

    ScriptRef<MonoObject> m_WebView;
    // A view closed by its page, attached until the frame's end: never taken again.
    ScriptRef<MonoObject> m_ClosedView;
    int m_TopInset = 0;
    bool m_IsShown = false;
};
} // namespace AppLogic::MainScene::WebPage
