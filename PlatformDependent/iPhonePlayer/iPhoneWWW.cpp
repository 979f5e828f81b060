#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"

#include "Platform/URLLoading/URLConnection.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Runtime/Misc/WebStreamHost.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <strings.h>

namespace
{
// A header a caller could use to smuggle a second header or line into the request.
bool IsSafeHeader(const std::string& name, const std::string& value)
{
    if (name.empty() || !HttpHelper::IsHeaderNameValid(name))
        return false;
    return value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}
} // namespace

// ---- the handlers, on the transport thread -----------------------------------------------

void iPhoneWWWUploadHandler::OnSentData(size_t sent)
{
    if (m_BodyLength == 0)
        return;
    const float progress = static_cast<float>(sent) / static_cast<float>(m_BodyLength);
    m_Download->m_UploadProgress.store(static_cast<double>(progress), std::memory_order_relaxed);
}

void iPhoneWWWDownloadBuffer::OnReceiveContentLength(size_t length)
{
    if (length == 0)
        length = static_cast<size_t>(m_Download->GetEstimatedDownloadSize());
    if (length == 0)
        return; // still unknown: keep what a header announced
    m_ExpectedSize.store(static_cast<uint32_t>(length > UINT32_MAX ? UINT32_MAX : length), std::memory_order_relaxed);
    DownloadHandlerBuffer::OnReceiveContentLength(length);
}

size_t iPhoneWWWDownloadBuffer::OnReceiveData(const void* data, size_t length)
{
    m_Download->m_DataReceived.store(true, std::memory_order_relaxed);
    const size_t taken = DownloadHandlerBuffer::OnReceiveData(data, length);
    m_Download->m_TimeLeft.store(
        CalculateEta(GetLength(), m_ExpectedSize.load(std::memory_order_relaxed), m_Download->m_StartTime),
        std::memory_order_relaxed);
    m_Download->FeedOrvaneWebStream(false);
    return taken;
}

void iPhoneWWWDownloadBuffer::OnCompleteContent()
{
    // Fed first: whoever sees the buffer complete finds the stream fed to its end.
    m_Download->FeedOrvaneWebStream(true);
    DownloadHandlerBuffer::OnCompleteContent();
}

// ---- the download ------------------------------------------------------------------------

iPhoneWWW::iPhoneWWW(const std::string& url, const void* postData, int postLength, const Headers& headers, bool cached,
                     const Hash128& hash, uint32_t crc, double totalTimeoutSeconds)
    : WWW(cached, hash, crc), m_URL(url)
{
    m_Transport.SetTotalTimeoutSeconds(totalTimeoutSeconds);
    m_StartTime = GetTimeSinceStartup();
    int method = TransportiPhone::kGet;
    if (postData != nullptr && postLength > 0)
    {
        m_Upload = new iPhoneWWWUploadHandler(postData, static_cast<size_t>(postLength), this);
        method = TransportiPhone::kPost;
    }
    HeaderHelper requestHeaders;
    for (const auto& [name, value] : headers)
    {
        if (!IsSafeHeader(name, value))
        {
            ErrorString(Format("The header '%s' was not sent: its name or value is not valid.", name.c_str()).c_str());
            continue;
        }
        requestHeaders.SetUnvalidated(name, value);
    }
    m_Buffer = new iPhoneWWWDownloadBuffer(this);
    m_Transport.DoRequest(m_URL, -1, method, "", false, true, &requestHeaders, m_Upload, m_Buffer, &m_Response, false);
}

iPhoneWWW::~iPhoneWWW()
{
    // After the connection is destroyed no callback of it runs or will run, so the handlers
    // can go.
    m_Transport.Finalize();
    m_Transport.Cleanup();
    if (m_Upload != nullptr)
        m_Upload->Release();
    m_Buffer->Release();
}

double iPhoneWWW::GetETA()
{
    return m_Buffer->IsDone() ? 0.0 : m_TimeLeft.load(std::memory_order_relaxed);
}

void iPhoneWWW::Cancel()
{
    m_Transport.Abort();
    FailWebStreamForCancel();
}

float iPhoneWWW::GetUploadProgress()
{
    if (m_DataReceived.load(std::memory_order_relaxed))
        return 1.0f;
    return static_cast<float>(m_UploadProgress.load(std::memory_order_relaxed));
}

std::string iPhoneWWW::GetResponseHeaders()
{
    // The transport thread writes the map; it is read once the body is complete.
    if (!m_Buffer->IsDone())
        return std::string();
    // The status line the transport parsed comes first; a server header of the same name
    // (which the map would have let replace it) is not one.
    const int status = m_Response.status.GetStatusCode();
    std::string text;
    if (status > 0)
        text = "Status: HTTP/1.1 " + std::to_string(status) + " " + URLLoading::HTTPReasonPhrase(status) + "\r\n";
    for (const auto& [name, value] : m_Response.headers.GetMap())
        if (strcasecmp(name.c_str(), "Status") != 0)
            text += name + ": " + value + "\r\n";
    return text;
}

bool iPhoneWWW::IsDownloadingDone()
{
    return m_Transport.IsAborted() || (m_Transport.IsDone() && m_Buffer->IsDone());
}

void iPhoneWWW::BlockUntilDone()
{
    m_Transport.BlockUntilDone();
    if (WebStream* stream = GetOrvaneWebStream())
        stream->WaitForThreadDecompression();
}
