/*
 * Runs one HTTP exchange over the host's connection and passes its events on to the upload
 * handler, the download handler and the response record. DoRequest stores those pointers, starts
 * the connection, gathers the whole upload body and sends it; PostRequest then blocks until the
 * exchange is over. Meanwhile the free functions at the end turn udata back into the transport and
 * forward each event to it. The handlers and the record are borrowed, so they must stay valid
 * while callbacks can still arrive.
 */
#include "PlatformDependent/iPhonePlayer/WebRequest/Transports/TransportiPhone.h"

#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"
#include "Runtime/WebRequest/UploadHandler/UploadHandler.h"
#include "Runtime/WebRequest/WebConnectionHost.h"

#include <vector>

namespace
{
NSStringDictionary CreateDictFromMap(const HeaderHelper::Map& headers)
{
    NSStringDictionary dict = CreateDictWithCapacity(headers.size());
    for (const auto& [name, value] : headers)
        AddKeyValuePair(dict, name.c_str(), value.c_str());
    return dict;
}

// For kCustom the returned pointer belongs to customMethod, so it is good only while that string
// lives unchanged.
const char* Verb(int method, const std::string& customMethod)
{
    switch (method)
    {
    case TransportiPhone::kGet:
        return "GET";
    case TransportiPhone::kPost:
        return "POST";
    case TransportiPhone::kPut:
        return "PUT";
    case TransportiPhone::kHead:
        return "HEAD";
    case TransportiPhone::kCustom:
        return customMethod.c_str();
    default:
        return "unknown";
    }
}
} // namespace

// The connection holds this object as its udata, so it has to be destroyed before the object goes
// away.
TransportiPhone::~TransportiPhone()
{
    Cleanup();
}

int TransportiPhone::DoRequest(const std::string& url, int option, int method, const std::string& customMethod,
                               bool chunked, bool useContinue, const HeaderHelper* requestHeaders,
                               UploadHandler* uploadHandler, DownloadHandler* downloadHandler, ResponseHelper* response,
                               bool engineHandlesRedirects)
{
    // Nothing in this class clears m_Aborted, so after one abort each later request on this object
    // ends with 17 too.
    if (m_Aborted.load())
        return 17;
    const char* verb = Verb(method, customMethod);
    NSStringDictionary dict;
    if (requestHeaders != nullptr)
        dict = CreateDictFromMap(requestHeaders->GetMap());
    m_UploadHandler = uploadHandler;
    m_DownloadHandler = downloadHandler;
    m_Response = response;
    // Only option -1 with a download handler makes OnFinishedLoadingData complete the content;
    // with another option the handler gets its data but no completion call from here.
    m_CompleteOnFinish = option == -1 && downloadHandler != nullptr;
    m_PlatformFailure.store(false);
    m_StatusBeforeFailure = 0;
    {
        std::lock_guard<std::mutex> lock(m_SystemErrorMutex);
        m_SystemError.clear();
    }

    // m_Connection holds a single connection, so one left from an earlier request is released
    // before the next is started.
    Cleanup();
    WebConnectionHost& host = GetWebConnectionHost();
    OrvaneWWWConnectionDelegate* connection =
        host.StartConnection(this, verb, requestHeaders != nullptr ? &dict : nullptr, url.c_str());
    if (connection == nullptr)
    {
        // Ends as a connection that failed before its first byte.
        OnStatusError(-1, "No connection could be made: the application has no URL connections");
        OnFinishedLoadingData();
        // Still 0: the caller learns of this failure from HasPlatformFailure, the status -1 and
        // GetSystemError, not from the return value.
        return 0;
    }
    if (m_TotalTimeoutSeconds > 0)
        host.SetTotalTimeout(connection, m_TotalTimeoutSeconds);
    {
        // Published under the lock, so that an abort from another thread either sees the
        // connection or is seen here.
        std::lock_guard<std::mutex> lock(m_ConnectionMutex);
        m_Connection = connection;
        if (m_Aborted.load())
            return 17; // released by Cleanup like any other
    }

    std::vector<uint8_t> body;
    if (uploadHandler != nullptr)
    {
        // The whole body is held in memory before sending; with no bytes left the loop below does
        // not run.
        body.resize(uploadHandler->GetNumBytesLeft());
        size_t position = 0;
        while (position < body.size())
        {
            // The handler may deliver in pieces: a 10-byte body that comes as 6 and then 4 bytes
            // moves position from 0 to 6 to 10.
            int sent = uploadHandler->TransmitBytes(body.data() + position, 1, body.size() - position);
            if (sent == UploadHandler::SIGNAL_ABORT)
                return 17;
            if (sent == 0)
                break;
            position += static_cast<size_t>(sent);
        }
        // A handler that runs dry after 6 of 10 announced bytes shortens the body to 6; otherwise
        // the zero-filled tail would be sent as well.
        body.resize(position);
    }
    host.Send(connection, body.empty() ? nullptr : body.data(), static_cast<int>(body.size()), engineHandlesRedirects);
    return 0;
}

OrvaneWWWConnectionDelegate* TransportiPhone::CurrentConnection()
{
    std::lock_guard<std::mutex> lock(m_ConnectionMutex);
    return m_Connection;
}

// Returns 0 however the exchange ended; the outcome is read from the status and the failure flag.
int TransportiPhone::PostRequest()
{
    BlockUntilDone();
    return 0;
}

// Waits without holding m_ConnectionMutex, since Abort needs that lock to cancel the very exchange
// being waited for.
void TransportiPhone::BlockUntilDone()
{
    // The thread that runs the exchange is the one that releases its connection.
    if (OrvaneWWWConnectionDelegate* connection = CurrentConnection())
        GetWebConnectionHost().BlockUntilDone(connection);
}

// No connection counts as done, so this is true before the first request and after Cleanup. The
// host is asked under the lock, which keeps Cleanup from taking the connection away and destroying
// it during the call.
bool TransportiPhone::IsDone()
{
    std::lock_guard<std::mutex> lock(m_ConnectionMutex);
    return m_Connection == nullptr || GetWebConnectionHost().IsDone(m_Connection);
}

int TransportiPhone::GetStatus() const
{
    return m_Response != nullptr ? m_Response->status.GetStatusCode() : -1;
}

void TransportiPhone::Abort()
{
    std::lock_guard<std::mutex> lock(m_ConnectionMutex);
    m_Aborted.store(true);
    if (m_Connection != nullptr)
        GetWebConnectionHost().Cancel(m_Connection);
}

// Cancels the current exchange but leaves m_Aborted as it is, so unlike after Abort a later
// DoRequest can still run.
void TransportiPhone::Finalize()
{
    std::lock_guard<std::mutex> lock(m_ConnectionMutex);
    if (m_Connection != nullptr)
        GetWebConnectionHost().Cancel(m_Connection);
}

// Takes the pointer out under the lock, so a repeated call finds null and no connection is
// destroyed twice.
void TransportiPhone::Cleanup()
{
    OrvaneWWWConnectionDelegate* connection = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_ConnectionMutex);
        connection = m_Connection;
        m_Connection = nullptr;
    }
    // Outside the lock: the destroy waits for the connection's callbacks to end.
    if (connection != nullptr)
        GetWebConnectionHost().Destroy(connection);
}

void TransportiPhone::OnStatusError(int code, const char* text)
{
    if (code < 0)
    {
        // Has to be read before SetStatusCode below overwrites it: a failure with code -1 after a
        // 200 response leaves -1 in the record and 200 here.
        m_StatusBeforeFailure = m_Response != nullptr ? m_Response->status.GetStatusCode() : 0;
        m_PlatformFailure.store(true);
    }
    if (m_Response != nullptr)
        m_Response->status.SetStatusCode(code);
    std::lock_guard<std::mutex> lock(m_SystemErrorMutex);
    m_SystemError = text != nullptr ? text : "";
}

std::string TransportiPhone::GetSystemError() const
{
    std::lock_guard<std::mutex> lock(m_SystemErrorMutex);
    return m_SystemError;
}

void TransportiPhone::OnReceivedResponse(int status, int contentLength, const char* header)
{
    if (m_Response != nullptr)
    {
        m_Response->status.SetStatusCode(status);
        m_Response->headers.SetAllHeaders(header);
    }
    if (contentLength != 0 && m_DownloadHandler != nullptr)
        m_DownloadHandler->OnReceiveContentLength(static_cast<size_t>(contentLength));
}

// The handler must take the full length: 300 bytes taken out of 500 gives false, which the entry
// function reports as 0. An empty chunk skips OnReceiveData and counts as taken.
bool TransportiPhone::OnReceivedData(const void* bytes, int length, int contentLength)
{
    // False would end the connection as a failed write, so bytes that arrive after an abort,
    // without a handler or as the body of a redirect are reported as taken.
    if (m_Aborted.load() || m_DownloadHandler == nullptr || (m_Response != nullptr && m_Response->status.IsRedirect()))
        return true; // dropped on purpose, not refused
    m_DownloadHandler->OnReceiveContentLength(static_cast<size_t>(contentLength));
    // A handler that takes less than it was given has no room: a cut body must not end as a
    // success, so the exchange fails here.
    return length <= 0 ||
           m_DownloadHandler->OnReceiveData(bytes, static_cast<size_t>(length)) == static_cast<size_t>(length);
}

void TransportiPhone::OnFinishedLoadingData()
{
    if (m_CompleteOnFinish && m_DownloadHandler != nullptr)
    {
        // Cleared before the call, so a second finish event cannot complete the same content
        // twice.
        m_CompleteOnFinish = false;
        m_DownloadHandler->OnCompleteContent();
    }
    // Data that still arrives after this point finds no handler and is dropped by OnReceivedData.
    m_DownloadHandler = nullptr;
}

void TransportiPhone::OnSentData(int bytesSent)
{
    if (m_UploadHandler != nullptr)
        m_UploadHandler->OnSentData(static_cast<size_t>(bytesSent));
}

// ---- the application's entry points into the transport ----------------------------------------------

void OrvaneReportWWWStatusError(void* udata, int code, const char* message)
{
    static_cast<TransportiPhone*>(udata)->OnStatusError(code, message);
}

void OrvaneReportWWWReceivedResponse(void* udata, int status, int estimatedLength, const char* header)
{
    static_cast<TransportiPhone*>(udata)->OnReceivedResponse(status, estimatedLength, header);
}

int OrvaneReportWWWReceivedData(void* udata, const void* data, int length, int estimatedLength)
{
    return static_cast<TransportiPhone*>(udata)->OnReceivedData(data, length, estimatedLength) ? 1 : 0;
}

void OrvaneReportWWWFinishedLoadingData(void* udata)
{
    static_cast<TransportiPhone*>(udata)->OnFinishedLoadingData();
}

void OrvaneReportWWWSentData(void* udata, int totalBytesWritten, int)
{
    static_cast<TransportiPhone*>(udata)->OnSentData(totalBytesWritten);
}
