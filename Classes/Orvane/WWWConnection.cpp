/*
 * Runs each web download as one platform connection and passes its events to a table of engine
 * callbacks. Start makes a delegate and its request through two tables of named factories, Send
 * adds the body and opens the connection, and the transport's events then reach the engine through
 * Report. The delegate keeps itself alive through m_EngineReference until
 * OrvaneDestroyWWWConnection takes that away. m_UDataLock decides whether the owner may still be
 * called, while m_Lock and m_Condition carry the done signal that blocking callers wait for.
 */
#include "Classes/Orvane/WWWConnection.h"
#include "Classes/Orvane/WWWConnectionDelegate.h"

#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <climits>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

namespace
{
// Filled by position, so the order must follow the members of WWWConnectionCallbacks.
const WWWConnectionCallbacks kEngineCallbacks = {OrvaneReportWWWReceivedResponse, OrvaneReportWWWStatusError,
                                                 OrvaneReportWWWReceivedData, OrvaneReportWWWFinishedLoadingData,
                                                 OrvaneReportWWWSentData};
std::atomic<const WWWConnectionCallbacks*> s_Callbacks{&kEngineCallbacks};

// The acquire pairs with the release in SetWWWConnectionCallbacks, so a table's contents are
// visible before its pointer is used. The pointer is read anew for each report.
const WWWConnectionCallbacks& Callbacks()
{
    return *s_Callbacks.load(std::memory_order_acquire);
}

// 3000000000 becomes INT_MAX and -1 becomes 0.
int ClampToInt(int64_t value)
{
    return value > INT_MAX ? INT_MAX : value < 0 ? 0 : static_cast<int>(value);
}

// The colon must be the fifth character, which rules out https. Setting bit 0x20 lowers ASCII
// letters, so HTTP matches as well.
bool IsHTTPScheme(const std::string& url)
{
    if (url.size() < 5 || url[4] != ':')
        return false;
    static const char kHttp[] = "http";
    for (int i = 0; i < 4; ++i)
        if ((url[i] | 0x20) != kHttp[i])
            return false;
    return true;
}

} // namespace

// Just the pointer is stored: the table must stay alive for as long as it is installed.
void SetWWWConnectionCallbacks(const WWWConnectionCallbacks* callbacks)
{
    s_Callbacks.store(callbacks != nullptr ? callbacks : &kEngineCallbacks, std::memory_order_release);
}

// For an authority of u:a:b@host the user is u, the password a:b, and the returned URL keeps just
// the host. A URL without a scheme separator or without an @ in its authority comes back
// unchanged.
WWWURLCredentials ExtractUserPassFromURL(const std::string& url)
{
    WWWURLCredentials result;
    result.url = url;
    size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return result;
    size_t authorityStart = scheme + 3;
    // The search for credentials ends with the authority, so an @ in the path or the query is left
    // alone.
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos)
        authorityEnd = url.size();
    std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    // The last @ counts, so an unescaped one inside the password stays part of it.
    size_t at = authority.rfind('@');
    if (at == std::string::npos)
        return result;
    std::string userInfo = authority.substr(0, at);
    size_t colon = userInfo.find(':');
    // Decoding comes after the split: a%3Ab:c gives the user a:b and the password c. Without a
    // colon the whole text is the user.
    result.user = URLLoading::PercentDecode(userInfo.substr(0, colon));
    if (colon != std::string::npos)
        result.password = URLLoading::PercentDecode(userInfo.substr(colon + 1));
    // With an empty user the credentials are still cut out of the URL, but the delegate's
    // constructor doesn't take the password over.
    result.hasUser = !result.user.empty();
    result.url = url.substr(0, authorityStart) + authority.substr(at + 1) + url.substr(authorityEnd);
    return result;
}

// The reason is appended as a C string and must not be null. With no headers the status line
// stands alone.
std::string BuildWWWResponseHeader(int status, const char* reason, const WWWHeaderLine* headers, size_t count)
{
    std::string text;
    text.reserve(1024);
    text += "Status: HTTP/1.1 " + std::to_string(status) + " " + reason + "\n";
    for (size_t i = 0; i < count; ++i)
        text += headers[i].name + ": " + headers[i].value + "\n";
    return text;
}

// ---- the classes the settings name ----

const char* WWWDelegateClassName = "OrvaneWWWConnectionDelegate";
// Has to match a name in RequestProviders(); an unknown one is reported and the default provider
// used.
const char* WWWRequestProviderClassName = "OrvaneWWWRequestDefaultProvider";

namespace
{
std::shared_ptr<OrvaneWWWConnectionDelegate> NewBaseDelegate(const char* url, void* udata)
{
    return std::make_shared<OrvaneWWWConnectionDelegate>(url, udata);
}

// A new request with the URL, the method and the header fields; the system's timeouts.
URLLoading::ConnectionRequest NewDefaultRequest(const std::string& method, const std::string& url,
                                                const NSStringDictionary* headers)
{
    URLLoading::ConnectionRequest request;
    request.url = url;
    request.method = method;
    if (headers != nullptr)
        for (const auto& [name, value] : *headers)
            request.headers.push_back({name, value});
    return request;
}

// Entry must be a pointer type, as Find answers null for an unknown name. The members are open
// because the register functions write to entries themselves, under the same lock.
template<class Entry>
struct ClassTable
{
    std::mutex lock;
    std::map<std::string, Entry, std::less<>> entries;

    Entry Find(const char* name)
    {
        std::lock_guard<std::mutex> guard(lock);
        // A string_view can't be made from a null pointer, so a null name is looked up as an empty
        // one. The transparent std::less<> lets the search run without building a std::string.
        auto found = entries.find(std::string_view(name != nullptr ? name : ""));
        return found != entries.end() ? found->second : nullptr;
    }
};

ClassTable<WWWDelegateFactory>& DelegateClasses()
{
    // Built on first use, so a class can be registered even from a static initializer in another
    // file. The first braces are for the mutex, the second for the map.
    static ClassTable<WWWDelegateFactory> table{{}, {{"OrvaneWWWConnectionDelegate", &NewBaseDelegate}}};
    return table;
}

ClassTable<WWWRequestProvider>& RequestProviders()
{
    static ClassTable<WWWRequestProvider> table{{}, {{"OrvaneWWWRequestDefaultProvider", &NewDefaultRequest}}};
    return table;
}

// A wrong setting is the shell's programming error: reported, and the default class answers
// so that downloads still work.
void ReportAssertionFailure(const char* method, const char* description)
{
    // Logs and returns; it doesn't stop the program, and the caller goes on with its default.
    ErrorString(Format("*** Assertion failure in %s, Classes/Orvane/WWWConnection: %s", method, description).c_str());
}
} // namespace

// A name registered twice keeps the later factory. The name must not be null; a null factory makes
// the name count as unknown.
void RegisterWWWDelegateClass(const char* name, WWWDelegateFactory factory)
{
    ClassTable<WWWDelegateFactory>& table = DelegateClasses();
    std::lock_guard<std::mutex> guard(table.lock);
    table.entries[name] = factory;
}

// Affects connections started from now on, since the provider is called once, at the start of
// each.
void RegisterWWWRequestProviderClass(const char* name, WWWRequestProvider provider)
{
    ClassTable<WWWRequestProvider>& table = RequestProviders();
    std::lock_guard<std::mutex> guard(table.lock);
    table.entries[name] = provider;
}

// ---- the delegate --------------------------------------------------------------------------

std::shared_ptr<OrvaneWWWConnectionDelegate> OrvaneWWWConnectionDelegate::NewDelegateWithCStringURL(const char* url,
                                                                                                    void* udata)
{
    // Find returns a copy of the pointer and has released the lock by the time the factory runs,
    // so a factory may itself register classes.
    WWWDelegateFactory factory = DelegateClasses().Find(WWWDelegateClassName);
    if (factory == nullptr)
    {
        ReportAssertionFailure("+[OrvaneWWWConnectionDelegate newDelegateWithURL:udata:]",
                               "You MUST subclass OrvaneWWWConnectionDelegate");
        factory = &NewBaseDelegate;
    }
    return factory(url, udata);
}

URLLoading::ConnectionRequest OrvaneWWWConnectionDelegate::NewRequestForHTTPMethod(const std::string& method,
                                                                                   const std::string& url,
                                                                                   const NSStringDictionary* headers)
{
    WWWRequestProvider provider = RequestProviders().Find(WWWRequestProviderClassName);
    if (provider == nullptr)
    {
        ReportAssertionFailure("+[OrvaneWWWConnectionDelegate newRequestForHTTPMethod:url:headers:]",
                               "You MUST implement OrvaneWWWRequestProvider protocol");
        provider = &NewDefaultRequest;
    }
    return provider(method, url, headers);
}

// A null URL is treated as an empty one. Credentials are taken out of the URL here and held back
// until Send.
OrvaneWWWConnectionDelegate::OrvaneWWWConnectionDelegate(const char* url, void* udata) : m_UData(udata)
{
    WWWURLCredentials parts = ExtractUserPassFromURL(url != nullptr ? url : "");
    m_URL = parts.url;
    if (parts.hasUser)
    {
        m_User = parts.user;
        m_Password = parts.password;
    }
    // Said once per process: the resource update alone opens a dozen plain-http downloads.
    static std::atomic<bool> s_PlainHttpWarned{false};
    // The scheme is tested first, so an https download doesn't use up the one warning. The
    // exchange returns the old value, so of several threads just one prints.
    if (IsHTTPScheme(m_URL) && !s_PlainHttpWarned.exchange(true))
        printf_console("You are using download over http. Currently orvane adds NSAllowsArbitraryLoads to "
                       "Info.plist to simplify transition, but it will be removed soon. Please consider "
                       "updating to https.\n");
}

void OrvaneWWWConnectionDelegate::Send()
{
    // The credentials are settled before the connection starts. An answer from
    // HandleAuthenticationChallenge wins over the user and password found in the URL.
    WWWAuthenticationChallenge challenge;
    challenge.url = m_URL;
    if (HandleAuthenticationChallenge(challenge))
    {
        m_Request.user = challenge.answerUser;
        m_Request.password = challenge.answerPassword;
    }
    else
    {
        m_Request.user = m_User;
        m_Request.password = m_Password;
    }
    m_Request.followRedirects = !m_ManuallyHandleRedirect;
    m_Connection = URLLoading::StartConnection(m_Request, m_EngineReference);
    // The owner may have destroyed this connection from a callback before the id was stored,
    // when its destroy found no connection to end: end it now.
    bool detached;
    {
        // The flag is copied so that Cleanup runs without the lock. Held across DestroyConnection,
        // it would deadlock if that call waited for a callback standing in Report.
        std::lock_guard<std::recursive_mutex> lock(m_UDataLock);
        detached = m_Detached;
    }
    if (detached)
        Cleanup();
}

bool OrvaneWWWConnectionDelegate::IsDone()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Signalled;
}

void OrvaneWWWConnectionDelegate::WaitUntilDone()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // The predicate covers a signal given before the wait began as well as a spurious wake-up.
    m_Condition.wait(lock, [this] { return m_Signalled; });
}

// The flag is set under m_Lock so that a waiter between its test and its sleep can't miss the
// notification.
void OrvaneWWWConnectionDelegate::Signal()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Signalled = true;
    }
    m_Condition.notify_all();
}

// Before Send has stored the id there is nothing to cancel here; the flag then makes the next
// OnResponse or OnData cancel the connection. A waiting caller is released at once, without
// waiting for the transport to end the exchange.
void OrvaneWWWConnectionDelegate::Cancel()
{
    if (URLLoading::ConnectionID connection = m_Connection.load())
        URLLoading::CancelConnection(connection);
    m_ShouldAbort.store(true);
    Signal();
}

// The lock is held through the callback, so a Detach on another thread waits for it to return and
// m_UData stays valid meanwhile. It has to be recursive, because a callback may destroy the
// connection and so come to Detach on the same thread.
template<class Call>
void OrvaneWWWConnectionDelegate::Report(Call&& call)
{
    std::lock_guard<std::recursive_mutex> lock(m_UDataLock);
    if (!m_Detached)
        call(Callbacks(), m_UData);
}

void OrvaneWWWConnectionDelegate::Detach()
{
    std::lock_guard<std::recursive_mutex> lock(m_UDataLock);
    m_Detached = true;
}

// Both Send and the destroy function may get here. The exchange hands the id to one of them, so
// the connection is destroyed once.
void OrvaneWWWConnectionDelegate::Cleanup()
{
    if (URLLoading::ConnectionID connection = m_Connection.exchange(0))
        URLLoading::DestroyConnection(connection);
}

void OrvaneWWWConnectionDelegate::OnResponse(const URLLoading::ConnectionResponse& response)
{
    if (m_ShouldAbort.load())
    {
        Signal();
        URLLoading::CancelConnection(m_Connection);
        return;
    }
    // A response that isn't HTTP is reported as status 200 with a null header.
    m_Status = 200;
    // 0 stands for unknown. It stays 0 for a redirect, for a response that isn't HTTP and for a
    // length that is missing or too large: 500 bytes give 500, 3 GB give 0.
    int estimatedLength = 0;
    bool hasHeader = false;
    bool stopAtRedirect = false;
    if (response.isHTTP)
    {
        m_Status = response.status;
        bool redirect = m_Status >= 300 && m_Status <= 399;
        // All three are needed: a 304, or a redirect without a target, passes as an ordinary
        // response.
        stopAtRedirect = redirect && m_ManuallyHandleRedirect && !response.redirectURL.empty();
        std::vector<WWWHeaderLine> lines;
        lines.reserve(response.headers.size() + 1);
        bool hasLocation = false;
        for (const URLLoading::HeaderField& field : response.headers)
        {
            // Field names are matched without regard to case. The value becomes the transport's
            // redirect target, since the field itself may hold a relative URL.
            bool isLocation = stopAtRedirect && strcasecmp(field.name.c_str(), "Location") == 0;
            lines.push_back({field.name, isLocation ? response.redirectURL : field.value});
            hasLocation = hasLocation || isLocation;
        }
        if (stopAtRedirect && !hasLocation)
            lines.push_back({"Location", response.redirectURL});
        m_ResponseHeader =
            BuildWWWResponseHeader(m_Status, URLLoading::HTTPReasonPhrase(m_Status), lines.data(), lines.size());
        hasHeader = true;
        // Lengths past what an int carries are unknown to the engine.
        if (response.expectedLength > 0 && response.expectedLength <= INT_MAX && !redirect)
            estimatedLength = static_cast<int>(response.expectedLength);
        // For 400 and above the error is reported ahead of the response, and the body still
        // follows through OnData.
        if (m_Status >= 400)
            Report([this](const WWWConnectionCallbacks& engine, void* udata)
                   { engine.statusError(udata, m_Status, URLLoading::HTTPReasonPhrase(m_Status)); });
    }
    // Kept in a member because OnData passes it along with every block.
    m_EstimatedLength = estimatedLength;
    // Points into m_ResponseHeader, which outlives the call; a local string built in the block
    // above would be gone by now.
    const char* header = hasHeader ? m_ResponseHeader.c_str() : nullptr;
    Report([this, header](const WWWConnectionCallbacks& engine, void* udata)
           { engine.receivedResponse(udata, m_Status, m_EstimatedLength, header); });
    if (stopAtRedirect)
    {
        // The engine follows the "Location" itself, with a new connection. The response can
        // come before Send has stored the connection's id, so the cancel may miss it: the
        // flag keeps the rest of this exchange from being reported either way.
        m_StoppedAtRedirect.store(true);
        // The response has been reported by now, so a blocking caller wakes with the redirect's
        // status and header already delivered. A later Signal from OnFinished changes nothing.
        Signal();
        URLLoading::CancelConnection(m_Connection);
    }
}

// False tells the transport that the engine refused the bytes. Data dropped after a redirect or a
// cancel counts as taken.
bool OrvaneWWWConnectionDelegate::OnData(const uint8_t* bytes, size_t length)
{
    if (m_StoppedAtRedirect.load())
        return true;
    if (m_ShouldAbort.load())
    {
        Signal();
        URLLoading::CancelConnection(m_Connection);
        return true;
    }
    bool taken = true; // a detached delegate's bytes are nobody's, not refused
    // The engine takes the length as an int, so a block must not exceed INT_MAX bytes.
    Report([&](const WWWConnectionCallbacks& engine, void* udata)
           { taken = engine.receivedData(udata, bytes, static_cast<int>(length), m_EstimatedLength) != 0; });
    return taken;
}

// Upload progress goes out even after a cancel; detaching is what stops it.
void OrvaneWWWConnectionDelegate::OnSentData(int64_t totalSent, int64_t totalExpected)
{
    Report([&](const WWWConnectionCallbacks& engine, void* udata)
           { engine.sentData(udata, ClampToInt(totalSent), ClampToInt(totalExpected)); });
}

void OrvaneWWWConnectionDelegate::OnFailed(int code, const std::string& message)
{
    // Cancelling at a redirect can itself end in a failure, which must not reach the engine as an
    // error of the download.
    if (!m_StoppedAtRedirect.load())
        Report([&](const WWWConnectionCallbacks& engine, void* udata)
               { engine.statusError(udata, code, message.c_str()); });
}

void OrvaneWWWConnectionDelegate::OnFinished()
{
    if (!m_StoppedAtRedirect.load())
        Report([](const WWWConnectionCallbacks& engine, void* udata) { engine.finishedLoadingData(udata); });
    // Comes after the report, so a caller released by it finds the finish already delivered. It
    // also runs when the report was skipped.
    Signal();
}

// ---- the six functions ---------------------------------------------------------------------

OrvaneWWWConnectionDelegate* OrvaneStartWWWConnectionCustom(void* udata, const char* method,
                                                            const NSStringDictionary* headers, const char* url)
{
    std::shared_ptr<OrvaneWWWConnectionDelegate> delegate =
        OrvaneWWWConnectionDelegate::NewDelegateWithCStringURL(url, udata);
    // The delegate refers to itself on purpose: the caller gets a bare pointer, and this reference
    // keeps the object alive until the destroy function takes it.
    delegate->m_EngineReference = delegate;
    // url() is the address without its credentials, so the provider doesn't see them. A null
    // method means GET.
    delegate->m_Request = OrvaneWWWConnectionDelegate::NewRequestForHTTPMethod(method != nullptr ? method : "GET",
                                                                               delegate->url(), headers);
    return delegate.get();
}
void OrvaneSendWWWConnection(OrvaneWWWConnectionDelegate* delegate, const void* data, int length, int blockingCall)
{
    // The whole exchange can run before the start returns, and its owner destroy the
    // connection from a callback: the delegate must outlive this call all the same.
    const std::shared_ptr<OrvaneWWWConnectionDelegate> hold = delegate->m_EngineReference;
    // Null data or a length of 0 or less sends neither a body nor a Content-Length field.
    if (data != nullptr && length > 0)
    {
        delegate->m_Request.body.assign(static_cast<const char*>(data), static_cast<size_t>(length));
        delegate->m_Request.headers.push_back({"Content-Length", std::to_string(length)});
    }
    // Must be set before Send, which derives followRedirects from it. The value 1 alone means
    // blocking.
    if (blockingCall == 1)
        delegate->m_ManuallyHandleRedirect = true;
    delegate->Send();
    // Not for the transport thread: the events that end this wait are delivered there, and it
    // would wait for itself.
    if (blockingCall == 1)
        delegate->WaitUntilDone();
}

void OrvaneSetWWWConnectionTotalTimeout(OrvaneWWWConnectionDelegate* delegate, double seconds)
{
    delegate->m_Request.totalTimeoutSeconds = seconds;
}

bool OrvaneBlockWWWConnectionIsDone(OrvaneWWWConnectionDelegate* delegate)
{
    return delegate->IsDone();
}

// Returns after a cancel or a stopped redirect too, so it doesn't prove that the download
// completed.
void OrvaneBlockWWWConnectionUntilDone(OrvaneWWWConnectionDelegate* delegate)
{
    delegate->WaitUntilDone();
}

// The delegate stays valid after this and still has to be destroyed.
void OrvaneShouldCancelWWW(OrvaneWWWConnectionDelegate* delegate)
{
    delegate->Cancel();
}

void OrvaneDestroyWWWConnection(OrvaneWWWConnectionDelegate* delegate)
{
    // Detached first: whatever the transport still knows of the exchange, nothing reaches the
    // owner, who may free udata as soon as this returns.
    delegate->Detach();
    delegate->Cleanup();
    // The transport may still hold the delegate while a callback that destroys it unwinds.
    std::shared_ptr<OrvaneWWWConnectionDelegate> reference = std::move(delegate->m_EngineReference);
}
