/*
 * Wraps a platform web view as a scene component, passing calls down to it and bringing its events
 * up to handlers on the main thread. The view's sink puts events in a locked queue from the
 * transport thread, and each update empties that queue into the handlers. The view is made on
 * Awake or by the first call that needs one, and calls that only query or step through history do
 * nothing without it. One static slot, shared by all components, holds the one the shell paints.
 */
#include "game/VqGUI/WebView/WebViewComponent.h"

#include "Platform/Application/Screen.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/URLLoading/URLConnection.h"
#include "game/Global/LogModule.h"
#include "scripting-api/Screen.h"

#include <cmath>
#include <optional>

namespace VqGUI::WebView
{
namespace
{
// A phone of density 1 has 160 dots per inch.
constexpr float kDotsPerPoint = 160.0f;

std::optional<float>& PixelsPerPointForTests()
{
    static std::optional<float> ratio;
    return ratio;
}

// Holds a plain pointer without ownership, so OnDestroy has to empty it before the component goes
// away.
WebViewComponent*& ShownComponent()
{
    static WebViewComponent* shown = nullptr;
    return shown;
}
} // namespace

void WebViewComponent::Awake()
{
    Create();
}

// Does nothing when a view exists, so callers such as Load and Show can run it first and then use
// m_View without a null check, even before Awake.
void WebViewComponent::Create()
{
    if (m_View)
        return;
    m_Queue = std::make_shared<Queue>();
    // The sink runs on the transport thread: it only queues, and keeps the queue alive itself.
    std::weak_ptr<Queue> queue = m_Queue;
    // The sink captures a weak pointer rather than this, so an event that comes late from the
    // transport thread never touches a dead component; once the queue is gone the event is
    // dropped.
    m_View = std::make_unique<::WebView::WebViewStandIn>(
        [queue](const ::WebView::WebViewEvent& event)
        {
            if (const std::shared_ptr<Queue> live = queue.lock())
            {
                const std::lock_guard<std::mutex> hold(live->lock);
                live->events.push_back(event);
            }
        });
}

void WebViewComponent::OnDestroy()
{
    if (ShownComponent() == this)
        ShownComponent() = nullptr;
    if (m_View)
        m_View->Destroy();
    m_View.reset();
    if (m_Queue)
    {
        const std::lock_guard<std::mutex> hold(m_Queue->lock);
        m_Queue->events.clear();
    }
    // Releases whatever the handlers captured, which could otherwise keep their owners alive or
    // point at dead ones.
    ClearHandlers();
}

void WebViewComponent::ClearHandlers()
{
    OnReceivedMessage = nullptr;
    OnLoadComplete = nullptr;
    OnWebViewShouldClose = nullptr;
    OnEvalJavaScriptFinished = nullptr;
    OnReceivedKeyCode = nullptr;
    InsetsForScreenOreitation = nullptr;
}

void WebViewComponent::Update()
{
    DispatchEvents();
}

void WebViewComponent::DispatchEvents()
{
    if (!m_Queue || !m_View)
        return;
    std::vector<::WebView::WebViewEvent> events;
    {
        const std::lock_guard<std::mutex> hold(m_Queue->lock);
        // Takes the whole batch and frees the lock before any handler runs. A handler can then
        // make the view send events without deadlock; those wait for the next dispatch, and the
        // transport thread is not held up by slow handlers.
        events.swap(m_Queue->events);
    }
    for (const ::WebView::WebViewEvent& event : events)
    {
        // A handler may destroy the view: nothing after that.
        if (!m_View)
            return;
        switch (event.kind)
        {
        case ::WebView::WebViewEventKind::LoadComplete:
            if (OnLoadComplete)
                OnLoadComplete(*this, event.success, event.text);
            break;
        case ::WebView::WebViewEventKind::ShouldClose:
            if (OnWebViewShouldClose)
                OnWebViewShouldClose(*this);
            break;
        case ::WebView::WebViewEventKind::KeyCode:
            if (OnReceivedKeyCode)
                OnReceivedKeyCode(*this, event.keyCode);
            break;
        case ::WebView::WebViewEventKind::ReceivedMessage:
            if (OnReceivedMessage)
                OnReceivedMessage(*this, event.text);
            break;
        }
    }
}

bool WebViewComponent::Load()
{
    Create();
    if (m_View->Load(m_Url))
        return true;
    // The address may carry a signature: only its scheme, host and path are logged.
    LogModule::Warn("WebViewComponent: {0}: {1}", ::WebView::WebViewStandIn::kUnsupportedAddress,
                    URLLoading::URLForLog(m_Url));
    return false;
}

// The fade, edge and duration are ignored: the view appears at once and completion runs before
// this returns. Showing a second component takes over the slot without hiding the first one's
// view.
void WebViewComponent::Show(bool, Edge, float, const std::function<void()>& completion)
{
    Create();
    m_View->Show();
    ShownComponent() = this;
    if (completion)
        completion();
}

void WebViewComponent::Hide(bool, Edge, float, const std::function<void()>& completion)
{
    if (m_View)
        m_View->Hide();
    // Only the component in the slot empties it: if A is shown, then B, hiding A leaves B there.
    if (ShownComponent() == this)
        ShownComponent() = nullptr;
    if (completion)
        completion();
}

bool WebViewComponent::IsShown() const
{
    return m_View && m_View->IsShown();
}

void WebViewComponent::SetEdgeInsets(const EdgeInsets& insets)
{
    Create();
    m_View->SetInsets(insets);
}

const EdgeInsets& WebViewComponent::Insets() const
{
    // Static, because the function returns a reference that must stay valid after the call.
    static const EdgeInsets none;
    return m_View ? m_View->Insets() : none;
}

bool WebViewComponent::CanGoBack() const
{
    return m_View && m_View->CanGoBack();
}

void WebViewComponent::GoBack()
{
    if (m_View)
        m_View->GoBack();
}

bool WebViewComponent::CanGoForward() const
{
    return m_View && m_View->CanGoForward();
}

void WebViewComponent::GoForward()
{
    if (m_View)
        m_View->GoForward();
}

bool WebViewComponent::SetCookie(const std::string& url, const std::string& name, const std::string& value)
{
    Create();
    if (m_View->SetCookie(url, name, value))
        return true;
    // Neither the cookie's value nor the address's query may be a secret worth logging.
    LogModule::Warn("WebViewComponent: a cookie for {0} was refused", URLLoading::URLForLog(url));
    return false;
}

void WebViewComponent::ClearCookies()
{
    if (m_View)
        m_View->ClearCookies();
}

void WebViewComponent::Start()
{
    // An owner that has already loaded a page keeps it, since the view's current address is then
    // no longer empty.
    if (m_LoadOnStart && !m_Url.empty() && m_View && m_View->CurrentURL().empty())
        Load();
}

void WebViewComponent::Reload()
{
    if (m_View)
        m_View->Reload();
}

// Tries the test ratio, then the screen's scale, then the density. Without a usable scale, 320
// dots per inch gives 2, 400 gives 2.5 rounded to 3, and anything below 160 or not finite gives 1,
// so a measured result is never below 1.
float WebViewComponent::ScreenPixelsPerPoint()
{
    if (PixelsPerPointForTests())
        return *PixelsPerPointForTests();
    // The main screen's scale is what the shell paints the view with; the density rule serves a
    // screen that gives none.
    const float scale = ::Screen::Main().Scale();
    if (std::isfinite(scale) && scale >= 1.0f)
        return scale;
    const float dpi = OrvaneEngine::Screen::get_dpi();
    return std::isfinite(dpi) && dpi >= kDotsPerPoint ? std::round(dpi / kDotsPerPoint) : 1.0f;
}

void WebViewComponent::SetPixelsPerPointForTests(float ratio)
{
    // Zero, a negative number, NaN or infinity removes the override, and the real screen is
    // measured again.
    if (ratio > 0.0f && std::isfinite(ratio))
        PixelsPerPointForTests() = ratio;
    else
        PixelsPerPointForTests().reset();
}

WebViewComponent* WebViewComponent::Shown()
{
    return ShownComponent();
}

MonoClass* WebViewComponent::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.WebView", "WebViewComponent")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<WebViewComponent>()
        .Method<&WebViewComponent::Awake>("Awake")
        .Method<&WebViewComponent::Start>("Start")
        .Method<&WebViewComponent::Update>("Update")
        .Method<&WebViewComponent::OnDestroy>("OnDestroy");
}
} // namespace VqGUI::WebView
