#pragma once
// One HTTP exchange over the application's URL connection (Runtime/WebRequest/WebConnectionHost.h),
// shared by the web request and the download object. DoRequest runs on the request's worker, the
// connection's callbacks on the transport thread while the worker waits, Abort on the main thread.
#include "Runtime/WebRequest/Helpers/HttpHelper.h"

#include <atomic>
#include <mutex>
#include <string>

class UploadHandler;
class DownloadHandler;
class OrvaneWWWConnectionDelegate;

class TransportiPhone
{
public:
    enum Method
    {
        kGet = 0,
        kPost = 1,
        kPut = 2,
        kHead = 3,
        kCustom = 4
    };

    TransportiPhone() = default;
    ~TransportiPhone();
    TransportiPhone(const TransportiPhone&) = delete;
    TransportiPhone& operator=(const TransportiPhone&) = delete;

    int Prepare() const { return m_Aborted.load() ? 17 : 0; }
    // Each later exchange must end within this many seconds, connect to last byte (0: no
    // bound beyond the stall timeout); a late one fails with "Request timeout".
    void SetTotalTimeoutSeconds(double seconds) { m_TotalTimeoutSeconds = seconds; }
    int DoRequest(const std::string& url, int option, int method, const std::string& customMethod, bool chunked,
                  bool useContinue, const HeaderHelper* requestHeaders, UploadHandler* uploadHandler,
                  DownloadHandler* downloadHandler, ResponseHelper* response, bool engineHandlesRedirects = true);
    int PostRequest();
    void BlockUntilDone();
    bool IsDone();
    int GetStatus() const;
    // A copy: the transport thread may be writing it.
    std::string GetSystemError() const;
    bool IsAborted() const { return m_Aborted.load(); }
    // Whether the platform reported a failed exchange (a negative code) since the last
    // DoRequest, and the HTTP status the record held before the failure replaced it.
    bool HasPlatformFailure() const { return m_PlatformFailure.load(); }
    int GetStatusBeforeFailure() const { return m_StatusBeforeFailure; }
    void Abort();
    void Finalize();
    void Cleanup();

    // The shell's callbacks.
    void OnStatusError(int code, const char* text);
    void OnReceivedResponse(int status, int contentLength, const char* header);
    // False when the download handler refused the bytes.
    bool OnReceivedData(const void* bytes, int length, int contentLength);
    void OnFinishedLoadingData();
    void OnSentData(int bytesSent);

private:
    UploadHandler* m_UploadHandler = nullptr;
    DownloadHandler* m_DownloadHandler = nullptr;
    ResponseHelper* m_Response = nullptr;
    mutable std::mutex m_SystemErrorMutex;
    std::string m_SystemError;
    OrvaneWWWConnectionDelegate* CurrentConnection();

    // Guards the connection pointer: the exchange's thread replaces and releases it while
    // another thread may abort or poll it.
    std::mutex m_ConnectionMutex;
    OrvaneWWWConnectionDelegate* m_Connection = nullptr;
    std::atomic<bool> m_Aborted{false};
    std::atomic<bool> m_PlatformFailure{false};
    int m_StatusBeforeFailure = 0;
    bool m_CompleteOnFinish = false;
    double m_TotalTimeoutSeconds = 0;
};

// The transport's entry points, which the application's connections call on the transport
// thread; udata is the request's pointer the connection was started with.
void OrvaneReportWWWReceivedResponse(void* udata, int status, int estimatedLength, const char* header);
void OrvaneReportWWWStatusError(void* udata, int code, const char* message);
// Non-zero when the engine took the bytes; 0 ends the connection as a failed write.
int OrvaneReportWWWReceivedData(void* udata, const void* data, int length, int estimatedLength);
void OrvaneReportWWWFinishedLoadingData(void* udata);
void OrvaneReportWWWSentData(void* udata, int totalBytesWritten, int totalBytesExpectedToWrite);
