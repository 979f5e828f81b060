#include "Runtime/CloudWebServices/WebRequest/WWW/WWWRestClient.h"

#include "Runtime/CloudWebServices/WebRequest/RestDownloader.h"
#include "Runtime/Export/WWW.h"

#include <cstdlib>

namespace
{
unsigned LeadingNumber(const std::string& text)
{
    unsigned long value = 0;
    size_t at = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 100000; ++at)
        value = value * 10 + static_cast<unsigned long>(text[at] - '0');
    return static_cast<unsigned>(value);
}

bool IsSuccessStatus(unsigned status)
{
    return status >= 200 && status <= 204;
}

std::string UpperCased(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}
} // namespace

void ParseHTTPHeaderString(const std::string& text, WWWRestHeaderMap& headers, unsigned& status,
                           const std::string* errorText)
{
    status = 0;
    bool headerSeen = false;
    size_t start = 0;
    while (start < text.size())
    {
        const bool firstLine = start == 0;
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The download object puts the status line it parsed first, as "Status: HTTP/1.1 200 ...";
        // a server's own "Status" header further down is just a header.
        const bool platformStatusLine = firstLine && line.rfind("Status: HTTP", 0) == 0;
        if (platformStatusLine || (!headerSeen && line.rfind("HTTP", 0) == 0))
        {
            const std::string statusLine = platformStatusLine ? line.substr(8) : line;
            const size_t space = statusLine.find(' ');
            if (space != std::string::npos)
                status = LeadingNumber(statusLine.substr(space + 1));
            if (!platformStatusLine)
                headerSeen = false;
            continue;
        }
        const size_t separator = line.find(": ");
        if (line.size() < 2 || separator == std::string::npos)
            continue;
        headers[UpperCased(line.substr(0, separator))] = line.substr(separator + 2);
        headerSeen = true;
    }
    if (errorText != nullptr)
    {
        // An error text carries a code at its start on some transports; here it is a phrase,
        // and the status line's failure code is kept. A status that reads as success cannot
        // stand beside an error (a body cut short, say).
        const unsigned fromError = LeadingNumber(*errorText);
        if (fromError != 0)
            status = fromError;
        else if (IsSuccessStatus(status))
            status = 0;
    }
    else if (status == 0)
    {
        status = 200;
    }
}

void WWWRestClient::Cleanup()
{
    m_Status = 0;
    m_State = kPending;
    m_ResponseHeaders.clear();
    if (WWW* download = m_WWW.exchange(nullptr))
        download->Release();
    if (m_Downloader != nullptr)
        m_Downloader->ClearDone();
}

bool WWWRestClient::Perform(const void* data, size_t length)
{
    Cleanup();
    WWW* download = WWW::Create(m_Url.c_str(), data, static_cast<int>(length), m_RequestHeaders);
    m_WWW.store(download);
    return download != nullptr;
}

bool WWWRestClient::PerformGet()
{
    return Perform(nullptr, 0);
}

bool WWWRestClient::PerformPost()
{
    return Perform(m_Data, m_DataLength);
}

bool WWWRestClient::IsDone() const
{
    WWW* download = m_WWW.load();
    return download != nullptr && download->IsDone();
}

void WWWRestClient::UpdateResponseInfo()
{
    WWW* download = m_WWW.load();
    if (download == nullptr || m_State != kPending || !download->IsDone())
        return;
    const std::string error = download->GetError();
    ParseHTTPHeaderString(download->GetResponseHeaders(), m_ResponseHeaders, m_Status,
                          error.empty() ? nullptr : &error);
    m_State = IsSuccessStatus(m_Status) ? kSuccess : kFailure;
}

void WWWRestClient::PlayerLoopHandler()
{
    WWW* download = m_WWW.load();
    if (m_Downloader == nullptr || download == nullptr || !download->IsDone())
        return;
    UpdateResponseInfo();
    m_WWW.store(nullptr);
    if (m_State == kSuccess)
    {
        m_Downloader->OnReceiveData(download->GetData(), download->GetSize());
        download->Release();
        m_Downloader->OnCompleteContent();
        return;
    }
    download->Release();
    m_Downloader->OnAbort();
}

const std::string* WWWRestClient::GetRequestHeader(const std::string& name) const
{
    auto found = m_RequestHeaders.find(name);
    return found != m_RequestHeaders.end() ? &found->second : nullptr;
}

const std::string* WWWRestClient::GetResponseHeader(const std::string& name)
{
    UpdateResponseInfo();
    auto found = m_ResponseHeaders.find(name);
    if (found == m_ResponseHeaders.end())
        found = m_ResponseHeaders.find(UpperCased(name));
    return found != m_ResponseHeaders.end() ? &found->second : nullptr;
}

const WWWRestHeaderMap& WWWRestClient::GetResponseHeaders()
{
    UpdateResponseInfo();
    return m_ResponseHeaders;
}

unsigned WWWRestClient::GetResponseStatus()
{
    UpdateResponseInfo();
    return m_Status;
}
