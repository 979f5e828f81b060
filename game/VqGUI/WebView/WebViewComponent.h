// The web view as a component of a scene object: the calls the web page dialog makes (address,
// load, show and hide, insets, history) and its six events, over the platform's stand-in. The
// stand-in's events are queued as they arrive and handed to the handlers in this component's
// update, on the main thread; none arrives after the component is destroyed.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/WebView/WebView.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VqGUI::WebView
{
using EdgeInsets = ::WebView::EdgeInsets;

class WebViewComponent : public OrvaneEngine::MonoBehaviour
{
public:
    enum class Edge
    {
        None,
        Top,
        Left,
        Bottom,
        Right,
    };

    void Awake();
    void Update();
    void OnDestroy();

    const std::string& get_url() const { return m_Url; }
    void set_url(const std::string& url) { m_Url = url; }
    // False (with a warning naming scheme, host and path) for an address the view refuses.
    bool Load();
    void Show(bool fade, Edge edge, float duration, const std::function<void()>& completion);
    void Hide(bool fade, Edge edge, float duration, const std::function<void()>& completion);
    bool IsShown() const;
    void SetEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& Insets() const;
    void SetShowSpinnerWhileLoading(bool show) { m_ShowSpinner = show; }
    bool ShowSpinnerWhileLoading() const { return m_ShowSpinner; }
    bool CanGoBack() const;
    void GoBack();
    bool CanGoForward() const;
    void GoForward();
    void Reload();
    // The view's cookie jar (see WebViewStandIn::SetCookie); false when the cookie was refused.
    bool SetCookie(const std::string& url, const std::string& name, const std::string& value);
    void ClearCookies();
    // With the option on (the default), the first update loads the address when nothing was
    // loaded yet; owners that load for themselves turn it off.
    void SetLoadOnStart(bool load) { m_LoadOnStart = load; }
    bool LoadOnStart() const { return m_LoadOnStart; }
    void Start();

    // The events, each with the view that sent it.
    std::function<void(WebViewComponent&, const std::string&)> OnReceivedMessage;
    std::function<void(WebViewComponent&, bool, const std::string&)> OnLoadComplete;
    std::function<bool(WebViewComponent&)> OnWebViewShouldClose;
    std::function<void(WebViewComponent&, const std::string&)> OnEvalJavaScriptFinished;
    std::function<void(WebViewComponent&, int)> OnReceivedKeyCode;
    std::function<EdgeInsets(WebViewComponent&, int)> InsetsForScreenOreitation;
    void ClearHandlers();

    // Hands the queued events to the handlers (the update does this every frame).
    void DispatchEvents();
    // The stand-in, for the shell's painting and the test hooks; null after OnDestroy.
    ::WebView::WebViewStandIn* StandIn() const { return m_View.get(); }

    // Screen pixels per point: the main screen's scale, else its density over the 160 dots per
    // inch of density 1.
    static float ScreenPixelsPerPoint();
    static void SetPixelsPerPointForTests(float ratio);
    // The component shown last that is still shown (the shell paints it over the frame).
    static WebViewComponent* Shown();

    static MonoClass* Register(MonoImage* image);

private:
    struct Queue
    {
        std::mutex lock;
        std::vector<::WebView::WebViewEvent> events;
    };
    void Create();

    std::shared_ptr<Queue> m_Queue;
    std::unique_ptr<::WebView::WebViewStandIn> m_View;
    std::string m_Url;
    bool m_ShowSpinner = true;
    bool m_LoadOnStart = true;
};
} // namespace VqGUI::WebView
