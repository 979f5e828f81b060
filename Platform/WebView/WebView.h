// The web view stand-in: loads pages over http and https through the URL stack (GET, TLS
// verified, redirects within http(s), 30 s, 2 MiB), keeps a back/forward list, reads each page
// into text and links, and paints it into an image of its frame while shown. Its events go to
// the sink its owner gives, from the transport thread (or the caller's, for the test hooks), under
// the view's lock: the sink hands them on (to the main thread's queue) and calls nothing of the view.
// After Destroy no event is sent and a load in flight is cancelled.
#pragma once

#include "Platform/WebView/WebPage.h"
#include "Platform/WebView/WebPagePainter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace WebView
{
constexpr double kLoadTimeoutSeconds = 30.0;

enum class WebViewEventKind
{
    LoadComplete,
    ShouldClose,
    KeyCode,
    ReceivedMessage,
};

struct WebViewEvent
{
    WebViewEventKind kind = WebViewEventKind::LoadComplete;
    bool success = false;
    std::string text; // the error of a failed load, or the received message
    int keyCode = 0;
};

struct EdgeInsets
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

class WebViewStandIn
{
public:
    using Sink = std::function<void(const WebViewEvent&)>;

    explicit WebViewStandIn(Sink sink);
    ~WebViewStandIn();
    WebViewStandIn(const WebViewStandIn&) = delete;
    WebViewStandIn& operator=(const WebViewStandIn&) = delete;

    // Starts loading the address as a new history entry; false (and no event) for an address
    // that is not http or https: "unsupported address".
    bool Load(const std::string& url);
    bool CanGoBack() const;
    bool CanGoForward() const;
    void GoBack();
    void GoForward();
    void Reload();
    // Cancels a load in flight; nothing is sent from here on.
    void Destroy();

    // A shown view is the one the shell paints over the frame (the last shown, while shown).
    void Show();
    void Hide();
    // The view's own cookie jar. A cookie is kept for the host of the address (any port) and
    // sent with every load of that host; one set for an https address only over https. A cookie
    // of the same name for the same host replaces the older one. False (nothing kept) for an
    // address that is not http(s), a name that is not a token or a value with separators or
    // control characters, which a Cookie header could not carry unchanged.
    bool SetCookie(const std::string& url, const std::string& name, const std::string& value);
    void ClearCookies();
    // The Cookie header value a load of the address would carry; empty for none.
    std::string CookieHeaderFor(const std::string& url) const;
    size_t CookieCount() const { return m_Cookies.size(); }

    bool IsShown() const { return m_Shown; }
    void SetInsets(const EdgeInsets& insets) { m_Insets = insets; }
    const EdgeInsets& Insets() const { return m_Insets; }

    // The address of the current history entry, and the page last read for it.
    std::string CurrentURL() const;
    WebPage Page() const;
    bool IsLoading() const;
    // Grows each time a load ends (with a page or without): a painting of an older serial is stale.
    uint64_t PageSerial() const;
    // The loads started so far (new entries, reloads, history steps).
    int LoadCount() const { return m_Loads; }
    // The page painted for a frame of that many pixels.
    WebImage Paint(int width, int height, float scale) const;

    // ---- Test hooks: what a person would do in a real web view ----
    // Follows the page's link i (false when there is no such link).
    bool FollowLink(int index);
    void SendKeyCode(int keyCode);
    void RequestClose();
    void ReceiveMessage(const std::string& message);

    static constexpr const char* kUnsupportedAddress = "unsupported address";

    // What the view shares with its connection's client (defined with the view).
    struct State;

private:
    void Fetch(const std::string& url);
    void Emit(const WebViewEvent& event) const;

    struct Cookie
    {
        std::string host;
        std::string name;
        std::string value;
        bool secureOnly = false;
    };

    std::shared_ptr<State> m_State;
    std::vector<Cookie> m_Cookies;
    std::vector<std::string> m_History;
    int m_Index = -1;
    int m_Loads = 0;
    EdgeInsets m_Insets;
    bool m_Shown = false;
};

// Whether the address is an absolute http or https one.
bool IsWebAddress(const std::string& url);
// The lower-case host of an http(s) address (no user, no port); empty for another address.
std::string WebAddressHost(const std::string& url);
bool IsHttpsAddress(const std::string& url);
} // namespace WebView
