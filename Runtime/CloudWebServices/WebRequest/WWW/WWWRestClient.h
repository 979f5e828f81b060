#pragma once
// WWWRestClient: a small REST client over the engine's web download object. A request is
// started on any thread; the main thread polls it each frame and hands the outcome to the
// downloader: the body and OnCompleteContent for a status of 200 to 204, OnAbort otherwise.
#include <atomic>
#include <map>
#include <string>

class RestDownloader;
class WWW;

using WWWRestHeaderMap = std::map<std::string, std::string>;

// Parses a response-header text; status from the status line, or from the error text's
// leading digits when there is an error.
void ParseHTTPHeaderString(const std::string& text, WWWRestHeaderMap& headers, unsigned& status,
                           const std::string* errorText);

class WWWRestClient
{
public:
    enum ResponseState : int
    {
        kPending = 0,
        kSuccess = 1,
        kFailure = 2,
    };

    WWWRestClient() = default;
    ~WWWRestClient() { Cleanup(); }
    WWWRestClient(const WWWRestClient&) = delete;
    WWWRestClient& operator=(const WWWRestClient&) = delete;

    void SetUrl(const std::string& url) { m_Url = url; }
    const std::string& GetUrl() const { return m_Url; }
    // Referenced, not copied: must stay valid until the request ends.
    void SetData(const void* data, size_t length)
    {
        m_Data = data;
        m_DataLength = length;
    }
    void SetDownloader(RestDownloader* downloader) { m_Downloader = downloader; }
    void Cleanup();
    bool PerformGet();
    bool PerformPost();
    bool IsDone() const;
    void Abort() {}
    bool NeedsPolling() const { return true; }
    void PlayerLoopHandler();

    void SetRequestHeader(const std::string& name, const std::string& value) { m_RequestHeaders[name] = value; }
    const std::string* GetRequestHeader(const std::string& name) const;
    const std::string* GetResponseHeader(const std::string& name);
    WWWRestHeaderMap& GetEditableHeaders() { return m_RequestHeaders; }
    const WWWRestHeaderMap& GetResponseHeaders();
    unsigned GetResponseStatus();
    int GetResponseState() const { return m_State; }

private:
    bool Perform(const void* data, size_t length);
    void UpdateResponseInfo();

    std::string m_Url;
    const void* m_Data = nullptr;
    size_t m_DataLength = 0;
    RestDownloader* m_Downloader = nullptr;
    std::atomic<WWW*> m_WWW{nullptr}; // made on the scheduler's worker, polled on the main thread
    unsigned m_Status = 0;
    int m_State = kPending;
    WWWRestHeaderMap m_RequestHeaders;
    WWWRestHeaderMap m_ResponseHeaders;
};
