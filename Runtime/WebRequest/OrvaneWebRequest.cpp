/*
 * Carries a web request from its setup on the calling thread through the exchange on a worker to
 * the final state. Begin locks the settings by leaving the modifiable state and schedules a job
 * that calls Run, which prepares the handlers and the transport and then repeats DoRequest and
 * PostRequest once per hop until a response is complete or an error occurs. Finalize tells the
 * download handler the outcome, publishes the state and resumes a waiting coroutine on the main
 * thread. Results up to kWebErrorOKCached are successes, and anything above is an error.
 */
#include "Runtime/WebRequest/OrvaneWebRequest.h"

#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"
#include "Runtime/WebRequest/OrvaneWebRequestAsyncOperation.h"
#include "Runtime/WebRequest/OrvaneWebRequestManager.h"
#include "Runtime/WebRequest/OrvaneWebRequestResult.h"
#include "Runtime/WebRequest/UploadHandler/UploadHandler.h"

#include <strings.h>

#include <chrono>
#include <iterator>
#include <thread>

namespace
{
// Headers that describe a body: a redirect that drops the body drops them too.
constexpr const char* kContentHeaders[] = {"Content-Type",     "Content-Length", "Content-Encoding", "Content-Language",
                                           "Content-Location", "Content-MD5",    "Content-Range"};
// What the engine itself sends with every hop.
constexpr const char* kEngineHeaders[] = {"X-Orvane-Version"};

bool IsOneOf(const std::string& name, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (strcasecmp(name.c_str(), names[i]) == 0)
            return true;
    return false;
}

bool StartsWithIgnoringCase(const std::string& text, const char* prefix)
{
    size_t length = std::strlen(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

bool IsFollowableURL(const std::string& url)
{
    return StartsWithIgnoringCase(url, "http://") || StartsWithIgnoringCase(url, "https://");
}

// A request that began encrypted never continues in cleartext.
bool IsDowngrade(const std::string& from, const std::string& to)
{
    return StartsWithIgnoringCase(from, "https://") && !StartsWithIgnoringCase(to, "https://");
}

void InvokeCoroutineJob(void* operation)
{
    static_cast<AsyncOperation*>(operation)->InvokeCoroutine();
}
} // namespace

// Reduces a URL to lower-case host and port, so that two URLs can be compared for the same
// destination. With the scheme https, the authority u@Host gives host:443. A text without a scheme
// separator gives an empty string.
std::string WebRequestHostOf(const std::string& url)
{
    size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return std::string();
    size_t start = scheme + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // What stands before the last @ is user information and not part of the host.
    size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority = authority.substr(at + 1);
    std::string host;
    for (char c : authority)
        host += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    // Without a port the scheme's default is meant.
    bool bracketed = !host.empty() && host[0] == '[';
    size_t colon = host.rfind(':');
    // In a bracketed IPv6 host the colons inside the brackets are part of the address: [::1] has
    // no port, while [::1]:8080 has one.
    bool hasPort = colon != std::string::npos && (!bracketed || colon > host.find(']'));
    if (!hasPort && !host.empty())
        host += StartsWithIgnoringCase(url, "https://") ? ":443" : ":80";
    return host;
}

// ---- the template ------------------------------------------------------------------------

#define WEB_REQUEST_TEMPLATE                                                                                           \
    template<class Transport, class MutexType, class RefCounter, class Redirect, class Response, class Download,       \
             class Upload, class Headers, class AsyncOperationType, class FenceHelper, class ManagerHelper>
#define WEB_REQUEST_PROTO                                                                                              \
    OrvaneWebRequestProto<Transport, MutexType, RefCounter, Redirect, Response, Download, Upload, Headers,             \
                          AsyncOperationType, FenceHelper, ManagerHelper>

WEB_REQUEST_TEMPLATE
WEB_REQUEST_PROTO::OrvaneWebRequestProto() = default;

WEB_REQUEST_TEMPLATE
WEB_REQUEST_PROTO::~OrvaneWebRequestProto()
{
    if (m_DownloadHandler != nullptr)
        m_DownloadHandler->Release();
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Release();
}

WEB_REQUEST_TEMPLATE
void WEB_REQUEST_PROTO::Release()
{
    // Goes on only for the last reference. The transport is aborted before the memory that holds
    // it is freed.
    if (!m_RefCount.Release())
        return;
    m_Transport.Abort();
    orvane_delete_internal(this, kMemWebRequest);
}

WEB_REQUEST_TEMPLATE
int WEB_REQUEST_PROTO::SetUploadHandler(Upload* handler)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    // The new handler is retained before the old one is released, so setting the same handler
    // again cannot destroy it in between.
    if (handler != nullptr)
        handler->Retain();
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Release();
    m_UploadHandler = handler;
    return kWebErrorOK;
}

WEB_REQUEST_TEMPLATE
int WEB_REQUEST_PROTO::SetDownloadHandler(Download* handler)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    if (handler != nullptr)
        handler->Retain();
    if (m_DownloadHandler != nullptr)
        m_DownloadHandler->Release();
    m_DownloadHandler = handler;
    return kWebErrorOK;
}

WEB_REQUEST_TEMPLATE
int WEB_REQUEST_PROTO::SetRequestHeader(const char* name, const char* value)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    // A missing name becomes an empty one, which Set refuses with 32; a missing value becomes an
    // empty value, which is valid.
    return m_RequestHeaders.Set(name != nullptr ? name : "", value != nullptr ? value : "");
}

WEB_REQUEST_TEMPLATE
const std::string* WEB_REQUEST_PROTO::GetRequestHeader(const std::string& name) const
{
    return m_RequestHeaders.Get(name);
}

WEB_REQUEST_TEMPLATE
int WEB_REQUEST_PROTO::SetUrl(const std::string& url)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    m_Url = url;
    return kWebErrorOK;
}

WEB_REQUEST_TEMPLATE
int WEB_REQUEST_PROTO::SetMethod(int method)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    if (method < kHttpVerbGET || method > kHttpVerbHEAD)
        return kWebErrorInvalidMethod;
    m_Method = method;
    // The custom verb is cleared along with the change, as the transport is handed both the number
    // and the text.
    m_CustomMethod.clear();
    return kWebErrorOK;
}

WEB_REQUEST_TEMPLATE
int WEB_REQUEST_PROTO::SetCustomMethod(const std::string& method)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    // The verb goes onto the request line as it is.
    if (method.empty() || !HttpHelper::IsHeaderNameValid(method))
        return kWebErrorInvalidMethod;
    m_Method = kHttpVerbCUSTOM;
    m_CustomMethod = method;
    return kWebErrorOK;
}

WEB_REQUEST_TEMPLATE
int WEB_REQUEST_PROTO::SetRedirectLimit(int limit)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    return m_Redirect.SetRedirectLimit(limit);
}

WEB_REQUEST_TEMPLATE
int WEB_REQUEST_PROTO::SetChunkedTransfer(bool chunked)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    m_ChunkedTransfer = chunked;
    return kWebErrorOK;
}

WEB_REQUEST_TEMPLATE
int WEB_REQUEST_PROTO::SetUseHttpContinue(bool useContinue)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    m_UseHttpContinue = useContinue;
    return kWebErrorOK;
}

// Moves the request to the sent state before scheduling, so a second call returns
// kWebErrorAlreadySent and the setters refuse from here on.
WEB_REQUEST_TEMPLATE
int WEB_REQUEST_PROTO::Begin()
{
    if (!IsModifiable())
        return kWebErrorAlreadySent;
    m_State.store(kWebRequestSent, std::memory_order_release);
    // Taken before the job is scheduled, because the worker may finish and release it before
    // ScheduleJob returns.
    Retain(); // the worker's
    if (!ManagerHelper::ScheduleJob(&OrvaneWebRequest::Job_ExecuteOrvaneWebRequest, this))
    {
        // No workers yet: the request ends at once.
        m_Result.store(kWebErrorBackendInitialization, std::memory_order_release);
        m_State.store(kWebRequestDoneWithError, std::memory_order_release);
        // Gives back the worker's reference, since no job will run to do it.
        Release();
        return kWebErrorBackendInitialization;
    }
    return kWebErrorOK;
}

// The pointer is stored without a reference, under the mutex with which Finalize reads and retains
// it. Whoever sets it must clear it before the operation goes away.
WEB_REQUEST_TEMPLATE
void WEB_REQUEST_PROTO::SetAsyncOperation(AsyncOperationType* operation)
{
    m_Mutex.Lock();
    m_AsyncOperation = operation;
    m_Mutex.Unlock();
}

WEB_REQUEST_TEMPLATE
const char* WEB_REQUEST_PROTO::GetError() const
{
    return IsError() ? GetWebErrorString(GetResult()) : nullptr;
}

// Gives -1 until the request is done, because the worker appends to m_Responses without a lock
// until then. It gives 0 when there was no exchange, as with a cached result, and otherwise the
// status of the last hop.
WEB_REQUEST_TEMPLATE
long WEB_REQUEST_PROTO::GetResponseCode() const
{
    if (!IsDone())
        return -1;
    if (m_Responses.empty())
        return 0;
    return m_Responses.back().status.GetStatusCode();
}

// The pointer leads into the stored response, so it must not be used after the request is gone.
WEB_REQUEST_TEMPLATE
const std::string* WEB_REQUEST_PROTO::GetResponseHeader(const std::string& name) const
{
    if (!IsDone() || m_Responses.empty())
        return nullptr;
    return m_Responses.back().headers.Get(name);
}

WEB_REQUEST_TEMPLATE
std::vector<std::string> WEB_REQUEST_PROTO::GetResponseHeaderKeys() const
{
    std::vector<std::string> keys;
    if (!IsDone() || m_Responses.empty())
        return keys;
    for (const auto& entry : m_Responses.back().headers.GetMap())
        keys.push_back(entry.first);
    return keys;
}

// Gives -1 before sending. Without a handler there is nothing to measure, so the value jumps from
// 0 to 1 when the request is done.
WEB_REQUEST_TEMPLATE
float WEB_REQUEST_PROTO::GetUploadProgress() const
{
    if (GetState() < kWebRequestSent)
        return -1.0f;
    if (m_UploadHandler != nullptr)
        return m_UploadHandler->GetProgress();
    return IsDone() ? 1.0f : 0.0f;
}

WEB_REQUEST_TEMPLATE
float WEB_REQUEST_PROTO::GetDownloadProgress() const
{
    if (GetState() < kWebRequestSent)
        return -1.0f;
    if (m_DownloadHandler != nullptr)
        return m_DownloadHandler->GetProgress();
    return IsDone() ? 1.0f : 0.0f;
}

WEB_REQUEST_TEMPLATE
uint64_t WEB_REQUEST_PROTO::GetUploadedBytes() const
{
    return m_UploadHandler != nullptr ? m_UploadHandler->GetBytesSent() : 0;
}

WEB_REQUEST_TEMPLATE
uint64_t WEB_REQUEST_PROTO::GetDownloadedBytes() const
{
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetReceivedBytes() : 0;
}

// ---- the worker --------------------------------------------------------------------------

WEB_REQUEST_TEMPLATE
void WEB_REQUEST_PROTO::Run()
{
    int result = Prepare();
    m_Result.store(result, std::memory_order_release);
    // Only kWebErrorOK enters the loop. A cached result from Prepare skips it and goes to Finalize
    // as a success without any exchange.
    while (result == kWebErrorOK)
    {
        // A redirect, 100 or 101 does not count as complete and leads to another round. For a 302
        // followed by a 200, the loop makes two exchanges and leaves here at the start of the
        // third round.
        if (!m_Responses.empty() && m_Responses.back().status.IsComplete())
            break;
        result = DoRequest();
        m_Result.store(result, std::memory_order_release);
        if (result > kWebErrorOKCached)
            break;
        result = PostRequest();
        m_Result.store(result, std::memory_order_release);
    }
    Finalize(result);
}

WEB_REQUEST_TEMPLATE
int WEB_REQUEST_PROTO::Prepare()
{
    if (m_UploadHandler != nullptr)
    {
        m_UploadHandler->Reset();
        // A type chosen by the caller wins; otherwise the handler's type is used, or
        // application/octet-stream if it has none.
        if (m_RequestHeaders.Get("Content-Type") == nullptr)
        {
            const std::string& type = m_UploadHandler->GetContentType();
            m_RequestHeaders.SetUnvalidated("Content-Type", type.empty() ? "application/octet-stream" : type);
        }
    }
    // Set without validation because Set refuses this name as one the system specifies.
    m_RequestHeaders.SetUnvalidated("X-Orvane-Version", GetWWWEngineVersion());
    if (m_DownloadHandler != nullptr)
    {
        // Any result but plain OK ends the preparation, including the cached one, so the transport
        // is not prepared when it is not needed.
        int result = m_DownloadHandler->Prepare();
        if (result != kWebErrorOK)
            return result;
    }
    return m_Transport.Prepare();
}

WEB_REQUEST_TEMPLATE
int WEB_REQUEST_PROTO::DoRequest()
{
    // After a redirect that turned the request into a GET the body is not sent again. After the
    // others it is, so the handler is rewound for each hop.
    Upload* upload = m_BodyDropped ? nullptr : m_UploadHandler;
    if (upload != nullptr)
        upload->Reset();
    // Each hop gets a record of its own. Adding one can move the earlier records in memory, so no
    // reference to a response may be kept across this line.
    m_Responses.emplace_back();
    int result = m_Transport.DoRequest(m_Url, static_cast<int>(m_TransportOption), m_Method, m_CustomMethod,
                                       m_ChunkedTransfer, m_UseHttpContinue, &m_RequestHeaders, upload,
                                       m_DownloadHandler, &m_Responses.back(), true);
    if (result != kWebErrorOK)
        return result;
    // Asked before the platform failure, so an aborted request is reported as aborted even if the
    // transport also recorded a failure.
    if (m_Transport.IsAborted())
        return kWebErrorAborted;
    if (m_Transport.HasPlatformFailure())
    {
        // The record keeps what the server answered, if anything, before the failure.
        m_Responses.back().status.SetStatusCode(m_Transport.GetStatusBeforeFailure());
        return GetWebErrorFromTransportText(m_Transport.GetSystemError());
    }
    return kWebErrorOK;
}

// Stores the status and, for a redirect, readies the next hop. An HTTP error such as 404 still
// returns kWebErrorOK: the exchange worked, and the caller finds the status in the response.
WEB_REQUEST_TEMPLATE
int WEB_REQUEST_PROTO::PostRequest()
{
    int status = m_Transport.GetStatus();
    Response& last = m_Responses.back();
    // Must be set before the redirect test, which reads it from the record.
    last.status.SetStatusCode(status);
    if (last.status.IsRedirect())
    {
        int result = FollowRedirect(status);
        if (result != kWebErrorOK)
            return result;
    }
    m_Transport.PostRequest();
    return m_Transport.IsAborted() ? kWebErrorAborted : kWebErrorOK;
}

// Rewrites URL, headers and, where needed, method and body for the next DoRequest. The checks come
// first, so a refused redirect leaves all of these as they were; only the redirect count has gone
// up.
WEB_REQUEST_TEMPLATE
int WEB_REQUEST_PROTO::FollowRedirect(int status)
{
    int result = m_Redirect.OnRedirect(status);
    if (result > kWebErrorOKCached)
        return result;
    const std::string* location = m_Responses.back().headers.Get("Location");
    // The transport made the target absolute against the URL that answered; what is not
    // http or https after that is never followed.
    if (location == nullptr || location->empty() || !IsFollowableURL(*location))
        return kWebErrorInvalidRedirect;
    std::string target = *location;
    if (IsDowngrade(m_Url, target))
    {
        WarningString(Format("Redirect from %s to %s refused: it leaves https", URLLoading::URLForLog(m_Url).c_str(),
                             URLLoading::URLForLog(target).c_str())
                          .c_str());
        return kWebErrorInvalidRedirect;
    }
    // The port takes part in the comparison, so going from http to https on one host, from port 80
    // to 443, counts as a change of host.
    if (WebRequestHostOf(target) != WebRequestHostOf(m_Url))
    {
        // The caller's headers (tokens, credentials, cookies) were meant for the host it named;
        // only what describes the body and the engine's own stay.
        typename Headers::Map kept;
        // Collected in a separate map first, because the names and values live in the map that is
        // cleared next.
        for (const auto& [name, value] : m_RequestHeaders.GetMap())
            if (IsOneOf(name, kContentHeaders, std::size(kContentHeaders)) ||
                IsOneOf(name, kEngineHeaders, std::size(kEngineHeaders)))
                kept.emplace(name, value);
        m_RequestHeaders.Clear();
        for (const auto& [name, value] : kept)
            m_RequestHeaders.SetUnvalidated(name, value);
    }
    m_Url = target;
    // For 302 and 303 the next hop is a GET without a body, so the headers that describe the body
    // go as well, even on the same host.
    if (RedirectHelper::RevertToGet(status))
    {
        m_Method = kHttpVerbGET;
        m_CustomMethod.clear();
        m_BodyDropped = true;
        for (const char* name : kContentHeaders)
            m_RequestHeaders.Remove(name);
        if (m_DownloadHandler == nullptr)
            WarningString(Format("Redirect to %s expects a GET, but DownloadHandler is not set",
                                 URLLoading::URLForLog(m_Url).c_str())
                              .c_str());
    }
    return kWebErrorOK;
}

// Ends the request in a fixed order: transport, download handler, result, state, coroutine.
// Cleanup runs for every outcome, the transport's Finalize only after a success.
WEB_REQUEST_TEMPLATE
void WEB_REQUEST_PROTO::Finalize(int result)
{
    if (result == kWebErrorOK || result == kWebErrorOKCached)
        m_Transport.Finalize();
    m_Transport.Cleanup();
    if (m_DownloadHandler != nullptr)
    {
        // A script handler's data must reach the script before the end is reported.
        while (m_DownloadHandler->HasPendingData() && !ManagerHelper::IsShuttingDown())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // By now a script handler has passed on its records or was stopped, unless a shutdown cut
        // the wait short. A cached result counts as completed content.
        if (result > kWebErrorOKCached)
            m_DownloadHandler->OnAbort();
        else
            m_DownloadHandler->OnCompleteContent();
    }
    m_Result.store(result, std::memory_order_release);

    // The continuation of a waiting coroutine runs on the main thread; the worker waits for it
    // unless the main thread is busy shutting the manager down.
    m_Mutex.Lock();
    // Read and retained under one lock, so the operation cannot be replaced and freed before this
    // thread holds its own reference.
    AsyncOperationType* operation = m_AsyncOperation;
    if (operation != nullptr)
        operation->Retain();
    m_Mutex.Unlock();
    // Stored after the result and the handler calls, because readers that see the request as done
    // go on to read the result and the responses without a lock.
    m_State.store(result <= kWebErrorOKCached ? kWebRequestDone : kWebRequestDoneWithError, std::memory_order_release);
    if (operation == nullptr)
        return;
    if (!ManagerHelper::IsShuttingDown())
    {
        FenceHelper fence;
        // The cast matters: the job receives a void pointer and turns it back into AsyncOperation,
        // so it must be given exactly that type.
        fence.ScheduleJob(&InvokeCoroutineJob, static_cast<AsyncOperation*>(operation));
        // The fence lives on this stack frame, so the job has to finish before the block is left.
        fence.SyncFence();
    }
    operation->Release();
}

// The template's members are defined in this source file, so the combination in use must be
// instantiated here for other files to link against it.
template class OrvaneWebRequestProto<TransportiPhone, Mutex, AtomicRefCounter, RedirectHelper, ResponseHelper,
                                     DownloadHandler, UploadHandler, HeaderHelper, OrvaneWebRequestAsyncOperation,
                                     JobFenceHelper, OrvaneWebRequestManagerHelper>;

// ---- the registered request --------------------------------------------------------------

OrvaneWebRequest::OrvaneWebRequest()
{
    OrvaneWebRequestManager::Register(this);
}

OrvaneWebRequest::~OrvaneWebRequest()
{
    OrvaneWebRequestManager::Unregister(this);
}

void OrvaneWebRequest::Job_ExecuteOrvaneWebRequest(void* data)
{
    auto* request = static_cast<OrvaneWebRequest*>(data);
    request->Run();
    // Gives back the reference taken in Begin. It may be the last one and delete the request, so
    // nothing may touch the request after this.
    request->Release();
}
