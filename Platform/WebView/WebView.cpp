/*
 * Runs a simple web view: it loads pages over the connection layer, keeps a history and a cookie
 * jar, and reports events to a sink. Load, GoBack, GoForward and Reload all end in Fetch, which
 * starts a connection with a PageClient; the client gathers the body, parses it and publishes the
 * page into the shared State. State's lock guards what both threads touch, while the history and
 * the jar are used without it and so belong to the view's own thread. A generation number keeps a
 * replaced load from publishing.
 */
#include "Platform/WebView/WebView.h"

#include "Platform/URLLoading/URLConnection.h"
#include "Platform/WebView/WebViewOverlay.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace WebView
{
// What the view shares with its connection's client, which runs on the transport thread.
struct WebViewStandIn::State
{
    // Guards every field below. It is not recursive, and the sink is called while it is held, so a
    // sink must not call back into a method that takes it, such as Page or Load.
    mutable std::mutex lock;
    Sink sink;
    bool destroyed = false;
    URLLoading::ConnectionID connection = 0;
    uint64_t generation = 0; // a newer load makes the older one's answer moot
    WebPage page;
    uint64_t pageSerial = 0; // counts the pages read, so a painting of the page can be kept
    bool loading = false;
};

namespace
{
// Collects one load's answer. It shares ownership of State, so a callback that arrives after the
// view is gone still finds valid memory.
class PageClient : public URLLoading::ConnectionClient
{
public:
    PageClient(std::shared_ptr<WebViewStandIn::State> state, uint64_t generation, std::string url)
        : m_State(std::move(state)), m_Generation(generation), m_URL(std::move(url))
    {
    }
    void OnResponse(const URLLoading::ConnectionResponse& response) override
    {
        // A later response overwrites the status, so the last one decides whether the load counts
        // as an error.
        m_Status = response.status;
        for (const URLLoading::HeaderField& header : response.headers)
        {
            std::string name = header.name;
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            if (name == "content-type")
                m_ContentType = header.value;
        }
    }
    bool OnData(const uint8_t* bytes, size_t length) override
    {
        // Tested before appending, so the body never grows past kMaxPageBytes. Returning false
        // refuses the data, and the flag lets OnFailed name the real reason in place of the
        // transport's message.
        if (m_Body.size() + length > kMaxPageBytes)
        {
            m_TooLarge = true;
            return false;
        }
        m_Body.append(reinterpret_cast<const char*>(bytes), length);
        return true;
    }
    void OnSentData(int64_t, int64_t) override {}
    // Only records the reason; the event goes out in OnFinished.
    void OnFailed(int, const std::string& message) override { m_Error = m_TooLarge ? "page too large" : message; }
    void OnFinished() override
    {
        WebViewEvent event;
        WebPage page;
        // A transport error takes precedence over the status. A 404 becomes "HTTP 404" and its
        // body is not parsed.
        if (m_Error.empty() && m_Status >= 400)
            m_Error = "HTTP " + std::to_string(m_Status);
        if (m_Error.empty())
        {
            std::string error;
            // Parsing happens before the lock is taken, so readers of the current page do not wait
            // for it.
            if (ReadWebPage(m_Body, CharsetOf(m_ContentType), m_URL, page, error))
                event.success = true;
            else
                m_Error = error;
        }
        event.text = m_Error;
        const std::lock_guard<std::mutex> hold(m_State->lock);
        // An answer for a destroyed view or a replaced load is dropped without an event. With
        // generation 3 current, the client of load 2 stops here and leaves the newer load's state
        // alone.
        if (m_State->destroyed || m_State->generation != m_Generation)
            return;
        m_State->loading = false;
        m_State->connection = 0;
        // A failed load empties the page instead of keeping the previous one, and the serial moves
        // in both cases because the content was replaced.
        m_State->page = event.success ? std::move(page) : WebPage();
        ++m_State->pageSerial;
        if (m_State->sink)
            m_State->sink(event);
    }

private:
    std::shared_ptr<WebViewStandIn::State> m_State;
    uint64_t m_Generation;
    std::string m_URL;
    std::string m_ContentType;
    std::string m_Body;
    std::string m_Error;
    int m_Status = 0;
    bool m_TooLarge = false;
};
} // namespace

// Needs http or https in any case, at least one character after the slashes, and no space, tab or
// line break anywhere.
bool IsWebAddress(const std::string& url)
{
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t schemeEnd = head.rfind("https://", 0) == 0 ? 8 : head.rfind("http://", 0) == 0 ? 7 : 0;
    return schemeEnd != 0 && url.size() > schemeEnd && url.find_first_of(" \r\n\t") == std::string::npos;
}

bool IsHttpsAddress(const std::string& url)
{
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return IsWebAddress(url) && head == "https://";
}

// Gives the lower-case host that cookies are matched by, or empty when there is none. User part
// and port are dropped: the authority "me@Host:81" gives "host".
std::string WebAddressHost(const std::string& url)
{
    if (!IsWebAddress(url))
        return {};
    const size_t start = url.find("://") + 3;
    const size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The last @ ends the user part, so an earlier one is dropped with it.
    if (const size_t at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);
    std::string host;
    // A bracketed IPv6 host contains colons itself, so it is cut at the closing bracket and not at
    // the first colon. The brackets stay.
    if (!authority.empty() && authority[0] == '[')
    {
        const size_t close = authority.find(']');
        if (close == std::string::npos)
            return {};
        host = authority.substr(0, close + 1);
    }
    else
        host = authority.substr(0, authority.find(':'));
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    return host;
}

namespace
{
// RFC 6265's cookie-name: a token, no separators.
bool IsCookieName(const std::string& name)
{
    if (name.empty())
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) {
                           return c > 0x20 && c < 0x7F &&
                                  std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
                       });
}
// RFC 6265's cookie-octet: printable ASCII without space, quote, comma, semicolon or backslash.
bool IsCookieValue(const std::string& value)
{
    // An empty value passes, since all_of is true for an empty range; an empty name does not.
    return std::all_of(value.begin(), value.end(),
                       [](unsigned char c)
                       { return c > 0x20 && c < 0x7F && c != '"' && c != ',' && c != ';' && c != '\\'; });
}
} // namespace

// Host and name together identify a cookie, so setting it again replaces the value in place and
// keeps its position in the header. The check on name and value matters because CookieHeaderFor
// joins them unescaped.
bool WebViewStandIn::SetCookie(const std::string& url, const std::string& name, const std::string& value)
{
    const std::string host = WebAddressHost(url);
    if (host.empty() || !IsCookieName(name) || !IsCookieValue(value))
        return false;
    // Taken from the address of the latest call, so setting the same cookie again through http
    // lifts the restriction to https.
    const bool secureOnly = IsHttpsAddress(url);
    for (Cookie& cookie : m_Cookies)
    {
        if (cookie.host == host && cookie.name == name)
        {
            cookie.value = value;
            cookie.secureOnly = secureOnly;
            return true;
        }
    }
    m_Cookies.push_back({host, name, value, secureOnly});
    return true;
}

void WebViewStandIn::ClearCookies()
{
    m_Cookies.clear();
}

// Joins the matching cookies as "a=1; b=2", or returns empty when none apply. The host must match
// exactly, so a cookie does not reach subdomains.
std::string WebViewStandIn::CookieHeaderFor(const std::string& url) const
{
    const std::string host = WebAddressHost(url);
    if (host.empty())
        return {};
    const bool https = IsHttpsAddress(url);
    std::string header;
    for (const Cookie& cookie : m_Cookies)
    {
        if (cookie.host != host || (cookie.secureOnly && !https))
            continue;
        if (!header.empty())
            header += "; ";
        header += cookie.name + "=" + cookie.value;
    }
    return header;
}

WebViewStandIn::WebViewStandIn(Sink sink) : m_State(std::make_shared<State>())
{
    m_State->sink = std::move(sink);
}

WebViewStandIn::~WebViewStandIn()
{
    Destroy();
}

void WebViewStandIn::Show()
{
    m_Shown = true;
    SetShownView(this);
}

void WebViewStandIn::Hide()
{
    m_Shown = false;
    ForgetShownView(this);
}

// Can be called more than once, and the destructor calls it again. Clearing the sink under the
// lock means no event is delivered after this returns.
void WebViewStandIn::Destroy()
{
    // Show registered this view by raw pointer, so the registration must end before the object
    // does.
    ForgetShownView(this);
    URLLoading::ConnectionID connection = 0;
    {
        const std::lock_guard<std::mutex> hold(m_State->lock);
        m_State->destroyed = true;
        m_State->sink = nullptr;
        connection = m_State->connection;
        m_State->connection = 0;
        m_State->loading = false;
    }
    // Cancelled after the lock is released, as the client's OnFinished takes the same lock.
    if (connection != 0)
        URLLoading::CancelConnection(connection);
}

void WebViewStandIn::Emit(const WebViewEvent& event) const
{
    const std::lock_guard<std::mutex> hold(m_State->lock);
    if (!m_State->destroyed && m_State->sink)
        m_State->sink(event);
}

// Loads an address without touching the history; the callers have already moved m_Index. Cookies
// are looked up on each call, so a reload sends the jar as it is now.
void WebViewStandIn::Fetch(const std::string& url)
{
    ++m_Loads;
    URLLoading::ConnectionRequest request;
    request.url = url;
    request.followRedirects = true;
    request.totalTimeoutSeconds = kLoadTimeoutSeconds;
    // A followed redirect to another origin leaves the request's headers behind, so the jar's
    // cookies never reach another peer.
    if (std::string cookies = CookieHeaderFor(url); !cookies.empty())
        request.headers.push_back({"Cookie", std::move(cookies)});
    URLLoading::ConnectionID previous = 0;
    uint64_t generation = 0;
    {
        const std::lock_guard<std::mutex> hold(m_State->lock);
        if (m_State->destroyed)
            return;
        previous = m_State->connection;
        // Raised before the old connection is cancelled, so a late answer from it already fails
        // the generation test.
        generation = ++m_State->generation;
        m_State->loading = true;
        m_State->connection = 0;
    }
    if (previous != 0)
        URLLoading::CancelConnection(previous);
    const URLLoading::ConnectionID id =
        URLLoading::StartConnection(request, std::make_shared<PageClient>(m_State, generation, url));
    const std::lock_guard<std::mutex> hold(m_State->lock);
    // The load may finish on the transport thread before StartConnection's result is stored here.
    // loading is then false, and storing the id would leave a finished connection recorded as
    // current.
    if (m_State->generation == generation && m_State->loading)
        m_State->connection = id;
}

// True means the load was started; its outcome arrives later through the sink. A refused address
// leaves the history as it was.
bool WebViewStandIn::Load(const std::string& url)
{
    if (!IsWebAddress(url))
        return false;
    {
        const std::lock_guard<std::mutex> hold(m_State->lock);
        if (m_State->destroyed)
            return false;
    }
    // A new entry drops the entries ahead of the current one.
    m_History.resize(static_cast<size_t>(m_Index + 1));
    m_History.push_back(url);
    m_Index = static_cast<int>(m_History.size()) - 1;
    Fetch(url);
    return true;
}

bool WebViewStandIn::CanGoBack() const
{
    return m_Index > 0;
}

bool WebViewStandIn::CanGoForward() const
{
    return m_Index >= 0 && m_Index + 1 < static_cast<int>(m_History.size());
}

void WebViewStandIn::GoBack()
{
    if (!CanGoBack())
        return;
    // The index moves before the answer is known, so a failed load still leaves the view on that
    // entry.
    --m_Index;
    Fetch(m_History[static_cast<size_t>(m_Index)]);
}

void WebViewStandIn::GoForward()
{
    if (!CanGoForward())
        return;
    ++m_Index;
    Fetch(m_History[static_cast<size_t>(m_Index)]);
}

void WebViewStandIn::Reload()
{
    if (m_Index >= 0)
        Fetch(m_History[static_cast<size_t>(m_Index)]);
}

std::string WebViewStandIn::CurrentURL() const
{
    return m_Index >= 0 ? m_History[static_cast<size_t>(m_Index)] : std::string();
}

// Returns a copy made under the lock, because the transport thread may replace the page at any
// moment.
WebPage WebViewStandIn::Page() const
{
    const std::lock_guard<std::mutex> hold(m_State->lock);
    return m_State->page;
}

bool WebViewStandIn::IsLoading() const
{
    const std::lock_guard<std::mutex> hold(m_State->lock);
    return m_State->loading;
}

uint64_t WebViewStandIn::PageSerial() const
{
    const std::lock_guard<std::mutex> hold(m_State->lock);
    return m_State->pageSerial;
}

WebImage WebViewStandIn::Paint(int width, int height, float scale) const
{
    // Painting works on the copy, so the lock is not held while glyphs are drawn.
    return PaintWebPage(Page(), width, height, scale);
}

bool WebViewStandIn::FollowLink(int index)
{
    // One copy serves both the range check and the lookup; asking twice could mix two different
    // pages.
    const WebPage page = Page();
    if (index < 0 || index >= static_cast<int>(page.links.size()))
        return false;
    return Load(page.links[static_cast<size_t>(index)]);
}

// Like the two methods below, hands an event to the sink on the caller's thread. Emit drops it
// once the view is destroyed.
void WebViewStandIn::SendKeyCode(int keyCode)
{
    WebViewEvent event;
    event.kind = WebViewEventKind::KeyCode;
    event.keyCode = keyCode;
    Emit(event);
}

void WebViewStandIn::RequestClose()
{
    WebViewEvent event;
    event.kind = WebViewEventKind::ShouldClose;
    Emit(event);
}

void WebViewStandIn::ReceiveMessage(const std::string& message)
{
    WebViewEvent event;
    event.kind = WebViewEventKind::ReceivedMessage;
    event.text = message;
    Emit(event);
}
} // namespace WebView
