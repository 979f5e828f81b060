#pragma once
// iPhoneWWW: the platform download, a WWW over the request transport. The body collects in a
// download buffer that also computes the time left and feeds the asset-bundle web stream;
// every transport callback runs on the transport thread. The buffer grows (and so moves) while
// the body arrives: readers of the partial data on other threads (a streamed audio clip, a
// script reading the bytes of a failed answer) hold the partial-data lock, the buffer's own,
// which every change of the buffer takes too.
#include "PlatformDependent/iPhonePlayer/WebRequest/Transports/TransportiPhone.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"
#include "Runtime/WebRequest/Helpers/HttpHelper.h"
#include "Runtime/WebRequest/UploadHandler/UploadHandler.h"

#include <atomic>

class iPhoneWWW;

class iPhoneWWWUploadHandler : public UploadHandlerRaw
{
public:
    iPhoneWWWUploadHandler(const void* data, size_t length, iPhoneWWW* download)
        : UploadHandlerRaw(data, length), m_Download(download), m_BodyLength(length)
    {
    }
    void OnSentData(size_t sent) override;

private:
    iPhoneWWW* m_Download;
    size_t m_BodyLength;
};

class iPhoneWWWDownloadBuffer : public DownloadHandlerBuffer
{
public:
    explicit iPhoneWWWDownloadBuffer(iPhoneWWW* download) : m_Download(download) {}
    size_t OnReceiveData(const void* data, size_t length) override;
    void OnReceiveContentLength(size_t length) override;
    void OnCompleteContent() override;
    size_t GetMemorySize() const override { return m_ExpectedSize.load(std::memory_order_relaxed); }

private:
    iPhoneWWW* m_Download;
    std::atomic<uint32_t> m_ExpectedSize{0};
};

class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const std::string& url, const void* postData, int postLength, const Headers& headers, bool cached,
              const Hash128& hash, uint32_t crc, double totalTimeoutSeconds = 0);

    const uint8_t* GetData() override { return m_Buffer->GetBytes(); }
    const uint8_t* GetPartialData() override { return m_Buffer->GetBytes(); }
    size_t GetSize() override { return m_Buffer->GetLength(); }
    size_t GetPartialSize() override { return m_Buffer->GetLength(); }
    double GetETA() override;
    void LockPartialData() override { m_Buffer->LockBytes(); }
    void UnlockPartialData() override { m_Buffer->UnlockBytes(); }
    void Cancel() override;
    float GetProgress() override { return m_Buffer->GetProgress(); }
    float GetUploadProgress() override;
    std::string GetError() override { return m_Transport.GetSystemError(); }
    std::string GetUrl() override { return m_URL; }
    std::string GetResponseHeaders() override;
    bool HasDownloadedOrMayBlock() override { return m_Buffer->IsDone(); }
    void BlockUntilDone() override;
    Type GetType() const override { return kPlatformDownload; }
    bool IsDownloadingDone() override;

    int GetStatusCodeForTests() const { return m_Response.status.GetStatusCode(); }

private:
    friend class iPhoneWWWDownloadBuffer;
    friend class iPhoneWWWUploadHandler;
    ~iPhoneWWW() override;

    iPhoneWWWUploadHandler* m_Upload = nullptr;
    iPhoneWWWDownloadBuffer* m_Buffer = nullptr;
    ResponseHelper m_Response;
    std::string m_URL;
    TransportiPhone m_Transport;
    double m_StartTime = 0.0;
    std::atomic<double> m_TimeLeft{0.0};
    std::atomic<double> m_UploadProgress{0.0};
    std::atomic<bool> m_DataReceived{false};
};
