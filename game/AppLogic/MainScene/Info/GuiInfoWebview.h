// One web tab of the information portal: a web view made on the first load, with the tab's
// loading bar, its cover while it is hidden, the passport whose token its cookie holds, and the
// platform back key (back in the page history, else a second press within two seconds quits).
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/VqGUI/WebView/WebViewComponent.h"
#include "scripting-api/ObjectRef.h"

#include <optional>
#include <string>

struct MonoImage;
struct MonoClass;

namespace AppLogic::MainScene::Info
{
class GuiInfoWebview : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr const char* kLoadWarning = "GuiInfoWebview: the page did not load: ";
    static constexpr int kPlatformBackKey = 4;
    static constexpr float kBackKeyInterval = 2.0f;
    static constexpr int kQuitTipText = 20027;
    static constexpr float kShowSeconds = 0.4f;

    void Awake();
    void SetInset(int top, int left, int bottom, int right);
    void Show();
    void Hide();
    void LoadUrl(const std::string& url);
    void Reload();
    bool CanGoBack() const;
    bool CanGoForward() const;
    void GoBack();
    void GoForward();
    void CreateWebView();
    // False when there is no view yet or the cookie was refused.
    bool SetCookie(const std::string& url, const std::string& name, const std::string& value);
    void CleanAllCookie();

    void ReceivedKeyCode(VqGUI::WebView::WebViewComponent& view, int keyCode);
    void OnLoadComplete(VqGUI::WebView::WebViewComponent& view, bool success, const std::string& error);
    bool OnWebViewShouldClose(VqGUI::WebView::WebViewComponent& view);
    VqGUI::WebView::EdgeInsets InsetsForScreenOreitation(VqGUI::WebView::WebViewComponent& view, int orientation);

    // Empty when signed out.
    const std::string& CurrOperPassport() const { return m_CurrOperPassport; }
    void SetCurrOperPassport(const std::string& passport) { m_CurrOperPassport = passport; }
    bool HadLoadUrl() const { return m_HadLoadUrl; }
    VqGUI::WebView::WebViewComponent* WebView() const;
    const VqGUI::WebView::EdgeInsets& Insets() const { return m_Insets; }

    // The time the back key reads (real time since start); tests pin it.
    static void SetClockForTests(std::function<float()> clock);

    static MonoClass* Register(MonoImage* image);

private:
    ScriptRef<MonoObject> m_WebView;
    std::string m_CurrOperPassport;
    VqGUI::WebView::EdgeInsets m_Insets;
    // None until a press that did not quit: the first press never quits.
    std::optional<float> m_LastBackKeyTime;
    bool m_HadLoadUrl = false;
};
} // namespace AppLogic::MainScene::Info
